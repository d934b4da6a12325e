#pragma once

#include "core/scenarios/ScenarioEditorModel.h"

#include <QDialog>
#include <QList>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;

namespace qm {

// The Scenario editor frmConvertProperites ("Converting Scenarios Ediitor"): a thin view over
// ScenarioEditorModel. Loaded once and kept until the program exits: OK, Exit and a close
// request only hide it while the program is not exiting.
class ScenarioEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScenarioEditorWindow(QWidget *owner = nullptr);
    ~ScenarioEditorWindow() override;

    ScenarioEditorModel &model() { return m_model; }

    // The Edit commands: hand the named Scenario over and show the editor, without being modal
    // (the main window) or modal over every other window (the converting windows, themselves
    // modal). Both return at once and never run a second event loop: an editor already shown
    // comes to the front, and for the modal case is shown again as modal, so it is the one
    // window the user can work in. editingFinished() tells the end of a modal edit.
    //
    // The hand-over selects the named Scenario in the editor's list as it stands and loads it;
    // the Scenario files are listed again only when the list lacks the name or its file has
    // gone (a Scenario made or erased since the editor listed them).
    void editScenario(const QString &name);
    void editScenarioModal(const QString &name);

    // The toolbar buttons, the OK and Exit buttons.
    void saveScenario();
    void newScenario();
    void eraseScenario();
    void okClicked();
    void exitClicked();

    // The list combo box, number box or label of a field (nullptr when the field has none).
    QComboBox *comboOf(ScenarioField field) const { return m_combos[int(field)]; }
    QLineEdit *editOf(ScenarioField field) const { return m_edits[int(field)]; }

signals:
    // OK on an unprotected Scenario: the main window follows the choice.
    void scenarioAccepted(const QString &name);
    // A modal edit ended (OK, Exit, Escape or closing): the Scenario OK was pressed on when it
    // is not protected, else "".
    void editingFinished(const QString &acceptedName);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void hideEvent(QHideEvent *event) override;

private:
    void handOver(const QString &name);
    void build();
    QComboBox *addCombo(ScenarioField field, const QString &name);
    QLineEdit *addEdit(ScenarioField field, const QString &name);
    QLabel *addLabel(const QString &name, const QString &text, ScenarioField field);
    void refresh();
    // Greys the entries of a codec list the chosen format cannot hold; the tooltip says why.
    void greyUnheldCodecs(ScenarioField field);
    void focusScenarios();

    ScenarioEditorModel m_model;
    std::array<QComboBox *, kScenarioFieldCount> m_combos{};
    std::array<QLineEdit *, kScenarioFieldCount> m_edits{};
    std::array<QList<QLabel *>, kScenarioFieldCount> m_labels;
    QLabel *m_videoCodecLabel = nullptr;
    QComboBox *m_scens = nullptr;
    QCheckBox *m_manualRes = nullptr;
    QStackedWidget *m_resolutionStack = nullptr;
    QWidget *m_manualResPanel = nullptr;
    QToolBar *m_toolbar = nullptr;
    QAction *m_save = nullptr;
    QAction *m_new = nullptr;
    QAction *m_erase = nullptr;
    bool m_modalEditing = false;
    QString m_acceptedName;
};

// The editor the program runs with (the main window loads it at start); nullptr before.
ScenarioEditorWindow *scenarioEditorWindow();

} // namespace qm
