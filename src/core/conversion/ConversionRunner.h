#pragma once

#include "engine/Job.h"

#include <QString>

class QObject;

#include <functional>
#include <memory>

namespace qm {

// One job carried out somewhere: on a thread of this process (InProcessRunner) or in a worker
// process. Its news are queued calls delivered on the thread of the `context` object given to
// the maker, in the order they happened: progress and warnings while it runs, then `finished`
// exactly once, last (also after cancel, with `aborted` true). Each comes from the event loop,
// never from inside a call on the runner, so the runner may be destroyed in `finished`; the
// context outlives the runner. Progress is thinned to whole-percent steps and a few updates a
// second. Destroying a runner before `finished` cancels it and waits for its end.
class ConversionRunner {
public:
    struct Events {
        std::function<void(int percent, double position, double fps)> progress;
        std::function<void(int code, const QString &message)> warning; // the job goes on
        std::function<void(int code, bool aborted, const QString &message)> finished;
    };

    virtual ~ConversionRunner() = default;
    // Asks the job to stop; `finished` still follows.
    virtual void cancel() = 0;
};

using ConversionRunnerMaker = std::function<std::unique_ptr<ConversionRunner>(
    const engine::Job &job, ConversionRunner::Events events, QObject *context)>;

// How every ConversionEngine carries out its jobs from now on; an empty maker restores the
// default. Tests use it to put fake runners in.
void setConversionRunnerMaker(ConversionRunnerMaker maker);
// The maker in use: the one set, else the default.
ConversionRunnerMaker conversionRunnerMaker();
// The runner on a thread of this process.
std::unique_ptr<ConversionRunner>
makeInProcessRunner(const engine::Job &job, ConversionRunner::Events events, QObject *context);

} // namespace qm
