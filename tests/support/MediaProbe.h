#pragma once

#include <QJsonObject>
#include <QString>

namespace qm::test {

// ffprobe's view of a file: {"format": {...}, "streams": [...]}; empty when ffprobe refused it.
QJsonObject probe(const QString &path);

// The first stream of a type ("video", "audio"), empty when there is none.
QJsonObject streamOf(const QJsonObject &probed, const QString &type);
int streamCount(const QJsonObject &probed, const QString &type);

// The container's duration in seconds (0 when unknown).
double durationOf(const QJsonObject &probed);

// A tag of the container, or of a stream (Ogg keeps comments per stream); the key's case is
// ignored. Empty when no such tag.
QString tagOf(const QJsonObject &probed, const QString &key);

} // namespace qm::test
