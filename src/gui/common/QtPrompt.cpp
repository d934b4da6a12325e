/*
 * Shows a modal information box for the Prompt service, parented to the active window, and maps
 * the button pressed back to a PromptAnswer.
 */
#include "gui/common/QtPrompt.h"

#include "core/common/EditionProfile.h"

#include <QApplication>
#include <QMessageBox>

namespace qm {

PromptAnswer QtPrompt::ask(const QString &text, PromptButtons buttons)
{
    QMessageBox::StandardButtons shown;
    switch (buttons) {
    case PromptButtons::Ok:
        shown = QMessageBox::Ok;
        break;
    case PromptButtons::OkCancel:
        shown = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case PromptButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        break;
    case PromptButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(QMessageBox::Information, appTitle(), text, shown,
                    QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    default: // closed by the title bar or Escape: the box's "no" answer
        // Example: an Ok-only box closed with Escape answers Cancel, while a Yes/No box closed the
        // same way answers No.
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

} // namespace qm
