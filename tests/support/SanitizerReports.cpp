#include "SanitizerReports.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace qm::test {

namespace {
QString reportDir() { return tempRoot() + QStringLiteral("/sanitizer-reports"); }
} // namespace

void routeChildSanitizerReports()
{
    const QString dir = reportDir();
    QDir().mkpath(dir);
    // A later flag wins over an earlier one, so the child keeps the caller's options and only
    // its report file changes. The process itself already read its options at start.
    const QByteArray logPath = "log_path=" + QFile::encodeName(dir) + "/report";
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        QByteArray options = qgetenv(name);
        if (!options.isEmpty())
            options += ':';
        qputenv(name, options + logPath);
    }
}

int printChildSanitizerReports()
{
    const QFileInfoList reports = QDir(reportDir()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : reports) {
        QFile file(info.filePath());
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::fprintf(stderr, "Sanitizer report of a program this test started (%s):\n%s\n",
                     qPrintable(info.fileName()), text.constData());
    }
    return int(reports.size());
}

} // namespace qm::test
