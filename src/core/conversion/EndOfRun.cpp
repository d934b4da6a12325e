/*
 * Carries out the end-of-run actions. The full overload checks the outcome and choices and calls
 * the installed services in a fixed order. The short overload and the defaults read the
 * program-wide options afresh on each call.
 */
#include "core/conversion/EndOfRun.h"

#include "core/common/ShellOpen.h"
#include "core/conversion/EndOfRunServices.h"
#include "core/settings/AppOptions.h"

namespace qm {

void doEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome,
                 const EndOfRunOptions &options)
{
    // An aborted run returns before any sound, folder, command or countdown.
    if (outcome.aborted)
        return;

    if (choices.playSound && !options.soundFile.isEmpty())
        soundPlayer().play(options.soundFile);

    if (choices.openDestination) {
        // A set action takes the place of opening the folder; an empty folder opens nothing.
        if (choices.secondBoxAction)
            choices.secondBoxAction();
        else if (!choices.destinationFolder.isEmpty())
            openWithShell(choices.destinationFolder);
    }

    if (options.notice && !options.noticeCommand.trimmed().isEmpty())
        commandStarter().start(options.noticeCommand);

    // A failed run still plays its sound and opens its folder; only the countdown is held back.
    if (!outcome.failed && choices.turnOffComputer)
        startTurnOffCountdown(kTurnOffCountdownSeconds);
}

void doEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome)
{
    doEndEvents(choices, outcome, currentEndOfRunOptions());
}

EndOfRunOptions currentEndOfRunOptions()
{
    const AppOptions &o = appOptions();
    return EndOfRunOptions{o.playAtEnd, o.noticeApp, o.appNotice};
}

EndOfRunChoices defaultEndOfRunChoices()
{
    const AppOptions &o = appOptions();
    EndOfRunChoices choices;
    choices.playSound = o.playSound;
    choices.openDestination = o.openDestFolderAtEnd;
    choices.turnOffComputer = o.turnOffComputer;
    return choices;
}

void startTurnOffCountdown(int seconds) { turnOffCountdownHost().startCountdown(seconds); }

} // namespace qm
