// SPDX-License-Identifier: MIT
#include "XmlTreeView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace treskel::editor {

TXmlTreeView::TXmlTreeView(QWidget* parent) : QTreeView(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Items move, or with Ctrl are copied, by drag and drop inside the tree.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

std::pair<QModelIndex, XmlPlace> TXmlTreeView::DropTarget(QPoint pos) const {
    const QModelIndex target = indexAt(pos);
    if (!target.isValid())
        return {{}, XmlPlace::Inside};
    const QRect row = visualRect(target);
    // Near an edge the item goes beside the target, as the drop indicator's line shows.
    const int edge = std::clamp(row.height() / 4, 2, 12);
    if (pos.y() - row.top() < edge)
        return {target, XmlPlace::Before};
    if (row.bottom() - pos.y() < edge)
        return {target, XmlPlace::After};
    return {target, XmlPlace::Inside};
}

bool TXmlTreeView::CarriesItem(const QMimeData* dragged) const {
    // The model names the one type its items are dragged as.
    return dragged && model() && dragged->hasFormat(model()->mimeTypes().value(0));
}

void TXmlTreeView::startDrag(Qt::DropActions supportedActions) {
    // The document is changed by the window once the drop is made: the view itself removes
    // nothing after a move, as its own drag would.
    const QModelIndex dragged = currentIndex();
    if (!dragged.isValid() || !(model()->flags(dragged) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* carried = model()->mimeData({dragged});
    if (!carried)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(carried);
    drag->exec(supportedActions, Qt::MoveAction);
}

void TXmlTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesItem(event->mimeData()))
        QTreeView::dragEnterEvent(event);
    else
        event->ignore();
}

void TXmlTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (CarriesItem(event->mimeData()))
        QTreeView::dragMoveEvent(event);
    else
        event->ignore();
}

void TXmlTreeView::dropEvent(QDropEvent* event) {
    if (!CarriesItem(event->mimeData())) {
        event->ignore();
        return;
    }
    const auto [target, place] = DropTarget(event->position().toPoint());
    const bool copy =
        event->modifiers().testFlag(Qt::ControlModifier) || event->dropAction() == Qt::CopyAction;
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    setState(NoState);
    viewport()->update();
    if (target.isValid())
        emit NodeDropped(QString::fromUtf8(event->mimeData()->data(model()->mimeTypes().value(0))),
                         target, place, copy);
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

QRect TXmlTreeView::GlobalRowRect(const QModelIndex& index) const {
    const QRect cell = visualRect(index);
    if (cell.isEmpty())
        return {};
    return QRect(viewport()->mapToGlobal(QPoint(0, cell.top())),
                 QSize(viewport()->width(), cell.height()));
}

bool TXmlTreeView::ScrollClearOf(const QModelIndex& index, const QWidget& cover) {
    const QRect covered = cover.frameGeometry();
    auto clear = [&] {
        const QRect row = GlobalRowRect(index);
        return !row.isEmpty() && !row.intersects(covered) &&
               viewport()->rect().contains(viewport()->mapFromGlobal(row.topLeft()));
    };
    if (!cover.isVisible() || clear())
        return true;
    for (ScrollHint hint : {PositionAtCenter, PositionAtTop, PositionAtBottom}) {
        scrollTo(index, hint);
        if (clear())
            return true;
    }
    scrollTo(index);
    return false;
}

TXmlTreeView::TExpandOutcome TXmlTreeView::ExpandAll(const QModelIndex& index, int rowLimit,
                                                     const std::function<bool(int)>& goOn) {
    constexpr std::size_t kItemsBetweenAsks = 256;
    QAbstractItemModel* items = model();
    if (!items || !index.isValid())
        return TExpandOutcome::Whole;
    // The walk gathers the items first: stopped on the way, it leaves the tree as it was, and
    // the view lays its rows out once at the end.
    bool reset = false;
    const QMetaObject::Connection watch =
        connect(items, &QAbstractItemModel::modelAboutToBeReset, this, [&] { reset = true; });
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    std::vector<QModelIndex> gathered;
    std::vector<QModelIndex> pending{index}; // the next one last
    qint64 rows = 0;
    TExpandOutcome outcome = TExpandOutcome::Whole;
    while (!pending.empty()) {
        const QModelIndex item = pending.back();
        pending.pop_back();
        const int count = items->rowCount(item);
        if (rows + count > rowLimit && !gathered.empty()) {
            outcome = TExpandOutcome::Limited;
            break;
        }
        rows += count;
        gathered.push_back(item);
        for (int row = count; row-- > 0;) {
            const QModelIndex child = items->index(row, 0, item);
            if (items->hasChildren(child))
                pending.push_back(child);
        }
        if (gathered.size() % kItemsBetweenAsks == 0 && (!goOn(static_cast<int>(rows)) || reset))
            return TExpandOutcome::Cancelled;
    }
    if (reset)
        return TExpandOutcome::Cancelled;
    // With a layout pending, expand only notes each item.
    scheduleDelayedItemsLayout();
    for (const QModelIndex& item : gathered)
        expand(item);
    executeDelayedItemsLayout();
    return outcome;
}

void TXmlTreeView::CollapseAll(const QModelIndex& index) {
    QAbstractItemModel* items = model();
    if (!items || !index.isValid())
        return;
    // Items below a collapsed one may be expanded too: they would show again with it.
    std::vector<QModelIndex> expanded{index};
    std::vector<QModelIndex> pending{index};
    while (!pending.empty()) {
        const QModelIndex item = pending.back();
        pending.pop_back();
        for (int row = 0, count = items->rowCount(item); row < count; ++row) {
            const QModelIndex child = items->index(row, 0, item);
            if (isExpanded(child)) {
                expanded.push_back(child);
                pending.push_back(child);
            }
        }
    }
    // As in ExpandAll: with a layout pending, collapse only notes each item.
    scheduleDelayedItemsLayout();
    for (const QModelIndex& item : expanded)
        collapse(item);
    executeDelayedItemsLayout();
}

void TXmlTreeView::keyPressEvent(QKeyEvent* event) {
    // The view's own * expands without bound, which a huge node cannot afford.
    if (event->key() == Qt::Key_Asterisk) {
        emit ExpandAllRequested();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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
