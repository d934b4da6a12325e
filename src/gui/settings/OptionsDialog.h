#pragma once

#include <QColor>
#include <QDialog>

namespace qm {

// The Options dialog "frmOptions": a tree of pages ("General", "Events", "View", "IDv Tags")
// over every option of AppOptions. OK stores everything and emits optionsApplied(); Cancel
// stores nothing (the colours chosen with the swatches are kept under "Display" at once).
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // Selects the page of that name; an unknown name (the "Destination" command asks for
    // "Default Destination") leaves the dialog on "General".
    void openPage(const QString &name);
    QString currentPage() const;

signals:
    // After OK stored the options and read them back into AppOptions.
    void optionsApplied(bool listsFolderChanged);
    // A font colour was chosen with the swatch; title texts take it at once.
    void fontColorChanged(const QColor &color);
};

} // namespace qm
