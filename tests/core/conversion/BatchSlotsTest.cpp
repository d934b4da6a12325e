#include "BatchTestSupport.h"

#include "core/common/EditionProfile.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionRunner.h"
#include "engine/EngineCodes.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

using test::BatchFixture;

// A runner that does nothing until the test finishes it; its news are queued on the context as
// a real runner's are.
class FakeRunner final : public ConversionRunner {
public:
    FakeRunner(const engine::Job &job, Events events, QObject *context)
        : name(QFileInfo(QString::fromStdString(job.source)).fileName()), threads(job.threads),
          m_events(std::move(events)), m_context(context)
    {}
    ~FakeRunner() override { live().removeOne(this); }

    void cancel() override { finish(engine::CodeOk, true); }
    void progress(int percent, double fps)
    {
        Events events = m_events;
        QMetaObject::invokeMethod(
            m_context, [events, percent, fps] { events.progress(percent, percent / 10.0, fps); },
            Qt::QueuedConnection);
    }
    void finish(int code, bool aborted = false)
    {
        if (m_finished)
            return;
        m_finished = true;
        Events events = m_events;
        const QString message = QStringLiteral("Encoder Error: refused\r\ndetails");
        QMetaObject::invokeMethod(
            m_context,
            [events, code, aborted, message] { events.finished(code, aborted, message); },
            Qt::QueuedConnection);
    }
    bool finished() const { return m_finished; }

    // The runners made and not yet destroyed, in the order they were made.
    static QList<FakeRunner *> &live()
    {
        static QList<FakeRunner *> runners;
        return runners;
    }

    const QString name;
    const int threads;

private:
    Events m_events;
    QObject *m_context;
    bool m_finished = false;
};

// The runners still converting (made, not finished).
QList<FakeRunner *> unfinished()
{
    QList<FakeRunner *> out;
    for (FakeRunner *r : FakeRunner::live()) {
        if (!r->finished())
            out << r;
    }
    return out;
}

// The unfinished runner of the item with that source name, or null.
FakeRunner *runnerOf(const QString &name)
{
    for (FakeRunner *r : unfinished()) {
        if (r->name == name)
            return r;
    }
    return nullptr;
}

class BatchSlots : public BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        setConversionRunnerMaker([this](const engine::Job &job, ConversionRunner::Events events,
                                        QObject *context) -> std::unique_ptr<ConversionRunner> {
            auto runner = std::make_unique<FakeRunner>(job, std::move(events), context);
            FakeRunner::live() << runner.get();
            started << runner->name;
            threads << runner->threads;
            return runner;
        });
        clip = test::makeClip(QStringLiteral("clip.mp4"), 0.5);
        QObject::connect(&converter, &BatchConverter::runFinished,
                         [this](bool aborted) { ends << aborted; });
    }
    void TearDown() override
    {
        setConversionRunnerMaker({});
        BatchFixture::TearDown();
    }

    // An item whose source is a copy of the clip named `name`; a name with "broken" is no media.
    void addNamed(const QString &name)
    {
        const QString path = test::scratchDir() + QLatin1Char('/') + name;
        if (name.contains(QLatin1String("broken")))
            ASSERT_TRUE(test::putBytes(path, QByteArray(2048, 'x')));
        else
            ASSERT_TRUE(QFile::copy(clip, path));
        addItem(path);
    }

    QString clip;
    QStringList started;
    QList<int> threads;
    QList<bool> ends;
};

enum class Outcome { Converts, Fails, Unopenable };
enum class FinishOrder { OldestFirst, NewestFirst };

struct ScheduleCase {
    const char *name;
    int slotCount;
    FinishOrder order;
    QList<Outcome> outcomes; // one an item, in grid order
    int peak;                // the most items converting at once
};

