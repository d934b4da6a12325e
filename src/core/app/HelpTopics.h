#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// Opens the program's own help in the desktop's browser (through the shell opener): the
// contents page for an empty topic, else the page of a named topic ("About Video Effects").
// The pages ship as resources (":/help") and are laid into AppDir/help first, replacing a copy
// that differs from the shipped one. False when the help pages cannot be laid out.
bool openHelpTopic(const QString &topic = QString());

// Opens the help's support page: how to report a problem and what to attach.
bool openSupportPage();

// The file name of the page for a topic, compared without case and outer blanks: "index.html"
// for an empty or unknown topic (the contents list every page).
QString helpTopicPage(const QString &topic);

// The topics helpTopicPage knows, as the program's windows name them.
QStringList knownHelpTopics();

// AppDir + "/help".
QString helpFolder();

// Copies every shipped help file into the folder (created when missing); a file that already
// holds the shipped bytes is left alone. False when a file could not be written.
bool layOutHelpPages(const QString &folder);

} // namespace qm
