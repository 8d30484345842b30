// SPDX-License-Identifier: MIT
// Find: what matches, in which order from the selected item, wrapping, the keys, how a match
// is shown, and a long search with its progress and Cancel.

#include "EditorTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>

using treskel::test::EditorHarness;

class FindTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    treskel::editor::TFindDialog* Dialog() const { return editor->FindDialog(); }
    QLineEdit* FindText() const { return Dialog()->findChild<QLineEdit*>("edFindText"); }
    QString Status() const { return Dialog()->findChild<QLabel*>("lblFindStatus")->text(); }
    QWidget* DialogPart(const char* name) const { return Dialog()->findChild<QWidget*>(name); }

    // Selects the item of a path as a refresh does.
    void Select(const QString& path) const {
        // Setting the text alone leaves the selection where it was; F5 makes the tree follow the
        // path.
        editor->XPath()->setText(path);
        QTest::keyClick(editor->window.get(), Qt::Key_F5);
    }
    // Sets the text to find and looks for the next or previous match with the buttons.
    void Find(const QString& text, bool matchCase, bool backward) const {
        // The field and the box are set before the click because the button starts the search at
        // once with what they hold.
        FindText()->setText(text);
        Dialog()->findChild<QCheckBox*>("cbMatchCase")->setChecked(matchCase);
        QTest::mouseClick(DialogPart(backward ? "btnFindPrevious" : "btnFindNext"), Qt::LeftButton);
    }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    void cleanup() { editor.reset(); }

    void findsNamesValuesAndText_data() {
        QTest::addColumn<QByteArray>("document"); // none: the family
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QString>("found"); // the path field afterwards
        QTest::addColumn<QString>("status");
        const QString wrappedAtEnd =
            QStringLiteral("Passed the end of the document: continued from the start.");
        const QString wrappedAtStart =
            QStringLiteral("Passed the start of the document: continued from the end.");
        QTest::newRow("attribute value, any case")
            << QByteArray() << "/"
            << "mouse" << false << false << "/Family/My/@Name"
            << "";
        QTest::newRow("text, after the selected item")
            << QByteArray() << "/Family/My/@Name"
            << "mouse" << false << false << "/Family/My/Child"
            << "";
        QTest::newRow("element name") << QByteArray() << "/"
                                      << "UNCLE" << false << false << "/Family/Uncle"
                                      << "";
        QTest::newRow("attribute name") << QByteArray() << "/Family/My"
                                        << "age" << false << false << "/Family/My/@Age"
                                        << "";
        QTest::newRow("declaration") << QByteArray() << "/"
                                     << "standalone" << false << false << "/xml/@standalone"
                                     << "";
        QTest::newRow("match case") << QByteArray() << "/"
                                    << "Mouse" << true << false << "/Family/My/@Name"
                                    << "";
        QTest::newRow("match case, nothing") << QByteArray() << "/Family/Father"
                                             << "mouse" << true << false << "/Family/Father"
                                             << "No match for \"mouse\"";
        QTest::newRow("nothing") << QByteArray() << "/Family/My"
                                 << "xyz" << false << false << "/Family/My"
                                 << "No match for \"xyz\"";
        QTest::newRow("backward") << QByteArray() << "/Family/Uncle"
                                  << "child" << false << true << "/Family/My/Child[2]"
                                  << "";
        QTest::newRow("backward, the attribute before")
            << QByteArray("<a x='m' y='m' z='m'/>") << "/a/@z"
            << "m" << false << true << "/a/@y"
            << "";
        QTest::newRow("backward, from the first attribute to its element")
            << QByteArray("<m x='m' y='m'/>") << "/m/@x"
            << "m" << false << true << "/m"
            << "";
        QTest::newRow("wraps at the end")
            << QByteArray() << "/Family/Uncle/Wife"
            << "father" << false << false << "/Family/Father" << wrappedAtEnd;
        QTest::newRow("wraps at the start")
            << QByteArray() << "/Family/Father"
            << "brisa" << false << true << "/Family/Uncle/Wife" << wrappedAtStart;
        QTest::newRow("the selected item is the only match")
            << QByteArray() << "/Family/Father"
            << "orvald" << false << false << "/Family/Father" << wrappedAtEnd;
        QTest::newRow("comments are not searched")
            << QByteArray("<a><!-- note --><b>x</b></a>") << "/"
            << "note" << false << false << "/"
            << "No match for \"note\"";
        QTest::newRow("mixed content")
            << QByteArray("<a><b>one <i>two</i> three</b></a>") << "/a/b/i"
            << "three" << false << false << "/a/b" << wrappedAtEnd;
        QTest::newRow("other scripts, any case")
            << QByteArray("<a><b>ÄRGER</b><c>曹雪芹</c></a>") << "/"
            << "ärger" << false << false << "/a/b"
            << "";
        QTest::newRow("Chinese") << QByteArray("<a><b>ÄRGER</b><c>曹雪芹</c></a>") << "/"
                                 << "雪" << true << false << "/a/c"
                                 << "";
    }
    void findsNamesValuesAndText() {
        QFETCH(QByteArray, document);
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, backward);
        if (!document.isNull())
            editor->LoadText(document);
        Select(from);
        Find(text, matchCase, backward);

        QTRY_VERIFY(!Dialog()->IsSearching()); // one slice, unless the machine is busy
        QTEST(editor->XPath()->text(), "found");
        QTEST(Status(), "status");
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void keysFindTheNextAndPreviousAndShowTheMatch() {
        QTest::keyClick(editor->window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Dialog()->isVisible());
        // focusWidget names the field that has the focus within the dialog, even when the dialog
        // is not the active window.
        QCOMPARE(Dialog()->focusWidget(), FindText());
        QTest::keyClicks(FindText(), QStringLiteral("child"));
        QTest::keyClick(FindText(), Qt::Key_Return);
        QTRY_VERIFY(!Dialog()->IsSearching());
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My", "Child = 'Mouse II'"}));

        // F3 and Shift+F3 work in the dialog as in the window.
        Dialog()->activateWindow();
        // Qt gives shortcuts to the active window, so the key is sent only once the dialog is
        // active; the same holds for the main window below.
        QVERIFY(QTest::qWaitForWindowActive(Dialog()));
        // The matches for "child" follow each other as Child, Child[1], Child[2]. Return found the
        // first, two F3 presses lead to Child[2], and Shift+F3 goes back to Child[1].
        QTest::keyClick(FindText(), Qt::Key_F3);
        QTRY_VERIFY(!Dialog()->IsSearching());
        QTest::keyClick(FindText(), Qt::Key_F3);
        QTRY_VERIFY(!Dialog()->IsSearching());
        editor->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor->window.get()));
        QTest::keyClick(editor->Tree(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_VERIFY(!Dialog()->IsSearching());
        // Revealed, selected and shown as a click shows it.
        QCOMPARE(editor->SelectedCaptions(),
                 (QStringList{"Family", "My", "Child[1] = 'Mickey Mouse'"}));
        // A selected item under a closed parent would not be visible, so every parent up to the
        // top must be expanded.
        for (auto item = editor->Selected()->parent(); item; item = item->parent())
            QVERIFY(item->isExpanded());
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/My/Child[1]"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Mickey Mouse"));
        QCOMPARE(editor->Source()->toPlainText(),
                 QStringLiteral("<Child Age=\"15\">Mickey Mouse</Child>"));
    }

    // A key bound twice where the window and its dialog meet does nothing at all (Qt finds the
    // shortcut ambiguous), so each find key has one action, which both windows share.
    void eachFindKeyIsBoundOnce() {
        for (const QKeySequence& key :
             {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3),
              QKeySequence(Qt::SHIFT | Qt::Key_F3)}) {
            // findChildren goes through the whole object tree below the window, so both ways of
            // binding a key, actions and QShortcut objects, are added up for it.
            qsizetype bindings = 0;
            for (const QAction* action : editor->window->findChildren<QAction*>())
                bindings += action->shortcuts().count(key);
            for (const QShortcut* shortcut : editor->window->findChildren<QShortcut*>())
                bindings += shortcut->keys().count(key);
            QVERIFY2(bindings == 1, qPrintable(key.toString()));
        }
        // The dialog lists the window's own action objects, so its keys work there without a
        // second binding.
        QVERIFY(Dialog()->actions().contains(editor->MenuItem("actFindNext")));
        QVERIFY(Dialog()->actions().contains(editor->MenuItem("actFindPrevious")));
    }

    void matchBeyondTheFetchedItemsIsRevealed() {
        QByteArray xml = "<r>";
        // So many children under one parent that the tree has not fetched them all when the search
        // starts; the match must be fetched before it can be selected.
        for (int i = 0; i < 5000; ++i)
            xml += "<c>" + QByteArray::number(i) + "</c>";
        editor->LoadText(xml + "</r>");
        Find(QStringLiteral("4321"), false, false);
        // A slow build may need more than one slice of the search for 5,000 items.
        QTRY_VERIFY(!Dialog()->IsSearching());
        // Indexes count from 0, so the element with the text 4321 is c[4321], the 4322nd child. No
        // other number below 5000 contains these digits.
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"r", "c[4321] = '4321'"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/r/c[4321]"));
    }

    // The dialog stands over the lower right of the window where the screen has no room beside
    // it; the match shows clear of it, scrolled out from under it or with the dialog moved.
    void theDialogDoesNotCoverTheMatch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("far down") << "v250"
                                  << "/r/c[250]";
        // The last row has nothing below it that would let it scroll further up, so it is a
        // different case from the row before.
        QTest::newRow("the last row") << "v299"
                                      << "/r/c[299]";
        // Forward from the start, v3 is reached before v30 or v300-like longer texts, so the short
        // text is enough to name the row.
        QTest::newRow("near the top") << "v3"
                                      << "/r/c[3]";
    }
    void theDialogDoesNotCoverTheMatch() {
        QFETCH(QString, text);
        QByteArray xml = "<r>";
        for (int i = 0; i < 300; ++i)
            xml += "<c>v" + QByteArray::number(i) + "</c>";
        editor->LoadText(xml + "</r>");
        QTest::keyClick(editor->window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(Dialog()));
        // The tree's area is turned into screen coordinates, the same as those of the dialog's
        // frameGeometry, so that the two can be compared.
        const QRect tree(editor->Tree()->viewport()->mapToGlobal(QPoint(0, 0)),
                         editor->Tree()->viewport()->size());
        QVERIFY(Dialog()->frameGeometry().intersects(tree)); // else there is nothing to show
        Find(text, true, false);
        QTRY_VERIFY(!Dialog()->IsSearching());
        QTEST(editor->XPath()->text(), "found");

        const QModelIndex match = editor->Selected().index;
        // visualRect is relative to the viewport, so its corner is mapped to the screen like the
        // tree's own area above.
        const QRect row(
            editor->Tree()->viewport()->mapToGlobal(editor->Tree()->visualRect(match).topLeft()),
            editor->Tree()->visualRect(match).size());
        // A row scrolled out of view would not meet the dialog either, so being inside the tree is
        // checked first.
        QVERIFY(tree.contains(row));
        QVERIFY2(!row.intersects(Dialog()->frameGeometry()),
                 qPrintable(QStringLiteral("row %1,%2 dialog %3,%4 %5x%6")
                                .arg(row.left())
                                .arg(row.top())
                                .arg(Dialog()->frameGeometry().left())
                                .arg(Dialog()->frameGeometry().top())
                                .arg(Dialog()->frameGeometry().width())
                                .arg(Dialog()->frameGeometry().height())));
    }

    void longSearchShowsProgressAndCanBeCancelled() {
        // The setting holds for the whole test; the last part needs it too, so that the search is
        // still running when the document changes.
        Dialog()->SetSliceItems(1); // one item per slice: the search takes many slices
        Find(QStringLiteral("brisa"), false, false);
        // Find has returned and no events have been processed since, so the search is still under
        // way here.
        QVERIFY(Dialog()->IsSearching());
        QVERIFY(DialogPart("pbFindProgress")->isVisible());
        QVERIFY(DialogPart("btnCancelFind")->isEnabled());
        QCOMPARE(Status(), QStringLiteral("Searching for \"brisa\"…"));
        QTest::mouseClick(DialogPart("btnCancelFind"), Qt::LeftButton);
        QVERIFY(!Dialog()->IsSearching());
        QCOMPARE(Status(), QStringLiteral("Search cancelled."));
        QVERIFY(!DialogPart("pbFindProgress")->isVisible());
        // Cancelling leaves the starting item in the path field.
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/"));

        // Left to run, the search goes on between the window's events.
        Find(QStringLiteral("brisa"), false, false);
        QTRY_VERIFY(!Dialog()->IsSearching());
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Uncle/Wife"));

        // A change of the document stops a search: it would walk nodes that may be gone.
        Find(QStringLiteral("father"), false, false);
        editor->NodeText()->setText(QStringLiteral("x"));
        // Entering the path creates Aunt while the search is running, and so changes the document
        // under it.
        editor->Enter(editor->XPath(), QStringLiteral("/Family/Aunt"));
        QVERIFY(Dialog()->IsSearching()); // until its next slice
        QTRY_VERIFY(!Dialog()->IsSearching());
        QCOMPARE(Status(), QStringLiteral("The document changed: the search stopped."));
        // The stopped search must not move the selection: the path stays at the element just made.
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Aunt"));
    }
};

QTEST_MAIN(FindTest)
#include "FindTest.moc"
