#include "core/conversion/EndOfRun.h"

#include "core/common/ShellOpen.h"
#include "core/conversion/EndOfRunServices.h"
#include "core/settings/AppOptions.h"

namespace qm {

void DoEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome,
                 const EndOfRunOptions &options)
{
    if (outcome.aborted)
        return;

    if (choices.playSound && !options.soundFile.isEmpty())
        soundPlayer().play(options.soundFile);

    if (choices.openDestination) {
        if (choices.secondBoxAction)
            choices.secondBoxAction();
        else if (!choices.destinationFolder.isEmpty())
            OpenWithShell(choices.destinationFolder);
    }

    if (options.notice && !options.noticeCommand.trimmed().isEmpty())
        commandStarter().start(options.noticeCommand);

    if (!outcome.failed && choices.turnOffComputer)
        StartTurnOffCountdown(kTurnOffCountdownSeconds);
}

void DoEndEvents(const EndOfRunChoices &choices, const RunOutcome &outcome)
{
    DoEndEvents(choices, outcome, CurrentEndOfRunOptions());
}

EndOfRunOptions CurrentEndOfRunOptions()
{
    const AppOptions &o = appOptions();
    return EndOfRunOptions{o.PlayAtEnd, o.NoticeApp, o.AppNotice};
}

EndOfRunChoices DefaultEndOfRunChoices()
{
    const AppOptions &o = appOptions();
    EndOfRunChoices choices;
    choices.playSound = o.PlaySound;
    choices.openDestination = o.OpenDestFolderAtEnd;
    choices.turnOffComputer = o.TurnOffComputer;
    return choices;
}

void StartTurnOffCountdown(int seconds) { turnOffCountdownHost().startCountdown(seconds); }

} // namespace qm
