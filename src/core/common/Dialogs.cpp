#include "core/common/Dialogs.h"

namespace qm {

namespace {
class CancellingDialogs final : public Dialogs {
public:
    FileDialogResult ShowOpenFileDialog(DialogCentre) override { return {}; }
    FileDialogResult ShowSaveFileDialog(const QString &, DialogCentre) override { return {}; }
    QString ShowBrowseFolderDialog(const QString &, const QString &) override { return {}; }
    long ShowColorDialog(DialogCentre) override { return -1; }
};

CancellingDialogs g_cancelling;
Dialogs *g_installed = nullptr;
FileDialogSettings g_settings;
} // namespace

FileDialogSettings &fileDialogSettings() { return g_settings; }

Dialogs &dialogs() { return g_installed ? *g_installed : g_cancelling; }

void installDialogs(Dialogs *d) { g_installed = d; }

} // namespace qm
