// SPDX-License-Identifier: MIT
// Undo and redo: every command of the window is one step, the keys work where the user
// pressed them, the modified marker follows the steps, and an undone file saves as it was.

#include "EditorTestSupport.h"

#include <QUndoStack>

using treskel::test::EditorHarness;

namespace {

// A file with a layout of its own, which a save writes again only if nothing changed.
const QByteArray kFile = "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                         "<!-- kept as it is -->\r\n"
                         "<Family  note = 'x'>\r\n"
                         "    <Father>Orvald</Father>\r\n"
                         "\r\n"
                         "    <My Age=\"12\"><Child>Bo</Child>\r\n"
                         "        <Child>Di</Child>\r\n"
                         "    </My>\r\n"
                         "</Family>";

// One row of the table that everyCommandIsOneStep runs through. contextAfter and made belong
// together: the test reads made whenever contextAfter is set, and a null made would turn into an
// empty text that any document contains. Rows that leave both null skip these checks.
struct Command {
    const char* what;
    std::function<void(EditorHarness&)> run; // leaves the focus where the user worked
    const char* undoText;
    // For a command typed with a relative path that holds "//": the context it leaves, and text
    // the document then holds where the path pointed. The context was /Family before it.
    const char* contextAfter = nullptr;
    const char* made = nullptr;
};

// Moves the context to /Family, then types a path relative to it without pressing Enter.
void TypeRelativePath(EditorHarness& editor, const QString& path) {
    // The part before "//" becomes the context, so this sets it to /Family. A later "My//Child[1]"
    // then means /Family/My/Child[1] and moves the context on to /Family/My.
    editor.Enter(editor.XPath(), QStringLiteral("/Family//"));
    // Setting the text presses no key, so the path is still unexpanded when the command under test
    // reads it.
    editor.XPath()->setText(path);
}

// The test refers to these rows by their index and names its data rows after the first field, so a
// new command needs just an entry here.
const Command kCommands[] = {
    {"a value, Enter in the value field",
     [](EditorHarness& editor) {
         editor.Click({"Family", "Father = 'Orvald'"});
         editor.Enter(editor.NodeText(), QStringLiteral("Orvo"));
     },
     "Undo Set /Family/Father"},
    {"an attribute, Enter in the value field",
     [](EditorHarness& editor) {
         editor.Click({"Family", "My", "@Age = '12'"});
         editor.Enter(editor.NodeText(), QStringLiteral("13"));
     },
     "Undo Set /Family/My/@Age"},
    {"a mistyped index creates many elements, Enter in the path field",
     [](EditorHarness& editor) {
         // The value goes in first, because Enter in the path field writes it to the element that
         // the path creates. My holds only Child and Child[1], so index 500 lies far past the end;
         // whatever is made on the way must be one step.
         editor.NodeText()->setText(QStringLiteral("x"));
         editor.Enter(editor.XPath(), QStringLiteral("/Family/My/Child[500]"));
     },
     "Undo Set /Family/My/Child[500]"},
    {"paste from the node menu",
     [](EditorHarness& editor) {
         // The pasted element mixes text, an element and a comment, so undo and redo have to bring
         // back more than a plain value.
         EditorHarness::SetClipboard(QStringLiteral("<My>a <b>b</b><!--c--></My>"));
         editor.Command({"Family", "My"}, "mniPaste");
     },
     "Undo Paste into /Family/My"},
    {"empty from the node menu",
     [](EditorHarness& editor) {
         editor.Command({"Family", "My"}, "mniNodeSetEmpty");
     },
     "Undo Empty /Family/My"},
    {"erase the root element from the node menu",
     [](EditorHarness& editor) { editor.Command({"Family"}, "mniEraseNode"); },
     "Undo Erase /Family"},
    {"apply the source pane with Ctrl+Return",
     [](EditorHarness& editor) {
         // The click makes /Family/My the node that the source pane applies to, so it has to come
         // before the new text.
         editor.Click({"Family", "My"});
         editor.Source()->setFocus();
         // Setting the whole text also clears the pane's own undo history. Ctrl+Z in the pane then
         // finds no typing to take back and reaches the document's step.
         editor.Source()->setPlainText(QStringLiteral("<My><Kid/></My>"));
         QTest::keyClick(editor.Source(), Qt::Key_Return, Qt::ControlModifier);
     },
     "Undo Apply Source to /Family/My"},
    // Each command expands a relative path once: the step, its name and the context agree.
    {"a value at a relative path, Enter in the value field",
     [](EditorHarness& editor) {
         // Child[1] is the second Child, the one holding Di; it becomes Dee.
         TypeRelativePath(editor, QStringLiteral("My//Child[1]"));
         editor.Enter(editor.NodeText(), QStringLiteral("Dee"));
     },
     "Undo Set /Family/My/Child[1]", "context: /Family/My", "<Child>Dee</Child>"},
    {"a new element at a relative path, Enter in the path field",
     [](EditorHarness& editor) {
         TypeRelativePath(editor, QStringLiteral("My//Son"));
         editor.NodeText()->setText(QStringLiteral("x"));
         // Enters the text the field already has, which amounts to pressing Enter on the relative
         // path.
         editor.Enter(editor.XPath(), editor.XPath()->text());
     },
     "Undo Set /Family/My/Son", "context: /Family/My", "<Son>x</Son>"},
    {"paste at a relative path",
     [](EditorHarness& editor) {
         EditorHarness::SetClipboard(QStringLiteral("<Child>Pasted</Child>"));
         TypeRelativePath(editor, QStringLiteral("My//Child[1]"));
         // Triggers the action directly: clicking an item first would replace the typed path with
         // that item's own.
         editor.MenuItem("mniPaste")->trigger();
     },
     "Undo Paste into /Family/My/Child[1]", "context: /Family/My", "<Child>Pasted</Child>"},
    {"empty at a relative path",
     [](EditorHarness& editor) {
         // The expected text shows Bo untouched and the second Child still there but without its
         // text.
         TypeRelativePath(editor, QStringLiteral("My//Child[1]"));
         editor.MenuItem("mniNodeSetEmpty")->trigger();
     },
     "Undo Empty /Family/My/Child[1]", "context: /Family/My",
     "<Child>Bo</Child>\n        <Child></Child>"},
    {"erase at a relative path",
     [](EditorHarness& editor) {
         // In the expected text the closing tag of My follows Bo directly, so the erased element
         // leaves no blank line behind.
         TypeRelativePath(editor, QStringLiteral("My//Child[1]"));
         editor.MenuItem("mniEraseNode")->trigger();
     },
     "Undo Erase /Family/My/Child[1]", "context: /Family/My", "<Child>Bo</Child>\n    </My>"},
    {"apply the source pane at a relative path",
     [](EditorHarness& editor) {
         // Without an index the path means the first Child, so Bo is replaced here and not Di.
         TypeRelativePath(editor, QStringLiteral("My//Child"));
         editor.Source()->setFocus();
         editor.Source()->setPlainText(QStringLiteral("<Child>Applied</Child>"));
         QTest::keyClick(editor.Source(), Qt::Key_Return, Qt::ControlModifier);
     },
     "Undo Apply Source to /Family/My/Child", "context: /Family/My", "<Child>Applied</Child>"},
};

// Sends the key to whichever widget has the focus, as a user's key press would go. Some widget
// must have it, which is why the commands above leave the focus where they worked.
void PressInFocus(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;
    // Both the load in init and Save use this path, so a save writes over the loaded file.
    QString fileName;

    QAction* Undo() const { return editor->MenuItem("actUndo"); }
    QAction* Redo() const { return editor->MenuItem("actRedo"); }
    bool Modified() const { return editor->window->isWindowModified(); }
    // The answer is queued before the click, since the file name is asked for while the click is
    // being handled.
    void Save() const {
        editor->dialogs.saveAnswers.enqueue(fileName);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
    }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        fileName = editor->dir.filePath(QStringLiteral("family.xml"));
        // The harness brings its own directory, so the file is written anew for each run and an
        // earlier save cannot change what is loaded.
        treskel::test::WriteFile(fileName, kFile);
        editor->Load(fileName);
    }
    void cleanup() { editor.reset(); }

