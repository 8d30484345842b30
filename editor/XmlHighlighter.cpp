// SPDX-License-Identifier: MIT
#include "XmlHighlighter.h"

namespace treskel::editor {
namespace {

// Colours one line at a time with a small state machine. highlightBlock takes up the state the
// previous line ended in, moves through the text by position, and stores the state it ends in for
// the next line. Its helpers find where a name or a marked section ends and paint the range; a
// position of -1 means that the rest of the line is done. References are painted over the text or
// value around them.
QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

// Characters that end a name in a tag; XML names allow every other character.
bool EndsName(QChar c) {
    return c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('/') ||
           c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<');
}

// Answers from itself when a name cannot start there, and the text's size when nothing ends the
// name.
qsizetype NameEnd(const QString& text, qsizetype from) {
    while (from < text.size() && !EndsName(text[from]))
        ++from;
    return from;
}

} // namespace

// Dark colours, readable on the pane's aqua.
TXmlHighlighter::TXmlHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), FTagFormat(Format(QColor(0x00, 0x00, 0x8B))),
      FAttributeNameFormat(Format(QColor(0x8B, 0x00, 0x00))),
      FAttributeValueFormat(Format(QColor(0x00, 0x5A, 0x00))),
      FCommentFormat(Format(QColor(0x50, 0x50, 0x50), false, true)),
      FCDataFormat(Format(QColor(0x6A, 0x0D, 0xAD))),
      FInstructionFormat(Format(QColor(0x7F, 0x3F, 0x00))),
      FDocumentTypeFormat(Format(QColor(0x7F, 0x3F, 0x00), false, true)),
      FReferenceFormat(Format(QColor(0xA0, 0x00, 0x50), true)) {}

// Takes a half-open range, while setFormat wants a start and a length. A later call replaces the
// format of an earlier one where they overlap.
void TXmlHighlighter::Paint(qsizetype start, qsizetype end, const QTextCharFormat& format) {
    setFormat(static_cast<int>(start), static_cast<int>(end - start), format);
}

// In "a --> b" from 0, the marker "-->" is found at 2, so 0 to 5 is painted and the scan goes on
// at 5.
qsizetype TXmlHighlighter::FormatUpTo(const QString& text, qsizetype start, const QString& marker,
                                      const QTextCharFormat& format) {
    const qsizetype found = text.indexOf(marker, start);
    const qsizetype end = found < 0 ? text.size() : found + marker.size();
    Paint(start, end, format);
    return found < 0 ? -1 : end;
}

void TXmlHighlighter::FormatReferences(const QString& text, qsizetype start, qsizetype end) {
    // Every character between start and end is looked at once: a line of many short texts, or
    // a text of many references, is coloured in time linear in its length.
    const QStringView range = QStringView(text).first(end);
    qsizetype at = range.indexOf(QLatin1Char('&'), start);
    while (at >= 0) {
        // A name or a character number, nothing else, between "&" and ";".
        qsizetype stop = at + 1;
        while (stop < end && range[stop] != QLatin1Char(';') && range[stop] != QLatin1Char('&') &&
               !EndsName(range[stop]))
            ++stop;
        if (stop == end)
            return;
        if (range[stop] == QLatin1Char(';') && stop > at + 1)
            Paint(at, stop + 1, FReferenceFormat);
        at = range[stop] == QLatin1Char('&') ? stop : range.indexOf(QLatin1Char('&'), stop + 1);
    }
}

