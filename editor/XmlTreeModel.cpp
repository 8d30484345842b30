// SPDX-License-Identifier: MIT
#include "XmlTreeModel.h"

#include <QMimeData>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

namespace treskel::editor {
namespace {

// The first listed child from child on (text, comments and the document type are not items),
// or none.
XmlNode NextListed(XmlNode child) {
    while (child && !child.IsListed())
        child = child.NextSibling();
    return child;
}

// Whether a node has items of its own: attributes, or listed children.
bool HasItems(const XmlNode& node) {
    if (node.Kind() == kAttributeNode)
        return false;
    return node.FirstAttribute() || NextListed(node.FirstChild());
}

} // namespace

// No item exists until the first Reset: rowCount answers 0 and Stale answers true.
TXmlTreeModel::TXmlTreeModel(TTreskel& treskel, QObject* parent)
    : QAbstractItemModel(parent), FTreskel(treskel) {}

TXmlTreeModel::~TXmlTreeModel() = default;

// Indexes carry raw pointers to the items destroyed here, so the replacement has to stay between
// beginResetModel and endResetModel, which make views and persistent indexes let go of them.
void TXmlTreeModel::Reset() {
    beginResetModel();
    FTop = std::make_unique<Item>();
    FTop->node = FTreskel.Document().DocumentNode();
    FKept = 1;
    FChangeCount = FTreskel.Document().ChangeCount();
    endResetModel();
}

// True before the first Reset as well, so a false answer also means that FTop can be dereferenced.
bool TXmlTreeModel::Stale() const {
    return !FTop || FTreskel.Document().ChangeCount() != FChangeCount;
}

TXmlTreeModel::Rows& TXmlTreeModel::RowsOf(Item& item) const {
    if (!item.rows) {
        item.rows = std::make_unique<Rows>();
        // Once the document changed, its nodes may be gone: the item shows no rows.
        if (!Stale() && item.node.Kind() != kAttributeNode && item.level < kDeepestLevel) {
            Rows& rows = *item.rows;
            for (XmlNode attribute = item.node.FirstAttribute(); attribute;
                 attribute = attribute.NextAttribute())
                rows.attributes.push_back(attribute);
            const std::size_t count = rows.attributes.size() + item.node.ListedChildCount();
            rows.count = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
            rows.hasItems.assign(static_cast<std::size_t>(rows.count), -1);
        }
    }
    return *item.rows;
}

TXmlTreeModel::Item& TXmlTreeModel::ItemAt(Item& parent, int row) const {
    std::unique_ptr<Item>& item = RowsOf(parent).items[row];
    if (!item) {
        item = std::make_unique<Item>();
        item->parent = &parent;
        item->row = row;
        item->level = parent.level + 1;
        item->node = NodeAt(parent, row);
        ++FKept;
    }
    return *item;
}

// A null pointer in a valid index marks the top-level item, which has no parent. For other rows
// this creates the item if needed, so code that only wants the node calls NodeOf instead.
TXmlTreeModel::Item* TXmlTreeModel::ItemOf(const QModelIndex& index) const {
    if (!index.isValid() || !FTop)
        return nullptr;
    auto* parent = static_cast<Item*>(index.internalPointer());
    return parent ? &ItemAt(*parent, index.row()) : FTop.get();
}

QModelIndex TXmlTreeModel::IndexOf(const Item& item) const {
    return createIndex(item.row, 0, item.parent);
}

// Attributes take the first rows. With two attributes, row 1 is the second attribute and row 3 is
// listed child 3 - 2 = 1.
XmlNode TXmlTreeModel::NodeAt(Item& parent, int row) const {
    if (Stale())
        return {};
    const Rows& rows = RowsOf(parent);
    const auto attributes = static_cast<int>(rows.attributes.size());
    if (row < attributes)
        return rows.attributes[static_cast<std::size_t>(row)];
    return parent.node.ListedChildAt(static_cast<std::size_t>(row - attributes));
}

// Finds the node from the parent item and the row, without making an item for the row itself.
XmlNode TXmlTreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid() || !FTop || Stale())
        return {};
    auto* parent = static_cast<Item*>(index.internalPointer());
    return parent ? NodeAt(*parent, index.row()) : FTop->node;
}

