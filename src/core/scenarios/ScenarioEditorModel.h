#pragma once

#include "core/common/Prompt.h"
#include "core/scenarios/ScenarioRecord.h"
#include "core/scenarios/ScenarioStore.h"

#include <QObject>
#include <QStringList>

#include <array>

namespace qm {

// The state and logic of the Scenario editor without its widgets: the 24 controls (list
// choices, number-box texts, the manual-resolution check), which of them are enabled, the list
// of Scenarios and the chosen one. Every choice runs its reaction, whether the user made it or
// a program step (loading a Scenario) did. The editor window binds its controls to this object.
// A run never reads it: it loads its Scenario from the store (ScenarioLoad.h), with the same
// reactions.
class ScenarioEditorModel : public QObject {
    Q_OBJECT
public:
    // Starts as the editor does when it loads: the first entry of every list chosen (with its
    // reaction), every number box "-1". The numbers a list entry stands for come from the
    // engine's format table (ScenarioEngineSettings.h), as they do for a run.
    explicit ScenarioEditorModel(QObject *parent = nullptr);
    ~ScenarioEditorModel() override;

    // --- the controls ---
    // The entries of a list field in order; empty for the number fields and ManualRes.
    static const QStringList &listEntries(ScenarioField field);
    // The chosen index of a list field (-1: none).
    int listIndex(ScenarioField field) const;
    // A control's current text: a list's chosen entry, a number box's text, "0"/"1" for
    // ManualRes.
    QString text(ScenarioField field) const;
    bool isManualRes() const { return m_manualRes != 0; } // the manual-resolution panel shows
    bool isEnabled(ScenarioField field) const;
    // Whether the entry at index of a list can be chosen: the video and audio codec lists offer
    // only the codecs the chosen format can hold ("As Default", "Empty" and "Same ... Codec"
    // always). A loaded Scenario may still hold an entry that is not offered.
    bool isListEntryEnabled(ScenarioField field, int index) const;
    bool videoControlsEnabled() const { return m_videoEnabled; }
    bool audioControlsEnabled() const { return m_audioEnabled; }
    bool audioProfileEnabled() const { return m_profileEnabled; }
    // The current values as a record (what saveScenario writes).
    ScenarioRecord record() const;

    // Choices; each runs the control's reaction. Out-of-range indexes change nothing.
    void chooseListEntry(ScenarioField field, int index);
    // Chooses the entry with exactly this text; false (nothing changes) when no entry has it.
    bool chooseListText(ScenarioField field, const QString &entryText);
    void setNumberText(ScenarioField field, const QString &text);
    void setManualRes(bool on);

    // --- the Scenario list (the editor's own Scenario combo) ---
    const QStringList &scenarioNames() const { return m_scenarios; }
    int scenarioIndex() const { return m_scenarioIndex; }
    QString currentScenario() const;
    // While loading, choosing a Scenario only moves the selection.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    // Lists the Scenario files anew and selects the entry at position (when above 0 and in
    // range) or the first; the selection runs its reaction unless loading.
    void listScenarios(int position = 0);
    // The user's (or a program's) choice in the Scenario list: unless loading, loads the
    // Scenario and re-runs the audio-sample, video-rate and audio-rate reactions, so the number
    // boxes show the engine's values for the chosen entries.
    void chooseScenario(int index);
    // Hands a Scenario over from another window: lists anew (selection events ignored unless
    // asked for), selects the entry with this name and loads it. False, with nothing loaded and
    // no Scenario chosen, when no Scenario has this name.
    enum class SelectionEvents { Ignored, Handled };
    bool handOver(const QString &name, SelectionEvents events = SelectionEvents::Ignored);

    // Puts the values of the chosen Scenario's file into the controls, in stored order. A file
    // that cannot be read shows the parse-error box and changes nothing; a missing element or
    // a value no entry has leaves that control as it was.
    void loadScenario();
    // True when a control differs from the stored file (texts trimmed, ManualRes as a number);
    // an unreadable file shows the parse-error box once and counts as changed.
    bool isScenarioModified();
    // Asks, and on Yes writes the controls into the chosen Scenario's file. A write that fails
    // is reported and gives Cancel, so nothing is lost silently; so does an empty list.
    PromptAnswer saveScenario();
    // Writes the controls under a new name without asking, lists anew and chooses the new
    // Scenario. Refuses names that cannot be file names in the Scenario folder.
    bool createScenario(const QString &name);
    // Refuses the default Scenario, asks, deletes and lists anew.
    void eraseScenario();
    // The Erase button's state: off for the protected Scenarios and with nothing chosen.
    bool isEraseEnabled() const;

    // The OK button: saves after asking when modified (Cancel keeps the editor open and gives
    // false); announces the chosen Scenario through scenarioAccepted when it is not protected.
    bool accept();

    // The message for a name that cannot be a Scenario name.
    static QString illegalNameMessage();

signals:
    // Any control, enabled state or the Scenario list changed.
    void changed();
    // OK was pressed on an unprotected Scenario: other windows may follow the choice.
    void scenarioAccepted(const QString &name);

private:
    class ChangeScope;
    friend class ChangeScope;

    void react(ScenarioField field);
    void applyValues(const ScenarioReadResult &values);
    bool writeCurrent(const QString &name);
    void setEngineNumber(ScenarioField field, int value);

    std::array<int, kScenarioFieldCount> m_index{};
    std::array<QString, kScenarioFieldCount> m_text;
    int m_manualRes = 0;
    bool m_videoEnabled = true;
    bool m_audioEnabled = true;
    bool m_profileEnabled = false;
    QStringList m_scenarios;
    int m_scenarioIndex = -1;
    bool m_loading = false;
    bool m_applyingStored = false; // the values of a file are being put into the controls
    int m_changeDepth = 0;
    bool m_dirty = false;
};

// The editor the program runs with (installed by the editor window); nullptr when none.
ScenarioEditorModel *scenarioEditor();
void installScenarioEditor(ScenarioEditorModel *model);

} // namespace qm
