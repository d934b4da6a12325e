#pragma once

#include <QString>

namespace qm {

// Opens the program's own help in the desktop's browser (through the shell opener): the
// contents page for an empty topic, else the page of a named topic ("About Video Effects").
// False when the help pages cannot be found.
bool openHelpTopic(const QString &topic = QString());

// Opens the help's support page: how to report a problem and what to attach.
bool openSupportPage();

} // namespace qm
