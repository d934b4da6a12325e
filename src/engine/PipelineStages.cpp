/*
 * Keeps one process-wide stage report sink behind a mutex and reads the calling thread's CPU
 * clock.
 */
#include "engine/PipelineStages.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace qm::engine {

namespace {

std::mutex sinkLock;
StageReportSink &sink()
{
    static StageReportSink s;
    return s;
}

} // namespace

double threadCpuSeconds()
{
    timespec ts{};
    // A clock that cannot be read counts as no time used, not as an error.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void setStageReportSink(StageReportSink s)
{
    std::lock_guard lock(sinkLock);
    sink() = std::move(s);
}

bool stageReportWanted()
{
    std::lock_guard lock(sinkLock);
    return bool(sink());
}

void reportStages(const std::vector<StageFigures> &figures)
{
    std::lock_guard lock(sinkLock);
    // The sink runs while the lock is held, so it must not call setStageReportSink or
    // stageReportWanted.
    if (sink())
        sink()(figures);
}

} // namespace qm::engine
