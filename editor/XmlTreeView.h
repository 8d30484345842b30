#pragma once

// The editor's tree: a view of the document's items (TXmlTreeModel), a click signal for every
// left click (not for keyboard moves), and right clicks that ask for the node menu, through
// customContextMenuRequested, without moving the selection.

#include <QTreeView>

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

signals:
    // A left click anywhere in the tree, after the click has moved the selection.
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A context-menu request from the keyboard names no place: customContextMenuRequested
    // gets (-1, -1) for it, outside every item, where a mouse request gets the mouse position
    // in viewport coordinates.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

} // namespace treskel::editor
