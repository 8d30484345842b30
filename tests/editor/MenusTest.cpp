// SPDX-License-Identifier: MIT
// The menu bar and its keys, copying the selected item's path and value, and the status bar.

#include "EditorTestSupport.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

using treskel::test::EditorHarness;

// Drives a whole editor window through the harness and checks what a user reads or triggers in it:
// menu captions with their keys, the text that copying puts on the clipboard, and the labels of
// the status bar. A new harness with the family file loaded is made before each test and each data
// row and destroyed after it, so no edit, selection or context carries over. The helpers find
// menus and labels by object name, so the names here must stay equal to those the window sets.
class MenusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    // The captions of a menu's items and their keys, "-" for a separator.
    QStringList MenuItems(const char* menu) const {
        // Flattens the menu to one string per item so that it compares with a plain list. An item
        // with two shortcuts gives, for example, "Redo Ctrl+Shift+Z Ctrl+Y".
        QStringList items;
        for (QAction* item : editor->window->findChild<QMenu*>(menu)->actions()) {
            // The ampersand marks the mnemonic letter in a Qt caption. text() returns a copy, so
            // removing it leaves the action itself as it was.
            QString text = item->isSeparator() ? QStringLiteral("-") : item->text().remove('&');
            // The keys come in the order the action holds them, so the tests also pin which key is
            // the primary one. toString() gives the portable names, which do not vary with
            // platform or language.
            for (const QKeySequence& key : item->shortcuts())
                text += QLatin1Char(' ') + key.toString();
            items.append(text);
        }
        return items;
    }
    QString Status(const char* label) const {
        return editor->window->findChild<QLabel*>(label)->text();
    }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    void cleanup() { editor.reset(); }

    void menuBarHoldsTheCommands() {
        QStringList menus;
        for (QAction* menu : editor->window->menuBar()->actions())
            menus.append(menu->text().remove('&'));
        // The lists are compared whole, so a command added, moved or given another key must be
        // entered here too.
        QCOMPARE(menus, (QStringList{"File", "Edit", "View"}));
        QCOMPARE(MenuItems("mnuFile"), (QStringList{"Load XML… Ctrl+O", "Save XML… Ctrl+S",
                                                    "Recent Files", "-", "Quit Ctrl+Q"}));
        QCOMPARE(MenuItems("mnuEdit"), (QStringList{"Undo Ctrl+Z",
                                                    "Redo Ctrl+Shift+Z Ctrl+Y",
                                                    "-",
                                                    "Copy Path Ctrl+Shift+C",
                                                    "Copy Value",
                                                    "-",
                                                    "Apply Source Ctrl+Return Ctrl+Enter",
                                                    "-",
                                                    "Find… Ctrl+F",
                                                    "Find Next F3 Ctrl+G",
                                                    "Find Previous Shift+F3 Ctrl+Shift+G",
                                                    "-",
                                                    "Insert Element Before… Alt+Shift+Ins",
                                                    "Insert Element After… Alt+Ins",
                                                    "Insert Element as Child… Ins",
                                                    "Add Attribute… Ctrl+Shift+A",
                                                    "Insert Comment… Ctrl+Shift+M",
                                                    "Rename… F2",
                                                    "Duplicate Ctrl+D",
                                                    "Move Up Alt+Up",
                                                    "Move Down Alt+Down",
                                                    "Delete Del"}));
        QCOMPARE(MenuItems("mnuView"), (QStringList{"Refresh F5", "-", "Expand All Ctrl+Shift+E",
                                                    "Collapse All Ctrl+Shift+K"}));
        // Nothing to undo yet.
        QVERIFY(!editor->MenuItem("actUndo")->isEnabled());
        // Loading the file in init leaves neither a step to undo nor one to redo.
        QVERIFY(!editor->MenuItem("actRedo")->isEnabled());
    }

    void menuItemsAndKeysAct() {
        // The answer has to be queued before the action runs, because the open dialog asks for it
        // during the trigger.
        editor->dialogs.openAnswers.enqueue(treskel::test::FamilyFile());
        editor->MenuItem("actLoad")->trigger();
        // One request comes from the Load in init, the second from this trigger.
        QCOMPARE(editor->dialogs.openRequests.size(), 2);
        editor->MenuItem("actSave")->trigger();
        QCOMPARE(editor->dialogs.saveRequests.size(), 1);

        // Setting the text sends no Enter, so only Refresh can bring the selection to Mother.
        editor->XPath()->setText(QStringLiteral("/Family/Mother"));
        editor->MenuItem("actRefresh")->trigger();
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother = 'Sunnet'"}));

        // Keys of the menu bar work wherever the focus is in the window.
        editor->Click({"Family", "Father = 'Orvald'"});
        // Moves the focus off the tree, so the key below reaches the window's menu from a text
        // field.
        editor->XPath()->setFocus();
        QTest::keyClick(editor->XPath(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(EditorHarness::Clipboard(), QStringLiteral("/Family/Father"));

        // Quitting comes last because it closes the window the steps above work in.
        QTest::keyClick(editor->Tree(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!editor->window->isVisible());
    }

    void copyPathAndValueOfTheSelectedItem_data() {
        QTest::addColumn<QString>("context"); // typed with "//" before the item is clicked
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        // The empty list clicks the document item itself: its path is "/" and it has no value.
        QTest::newRow("document") << "" << QStringList{} << "/"
                                  << "";
        QTest::newRow("element with children") << "" << QStringList{"Family", "My"} << "/Family/My"
                                               << "";
        // The first of several equal names carries no index and the next is [1], so Child[2] is
        // the third Child.
        QTest::newRow("indexed element")
            << "" << QStringList{"Family", "My", "Child[2] = 'Donald Duck'"}
            << "/Family/My/Child[2]"
            << "Donald Duck";
        QTest::newRow("attribute")
            << "" << QStringList{"Family", "My", "@Name = 'Mouse'"} << "/Family/My/@Name"
            << "Mouse";
        // The path field shows the path relative to the context; the copy is absolute.
        QTest::newRow("under a context")
            << "/Family/My//" << QStringList{"Family", "My", "Wife = 'Cat'", "@Age = '23'"}
            << "/Family/My/Wife/@Age"
            << "23";
        QTest::newRow("the context itself")
            << "/Family/My//" << QStringList{"Family", "My"} << "/Family/My"
            << "";
    }
    void copyPathAndValueOfTheSelectedItem() {
        QFETCH(QString, context);
        QFETCH(QStringList, item);
        // Rows with an empty context skip this step and run with no context set.
        if (!context.isEmpty())
            editor->Enter(editor->XPath(), context);
        editor->Click(item);
        editor->MenuItem("actCopyPath")->trigger();
        QTEST(EditorHarness::Clipboard(), "path");
        // The clipboard still holds the path here. In the rows with an empty value the check below
        // therefore also proves that the copy replaced the path instead of leaving it.
        editor->MenuItem("actCopyValue")->trigger();
        QTEST(EditorHarness::Clipboard(), "value");
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void copyFollowsTheSelectionMovedByTheKeyboard() {
        editor->Click({"Family", "Father = 'Orvald'"});
        // Mother is the next row below Father, so the copied value must be "Sunnet" and no longer
        // that of the clicked item.
        QTest::keyClick(editor->Tree(), Qt::Key_Down);
        editor->MenuItem("actCopyValue")->trigger();
        QCOMPARE(EditorHarness::Clipboard(), QStringLiteral("Sunnet"));
    }

    void statusBarTellsTheSelectedKind() {
        // Nothing has been clicked yet: after a load the document itself is the selected item.
        QCOMPARE(Status("lblNodeKind"), QStringLiteral("document"));
        editor->Click({"xml"});
        QCOMPARE(Status("lblNodeKind"), QStringLiteral("XML declaration"));
        editor->Click({"Family", "My", "@Name = 'Mouse'"});
        QCOMPARE(Status("lblNodeKind"), QStringLiteral("attribute"));
        QTest::keyClick(editor->Tree(), Qt::Key_Up); // the selection moves to My
        QCOMPARE(Status("lblNodeKind"), QStringLiteral("element"));

        editor->LoadText("<?xml version=\"1.0\"?><?style sheet?><r/>");
        editor->Click({"style"});
        QCOMPARE(Status("lblNodeKind"), QStringLiteral("processing instruction"));
    }

    void statusBarTellsWhereTheNodeStandsInTheFile() {
        editor->Click({"Family", "My"});
        // Columns count from 1 and the indenting tab is column 1, so the "<" of My stands in
        // column 2.
        QCOMPARE(Status("lblPlace"), QStringLiteral("line 5, column 2"));
        // The source pane shows the node's first line indented as in the file, like the rest.
        QVERIFY(editor->Source()->toPlainText().startsWith("\t<My Name=\"Mouse\""));
        QVERIFY(editor->Source()->toPlainText().endsWith("\n\t</My>"));
        editor->Click({"Family", "My", "@Age = '25'"});
        // In the line that starts with a tab and <My Name="Mouse", the "<" is column 2, Name
        // starts at 6, its closing quote is 17 and the space 18, which puts Age at 19.
        QCOMPARE(Status("lblPlace"), QStringLiteral("line 5, column 19"));
        // A node an edit added is not in the file.
        editor->NodeText()->setText(QStringLiteral("x"));
        // Entering a path that does not exist yet creates the node, with the text of the value
        // field as its value.
        editor->Enter(editor->XPath(), QStringLiteral("/Family/Nobody"));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Nobody = 'x'"}));
        // isHidden() asks for the label's own state, so the check does not depend on the window
        // being shown.
        QVERIFY(editor->window->findChild<QLabel*>("lblPlace")->isHidden());
    }

    void statusBarTellsTheContext() {
        QCOMPARE(Status("lblContext"), QStringLiteral("no context"));
        // A path that ends in "//" makes the node before it the context for the paths typed later.
        editor->Enter(editor->XPath(), QStringLiteral("/Family/My//"));
        QCOMPARE(Status("lblContext"), QStringLiteral("context: /Family/My"));
        // The path is taken from the context /Family/My: ".." leads to /Family, so Uncle becomes
        // the new context and its @Age gets the value 36.
        editor->XPath()->setText(QStringLiteral("../Uncle//@Age"));
        editor->Enter(editor->NodeText(), QStringLiteral("36"));
        QCOMPARE(Status("lblContext"), QStringLiteral("context: /Family/Uncle"));
        // Writing 36 changed the document, so loading asks what to do with the change. The answer
        // must be waiting before Load.
        editor->dialogs.choices.enqueue(treskel::gui::Dialogs::Choice::Discard);
        editor->Load(treskel::test::FamilyFile());
        QCOMPARE(Status("lblContext"), QStringLiteral("no context"));
    }

    void statusBarTellsTheFilesEncodingAndLineEnds_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnds");
        QTest::newRow("UTF-8, LF") << QByteArray("<r>\n<a/>\n</r>\n") << "UTF-8"
                                   << "LF";
        // The three bytes in front are the UTF-8 byte order mark, which the label has to mention
        // beside the encoding.
        QTest::newRow("mark, CRLF")
            << QByteArray("\xEF\xBB\xBF<r>\r\n<a/>\r\n</r>\r\n") << "UTF-8 with BOM"
            << "CRLF";
        QTest::newRow("one line") << QByteArray("<r><a/></r>") << "UTF-8"
                                  << "no line ends";
        // The single byte E9 is a letter in ISO-8859-1 but no valid UTF-8 here, so the file loads
        // without an error only if its declaration is followed.
        QTest::newRow("Latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>caf\xE9</r>\n")
            << "ISO-8859-1"
            << "LF";
    }
    void statusBarTellsTheFilesEncodingAndLineEnds() {
        QFETCH(QByteArray, content);
        editor->LoadText(content);
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QTEST(Status("lblEncoding"), "encoding");
        QTEST(Status("lblLineEnds"), "lineEnds");
    }

    void aNewDocumentIsUtf8WithLineFeeds() {
        editor->Open();
        // The label is empty here, while a loaded file in which nothing was clicked shows
        // "document".
        QCOMPARE(Status("lblNodeKind"), QString());
        QCOMPARE(Status("lblContext"), QStringLiteral("no context"));
        QCOMPARE(Status("lblEncoding"), QStringLiteral("UTF-8"));
        QCOMPARE(Status("lblLineEnds"), QStringLiteral("LF"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc must be included after
// it.
QTEST_MAIN(MenusTest)
#include "MenusTest.moc"