// Items x slots x outcomes: items start in grid order as slots free up, whichever slot frees
// first; each row ends with its own text; the run ends once, with its end-of-run actions.
TEST_F(BatchSlots, ItemsStartInGridOrderAsSlotsFreeUp)
{
    using O = Outcome;
    const ScheduleCase cases[] = {
        {"one slot", 1, FinishOrder::OldestFirst, {O::Converts, O::Fails, O::Converts}, 1},
        {"two slots, in order",
         2,
         FinishOrder::OldestFirst,
         {O::Converts, O::Converts, O::Fails, O::Converts, O::Converts},
         2},
        {"two slots, later first",
         2,
         FinishOrder::NewestFirst,
         {O::Converts, O::Unopenable, O::Converts, O::Fails, O::Converts},
         2},
        {"three slots, two items", 3, FinishOrder::OldestFirst, {O::Converts, O::Converts}, 2},
        {"four slots, broken first",
         4,
         FinishOrder::NewestFirst,
         {O::Unopenable, O::Unopenable, O::Converts, O::Converts, O::Converts, O::Converts,
          O::Converts},
         4},
    };
    for (const ScheduleCase &c : cases) {
        SCOPED_TRACE(c.name);
        items.clear();
        started.clear();
        threads.clear();
        ends.clear();
        recorder.calls.clear();
        prompt.texts.clear();
        dest = test::scratchDir() + QLatin1Char('/');
        converter.setDestination(dest);
        converter.setSimultaneousConversions(c.slotCount);
        QStringList names, convertible, cells;
        QMap<QString, Outcome> outcomeOf;
        for (int i = 0; i < c.outcomes.size(); ++i) {
            const bool broken = c.outcomes[i] == Outcome::Unopenable;
            const QString name = QStringLiteral("%1%2.mp4").arg(broken ? "broken" : "item").arg(i);
            addNamed(name);
            outcomeOf[name] = c.outcomes[i];
            names << name;
            if (!broken)
                convertible << name;
            cells << (broken                            ? "Error opening the source file."
                      : c.outcomes[i] == Outcome::Fails ? "Conversion Error (5)"
                                                        : "Done.");
        }
        const qsizetype logMark = converter.logText().size();

        ASSERT_TRUE(converter.start());
        int peak = 0;
        while (converter.isRunning()) {
            // Wait until every slot that can hold an item converts one.
            const bool settled = test::waitUntil([&] {
                const int waiting = int(convertible.size() - started.size());
                const int running = int(unfinished().size());
                return !converter.isRunning() ||
                       (running > 0 && running == std::min(c.slotCount, running + waiting));
            });
            ASSERT_TRUE(settled);
            const QList<FakeRunner *> running = unfinished();
            if (running.isEmpty())
                break;
            peak = std::max(peak, int(running.size()));
            EXPECT_EQ(converter.runningItems().size(), running.size());
            FakeRunner *next =
                c.order == FinishOrder::OldestFirst ? running.first() : running.last();
            next->finish(outcomeOf[next->name] == Outcome::Fails ? engine::CodeProcessing
                                                                 : engine::CodeOk);
            ASSERT_TRUE(test::waitUntil([&] { return !FakeRunner::live().contains(next); }));
        }
        ASSERT_TRUE(waitForEnd());
        test::flushPostedEvents();

        // Sources are probed side by side, so conversions may begin in another order; the items
        // are taken in grid order.
        QStringList taken;
        for (const QString &line : logEntries(logMark)) {
            const qsizetype at = line.indexOf(QStringLiteral(" - Opening "));
            if (at >= 0)
                taken << line.mid(at + 11);
        }
        EXPECT_EQ(taken, names);
        started.sort();
        EXPECT_EQ(started, convertible);
        EXPECT_EQ(peak, c.peak);
        for (int row = 0; row < cells.size(); ++row)
            EXPECT_EQ(progressCell(row), cells[row]) << "row " << row;
        EXPECT_EQ(ends, QList<bool>{false});
        EXPECT_EQ(recorder.count("sound:"), 1);
        EXPECT_EQ(recorder.count("open:"), 1);
        EXPECT_TRUE(converter.runningItems().isEmpty());
        // Codec threads are shared out between the slots; one slot leaves them to the engine.
        const int share =
            c.slotCount == 1 ? 0 : std::max(1, QThread::idealThreadCount() / c.slotCount);
        for (int t : std::as_const(threads))
            EXPECT_EQ(t, share);
        // With several slots each line of an item names it first; the run's own lines do not.
        for (const QString &line : logEntries(logMark)) {
            const bool named = std::any_of(outcomeOf.keyBegin(), outcomeOf.keyEnd(),
                                           [&](const QString &n) { return line.startsWith(n); });
            const bool runLine = line == QStringLiteral(" - Done.");
            EXPECT_EQ(named, c.slotCount > 1 && !runLine) << line.toStdString();
        }
    }
}

