// SPDX-License-Identifier: MIT
#pragma once

// The editor window under test, driven as a user drives it, with dialogs answered by a fake.

#include "FindDialog.h"
#include "RecordingDialogs.h"
#include "XmlTreeView.h"
#include "tkMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QQueue>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace treskel::test {

inline QString FamilyFile() {
    return QStringLiteral(TRESKEL_EXAMPLES "/family.xml");
}

inline QByteArray ReadFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void WriteFile(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// An item of the editor's tree as the tests see it: a row of the tree's model. It reads like the
// item pointers of a tree widget (item->text(0), item->childCount()), and is false when there
// is no such item.
class TreeItem {
public:
    TreeItem() = default;
    TreeItem(QTreeView* view, const QModelIndex& row) : tree(view), index(row) {}

    explicit operator bool() const { return index.isValid(); }
    const TreeItem* operator->() const { return this; }
    friend bool operator==(const TreeItem& a, const TreeItem& b) { return a.index == b.index; }

    QString text(int /*column*/) const { return index.data().toString(); }
    // The items made so far under this one: the tree makes them as they are shown.
    int childCount() const { return tree->model()->rowCount(index); }
    TreeItem child(int row) const { return {tree, tree->model()->index(row, 0, index)}; }
    TreeItem parent() const { return {tree, index.parent()}; }
    // Whether the item offers to expand: it has attributes or children of its own.
    bool mayHaveItems() const { return tree->model()->hasChildren(index); }
    bool isExpanded() const { return tree->isExpanded(index); }
    void setExpanded(bool on) const {
        if (on)
            tree->expand(index);
        else
            tree->collapse(index);
    }
    bool isSelected() const { return tree->selectionModel()->isSelected(index); }

    QTreeView* tree = nullptr;
    QPersistentModelIndex index;
};

class EditorHarness {
public:
    EditorHarness() { Open(); }

    // Opens a new window in place of the one there is, with the same settings and dialogs.
    void Open() {
        window.reset();
        window = std::make_unique<editor::TfrmTreskelEditor>(dialogs, &settings);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("The editor window did not become active.");
    }

    // Loads a file through the Load XML button and its dialog.
    void Load(const QString& fileName) {
        dialogs.openAnswers.enqueue(fileName);
        QTest::mouseClick(Button("btnLoad"), Qt::LeftButton);
    }
    void LoadText(const QByteArray& xml) {
        const QString fileName = dir.filePath(QStringLiteral("loaded.xml"));
        WriteFile(fileName, xml);
        Load(fileName);
    }

    // Everything between the menu bar and the status bar.
    QWidget* FormArea() const { return window->centralWidget(); }
    QLineEdit* Field(const char* name) const { return window->findChild<QLineEdit*>(name); }
    QLineEdit* FileName() const { return Field("edFileName"); }
    QLineEdit* XPath() const { return Field("edXPath"); }
    QLineEdit* NodeText() const { return Field("edNodeText"); }
    QPlainTextEdit* Source() const { return window->findChild<QPlainTextEdit*>("edXMLSource"); }
    editor::TXmlTreeView* Tree() const {
        return window->findChild<editor::TXmlTreeView*>("tvXMLTree");
    }
    QWidget* Button(const char* name) const { return window->findChild<QWidget*>(name); }
    QMenu* NodeMenu() const { return window->findChild<QMenu*>("ppmNodeMenu"); }
    editor::TFindDialog* FindDialog() const {
        return window->findChild<editor::TFindDialog*>("dlgFind");
    }
    QAction* MenuItem(const char* name) const { return window->findChild<QAction*>(name); }
    // The refusal or notice the status bar shows, on one line.
    QString StatusMessage() const { return window->findChild<QLabel*>("lblMessage")->text(); }
    // The context as the status bar tells it: "no context" or "context: /Family/My".
    QString Context() const { return window->findChild<QLabel*>("lblContext")->text(); }

    // The tree's only top-level item, "/", or none before the first refresh.
    TreeItem Top() const { return {Tree(), Tree()->model()->index(0, 0)}; }
    TreeItem Selected() const { return {Tree(), Tree()->SelectedIndex()}; }
    // The item reached from the top-level item through children with these captions, among
    // the items the tree holds now (nothing is expanded on the way); none when absent.
    TreeItem Item(const QStringList& captions) const {
        TreeItem item = Top();
        if (!item || item->text(0) != QStringLiteral("/"))
            return {};
        for (const QString& caption : captions) {
            TreeItem next;
            for (int index = 0; index < item->childCount() && !next; ++index) {
                if (item->child(index)->text(0) == caption)
                    next = item->child(index);
            }
            if (!next)
                return {};
            item = next;
        }
        return item;
    }
    // As Item, expanding the items on the way as a user would.
    TreeItem Reveal(const QStringList& captions) const {
        QStringList way;
        for (const QString& caption : captions) {
            Item(way)->setExpanded(true);
            way.append(caption);
        }
        return Item(way);
    }
    // Expands the item reached as by Reveal and gives the captions of its items.
    QStringList Expand(const QStringList& captions) const {
        TreeItem item = Reveal(captions);
        if (!item)
            return {QStringLiteral("(no such item)")};
        item->setExpanded(true);
        return Captions(item);
    }
    static QStringList Captions(const TreeItem& item) {
        QStringList captions;
        for (int index = 0; index < item->childCount(); ++index)
            captions.append(item->child(index)->text(0));
        return captions;
    }
    QStringList SelectedCaptions() const {
        QStringList captions;
        for (TreeItem item = Selected(); item && item->parent(); item = item->parent())
            captions.prepend(item->text(0));
        return captions;
    }
    // Every item the tree holds now, each before its children.
    QList<TreeItem> AllItems() const {
        QList<TreeItem> items;
        std::function<void(const TreeItem&)> add = [&](const TreeItem& item) {
            items.append(item);
            for (int row = 0; row < item->childCount(); ++row)
                add(item->child(row));
        };
        if (TreeItem top = Top())
            add(top);
        return items;
    }

    QPoint CaptionCentre(const TreeItem& item) const {
        Tree()->scrollTo(item.index);
        return Tree()->CaptionRect(item.index).center();
    }
    void Click(const TreeItem& item) const {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CaptionCentre(item));
    }
    void Click(const QStringList& captions) const { Click(Reveal(captions)); }

    // Types into a field (replacing its text) and presses Enter there. QTest types only ASCII:
    // other text is put into the field as an input method would.
    void Enter(QLineEdit* field, const QString& text) const {
        field->clear();
        bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A context-menu request at a point of the tree's viewport.
    void RequestMenu(QPoint position,
                     QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse) const {
        QWidget* viewport = Tree()->viewport();
        QContextMenuEvent event(reason, position, viewport->mapToGlobal(position));
        QApplication::sendEvent(viewport, &event);
    }
    // Right-clicks the caption of an item (which must be the selected one for the menu to
    // show), then chooses a menu item with the mouse.
    void ChooseFromMenu(const TreeItem& item, const char* menuItem) const {
        RequestMenu(CaptionCentre(item));
        QMenu* menu = NodeMenu();
        QVERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(MenuItem(menuItem)).center());
        QVERIFY(!menu->isVisible());
    }
    // Clicks an item, then chooses a command from its node menu.
    void Command(const QStringList& captions, const char* menuItem) const {
        Click(captions);
        ChooseFromMenu(Selected(), menuItem);
    }

    // The whole document, as the source pane shows it for the top-level item.
    QString DocumentXml() const {
        Click(Top());
        return Source()->toPlainText();
    }

    static void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    // The window's settings, in a file of the test's own: never the user's.
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    std::unique_ptr<editor::TfrmTreskelEditor> window;
};

} // namespace treskel::test
