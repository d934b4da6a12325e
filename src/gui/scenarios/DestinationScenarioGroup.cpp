/*
 * Builds the shared destination and Scenario rows and keeps the chosen Scenario name in
 * m_scenarioName, apart from the combo. Program changes go through setScenarioName and
 * reloadScenarios, which move the combo to that name under a signal blocker. Only a user's pick
 * reaches the index-changed handler and updates the name. The destination lives only in the
 * editable combo's text, and each path-history reload is followed by putting back the text that
 * should show.
 */
#include "gui/scenarios/DestinationScenarioGroup.h"

#include "core/common/AppPaths.h"
#include "core/common/DestinationFolder.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/WindowHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace qm {

namespace {

// The text is HTML-escaped inside an anchor whose target is "#"; only linkActivated is used, and
// the mouse and keyboard flags let either one activate it.
QLabel *makeLink(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *link =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(name);
    link->setToolTip(tip);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

} // namespace

DestinationScenarioGroup::DestinationScenarioGroup(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraDestinationScenario"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

    auto *destinationLabel = m_destinationLabel = new QLabel(QStringLiteral("Destination:"), this);
    destinationLabel->setObjectName(QStringLiteral("Label2"));
    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("txtToPath"));
    m_destination->setEditable(true);
    // NoInsert keeps typed paths out of the drop-down list, which is filled only from the path
    // history.
    m_destination->setInsertPolicy(QComboBox::NoInsert);
    m_destination->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *selectPath = new QPushButton(QStringLiteral("..."), this);
    selectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    selectPath->setToolTip(QStringLiteral("Select a new directory"));
    auto *openDestination = makeLink(QStringLiteral("lblOpenDestinationDestinationFolder"),
                                     QStringLiteral("Open destination folder"),
                                     QStringLiteral("Open destination folder"), this);

    auto *scenarioLabel = m_scenarioLabel =
        new QLabel(QStringLiteral("Converting Scenario:"), this);
    scenarioLabel->setObjectName(QStringLiteral("Label3"));
    m_scenarios = new QComboBox(this);
    m_scenarios->setObjectName(QStringLiteral("cboScens"));
    m_scenarios->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setComboHeight(m_scenarios, 50);
    auto *edit = new QPushButton(QStringLiteral("Edit"), this);
    edit->setObjectName(QStringLiteral("cmdEditScen"));
    edit->setToolTip(QStringLiteral("Converting scenario editor"));
    auto *scenarioInfo =
        makeLink(QStringLiteral("lblScenInfo"), QStringLiteral("Scenario Properties"),
                 QStringLiteral("Scenario properties"), this);
    // m_links gathers every link so setLinkColor reaches them all; addScenarioLink appends to it.
    m_links = {openDestination, scenarioInfo};
    m_scenarioLinks = new QHBoxLayout;
    m_scenarioLinks->setSpacing(12);
    // The stretch comes first and scenarioInfo last, so the row stays right-aligned and links
    // added later go just before scenarioInfo.
    m_scenarioLinks->addStretch(1);
    m_scenarioLinks->addWidget(scenarioInfo);

    grid->addWidget(destinationLabel, 0, 0);
    grid->addWidget(m_destination, 0, 1);
    grid->addWidget(selectPath, 0, 2);
    grid->addWidget(openDestination, 1, 1, Qt::AlignRight);
    grid->addWidget(scenarioLabel, 2, 0);
    grid->addWidget(m_scenarios, 2, 1);
    grid->addWidget(edit, 2, 2);
    grid->addLayout(m_scenarioLinks, 3, 1);
    // Column 1 takes all spare width: the combos grow while the labels and buttons keep their
    // size.
    grid->setColumnStretch(1, 1);

    connect(selectPath, &QPushButton::clicked, this, &DestinationScenarioGroup::chooseFolder);
    connect(openDestination, &QLabel::linkActivated, this, &DestinationScenarioGroup::openFolder);
    connect(edit, &QPushButton::clicked, this, &DestinationScenarioGroup::editRequested);
    connect(scenarioInfo, &QLabel::linkActivated, this, &DestinationScenarioGroup::editRequested);
    connect(m_scenarios, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An empty combo (while it is refilled, or with the name missing) keeps the choice.
        if (index < 0 || m_scenarios->itemText(index) == m_scenarioName)
            return;
        // An entry equal to the held name emits nothing, so scenarioNameChanged fires only on a
        // real change.
        m_scenarioName = m_scenarios->itemText(index);
        emit scenarioNameChanged(m_scenarioName);
    });
}

