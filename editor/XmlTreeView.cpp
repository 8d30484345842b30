#include "XmlTreeView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyle>

#include <utility>

namespace treskel::editor {

TXmlTreeItem::TXmlTreeItem(const QString& caption, XmlNode node, std::string path)
    : QTreeWidgetItem(QStringList{caption}, Type), FNode(node), FPath(std::move(path)) {}

void TXmlTreeItem::SetMayHaveItems(bool on) {
    FMayHaveItems = on;
    setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator
                               : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TXmlTreeView::TXmlTreeView(QWidget* parent) : QTreeWidget(parent) {}

TXmlTreeItem* TXmlTreeView::SelectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<TXmlTreeItem*>(selected.first());
}

QRect TXmlTreeView::CaptionRect(QTreeWidgetItem* item) const {
    // The cell starts after the indentation; the delegate draws the text with a small margin
    // on either side.
    const QRect cell = visualItemRect(item);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
    return QRect(cell.left(), cell.top(), width, cell.height()).intersected(cell);
}

void TXmlTreeView::mousePressEvent(QMouseEvent* event) {
    // A right click asks for the node menu, and a click below the last item hits nothing: both
    // leave the selection alone.
    if (event->button() == Qt::RightButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TXmlTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Clicked();
}

void TXmlTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TXmlTreeView::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint mousePos =
        event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(-1, -1);
    bool handled = false;
    emit ContextPopup(mousePos, handled);
    event->setAccepted(handled);
}

} // namespace treskel::editor
