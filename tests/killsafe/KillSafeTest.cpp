// The kill harness: a real program saves each kind of file while a preload library kills it with
// SIGKILL just before its Nth file-changing call. After every kill the file must be one of the
// versions written, whole. The same on a full disk: the old file stays.
//
// QM_KILLSAFE_LONG=1 tries every kill point of a longer run instead of a spread of them.

#include "KillSafeVersions.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/items/ItemsListFile.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/NotesFile.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <iostream>

using namespace qm;

namespace {

const QString kShim = QStringLiteral(QM_KILL_SHIM);
const QString kWriter = QStringLiteral(QM_KILLSAFE_WRITER);

bool longMode() { return qEnvironmentVariableIsSet("QM_KILLSAFE_LONG"); }
int lastVersion() { return longMode() ? 6 : 3; }

// Up to `most` kill points spread over 1..total, both ends included.
QList<long> killPoints(long total, int most)
{
    QList<long> points;
    if (total <= most) {
        for (long n = 1; n <= total; ++n)
            points.append(n);
        return points;
    }
    for (int i = 0; i < most; ++i) {
        const long n = 1 + (total - 1) * i / (most - 1);
        if (points.isEmpty() || points.last() != n)
            points.append(n);
    }
    return points;
}

struct ProgramRun {
    bool killed = false;
    int exitCode = -1;
    long tally = -1; // file-changing calls of a run that ended by itself
    QByteArray err;
};

// Starts a program; killAfter > 0 kills it before that call, 0 only counts, -1 runs it plain.
void startProgram(QProcess &p, const QString &program, const QStringList &args, long killAfter,
                  const QString &tallyFile, const QProcessEnvironment &base, bool input = false)
{
    QProcessEnvironment env = base;
    if (killAfter >= 0) {
        env.insert("LD_PRELOAD", kShim);
        env.insert("QM_KILL_AFTER", QString::number(killAfter));
        env.insert("QM_KILL_TALLY", tallyFile);
        // A sanitizer build's runtime would refuse a library loaded before it.
        env.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    }
    p.setProcessEnvironment(env);
    if (!input)
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
}

ProgramRun finish(QProcess &p, const QString &tallyFile)
{
    ProgramRun run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return run;
    }
    run.killed = p.exitStatus() == QProcess::CrashExit;
    run.exitCode = p.exitCode();
    run.err = p.readAllStandardError();
    bool ok = false;
    const long tally = test::fileBytes(tallyFile).trimmed().toLong(&ok);
    run.tally = ok ? tally : -1;
    QFile::remove(tallyFile);
    return run;
}

ProgramRun runWriter(const QString &kind, int from, int to, long killAfter,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    const QString tally = test::tempRoot() + "/tally";
    QFile::remove(tally);
    QProcess p;
    startProgram(p, kWriter, {kind, QString::number(from), QString::number(to)}, killAfter, tally,
                 env);
    return finish(p, tally);
}

QString settingsPath(const QString &configHome)
{
    return configHome + "/" + editionProfile().appCompany + "/UserSettings.conf";
}

QString filePathOf(const QString &kind, const QString &appDir, const QString &configHome)
{
    if (kind == "list")
        return appDir + "/" + killsafe::kListName;
    if (kind == "scenario")
        return appDir + "/Scens/" + killsafe::kScenarioName + ".xml";
    if (kind == "settings")
        return settingsPath(configHome);
    return appDir + "/Notes";
}

// The version the file holds whole, -1 when it is none of them (torn, empty, missing).
int versionOf(const QString &kind, const QString &path, const QString &appDir)
{
    const QByteArray bytes = test::fileBytes(path);
    if (kind == "settings") {
        // Parsed from a copy: the store's cache in this process must not answer.
        static int copies = 0;
        const QString copy = test::tempRoot() + QString("/settings-copy-%1.conf").arg(++copies);
        if (!test::putBytes(copy, bytes))
            return -1;
        QSettings store(copy, QSettings::IniFormat);
        if (store.status() != QSettings::NoError ||
            store.value(killsafe::kSettingsApp + "/Run/Keep").toString() != "kept")
            return -1;
        const QString value = store.value(killsafe::kSettingsApp + "/Run/Value").toString();
        for (int v = 0; v <= lastVersion(); ++v)
            if (value == killsafe::versionText(v))
                return v;
        return -1;
    }
    for (int v = 0; v <= lastVersion(); ++v) {
        QByteArray expected;
        if (kind == "list")
            expected = (ItemsListFile::listText(
                            killsafe::listVersion(v, appDir + "/" + killsafe::kSourceName)) +
                        "\r\n")
                           .toUtf8();
        else if (kind == "scenario")
            expected = scenarioFileBytes(killsafe::scenarioVersion(v));
        else
            expected = notesFileBytes(killsafe::notesVersion(v));
        if (bytes == expected)
            return v;
    }
    return -1;
}

