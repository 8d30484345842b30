// SPDX-License-Identifier: MIT
// Editing the document's shape where the user stands: insert, add an attribute, comment,
// rename, duplicate, move up and down, delete, and moving or copying items by drag and drop.
// Each command is one undo step that gives the file's bytes back.

#include "EditorTestSupport.h"
#include "XmlTreeModel.h"

#include <QMimeData>
#include <QUndoStack>

using treskel::XmlPlace;
using treskel::test::EditorHarness;

namespace {

// Runs the commands that change the document's structure, from the Edit menu, by key and by drag
// and drop, and checks the tree, the document text and the undo caption after each. The table of
// Command rows drives the main test: click the item, queue the answer, trigger the action,
// compare, then undo once and expect the text from before. Answers must be queued before the
// action runs, since prompts read them during the trigger; an empty queue acts as a cancelled
// prompt. Refused commands and drops must leave the document text and the modified flag untouched.
// Each row works in a window of its own.
struct Command {
    // Names the data row in the test's output.
    const char* what;
    QStringList item;        // the item the user stands on
    const char* action;      // triggered from the Edit menu
    // Null for a command that asks nothing; the test then queues no answer.
    const char* answer;      // typed into the prompt, if the command asks
    QStringList selected;    // the item selected afterwards
    QStringList familyItems; // Family's items afterwards
    // The whole caption of the Undo item. The path in it is the one the node had before the
    // command: renaming Mother to Mom still reads "/Family/Mother".
    const char* undoText;
    // Tabs and line breaks are part of the match, so a node added without the indent of its
    // neighbours fails.
    const char* written; // text the document then holds, laid out as the file is
};

// The items of Family as loaded, for rows that leave them alone. It must stay above kCommands,
// which copies it while the file's globals are initialized in order of definition.
const QStringList kFamily{"Father = 'Orvald'", "Mother = 'Sunnet'", "My", "Uncle"};

// Some results are less obvious. A comment is no item of the tree, so after inserting one the
// family items are unchanged and Mother stays selected. A duplicate goes right after its original,
// gets the index [1] and becomes the selected item. Adding an attribute selects it with an empty
// value. Moving Mother up and Father down lead to the same text but differ in the selection and
// the undo caption. Deleting selects the parent, as the item itself is gone.
const Command kCommands[] = {
    {"insert an element before",
     {"Family", "Mother = 'Sunnet'"},
     "actInsertBefore",
     "Aunt",
     {"Family", "Aunt"},
     {"Father = 'Orvald'", "Aunt", "Mother = 'Sunnet'", "My", "Uncle"},
     "Undo Insert Element Before /Family/Mother",
     "\t<Aunt />\n\t<Mother>"},
    {"insert an element after",
     {"Family", "Mother = 'Sunnet'"},
     "actInsertAfter",
     "Aunt",
     {"Family", "Aunt"},
     {"Father = 'Orvald'", "Mother = 'Sunnet'", "Aunt", "My", "Uncle"},
     "Undo Insert Element After /Family/Mother",
     "</Mother>\n\t<Aunt />\n"},
    {"insert an element as a child",
     {"Family", "Uncle"},
     "actInsertChild",
     "Son",
     {"Family", "Uncle", "Son"},
     kFamily,
     "Undo Insert Element Into /Family/Uncle",
     "\t\t<Wife>Brisa</Wife>\n\t\t<Son />\n\t</Uncle>"},
    {"add an attribute",
     {"Family", "Father = 'Orvald'"},
     "actAddAttribute",
     "Title",
     {"Family", "Father = 'Orvald'", "@Title = ''"},
     kFamily,
     "Undo Add Attribute to /Family/Father",
     "<Father Title=\"\">Orvald</Father>"},
    {"insert a comment",
     {"Family", "Mother = 'Sunnet'"},
     "actInsertComment",
     " the mother ",
     {"Family", "Mother = 'Sunnet'"},
     kFamily,
     "Undo Insert Comment at /Family/Mother",
     "\t<!-- the mother -->\n\t<Mother>"},
    {"rename an element",
     {"Family", "Mother = 'Sunnet'"},
     "actRename",
     "Mom",
     {"Family", "Mom = 'Sunnet'"},
     {"Father = 'Orvald'", "Mom = 'Sunnet'", "My", "Uncle"},
     "Undo Rename /Family/Mother",
     "\t<Mom>Sunnet</Mom>\n"},
    {"rename an attribute",
     {"Family", "Uncle", "@Age = '35'"},
     "actRename",
     "Years",
     {"Family", "Uncle", "@Years = '35'"},
     kFamily,
     "Undo Rename /Family/Uncle/@Age",
     "<Uncle Years=\"35\" Sex=\"Male\">"},
    {"duplicate",
     {"Family", "Mother = 'Sunnet'"},
     "actDuplicate",
     nullptr,
     {"Family", "Mother[1] = 'Sunnet'"},
     {"Father = 'Orvald'", "Mother = 'Sunnet'", "Mother[1] = 'Sunnet'", "My", "Uncle"},
     "Undo Duplicate /Family/Mother",
     "\t<Mother>Sunnet</Mother>\n\t<Mother>Sunnet</Mother>\n"},
    {"move up",
     {"Family", "Mother = 'Sunnet'"},
     "actMoveUp",
     nullptr,
     {"Family", "Mother = 'Sunnet'"},
     {"Mother = 'Sunnet'", "Father = 'Orvald'", "My", "Uncle"},
     "Undo Move Up /Family/Mother",
     "<Family>\n\t<Mother>Sunnet</Mother>\n\t<Father>"},
    {"move down",
     {"Family", "Father = 'Orvald'"},
     "actMoveDown",
     nullptr,
     {"Family", "Father = 'Orvald'"},
     {"Mother = 'Sunnet'", "Father = 'Orvald'", "My", "Uncle"},
     "Undo Move Down /Family/Father",
     "<Family>\n\t<Mother>Sunnet</Mother>\n\t<Father>"},
    {"delete",
     {"Family", "Mother = 'Sunnet'"},
     "actDelete",
     nullptr,
     {"Family"},
     {"Father = 'Orvald'", "My", "Uncle"},
     "Undo Erase /Family/Mother",
     "</Father>\n\t<My "},
};

} // namespace

class StructureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    // Finds the action anew on each call, because each row has its own window. Its caption names
    // the step that the next trigger would take back.
    QAction* Undo() const { return editor->MenuItem("actUndo"); }

    // Drops the item at from onto the item at to: near its top edge, its middle or its bottom
    // edge, with Ctrl or without, as a drag in the tree ends.
    void DragAndDrop(const QStringList& from, const QStringList& to, XmlPlace place,
                     bool copy) const {
        auto* tree = editor->Tree();
        const auto source = editor->Reveal(from);
        // Both items are revealed before any position is read: revealing can expand branches and
        // move rows, and an item in a closed branch has no rectangle.
        const auto target = editor->Reveal(to);
        // The model makes the same data a real drag would carry. The caller owns it, and the
        // events below keep only a pointer, so it has to outlive them.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({source.index}));
        // The model gives no data for an item that cannot be dragged. A failed check in this
        // helper leaves the helper only; the calling test goes on.
        QVERIFY(data);
        // visualRect() counts in viewport coordinates, which is why the events go to the viewport
        // and not to the tree.
        const QRect row = tree->visualRect(target.index);
        // One pixel inside an edge means before or after, the middle means inside. For a row with
        // top 40 and bottom 59 the three heights are 41, 58 and 49.
        const QPoint at(row.center().x(), place == XmlPlace::Before  ? row.top() + 1
                                          : place == XmlPlace::After ? row.bottom() - 1
                                                                     : row.center().y());
        // Ctrl and the copy action go together, as they do when a user holds the key during a
        // drag.
        const Qt::DropAction action = copy ? Qt::CopyAction : Qt::MoveAction;
        const Qt::KeyboardModifiers keys = copy ? Qt::ControlModifier : Qt::NoModifier;
        // Enter, move and drop follow each other as in a real drag. A view has to accept the drag
        // on entry before the later events make sense.
        QDragEnterEvent enter(at, action, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, action, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(at, action, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(tree->viewport(), &drop);
        // This holds for drops the document cannot take as well: the tree accepts the drop, and
        // the refusal follows as an error when the edit is tried.
        QVERIFY(drop.isAccepted());
        QCoreApplication::processEvents(); // the edit waits until the drag has ended
    }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    void cleanup() { editor.reset(); }

    void everyCommandIsOneStepWhereTheUserStands_data() {
        // The column holds just the index into kCommands, and the test reads the row from the
        // table itself.
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kCommands)); ++row)
            QTest::newRow(kCommands[row].what) << row;
    }
    void everyCommandIsOneStepWhereTheUserStands() {
        QFETCH(int, row);
        const Command& command = kCommands[row];
        const QString before = editor->DocumentXml();
        editor->Click(command.item);
        // Nothing is queued for commands without a prompt, so one that asked unexpectedly would
        // count as cancelled and fail the checks below.
        if (command.answer)
            editor->dialogs.textAnswers.enqueue(QString::fromUtf8(command.answer));
        editor->MenuItem(command.action)->trigger();

        // Errors are checked first, so a refused command fails with its message and not with a
        // puzzling difference in the tree.
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QCOMPARE(editor->SelectedCaptions(), command.selected);
        QCOMPARE(editor->Expand({"Family"}), command.familyItems);
        QVERIFY2(editor->DocumentXml().contains(QString::fromUtf8(command.written)),
                 qPrintable(editor->DocumentXml()));
        QCOMPARE(Undo()->text(), QString::fromUtf8(command.undoText));
        // A single trigger has to restore the text exactly. A command recorded as two steps would
        // be only half undone here.
        Undo()->trigger();
        QCOMPARE(editor->DocumentXml(), before);
        // Back at the loaded state the document counts as unmodified again, as if the command had
        // never run.
        QVERIFY(!editor->window->isWindowModified());
    }

    // The keys work in the tree, on the selected item; in a text field they stay the field's.
    void keysInTheTree_data() {
        // Key and modifiers are stored as int and cast back in the test. The answer stays empty
        // for keys whose command asks nothing.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("familyItems");
        // A child makes the text element one of mixed content.
        QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier) << "Kid"
                                << QStringList{"Father = 'Orvald'", "Mother", "My", "Uncle"};
        // With Alt the new element becomes the next sibling of Mother; without it, as in the row
        // above, it becomes her child.
        QTest::newRow("Alt+Insert")
            << int(Qt::Key_Insert) << int(Qt::AltModifier) << "Aunt"
            << QStringList{"Father = 'Orvald'", "Mother = 'Sunnet'", "Aunt", "My", "Uncle"};
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << "Mom"
                            << QStringList{"Father = 'Orvald'", "Mom = 'Sunnet'", "My", "Uncle"};
        // The copy is named Mother[1] while the original keeps its caption, since the first of
        // equal names carries no index.
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << ""
                                << QStringList{"Father = 'Orvald'", "Mother = 'Sunnet'",
                                               "Mother[1] = 'Sunnet'", "My", "Uncle"};
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << ""
                                << QStringList{"Mother = 'Sunnet'", "Father = 'Orvald'", "My",
                                               "Uncle"};
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << ""
                                  << QStringList{"Father = 'Orvald'", "My", "Mother = 'Sunnet'",
                                                 "Uncle"};
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << ""
                                << QStringList{"Father = 'Orvald'", "My", "Uncle"};
    }
    void keysInTheTree() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, answer);
        editor->Click({"Family", "Mother = 'Sunnet'"});
        // Queued in every row, even when empty. A command without a prompt leaves it in the queue,
        // which is why the queue is cleared further down.
        editor->dialogs.textAnswers.enqueue(answer);
        QTest::keyClick(editor->Tree(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(editor->Expand({"Family"}), "familyItems");
        QCOMPARE(editor->dialogs.errors, QStringList{});

        // The same key in the value field edits the field only.
        Undo()->trigger();
        const QString before = editor->DocumentXml();
        // Removes an answer that a command without a prompt did not take.
        editor->dialogs.textAnswers.clear();
        editor->NodeText()->setFocus();
        QTest::keyClick(editor->NodeText(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Deleting or typing in the field may change what the field shows, but the document
        // changes only once the field is entered.
        QCOMPARE(editor->DocumentXml(), before);
    }

    void refusalsSayWhy_data() {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error"); // in a box and the status bar
        QTest::addColumn<QString>("told");  // in the status bar only
        QTest::newRow("a second root element") << QStringList{"Family"} << "actInsertAfter"
                                               << "Other"
                                               << "a document has one root element"
                                               << "";
        QTest::newRow("a name that is no XML name")
            << QStringList{"Family", "Uncle"} << "actInsertChild"
            << "two words"
            << "\"two words\" is not a valid XML element name"
            << "";
        QTest::newRow("an attribute's name, typed as a path")
            << QStringList{"Family", "Uncle"} << "actAddAttribute"
            << "../@Age"
            << "\"../@Age\" is not an XML name."
            << "";
        QTest::newRow("an attribute the element has")
            << QStringList{"Family", "Uncle", "@Sex = 'Male'"} << "actAddAttribute"
            << "Age"
            << "\"/Family/Uncle\" has an attribute \"Age\" already."
            << "";
        QTest::newRow("a comment that would end early")
            << QStringList{"Family", "Uncle"} << "actInsertComment"
            << "a -- b"
            << "--"
            << "";
        QTest::newRow("the first moved up")
            << QStringList{"Family", "Father = 'Orvald'"} << "actMoveUp"
            << ""
            << ""
            << "\"/Family/Father\" is the first of its siblings already.";
        QTest::newRow("the last moved down")
            << QStringList{"Family", "Uncle"} << "actMoveDown"
            << ""
            << ""
            << "\"/Family/Uncle\" is the last of its siblings already.";
        QTest::newRow("an attribute moved")
            << QStringList{"Family", "Uncle", "@Sex = 'Male'"} << "actMoveDown"
            << ""
            << ""
            << "Move Up and Move Down move elements and instructions among their siblings: "
               "\"/Family/Uncle/@Sex\" stays where it is.";
        QTest::newRow("a prompt cancelled") << QStringList{"Family", "Uncle"} << "actRename"
                                            << ""
                                            << ""
                                            << "";
    }
    void refusalsSayWhy() {
        QFETCH(QStringList, item);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(QString, told);
        const QString before = editor->DocumentXml();
        editor->Click(item);
        if (!answer.isEmpty())
            editor->dialogs.textAnswers.enqueue(answer);
        editor->MenuItem(action.toLatin1().constData())->trigger();

        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
        QVERIFY(!Undo()->isEnabled());
        if (error.isEmpty()) {
            QCOMPARE(editor->dialogs.errors, QStringList{});
            QCOMPARE(editor->StatusMessage(), told);
        } else {
            QCOMPARE(editor->dialogs.errors.size(), 1);
            QVERIFY2(editor->dialogs.errors.first().contains(error),
                     qPrintable(editor->dialogs.errors.first()));
            QVERIFY(editor->StatusMessage().contains(error));
        }
    }

    void theRenamePromptOffersTheName() {
        editor->Click({"Family", "Uncle", "@Sex = 'Male'"});
        // With no answer queued the prompt is cancelled, but the request with its preset text is
        // recorded all the same.
        editor->MenuItem("actRename")->trigger();
        QCOMPARE(editor->dialogs.textRequests.size(), 1);
        // The preset is the bare name without the "@" that the tree and the paths put before an
        // attribute.
        QCOMPARE(editor->dialogs.textRequests.first().preset, QStringLiteral("Sex"));
    }

    void theNodeMenuOffersTheCommandsAfterItsOwn() {
        QStringList captions;
        // The ampersands are kept here, so the list pins the mnemonic letters as well as the
        // captions and their order.
        for (QAction* item : editor->NodeMenu()->actions())
            captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(captions,
                 (QStringList{"Copy", "Paste", "-", "Node Set Empty", "Erase Node", "-",
                              "Insert Element &Before…", "Insert Element &After…",
                              "Insert Element as &Child…", "Add A&ttribute…", "Insert Co&mment…",
                              "Re&name…", "D&uplicate", "Move &Up", "Move &Down"}));
    }

    void dragAndDropMovesOrCopies_data() {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        // The place is stored as int and cast back to XmlPlace in the test.
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("familyItems");
        QTest::addColumn<QStringList>("uncleItems");
        QTest::addColumn<QString>("undoText");
        // Uncle is the last child and lands before Father, the first, with its attributes and its
        // Wife unchanged.
        QTest::newRow("before a sibling")
            << QStringList{"Family", "Uncle"} << QStringList{"Family", "Father = 'Orvald'"}
            << int(XmlPlace::Before) << false
            << QStringList{"Uncle", "Father = 'Orvald'", "Mother = 'Sunnet'", "My"}
            << QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'"}
            << "Undo Move /Family/Uncle";
        // The target counts as it stands once Father has left: he ends up between My and Uncle.
        QTest::newRow("after a sibling")
            << QStringList{"Family", "Father = 'Orvald'"} << QStringList{"Family", "My"}
            << int(XmlPlace::After) << false
            << QStringList{"Mother = 'Sunnet'", "My", "Father = 'Orvald'", "Uncle"}
            << QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'"}
            << "Undo Move /Family/Father";
        // Dropping on the middle of an element appends the node as its last child, so Mother comes
        // after Wife.
        QTest::newRow("into another element")
            << QStringList{"Family", "Mother = 'Sunnet'"} << QStringList{"Family", "Uncle"}
            << int(XmlPlace::Inside) << false << QStringList{"Father = 'Orvald'", "My", "Uncle"}
            << QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'", "Mother = 'Sunnet'"}
            << "Undo Move /Family/Mother";
        // The same drop with Ctrl leaves Mother where she was, so Family is unchanged while Uncle
        // gets a second Mother, and the caption says Copy.
        QTest::newRow("copied with Ctrl")
            << QStringList{"Family", "Mother = 'Sunnet'"} << QStringList{"Family", "Uncle"}
            << int(XmlPlace::Inside) << true << kFamily
            << QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'", "Mother = 'Sunnet'"}
            << "Undo Copy /Family/Mother";
    }
    void dragAndDropMovesOrCopies() {
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(int, place);
        QFETCH(bool, copy);
        const QString before = editor->DocumentXml();
        DragAndDrop(from, to, XmlPlace(place), copy);
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QTEST(editor->Expand({"Family"}), "familyItems");
        // The place inside Uncle is checked too, since the list of Family's items cannot show
        // where a dropped node landed in him.
        QTEST(editor->Expand({"Family", "Uncle"}), "uncleItems");
        QTEST(Undo()->text(), "undoText");
        // A move takes the node out of one place and puts it into another. One undo has to reverse
        // both.
        Undo()->trigger();
        QCOMPARE(editor->DocumentXml(), before);
    }

    void dropsTheDocumentCannotTakeAreRefused_data() {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("reason");
        // Below the root's bottom edge the node would become a second root element.
        QTest::newRow("beside the root element")
            << QStringList{"Family", "Uncle"} << QStringList{"Family"} << int(XmlPlace::After)
            << "a document has one root element";
        // An attribute holds text only and cannot take an element as a child.
        QTest::newRow("onto an attribute") << QStringList{"Family", "Mother = 'Sunnet'"}
                                           << QStringList{"Family", "Uncle", "@Age = '35'"}
                                           << int(XmlPlace::Inside) << "attribute";
        // Wife is a child of My. Moving My into her would put the node inside its own subtree and
        // cut both off from the document.
        QTest::newRow("into itself")
            << QStringList{"Family", "My"} << QStringList{"Family", "My", "Wife = 'Cat'"}
            << int(XmlPlace::Inside) << "itself";
    }
    void dropsTheDocumentCannotTakeAreRefused() {
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(int, place);
        QFETCH(QString, reason);
        const QString before = editor->DocumentXml();
        DragAndDrop(from, to, XmlPlace(place), false);
        // Exactly one box: the drop is refused once and not tried again.
        QCOMPARE(editor->dialogs.errors.size(), 1);
        QVERIFY2(editor->dialogs.errors.first().contains(reason),
                 qPrintable(editor->dialogs.errors.first()));
        // The dragged node is still in its old place, so a refused move has not already removed
        // it.
        QCOMPARE(editor->DocumentXml(), before);
        QVERIFY(!editor->window->isWindowModified());
    }

    void aFileDroppedOnTheTreeStillOpens() {
        const QString dropped = editor->dir.filePath(QStringLiteral("dropped.xml"));
        treskel::test::WriteFile(dropped, "<Dropped/>");
        QMimeData data;
        // The data holds a file URL and nothing of the tree's own drag format, so the tree must
        // tell the two kinds of drop apart.
        data.setUrls({QUrl::fromLocalFile(dropped)});
        QWidget* viewport = editor->Tree()->viewport();
        const QPoint centre = viewport->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // Waits and compares repeatedly, because the file may be opened only after the drop event
        // has returned.
        QTRY_COMPARE(editor->FileName()->text(), dropped);
    }
};

QTEST_MAIN(StructureTest)
#include "StructureTest.moc"
