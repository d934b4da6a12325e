#pragma once

#include "core/common/Prompt.h"

#include <QString>

namespace qm {

// The questions every converting run asks, in their exact words, through prompt().

// "Abort operation?" with Yes and No; true when the answer is Yes.
bool confirmAbortOperation();

// "The file: " CR LF path CR LF "is already exists, overwrite it?" with Yes, No and Cancel.
PromptAnswer askOverwriteOutput(const QString &path);

} // namespace qm
