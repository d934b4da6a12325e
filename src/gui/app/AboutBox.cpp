#include "gui/app/AboutBox.h"

#include "core/common/EditionProfile.h"

#include <QMessageBox>

namespace qm {

void showAboutBox(QWidget *parent) { QMessageBox::about(parent, appTitle(), appTitle()); }

} // namespace qm
