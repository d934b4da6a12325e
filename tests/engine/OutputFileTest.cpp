#include "EngineTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"
#include "engine/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// The id of a process that has ended (forked, exited, reaped).
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A 250-byte name is fine on Linux; its temporary name must stay within NAME_MAX too.
TEST(OutputFile, TemporaryNamesAreShortAndNameTheWritingProcess)
{
    const QString dir = scratchDir();
    const std::string longName(250, 'n');
    engine::OutputFile file;
    file.create((dir + "/").toStdString() + longName + ".mp4");
    const std::string temp =
        QFileInfo(QString::fromStdString(file.tempPath())).fileName().toStdString();
    EXPECT_LE(temp.size(), size_t(NAME_MAX));
    EXPECT_EQ(temp.rfind(engine::OutputFile::temporaryPrefix(), 0), 0u) << temp;
    EXPECT_NE(temp.find("-" + std::to_string(::getpid()) + "-"), std::string::npos);
    file.commit();
    EXPECT_EQ(folderEntries(dir), QStringList{QString::fromStdString(longName) + ".mp4"});

    // The whole road: a 250-byte destination name converts.
    const QString out = dir + "/" + QString(246, 'x') + ".avi";
    EXPECT_EQ(runEngine(jobFor(makeClip("short.mp4", 0.5), out, 1)).result.code, engine::CodeOk);
    EXPECT_FALSE(ffprobeSummary(out).isEmpty());
}

// Keep (the default) never replaces a file, not even one that appears while the job runs;
// Replace does, as the user agreed.
TEST(OutputFile, CommitReplacesAFileOnlyWhenAskedTo)
{
    struct Case {
        const char *name;
        engine::ExistingDestination existing;
        bool appears;
        const char *expected;
        bool fails;
    } cases[] = {
        {"keep, free name", engine::ExistingDestination::Keep, false, "new", false},
        {"keep, a file appeared", engine::ExistingDestination::Keep, true, "theirs", true},
        {"replace", engine::ExistingDestination::Replace, true, "new", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = scratchDir();
        const QString dest = dir + "/out.mp4";
        engine::OutputFile file;
        file.create(dest.toStdString(), c.existing);
        ASSERT_TRUE(putBytes(QString::fromStdString(file.tempPath()), "new"));
        if (c.appears) {
            ASSERT_TRUE(putBytes(dest, "theirs"));
        }
        bool failed = false;
        try {
            file.commit();
        } catch (const engine::EngineFailure &f) {
            failed = true;
            EXPECT_EQ(f.code, engine::CodeOutputWrite);
            EXPECT_NE(f.message.find("\r\n"), std::string::npos);
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(fileBytes(dest), QByteArray(c.expected));
        EXPECT_EQ(folderEntries(dir), QStringList{"out.mp4"}); // never a temporary file left
    }
}

// Temporary files of a killed run are removed by the next job in that folder, and only those.
TEST(OutputFile, LeftoversOfEndedProcessesAreRemovedAndNothingElse)
{
    const QString dir = scratchDir();
    const std::string mine = engine::OutputFile::temporaryPrefix(); // ".quillmoor-<host>-<pid>-"
    const std::string hostPart =
        mine.substr(0, mine.size() - std::to_string(::getpid()).size() - 1);
    const std::string ended = hostPart + std::to_string(endedProcess()) + "-";
    const std::string otherHost = ".quillmoor-0000abcd-" + std::to_string(endedProcess()) + "-";

    const QString gone = QString::fromStdString(ended + "Ab12Cd.part");
    const QStringList kept = {
        QString::fromStdString(mine + "Zz99yy.part"),       // this process: still running
        QString::fromStdString(hostPart + "1-Aaaaaa.part"), // a live process (init)
        QString::fromStdString(otherHost + "Ab12Cd.part"),  // written on another machine
        QString::fromStdString(ended + "Ab12Cd.part.mp4"),  // not our pattern
        QString::fromStdString(ended + "Ab1.part"),
        QString::fromStdString(ended + "Ab12Cd"),
        ".quillmoor-notes.txt",
        "clip.mp4",
    };
    ASSERT_TRUE(putBytes(dir + "/" + gone, "half a file"));
    for (const QString &name : kept)
        ASSERT_TRUE(putBytes(dir + "/" + name, "keep me"));
    // Our pattern, but not a plain file of ours: a link (to a file that must survive) and a folder.
    const QString linkName = QString::fromStdString(ended + "Link00.part");
    ASSERT_TRUE(QFile::link(dir + "/clip.mp4", dir + "/" + linkName));
    const QString folderName = QString::fromStdString(ended + "Fold00.part");
    ASSERT_TRUE(QDir(dir).mkdir(folderName));
    QStringList expected = kept;
    expected << linkName << folderName;
    // One of another user's (needs root to give it away).
    const QString theirs = QString::fromStdString(ended + "Other0.part");
    if (::geteuid() == 0) {
        ASSERT_TRUE(putBytes(dir + "/" + theirs, "theirs"));
        ASSERT_EQ(::chown(QFile::encodeName(dir + "/" + theirs).constData(), 65534, 65534), 0);
        expected << theirs;
    }
    expected.sort();

    EXPECT_EQ(engine::OutputFile::removeLeftovers(dir.toStdString()), 1);
    EXPECT_EQ(folderEntries(dir), expected);

    // A job run in that folder does the same.
    ASSERT_TRUE(putBytes(dir + "/" + gone, "half a file"));
    engine::OutputFile file;
    file.create((dir + "/next.mp4").toStdString());
    EXPECT_FALSE(QFileInfo::exists(dir + "/" + gone));
    file.discard();
    EXPECT_EQ(folderEntries(dir), expected);
}

} // namespace
