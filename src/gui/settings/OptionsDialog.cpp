#include "gui/settings/OptionsDialog.h"

namespace qm {

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::openPage(const QString &name) { Q_UNUSED(name); }

QString OptionsDialog::currentPage() const { return QStringLiteral("General"); }

} // namespace qm
