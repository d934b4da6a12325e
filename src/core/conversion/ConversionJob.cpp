/*
 * Builds the job for one grid item. It picks the output name from the override or the Scenario's
 * template and makes it distinct from the names already given out. It refuses the job when the
 * name is empty or the output is the source file itself. Otherwise it fills the engine job with
 * the Scenario's settings, absolute paths, the item's range and its tags expanded like the name.
 */
#include "core/conversion/ConversionJob.h"

#include "core/conversion/OutputName.h"
#include "core/scenarios/ScenarioEngineSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cmath>

namespace qm {

namespace {

// Range numbers round to the nearest whole number, halves to the even one (2.5 gives 2, 3.5
// gives 4), whatever rounding mode the process runs in.
double roundHalfEven(double value)
{
    // For example -2.5: floor is -3 with fraction 0.5, and fmod(-3, 2) is -1, so the result is -2.
    // std::round handles every non-half value.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction != 0.5)
        return std::round(value);
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::string absolutePath(const QString &path)
{
    return path.isEmpty() ? std::string() : QFileInfo(path).absoluteFilePath().toStdString();
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    // Files are compared by device and inode; when either cannot be stat'ed, cleaned absolute
    // paths are compared instead.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

ConversionJob makeJob(const ScenarioRecord &scenario, const Item &item,
                      const QString &destinationFolder, int row, const QString &nameTemplate,
                      const QSet<QString> &taken)
{
    ConversionJob result;
    QString folder = destinationFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    const QString chosenTemplate = nameTemplate.isEmpty() ? scenario.prefix : nameTemplate;
    result.templateName =
        outputFileName(chosenTemplate, row, item.displayName, scenario.convertTo, item.sourcePath);
    // With no name only the folder is set as the output path, and the engine job stays default.
    if (result.templateName.isEmpty()) {
        result.outputPath = folder;
        result.refusal = JobRefusal::NoFileName;
        return result;
    }
    result.outputName = distinctOutputName(result.templateName, taken);
    result.outputPath = folder + result.outputName;
    // The refusal is only recorded; the job below is still filled in.
    if (QFileInfo::exists(result.outputPath) && isSameFile(result.outputPath, item.sourcePath))
        result.refusal = JobRefusal::OutputIsSource;

    engine::Job &job = result.job;
    job = effectiveSettings(scenario);
    job.source = absolutePath(item.sourcePath);
    job.destination = absolutePath(result.outputPath);
    job.existingDestination = engine::ExistingDestination::Keep;
    // A time range and a size limit may both apply; numbers are rounded to whole seconds and
    // megabytes.
    if (!item.range.all) {
        if (item.range.byTime) {
            job.startFrom = roundHalfEven(item.range.startSeconds);
            job.length = roundHalfEven(item.range.lengthSeconds);
        }
        if (item.range.bySize)
            job.sizeLimitMB = roundHalfEven(item.range.sizeLimitMB);
    }
    job.writeTags = true;
    // Tags use the same row, name and format as the output name.
    const auto expand = [&](const QString &text) {
        return expandNameTemplate(text, row, item.displayName, scenario.convertTo).toStdString();
    };
    job.tagTitle = expand(item.tags.title);
    job.tagAuthor = expand(item.tags.author);
    job.tagComment = expand(item.tags.comment);
    return result;
}

} // namespace qm
