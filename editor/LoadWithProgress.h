// SPDX-License-Identifier: MIT
#pragma once

// Loading a large file off the window's thread, with a progress dialog and Cancel.

#include <treskel/XmlDom.h>

class QString;
class QWidget;

namespace treskel::editor {

// Loads a file into document on a thread of its own while a window-modal progress dialog
// shows how far the load has come; the window goes on handling its events (it repaints)
// meanwhile. Answers false when the user cancelled, even when the load had just finished:
// the document is then to be dropped. The load's own error is thrown again on this thread.
bool LoadWithProgress(QWidget* parent, const QString& fileName, XmlDocument& document);

} // namespace treskel::editor
