// Items List speed: adding generated media files (probing each with the engine), saving and
// loading lists, and probing per file against starting the ffprobe tool per file.
// Prints figures and ratios; asserts nothing.
#include "core/common/TextFile.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qm;

namespace {

// The merged output is never read; the result is true only when the program finishes within 120 s,
// exits normally and returns code 0.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The number is padded to five digits, so i = 7 gives clip00007.mp4; an existing file is kept, and
// a failed copy leaves its path out, so the list can be shorter than count.
QStringList makeFiles(const QString &dir, const QString &sample, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/clip%2.mp4").arg(dir).arg(i, 5, 10, QChar('0'));
        if (QFile::exists(path) || QFile::copy(sample, path))
            out << path;
    }
    return out;
}

// Each call starts from a new, empty model, so no run sees rows left by an earlier one; the time
// comes back in milliseconds.
double addFiles(const QStringList &files, int *added)
{
    ItemsModel model;
    ItemsAdder adder(&model);
    QElapsedTimer t;
    t.start();
    *added = adder.run(files);
    return t.nsecsElapsed() / 1e6;
}

struct SaveLoad {
    double saveMs, loadMs;
    int loaded;
};

// Each item count gets its own list file, so the 1000- and 10000-item lists do not share one; the
// rows cycle through the sources, so 10000 items over 1000 files use each source ten times.
SaveLoad saveAndLoad(const QString &dir, const QStringList &sources, int items)
{
    ItemsList list;
    const QString path = QStringLiteral("%1/list%2.flst").arg(dir).arg(items);
    list.loadItemsList(path, QStringLiteral("bench"));
    QList<ItemRow> rows;
    rows.reserve(items);
    for (int i = 0; i < items; ++i) {
        ItemRow r;
        r.type = IconVideo;
        r[ColFile] = QStringLiteral("clip%1.mp4").arg(i);
        r[ColTime] = QStringLiteral("00:00:01");
        r[ColSize] = QStringLiteral("12.3 KB");
        r[ColProgress] = QStringLiteral("Ready.");
        r[COL_SOURCE] = sources.at(i % sources.size());
        r[ColRange] = QStringLiteral("All");
        r[COL_RANGE_ALL] = QStringLiteral("1");
        r[COL_FILE_INFO] = QStringLiteral("Video: h264, 64x48, 25\r\nAudio: aac, 44100, 69, MONO");
        r[COL_FILEPROP_VIDEO_CODEC] = QStringLiteral("h264");
        r[COL_FILEPROP_VIDEO_RESOLUTION] = QStringLiteral("64x48");
        r[COL_PERCENT] = QStringLiteral("0");
        rows << r;
    }
    list.model()->setRows(rows);
    // The best of a few runs, so that other work on the machine does not count.
    SaveLoad best{1e18, 1e18, 0};
    // Saving and loading each keep their own minimum over five runs, and every load goes into a
    // new list; loaded is the row count of the last load.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        list.saveGridToFile();
        best.saveMs = std::min(best.saveMs, t.nsecsElapsed() / 1e6);
        ItemsList again;
        t.restart();
        again.loadItemsList(path, QStringLiteral("bench"));
        best.loadMs = std::min(best.loadMs, t.nsecsElapsed() / 1e6);
        best.loaded = again.rowCount();
    }
    return best;
}

// Reading one record made of '<' characters with a single '>' at its end, the worst case of a
// reader that searches for the '>' again after every '<'.
double readAngleRecord(const QString &dir, int characters)
{
    const QString path = QStringLiteral("%1/angles%2.flst").arg(dir).arg(characters);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // 400 * 1000 characters give one record of about 400 KB; the trailing CRLF ends the line.
    file.write("<ITEM>" + QByteArray(characters, '<') + ">\r\n");
    file.close();
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // Only the time counts; what is read is discarded.
        readItemsListFile(path);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const QString clip = dir + QStringLiteral("/sample.mp4");
    if (!run(QStringLiteral("ffmpeg"),
             {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "testsrc2=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=1", "-shortest", clip})) {
        std::fprintf(stderr, "ffmpeg could not make the sample clip\n");
        return 1;
    }
    const QStringList files = makeFiles(dir, clip, 1000);

    int added100 = 0, added1000 = 0;
    addFiles(files, &added1000); // warm-up: every file read once
    double ms100 = 1e18, ms1000 = 1e18;
    // Running the 100-file and 1000-file adds alternately inside each of the three runs spreads
    // any change in machine load over both.
    for (int run = 0; run < 3; ++run) {
        ms100 = std::min(ms100, addFiles(files.mid(0, 100), &added100));
        ms1000 = std::min(ms1000, addFiles(files, &added1000));
    }
    std::printf("add 100 files:   %8.1f ms  %7.0f files/s  (%d added)\n", ms100,
                added100 / (ms100 / 1000), added100);
    std::printf("add 1000 files:  %8.1f ms  %7.0f files/s  (%d added)\n", ms1000,
                added1000 / (ms1000 / 1000), added1000);
    std::printf("add cost 1000/100: %.2f (linear = 10)\n", ms1000 / ms100);

    const int probes = 100;
    QElapsedTimer t;
    t.start();
    // Only the first 100 files are probed; the average per file is the total divided by 100,
    // whatever each ffprobe returned.
    for (int i = 0; i < probes; ++i)
        run(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", files[i]});
    const double probeToolMs = t.nsecsElapsed() / 1e6 / probes;
    const double addMsPerFile = ms1000 / added1000;
    std::printf("per file: add (probe + row) %.3f ms, ffprobe process %.3f ms, ratio %.1fx\n",
                addMsPerFile, probeToolMs, probeToolMs / addMsPerFile);

    const SaveLoad s1 = saveAndLoad(dir, files, 1000);
    const SaveLoad s10 = saveAndLoad(dir, files, 10000);
    std::printf("list 1000 items:  save %7.1f ms  load %7.1f ms  (%d loaded)\n", s1.saveMs,
                s1.loadMs, s1.loaded);
    std::printf("list 10000 items: save %7.1f ms  load %7.1f ms  (%d loaded)\n", s10.saveMs,
                s10.loadMs, s10.loaded);
    std::printf("list cost 10000/1000: save %.2f, load %.2f (linear = 10)\n",
                s10.saveMs / s1.saveMs, s10.loadMs / s1.loadMs);

    // The second record is ten times longer, so a reader that grows linearly prints about 10, and
    // one that grows with the square prints about 100.
    const double angles1 = readAngleRecord(dir, 400 * 1000);
    const double angles10 = readAngleRecord(dir, 4000 * 1000);
    std::printf("'<' record 400 KB: read %7.1f ms;  4 MB: read %7.1f ms\n", angles1, angles10);
    std::printf("'<' record cost 4 MB/400 KB: %.2f (linear = 10)\n", angles10 / angles1);
    return 0;
}
