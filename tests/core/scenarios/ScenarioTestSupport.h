#pragma once

#include "TestEnvironment.h"
#include "WaitFor.h"
#include "core/conversion/ConversionEngine.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioStore.h"
#include "engine/EngineCodes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <ostream>

#include <gtest/gtest.h>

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

// Converts the clip with the Scenario's settings; warnings are collected when asked for (and
// passed over otherwise), any other error fails the test. False when the run did not end.
inline bool convertWithScenario(const ScenarioRecord &s, const QString &clip, const QString &target,
                                QStringList *warnings = nullptr)
{
    ConversionEngine engine;
    engine::Job job = effectiveSettings(s);
    job.source = clip.toStdString();
    job.destination = target.toStdString();
    QSignalSpy done(&engine, &ConversionEngine::done);
    QObject::connect(&engine, &ConversionEngine::error,
                     [warnings](int code, const QString &message) {
                         if (code != engine::CodeWarning)
                             ADD_FAILURE() << message.toStdString();
                         else if (warnings)
                             *warnings << message;
                     });
    engine.startConvert(job);
    return waitForSignal(done);
}

} // namespace qm::test
