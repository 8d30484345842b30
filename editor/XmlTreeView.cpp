#include "XmlTreeView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>

#include <vector>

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
