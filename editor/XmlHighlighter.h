// SPDX-License-Identifier: MIT
#pragma once

// Colours XML text in the source pane: tags, attribute names and values, comments, CDATA
// sections, processing instructions (the declaration too), the document type and references.
// Comments, CDATA sections, instructions, tags and attribute values may run over several lines:
// each line starts in the state the line before it ended in.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace treskel::editor {

class TXmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Where a line ends, and so where the next one starts.
    enum State {
        kText = 0,
        kInTag,         // after the name of a start or end tag, among its attributes
        kInDoubleQuote, // inside an attribute value in "..."
        kInSingleQuote, // inside an attribute value in '...'
        kInComment,
        kInCData,
        kInInstruction,
        kInDocumentType,
    };

    explicit TXmlHighlighter(QTextDocument* document);

    // The formats, for tests and for anyone who wants to restyle the pane.
    QTextCharFormat FTagFormat;
    QTextCharFormat FAttributeNameFormat;
    QTextCharFormat FAttributeValueFormat;
    QTextCharFormat FCommentFormat;
    QTextCharFormat FCDataFormat;
    QTextCharFormat FInstructionFormat;
    QTextCharFormat FDocumentTypeFormat;
    QTextCharFormat FReferenceFormat;

protected:
    void highlightBlock(const QString& text) override;

private:
    void Paint(qsizetype start, qsizetype end, const QTextCharFormat& format);
    // Formats from start up to the end marker (with it), or the rest of the line when the
    // marker is not on it; answers where the scan goes on, or -1 at the end of the line.
    qsizetype FormatUpTo(const QString& text, qsizetype start, const QString& marker,
                         const QTextCharFormat& format);
    // Formats the references ("&amp;", "&#10;") between start and end.
    void FormatReferences(const QString& text, qsizetype start, qsizetype end);
};

} // namespace treskel::editor