// Version 0 of the kind, written by the program itself (a settings key it must keep, too).
void writeFirstVersion(const QString &kind, const QProcessEnvironment &env, const QString &appDir,
                       const QString &configHome)
{
    ASSERT_TRUE(test::putBytes(appDir + "/" + killsafe::kSourceName, "media"));
    if (kind == "settings") {
        QDir().mkpath(QFileInfo(settingsPath(configHome)).path());
        ASSERT_TRUE(test::putBytes(settingsPath(configHome),
                                   "[" + killsafe::kSettingsApp.toUtf8() + "]\nRun\\Keep=kept\n"));
    }
    const ProgramRun run = runWriter(kind, 0, 0, -1, env);
    ASSERT_FALSE(run.killed);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

class KillSafe : public testing::TestWithParam<QString> {};

TEST_P(KillSafe, EveryKillLeavesTheOldOrTheNewFileWhole)
{
    const QString kind = GetParam();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString appDir = qm::appDir();
    const QString configHome = env.value("XDG_CONFIG_HOME");
    const QString path = filePathOf(kind, appDir, configHome);
    writeFirstVersion(kind, env, appDir, configHome);
    ASSERT_EQ(versionOf(kind, path, appDir), 0) << path.toStdString() << ":\n"
                                                << test::fileBytes(path).toStdString();

    const ProgramRun counted = runWriter(kind, 1, lastVersion(), 0);
    ASSERT_FALSE(counted.killed);
    ASSERT_EQ(counted.exitCode, 0) << counted.err.toStdString();
    ASSERT_GT(counted.tally, 0);
    ASSERT_EQ(versionOf(kind, path, appDir), lastVersion());

    const QList<long> points = killPoints(counted.tally, longMode() ? 100000 : 40);
    int whole = 0;
    for (const long point : points) {
        // Each run starts from version 0. A kill between making the lock file and filling it
        // leaves an empty one, which the next save takes over only after its wait (the
        // settings store's own lock: after 30 s); the kill points go faster without it.
        const QString lock = path + ".lock";
        if (QFileInfo(lock).size() == 0)
            QFile::remove(lock);
        const ProgramRun reset = runWriter(kind, 0, 0, -1);
        ASSERT_EQ(reset.exitCode, 0)
            << "after the kill before call " << point - 1 << ": " << reset.err.toStdString();
        const ProgramRun killed = runWriter(kind, 1, lastVersion(), point);
        EXPECT_TRUE(killed.killed) << "not killed before call " << point;
        const int version = versionOf(kind, path, appDir);
        EXPECT_GE(version, 0) << "torn " << kind.toStdString() << " after a kill before call "
                              << point << ":\n"
                              << test::fileBytes(path).left(400).toStdString();
        whole += version >= 0;
    }
    std::cout << kind.toStdString() << ": " << points.size() << " kill points of " << counted.tally
              << " calls, " << whole << " files whole\n";
    RecordProperty("killPoints", int(points.size()));
    RecordProperty("filesWhole", whole);
}

TEST_P(KillSafe, AFullDiskLeavesTheOldFile)
{
    const QString kind = GetParam();
    const QString root = test::scratchDir() + "/disk";
    test::SmallDisk disk(root, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString appDir = root + "/appdir", configHome = root + "/config";
    QDir().mkpath(appDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMOOR_APPDIR", appDir);
    env.insert("XDG_CONFIG_HOME", configHome);
    writeFirstVersion(kind, env, appDir, configHome);
    const QString path = filePathOf(kind, appDir, configHome);
    ASSERT_EQ(versionOf(kind, path, appDir), 0);

    // Fill the disk, then free one page: room for a lock file, none for the new version.
    {
        QFile filler(root + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.resize(qMax<qint64>(0, filler.size() - 4096));
    }
    const ProgramRun run = runWriter(kind, lastVersion(), lastVersion(), -1, env);
    EXPECT_FALSE(run.killed);
    if (kind != "settings") // a settings write fails quietly
        EXPECT_EQ(run.exitCode, 1) << "the save did not fail";
    EXPECT_EQ(versionOf(kind, path, appDir), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, KillSafe, testing::ValuesIn(killsafe::kKinds),
                         [](const testing::TestParamInfo<QString> &info) {
                             return info.param.toStdString();
                         });

} // namespace
