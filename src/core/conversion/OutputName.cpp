#include "core/conversion/OutputName.h"

#include "core/common/PathText.h"

namespace qm {

QString ConvertExtensionOf(const QString &convertToEntry)
{
    const qsizetype dash = convertToEntry.indexOf(QLatin1String(" -"));
    return dash < 0 ? convertToEntry : convertToEntry.left(dash);
}

QString ExpandNameTemplate(const QString &text, int row, const QString &displayName,
                           const QString &convertToEntry)
{
    QString out = text;
    out.replace(QLatin1String("[123]"), QString::number(row));
    out.replace(QLatin1String("[file_name]"), GetNameWithoutExtension(displayName));
    out.replace(QLatin1String("[source_extension]"), GetFileExtension(displayName).toLower());
    out.replace(QLatin1String("[convert_extension]"), ConvertExtensionOf(convertToEntry));
    return out;
}

QString OutputFileName(const QString &nameTemplate, int row, const QString &displayName,
                       const QString &convertToEntry)
{
    QString name = ExpandNameTemplate(nameTemplate, row, displayName, convertToEntry).toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    return name;
}

} // namespace qm
