#pragma once

#include "core/common/Prompt.h"

class QWidget;

namespace qm {

// The desktop's message boxes: QMessageBox titled with the application title, with the
// information icon, the exact text and the buttons asked for. main() installs one.
class QtPrompt final : public Prompt {
public:
    PromptAnswer ask(const QString &text, PromptButtons buttons) override;
};

} // namespace qm
