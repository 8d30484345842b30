// SPDX-License-Identifier: MIT
// The source pane: its highlighting, and applying what was typed into it to the node in hand.

#include "EditorTestSupport.h"
#include "XmlHighlighter.h"

#include <QTextBlock>
#include <QTextLayout>

#include <map>

using treskel::editor::TXmlHighlighter;
using treskel::test::EditorHarness;

namespace {

const char* const kHighlighted = "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE r>\n"
                                 "<!-- a comment\n"
                                 "  over two lines -->\n"
                                 "<r a=\"1 &amp; 2\" b='x'>\n"
                                 "  text &lt; more & less\n"
                                 "  <![CDATA[ <no tag>\n"
                                 "  still data ]]><e\n"
                                 "     c=\"multi\n"
                                 "line value\"/>\n"
                                 "  <s>&x</s><t>;</t><u/><v>&gt;</v>\n"
                                 "  <w>&lt;&#62;&&quot;</w>\n"
                                 "</r>";

} // namespace

class SourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    // The format the highlighter gave the character at a position of the pane's text.
    QTextCharFormat FormatAt(int position) const {
        // A block is one line of the pane, and its format ranges count from the start of that
        // line. The sample's first line has 21 characters and a line break, so position 22 is
        // offset 0 in the second block.
        const QTextBlock block = editor->Source()->document()->findBlock(position);
        const int offset = position - block.position();
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            // The range is half open: its start belongs to it and start + length does not, so of
            // two ranges that touch only the second matches at the border.
            if (range.start <= offset && offset < range.start + range.length)
                return range.format;
        }
        // A character in no range has the default format, which is what the rows marked "none"
        // expect.
        return {};
    }
    // Replaces the whole content of the pane as an edit by the user would. An empty text just
    // deletes what was selected and leaves the pane empty, which the "empty" row below relies on.
    void TypeIntoSource(const QString& text) const {
        editor->Source()->setFocus();
        editor->Source()->selectAll();
        editor->Source()->insertPlainText(text);
    }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    void cleanup() { editor.reset(); }

    void highlighting_data() {
        QTest::addColumn<QString>("fragment"); // its first character is checked
        QTest::addColumn<QString>("format");
        QTest::newRow("declaration") << "version"
                                     << "instruction";
        QTest::newRow("document type") << "<!DOCTYPE"
                                       << "document type";
        QTest::newRow("comment") << "a comment"
                                 << "comment";
        QTest::newRow("comment, next line") << "over two"
                                            << "comment";
        QTest::newRow("start tag") << "<r "
                                   << "tag";
        QTest::newRow("attribute name") << "a="
                                        << "attribute name";
        QTest::newRow("attribute value") << "1 &"
                                         << "attribute value";
        QTest::newRow("reference in a value") << "&amp;"
                                              << "reference";
        QTest::newRow("single-quoted value") << "'x'"
                                             << "attribute value";
        QTest::newRow("end of a start tag") << ">\n  text"
                                            << "tag";
        QTest::newRow("text") << "text"
                              << "none";
        QTest::newRow("reference in text") << "&lt;"
                                           << "reference";
        QTest::newRow("lone ampersand") << "& less"
                                        << "none";
        QTest::newRow("CDATA") << "<no tag>"
                               << "CDATA";
        QTest::newRow("CDATA, next line") << "still data"
                                          << "CDATA";
        QTest::newRow("tag after CDATA") << "<e"
                                         << "tag";
        QTest::newRow("attribute on the next line") << "c="
                                                    << "attribute name";
        QTest::newRow("value over two lines") << "line value"
                                              << "attribute value";
        // A text ends at the next tag: a ";" after it does not close a reference in it.
        QTest::newRow("ampersand with the semicolon in a later text") << "&x"
                                                                      << "none";
        QTest::newRow("reference after texts on one line") << "&gt;"
                                                           << "reference";
        QTest::newRow("reference right after a reference") << "&#62;"
                                                           << "reference";
        QTest::newRow("ampersand right before a reference") << "&&quot;"
                                                            << "none";
        QTest::newRow("reference right after an ampersand") << "&quot;"
                                                            << "reference";
        QTest::newRow("end tag") << "</r>"
                                 << "tag";
    }
    void highlighting() {
        QFETCH(QString, fragment);
        QFETCH(QString, format);
        auto* highlighter = editor->window->findChild<TXmlHighlighter*>();
        QVERIFY(highlighter);
        const std::map<QString, QTextCharFormat> formats{
            {"instruction", highlighter->FInstructionFormat},
            {"document type", highlighter->FDocumentTypeFormat},
            {"comment", highlighter->FCommentFormat},
            {"tag", highlighter->FTagFormat},
            {"attribute name", highlighter->FAttributeNameFormat},
            {"attribute value", highlighter->FAttributeValueFormat},
            {"reference", highlighter->FReferenceFormat},
            {"CDATA", highlighter->FCDataFormat},
            {"none", QTextCharFormat()}};

        editor->Source()->setPlainText(QString::fromUtf8(kHighlighted));
        const int position = static_cast<int>(QString::fromUtf8(kHighlighted).indexOf(fragment));
        QVERIFY(position >= 0);
        QCOMPARE(FormatAt(position), formats.at(format));
    }

    void applyingTheSourceFillsTheNodeInTheFields() {
        editor->Click({"Family", "Father = 'Orvald'"});
        TypeIntoSource(QStringLiteral("<Father Title=\"Sir\">Orvald II</Father>"));
        // Typing alone changes nothing.
        QVERIFY(!editor->window->isWindowModified());
        // The tree still shows the old value, so the typed text is in the pane alone until it is
        // applied.
        QVERIFY(editor->Item({"Family", "Father = 'Orvald'"}));

        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QVERIFY(editor->window->isWindowModified());
        // The replaced node stays selected, now under the caption with its new value.
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Father = 'Orvald II'"}));
        QCOMPARE(editor->Expand({"Family", "Father = 'Orvald II'"}), QStringList{"@Title = 'Sir'"});
        QCOMPARE(editor->Source()->toPlainText(),
                 QStringLiteral("<Father Title=\"Sir\">Orvald II</Father>"));

        // The menu item does the same from anywhere, on the node in the path field.
        editor->Click({"Family", "Mother = 'Sunnet'"});
        TypeIntoSource(QStringLiteral("<Mother>Sunny</Mother>"));
        // Takes the focus out of the pane to show that the menu item, unlike Ctrl+Return, does not
        // need it there.
        editor->XPath()->setFocus();
        editor->MenuItem("actApplySource")->trigger();
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother = 'Sunny'"}));
    }

    void ctrlReturnAppliesOnlyInTheSourcePane() {
        editor->Click({"Family", "Father = 'Orvald'"});
        TypeIntoSource(QStringLiteral("<Father>Changed</Father>"));
        editor->XPath()->setFocus();
        QTest::keyClick(editor->XPath(), Qt::Key_Return, Qt::ControlModifier);
        // The old caption is still found, so the key in the path field did not apply the text
        // waiting in the pane.
        QVERIFY(editor->Item({"Family", "Father = 'Orvald'"}));
        QVERIFY(!editor->window->isWindowModified());
    }

    void sourceOfANodeWhosePrefixAnAncestorDeclaresApplies() {
        // Only r declares the prefix p. The text typed for p:a uses it without a declaration, so
        // applying must take the namespaces in scope from the ancestors.
        editor->LoadText("<r xmlns:p=\"urn:p\"><p:a>x</p:a></r>");
        editor->Click({"r", "p:a = 'x'"});
        TypeIntoSource(QStringLiteral("<p:a>y</p:a>"));
        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"r", "p:a = 'y'"}));
    }

    void anUnchangedPaneAppliesNothing() {
        editor->Click({"Family", "My"});
        const QString before = editor->DocumentXml();
        editor->Source()->setFocus();
        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);
        // Typed and typed back is unchanged too.
        QTest::keyClicks(editor->Source(), QStringLiteral("x"));
        // The text is now the same as at the start although it was edited, so the editor must
        // compare texts and not just note that keys were pressed.
        QTest::keyClick(editor->Source(), Qt::Key_Backspace);
        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);

        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
        // Applying an unchanged pane must not leave an empty step in the undo history either.
        QVERIFY(!editor->MenuItem("actUndo")->isEnabled());
        QCOMPARE(editor->StatusMessage(),
                 QStringLiteral("The source pane is unchanged: there is nothing to apply."));
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void aPaneThatShowsPartOfTheNodeIsNotApplied() {
        // Over a megabyte of text: the pane shows its beginning only.
        editor->LoadText("<r><big>" + QByteArray(1'100'000, 'a') + "</big></r>");
        editor->Click({"r", "big"});
        const QString before = editor->DocumentXml();
        editor->Source()->setFocus();
        // Typing at the end makes a real change to the part shown. If that were applied, the node
        // would lose all the text the pane leaves out.
        editor->Source()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->Source(), QStringLiteral("x"));
        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);

        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
        QVERIFY2(editor->StatusMessage().startsWith("The source pane shows only the beginning"),
                 qPrintable(editor->StatusMessage()));
    }

    // The position in the "broken" row is counted in the pane, not in the file: on its second line
    // <Wife> takes columns 1 to 6, "</" 7 and 8, and the name My starts at 9.
    void sourceThatDoesNotParseIsRefused_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        // The parser's reason, with the line and column in the pane.
        QTest::newRow("broken") << "<My>\n<Wife></My>"
                                << "was not applied. Cannot parse XML text: start and end tags "
                                   "mismatch: \"Wife\" is closed by \"My\" at line 2, column 9";
        QTest::newRow("no element")
            << "just words"
            << "was not applied. Cannot parse XML text: text outside the root "
               "element at line 1, column 1";
        // An emptied pane is refused like any other text without an element. It does not delete
        // the node.
        QTest::newRow("empty") << ""
                               << "was not applied. Cannot parse XML text: no root element";
    }
    void sourceThatDoesNotParseIsRefused() {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        editor->Click({"Family", "My"});
        const QString before = editor->DocumentXml();
        editor->Click({"Family", "My"});
        TypeIntoSource(source);
        QTest::keyClick(editor->Source(), Qt::Key_Return, Qt::ControlModifier);

        QCOMPARE(editor->dialogs.errors.size(), 1);
        const QString error = editor->dialogs.errors.first();
        // The position in the row's reason is part of the match, but text after it is allowed.
        QVERIFY2(error.startsWith("The source pane " + reason), qPrintable(error));
        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
    }
};

QTEST_MAIN(SourceTest)
#include "SourceTest.moc"
