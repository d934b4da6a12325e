#include "gui/app/SingleInstance.h"

#include "core/common/AppPaths.h"
#include "gui/app/AppStartup.h"
#include "gui/app/MainWindow.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

namespace qm {

namespace {

const QByteArray kHeader = QByteArrayLiteral("quillmoor-activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// A message is a header and paths; anything longer is not from this program.
constexpr qsizetype kMaxMessageBytes = 4 * 1024 * 1024;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), m_name(serverName()) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    const QByteArray hash =
        QCryptographicHash::hash(appDir().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // In the user's own runtime folder (mode 0700), so no other user can put a socket of
    // that name in the way; the shared temporary folder only where there is none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/quillmoor-") + QString::fromLatin1(hash);
    return QStringLiteral("quillmoor-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::Role SingleInstance::start(const QStringList &files, int timeoutMs)
{
    if (handToRunning(files, timeoutMs))
        return Role::Secondary;
    if (listen())
        return Role::Primary;
    // The name is taken: by a program that has just started, or by the socket file of one
    // that crashed.
    if (handToRunning(files, timeoutMs))
        return Role::Secondary;
    QLocalServer::removeServer(m_name);
    return listen() ? Role::Primary : Role::Alone;
}

bool SingleInstance::handToRunning(const QStringList &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = kHeader;
    for (const QString &file : files) {
        QString line = file;
        line.remove(QLatin1Char('\n')); // a path with a line end cannot be handed over whole
        if (!line.isEmpty())
            message += line.toUtf8() + '\n';
    }
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kAnswer);
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    }
    return m_server->listen(m_name);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, buffer] { readFrom(socket, *buffer); });
        readFrom(socket, *buffer);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket, QByteArray &buffer)
{
    buffer += socket->readAll();
    const bool foreign =
        buffer.size() > kMaxMessageBytes || !kHeader.startsWith(buffer.left(kHeader.size()));
    if (foreign) {
        socket->abort();
        return;
    }
    // Paths are never empty, so the first empty line ends the message.
    if (buffer.size() <= kHeader.size() || !buffer.endsWith("\n\n"))
        return;
    QStringList files;
    const QList<QByteArray> lines = buffer.mid(kHeader.size()).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            files << QString::fromUtf8(line);
    }
    buffer.clear();
    socket->write(kAnswer);
    socket->flush();
    emit activated(files);
}

void installSingleInstance(MainWindow *main, SingleInstance *instance)
{
    // Queued, so that the adding (which may ask about duplicates) runs after the socket has
    // been answered and outside its handler.
    QObject::connect(
        instance, &SingleInstance::activated, main,
        [main](const QStringList &files) {
            main->showFromTray();
            addFilesToOpenList(main, files);
        },
        Qt::QueuedConnection);
}

} // namespace qm
