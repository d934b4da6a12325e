/*
 * Makes output names. Placeholders are expanded with a bounded replace, and the result is
 * lower-cased and made a visible single name. A name already taken in the run gets a number.
 */
#include "core/conversion/OutputName.h"

#include "core/common/PathText.h"

namespace qm {

namespace {

const QString kFallbackBase = QStringLiteral("output");

// A base name a user can see: not empty and not starting with '.'.
bool isVisibleBase(const QString &base) { return !base.isEmpty() && !base.startsWith('.'); }

// QString::replace of every `placeholder` in `text`, left to right, except that the result stops
// at kMaxExpandedNameChars: the memory taken stays that of the texts given.
void replaceBounded(QString &text, QLatin1String placeholder, const QString &with)
{
    qsizetype at = text.indexOf(placeholder);
    if (at < 0)
        return;
    QString out;
    qsizetype from = 0;
    // Each pass copies the text before the match and the replacement, then searches on from after
    // the match, so a replacement is never searched again.
    for (; at >= 0; at = text.indexOf(placeholder, from)) {
        out += QStringView(text).mid(from, at - from);
        out += with;
        from = at + placeholder.size();
        // With a 1,000-character replacement and no text between placeholders, the 33rd copy
        // passes 32,768 characters; the rest is cut there and no more text is scanned.
        if (out.size() >= kMaxExpandedNameChars) {
            out.truncate(kMaxExpandedNameChars);
            text = out;
            return;
        }
    }
    out += QStringView(text).mid(from);
    out.truncate(kMaxExpandedNameChars);
    text = out;
}

} // namespace

QString convertExtensionOf(const QString &convertToEntry)
{
    const qsizetype dash = convertToEntry.indexOf(QLatin1String(" -"));
    return dash < 0 ? convertToEntry : convertToEntry.left(dash);
}

QString expandNameTemplate(const QString &text, int row, const QString &displayName,
                           const QString &convertToEntry)
{
    // Cutting the template first bounds the scan too. The order matters: a display name holding
    // "[convert_extension]" is expanded by the later step, while one holding "[123]" stays as it
    // is.
    QString out = text.left(kMaxExpandedNameChars);
    replaceBounded(out, QLatin1String("[123]"), QString::number(row));
    replaceBounded(out, QLatin1String("[file_name]"), getNameWithoutExtension(displayName));
    replaceBounded(out, QLatin1String("[source_extension]"),
                   getFileExtension(displayName).toLower());
    replaceBounded(out, QLatin1String("[convert_extension]"), convertExtensionOf(convertToEntry));
    return out;
}

QString outputFileName(const QString &nameTemplate, int row, const QString &displayName,
                       const QString &convertToEntry, const QString &sourcePath)
{
    if (nameTemplate.isEmpty())
        return {};
    QString name = expandNameTemplate(nameTemplate, row, displayName, convertToEntry).toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (isVisibleBase(name))
        return name;

    const QString sourceName = getFileNameFromPath(sourcePath);
    QString base =
        (sourceName.contains(QLatin1Char('.')) ? getNameWithoutExtension(sourceName) : sourceName)
            .toLower();
    base.remove(QChar(0));
    if (!isVisibleBase(base))
        base = kFallbackBase;
    // Counts the leading dots: "." gives one dot and an empty rest, so the name becomes the base
    // alone, such as "clip".
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    const QString rest = name.mid(dots);
    if (rest.indexOf(QLatin1Char('.')) > 0) // a name of its own behind the dots: "..clip.avi"
        return rest;
    return rest.isEmpty() ? base : base + QLatin1Char('.') + rest;
}

QString distinctOutputName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name whose only dot is the first, such as ".avi", is numbered as a whole: ".avi (2)".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // Ends because taken is finite: with "clip.avi" and "clip (2).avi" taken, this gives "clip
    // (3).avi".
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (%1)").arg(n) + extension;
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace qm
