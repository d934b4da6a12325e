/*
 * Tests the Notes tool window. Opened through the tool window registry, it is a single non-modal
 * window whose text is written to the notes file on close, with each line ending in CR LF. Helpers
 * read a file's bytes and list the visible Notes windows among top-level widgets. Two further
 * tests cover a save that fails on a small, full disk, where the answer decides whether the window
 * stays, and a notes file holding binary bytes, which is shown read-only and never written.
 */
#include "FindChild.h"
#include "ScriptedPrompt.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/settings/NotesFile.h"
#include "gui/app/ListAndNotesWindows.h"
#include "gui/app/ToolWindows.h"
#include "gui/settings/NotesWindow.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace qm;
using test::child;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing file also reads as empty, so an empty expectation cannot tell a missing file from
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<NotesWindow *> notesWindows()
{
    QList<NotesWindow *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *notes = qobject_cast<NotesWindow *>(w); notes && notes->isVisible())
            found.append(notes);
    return found;
}

// "Notes" opens one window, not modal; its text is in AppDir/Notes from one opening to the next.
TEST(NotesWindow, NotesCommandOpensOneWindowThatKeepsItsTextBetweenRuns)
{
    test::ScriptedPrompt prompt;
    QFile::remove(notesFilePath());
    // The Notes window must be registered before ToolWindows can open it; it is unregistered at
    // the end of the test.
    registerNotesWindow();
    ASSERT_TRUE(ToolWindows::instance().open(ToolWindow::Notes, {}));
    ASSERT_EQ(notesWindows().size(), 1);
    QPointer<NotesWindow> window = notesWindows().first();
    EXPECT_EQ(window->objectName(), "frmNotes");
    EXPECT_EQ(window->windowTitle(), "Notes");
    EXPECT_FALSE(window->isModal());
    auto *text = child<QPlainTextEdit>(window.data(), "Text1");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), "");
    EXPECT_EQ(bytesOf(notesFilePath()), ""); // made empty at the first opening

    ToolWindows::instance().open(ToolWindow::Notes, {});
    // A second open reuses the window already shown.
    EXPECT_EQ(notesWindows(), QList<NotesWindow *>{window.data()});

    text->setPlainText("first line\nsecond line");
    ASSERT_TRUE(window->close());
    // The window is deleted only once deferred deletes are flushed, after which the QPointer reads
    // null.
    test::flushDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    // Each LF is written as CR LF, and a line ending is added after the last line.
    EXPECT_EQ(bytesOf(notesFilePath()), "first line\r\nsecond line\r\n");

    NotesWindow *again = showNotesWindow(nullptr);
    EXPECT_EQ(again->textBox()->toPlainText(), "first line\nsecond line");
    again->textBox()->clear();
    again->close();
    // Cleared text is saved as a single CR LF.
    EXPECT_EQ(bytesOf(notesFilePath()), "\r\n");
    EXPECT_TRUE(prompt.texts.isEmpty());
    unregisterToolWindow(ToolWindow::Notes);
}

// The save fails (a full disk): the user is told, the old file stays whole and, answered Yes,
// the window stays open with the text; answered No, it closes.
TEST(NotesWindow, FailedSaveTellsKeepsTheOldFileAndCanKeepTheText)
{
    const QString folder = test::scratchDir() + "/disk";
    test::SmallDisk disk(folder, 64);
    // The test is skipped with the helper's reason where the small disk cannot be mounted.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = folder + "/Notes";
    ASSERT_TRUE(saveNotes("old", path));

    test::ScriptedPrompt prompt;
    auto *window = new NotesWindow(path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NotesWindow> guard = window;
    window->show();
    EXPECT_EQ(window->textBox()->toPlainText(), "old");
    // Sixteen characters times 8000, plus "end", gives 128,003 characters to write.
    const QString big = QStringLiteral("a line of notes\n").repeated(8000) + "end";
    window->textBox()->setPlainText(big);

    prompt.answers = {PromptAnswer::Yes};
    // Answered Yes, close returns false, and the window stays with its text.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith("Cannot save the notes to '" + path +
                                           "': No space left on device."))
        << prompt.texts[0].toStdString();
    EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->textBox()->toPlainText(), big);
    // The failed save leaves the earlier contents whole.
    EXPECT_EQ(bytesOf(path), "old\r\n");

    prompt.answers = {PromptAnswer::No};
    // Answered No, the window closes and, with WA_DeleteOnClose set, is gone after the flush; the
    // file still holds the old contents.
    EXPECT_TRUE(window->close());
    test::flushDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(bytesOf(path), "old\r\n");
}

// A notes file that is no text is told once, shown read only, and not written at close.
TEST(NotesWindow, FileThatIsNoTextIsToldAndNotSavedOver)
{
    const QString path = test::scratchDir() + "/Notes";
    // The length is given explicitly so the embedded zero bytes are kept.
    const QByteArray binary("\x7f"
                            "ELF\0\0\0",
                            7);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }
    test::ScriptedPrompt prompt;
    NotesWindow window(path);
    window.show();
    // The message comes after showing, through posted events, so they are flushed before counting.
    test::flushPostedEvents();
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].contains("is not a text file"));
    EXPECT_TRUE(window.textBox()->isReadOnly());
    EXPECT_FALSE(window.canSave());
    // Close succeeds without writing: the bytes stay the same and no second message is raised.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(bytesOf(path), binary);
    EXPECT_EQ(prompt.texts.size(), 1);
}

} // namespace
