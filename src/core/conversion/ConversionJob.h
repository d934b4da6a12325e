#pragma once

#include "core/items/Item.h"
#include "core/scenarios/ScenarioRecord.h"
#include "engine/Job.h"

#include <QSet>
#include <QString>

namespace qm {

// Why an item gets no job.
enum class JobRefusal {
    None,
    NoFileName,     // the name template gives no file name for this item
    OutputIsSource, // the output would be the item's own source file
};

// An item's conversion: the engine job and where it writes.
struct ConversionJob {
    engine::Job job;
    QString templateName; // the name the template gives (outputFileName)
    QString outputName;   // the name written: templateName, or a numbered one when taken
    QString outputPath;   // destination folder + outputName
    JobRefusal refusal = JobRefusal::None;

    bool ok() const { return refusal == JobRefusal::None; }
};

// The one road from a Scenario and an item to a job, used by every run:
// - the Scenario's effective settings (effectiveSettings);
// - the output name from the name template (`nameTemplate` when not empty, else the Scenario's
//   Prefix) for the item's display name and `row` (1-based): lower case, '/' made '_', a
//   visible name when the template would give a hidden one (outputFileName); a name in `taken`
//   (given to an earlier item of the run) becomes the first free numbered one;
// - the output in `destinationFolder` (a '/' is added when missing), refused when it is the
//   source file itself (also through a link or another spelling);
// - the item's range (numbers rounded to whole seconds and MB, halves to even), and its tags
//   with the name placeholders filled in, always written.
// `job.existingDestination` is Keep: only the run, after asking, may make it Replace.
ConversionJob makeJob(const ScenarioRecord &scenario, const Item &item,
                      const QString &destinationFolder, int row, const QString &nameTemplate = {},
                      const QSet<QString> &taken = {});

// True when both paths name the same existing file (through links or another spelling), or,
// when either cannot be read, the same absolute path.
bool isSameFile(const QString &a, const QString &b);

} // namespace qm
