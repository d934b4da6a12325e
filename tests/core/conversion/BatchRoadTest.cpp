#include "BatchTestSupport.h"

#include "core/conversion/ConversionJob.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioLoad.h"

#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

// Qt's object hooks (what object inspectors use): called for every QObject made and destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace qm {
namespace {

using test::BatchFixture;

constexpr int kHookAddObject = 3;
constexpr int kHookRemoveObject = 4;

// Every QObject alive that was made while a watch runs.
QSet<QObject *> g_made;
QMutex g_madeLock;

void objectAdded(QObject *object)
{
    QMutexLocker lock(&g_madeLock);
    g_made.insert(object);
}

void objectRemoved(QObject *object)
{
    QMutexLocker lock(&g_madeLock);
    g_made.remove(object);
}

class ObjectWatch {
public:
    ObjectWatch()
    {
        g_made.clear();
        m_add = qtHookData[kHookAddObject];
        m_remove = qtHookData[kHookRemoveObject];
        qtHookData[kHookAddObject] = reinterpret_cast<quintptr>(&objectAdded);
        qtHookData[kHookRemoveObject] = reinterpret_cast<quintptr>(&objectRemoved);
    }
    ~ObjectWatch()
    {
        QMutexLocker lock(&g_madeLock);
        qtHookData[kHookAddObject] = m_add;
        qtHookData[kHookRemoveObject] = m_remove;
    }
    // The objects of this class made since the watch began and alive now.
    static int alive(const char *className)
    {
        QMutexLocker lock(&g_madeLock);
        int n = 0;
        for (QObject *o : std::as_const(g_made))
            n += qstrcmp(o->metaObject()->className(), className) == 0;
        return n;
    }

private:
    quintptr m_add, m_remove;
};

// The windows' road (a Scenario name), the command line's road (a Scenario value read from a
// file, as ConvertCommand does) and a direct call give one and the same job; no run makes an
// editor or a second engine.
TEST_F(BatchFixture, OneJobWhicheverRoadTheScenarioTakes)
{
    const QString clip = test::makeClip(QStringLiteral("Road.mkv"), 1.0);
    const int row = addItem(clip);
    items.setText(row, COL_RANGE_ALL, "0");
    items.setText(row, COL_RANGE_START_TIME, "0.5");
    items.setText(row, COL_RANGE_LENGTH_TIME, "0.5");
    items.setText(row, COL_TAG_TITLE, "[file_name] [123]");

    const QString file = test::scratchDir() + "/scenario.xml";
    ASSERT_TRUE(QFile::copy(scenarioFilePath(test::kMobile), file));
    const ScenarioLoadResult fromFile = loadScenarioFile(file);
    ASSERT_TRUE(fromFile.ok());

    const engine::Job direct =
        makeJob(loadScenario(test::kMobile).record, itemFromRow(items.row(row)), dest, 1).job;

    QList<engine::Job> ran;
    int engines = -1, editors = -1;
    QObject::connect(&converter, &BatchConverter::itemStarted, [&] {
        ran << converter.engine().job();
        engines = ObjectWatch::alive("qm::ConversionEngine");
        editors = ObjectWatch::alive("qm::ScenarioEditorModel");
    });
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(road == 0 ? "by name" : "from a file");
        QFile::remove(dest + "road.mp4");
        if (road == 0)
            converter.setScenarioName(test::kMobile);
        else
            converter.setScenario(fromFile.record);
        ObjectWatch watch;
        ASSERT_TRUE(converter.start());
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(engines, 0); // the converter's own engine was made before the watch
        EXPECT_EQ(editors, 0);
        EXPECT_EQ(progressCell(row), QStringLiteral("Done."));
    }
    ASSERT_EQ(ran.size(), 2);
    for (const engine::Job &job : ran) {
        EXPECT_EQ(job.source, direct.source);
        EXPECT_EQ(job.destination, direct.destination);
        EXPECT_EQ(job.convertTo, direct.convertTo);
        EXPECT_EQ(job.videoCodec, direct.videoCodec);
        EXPECT_EQ(job.videoResolution, direct.videoResolution);
        EXPECT_EQ(job.videoRate, direct.videoRate);
        EXPECT_EQ(job.videoBitrate, direct.videoBitrate);
        EXPECT_EQ(job.videoMaxRate, direct.videoMaxRate);
        EXPECT_EQ(job.videoWidth, direct.videoWidth);
        EXPECT_EQ(job.audioCodec, direct.audioCodec);
        EXPECT_EQ(job.audioBitrate, direct.audioBitrate);
        EXPECT_EQ(job.audioSample, direct.audioSample);
        EXPECT_EQ(job.audioChannels, direct.audioChannels);
        EXPECT_EQ(job.audioProfile, direct.audioProfile);
        EXPECT_EQ(job.startFrom, direct.startFrom);
        EXPECT_EQ(job.length, direct.length);
        EXPECT_EQ(job.sizeLimitMB, direct.sizeLimitMB);
        EXPECT_EQ(job.tagTitle, direct.tagTitle);
    }
    EXPECT_EQ(direct.tagTitle, "Road 1");
    EXPECT_EQ(direct.startFrom, 0); // 0.5 rounds to the even 0
}

