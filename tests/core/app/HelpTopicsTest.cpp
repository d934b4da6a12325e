/*
 * Checks the help pages bundled as resources under :/help/. Every local link must resolve, every
 * page must link back to index.html and be linked from it, and every known topic must map to a
 * bundled page. HelpPagesTest gives each test a fresh application folder and a
 * RecordingShellOpener whose opened list records the paths the code asked to open. The tests then
 * check that opening a topic copies the pages into the help subfolder of that folder and opens the
 * copy there.
 */
#include "QtPrinters.h"
#include "RecordingShellOpener.h"
#include "TestEnvironment.h"

#include "core/app/FirstStart.h"
#include "core/app/HelpTopics.h"
#include "core/common/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace qm;

namespace {

const QString kShipped = QStringLiteral(":/help/");

// Gives an empty array when the open fails, the same as for an empty file.
QByteArray shippedBytes(const QString &name)
{
    QFile file(kShipped + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The local targets of a page's href and src attributes, without their #fragment.
QStringList localLinks(const QString &html)
{
    // Only double-quoted attribute values are matched.
    static const QRegularExpression attribute(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    QStringList links;
    for (auto it = attribute.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // A colon marks a scheme, so any such target is treated as external and skipped.
        if (target.contains(QLatin1Char(':')))
            continue; // http:, https:, mailto:
        // Keeps the part before '#', so page.html#part becomes page.html, and a bare #part becomes
        // empty, which the test then flags.
        links << target.section(QLatin1Char('#'), 0, 0);
    }
    return links;
}

class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override { setAppDir(test::scratchDir() + "/Quillmoor"); }
    void TearDown() override { setAppDir(QString()); }
    test::RecordingShellOpener opener;
};

} // namespace

TEST(HelpPages, EveryLinkResolvesAndEveryPageIsReachableFromTheContents)
{
    const QStringList pages =
        QDir(kShipped).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // A lower bound, so an empty or missing resource folder fails here instead of letting every
    // loop pass trivially.
    ASSERT_GE(pages.size(), 10) << pages.join(' ').toStdString();

    QSet<QString> linkedFromContents;
    for (const QString &page : pages) {
        const QString html = QString::fromUtf8(shippedBytes(page));
        EXPECT_TRUE(html.contains(QLatin1String("href=\"index.html\"")) || page == "index.html")
            << page.toStdString() << " has no way back to the contents";
        for (const QString &link : localLinks(html)) {
            EXPECT_FALSE(link.isEmpty()) << page.toStdString();
            EXPECT_TRUE(QFile::exists(kShipped + link))
                << page.toStdString() << " links to the missing " << link.toStdString();
            // Only links on the contents page count towards reachability.
            if (page == "index.html")
                linkedFromContents << link;
        }
    }
    for (const QString &page : pages) {
        if (page != "index.html") {
            EXPECT_TRUE(linkedFromContents.contains(page))
                << page.toStdString() << " is not on the contents page";
        }
    }
}

TEST(HelpPages, EveryTopicHasAShippedPage)
{
    for (const QString &topic : knownHelpTopics()) {
        const QString page = helpTopicPage(topic);
        EXPECT_TRUE(QFile::exists(kShipped + page)) << topic.toStdString();
        // Topic lookup ignores case.
        EXPECT_EQ(helpTopicPage(topic.toUpper()), page) << topic.toStdString();
    }
    // Empty and unknown topics fall back to the contents page, and surrounding spaces are ignored.
    const struct {
        const char *topic;
        const char *page;
    } cases[] = {
        {"", "index.html"},
        {"About Video Effects", "video-effects.html"},
        {"  about video effects ", "video-effects.html"},
        {"Support", "support.html"},
        {"Command Line", "command-line.html"},
        {"no such topic", "index.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(helpTopicPage(c.topic), c.page) << c.topic;
}

TEST_F(HelpPagesTest, OpeningATopicLaysOutThePagesAndOpensItsPage)
{
    ASSERT_TRUE(openHelpTopic("About Video Effects"));
    ASSERT_TRUE(openSupportPage());
    ASSERT_TRUE(openHelpTopic());
    const QString folder = qm::appDir() + "/help";
    // Each call opens the copy in the application folder, not the resource, in the order of the
    // calls.
    EXPECT_EQ(opener.opened, (QStringList{folder + "/video-effects.html", folder + "/support.html",
                                          folder + "/index.html"}));
    // Every bundled file, not only the opened pages, is copied byte for byte.
    for (const QString &name : QDir(kShipped).entryList(QDir::Files))
        EXPECT_EQ(fileBytes(folder + "/" + name), shippedBytes(name)) << name.toStdString();
}

TEST_F(HelpPagesTest, AStartRefreshesACopyThatDiffersFromTheShippedOne)
{
    const QString folder = qm::appDir() + "/help";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A stale copy whose bytes differ from the bundled page must be replaced at start.
    QFile stale(folder + "/index.html");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("<html>an older version</html>");
    stale.close();

    ASSERT_TRUE(prepareAppDir());
    EXPECT_EQ(fileBytes(folder + "/index.html"), shippedBytes("index.html"));
    EXPECT_TRUE(QFile::exists(folder + "/support.html"));
}

TEST_F(HelpPagesTest, AHelpFolderThatCannotBeMadeOpensNothing)
{
    ASSERT_TRUE(QDir().mkpath(qm::appDir()));
    // A file where the help folder belongs blocks its creation: nothing is opened, and the file is
    // left as it was.
    QFile blocker(qm::appDir() + "/help");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("a file where the folder belongs");
    blocker.close();

    EXPECT_FALSE(openHelpTopic("Support"));
    EXPECT_FALSE(openSupportPage());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(fileBytes(qm::appDir() + "/help"), "a file where the folder belongs");
}
