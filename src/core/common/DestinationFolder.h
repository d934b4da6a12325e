#pragma once

#include <QString>

namespace qm {

// The two commands beside every destination combo ("..." and "Open destination folder"),
// shared by the main window, the converting windows and the Options dialog. Both talk to the
// user through prompt() / dialogs() and leave refilling the combo to the caller
// (gui/common/PathHistoryCombo.h).

// "...": asks for a folder with the title "Select a new directory", starting at `current`.
// A chosen folder gets a trailing '/', goes to the top of the path history and is returned;
// "" when cancelled.
QString chooseDestinationFolder(const QString &current);

// "Open destination folder": the text with a trailing '/'. A missing folder is offered for
// creation ("The folder ... does not exist." ... "Would you like to create it?"); No stops
// there. A folder that cannot be created is reported ("The path: ... cannot be created.") and
// not opened. A folder made here goes to the top of the path history with RecordInHistory::Yes.
// Then the folder is opened with the shell. Returns the folder text with its '/'; an empty text
// does nothing and gives "".
enum class RecordInHistory { No, Yes };
QString openDestinationFolder(const QString &text, RecordInHistory record);

} // namespace qm
