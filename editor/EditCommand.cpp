// SPDX-License-Identifier: MIT
// One change of the document on the window's undo stack.

#include "EditCommand.h"

#include <utility>

namespace treskel::editor {

TEditCommand::TEditCommand(const QString& text, std::unique_ptr<XmlEditStep> step, Place before,
                           Place after, Replay replay)
    : QUndoCommand(text), FStep(std::move(step)), FBefore(std::move(before)),
      FAfter(std::move(after)), FReplay(std::move(replay)) {}

void TEditCommand::undo() {
    FReplay(*FStep, false, FBefore);
    FMade = false;
}

void TEditCommand::redo() {
    // QUndoStack::push calls this for a command whose edit is already made.
    if (!FMade)
        FReplay(*FStep, true, FAfter);
    FMade = true;
}

} // namespace treskel::editor
