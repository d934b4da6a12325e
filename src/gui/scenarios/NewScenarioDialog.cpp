/*
 * Asks for a new Scenario name and hands it to the editor model to create. OK, and Enter with a
 * non-empty name, both go through tryAccept. It checks the name in order (empty, illegal,
 * existing), tells the user the first refusal and keeps the dialog open. Only a successful
 * createScenario accepts.
 */
#include "gui/scenarios/NewScenarioDialog.h"

#include "core/common/Prompt.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "gui/common/WindowHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

NewScenarioDialog::NewScenarioDialog(ScenarioEditorModel &model, QWidget *parent)
    : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("frmNewScenario"));
    setWindowTitle(QStringLiteral("New Scenrario"));
    setFormIcon32(this, QStringLiteral("AAA"));

    auto *label = new QLabel(QStringLiteral("Scenario Name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtScenarioName"));
    label->setBuddy(m_name);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter is handled by the name box: it acts as OK only when a name has been typed.
    for (QPushButton *b : {ok, cancel}) {
        // With no default or auto-default button, QDialog never routes Enter to OK or Cancel on
        // its own.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_name);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(ok, &QPushButton::clicked, this, &NewScenarioDialog::tryAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on an empty box is ignored without a message, while OK on an empty box shows the
    // empty-name refusal.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        if (!m_name->text().isEmpty())
            tryAccept();
    });
}

void NewScenarioDialog::tryAccept()
{
    const QString name = m_name->text();
    QString refusal;
    // The checks stop at the first refusal; for example, an empty name is refused before
    // isLegalScenarioName or scenarioExists is called.
    if (name.isEmpty())
        refusal = QStringLiteral("Scenario name is empty.");
    else if (!isLegalScenarioName(name))
        refusal = ScenarioEditorModel::illegalNameMessage();
    else if (scenarioExists(name))
        refusal = QStringLiteral("Scenario name is already exists.");
    if (!refusal.isEmpty()) {
        prompt().tell(refusal);
        // Focus returns to the name box so the user can retype at once.
        m_name->setFocus();
        return;
    }
    // A failed write has been reported; the dialog stays so another name can be tried.
    if (m_model.createScenario(name))
        accept();
    else
        m_name->setFocus();
}

} // namespace qm