// Two items at 50 % and 20 % after one of four is done: every bar of the run shows the total.
TEST_F(BatchSlots, BarsCaptionAndTimeLeftFollowTheTotal)
{
    for (const char *name : {"first.mp4", "second.mp4", "third.mp4", "fourth.mp4"})
        addNamed(QString::fromLatin1(name));
    converter.setSimultaneousConversions(2);
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(test::waitUntil([] { return unfinished().size() == 2; }));
    runnerOf("first.mp4")->finish(engine::CodeOk);
    ASSERT_TRUE(test::waitUntil([] { return runnerOf("third.mp4") && unfinished().size() == 2; }));
    QSignalSpy listChanges(&converter, &BatchConverter::runningItemsChanged);
    runnerOf("second.mp4")->progress(50, 10);
    runnerOf("third.mp4")->progress(20, 20.5);
    test::flushPostedEvents();

    EXPECT_EQ(progressCell(0), QStringLiteral("Done."));
    EXPECT_EQ(progressCell(1), QStringLiteral("50%"));
    EXPECT_EQ(progressCell(2), QStringLiteral("20%"));
    EXPECT_EQ(progressCell(3), QString());
    // (100 + 50 + 20) / 4 = 42.5
    EXPECT_EQ(converter.itemBarValue(), 43);
    EXPECT_EQ(converter.itemBarText(), QStringLiteral("43 %"));
    EXPECT_EQ(converter.runBarValue(), 170);
    EXPECT_EQ(converter.runBarText(), QStringLiteral("43 %"));
    EXPECT_EQ(converter.caption(), QStringLiteral("(43 %) ") + appTitle());
    EXPECT_EQ(converter.fpsText(), QStringLiteral("FPS:30.5"));
    EXPECT_EQ(converter.progressCurrentText(),
              QStringLiteral("Converting 2 - second.mp4, third.mp4"));
    EXPECT_GE(listChanges.size(), 2);
    const QList<RunningItem> running = converter.runningItems();
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running[0].row, 2);
    EXPECT_EQ(running[0].name, QStringLiteral("second.mp4"));
    EXPECT_EQ(running[0].percent, 50);
    EXPECT_EQ(running[1].row, 3);
    EXPECT_EQ(running[1].percent, 20);
    // The time left is that of the whole run: 170 of 400 done in e seconds leaves 230 for
    // e / 170 * 230 seconds.
    converter.tick();
    const int elapsed = converter.elapsedSeconds();
    EXPECT_EQ(converter.timeLeftText(), QStringLiteral("Time Left: ") +
                                            secondsToTimeText(std::llround(elapsed / 170.0 * 230)));

    converter.abortNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(converter.caption(), appTitle());
}

// Abort with two items converting: one question stops both; the rows end "Aborted.", the item
// never begun stays untouched and no end-of-run action runs.
TEST_F(BatchSlots, AbortStopsEveryRunningItem)
{
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        addNamed(QString::fromLatin1(name));
    converter.setSimultaneousConversions(2);
    prompt.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(test::waitUntil([] { return unfinished().size() == 2; }));
    ASSERT_TRUE(converter.abort());
    ASSERT_TRUE(waitForEnd());
    test::flushPostedEvents();

    EXPECT_EQ(prompt.texts, QStringList{QStringLiteral("Abort operation?") + QString(33, ' ')});
    started.sort();
    EXPECT_EQ(started, (QStringList{"a.mp4", "b.mp4"}));
    EXPECT_EQ(progressCell(0), QStringLiteral("Aborted."));
    EXPECT_EQ(progressCell(1), QStringLiteral("Aborted."));
    EXPECT_EQ(progressCell(2), QString());
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(FakeRunner::live().isEmpty());
    EXPECT_EQ(converter.progressCurrentText(), QStringLiteral("Aborted"));
    EXPECT_EQ(logEntries().count(QStringLiteral("Aborted")), 1);
}

} // namespace
} // namespace qm
