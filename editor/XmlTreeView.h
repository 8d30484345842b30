#pragma once

// The editor's tree: items that stand for nodes of the document, a click signal for every left
// click (not for keyboard moves), and right clicks that ask for the node menu without moving
// the selection.

#include "Treskel.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <string>

namespace treskel::editor {

// One item of the tree: a node of the document and the absolute path of its list item. The
// node is not held: the tree is rebuilt after every change of the document.
class TXmlTreeItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TXmlTreeItem(const QString& caption, XmlNode node, std::string path);

    const XmlNode& Node() const { return FNode; }
    const std::string& Path() const { return FPath; }

    // Items with attributes or structural children get their own items when first expanded.
    bool MayHaveItems() const { return FMayHaveItems; }
    void SetMayHaveItems(bool on);
    bool IsFilled() const { return FFilled; }
    void SetFilled() { FFilled = true; }

private:
    XmlNode FNode;
    std::string FPath;
    bool FMayHaveItems = false;
    bool FFilled = false;
};

class TXmlTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TXmlTreeView(QWidget* parent = nullptr);

    // The selected item, or none.
    TXmlTreeItem* SelectedItem() const;
    // The rectangle of an item's caption text (not the whole row), in viewport coordinates.
    QRect CaptionRect(QTreeWidgetItem* item) const;

signals:
    // A left click anywhere in the tree, after the click has moved the selection.
    void Clicked();
    // A request for a context menu: the mouse position in viewport coordinates, or (-1, -1)
    // when the request came from the keyboard. The receiver sets handled.
    void ContextPopup(QPoint mousePos, bool& handled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace treskel::editor
