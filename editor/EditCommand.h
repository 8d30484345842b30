// SPDX-License-Identifier: MIT
#pragma once

// One change of the document on the window's undo stack.

#include <treskel/XmlDom.h>

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <memory>
#include <string>

namespace treskel::editor {

// Holds the document layer's record of what one edit replaced, never a copy of the document,
// and has the window take it back or make it again. It also remembers the path field and the
// context before and after the edit, so that undoing an erase shows the erased node again and
// undoing an edit typed with "//" puts the context back.
class TEditCommand : public QUndoCommand {
public:
    // The path field's text and the context on one side of the step.
    struct Place {
        QString path;
        std::string context;
    };
    // Takes a step back (redo false) or makes it again (redo true), then shows place.
    using Replay = std::function<void(XmlEditStep& step, bool redo, const Place& place)>;

    // The edit has been made already: pushing the command does not make it again.
    TEditCommand(const QString& text, std::unique_ptr<XmlEditStep> step, Place before, Place after,
                 Replay replay);

    void undo() override;
    void redo() override;

private:
    std::unique_ptr<XmlEditStep> FStep;
    Place FBefore;
    Place FAfter;
    Replay FReplay;
    bool FMade = true; // the edit stands as the command was pushed
};

} // namespace treskel::editor
