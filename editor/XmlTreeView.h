// SPDX-License-Identifier: MIT
#pragma once

// The editor's tree: a view of the document's items (TXmlTreeModel), a click signal for every
// left click (not for keyboard moves), and right clicks that ask for the node menu, through
// customContextMenuRequested, without moving the selection. Expanding an item with everything
// below it is bounded, as huge nodes need: the * key asks for it through a signal.

#include <treskel/XmlDom.h>

#include <QTreeView>

#include <functional>
#include <utility>

namespace treskel::editor {

class TXmlTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit TXmlTreeView(QWidget* parent = nullptr);

    // The selected item, or an invalid index.
    QModelIndex SelectedIndex() const;
    // Selects an item and shows it, opening its collapsed ancestors.
    void SelectAndReveal(const QModelIndex& index);
    // The rectangle of an item's caption text (not the whole row), in viewport coordinates.
    QRect CaptionRect(const QModelIndex& index) const;
    // The rectangle of an item's whole row, in global coordinates.
    QRect GlobalRowRect(const QModelIndex& index) const;
    // Scrolls a shown item out from under a window (a dialog over the tree) where scrolling
    // can; answers whether the item's row is clear of it.
    bool ScrollClearOf(const QModelIndex& index, const QWidget& cover);

    enum class TExpandOutcome { Whole, Limited, Cancelled };
    // Expands index and the items below it, in document order, as long as no more than
    // rowLimit rows come to show below index (index itself always expands); Limited when it
    // stopped there. goOn(rows so far) is asked every few hundred items: false stops the walk
    // and leaves the tree as it was (Cancelled), as does a reset of the model meanwhile.
    TExpandOutcome ExpandAll(const QModelIndex& index, int rowLimit,
                             const std::function<bool(int)>& goOn);
    // Collapses index and every expanded item below it.
    void CollapseAll(const QModelIndex& index);

    // Where a dragged item would land if dropped at pos (viewport coordinates): next to the
    // item under pos, before or after it near its top or bottom edge, else inside it; an
    // invalid target where no item is.
    std::pair<QModelIndex, XmlPlace> DropTarget(QPoint pos) const;

signals:
    // An item dragged in the tree (its node's absolute path) was dropped at place next to
    // target: copy when the drop copies (Ctrl held), else it moves.
    void NodeDropped(const QString& source, const QModelIndex& target, XmlPlace place, bool copy);
    // A left click anywhere in the tree, after the click has moved the selection.
    void Clicked();
    // The * key, which expands the current item with everything below it.
    void ExpandAllRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A context-menu request from the keyboard names no place: customContextMenuRequested
    // gets (-1, -1) for it, outside every item, where a mouse request gets the mouse position
    // in viewport coordinates.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Items dragged inside the tree; anything else dragged here (a file) is left to the window.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether dragged data is an item of this tree.
    bool CarriesItem(const QMimeData* dragged) const;
};

} // namespace treskel::editor
