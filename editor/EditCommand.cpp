// One change of the document on the window's undo stack.

#include "EditCommand.h"

#include <utility>

namespace treskel::editor {

TEditCommand::TEditCommand(const QString& text, std::unique_ptr<XmlEditStep> step,
                           QString pathBefore, QString pathAfter, Replay replay)
    : QUndoCommand(text), FStep(std::move(step)), FPathBefore(std::move(pathBefore)),
      FPathAfter(std::move(pathAfter)), FReplay(std::move(replay)) {}

void TEditCommand::undo() {
    FReplay(*FStep, false, FPathBefore);
    FMade = false;
}

void TEditCommand::redo() {
    // QUndoStack::push calls this for a command whose edit is already made.
    if (!FMade)
        FReplay(*FStep, true, FPathAfter);
    FMade = true;
}

} // namespace treskel::editor
