#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qm {

// The Destination/Scenario group that the main window and the converter both show:
//   "Destination:" [Label2]  [txtToPath] (editable)  [cmdSelectPath] "..."
//                            link [lblOpenDestinationDestinationFolder]
//   "Converting Scenario:" [Label3]  [cboScens]  [cmdEditScen] "Edit"
//                            (links a window adds)  link [lblScenInfo]
//
// "..." and "Open destination folder" are handled here. "Edit" and "Scenario Properties" only
// emit editRequested(): the code that opened the window decides which editor comes up.
//
// The chosen Scenario is a value held here. The combo follows it when the list holds the name;
// when it does not (the Scenario was erased, or the name was never there) the combo shows no
// entry and scenarioName() still gives the name, so a run refuses it rather than silently
// taking another entry of the list.
class DestinationScenarioGroup : public QWidget {
    Q_OBJECT
public:
    explicit DestinationScenarioGroup(QWidget *parent = nullptr);

    QComboBox *destinationCombo() const { return m_destination; }
    QComboBox *scenarioCombo() const { return m_scenarios; }

    // The destination text as shown (typed or chosen).
    QString destination() const;
    // Fills the combo from the path history and shows `folder` (the history's first line when
    // `folder` is empty).
    void setDestination(const QString &folder);
    // Fills the combo from the path history; without history the user's Videos folder, and
    // without that the program's folder.
    void loadDestinations();
    // Fills the combo from the path history again, keeping the text shown.
    void reloadDestinations();

    // The chosen Scenario ("" when none was ever chosen).
    QString scenarioName() const { return m_scenarioName; }
    // Chooses a Scenario by name; the combo shows no entry when its list lacks the name.
    void setScenarioName(const QString &name);
    // Lists the Scenarios of the store again, keeping the chosen name.
    void reloadScenarios();

    // The captions of the two rows ("Destination:" and "Converting Scenario:" at first).
    void setCaptions(const QString &destination, const QString &scenario);

    // Adds a link to the left of "Scenario Properties".
    void addScenarioLink(QLabel *link);

    // The colour of every link of the group (AppColor).
    void setLinkColor(const QColor &color);
    // The destination and Scenario combos in these colours (the main window, when the edition
    // sets a back colour); invalid colours give the combos their design colours back.
    void setComboColors(const QColor &back, const QColor &text);

signals:
    // "Edit" or "Scenario Properties" was used.
    void editRequested();
    // The chosen Scenario changed, by the user or by the program.
    void scenarioNameChanged(const QString &name);

private:
    void chooseFolder();
    void openFolder();
    void showScenarioName();

    QLabel *m_destinationLabel = nullptr;
    QLabel *m_scenarioLabel = nullptr;
    QComboBox *m_destination = nullptr;
    QComboBox *m_scenarios = nullptr;
    QHBoxLayout *m_scenarioLinks = nullptr;
    QList<QLabel *> m_links;
    QString m_scenarioName;
};

} // namespace qm
