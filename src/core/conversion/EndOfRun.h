#pragma once

#include <QString>

#include <functional>

namespace qm {

// The end-of-run actions shared by every converting window (converter, joiner, splitter, CD
// burner) and the command line.
//
// How a converting window uses them, at the end of each run:
//
//     EndOfRunChoices choices;               // or defaultEndOfRunChoices() for the options
//     choices.playSound = chkPlaySound->isChecked();
//     choices.openDestination = chkOpenDestinationFolder->isChecked();
//     choices.destinationFolder = txtToPath->currentText();
//     choices.turnOffComputer = chkTurnOffComputer->isChecked();
//     doEndEvents(choices, RunOutcome{aborted, runFailed});
//
// doEndEvents returns at once: the sound plays on its own, the folder and the notice command are
// handed to the desktop, and the turn-off countdown, when it starts, is a window of its own.

// The three boxes of the finishing window, as the user left them.
struct EndOfRunChoices {
    bool playSound = false;       // "Play sound"
    bool openDestination = false; // second box: "Open destination folder" / "Open the CD door"
    bool turnOffComputer = false; // "Turn off computer"
    QString destinationFolder;    // the window's destination (txtToPath), opened by the second box
    // When set, the second box runs this instead of opening destinationFolder (the CD burner
    // opens its drive's door).
    std::function<void()> secondBoxAction;
};

// How the run ended.
struct RunOutcome {
    bool aborted = false; // the user aborted: no action runs at all
    bool failed = false;  // the program-wide run-failed flag: the computer is not turned off
};

// The program-wide options the actions use ("Events" in the settings).
struct EndOfRunOptions {
    QString soundFile;     // playAtEnd: full path of the sound
    bool notice = false;   // noticeApp: run the notice command
    QString noticeCommand; // appNotice: the command line
};

// The seconds of the turn-off countdown that every converting window starts.
inline constexpr int kTurnOffCountdownSeconds = 30;

// Runs, in this order: the sound (when ticked), the second box (when ticked), the notice command
// (when the options say so), and, when the run did not fail and the box is ticked, the turn-off
// countdown of kTurnOffCountdownSeconds. An aborted run runs none of them. A sound that cannot
// play, a folder that cannot open and a command that cannot start are passed over; the remaining
// actions still run.
void doEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome,
                 const EndOfRunOptions &options);

// The same with the program-wide options (appOptions(): playAtEnd, noticeApp, appNotice).
void doEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome);

// playAtEnd, noticeApp and appNotice of appOptions().
EndOfRunOptions currentEndOfRunOptions();

// The boxes a converting window starts with: "Play sound", the second box and "Turn off
// computer" from playSound, openDestFolderAtEnd and turnOffComputer of appOptions().
EndOfRunChoices defaultEndOfRunChoices();

// Shows the turn-off countdown window with the given number of seconds (through the installed
// TurnOffCountdownHost).
void startTurnOffCountdown(int seconds);

} // namespace qm
