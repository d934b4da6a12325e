#pragma once

#include "core/settings/NotesFile.h"

#include <QWidget>

class QPlainTextEdit;

namespace qm {

// The Notes window `frmNotes` ("Notes"): one text box [Text1] that fills the window, loaded from
// the notes file when the window opens and saved to it when the window closes. A notes file that
// cannot be shown (too large, not text, unreadable) is told once and left alone: the box stays
// empty and read only, and closing writes nothing. When the save fails, the user is told and may
// keep the window open, so the text typed is not lost.
class NotesWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotesWindow(const QString &path = notesFilePath(), QWidget *parent = nullptr);

    QString path() const { return m_path; }
    bool canSave() const { return m_canSave; }
    QPlainTextEdit *textBox() const { return m_text; }

    // Writes the box's text; false, with the reason, when the file could not be written. True
    // without writing when the file is not the window's to write.
    bool save(QString *reason = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_path;
    QPlainTextEdit *m_text;
    bool m_canSave = false;
    QString m_loadMessage;
};

// Shows the one Notes window of the program (not modal), making it when none is open.
NotesWindow *showNotesWindow(QWidget *owner);

} // namespace qm