void TXmlHighlighter::highlightBlock(const QString& text) {
    // Qt gives -1 for the line before the first one, which here means plain text.
    int state = previousBlockState() < 0 ? kText : previousBlockState();
    const qsizetype size = text.size();
    qsizetype at = 0;
    // An empty line skips the loop and hands its starting state on, so a comment continues across
    // blank lines.
    while (at >= 0 && at < size) {
        switch (state) {
        case kText: {
            const qsizetype open = text.indexOf(QLatin1Char('<'), at);
            const qsizetype textEnd = open < 0 ? size : open;
            FormatReferences(text, at, textEnd);
            if (open < 0) {
                at = -1;
                break;
            }
            const QStringView rest = QStringView(text).mid(open);
            // The longer openings are tested first, because "<!" also matches the start of a
            // comment and of a CDATA section.
            if (rest.startsWith(u"<!--")) {
                state = kInComment;
                Paint(open, open + 4, FCommentFormat);
                // Going on behind the opening keeps its own dashes from counting as part of the
                // end marker, as they would in "<!-->".
                at = open + 4;
            } else if (rest.startsWith(u"<![CDATA[")) {
                state = kInCData;
                Paint(open, open + 9, FCDataFormat);
                at = open + 9;
            } else if (rest.startsWith(u"<?")) {
                state = kInInstruction;
                // The position stays on the opening, so FormatUpTo paints it together with what
                // follows. The changed state keeps the loop moving.
                at = open;
            } else if (rest.startsWith(u"<!")) {
                state = kInDocumentType;
                at = open;
            } else {
                // "<", "</" and the name.
                qsizetype nameStart = open + 1;
                if (nameStart < size && text[nameStart] == QLatin1Char('/'))
                    ++nameStart;
                // For "</item>" this paints 0 to 6; the ">" is left to the tag state.
                const qsizetype nameEnd = NameEnd(text, nameStart);
                Paint(open, nameEnd, FTagFormat);
                state = kInTag;
                at = nameEnd;
            }
            break;
        }
        case kInTag: {
            // Each branch moves on by at least one character, except "<", which changes the state
            // instead. The last branch gets no character that ends a name, so NameEnd moves too. A
            // new character in EndsName needs a branch here, or the loop would not end.
            const QChar c = text[at];
            if (c.isSpace() || c == QLatin1Char('=')) {
                ++at;
            } else if (c == QLatin1Char('>') || c == QLatin1Char('/')) {
                Paint(at, at + 1, FTagFormat);
                if (c == QLatin1Char('>'))
                    state = kText;
                ++at;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                state = c == QLatin1Char('"') ? kInDoubleQuote : kInSingleQuote;
                Paint(at, at + 1, FAttributeValueFormat);
                // Steps over the opening quote, which would otherwise be found as the closing one.
                ++at;
            } else if (c == QLatin1Char('<')) {
                state = kText; // a tag left open: the next one starts here
            } else {
                const qsizetype nameEnd = NameEnd(text, at);
                Paint(at, nameEnd, FAttributeNameFormat);
                at = nameEnd;
            }
            break;
        }
        case kInDoubleQuote:
        case kInSingleQuote: {
            const qsizetype start = at;
            at = FormatUpTo(text, at,
                            state == kInDoubleQuote ? QStringLiteral("\"") : QStringLiteral("'"),
                            FAttributeValueFormat);
            // Runs after the value is painted, so that the references keep their own format.
            FormatReferences(text, start, at < 0 ? size : at);
            // Without a closing quote the state stays, and the next line goes on inside the value.
            if (at >= 0)
                state = kInTag;
            break;
        }
        case kInComment:
        case kInCData:
        case kInInstruction:
        case kInDocumentType: {
            // These end at their marker, on this line or a later one.
            static const QString kEnds[] = {QStringLiteral("-->"), QStringLiteral("]]>"),
                                            QStringLiteral("?>"), QStringLiteral(">")};
            const QTextCharFormat* formats[] = {&FCommentFormat, &FCDataFormat, &FInstructionFormat,
                                                &FDocumentTypeFormat};
            // Both arrays follow the order of State from kInComment on: kInCData gives index 1 and
            // so "]]>". A state added or moved there needs the same change in both.
            at = FormatUpTo(text, at, kEnds[state - kInComment], *formats[state - kInComment]);
            if (at >= 0)
                state = kText;
            break;
        }
        }
    }
    // When this differs from the line's earlier state, Qt highlights the next line again, so
    // opening or closing a comment recolours the lines below.
    setCurrentBlockState(state);
}

} // namespace treskel::editor
