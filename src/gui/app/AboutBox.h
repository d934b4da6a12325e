#pragma once

class QWidget;

namespace qm {

// Shows the modal About box "frmAbout": name, version, the FFmpeg and Qt versions the program
// runs on, the licences of what ships with it and the credits.
void showAboutBox(QWidget *parent);

} // namespace qm
