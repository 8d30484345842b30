// SPDX-License-Identifier: MIT
// The window's controls, their look, their order for the Tab key and how they follow a resize.

#include "EditorTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

using treskel::test::EditorHarness;

// Checks a freshly built editor window against fixed values for names, captions, sizes, colours,
// focus and geometry. QtTest calls init() before each test slot and cleanup() after it, so a focus
// or size change made in one slot can't reach the next. Controls are reached by object name
// through findChild() or through the harness's accessors, which makes the object names part of
// what is checked. The pixel figures are exact, so a layout change has to be matched here.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

private slots:
    void init() { editor = std::make_unique<EditorHarness>(); }
    void cleanup() { editor.reset(); }

    void controlsAndCaptions() {
        QWidget* window = editor->window.get();
        QCOMPARE(window->objectName(), QStringLiteral("frmTreskelEditor"));
        QCOMPARE(editor->FormArea()->size(), QSize(688, 453));
        // The first element spells out std::pair to fix the list's type; the bare braces after it
        // convert to that type.
        for (auto [name, caption] : {std::pair{"btnLoad", "Load XML"}, {"btnSave", "Save XML"}}) {
            auto* button = window->findChild<QPushButton*>(name);
            // A failed QVERIFY2 returns from the slot, so a missing button is reported by name and
            // never dereferenced below.
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QString(caption));
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->size(), QSize(129, 25));
        }
        for (auto [name, caption, field] : {std::tuple{"Label2", "FileName", "edFileName"},
                                            {"Label1", "XPath", "edXPath"},
                                            {"Label3", "Text", "edNodeText"}}) {
            auto* label = window->findChild<QLabel*>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString(caption));
            QVERIFY(label->font().bold());
            QVERIFY(label->alignment() & Qt::AlignRight);
            // geometry() is relative to the parent, so this comparison needs label and field to
            // share one. right() is the last column inside the label, hence the strict "<".
            QVERIFY(label->geometry().right() < editor->Field(field)->geometry().left());
            QCOMPARE(label->geometry().center().y(), editor->Field(field)->geometry().center().y());
        }
        QVERIFY(!editor->FileName()->isEnabled());
        QCOMPARE(editor->FileName()->focusPolicy(), Qt::NoFocus);
        QVERIFY(window->findChild<QWidget*>("Panel1"));
        QVERIFY(window->findChild<QSplitter*>("Splitter2"));
    }

    void treeAndSourcePaneLook() {
        treskel::editor::TXmlTreeView* tree = editor->Tree();
        QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->indentation(), 19);
        QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
        // A selected row keeps its colour while the window is inactive.
        QCOMPARE(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
                 tree->palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu); // no menu of its own

        QPlainTextEdit* source = editor->Source();
        QCOMPARE(source->palette().color(QPalette::Base), QColor(0, 255, 255));
        QCOMPARE(source->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Tab typed in this pane goes into the text, although the pane is itself a stop in the Tab
        // order.
        QVERIFY(!source->tabChangesFocus());
        QVERIFY(!source->isReadOnly());

        // Both panes show Chinese script with their own font, not through a fallback.
        for (QWidget* pane : {static_cast<QWidget*>(tree), static_cast<QWidget*>(source)}) {
            const QFontMetrics metrics(pane->font());
            // On failure QFontInfo names the family really in use, which may differ from the one
            // requested.
            QVERIFY2(metrics.inFontUcs4(0x7D30) && metrics.inFontUcs4(0x660E),
                     qPrintable(QFontInfo(pane->font()).family()));
            QVERIFY(metrics.inFontUcs4('A'));
            // pixelSize() is -1 for a font sized in points, so the size must be set in pixels.
            QCOMPARE(pane->font().pixelSize(), 12);
        }
    }

    void tabOrderStartsAtThePathField() {
        QCOMPARE(editor->window->focusWidget(), static_cast<QWidget*>(editor->XPath()));
        QStringList order;
        QWidget* widget = editor->XPath();
        // The focus chain is a ring that also holds labels and containers. Testing at the end lets
        // the walk begin at edXPath and stop on returning to it.
        do {
            if (widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus))
                order.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != editor->XPath());
        // The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(order, (QStringList{"edXPath", "edNodeText", "btnLoad", "btnSave", "edXMLSource",
                                     "tvXMLTree"}));
    }

    void resizingStretchesTheFieldsAndTheTree() {
        QWidget* window = editor->window.get();
        const QRect path = editor->XPath()->geometry();
        const QRect tree = editor->Tree()->geometry();
        const QRect source = editor->Source()->geometry();
        const QRect load = editor->Button("btnLoad")->geometry();
        window->resize(window->width() + 200, window->height() + 100);
        // Delivers pending layout requests, so the geometries read below are final.
        QApplication::sendPostedEvents();

        QCOMPARE(editor->XPath()->width(), path.width() + 200);
        // Measured against the path field's old width, so all three fields must also be equally
        // wide: from 500, each becomes 700.
        QCOMPARE(editor->FileName()->width(), path.width() + 200);
        QCOMPARE(editor->NodeText()->width(), path.width() + 200);
        QCOMPARE(editor->XPath()->geometry().top(), path.top());
        QCOMPARE(editor->Tree()->width(), tree.width() + 200);
        QCOMPARE(editor->Tree()->height(), tree.height() + 100);
        // The tree takes all the extra width; the source pane only grows taller.
        QCOMPARE(editor->Source()->width(), source.width());
        QCOMPARE(editor->Source()->height(), source.height() + 100);
        QCOMPARE(editor->Button("btnLoad")->geometry(), load);
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
