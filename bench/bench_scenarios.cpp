// Scenario file reading: a size sweep of deeply nested documents (refused as not a Scenario
// before any tree is built) beside the program's own Scenario file. 10x the nesting should cost
// about 10x the time or less, never the minutes a tree of such a document takes.
// Prints figures and ratios; asserts nothing.
#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioRecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace qm;

namespace {

QByteArray deeplyNested(int depth)
{
    return "<?xml version=\"1.0\"?>\n<XML_DIZ_INFO>" + QByteArray("<a>").repeated(depth) +
           QByteArray("</a>").repeated(depth) + "</XML_DIZ_INFO>\n";
}

// Best of a few reads, in milliseconds.
double readMs(const QByteArray &bytes, int *errorNumber)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        *errorNumber = parseScenarioText(bytes).errorNumber;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int error = 0;
    const double own = readMs(scenarioFileBytes(ScenarioRecord{}), &error);
    std::printf("own Scenario file:           %8.3f ms  (error %d)\n", own, error);

    double previous = 0;
    for (const int depth : {1300, 13000, 130000}) {
        const QByteArray doc = deeplyNested(depth);
        const double ms = readMs(doc, &error);
        std::printf("nested %6d deep (%4lld KB): %8.3f ms  (error %d)", depth,
                    static_cast<long long>(doc.size() / 1024), ms, error);
        if (previous > 0)
            std::printf("  cost x10 nesting: %.2f (linear = 10)", ms / previous);
        std::printf("\n");
        previous = ms;
    }
    return 0;
}
