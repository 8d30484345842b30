// SPDX-License-Identifier: MIT
// The commands: Enter in the path and value fields, the node menu and its commands, the tree's
// keys, and the default error handler.

#include "EditorTestSupport.h"

#include <QStatusTipEvent>

#include <QStatusBar>

using treskel::test::EditorHarness;

// Drives the editor window with simulated keys, clicks and menu requests, then checks what a user
// would see: the selected item, the path and value fields, the source pane, the modified mark,
// error dialogs and the status bar. Every test function, and every data row, gets a fresh
// EditorHarness with the family document loaded, so an edit in one cannot reach the next. Data
// functions hold inputs and expected results in named columns, which QFETCH reads and QTEST
// compares. Order matters in many tests, because DocumentXml clicks the top-level item and so
// replaces the selection and the fields.
class CommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

private slots:
    // Load queues the file name before it clicks the button, so the faked dialog has its answer
    // waiting when it is asked.
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    // Qt Test calls this after a failed check too, so a failing test leaves neither its window nor
    // its temporary folder to the next one.
    void cleanup() { editor.reset(); }

    // An empty "selected" list stands for the top-level item, whose own caption SelectedCaptions
    // leaves out. "lastOfFamily" tells whether something was added: new elements go behind Uncle,
    // the last child of Family in the loaded file.
    void enterInThePathField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("shownPath");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("lastOfFamily");
        QTest::newRow("empty path") << ""
                                    << "x" << QStringList{} << "/" << false << "Uncle";
        // The element exists, so Enter in the path field just goes there. The "x" in the value
        // field is not written, since that value serves new nodes.
        QTest::newRow("existing element")
            << "/Family/My"
            << "x" << QStringList{"Family", "My"} << "/Family/My" << false << "Uncle";
        QTest::newRow("new element") << "/Family/Nobody"
                                     << "x" << QStringList{"Family", "Nobody = 'x'"}
                                     << "/Family/Nobody" << true << "Nobody = 'x'";
        // An element created with an empty value still shows = '' in its caption, unlike Aunt in
        // the next row, which gets an attribute but no value of its own.
        QTest::newRow("new element, empty value") << "/Family/Nobody"
                                                  << "" << QStringList{"Family", "Nobody = ''"}
                                                  << "/Family/Nobody" << true << "Nobody = ''";
        // Both missing steps are created, and the value goes to the last one: @Age becomes 40
        // while Aunt stays without text.
        QTest::newRow("new attribute on a new element")
            << "/Family/Aunt/@Age"
            << "40" << QStringList{"Family", "Aunt", "@Age = '40'"} << "/Family/Aunt/@Age" << true
            << "Aunt";
        // A predicate goes to the first match, or creates one; the field then shows the path
        // with indexes.
        QTest::newRow("predicate that matches")
            << "/Family/My/Child[@Age='15']"
            << "x" << QStringList{"Family", "My", "Child[1] = 'Mickey Mouse'"}
            << "/Family/My/Child[1]" << false << "Uncle";
        // The predicate compares the text of the child Wife rather than an attribute. Family has a
        // single My, so the path shown carries no index.
        QTest::newRow("predicate on a child's text")
            << "/Family/My[Wife='Cat']/@Age"
            << "x" << QStringList{"Family", "My", "@Age = '25'"} << "/Family/My/@Age" << false
            << "Uncle";
        // No Child has the age 7, so one is added. Indexes count from 0 and the first namesake is
        // written without one: after Child, Child[1] and Child[2], the fourth is Child[3]. Double
        // quotes serve as well as single ones.
        QTest::newRow("predicate that creates")
            << "/Family/My/Child[@Age=\"7\"]"
            << "Nemo" << QStringList{"Family", "My", "Child[3] = 'Nemo'"} << "/Family/My/Child[3]"
            << true << "Uncle";
        // The slashes and dots inside the quotes belong to the value and must not split the path
        // into more steps. Link is created first, then its title attribute.
        QTest::newRow("predicate with slashes in its value")
            << "/Family/Link[@href='a//b/../c']/@title"
            << "t" << QStringList{"Family", "Link", "@title = 't'"} << "/Family/Link/@title" << true
            << "Link";
    }
    void enterInThePathField() {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(bool, changed);
        // Read before the fields are filled: DocumentXml clicks the top-level item, which would
        // overwrite a value or path set earlier.
        const QString before = editor->DocumentXml();
        editor->NodeText()->setText(value);
        editor->Enter(editor->XPath(), path);

        QTEST(editor->SelectedCaptions(), "selected");
        QTEST(editor->XPath()->text(), "shownPath");
        QCOMPARE(editor->window->isWindowModified(), changed);
        QTEST(editor->Expand({"Family"}).last(), "lastOfFamily");
        // Stands last because it moves the selection to the top-level item. It also holds the
        // modified mark to the facts: the mark is set exactly when the document's text differs.
        QCOMPARE(editor->DocumentXml() != before, changed);
    }

    // A path that ends in two slashes makes its element the context, from which later relative
    // paths are read and against which paths are shown. The steps build on each other: /Family/My
    // first, then Wife below it.
    void contextMarkerMovesTheContextOnce() {
        editor->Enter(editor->XPath(), QStringLiteral("/Family/My//"));
        // No item is written with the marker, so the top-level item is selected.
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/"));
        editor->Enter(editor->XPath(), QStringLiteral("Wife//"));
        // If the context moved twice for one Enter, Wife would be looked up inside Wife, not be
        // found there, and be created, which would mark the window modified.
        QVERIFY(!editor->window->isWindowModified()); // found, not created
        // Paths are now shown relative to /Family/My/Wife.
        editor->Click({"Family", "My", "Wife = 'Cat'", "@Age = '23'"});
        QCOMPARE(editor->XPath()->text(), QStringLiteral("@Age"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("23"));
        // The context element itself has an empty path relative to the context.
        editor->Click({"Family", "My", "Wife = 'Cat'"});
        QCOMPARE(editor->XPath()->text(), QString());
        QCOMPARE(editor->Source()->toPlainText(), QStringLiteral("<Wife Age=\"23\">Cat</Wife>"));
        // Father lies outside the context, so its path is shown in full from the root.
        editor->Click({"Family", "Father = 'Orvald'"});
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Father"));
    }

    // The test writes 26 in each row. The targets hold 25, Orvald or nothing yet, so each row
    // makes a real change and the window must become modified.
    void enterInTheValueField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("attribute")
            << "/Family/My/@Age" << QStringList{"Family", "My", "@Age = '26'"}
            << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter has a key code of its own, apart from Return, and a held Shift must
        // not stop it from applying the value.
        QTest::newRow("keypad Enter with Shift")
            << "/Family/Father" << QStringList{"Family", "Father = '26'"} << int(Qt::Key_Enter)
            << int(Qt::ShiftModifier);
        QTest::newRow("missing path is created")
            << "/Family/Uncle/Son" << QStringList{"Family", "Uncle", "Son = '26'"}
            << int(Qt::Key_Return) << int(Qt::NoModifier);
    }
    void enterInTheValueField() {
        QFETCH(QString, path);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // The path is put in without Enter, so nothing has gone to that node yet. Enter in the
        // value field must find or create the node itself.
        editor->XPath()->setText(path);
        editor->NodeText()->setText(QStringLiteral("26"));
        QTest::keyClick(editor->NodeText(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QTEST(editor->SelectedCaptions(), "selected");
        QCOMPARE(editor->XPath()->text(), path);
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("26"));
        QVERIFY(editor->window->isWindowModified());
    }

    // Typing adds to what the click put into the fields, so Orvald becomes Orvaldabc. Neither Tab
    // nor Escape applies the text or takes it back; the tree, the source pane and the modified
    // mark must not notice it.
    void otherKeysOnlyEditTheField() {
        editor->Click({"Family", "Father = 'Orvald'"});
        const QString before = editor->Source()->toPlainText();
        QTest::keyClicks(editor->XPath(), QStringLiteral("/X"));
        QTest::keyClick(editor->XPath(), Qt::Key_Tab);
        QTest::keyClicks(editor->NodeText(), QStringLiteral("abc"));
        QTest::keyClick(editor->NodeText(), Qt::Key_Escape);
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Father/X"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Orvaldabc"));
        QCOMPARE(editor->Item({"Family"})->childCount(), 4);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Father = 'Orvald'"}));
        QCOMPARE(editor->Source()->toPlainText(), before);
        QVERIFY(!editor->window->isWindowModified());
    }

    void nodeMenuShowsOnlyOverTheSelectedCaption_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("shown");
        QTest::newRow("selected caption") << "caption" << true;
        QTest::newRow("beside the caption") << "beside" << false;
        QTest::newRow("another item") << "other" << false;
        QTest::newRow("empty space") << "empty" << false;
        // Uses the same point as the row that shows the menu. Just the reason of the event
        // differs, so the reason alone must keep the menu closed.
        QTest::newRow("keyboard request") << "keyboard" << false;
    }
    void nodeMenuShowsOnlyOverTheSelectedCaption() {
        QFETCH(QString, where);
        editor->Click({"Family", "My"});
        // Taken after the click on My, so it is the selected item's caption. The "beside" row aims
        // 20 pixels past its right edge at the same height: still level with the item, but off its
        // text.
        const QRect caption = editor->Tree()->CaptionRect(editor->Selected().index);
        QWidget* viewport = editor->Tree()->viewport();
        if (where == "caption")
            editor->RequestMenu(caption.center());
        else if (where == "beside")
            editor->RequestMenu(QPoint(caption.right() + 20, caption.center().y()));
        else if (where == "other")
            editor->RequestMenu(editor->CaptionCentre(editor->Item({"Family", "Uncle"})));
        else if (where == "empty")
            editor->RequestMenu(QPoint(5, viewport->height() - 5));
        else
            editor->RequestMenu(caption.center(), QContextMenuEvent::Keyboard);
        QTEST(editor->NodeMenu()->isVisible(), "shown");
        // In the row that shows the menu, the popup is still open here and is closed before the
        // window goes away.
        editor->NodeMenu()->hide();
    }

    // The node menu opens over the selected caption alone, so a right click on another item must
    // move neither the selection nor the path field.
    void rightClickLeavesTheSelection() {
        editor->Click({"Family", "My"});
        const auto uncle = editor->Item({"Family", "Uncle"});
        QTest::mouseClick(editor->Tree()->viewport(), Qt::RightButton, {},
                          editor->CaptionCentre(uncle));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/My"));
    }

    void nodeMenuItems() {
        QMenu* menu = editor->NodeMenu();
        QStringList captions;
        // A separator has no caption to compare, so it is listed as "-". Comparing just the first
        // five entries leaves the commands after them free to change.
        for (QAction* item : menu->actions())
            captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        // The menu's own items come first; the structural commands follow them.
        QCOMPARE(captions.mid(0, 5),
                 (QStringList{"Copy", "Paste", "-", "Node Set Empty", "Erase Node"}));
        QVERIFY(menu->actions().at(2) == editor->MenuItem("N1"));
        // MenuItem finds actions by object name and gives null for an unknown one. The other tests
        // choose their commands by these names, so renaming an action breaks them.
        QVERIFY(editor->MenuItem("mniCopy") && editor->MenuItem("mniPaste") &&
                editor->MenuItem("mniNodeSetEmpty") && editor->MenuItem("mniEraseNode"));
    }

    void copyPutsTheNodesXmlOnTheClipboard() {
        // Text left by an earlier copy could make a command that does nothing look right, so the
        // clipboard starts with something else.
        EditorHarness::SetClipboard(QStringLiteral("old"));
        // An empty caption list means the top-level item. Its copy is the whole document, XML
        // declaration included, while an element's copy starts at its own tag.
        editor->Command({}, "mniCopy");
        QCOMPARE(EditorHarness::Clipboard(), editor->Source()->toPlainText());
        QVERIFY(EditorHarness::Clipboard().startsWith("<?xml"));
        editor->Command({"Family", "Father = 'Orvald'"}, "mniCopy");
        QCOMPARE(EditorHarness::Clipboard(), QStringLiteral("<Father>Orvald</Father>"));
        QVERIFY(!editor->window->isWindowModified());
    }

    // Paste takes the contents of the copied element, not its name: Mother stays Mother, loses the
    // text Sunnet and receives My's attributes and children. Her caption then has no value,
    // because she holds elements.
    void pasteFillsTheNodeFromTheClipboard() {
        editor->Command({"Family", "My"}, "mniCopy");
        editor->Command({"Family", "Mother = 'Sunnet'"}, "mniPaste");

        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother"}));
        QCOMPARE(editor->Source()->toPlainText(),
                 QStringLiteral("\t<Mother Name=\"Mouse\" Age=\"25\">\n"
                                "\t\t<Wife Age=\"23\">Cat</Wife>\n"
                                "\t\t<Child Age=\"1\">Mouse II</Child>\n"
                                "\t\t<Child Age=\"15\">Mickey Mouse</Child>\n"
                                "\t\t<Child Age=\"14\">Donald Duck</Child>\n"
                                "\t</Mother>"));
        // My must still be complete: the paste copies nodes and does not move them out of their
        // old place.
        editor->Click({"Family", "My"});
        QVERIFY(editor->Source()->toPlainText().startsWith("\t<My Name=\"Mouse\" Age=\"25\">"));
        QVERIFY(editor->window->isWindowModified());

        // A text element's XML gives its text.
        editor->Command({"Family", "Father = 'Orvald'"}, "mniCopy");
        editor->Command({"Family", "Uncle", "Wife = 'Brisa'"}, "mniPaste");
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Uncle", "Wife = 'Orvald'"}));
    }

    void pasteOfTextThatIsNotXmlChangesNothing_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("reason");
        // Text that does not parse is refused with the parser's reason and its place.
        QTest::newRow("plain text") << "Orvald"
                                    << "The clipboard was not pasted. Cannot parse XML text: "
                                       "text outside the root element at line 1, column 1";
        QTest::newRow("empty") << ""
                               << "The clipboard was not pasted. Cannot parse XML text: no root "
                                  "element";
        QTest::newRow("broken XML") << "<a>\n<b></a>"
                                    << "The clipboard was not pasted. Cannot parse XML text: "
                                       "start and end tags mismatch: \"b\" is closed by \"a\" "
                                       "at line 2, column 6";
        QTest::newRow("copied attribute") << "Name=\"Mouse\""
                                          << "The clipboard was not pasted. Cannot parse XML "
                                             "text: text outside the root element at line 1";
        QTest::newRow("comment alone") << "<!-- note -->"
                                       << "The clipboard was not pasted. Cannot parse XML text: "
                                          "no root element";
    }
    void pasteOfTextThatIsNotXmlChangesNothing() {
        QFETCH(QString, clipboard);
        QFETCH(QString, reason);
        const QString before = editor->DocumentXml();
        EditorHarness::SetClipboard(clipboard);
        editor->Command({"Family", "My"}, "mniPaste");

        QCOMPARE(editor->dialogs.errors.size(), 1);
        const QString error = editor->dialogs.errors.first();
        // Compared as a beginning, since a row may leave out the end of the message: the "copied
        // attribute" row stops after the line and omits the column.
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
    }

    void pasteIntoAnAttribute() {
        // A text element gives its text.
        editor->Command({"Family", "Father = 'Orvald'"}, "mniCopy");
        editor->Command({"Family", "My", "@Name = 'Mouse'"}, "mniPaste");
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My", "@Name = 'Orvald'"}));
        QCOMPARE(editor->dialogs.errors, QStringList{});

        // Attributes and elements do not fit into an attribute: the paste is refused before
        // the attribute is emptied, and says why.
        editor->Command({"Family", "My", "Wife = 'Cat'"}, "mniCopy");
        // The item is looked up by its caption, which contains the value, so after the first paste
        // it must be named with Orvald instead of Mouse.
        editor->Command({"Family", "My", "@Name = 'Orvald'"}, "mniPaste");
        // The whole list is compared: one entry means that the refusal was told once and that the
        // earlier paste added none.
        QCOMPARE(editor->dialogs.errors,
                 QStringList{"Cannot paste \"Wife\" onto \"/Family/My/@Name\": an attribute "
                             "takes only text, not attributes or elements"});
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My", "@Name = 'Orvald'"}));
        QVERIFY(editor->Item({"Family", "My", "Wife = 'Cat'"}));
    }

    // A refused edit shows why in an error box and leaves the document, and the window
    // unmodified; the fields then show what the refresh selects.
    void refusedEditsSayWhy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text"); // the value field, or the clipboard for a paste
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shownPath");
        // Shared by the path, value, paste, empty and erase rows: whichever command meets the bad
        // index, the same reason must reach the user.
        const QString invalidIndex =
            QStringLiteral("\"Child[abc]\": the index \"abc\" is not a whole number");
        // This message has two lines: the first says in Chinese that reading the node failed, the
        // second gives the reason. It is the case that tests the joining of lines for the status
        // bar.
        QTest::newRow("path: invalid index")
            << "path"
            << "/Family/My/Child[abc]"
            << "x"
            << "讀取 XML Node \"/Family/My/Child[abc]\" 時發生錯誤: \n" + invalidIndex << "/";
        QTest::newRow("path: predicate with blanks around =")
            << "path"
            << "/Family/My/Child[@Age = '7']"
            << "x"
            << "\"Child[@Age = '7']\": blanks stand around \"=\""
            << "/";
        // Family is the root already, so a missing Aunt at the top cannot be created the way a
        // missing element below Family is.
        QTest::newRow("path: second root element") << "path"
                                                   << "/Aunt"
                                                   << "x"
                                                   << "a document has one root element"
                                                   << "/";
        QTest::newRow("path: invalid name") << "path"
                                            << "/Family/bad name"
                                            << "x"
                                            << "\"bad name\" is not an XML name"
                                            << "/";
        // The path is valid and just the value is refused, so My stays selected. Where the path
        // itself cannot be read or created, the refresh falls back to "/".
        QTest::newRow("value: element with children")
            << "value"
            << "/Family/My"
            << "x"
            << "Cannot set the value of element \"My\": it holds element children"
            << "/Family/My";
        QTest::newRow("value: the document node") << "value"
                                                  << "/"
                                                  << "x"
                                                  << "\"/\" is the document itself, which holds "
                                                     "no value: the value was not set."
                                                  << "/";
        QTest::newRow("value: invalid index") << "value"
                                              << "/Family/My/Child[abc]/@Age"
                                              << "x" << invalidIndex << "/";
        QTest::newRow("paste: invalid index") << "paste"
                                              << "/Family/My/Child[abc]"
                                              << "<a/>" << invalidIndex << "/";
        QTest::newRow("paste: attribute") << "paste"
                                          << "/Family/My/@Name"
                                          << "<Wife Age=\"23\">Cat</Wife>"
                                          << "an attribute takes only text"
                                          << "/Family/My/@Name";
        QTest::newRow("empty: invalid index") << "empty"
                                              << "/Family/My/Child[abc]"
                                              << "" << invalidIndex << "/";
        QTest::newRow("erase: invalid index") << "erase"
                                              << "/Family/My/Child[abc]"
                                              << "" << invalidIndex << "/";
    }
    void refusedEditsSayWhy() {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Must come before the fields are filled, because it clicks the top-level item and that
        // click rewrites them.
        const QString before = editor->DocumentXml();
        if (command == "path") {
            editor->NodeText()->setText(text);
            editor->Enter(editor->XPath(), path);
        } else if (command == "value") {
            editor->XPath()->setText(path);
            editor->Enter(editor->NodeText(), text);
        } else {
            // The menu's commands act on the path field as typed.
            EditorHarness::SetClipboard(text);
            editor->XPath()->setText(path);
            const char* item = command == "paste"   ? "mniPaste"
                               : command == "empty" ? "mniNodeSetEmpty"
                                                    : "mniEraseNode";
            // Triggered directly rather than through Command, which would first click an item and
            // so replace the path typed above.
            editor->MenuItem(item)->trigger();
        }

        QCOMPARE(editor->dialogs.errors.size(), 1);
        const QString error = editor->dialogs.errors.first();
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(!error.contains('\r'), qPrintable(error));
        // The status bar says it too, on one line.
        QCOMPARE(editor->StatusMessage(), error.simplified());
        QTEST(editor->XPath()->text(), "shownPath");
        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
        // close() gives true when the window agrees to close. It comes after the document check,
        // which still needs the window open to click in it.
        QVERIFY(editor->window->close()); // nothing to save, nothing asked
        QCOMPARE(editor->dialogs.questions, QStringList{});
    }

    void editsThatChangeNothingLeaveTheWindowUnmodified() {
        // The values that are there already, and an erase that erases nothing.
        editor->XPath()->setText(QStringLiteral("/Family/Father"));
        editor->Enter(editor->NodeText(), QStringLiteral("Orvald"));
        editor->XPath()->setText(QStringLiteral("/Family/Uncle/@Age"));
        editor->Enter(editor->NodeText(), QStringLiteral("35"));
        // Erase Node keeps attributes, so this command must leave both the document and the
        // modified mark as they were.
        editor->Command({"Family", "My", "Wife = 'Cat'", "@Age = '23'"}, "mniEraseNode");
        QVERIFY(!editor->window->isWindowModified());
        QCOMPARE(editor->dialogs.errors, QStringList{});

        // The counterpart: emptying a value that was not empty is a change, which shows that the
        // mark does react in this same window.
        editor->Command({"Family", "My", "@Age = '25'"}, "mniNodeSetEmpty");
        QVERIFY(editor->window->isWindowModified());
    }

    void nodeSetEmpty() {
        // Emptying an element removes its children but keeps its attributes: Wife and the three
        // Child elements go, @Name and @Age stay.
        editor->Command({"Family", "My"}, "mniNodeSetEmpty");
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My"}));
        QCOMPARE(editor->Expand({"Family", "My"}), (QStringList{"@Name = 'Mouse'", "@Age = '25'"}));
        QVERIFY(editor->window->isWindowModified());

        // An attribute keeps its place and loses just its value, so its caption ends in = ''.
        editor->Command({"Family", "My", "@Age = '25'"}, "mniNodeSetEmpty");
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My", "@Age = ''"}));
        QCOMPARE(editor->NodeText()->text(), QString());

        // For the top-level item, emptying removes everything in the document. The item "/" itself
        // remains as the one row of the tree, without children, and this counts as no error.
        editor->Command({}, "mniNodeSetEmpty");
        QCOMPARE(editor->Tree()->model()->rowCount(), 1);
        QCOMPARE(editor->Top()->childCount(), 0);
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/"));
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void aRefusalStaysUntilTheNextCommand() {
        // Erasing an attribute is refused by a notice in the status bar, not by an error box.
        editor->Command({"Family", "My", "@Name = 'Mouse'"}, "mniEraseNode");
        const QString told = editor->StatusMessage();
        QVERIFY(told.startsWith("Erase Node removes elements"));
        // A menu's tip over the status bar, a click in the tree: the refusal is still there.
        QStatusTipEvent tip{QString()};
        QApplication::sendEvent(editor->window.get(), &tip);
        editor->Click({"Family", "Father = 'Orvald'"});
        QCOMPARE(editor->StatusMessage(), told);
        // The next command starts afresh.
        editor->Enter(editor->NodeText(), QStringLiteral("Orvo"));
        QCOMPARE(editor->StatusMessage(), QString());
    }

    void eraseNode_data() {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("shownPath");
        QTest::addColumn<QStringList>("itemsOfSelected");
        QTest::addColumn<bool>("changed"); // the window is marked modified only then
        QTest::addColumn<QString>("told"); // in the status bar, when nothing was erased
        // Namesakes are numbered anew after an erase: with Mickey Mouse gone, Donald Duck moves up
        // from Child[2] to Child[1]. The selection goes to the parent.
        QTest::newRow("namesake") << QStringList{"Family", "My", "Child[1] = 'Mickey Mouse'"}
                                  << QStringList{"Family", "My"} << "/Family/My"
                                  << QStringList{"@Name = 'Mouse'", "@Age = '25'", "Wife = 'Cat'",
                                                 "Child = 'Mouse II'", "Child[1] = 'Donald Duck'"}
                                  << true << "";
        // Nothing is erased, yet the selection still moves to the parent element, and the notice
        // names the attribute that was kept.
        QTest::newRow("attribute stays")
            << QStringList{"Family", "Uncle", "@Sex = 'Male'"} << QStringList{"Family", "Uncle"}
            << "/Family/Uncle" << QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'"}
            << false
            << "Erase Node removes elements and the other nodes of the tree, not attributes: "
               "\"/Family/Uncle/@Sex\" was kept. Node Set Empty empties its value.";
        QTest::newRow("document node stays")
            << QStringList{} << QStringList{} << "/" << QStringList{"xml", "Family"} << false
            << "The document node cannot be erased. Node Set Empty removes everything in it.";
        // The document element can be erased although the document node cannot; the xml item is
        // then the sole one left under "/".
        QTest::newRow("document element")
            << QStringList{"Family"} << QStringList{} << "/" << QStringList{"xml"} << true << "";
    }
    void eraseNode() {
        QFETCH(QStringList, item);
        QFETCH(bool, changed);
        editor->Command(item, "mniEraseNode");
        QCOMPARE(editor->window->isWindowModified(), changed);
        QTEST(editor->SelectedCaptions(), "selected");
        QTEST(editor->XPath()->text(), "shownPath");
        // Captions lists the items that the tree holds without expanding anything, so the refresh
        // must itself have opened the selected item, as the check after this one confirms.
        QTEST(EditorHarness::Captions(editor->Selected()), "itemsOfSelected");
        QVERIFY(editor->Selected()->isExpanded());
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QTEST(editor->StatusMessage(), "told");
    }

    void menuActsOnTheItemItWasOpenedOn() {
        // The keyboard moves the selection without showing the item in the fields; the menu,
        // opened over the selected item, acts on that item and not on the one shown before.
        editor->Click({"Family", "Father = 'Orvald'"});
        QTest::keyClick(editor->Tree(), Qt::Key_Down);
        // Command would not do here: its click would show the item in the fields and hide the
        // difference. The fields still tell of Father while Mother is selected, so Mother must be
        // the one to go.
        editor->ChooseFromMenu(editor->Selected(), "mniEraseNode");
        QCOMPARE(editor->Expand({"Family"}), (QStringList{"Father = 'Orvald'", "My", "Uncle"}));
    }

    void treeKeysActOnTheSelectedItem() {
        editor->Click({"Family", "Father = 'Orvald'"});
        QTest::keyClick(editor->Tree(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(EditorHarness::Clipboard(), QStringLiteral("<Father>Orvald</Father>"));

        // Father has no items below it, so Down reaches Mother, and the paste replaces her text
        // Sunnet with Orvald.
        QTest::keyClick(editor->Tree(), Qt::Key_Down);
        QTest::keyClick(editor->Tree(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother = 'Orvald'"}));

        // Relies on the paste having left Mother selected. After the erase the selection goes to
        // her parent, Family.
        QTest::keyClick(editor->Tree(), Qt::Key_Delete);
        QCOMPARE(editor->Expand({"Family"}), (QStringList{"Father = 'Orvald'", "My", "Uncle"}));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family"}));
    }

    void errorsAreShownAndTheWindowGoesOn() {
        // The folder does not exist inside the temporary one, so the file cannot be opened for
        // writing and the save must fail.
        editor->dialogs.saveAnswers.enqueue(editor->dir.filePath("missing-folder/out.xml"));
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        QCOMPARE(editor->dialogs.errors.size(), 1);
        QVERIFY2(editor->dialogs.errors.first().contains("missing-folder"),
                 qPrintable(editor->dialogs.errors.first()));
        // A failed save must not take over the new name: the field still shows the file that was
        // loaded.
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());

        // After the error the window must still obey: an ordinary path is followed and its value
        // shown.
        editor->Enter(editor->XPath(), QStringLiteral("/Family/Father"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Orvald"));
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so the output of moc has to be included after it for Q_OBJECT to link.
QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
