#include "XmlTreeView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>

namespace treskel::editor {

TXmlTreeView::TXmlTreeView(QWidget* parent) : QTreeView(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QModelIndex TXmlTreeView::SelectedIndex() const {
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

void TXmlTreeView::SelectAndReveal(const QModelIndex& index) {
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        expand(ancestor);
    setCurrentIndex(index);
    scrollTo(index);
}

QRect TXmlTreeView::CaptionRect(const QModelIndex& index) const {
    // The cell starts after the indentation; the delegate draws the text with a small margin
    // on either side.
    const QRect cell = visualRect(index);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width =
        fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * margin;
    return QRect(cell.left(), cell.top(), width, cell.height()).intersected(cell);
}

void TXmlTreeView::mousePressEvent(QMouseEvent* event) {
    // A right click asks for the node menu, and a click below the last item hits nothing: both
    // leave the selection alone.
    if (event->button() == Qt::RightButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TXmlTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Clicked();
}

void TXmlTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

namespace {

// Passes a context-menu request on, with (-1, -1) in place of the position when it came from
// the keyboard.
template <class Pass> bool PassContextRequest(QEvent* event, Pass&& pass) {
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() != QContextMenuEvent::Mouse && request->pos() != QPoint(-1, -1)) {
            QContextMenuEvent placeless(request->reason(), QPoint(-1, -1), request->globalPos(),
                                        request->modifiers());
            const bool done = pass(&placeless);
            event->setAccepted(placeless.isAccepted());
            return done;
        }
    }
    return pass(event);
}

} // namespace

bool TXmlTreeView::event(QEvent* event) {
    return PassContextRequest(event, [this](QEvent* passed) { return QTreeView::event(passed); });
}

bool TXmlTreeView::viewportEvent(QEvent* event) {
    return PassContextRequest(event,
                              [this](QEvent* passed) { return QTreeView::viewportEvent(passed); });
}

} // namespace treskel::editor
