#pragma once

#include "core/tools/CameraBackend.h"

#include <QList>
#include <QString>

namespace qm {

// A video capture device node and the name its driver gives it ("card").
struct V4l2Device {
    QString path;
    QString card;
};

// The capture devices among `folder`/video*, in the order of their numbers. Nodes that are not
// video capture devices (metadata nodes, other files) are left out.
QList<V4l2Device> v4l2Devices(const QString &folder = QStringLiteral("/dev"));

// The sizes and rates the device offers (discrete ones), largest first; empty when it says none.
QList<CameraMode> v4l2Modes(const QString &path);

// The device's integer, boolean and menu controls with their current values.
QList<CameraControl> v4l2Controls(const QString &path);
bool setV4l2Control(const QString &path, quint32 id, int value);

} // namespace qm
