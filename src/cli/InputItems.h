#pragma once

#include "CliArguments.h"

#include "core/items/Item.h"

#include <QList>

namespace qm::cli {

// The items of the files and Items Lists (.flst) of the command line, in order, for the tools
// that work on a whole list (join, burn). False, with a message on stderr, when a list cannot
// be read, a file does not exist or a name cannot be read; `items` then holds what came before.
bool readInputItems(const CliArguments &args, QList<Item> *items);

} // namespace qm::cli