QString DestinationScenarioGroup::destination() const { return m_destination->currentText(); }

void DestinationScenarioGroup::setDestination(const QString &folder)
{
    loadPathHistory(m_destination);
    // An empty folder leaves whatever text the history reload put in place.
    if (!folder.isEmpty())
        m_destination->setEditText(folder);
}

void DestinationScenarioGroup::loadDestinations()
{
    loadPathHistory(m_destination);
    // No history: the user's Videos folder rather than the hidden program folder.
    if (m_destination->currentText().isEmpty())
        m_destination->setEditText(firstDestinationFolder());
    // If firstDestinationFolder also gives nothing, the program folder with a trailing slash is
    // the last fallback.
    if (m_destination->currentText().isEmpty())
        m_destination->setEditText(appDir() + QLatin1Char('/'));
}

void DestinationScenarioGroup::reloadDestinations()
{
    // The shown text is read before the reload and put back after it, so a typed path that is not
    // in the history survives the refill.
    const QString shown = m_destination->currentText();
    loadPathHistory(m_destination);
    m_destination->setEditText(shown);
}

void DestinationScenarioGroup::setScenarioName(const QString &name)
{
    // The names are compared before the assignment so the signal fires only on a change; the combo
    // is moved even when the name is unchanged, for example after a refill.
    const bool changed = name != m_scenarioName;
    m_scenarioName = name;
    showScenarioName();
    if (changed)
        emit scenarioNameChanged(m_scenarioName);
}

void DestinationScenarioGroup::reloadScenarios()
{
    {
        // The blocker hides the interim index changes (clear sets -1, and the first added item
        // becomes current), which would otherwise reach the handler and overwrite the held name.
        const QSignalBlocker block(m_scenarios);
        m_scenarios->clear();
        m_scenarios->addItems(listScenarioNames());
    }
    showScenarioName();
}

void DestinationScenarioGroup::showScenarioName()
{
    const QSignalBlocker block(m_scenarios);
    // findText gives -1 for a missing name, which leaves the combo showing no entry; the blocker
    // keeps this move from reaching the handler.
    m_scenarios->setCurrentIndex(
        m_scenarios->findText(m_scenarioName, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void DestinationScenarioGroup::setCaptions(const QString &destination, const QString &scenario)
{
    m_destinationLabel->setText(destination);
    m_scenarioLabel->setText(scenario);
}

void DestinationScenarioGroup::addScenarioLink(QLabel *link)
{
    link->setParent(this);
    // count() - 1 is the position of the last item, scenarioInfo, so each new link goes just left
    // of it. For example, with stretch, A and scenarioInfo (count 3), a new link is inserted at 2.
    m_scenarioLinks->insertWidget(m_scenarioLinks->count() - 1, link);
    m_links.append(link);
}

void DestinationScenarioGroup::setLinkColor(const QColor &color)
{
    for (QLabel *link : std::as_const(m_links))
        qm::setLinkColor(link, color);
}

void DestinationScenarioGroup::setComboColors(const QColor &back, const QColor &text)
{
    for (QComboBox *combo : {m_destination, m_scenarios}) {
        // If either colour is invalid, both combos get a default QPalette instead of a half-set
        // one.
        if (!back.isValid() || !text.isValid()) {
            combo->setPalette(QPalette());
            continue;
        }
        QPalette pal = combo->palette();
        // The back colour goes on the Base, Button and Window roles and the text colour on their
        // text roles, covering the edit field as well as the button face.
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            pal.setColor(role, back);
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            pal.setColor(role, text);
        combo->setPalette(pal);
    }
}

void DestinationScenarioGroup::chooseFolder()
{
    const QString folder = chooseDestinationFolder(m_destination->currentText());
    // An empty result leaves the text and the history as they are.
    if (folder.isEmpty())
        return;
    // The history is reloaded first and the chosen folder set after it, so the new path is what
    // shows.
    loadPathHistory(m_destination);
    m_destination->setEditText(folder);
}

void DestinationScenarioGroup::openFolder()
{
    // RecordInHistory::Yes asks for the folder to be put into the path history; as in
    // chooseFolder, the returned folder shows after the reload.
    const QString folder =
        openDestinationFolder(m_destination->currentText(), RecordInHistory::Yes);
    if (folder.isEmpty())
        return;
    loadPathHistory(m_destination);
    m_destination->setEditText(folder);
}

} // namespace qm
