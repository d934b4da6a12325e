#include "core/conversion/ConversionRunner.h"

#include "core/conversion/InProcessRunner.h"
#include "core/conversion/WorkerProcessRunner.h"

#include <cstdio>

namespace qm {

namespace {

ConversionRunnerMaker &chosenMaker()
{
    static ConversionRunnerMaker maker;
    return maker;
}

} // namespace

void setConversionRunnerMaker(ConversionRunnerMaker maker) { chosenMaker() = std::move(maker); }

ConversionRunnerMaker conversionRunnerMaker()
{
    if (chosenMaker())
        return chosenMaker();
    // QUILLMOOR_WORKER=in-process keeps conversions inside this program (for measuring what
    // the worker processes cost).
    static const bool inProcess = qEnvironmentVariable("QUILLMOOR_WORKER") == "in-process";
    if (inProcess)
        return makeInProcessRunner;
    // Jobs in worker processes, so a decoder that crashes ends one item, not the program. The
    // workers are reused from job to job (WorkerPool).
    static const QString worker = WorkerProcessRunner::findWorkerProgram();
    if (worker.isEmpty()) {
        static const bool warned = [] {
            std::fputs("quillmoor: the worker program quillmoor-worker was not found; "
                       "conversions run inside this program.\n",
                       stderr);
            return true;
        }();
        (void)warned;
        return makeInProcessRunner;
    }
    return [](const engine::Job &job, ConversionRunner::Events events, QObject *context) {
        return std::unique_ptr<ConversionRunner>(
            std::make_unique<WorkerProcessRunner>(worker, job, std::move(events), context));
    };
}

std::unique_ptr<ConversionRunner>
makeInProcessRunner(const engine::Job &job, ConversionRunner::Events events, QObject *context)
{
    return std::make_unique<InProcessRunner>(job, std::move(events), context);
}

} // namespace qm
