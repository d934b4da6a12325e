/*
 * Turns the command-line inputs into Items in the order given. A .flst name is read as an Items
 * List and adds every row, and any other name must be an existing file and becomes one item with
 * an absolute path. Undecodable names are checked last, after every readable input was accepted.
 */
#include "InputItems.h"

#include "core/common/PathText.h"
#include "core/items/ItemsListReader.h"

#include <QFileInfo>

#include <cstdio>

namespace qm::cli {

bool readInputItems(const CliArguments &args, QList<Item> *items)
{
    for (const QString &input : args.inputs) {
        // Chosen by the extension alone, ignoring case, so a .flst that does not exist fails in
        // the list reader rather than as "no such file".
        if (input.endsWith(QLatin1String(".flst"), Qt::CaseInsensitive)) {
            const ItemsListReadResult list = readItemsListFile(input);
            if (list.status != ItemsListStatus::Read) {
                std::fprintf(stderr, "%s\n",
                             qPrintable(list.message.isEmpty()
                                            ? input + QStringLiteral(": cannot be read.")
                                            : list.message));
                return false;
            }
            for (const ItemRow &row : list.rows)
                *items << itemFromRow(row);
            continue;
        }
        if (!QFileInfo(input).isFile()) {
            std::fprintf(stderr, "%s: no such file.\n", qPrintable(input));
            return false;
        }
        Item item;
        item.sourcePath = QFileInfo(input).absoluteFilePath();
        item.displayName = getFileNameFromPath(item.sourcePath);
        *items << item;
    }
    for (const QString &name : args.undecodableInputs) {
        std::fprintf(stderr, "%s: the name cannot be read.\n", qPrintable(name));
        return false;
    }
    return true;
}

} // namespace qm::cli
