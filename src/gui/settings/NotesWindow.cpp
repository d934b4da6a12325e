/*
 * Keeps a single notes window for the program: showNotesWindow holds it in a guarded pointer,
 * makes it on first use, and makes it again after a close has deleted it. The constructor loads
 * the notes file and decides once whether the window may write it. Closing saves through save(),
 * and when the write fails the user is asked whether to keep the window open.
 */
#include "gui/settings/NotesWindow.h"

#include "core/common/Prompt.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {
// 100 twips across and 500 down are left around the box, as the window always had.
constexpr int kSideMargin = 3;
constexpr int kBottomMargin = 30;
constexpr int kWidth = 480;
constexpr int kHeight = 360;

QPointer<NotesWindow> &theWindow()
{
    // The QPointer turns null when the window is deleted on close, so the next call makes a fresh
    // window.
    static QPointer<NotesWindow> window;
    return window;
}
} // namespace

NotesWindow::NotesWindow(const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window), m_path(path)
{
    setObjectName(QStringLiteral("frmNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, kSideMargin, kBottomMargin);
    layout->addWidget(m_text);
    resize(kWidth, kHeight);

    // When the load refuses the file, the box stays empty and read only, and save() reports
    // success without writing.
    const NotesLoad load = loadNotes(m_path);
    m_canSave = load.canSave();
    m_loadMessage = load.message;
    if (m_canSave) {
        m_text->setPlainText(load.text);
    } else {
        m_text->setReadOnly(true);
        m_text->setPlaceholderText(QStringLiteral("The notes file is left as it is."));
    }
}

bool NotesWindow::save(QString *reason)
{
    return !m_canSave || saveNotes(m_text->toPlainText(), m_path, reason);
}

void NotesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Told once the window is up, so the message stands over it.
    if (!m_loadMessage.isEmpty()) {
        const QString message = m_loadMessage;
        m_loadMessage.clear();
        QTimer::singleShot(0, this, [message] { prompt().tell(message); });
    }
}

void NotesWindow::closeEvent(QCloseEvent *event)
{
    QString reason;
    if (save(&reason)) {
        event->accept();
        return;
    }
    const QString question =
        QStringLiteral("Cannot save the notes to '") + m_path + QStringLiteral("': ") + reason +
        QStringLiteral(".\r\n\r\nThe file keeps the notes it held before. Keep the Notes window "
                       "open, so the text in it is not lost?");
    // Yes ignores the close, so the window and its text stay. No closes the window, and
    // WA_DeleteOnClose then discards the text.
    if (prompt().ask(question, PromptButtons::YesNo) == PromptAnswer::Yes)
        event->ignore();
    else
        event->accept();
}

NotesWindow *showNotesWindow(QWidget *owner)
{
    NotesWindow *window = theWindow();
    if (!window) {
        window = new NotesWindow(notesFilePath(), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        theWindow() = window;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace qm
