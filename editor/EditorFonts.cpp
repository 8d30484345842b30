// SPDX-License-Identifier: MIT
#include "EditorFonts.h"

#include <QString>
#include <QStringList>

namespace treskel::editor {
namespace {

// Builds the editor's fonts from ordered lists of families and a height in pixels, which does not
// vary with the screen's resolution as a point size would.
QFont FontOf(const QStringList& families, int pixelSize) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QFont FormFont() {
    return FontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")},
                  11);
}

// Starts from FormFont, so a change of family or size there reaches the labels too.
QFont LabelFont() {
    QFont font = FormFont();
    font.setBold(true);
    return font;
}

// The first entry is the Chinese name of MingLiU, which follows it, since a system may list the
// font under either name.
QFont TreeFont() {
    // A traditional Chinese font first, then the CJK fonts that Debian ships.
    return FontOf({QString::fromUtf8("細明體"), QStringLiteral("MingLiU"),
                   QStringLiteral("PMingLiU"), QStringLiteral("Noto Sans Mono CJK TC"),
                   QStringLiteral("Noto Sans CJK TC"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing TW")},
                  12);
}

} // namespace treskel::editor
