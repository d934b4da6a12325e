/*
 * Asks systemd-logind on the system bus to power the machine off. It sends a blocking CanPowerOff
 * question first, then an asynchronous interactive PowerOff. Failures found before the request is
 * sent come back through the error string; a refusal that arrives later only reaches the log.
 */
#include "platform/LogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

namespace qm {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// The CanPowerOff question blocks the caller, so it is held to five seconds.
constexpr int kQuestionTimeoutMs = 5000;
// The user may take a while to authenticate; logind goes on with the request either way.
constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

// Writes the message only when the caller asked for one; a null pointer is allowed.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

bool LogindPowerOff::powerOff(QString *error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        setError(error,
                 QStringLiteral("The system bus cannot be reached: ") + bus.lastError().message());
        return false;
    }

    // "yes" and "challenge" (the user will be asked) go on; "no" and "na" cannot succeed.
    const QDBusMessage can = bus.call(
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("CanPowerOff")),
        QDBus::Block, kQuestionTimeoutMs);
    if (can.type() == QDBusMessage::ErrorMessage) {
        setError(error, can.errorMessage());
        return false;
    }
    // A reply without arguments gives an empty answer, which is neither no nor na and so goes on
    // to the request.
    const QString answer = can.arguments().value(0).toString();
    if (answer == QLatin1String("no") || answer == QLatin1String("na")) {
        setError(error, QStringLiteral("Powering off is not allowed here (%1).").arg(answer));
        return false;
    }

    QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("PowerOff"));
    request << true; // interactive
    request.setInteractiveAuthorizationAllowed(true);
    // The watcher has no parent and deletes itself once finished, so the caller gets true before
    // logind has answered.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, kAnswerTimeoutMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *call) {
            const QDBusPendingReply<> reply = *call;
            if (reply.isError())
                qWarning().noquote() << "Power-off refused:" << reply.error().message();
            call->deleteLater();
        });
    return true;
}

} // namespace qm