XmlNode TXmlTreeModel::Node(const QModelIndex& index) const {
    return NodeOf(index);
}

// An attribute needs no index, since XML allows a name only once per element.
std::string TXmlTreeModel::Segment(const XmlNode& node) {
    if (node.Kind() == kAttributeNode)
        return "@" + node.Name();
    return IndexedSegment(node.Name(), node.IndexAmongNamesakes());
}

QString TXmlTreeModel::Caption(const XmlNode& node) const {
    // Laying a caption out takes time in its length at every paint, and a row shows no more
    // than a line's width: a caption beyond this many characters shows its beginning and "…".
    constexpr qsizetype kLongestCaption = 1000;
    std::string caption = Segment(node);
    if (FTreskel.NodeHasValue(node))
        caption.append(" = '").append(node.Text()).append("'");
    if (caption.size() <= static_cast<std::size_t>(kLongestCaption))
        return QString::fromStdString(caption);
    // UTF-8 takes at most four bytes a character: these bytes hold the characters shown.
    const std::size_t bytes =
        std::min(caption.size(), static_cast<std::size_t>(kLongestCaption) * 4);
    const QString shown = QString::fromUtf8(caption.data(), static_cast<qsizetype>(bytes));
    if (bytes == caption.size() && shown.size() <= kLongestCaption)
        return shown;
    qsizetype cut = kLongestCaption;
    if (shown.at(cut - 1).isHighSurrogate())
        --cut;
    return shown.left(cut) + QStringLiteral("…");
}

int TXmlTreeModel::RowOfNode(Item& parent, const XmlNode& node) const {
    const Rows& rows = RowsOf(parent);
    if (node.Kind() == kAttributeNode) {
        auto found = std::find(rows.attributes.begin(), rows.attributes.end(), node);
        return found == rows.attributes.end() ? -1
                                              : static_cast<int>(found - rows.attributes.begin());
    }
    if (!node.IsListed() || node.Parent() != parent.node)
        return -1;
    const std::size_t row = rows.attributes.size() + node.ListedIndex();
    return row < static_cast<std::size_t>(rows.count) ? static_cast<int>(row) : -1;
}

QModelIndex TXmlTreeModel::IndexOfPath(const std::string& path) {
    if (Stale() || path.size() < 2 || path.front() != '/')
        return {};
    XmlNode node;
    try {
        node = FTreskel.FindNode(path);
    } catch (const std::exception&) {
        return {}; // a path that does not resolve, with errors raised
    }
    const QModelIndex index = IndexOfNode(node);
    // Only a predicate, which needs a quote, writes an item otherwise than the lists do; the
    // item of an ancestor has a path of its own.
    const bool predicate = path.find_first_of("'\"") != std::string::npos;
    if (!index.isValid() || predicate || NodeOf(index) != node || PathOf(*ItemOf(index)) == path)
        return index;
    return {};
}

std::string TXmlTreeModel::PathOf(const Item& item) {
    std::vector<const Item*> way;
    // The top-level item has no parent, so the loop stops before adding it. It contributes no
    // segment, and its own path comes out empty and is answered as "/".
    for (const Item* step = &item; step->parent; step = step->parent)
        way.push_back(step);
    std::string path;
    for (auto step = way.rbegin(); step != way.rend(); ++step)
        path.append(1, '/').append(Segment((*step)->node));
    return path.empty() ? "/" : path;
}

