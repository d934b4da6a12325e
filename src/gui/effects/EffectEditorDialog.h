#pragma once

#include "core/effects/EffectEditor.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QStackedWidget;
class QListWidget;

namespace qm {

// "gavs_frmFilters", caption "Effects": a small fixed-size dialog with one page per effect (the
// hidden page list `lstPages` switches them), a title band naming the page, and OK (`cmdOK`)
// and Cancel (`cmdCancel`). Every field carries its objectName from the page table; numbers
// take only digits and '-', colour boxes are read-only and open the colour dialog, the WAV
// field has a "..." button. The state is an EffectEditor; after OK `line()` holds the result.
class EffectEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit EffectEditorDialog(const EffectEditor &editor, QWidget *parent = nullptr);

    const EffectEditor &editor() const { return m_editor; }
    // The line made by OK.
    EffectLine line() const { return m_line; }

    // Shows a page (hiding all others) and names it in the title band.
    void showPage(const QString &key);

signals:
    // OK made a line (emitted before the dialog closes).
    void lineMade(const qm::EffectLine &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPage(const EffectPage &page);
    void loadFields();
    void readFields();
    void pickColor(QLineEdit *box);
    void ok();

    EffectEditor m_editor;
    EffectLine m_line;
    QLabel *m_title;
    QListWidget *m_pageList;
    QStackedWidget *m_pages;
    QMap<QString, QWidget *> m_pageWidgets;
    QMap<QString, QLineEdit *> m_edits;
    QMap<QString, QAbstractButton *> m_buttons;
};

} // namespace qm