    // The column holds the index and not the Command, which would need registering as a metatype
    // to be test data.
    void everyCommandIsOneStep_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kCommands)); ++row)
            QTest::newRow(kCommands[row].what) << row;
    }
    // Takes each command through undo, redo by both keys and a last undo, comparing the document
    // and the context at each stage, then saves. The undo action must be disabled at the start and
    // after the first undo: together these show that the command made exactly one step.
    void everyCommandIsOneStep() {
        QFETCH(int, row);
        const Command& command = kCommands[row];
        const QString before = editor->DocumentXml();
        QVERIFY(!Undo()->isEnabled());

        command.run(*editor);
        QVERIFY(Modified());
        QCOMPARE(Undo()->text(), QString::fromLatin1(command.undoText));
        QVERIFY(editor->dialogs.errors.isEmpty());
        if (command.contextAfter) {
            QCOMPARE(editor->Context(), QString::fromLatin1(command.contextAfter));
            QVERIFY2(editor->DocumentXml().contains(QString::fromLatin1(command.made)),
                     qPrintable(editor->DocumentXml()));
        }
        // Read before the undo, so that the redo can be checked to restore the context also for
        // commands without an expected one.
        const QString contextAfter = editor->Context();
        // Ctrl+Z where the command was given takes the whole command back at once, with the
        // context it moved.
        PressInFocus(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!Modified());
        QVERIFY(!Undo()->isEnabled());
        QCOMPARE(editor->DocumentXml(), before);
        if (command.contextAfter)
            QCOMPARE(editor->Context(), QStringLiteral("context: /Family"));

        // Both redo keys make it again; undo once more, and a save writes the file unchanged.
        PressInFocus(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(Modified());
        const QString after = editor->DocumentXml();
        // A command that changed nothing would pass the comparisons of undo and redo, so the two
        // states have to differ.
        QVERIFY(after != before);
        QCOMPARE(editor->Context(), contextAfter);
        // Undo, then redo with Ctrl+Shift+Z must give the same document as Ctrl+Y did; the undo
        // after that returns to the loaded state for the save.
        PressInFocus(Qt::Key_Z, Qt::ControlModifier);
        PressInFocus(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->DocumentXml(), after);
        PressInFocus(Qt::Key_Z, Qt::ControlModifier);
        Save();
        // Compares bytes: the single quotes, the double space, the blank line and the CRLF line
        // ends of kFile must all come back.
        QCOMPARE(treskel::test::ReadFile(fileName), kFile);
    }

    void typingInAFieldIsUndoneBeforeTheDocument() {
        editor->Click({"Family", "Father = 'Orvald'"});
        editor->Enter(editor->NodeText(), QStringLiteral("Orvo"));
        // New typing, not yet entered, is the field's own to take back first.
        QTest::keyClicks(editor->NodeText(), QStringLiteral("xyz"));
        // The first Ctrl+Z takes "xyz" away as one piece and leaves the document modified. The
        // second finds nothing more typed in the field and undoes the step that set Orvo.
        QTest::keyClick(editor->NodeText(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Orvo"));
        QVERIFY(Modified());
        QTest::keyClick(editor->NodeText(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!Modified());
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Orvald"));
        QVERIFY(editor->Item({"Family", "Father = 'Orvald'"}));
    }

    // The saves and steps run like this: A is step 1 and is saved, B is step 2. Undo returns to 1,
    // unmodified; another undo goes to 0, modified, since the file holds A; redo gives 1 again,
    // unmodified, with B still open to redo.
    void theModifiedMarkerFollowsTheSavedStep() {
        editor->Click({"Family", "Father = 'Orvald'"});
        editor->Enter(editor->NodeText(), QStringLiteral("A"));
        Save();
        QVERIFY(!Modified());
        editor->Enter(editor->NodeText(), QStringLiteral("B"));
        QVERIFY(Modified());
        Undo()->trigger();
        QVERIFY(!Modified()); // back at the saved step
        Undo()->trigger();
        QVERIFY(Modified()); // before it
        Redo()->trigger();
        QVERIFY(!Modified());
        QVERIFY(Redo()->isEnabled());

        // A load starts again: the steps of the other document are gone.
        editor->Load(fileName);
        QVERIFY(!Modified());
        QVERIFY(!Undo()->isEnabled());
        QVERIFY(!Redo()->isEnabled());
    }

    // An erase moves the path field to the parent, as the node is gone. Undo brings back the path
    // and the selection along with the node, and redo moves to the parent again.
    void undoingAnEraseShowsTheNodeAgain() {
        editor->Command({"Family", "My"}, "mniEraseNode");
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family"));
        Undo()->trigger();
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/My"));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My"}));
        Redo()->trigger();
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family"));
        QVERIFY(!editor->Item({"Family", "My"}));
    }

    void editsThatChangeNothingAreNoSteps() {
        editor->Click({"Family", "Father = 'Orvald'"});
        editor->Enter(editor->NodeText(), QStringLiteral("Orvald"));
        // My exists, so Enter in the path field just goes there. The value field still holds
        // Orvald from Father at that moment, and it must not be written into My.
        editor->Enter(editor->XPath(), QStringLiteral("/Family/My"));
        QVERIFY(!Undo()->isEnabled());
        QVERIFY(!Modified());
    }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
