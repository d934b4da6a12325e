/*
 * Feeds argument lists to parseCommandLine and checks the files, the hidden-start flag, the
 * version flag and the appdir it derives, with no error for any of them. Relative file names
 * become absolute against the current directory, and file: URLs become local paths.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/app/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;

TEST(CommandLine, FilesOptionsAndTheHiddenStart)
{
    // The expected file lists below are built from the current directory, since relative names are
    // resolved against it. -st starts hidden only with no file beside it, and -ST never does.
    const QString here = QDir::currentPath();
    const struct {
        QStringList args;
        QStringList files;
        bool hidden;
        bool version;
        QString appDir;
    } cases[] = {
        {{}, {}, false, false, {}},
        {{"-st"}, {}, true, false, {}},
        {{"--appdir", "/a", "-st"}, {}, true, false, "/a"},
        {{"-ST"}, {}, false, false, {}},
        {{"-st", "clip.mp4"}, {here + "/clip.mp4"}, false, false, {}},
        {{"/v/a b.mkv", "sub/c.wav"}, {"/v/a b.mkv", here + "/sub/c.wav"}, false, false, {}},
        {{"file:///v/a%20b.mkv"}, {"/v/a b.mkv"}, false, false, {}},
        // Unknown options are ignored; after "--" every word is a file, dashes and all.
        {{"--unknown", "x.avi"}, {here + "/x.avi"}, false, false, {}},
        {{"--", "-st", "--version"}, {here + "/-st", here + "/--version"}, false, false, {}},
        {{"--version"}, {}, false, true, {}},
        {{"--appdir=/b", "/v/d.mp4", ""}, {"/v/d.mp4"}, false, false, "/b"},
    };
    for (const auto &c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(cl.files, c.files) << name;
        EXPECT_EQ(cl.startHidden, c.hidden) << name;
        EXPECT_EQ(cl.showVersion, c.version) << name;
        EXPECT_EQ(cl.appDir, c.appDir) << name;
        EXPECT_TRUE(cl.error.isEmpty()) << name;
    }
    // --appdir with no value after it is an error.
    EXPECT_FALSE(parseCommandLine({"--appdir"}).error.isEmpty());
    EXPECT_TRUE(usageText().contains("--version"));
    EXPECT_TRUE(usageText().contains("FILE..."));
}
