/*
 * Holds the six output file-name templates in list order, built once on first call and returned by
 * reference to the same list each time.
 */
#include "core/scenarios/NameTemplates.h"

namespace qm {

const QStringList &nameTemplateEntries()
{
    static const QStringList entries = {
        QStringLiteral("[file_name].[convert_extension]"),
        QStringLiteral("[file_name].[source_extension].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[source_extension].[convert_extension]"),
        QStringLiteral("[123].[convert_extension]"),
        QStringLiteral("[123].[source_extension].[convert_extension]"),
    };
    return entries;
}

} // namespace qm
