#include "core/conversion/ConversionRunner.h"

#include "core/conversion/InProcessRunner.h"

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
    return makeInProcessRunner;
}

std::unique_ptr<ConversionRunner>
makeInProcessRunner(const engine::Job &job, ConversionRunner::Events events, QObject *context)
{
    return std::make_unique<InProcessRunner>(job, std::move(events), context);
}

} // namespace qm
