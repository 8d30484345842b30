// SPDX-License-Identifier: MIT
#pragma once

// The editor's fonts. Each names the font the window was drawn with first, then fonts that
// show the same scripts, so that a machine without the first still shows every character.

#include <QFont>

namespace treskel::editor {

// The window's own font, 11 pixels high.
QFont FormFont();
// The labels' font: the window's font, bold.
QFont LabelFont();
// The tree's and the source pane's font, 12 pixels high, able to show Chinese script.
QFont TreeFont();

} // namespace treskel::editor
