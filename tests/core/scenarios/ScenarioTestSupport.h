#pragma once

#include "TestEnvironment.h"
#include "core/scenarios/ScenarioStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <ostream>

namespace qm {
// Readable failure output: the fields that are not empty, by element name.
inline void PrintTo(const ScenarioRecord &r, std::ostream *os)
{
    for (const ScenarioField f : allScenarioFields())
        *os << "\n  " << scenarioElementName(f).toStdString() << "=[" << r.value(f).toStdString()
            << "]";
}
} // namespace qm

namespace qm::test {

// A fresh AppDir/Scens for one test; the tests run one a process, so it starts empty.
inline QString freshScensFolder()
{
    QFile::remove(scensFolder()); // a test may have put a file in the folder's place
    QDir(scensFolder()).removeRecursively();
    QDir().mkpath(scensFolder());
    return scensFolder();
}

inline void writeRawScenario(const QString &name, const QByteArray &bytes)
{
    QFile f(scensFolder() + QLatin1Char('/') + name + QStringLiteral(".xml"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A file of the program's own layout holding only the given element lines.
inline QByteArray scenarioWith(const QByteArray &elementLines)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n"
           "\t<MASTER_PAD_VERSION_INFO>\r\n" +
           elementLines + "\t</MASTER_PAD_VERSION_INFO>\r\n</XML_DIZ_INFO>\r\n\r\n";
}

} // namespace qm::test
