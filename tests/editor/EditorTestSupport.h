#pragma once

// The editor window under test, driven as a user drives it, with dialogs answered by a fake.

#include "RecordingDialogs.h"
#include "XmlTreeView.h"
#include "tkMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QQueue>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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
    QAction* MenuItem(const char* name) const { return window->findChild<QAction*>(name); }

    // The item reached from the top-level item through children with these captions, among
    // the items the tree holds now (nothing is expanded on the way); none when absent.
    QTreeWidgetItem* Item(const QStringList& captions) const {
        QTreeWidgetItem* item = Tree()->topLevelItem(0);
        if (!item || item->text(0) != QStringLiteral("/"))
            return nullptr;
        for (const QString& caption : captions) {
            QTreeWidgetItem* next = nullptr;
            for (int index = 0; index < item->childCount() && !next; ++index) {
                if (item->child(index)->text(0) == caption)
                    next = item->child(index);
            }
            if (!next)
                return nullptr;
            item = next;
        }
        return item;
    }
    // As Item, expanding the items on the way as a user would.
    QTreeWidgetItem* Reveal(const QStringList& captions) const {
        QStringList way;
        for (const QString& caption : captions) {
            Item(way)->setExpanded(true);
            way.append(caption);
        }
        return Item(way);
    }
    // Expands the item reached as by Reveal and gives the captions of its items.
    QStringList Expand(const QStringList& captions) const {
        QTreeWidgetItem* item = Reveal(captions);
        if (!item)
            return {QStringLiteral("(no such item)")};
        item->setExpanded(true);
        return Captions(item);
    }
    static QStringList Captions(const QTreeWidgetItem* item) {
        QStringList captions;
        for (int index = 0; index < item->childCount(); ++index)
            captions.append(item->child(index)->text(0));
        return captions;
    }
    QStringList SelectedCaptions() const {
        QStringList captions;
        for (QTreeWidgetItem* item = Tree()->SelectedItem(); item && item->parent();
             item = item->parent())
            captions.prepend(item->text(0));
        return captions;
    }

    QPoint CaptionCentre(QTreeWidgetItem* item) const {
        Tree()->scrollToItem(item);
        return Tree()->CaptionRect(item).center();
    }
    void Click(QTreeWidgetItem* item) const {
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
    void ChooseFromMenu(QTreeWidgetItem* item, const char* menuItem) const {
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
        ChooseFromMenu(Tree()->SelectedItem(), menuItem);
    }

    // The whole document, as the source pane shows it for the top-level item.
    QString DocumentXml() const {
        Click(Tree()->topLevelItem(0));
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
