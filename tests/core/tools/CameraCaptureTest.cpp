/*
 * Tests the camera capture logic against FakeCamera, a backend that adds each call it gets to a
 * text list and keeps the capture arguments, while a scripted prompt and scripted dialogs supply
 * answers and keep what was asked. It covers loading, which disconnects and then connects device 0
 * when any driver is listed, and the capture flow: an overwrite question for an existing file,
 * then a start question, then handing the file over and starting the sequence. It also covers
 * adding a finished file, choosing a destination, showing backend errors, and closing, which saves
 * the chosen file so the next load finds it. The parameterised suites take each test name from the
 * case's name field.
 */
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/settings/UserSettings.h"
#include "core/tools/CameraCapture.h"

#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Records what the window asked of the component.
class FakeCamera final : public CameraBackend {
public:
    // driverList() returns this list, so an empty list means there are no devices.
    QStringList names;
    QStringList calls;
    QList<CaptureSequenceArgs> captures;
    // Set by the test; only stopCapture() clears it.
    bool capturing = false;

    QStringList driverList() override { return names; }
    // Connecting always succeeds and logs the index it was given.
    bool connectDevice(int index) override
    {
        calls << QStringLiteral("Connect %1").arg(index);
        return true;
    }
    void disconnectDevice() override { calls << "Disconnect"; }
    void setCaptureFile(const QString &path) override { calls << "SetCaptureFile " + path; }
    void captureSequence(const CaptureSequenceArgs &args) override
    {
        calls << "CaptureSequence";
        captures << args;
    }
    void stopCapture() override
    {
        calls << "Stop";
        capturing = false;
    }
    bool isCapturing() const override { return capturing; }
    // The remaining members return empty values or do nothing.
    QList<CameraMode> modes() override { return {}; }
    QList<CameraControl> controls() override { return {}; }
    bool setControl(quint32, int) override { return false; }
    CameraOptions options() const override { return {}; }
    void setOptions(const CameraOptions &) override {}
};

// %1 takes the target path, and the lines are joined with CR LF.
const QString kStartText = QStringLiteral(
    "Click OK to start capture of sequence video to:\r\n%1\r\n\r\n* Mouse click on the 'camera "
    "preview' will stop the capture mode *");
const QString kOverwriteText = QStringLiteral("The file:%1 already exists.\r\n\r\nOverwrite it?");

} // namespace

TEST(CameraCapture, LoadConnectsTheFirstDeviceAndReadsTheSetting)
{
    FakeCamera camera;
    camera.names = {"USB Camera", "Test pattern"};
    CameraCapture logic(&camera);
    logic.load();
    // load() disconnects before it connects, even on the first load.
    EXPECT_EQ(camera.calls, (QStringList{"Disconnect", "Connect 0"}));
    EXPECT_TRUE(logic.isConnected());
    EXPECT_EQ(logic.selectedDriver(), 0);
    // The default lies in the user's videos folder of the test's own home.
    EXPECT_EQ(logic.file(),
              QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/capture.avi");
    EXPECT_TRUE(logic.file().startsWith(tempRoot())) << logic.file().toStdString();
}

TEST(CameraCapture, WithoutDevicesNothingConnectsAndCaptureStillAsks)
{
    ScriptedPrompt prompt;
    FakeCamera camera;
    CameraCapture logic(&camera);
    logic.load();
    // With no drivers, load() still disconnects but never connects.
    EXPECT_EQ(camera.calls, QStringList{"Disconnect"});
    EXPECT_FALSE(logic.isConnected());
    logic.setFile(scratchDir() + "/new.avi");
    prompt.answers = {PromptAnswer::Ok};
    // Capture does not require a connected device: the start question is asked and the sequence is
    // handed to the backend anyway.
    logic.capture();
    EXPECT_EQ(prompt.texts, QStringList{kStartText.arg(logic.file())});
    EXPECT_EQ(camera.calls.last(), "CaptureSequence");
}

// Choosing another device while connected changes nothing until Disconnect and Connect.
TEST(CameraCapture, ChoosingADeviceConnectsOnlyWhenDisconnected)
{
    FakeCamera camera;
    camera.names = {"A", "B"};
    CameraCapture logic(&camera);
    logic.load();
    camera.calls.clear();
    logic.selectDriver(1);
    // Selecting while connected reaches the backend only at the next connect, which then uses
    // index 1.
    EXPECT_TRUE(camera.calls.isEmpty());
    logic.disconnectDevice();
    logic.connectDevice();
    EXPECT_EQ(camera.calls, (QStringList{"Disconnect", "Connect 1"}));
}

struct CaptureCase {
    const char *name;
    bool fileExists;
    QList<PromptAnswer> answers;
    bool includeAudio;
    bool setsFile;
    bool captures;
    // The number of prompts the case expects, counted in the order they are asked.
    int questions;
};

class CaptureQuestions : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureQuestions, AskAndHandOver)
{
    const CaptureCase c = GetParam();
    ScriptedPrompt prompt;
    prompt.answers = c.answers;
    FakeCamera camera;
    CameraCapture logic(&camera);
    const QString path = scratchDir() + "/capture.avi";
    if (c.fileExists)
        ASSERT_TRUE(putBytes(path, "old"));
    logic.setFile(path);
    logic.setIncludeAudio(c.includeAudio);
    logic.capture();

