#pragma once

namespace qm {

class MainWindow;
class ScenarioEditorWindow;

// The main window's part of the Scenarios: fills its Scenario combo (then the stored
// "MainScen" is selected by the caller), loads the Scenario editor hidden, owned by the main
// window, and ties the "Edit" button and the "Scenario Properties" link to it. OK in the editor
// on an unprotected Scenario makes it the main window's choice; the editor unloads when the
// exit is confirmed.
void fillMainScenarioCombo(MainWindow *main);
ScenarioEditorWindow *loadScenarioEditor(MainWindow *main);

} // namespace qm
