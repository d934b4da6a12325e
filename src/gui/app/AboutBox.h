#pragma once

class QDialog;
class QWidget;

namespace qm {

// Builds the modal About box "frmAbout" without showing it: the name and version (lblTitle),
// the FFmpeg and Qt versions the program runs on (lblVersions), the licences of what ships with
// it (lblLicences), the credits (lblCredits) and an OK button (cmdOK). Deleted on close.
QDialog *makeAboutBox(QWidget *parent);

// Shows the About box and waits until it is closed.
void showAboutBox(QWidget *parent);

} // namespace qm
