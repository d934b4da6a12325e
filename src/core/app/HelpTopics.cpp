/*
 * Maps help topic names to the files of the shipped help and opens those pages from a copy laid
 * into the program folder. Topics are looked up by a linear, case-insensitive search of a fixed
 * table. openHelpTopic and openSupportPage both go through openPage. openPage lays the shipped
 * pages out again before every opening, so the copy on disk follows the resources.
 */
#include "core/app/HelpTopics.h"

#include "core/common/AppPaths.h"
#include "core/common/ShellOpen.h"
#include "core/common/TextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

namespace qm {

namespace {

// The Qt resource folder the pages are built into; layOutHelpPages copies from here.
const QString kShippedFolder = QStringLiteral(":/help");
const QString kContentsPage = QStringLiteral("index.html");
const QString kSupportPage = QStringLiteral("support.html");

// A topic name and the page it opens; several topics share a page, such as "Menus" and "Toolbars"
// both opening main-window.html.
struct TopicPage {
    const char *topic;
    const char *page;
};

// The topics the windows ask for, and the words a user would look for.
constexpr TopicPage kTopicPages[] = {
    {"Contents", "index.html"},
    {"Getting Started", "getting-started.html"},
    {"Main Window", "main-window.html"},
    {"Menus", "main-window.html"},
    {"Toolbars", "main-window.html"},
    {"Scenarios", "scenarios.html"},
    {"Scenario Editor", "scenarios.html"},
    {"Items Lists", "scenarios.html"},
    {"Converting", "converting.html"},
    {"Converter", "converting.html"},
    {"Options", "options.html"},
    {"General", "options.html"},
    {"Events", "options.html"},
    {"View", "options.html"},
    {"IDv Tags", "options.html"},
    {"Command Line", "command-line.html"},
    {"Where Files Are Kept", "files.html"},
    {"Files", "files.html"},
    {"Settings", "files.html"},
    {"When a Conversion Fails", "troubleshooting.html"},
    {"Troubleshooting", "troubleshooting.html"},
    {"Errors", "troubleshooting.html"},
    {"About Video Effects", "video-effects.html"},
    {"Video Effects", "video-effects.html"},
    {"Video Effects REQ", "video-effects.html"},
    {"Video Splitter", "video-splitter.html"},
    {"Splitter", "video-splitter.html"},
    {"Camera Capture", "camera-capture.html"},
    {"Video Joiner", "video-joiner.html"},
    {"Audio Recorder", "audio-recorder.html"},
    {"Audio CD Burner", "audio-cd-burner.html"},
    {"Audio Burner", "audio-cd-burner.html"},
    {"Support", "support.html"},
};

bool openPage(const QString &page)
{
    const QString folder = helpFolder();
    // A failed lay-out still opens a page already on disk from an earlier start; false only when
    // both fail.
    if (!layOutHelpPages(folder) && !QFile::exists(folder + QLatin1Char('/') + page))
        return false;
    openWithShell(folder + QLatin1Char('/') + page);
    return true;
}

} // namespace

QString helpTopicPage(const QString &topic)
{
    const QString wanted = topic.trimmed();
    for (const TopicPage &entry : kTopicPages) {
        // The first match wins. An empty or unlisted topic matches no entry and falls through to
        // the contents page.
        if (wanted.compare(QLatin1String(entry.topic), Qt::CaseInsensitive) == 0)
            return QLatin1String(entry.page);
    }
    return kContentsPage;
}

QStringList knownHelpTopics()
{
    QStringList topics;
    for (const TopicPage &entry : kTopicPages)
        topics << QLatin1String(entry.topic);
    return topics;
}

QString helpFolder() { return appDirPath(QStringLiteral("help")); }

bool layOutHelpPages(const QString &folder)
{
    // mkpath also creates missing parent folders and succeeds for an existing folder.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    bool allWritten = true;
    // Only files directly in the resource folder are copied; subfolders are not walked.
    QDirIterator it(kShippedFolder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile shipped(it.filePath());
        if (!shipped.open(QIODevice::ReadOnly)) {
            allWritten = false;
            // An unreadable resource makes the result false, but the remaining files are still
            // copied.
            continue;
        }
        // Byte for byte: the pages are ours, not the user's, so a copy that differs is the
        // copy of an older version and is replaced.
        allWritten =
            writeFileAtomically(folder + QLatin1Char('/') + it.fileName(), shipped.readAll()) &&
            allWritten;
    }
    // The write call stands left of &&, so every file is written even after an earlier failure.
    return allWritten;
}

bool openHelpTopic(const QString &topic) { return openPage(helpTopicPage(topic)); }

bool openSupportPage() { return openPage(kSupportPage); }

} // namespace qm
