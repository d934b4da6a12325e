#pragma once

#include <QDialog>

class QLineEdit;

namespace qm {

class ScenarioEditorModel;

// frmNewScenario: asks for the name of a new Scenario and creates it from the editor's current
// values. Refuses an empty name, a name that cannot be a file name, and an existing one.
class NewScenarioDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewScenarioDialog(ScenarioEditorModel &model, QWidget *parent = nullptr);

    // The OK button: checks the name, creates the Scenario and closes; on a refusal the dialog
    // stays open with the focus in the name box.
    void tryAccept();

private:
    ScenarioEditorModel &m_model;
    QLineEdit *m_name = nullptr;
};

} // namespace qm
