#pragma once

// One change of the document on the window's undo stack.

#include <treskel/XmlDom.h>

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <memory>

namespace treskel::editor {

// Holds the document layer's record of what one edit replaced, never a copy of the document,
// and has the window take it back or make it again. It also remembers the path field before
// and after the edit, so that undoing an erase shows the erased node again.
class TEditCommand : public QUndoCommand {
public:
    // Takes a step back (redo false) or makes it again (redo true), then shows path.
    using Replay = std::function<void(XmlEditStep& step, bool redo, const QString& path)>;

    // The edit has been made already: pushing the command does not make it again.
    TEditCommand(const QString& text, std::unique_ptr<XmlEditStep> step, QString pathBefore,
                 QString pathAfter, Replay replay);

    void undo() override;
    void redo() override;

private:
    std::unique_ptr<XmlEditStep> FStep;
    QString FPathBefore;
    QString FPathAfter;
    Replay FReplay;
    bool FMade = true; // the edit stands as the command was pushed
};

} // namespace treskel::editor
