// SPDX-License-Identifier: MIT
// The tree: its items and captions, which item a refresh selects and expands, and what a click
// shows.

#include "EditorTestSupport.h"
#include "XmlTreeModel.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

using treskel::test::EditorHarness;

class TreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    // Callers set the path field first, since a refresh takes the item to select from the text in
    // that field.
    void Refresh() const { QTest::keyClick(editor->window.get(), Qt::Key_F5); }

private slots:
    void init() {
        editor = std::make_unique<EditorHarness>();
        editor->Load(treskel::test::FamilyFile());
    }
    void cleanup() { editor.reset(); }

    // The model has one row, the item "/", which stands for the document; the declaration and the
    // root element are its children. Only "/" starts expanded.
    void loadingShowsTheTopLevelItemExpanded() {
        QCOMPARE(editor->Tree()->model()->rowCount(), 1);
        const auto top = editor->Top();
        QCOMPARE(top->text(0), QStringLiteral("/"));
        QVERIFY(top->isSelected());
        QVERIFY(top->isExpanded());
        QCOMPARE(EditorHarness::Captions(top), (QStringList{"xml", "Family"}));
        QVERIFY(!top->child(0)->isExpanded());
        QVERIFY(!top->child(1)->isExpanded());
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/"));
        QCOMPARE(editor->NodeText()->text(), QString());

        // A second document object loads the same file, so the expected text comes straight from
        // the library and does not pass through the editor.
        treskel::TTreskel expected;
        expected.LoadFromFile(treskel::test::FamilyFile().toStdString());
        QCOMPARE(editor->Source()->toPlainText(), QString::fromStdString(expected.GetNodeXML("/")));
    }

    // Each call reveals an item, expands it and lists the captions of its direct children. A leaf
    // gives a marker text instead, so that a leaf and an item with an empty list cannot be
    // mistaken for each other.
    void collapsedItemsShowTheirItemsWhenExpanded() {
        auto expand = [this](const QStringList& captions) {
            const auto item = editor->Reveal(captions);
            // Collapsed items that hold items offer to expand; leaves do not.
            if (!item->mayHaveItems())
                return QStringList{QStringLiteral("(a leaf)")};
            item->setExpanded(true);
            return EditorHarness::Captions(item);
        };
        // My and Uncle hold elements and no text of their own, so their captions have no value
        // part.
        QCOMPARE(expand({"Family"}),
                 (QStringList{"Father = 'Orvald'", "Mother = 'Sunnet'", "My", "Uncle"}));
        // Attributes come before elements and carry an "@". The first of several namesakes has no
        // index and the next ones count from 1, so three Child elements read Child, Child[1],
        // Child[2].
        QCOMPARE(
            expand({"Family", "My"}),
            (QStringList{"@Name = 'Mouse'", "@Age = '25'", "Wife = 'Cat'", "Child = 'Mouse II'",
                         "Child[1] = 'Mickey Mouse'", "Child[2] = 'Donald Duck'"}));
        // An element can have both a value in its caption and rows of its own: Wife shows 'Cat'
        // and still expands to its attribute.
        QCOMPARE(expand({"Family", "My", "Wife = 'Cat'"}), (QStringList{"@Age = '23'"}));
        QCOMPARE(expand({"Family", "My", "Child[2] = 'Donald Duck'"}),
                 (QStringList{"@Age = '14'"}));
        QCOMPARE(expand({"Family", "Uncle"}),
                 (QStringList{"@Age = '35'", "@Sex = 'Male'", "Wife = 'Brisa'"}));
        QCOMPARE(expand({"Family", "Father = 'Orvald'"}), (QStringList{"(a leaf)"}));
        QCOMPARE(expand({"Family", "Uncle", "@Sex = 'Male'"}), (QStringList{"(a leaf)"}));
    }

    void clickShowsPathValueAndXml_data() {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("xml");
        QTest::newRow("attribute")
            << QStringList{"Family", "My", "@Name = 'Mouse'"} << "/Family/My/@Name"
            << "Mouse"
            << "Name=\"Mouse\"";
        // The index counts from zero, with the first namesake written without one, so Child[2] is
        // the third Child.
        QTest::newRow("third namesake")
            << QStringList{"Family", "My", "Child[2] = 'Donald Duck'"} << "/Family/My/Child[2]"
            << "Donald Duck"
            << "<Child Age=\"14\">Donald Duck</Child>";
        // The value stays empty although Wife inside holds text: a child's text is not part of the
        // element's value. The XML keeps the tab that indents the element in the file.
        QTest::newRow("element with children")
            << QStringList{"Family", "Uncle"} << "/Family/Uncle"
            << ""
            << "\t<Uncle Age=\"35\" Sex=\"Male\">\n\t\t<Wife>Brisa</Wife>\n\t</Uncle>";
        QTest::newRow("declaration") << QStringList{"xml"} << "/xml"
                                     << ""
                                     << "<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                        "standalone=\"yes\"?>";
    }
    void clickShowsPathValueAndXml() {
        QFETCH(QStringList, item);
        editor->Click(item);
        QTEST(editor->XPath()->text(), "path");
        QTEST(editor->NodeText()->text(), "value");
        QTEST(editor->Source()->toPlainText(), "xml");
        // An error dialog would be recorded here, so an empty list shows that the click raised
        // none.
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    // An empty "selected" list means the top-level item. From the row "empty field" on, each path
    // names no item below it, and the refresh falls back to "/", rewriting the path field to
    // match.
    void refreshSelectsTheItemOfThePathField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("shownPath");
        QTest::addColumn<QString>("shownValue");
        QTest::newRow("element with items")
            << "/Family/My" << QStringList{"Family", "My"} << true << "/Family/My"
            << "";
        QTest::newRow("leaf element")
            << "/Family/Father" << QStringList{"Family", "Father = 'Orvald'"} << false
            << "/Family/Father"
            << "Orvald";
        QTest::newRow("deep attribute")
            << "/Family/My/Child[1]/@Age"
            << QStringList{"Family", "My", "Child[1] = 'Mickey Mouse'", "@Age = '15'"} << false
            << "/Family/My/Child[1]/@Age"
            << "15";
        // Having a value does not make Wife a leaf: its attribute gives it a row, so the refresh
        // expands it.
        QTest::newRow("text element with an attribute")
            << "/Family/My/Wife" << QStringList{"Family", "My", "Wife = 'Cat'"} << true
            << "/Family/My/Wife"
            << "Cat";
        QTest::newRow("empty field") << "" << QStringList{} << true << "/"
                                     << "";
        QTest::newRow("root alone") << "/" << QStringList{} << true << "/"
                                    << "";
        QTest::newRow("no such item") << "/Family/Nobody" << QStringList{} << true << "/"
                                      << "";
        QTest::newRow("relative path") << "Family/My" << QStringList{} << true << "/"
                                       << "";
        QTest::newRow("trailing slash") << "/Family/My/" << QStringList{} << true << "/"
                                        << "";
        QTest::newRow("letter case counts") << "/family/my" << QStringList{} << true << "/"
                                            << "";
        // Child[0] would be the first Child by counting, but that one is written plain Child, so
        // the indexed form finds nothing.
        QTest::newRow("index zero is not written")
            << "/Family/My/Child[0]" << QStringList{} << true << "/"
            << "";
    }
    void refreshSelectsTheItemOfThePathField() {
        QFETCH(QString, path);
        QFETCH(QStringList, selected);
        QFETCH(bool, expanded);
        editor->XPath()->setText(path);
        Refresh();

        QCOMPARE(editor->SelectedCaptions(), selected);
        const auto item = editor->Selected();
        QCOMPARE(item->isExpanded(), expanded);
        // The walk ends after the top-level item, which has no parent. For the top-level item
        // itself the loop does not run.
        for (auto ancestor = item->parent(); ancestor; ancestor = ancestor->parent())
            QVERIFY(ancestor->isExpanded());
        QTEST(editor->XPath()->text(), "shownPath");
        QTEST(editor->NodeText()->text(), "shownValue");
        // Nothing but the top-level item and the way to the selected item is expanded.
        int expandedItems = 0;
        for (const auto& each : editor->AllItems())
            expandedItems += each->isExpanded() ? 1 : 0;
        // One for the top-level item, one for each caption on the way, less one if the selected
        // item itself is closed. /Family/My gives 1 + 2 - 0 = 3 (top, Family, My); /Family/Father
        // gives 1 + 2 - 1 = 2; an empty path gives 1.
        QCOMPARE(expandedItems, 1 + static_cast<int>(selected.size()) - (expanded ? 0 : 1));
    }

    void everyRefreshShowsTheWholeDocument() {
        // Expands everything before collecting, because a refresh closes items again; both lists
        // are then taken in the same state.
        auto wholeTree = [this] {
            QStringList lines;
            editor->Tree()->expandAll();
            for (const auto& item : editor->AllItems())
                lines.append(item->text(0));
            return lines;
        };
        const QStringList first = wholeTree();
        // Makes sure the first list reaches down to a deep item; otherwise two equally incomplete
        // lists would compare equal.
        QVERIFY(first.contains(QStringLiteral("Wife = 'Brisa'")));
        Refresh();
        Refresh();
        // A refresh that added rows to the old ones, or lost some, would change the list after two
        // rounds.
        QCOMPARE(wholeTree(), first);
    }

    // An attribute keeps its value part in the caption even when the value is empty, unlike an
    // element without text, which shows its name alone.
    void emptyAttributeShowsEmptyQuotes() {
        editor->LoadText("<Family><My Name=\"\"/></Family>");
        const auto name = editor->Reveal({"Family", "My", "@Name = ''"});
        // Stops the test here if the item was not found, before the click uses the pointer.
        QVERIFY(name);
        editor->Click(name);
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/My/@Name"));
        QCOMPARE(editor->NodeText()->text(), QString());
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    // Element names, attribute names and values outside the Latin script must come through
    // captions and paths unchanged, with the same "@", "/" and quotes around them as any others.
    void namesInAnyScript() {
        editor->LoadText("<家族><父 名=\"王\">明</父></家族>");
        editor->Click({"家族", "父 = '明'", "@名 = '王'"});
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/家族/父/@名"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("王"));
    }

    // Moving with the keys changes the selection to Mother, while the path, value and source pane
    // go on showing Father, the item last clicked.
    void arrowKeysMoveTheSelectionOnly() {
        editor->Click({"Family", "Father = 'Orvald'"});
        QTest::keyClick(editor->Tree(), Qt::Key_Down);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother = 'Sunnet'"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Father"));
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("Orvald"));
        QCOMPARE(editor->Source()->toPlainText(), QStringLiteral("<Father>Orvald</Father>"));
    }

    void wideNodeShowsEveryRow() {
        // 5,000 children of two names, an element and an instruction, with the kinds that are
        // not items (comments, text) between them.
        QByteArray xml = "<r x=\"1\">";
        // Each round adds four children: an element a, a comment, an instruction b and the text
        // "t". Just a and b become items, so a and b are each numbered from 0 to 2499 on their
        // own.
        for (int i = 0; i < 2500; ++i)
            xml += "<a>" + QByteArray::number(i) + "</a><!-- c --><?b " + QByteArray::number(i) +
                   "?>t";
        xml += "</r>";
        editor->LoadText(xml);
        // The captions a node list gives, as the tree showed them when it was filled from one.
        treskel::TTreskel document;
        document.LoadFromXML(xml.toStdString());
        QStringList expected;
        QList<bool> expandable;
        auto* list = document.GetNodeList("/r");
        // The two lists grow together, one entry per item, so the same index serves both when they
        // are compared with the rows of the tree below.
        for (bool more = list->First(); more; more = list->Next()) {
            std::string caption = list->ItemName();
            if (list->ItemIsValue())
                caption += " = '" + list->ItemText() + "'";
            expected.append(QString::fromStdString(caption));
            expandable.append(list->ItemHasSubNodes() || list->ItemHasAttributes());
        }
        // 2,500 rounds of two items make 5,000, and the attribute x of r is one more.
        QCOMPARE(expected.size(), 5001);

        // Expanded, the item has all its rows at once.
        QCOMPARE(editor->Expand({"r"}), expected);
        const auto r = editor->Item({"r"});
        // Checks for each row whether it offers to expand, against what the library says about
        // subnodes and attributes; here none of the rows has been opened.
        for (int row = 0; row < r->childCount(); ++row)
            QCOMPARE(r->child(row)->mayHaveItems(), expandable[row]);

        // A refresh reveals the item of the path field far down.
        editor->XPath()->setText(QStringLiteral("/r/b[2400]"));
        Refresh();
        // b[2400] is the instruction made in round 2400, because both counts start at zero; its
        // content in the source pane confirms that the right one was found.
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"r", "b[2400]"}));
        QCOMPARE(editor->Source()->toPlainText(), QStringLiteral("<?b 2400?>"));
    }

    // The keys and the scroll bar reach every row of a wide node, while the model keeps items
    // only for the rows whose own rows were asked for.
    void keysReachEveryRowOfAWideNode_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("selected");
        // The last of 20,000 elements is made with the number 19999, which is also its index, so
        // the caption shows both.
        QTest::newRow("End") << QList<int>{Qt::Key_End} << QStringList{"r", "c[19999] = '19999'"};
        QTest::newRow("End, Up") << QList<int>{Qt::Key_End, Qt::Key_Up}
                                 << QStringList{"r", "c[19998] = '19998'"};
        // Home goes to the very first row, the top-level item, whose list of captions is empty.
        QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QStringList{};
        // Page Down on the last row has nowhere to go and must leave the selection there.
        QTest::newRow("End, Page Down")
            << QList<int>{Qt::Key_End, Qt::Key_PageDown} << QStringList{"r", "c[19999] = '19999'"};
    }
    void keysReachEveryRowOfAWideNode() {
        QFETCH(QList<int>, keys);
        QByteArray xml = "<r>";
        for (int i = 0; i < 20000; ++i)
            xml += "<c>" + QByteArray::number(i) + "</c>";
        editor->LoadText(xml + "</r>");
        // The click gives the tree a current item for the keys to start from; r is then expanded
        // so that its rows can be reached.
        editor->Click({"r"});
        const auto r = editor->Item({"r"});
        r->setExpanded(true);
        QCOMPARE(r->childCount(), 20000);

        for (int key : keys)
            QTest::keyClick(editor->Tree(), static_cast<Qt::Key>(key));
        QTEST(editor->SelectedCaptions(), "selected");
        // Only the row with the single End key checks the scroll bar, as the other rows move on
        // from the end or press a further key there.
        if (keys == QList<int>{Qt::Key_End}) {
            const QScrollBar* bar = editor->Tree()->verticalScrollBar();
            QCOMPARE(bar->value(), bar->maximum());
            // Keys move just the selection, so a click on the selected item is needed before the
            // path field shows it.
            editor->Click(editor->Selected());
            QCOMPARE(editor->XPath()->text(), QStringLiteral("/r/c[19999]"));
        }
        auto* model = qobject_cast<treskel::editor::TXmlTreeModel*>(editor->Tree()->model());
        // The bound of 100 is far below the 20,000 rows, so a model that built an item for each
        // row would fail here; the number kept is printed on failure.
        QVERIFY2(model->KeptItems() < 100, qPrintable(QString::number(model->KeptItems())));
    }

    // Runs commands "captions|key" in turn: a click selects the item of the captions (joined
    // by " / "; none for the top-level item), then the key goes to the tree (E: Expand All,
    // K: Collapse All, *: the tree's own key for expanding all, -: its key for collapsing one
    // item); gives the expanded items, each as its captions.
    void expandAllAndCollapseAll_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("expanded");
        // The items that can expand, in document order, with "" for the top-level item. Leaves
        // such as Father or the attributes are missing since they have nothing to open.
        const QStringList everything{"",
                                     "xml",
                                     "Family",
                                     "Family / My",
                                     "Family / My / Wife = 'Cat'",
                                     "Family / My / Child = 'Mouse II'",
                                     "Family / My / Child[1] = 'Mickey Mouse'",
                                     "Family / My / Child[2] = 'Donald Duck'",
                                     "Family / Uncle"};
        QTest::newRow("expand all from the top") << QStringList{"|E"} << everything;
        QTest::newRow("expand all by the tree's key") << QStringList{"|*"} << everything;
        // Revealing My opens the top-level item and Family on the way, and Expand All opens My and
        // what is below it. The declaration and Uncle lie outside and stay closed.
        QTest::newRow("expand all below an item")
            << QStringList{"Family / My|E"}
            << QStringList{"",
                           "Family",
                           "Family / My",
                           "Family / My / Wife = 'Cat'",
                           "Family / My / Child = 'Mouse II'",
                           "Family / My / Child[1] = 'Mickey Mouse'",
                           "Family / My / Child[2] = 'Donald Duck'"};
        // Family is open merely because Father had to be revealed; the command itself adds nothing
        // on a leaf.
        QTest::newRow("expand all on a leaf")
            << QStringList{"Family / Father = 'Orvald'|E"} << QStringList{"", "Family"};
        // Collapse All closes Family itself as well as everything below it, and leaves the
        // declaration beside it open.
        QTest::newRow("collapse all below an item")
            << QStringList{"|E", "Family|K"} << QStringList{"", "xml"};
        // The minus key closes My alone, then Collapse All acts on the closed item. No item below
        // My may remain expanded, while Family and Uncle keep their state.
        QTest::newRow("collapse all below a collapsed item")
            << QStringList{"|E", "Family / My|-", "Family / My|K"}
            << QStringList{"", "xml", "Family", "Family / Uncle"};
    }
    void expandAllAndCollapseAll() {
        QFETCH(QStringList, commands);
        for (const QString& command : commands) {
            // The part before the bar names the item and the part after it the key. "Family /
            // My|-" selects the captions Family, My and presses minus; "|E" has no captions and
            // selects the top-level item.
            const QString captions = command.section('|', 0, 0);
            editor->Click(captions.isEmpty() ? editor->Top()
                                             : editor->Reveal(captions.split(" / ")));
            const QString key = command.section('|', 1);
            // The tree's own keys are sent without modifiers; Expand All and Collapse All are
            // shortcuts with Ctrl+Shift. Any key other than "*", "-" or "E" counts as K.
            if (key == "*" || key == "-")
                QTest::keyClick(editor->Tree(), key == "*" ? Qt::Key_Asterisk : Qt::Key_Minus);
            else
                QTest::keyClick(editor->Tree(), key == "E" ? Qt::Key_E : Qt::Key_K,
                                Qt::ControlModifier | Qt::ShiftModifier);
        }
        QStringList expanded;
        for (const auto& item : editor->AllItems()) {
            if (!item->isExpanded())
                continue;
            QStringList captions;
            // Climbs to the top, putting each caption in front of the last, and leaves out the
            // item without a parent. The top-level item therefore gives an empty string.
            for (auto step = item; step->parent(); step = step->parent())
                captions.prepend(step->text(0));
            expanded.append(captions.join(" / "));
        }
        QTEST(expanded, "expanded");
        // The status bar stays empty when Expand All neither reaches its limit nor is cancelled.
        QCOMPARE(editor->StatusMessage(), QString());
    }

    // Expand All below a large item stops at its limit of rows, in document order, and says
    // so; cancelled, it leaves the tree as it was.
    void expandAllIsBoundedAndCanBeCancelled() {
        // 100 groups of 30 children, each child with an attribute: 60 rows a group.
        QByteArray xml = "<r>";
        for (int group = 0; group < 100; ++group)
            xml += "<g>" + QByteArray("<c a=\"1\"/>").repeated(30) + "</g>";
        editor->LoadText(xml + "</r>");
        editor->XPath()->setText(QStringLiteral("/r"));
        Refresh();
        // Counts open items over the whole tree, so that the runs below can be compared with the
        // state before them.
        auto expandedItems = [this] {
            int count = 0;
            for (const auto& item : editor->AllItems())
                count += item->isExpanded() ? 1 : 0;
            return count;
        };
        QCOMPARE(expandedItems(), 2); // the top-level item and r

        // Cancelled as soon as its progress shows.
        editor->window->SetExpandAllLimits(1'000'000, 0);
        QTimer cancel;
        bool cancelled = false;
        // The trigger below returns only when the command has ended, so the click on Cancel has to
        // come from a timer that fires while the command handles events. The flag keeps it to one
        // click.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto* progress = editor->window->findChild<QProgressDialog*>("dlgExpandProgress");
            if (progress && progress->isVisible() && !cancelled) {
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                cancelled = true;
            }
        });
        cancel.start(0);
        editor->MenuItem("actExpandAll")->trigger();
        cancel.stop();
        QVERIFY(cancelled);
        QCOMPARE(editor->StatusMessage(),
                 QStringLiteral("Expand All cancelled: the tree is as it was."));
        QCOMPARE(expandedItems(), 2);

        // r's 100 rows and 15 whole groups make 1,000 rows; the 16th group would pass them.
        editor->window->SetExpandAllLimits(1000, 0);
        editor->MenuItem("actExpandAll")->trigger();
        // The first 2 are the top-level item and r; then come 15 groups and their 15 * 30 = 450
        // children, 467 in all. Each child counts because it opens to show its attribute.
        QCOMPARE(expandedItems(), 2 + 15 + 15 * 30);
        // Indexes start at zero: g[14] is the fifteenth and last group that fits, and c[29] its
        // last child.
        QVERIFY(editor->Item({"r", "g[14]", "c[29]"})->isExpanded());
        QVERIFY(!editor->Item({"r", "g[15]"})->isExpanded());
        QCOMPARE(editor->StatusMessage(),
                 QStringLiteral("Expand All stopped before %1 rows; the rest stays collapsed.")
                     .arg(QLocale().toString(1000)));
        // The progress dialog must be gone once the command has returned.
        QVERIFY(!editor->window->findChild<QProgressDialog*>("dlgExpandProgress"));
    }

    void sourcePaneShowsTheBeginningOfALargeNode() {
        QByteArray xml = "<r>\n";
        // A line is 95 characters with its tab and line break, so 30,000 of them make about 2.85
        // million, well past what the pane shows.
        for (int i = 0; i < 30000; ++i)
            xml += "\t<line>" + QByteArray(80, 'x') + "</line>\n";
        editor->LoadText(xml + "</r>\n");
        editor->Click({"r"});
        const QString shown = editor->Source()->toPlainText();
        treskel::TTreskel document;
        // The closing tag is added again because xml itself was not changed by the LoadText call
        // above.
        document.LoadFromXML(xml.toStdString() + "</r>\n");
        const QString whole = QString::fromStdString(document.GetNodeXML("/r"));

        // Whole lines up to about a megabyte, then a line that says what is left out.
        const qsizetype cut = shown.lastIndexOf('\n');
        QVERIFY2(cut > 900'000 && cut <= 1'000'000, qPrintable(QString::number(cut)));
        QCOMPARE(shown.left(cut), whole.left(cut));
        // A line break at this place in the whole text proves that the cut falls between two lines
        // and not inside one.
        QCOMPARE(whole.at(cut), QChar('\n'));
        // The size left out is counted from the cut, line break included. Characters can stand for
        // bytes here because the text is plain ASCII.
        QCOMPARE(shown.mid(cut + 1), QStringLiteral("… %1 more not shown")
                                         .arg(QLocale().formattedDataSize(
                                             whole.size() - cut, 1, QLocale::DataSizeSIFormat)));
        // Copy takes the whole node.
        editor->ChooseFromMenu(editor->Selected(), "mniCopy");
        QCOMPARE(EditorHarness::Clipboard(), whole);
    }

    // A caption shows the beginning of a very long name or value, so painting the tree stays
    // quick; the fields hold the whole text, so Enter there writes back every character.
    void longNamesAndValuesAreCutInCaptionsOnly() {
        const QString name = QStringLiteral("n") + QString(40'000, 'm');
        const QString value = QString(100'000, 'b') + QStringLiteral("end");
        editor->LoadText("<r><" + name.toUtf8() + ">" + value.toUtf8() + "</" + name.toUtf8() +
                         "></r>");
        editor->Reveal({"r"})->setExpanded(true);
        const treskel::test::TreeItem item = editor->Item({"r"})->child(0);
        const QString caption = item->text(0);
        QVERIFY2(caption.size() < 2'000, qPrintable(QString::number(caption.size())));
        QVERIFY(caption.startsWith(name.left(500)));
        QVERIFY(caption.endsWith(QStringLiteral("…")));

        editor->Click(item);
        QCOMPARE(editor->XPath()->text(), "/r/" + name);
        QCOMPARE(editor->NodeText()->text(), value);
        QTest::keyClick(editor->NodeText(), Qt::Key_Return);
        QCOMPARE(editor->NodeText()->text(), value);
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QVERIFY(editor->DocumentXml().contains(value));
    }

    // A value beyond a megabyte shows its beginning in the value field: a line edit lays out
    // all it holds. Enter, there or in the path field, refuses to write that beginning as the
    // value; a value typed over it is written.
    void aValueTooLongForTheFieldIsShownCutAndNeverWrittenCut() {
        const QByteArray value = QByteArray(1'200'000, 'v') + "end";
        editor->LoadText("<r><v>" + value + "</v></r>");
        editor->Reveal({"r"})->setExpanded(true);
        editor->Click(editor->Item({"r"})->child(0));
        const QString shown = editor->NodeText()->text();
        QVERIFY(shown.startsWith(QString(1000, 'v')));
        QVERIFY2(shown.size() < 1'100'000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.endsWith(QStringLiteral(" more not shown")));

        const QString refused = QStringLiteral("The value field shows only the beginning of a "
                                               "long value, so it cannot be written: nothing was "
                                               "changed.");
        QTest::keyClick(editor->NodeText(), Qt::Key_Return);
        QCOMPARE(editor->StatusMessage(), refused);
        editor->XPath()->setText(QStringLiteral("/r/w"));
        QTest::keyClick(editor->XPath(), Qt::Key_Return);
        QCOMPARE(editor->StatusMessage(), refused);
        QVERIFY(!editor->window->isWindowModified());

        editor->XPath()->setText(QStringLiteral("/r/v"));
        editor->Enter(editor->NodeText(), QStringLiteral("short"));
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("short"));
        QVERIFY(editor->DocumentXml().contains(QStringLiteral("<v>short</v>")));
    }

    // The tree shows nodes down to its deepest level; Expand All stops there. A chain of
    // 100,000 expanded items used to overflow the stack as the view laid them out.
    void expandAllStopsAtTheDeepestLevel() {
        constexpr int kLevels = 100'000;
        editor->LoadText(QByteArray("<a>").repeated(kLevels) +
                         QByteArray("</a>").repeated(kLevels));
        editor->Click({"a"});
        editor->MenuItem("actExpandAll")->trigger();
        QCOMPARE(editor->StatusMessage(), QString());
        auto item = editor->Item({"a"});
        std::size_t level = 1;
        for (; item->isExpanded(); ++level)
            item = item->child(0);
        QCOMPARE(level, treskel::editor::TXmlTreeModel::kDeepestLevel);
        QVERIFY(!item->mayHaveItems());
    }

    // A node deeper than the tree shows, reached by its path or by Find, stays in the fields
    // with its ancestor at the deepest level selected; Enter in the value field sets the node
    // itself, and Find goes on from it.
    void nodeDeeperThanTheTreeShowsStaysInTheFields_data() {
        QTest::addColumn<bool>("find");
        QTest::newRow("path field") << false;
        QTest::newRow("find") << true;
    }
    void nodeDeeperThanTheTreeShowsStaysInTheFields() {
        QFETCH(bool, find);
        constexpr int kLevels = 100'000;
        editor->LoadText(QByteArray("<a>").repeated(kLevels) + "<b>deep</b><b>deep</b>" +
                         QByteArray("</a>").repeated(kLevels));
        const QString deep = QStringLiteral("/a").repeated(kLevels) + QStringLiteral("/b");
        auto* dialog = editor->FindDialog();
        if (find) {
            dialog->Open();
            dialog->findChild<QLineEdit*>("edFindText")->setText(QStringLiteral("deep"));
            QTest::mouseClick(dialog->findChild<QWidget*>("btnFindNext"), Qt::LeftButton);
            QTRY_VERIFY(!dialog->IsSearching());
        } else {
            // Set, not typed: a key at a time, 200,000 characters take long.
            editor->XPath()->setText(deep);
            QTest::keyClick(editor->XPath(), Qt::Key_Return);
        }
        QCOMPARE(editor->XPath()->text(), deep);
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("deep"));
        QCOMPARE(editor->SelectedCaptions().size(),
                 static_cast<qsizetype>(treskel::editor::TXmlTreeModel::kDeepestLevel));
        QCOMPARE(editor->StatusMessage(),
                 QStringLiteral("The node lies deeper than the %1 levels the tree shows: its "
                                "ancestor at the deepest level is selected.")
                     .arg(QLocale().toString(1000)));

        if (find) {
            QTest::mouseClick(dialog->findChild<QWidget*>("btnFindNext"), Qt::LeftButton);
            QTRY_VERIFY(!dialog->IsSearching());
            QCOMPARE(editor->XPath()->text(), deep + QStringLiteral("[1]"));
        }
        const QString path = editor->XPath()->text();
        editor->Enter(editor->NodeText(), QStringLiteral("set"));
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QCOMPARE(editor->XPath()->text(), path);
        QCOMPARE(editor->NodeText()->text(), QStringLiteral("set"));
        treskel::TTreskel saved;
        saved.LoadFromXML(editor->DocumentXml().toStdString());
        QCOMPARE(saved.GetValue(path.toStdString()).ToString(), std::string("set"));
    }

    void clickOnEmptySpaceShowsTheSelectedItem() {
        editor->Click({"Family", "Father = 'Orvald'"});
        // Stands for text typed over the path; the click on empty space must replace it with the
        // path of the selected item.
        editor->XPath()->setText(QStringLiteral("typed"));
        QWidget* viewport = editor->Tree()->viewport();
        // The point lies five pixels above the lower edge. The few rows of this tree have to end
        // above it, or the click would hit an item instead of empty space.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(viewport->width() / 2, viewport->height() - 5));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Father = 'Orvald'"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Father"));
    }
};

// Provides main with the application object that widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included below it.
QTEST_MAIN(TreeTest)
#include "TreeTest.moc"
