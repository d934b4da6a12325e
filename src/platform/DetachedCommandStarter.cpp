/*
 * Splits a command line into a program and its arguments and starts it detached; a blank line
 * starts nothing.
 */
#include "platform/DetachedCommandStarter.h"

#include <QProcess>

namespace qm {

bool DetachedCommandStarter::start(const QString &commandLine)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

} // namespace qm