QModelIndex TXmlTreeModel::IndexOfNode(const XmlNode& node) {
    if (Stale() || !node)
        return {};
    std::vector<XmlNode> way; // from node up to, not including, the document node
    for (XmlNode step = node; step != FTop->node;
         step = step.Kind() == kAttributeNode ? step.OwnerElement() : step.Parent()) {
        if (!step)
            return {};
        way.push_back(step);
    }
    // Below the deepest level shown, the ancestor there stands for the node.
    if (way.size() > kDeepestLevel)
        way.erase(way.begin(), way.end() - static_cast<std::ptrdiff_t>(kDeepestLevel));
    Item* item = FTop.get();
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        const int row = RowOfNode(*item, *step);
        if (row < 0)
            return {};
        item = &ItemAt(*item, row);
    }
    return IndexOf(*item);
}

QModelIndex TXmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || !FTop)
        return {};
    // The invisible root has a single row, the top-level item.
    if (!parent.isValid())
        return row == 0 ? IndexOf(*FTop) : QModelIndex();
    Item* item = ItemOf(parent);
    if (row >= RowsOf(*item).count)
        return {};
    // The index holds the parent's item, not one for the row, so listing many rows creates nothing
    // for them.
    return createIndex(row, 0, item);
}

QModelIndex TXmlTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const auto* parent = static_cast<const Item*>(index.internalPointer());
    // The pointer is already the parent's item, so its index follows from that item's own row and
    // parent; no search is needed.
    return parent ? IndexOf(*parent) : QModelIndex();
}

int TXmlTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return FTop ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    // Rows counted before the document changed stay as the view knows them until the reset.
    if (Stale()) {
        // Only a count made earlier is given. Counting now would read nodes that may be gone.
        const Item* item = ItemOf(parent);
        return item->rows ? item->rows->count : 0;
    }
    // hasChildren is asked first because ItemOf would keep an item for the row, which a leaf does
    // not need.
    return hasChildren(parent) ? RowsOf(*ItemOf(parent)).count : 0;
}

int TXmlTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant TXmlTreeModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The top-level caption is fixed and reads no node, so it shows even while the model is stale;
    // other rows then show nothing.
    if (!index.internalPointer())
        return QStringLiteral("/");
    const XmlNode node = NodeOf(index);
    return node ? QVariant(Caption(node)) : QVariant();
}

Qt::ItemFlags TXmlTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!hasChildren(index))
        flags |= Qt::ItemNeverHasChildren;
    // Elements and instructions move; attributes keep to their element, the declaration to the
    // top of the document, and the document node is the whole.
    const XmlNode node = NodeOf(index);
    if (node.Kind() == kElementNode ||
        (node.Kind() == kProcessingInstructionNode && node.Name() != "xml"))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// The tree view takes the first type here, both to recognise a drag and to read the path on a
// drop.
QStringList TXmlTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kNodeMimeType)};
}

// Only the first index is carried. The caller owns the result, and the view starts no drag when it
// is null.
QMimeData* TXmlTreeModel::mimeData(const QModelIndexList& indexes) const {
    const XmlNode node = indexes.isEmpty() ? XmlNode() : NodeOf(indexes.first());
    if (!node)
        return nullptr;
    auto* data = new QMimeData;
    // The path is absolute, whatever the context: a relative one would be read against the
    // context of the moment it is dropped.
    data->setData(QString::fromLatin1(kNodeMimeType),
                  QByteArray::fromStdString(FTreskel.ExpandPath(FTreskel.GetNodePath(node))));
    return data;
}

Qt::DropActions TXmlTreeModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions TXmlTreeModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

bool TXmlTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return FTop != nullptr;
    // Asked of every row as the view lays out its items: answered from the node, without
    // keeping an item for the row.
    auto* owner = static_cast<Item*>(parent.internalPointer());
    if (owner && owner->level + 1 >= kDeepestLevel)
        return false;
    if (!owner || Stale())
        return HasItems(NodeOf(parent));
    signed char& known = RowsOf(*owner).hasItems[static_cast<std::size_t>(parent.row())];
    if (known < 0)
        known = HasItems(NodeAt(*owner, parent.row())) ? 1 : 0;
    return known > 0;
}

} // namespace treskel::editor