    QStringList expected;
    if (c.fileExists)
        expected << kOverwriteText.arg(path);
    // The overwrite question comes first when the file exists; the start question is added only if
    // more prompts are expected. ExistingNo (exists, 1 prompt) expects only the overwrite, while
    // ExistingYesOk (2 prompts) expects both.
    if (c.questions > int(expected.size()))
        expected << kStartText.arg(path);
    EXPECT_EQ(prompt.texts, expected);
    EXPECT_EQ(camera.calls.contains("SetCaptureFile " + path), c.setsFile);
    ASSERT_EQ(camera.captures.size(), c.captures ? 1 : 0);
    if (c.captures) {
        const CaptureSequenceArgs &a = camera.captures.first();
        EXPECT_EQ(a.captureAudio, c.includeAudio);
        // Every capture that starts uses these fixed arguments; only the audio flag follows the
        // case.
        EXPECT_EQ(a.framesPerSecond, 15);
        EXPECT_EQ(a.timeLimitSeconds, 30);
        EXPECT_EQ(a.indexSize, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CameraCapture, CaptureQuestions,
    ::testing::Values(
        CaptureCase{"NewFileOk", false, {PromptAnswer::Ok}, true, true, true, 1},
        CaptureCase{"NewFileWithoutAudio", false, {PromptAnswer::Ok}, false, true, true, 1},
        CaptureCase{"NewFileCancel", false, {PromptAnswer::Cancel}, true, true, false, 1},
        CaptureCase{"ExistingNo", true, {PromptAnswer::No}, true, false, false, 1},
        CaptureCase{
            "ExistingYesOk", true, {PromptAnswer::Yes, PromptAnswer::Ok}, true, true, true, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The second capture to the same path asks to overwrite and does not hand the path over again.
TEST(CameraCapture, CapturingTwiceToOnePath)
{
    ScriptedPrompt prompt;
    FakeCamera camera;
    CameraCapture logic(&camera);
    const QString path = scratchDir() + "/twice.avi";
    logic.setFile(path);
    prompt.answers = {PromptAnswer::Ok};
    logic.capture();
    // The file now exists, so the second capture has to ask about overwriting first.
    ASSERT_TRUE(putBytes(path, QByteArray(100, 'x')));
    prompt.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
    logic.capture();
    // The path is handed over only once, while the sequence starts both times.
    EXPECT_EQ(camera.calls,
              (QStringList{"SetCaptureFile " + path, "CaptureSequence", "CaptureSequence"}));
    // Index 1 is the first prompt of the second capture; index 0 was the start question of the
    // first capture.
    EXPECT_EQ(prompt.texts.at(1), kOverwriteText.arg(path));
}

struct AddCase {
    const char *name;
    int bytes; // -1: no file; -2: empty text
    bool added;
    const char *message; // with %1 for the path
};

class AddCases : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddCases, AddsOnlyAFileLongerThan64Bytes)
{
    const AddCase c = GetParam();
    ScriptedPrompt prompt;
    FakeCamera camera;
    CameraCapture logic(&camera);
    QString path = scratchDir() + "/clip.avi";
    if (c.bytes >= 0)
        ASSERT_TRUE(putBytes(path, QByteArray(c.bytes, 'x')));
    // The -2 case writes no file and then blanks the path, so add() gets empty text.
    if (c.bytes == -2)
        path.clear();
    logic.setFile(path);
    // The spy counts addRequested emissions, which should match a non-empty result from add().
    QSignalSpy requested(&logic, &CameraCapture::addRequested);
    const QString added = logic.add();
    EXPECT_EQ(added, c.added ? path : QString());
    EXPECT_EQ(requested.size(), c.added ? 1 : 0);
    EXPECT_EQ(prompt.texts,
              c.message ? QStringList{QString::fromLatin1(c.message).arg(path)} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    CameraCapture, AddCases,
    ::testing::Values(AddCase{"LongerThan64", 65, true, nullptr},
                      AddCase{"Exactly64", 64, false, "The file:%1 is empty."},
                      AddCase{"NoFile", -1, false, "The source file:%1 was not found."},
                      AddCase{"EmptyText", -2, false, "The source file:%1 was not found."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CameraCapture, CloseWritesTheSettingThenReleasesTheDevice)
{
    FakeCamera camera;
    camera.names = {"A"};
    // Marking the fake as capturing makes close() send Stop before Disconnect.
    camera.capturing = true;
    {
        // The inner scope destroys the logic before the call check, so destruction must add no
        // calls beyond the two from close().
        CameraCapture logic(&camera);
        logic.load();
        logic.setFile("/somewhere/else.avi");
        camera.calls.clear();
        logic.close();
        EXPECT_FALSE(logic.isConnected());
    }
    EXPECT_EQ(camera.calls, (QStringList{"Stop", "Disconnect"}));
    EXPECT_EQ(loadCaptureFile(), "/somewhere/else.avi");
    // A fresh instance on the same backend reads the saved file back when it loads.
    CameraCapture again(&camera);
    again.load();
    EXPECT_EQ(again.file(), "/somewhere/else.avi");
}

struct SelectCase {
    const char *name;
    bool chosen;
    bool exists;
    QList<PromptAnswer> answers;
    bool changes;
};

class SelectFile : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectFile, SaveDialogAndOverwriteQuestion)
{
    const SelectCase c = GetParam();
    ScriptedPrompt prompt;
    prompt.answers = c.answers;
    ScriptedDialogs dialogs;
    const QString folder = scratchDir() + "/";
    const QString path = folder + "chosen.avi";
    if (c.exists)
        ASSERT_TRUE(putBytes(path, "x"));
    // Without a queued result the dialog counts as cancelled and the file stays "/before.avi".
    if (c.chosen)
        dialogs.saveResults = {ScriptedDialogs::chosen(folder, {path})};
    FakeCamera camera;
    CameraCapture logic(&camera);
    logic.setFile("/before.avi");
    logic.selectFile();
    EXPECT_EQ(dialogs.lastSettings.title, "Save as AVI file");
    EXPECT_EQ(dialogs.lastSettings.defaultExtension, "avi");
    ASSERT_EQ(dialogs.lastSettings.filter.size(), 1);
    EXPECT_EQ(dialogs.lastSettings.filter.first().first, "Audio Video Interleave (*.avi)");
    EXPECT_EQ(dialogs.lastSettings.filter.first().second, "*.avi");
    EXPECT_EQ(dialogs.lastInitialName, QString());
    EXPECT_EQ(logic.file(), c.changes ? path : QString("/before.avi"));
    // The overwrite question is asked only when a path was chosen and the file already exists.
    EXPECT_EQ(prompt.texts, c.exists && c.chosen ? QStringList{"The file " + path +
                                                               " is already exists, overwrite it?"}
                                                 : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    CameraCapture, SelectFile,
    ::testing::Values(SelectCase{"Cancelled", false, false, {}, false},
                      SelectCase{"NewFile", true, false, {}, true},
                      SelectCase{"ExistingNo", true, true, {PromptAnswer::No}, false},
                      SelectCase{"ExistingYes", true, true, {PromptAnswer::Yes}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CameraCapture, ComponentErrorIsShownWithItsCode)
{
    ScriptedPrompt prompt;
    FakeCamera camera;
    CameraCapture logic(&camera);
    // A backend error is shown as its text followed by its code in brackets, with only an Ok
    // button.
    emit camera.error(3, "The device went away");
    EXPECT_EQ(prompt.texts, QStringList{"Error: The device went away(3)"});
    EXPECT_EQ(prompt.buttonsAsked, QList<PromptButtons>{PromptButtons::Ok});
}
