#pragma once

#include "EndOfRunRecorder.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/BatchConverter.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qm::test {

// The Scenario most run tests use: MP4, H.264 and AAC at 320x240.
inline const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");

// A converter over a grid of its own, the bundled Scenarios, a scripted prompt and recording
// end-of-run services, with every end-of-run box ticked.
class BatchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(scensFolder()).removeRecursively();
        layOutBundledScenarios(scensFolder());
        dest = scratchDir() + QLatin1Char('/');
        converter.setItems(&items);
        converter.setScenarioName(kMobile);
        converter.setDestination(dest);
        appOptions().playAtEnd = QStringLiteral("/sounds/chime.wav");
        EndOfRunChoices choices;
        choices.playSound = choices.openDestination = choices.turnOffComputer = true;
        converter.setEndOfRunChoices(choices);
    }

    // Appends an item as the adding step would; returns its row (0-based).
    int addItem(const QString &source, const QString &display = {})
    {
        ItemRow row;
        row[ColFile] = display.isEmpty() ? QFileInfo(source).fileName() : display;
        row[COL_SOURCE] = source;
        row[COL_RANGE_ALL] = QStringLiteral("1");
        return items.appendRow(row);
    }

    // Runs the event loop until the run ends (the guard only keeps a broken run from hanging
    // the suite). True when the run ended.
    bool waitForEnd()
    {
        return !converter.isRunning() ||
               (waitForSignal(&converter, &BatchConverter::runFinished) && !converter.isRunning());
    }

    // Runs the event loop until the current item starts converting (its source is probed on a
    // worker first) and no further, so no engine event is delivered yet. True when it started.
    bool waitForItemStart()
    {
        return converter.engine().isConverting() ||
               waitForFirstSignal(&converter, &BatchConverter::itemStarted,
                                  &BatchConverter::runFinished) == 0;
    }

    // The log entries without their time stamps, from character `from` of the log on.
    QStringList logEntries(qsizetype from = 0) const
    {
        static const QRegularExpression stamp(
            QStringLiteral(R"(^.*?\d+:\d\d:\d\d(?:\s*[AaPp]\.?[Mm]\.?)?:)"));
        QStringList entries = converter.logText().mid(from).split(QStringLiteral("\r\n"));
        if (!entries.isEmpty() && entries.last().isEmpty())
            entries.removeLast();
        for (QString &e : entries)
            e.remove(stamp);
        return entries;
    }

    QString progressCell(int row) const { return items.text(row, ColProgress); }

    ScriptedPrompt prompt;
    EndOfRunRecorder recorder;
    ItemsModel items;
    BatchConverter converter;
    QString dest;
};

} // namespace qm::test
