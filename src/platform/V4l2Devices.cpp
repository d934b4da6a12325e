/*
 * Lists V4L2 video capture nodes in a folder, and for one node its discrete sizes and frame rates,
 * its adjustable controls, or sets one control. Each function opens its own short-lived Node,
 * queries it through ioctl and closes it on return, so no device stays open between calls. Every
 * query loop asks by rising index or id and stops at the first ioctl the driver refuses.
 */
#include "platform/V4l2Devices.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qm {

namespace {

// An open device node, closed on leaving the scope.
class Node {
public:
    // A failed open leaves m_fd negative, which isOpen() reports; the errno is not kept. O_CLOEXEC
    // keeps the descriptor out of child processes.
    explicit Node(const QString &path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC))
    {}
    ~Node()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    bool isOpen() const { return m_fd >= 0; }
    // Retries an ioctl cut short by a signal (EINTR); true only when the driver returns 0.
    template <typename T> bool call(unsigned long request, T *arg) const
    {
        int r;
        do {
            r = ::ioctl(m_fd, request, arg);
        } while (r < 0 && errno == EINTR);
        return r == 0;
    }

private:
    int m_fd;
};

} // namespace

// Nodes are sorted by their number, so video10 comes after video2, which plain name order would
// not give.
QList<V4l2Device> v4l2Devices(const QString &folder)
{
    QList<std::pair<int, V4l2Device>> found;
    static const QRegularExpression name(QStringLiteral("^video(\\d+)$"));
    // QDir::System is needed because device nodes are not regular files.
    for (const QString &entry : QDir(folder).entryList(QDir::System | QDir::Files)) {
        const auto match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = folder + QLatin1Char('/') + entry;
        Node node(path);
        v4l2_capability cap{};
        if (!node.isOpen() || !node.call(VIDIOC_QUERYCAP, &cap))
            continue;
        // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone rather than the
        // whole device. Without it, a metadata node sharing a device with a capture node would
        // pass the check below.
        const quint32 caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue;
        // card is a fixed byte array; it is read up to its first NUL.
        found.append({match.captured(1).toInt(),
                      V4l2Device{path, QString::fromUtf8(reinterpret_cast<char *>(cap.card))}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<V4l2Device> devices;
    for (const auto &f : found)
        devices.append(f.second);
    return devices;
}

QList<CameraMode> v4l2Modes(const QString &path)
{
    QList<CameraMode> modes;
    Node node(path);
    if (!node.isOpen())
        return modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; node.call(VIDIOC_ENUM_FMT, &format); ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; node.call(VIDIOC_ENUM_FRAMESIZES, &size); ++size.index) {
            // Stepwise and continuous sizes are not listed, so the first one ends the size loop
            // for this pixel format.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            v4l2_frmivalenum interval{};
            interval.pixel_format = format.pixelformat;
            interval.width = size.discrete.width;
            interval.height = size.discrete.height;
            for (interval.index = 0; node.call(VIDIOC_ENUM_FRAMEINTERVALS, &interval);
                 ++interval.index) {
                // A zero numerator would divide by zero. The rate is denominator / numerator, in
                // whole frames: 1/30 gives 30, and 1001/30000 gives 29.
                if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE || !interval.discrete.numerator)
                    break;
                const CameraMode mode{
                    int(size.discrete.width), int(size.discrete.height),
                    int(interval.discrete.denominator / interval.discrete.numerator)};
                // A size and rate offered by several pixel formats appears once.
                if (!modes.contains(mode))
                    modes.append(mode);
            }
        }
    }
    // Larger pixel areas come first, and within one area higher rates: 1280x720@30 before
    // 1280x720@10 before 640x480@30.
    std::stable_sort(modes.begin(), modes.end(), [](const CameraMode &a, const CameraMode &b) {
        return a.width * a.height != b.width * b.height ? a.width * a.height > b.width * b.height
                                                        : a.framesPerSecond > b.framesPerSecond;
    });
    return modes;
}

QList<CameraControl> v4l2Controls(const QString &path)
{
    QList<CameraControl> controls;
    Node node(path);
    if (!node.isOpen())
        return controls;
    v4l2_queryctrl query{};
    // V4L2_CTRL_FLAG_NEXT_CTRL asks for the first control whose id is above the given one. OR-ing
    // it into the returned id walks every control, and the loop ends when the driver has none
    // left.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (node.call(VIDIOC_QUERYCTRL, &query)) {
        const bool usable =
            !(query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) &&
            (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
             query.type == V4L2_CTRL_TYPE_MENU);
        if (usable) {
            v4l2_control current{};
            current.id = query.id;
            CameraControl c;
            c.id = query.id;
            c.name = QString::fromUtf8(reinterpret_cast<char *>(query.name));
            c.minimum = query.minimum;
            c.maximum = query.maximum;
            // A reported step of 0 becomes 1.
            c.step = std::max(1, query.step);
            c.defaultValue = query.default_value;
            // When the current value cannot be read, the default stands in for it.
            c.value = node.call(VIDIOC_G_CTRL, &current) ? current.value : query.default_value;
            controls.append(c);
        }
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

bool setV4l2Control(const QString &path, quint32 id, int value)
{
    Node node(path);
    v4l2_control control{};
    control.id = id;
    control.value = value;
    // False when the node cannot be opened or the driver refuses the id or value.
    return node.isOpen() && node.call(VIDIOC_S_CTRL, &control);
}

} // namespace qm
