/*
 * Checks the turn-off flags and hands a valid request to the installed PowerOffService. Every
 * refusal or failure fills an optional TurnOffError, whose source names the running program. Bad
 * flag values and requests other than shutdown or power-off are rejected before the service is
 * called.
 */
#include "core/conversion/TurnOffSystem.h"

#include "core/conversion/EndOfRunServices.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

namespace {
QString errorSource()
{
    // Without an application object there is no program path, so a fixed name stands in.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).baseName()
                                : QStringLiteral("quillmoor");
    return program + QStringLiteral(".mShutDown");
}

void raise(TurnOffError *error, quint32 number, const QString &description)
{
    // A null error means the caller does not want the details.
    if (!error)
        return;
    error->number = number;
    error->source = errorSource();
    error->description = description;
}
} // namespace

bool turnOffSystem(int flags, TurnOffError *error)
{
    // The reset leaves number 0 when the request goes through.
    if (error)
        *error = TurnOffError{};
    // Flags that make no sense never reach the system: a stray value must not turn the
    // computer off.
    if (flags < 0 || flags > 31) {
        raise(error, kTurnOffInvalidFlags,
              QStringLiteral("Invalid parameter to ShutdownSystem: %1").arg(flags));
        return false;
    }

    // Log off (0) and reboot (2) carry neither bit and fail here. Shutdown with force (5) passes.
    if (!(flags & (TurnOffShutDown | TurnOffPowerOff))) {
        raise(error, kTurnOffFailed,
              QStringLiteral("ShutdownSystem failed: only turning the computer off is "
                             "supported"));
        return false;
    }

    QString reason;
    // The service fills `reason` when it cannot turn the computer off, and that text ends up in
    // the description.
    if (powerOffService().powerOff(&reason))
        return true;
    raise(error, kTurnOffFailed, QStringLiteral("ShutdownSystem failed: ") + reason);
    return false;
}

} // namespace qm