// Rows moved and removed while a run goes on: the run follows its items, not row numbers.
TEST_F(BatchFixture, RowsMovedOrRemovedDuringARunKeepTheirOwnResults)
{
    const QString clip = test::makeClip(QStringLiteral("clip.mp4"), 1.0);
    addItem(clip, QStringLiteral("a.mp4"));
    addItem(clip, QStringLiteral("b.mp4"));
    addItem(clip, QStringLiteral("c.mp4"));
    QStringList started, finished;
    bool changed = false;
    QObject::connect(&converter, &BatchConverter::itemStarted, [&](int row, const QString &) {
        started << items.text(row - 1, ColFile);
        if (changed)
            return;
        changed = true;
        // While a converts: c moves to the top (c, b, a) and b is removed (c, a).
        items.swapRows(0, 2);
        items.removeRowsAt({1});
    });
    QObject::connect(&converter, &BatchConverter::itemFinished,
                     [&](int row, const QString &outcome) {
                         finished << items.text(row - 1, ColFile) + ": " + outcome;
                     });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(started, (QStringList{"a.mp4", "c.mp4"}));
    EXPECT_EQ(finished, (QStringList{"a.mp4: Done.", "c.mp4: Done."}));
    ASSERT_EQ(items.rowCount(), 2);
    EXPECT_EQ(items.text(0, ColFile), QStringLiteral("c.mp4"));
    EXPECT_EQ(progressCell(0), QStringLiteral("Done."));
    EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
    EXPECT_EQ(converter.convertedCount(), 2);
    EXPECT_EQ(converter.failedCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(dest + "a.mp4"));
    EXPECT_FALSE(QFileInfo::exists(dest + "b.mp4"));
    EXPECT_TRUE(QFileInfo::exists(dest + "c.mp4"));
    // b left before its turn, so the run had two items.
    EXPECT_EQ(converter.progressTotalText(), QStringLiteral("Total (2/2)"));
}

// A Scenario that can no longer be read is refused at Start, before anything else happens.
TEST_F(BatchFixture, StartRefusesAScenarioThatCannotBeRead)
{
    addItem(test::makeClip(QStringLiteral("clip.mp4"), 0.5));
    ASSERT_TRUE(test::putBytes(scenarioFilePath("Broken"), QByteArray(3000, '\x9c')));
    converter.setScenarioName("Broken");
    EXPECT_FALSE(converter.start());
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith(
        "The Scenario 'Broken' cannot be read, so nothing is converted. Choose another "
        "Scenario.\r\n"));
    EXPECT_TRUE(QDir(dest).isEmpty());
}

} // namespace
} // namespace qm
