#include "XmlTreeModel.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

namespace treskel::editor {
namespace {

// The kinds of children a node list lists; text, comments and the document type are not items.
bool IsListed(const XmlNode& child) {
    const int kind = child.Kind();
    return kind == kElementNode || kind == kProcessingInstructionNode || kind == kAttributeNode ||
           kind == kDocumentNode;
}

XmlNode NextListed(XmlNode child) {
    while (child && !IsListed(child))
        child = child.NextSibling();
    return child;
}

// Whether a node has items of its own: attributes, or listed children.
bool HasItems(const XmlNode& node) {
    if (node.Kind() == kAttributeNode)
        return false;
    return node.FirstAttribute() || NextListed(node.FirstChild());
}

// Calls visit(row, node) for the items under node in order (attributes, then the listed
// children) until it answers true; answers that row, or -1.
template <class Visit> int FindRow(const XmlNode& node, Visit&& visit) {
    int row = 0;
    for (XmlNode attribute = node.FirstAttribute(); attribute;
         attribute = attribute.NextAttribute(), ++row) {
        if (visit(row, attribute))
            return row;
    }
    for (XmlNode child = NextListed(node.FirstChild()); child;
         child = NextListed(child.NextSibling()), ++row) {
        if (visit(row, child))
            return row;
    }
    return -1;
}

} // namespace

// The items made so far under an item, and where the next fetch goes on.
struct TXmlTreeModel::Children {
    std::deque<Item> items; // a deque keeps items in place as more are appended
    XmlNode nextAttribute;
    XmlNode nextChild;
    bool started = false;
    bool done = false;
    std::unordered_map<std::string, std::uint32_t> namesakes; // children seen, per name
};

TXmlTreeModel::TXmlTreeModel(TTreskel& treskel, QObject* parent)
    : QAbstractItemModel(parent), FTreskel(treskel) {}

TXmlTreeModel::~TXmlTreeModel() = default;

void TXmlTreeModel::Reset() {
    beginResetModel();
    FTop = std::make_unique<Item>();
    FTop->node = FTreskel.Document().DocumentNode();
    FTop->mayHaveItems = HasItems(FTop->node);
    FChangeCount = FTreskel.Document().ChangeCount();
    endResetModel();
}

bool TXmlTreeModel::Stale() const {
    return !FTop || FTreskel.Document().ChangeCount() != FChangeCount;
}

TXmlTreeModel::Item* TXmlTreeModel::ItemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : nullptr;
}

QModelIndex TXmlTreeModel::IndexOf(const Item* item) const {
    return item ? createIndex(item->row, 0, item) : QModelIndex();
}

XmlNode TXmlTreeModel::Node(const QModelIndex& index) const {
    const Item* item = ItemOf(index);
    return item && !Stale() ? item->node : XmlNode();
}

std::string TXmlTreeModel::Segment(const Item& item) {
    if (item.node.Kind() == kAttributeNode)
        return "@" + item.node.Name();
    return IndexedSegment(item.node.Name(), item.namesake);
}

QString TXmlTreeModel::Caption(const Item& item) const {
    if (!item.parent)
        return QStringLiteral("/");
    std::string caption = Segment(item);
    if (FTreskel.NodeHasValue(item.node))
        caption.append(" = '").append(item.node.Text()).append("'");
    return QString::fromStdString(caption);
}

void TXmlTreeModel::Fetch(Item& parent, int count) {
    if (!parent.children)
        parent.children = std::make_unique<Children>();
    Children& children = *parent.children;
    if (!children.started) {
        children.started = true;
        children.nextAttribute = parent.node.FirstAttribute();
        children.nextChild = NextListed(parent.node.FirstChild());
    }
    // The new items are gathered first: the view must hear how many rows come before they
    // are added.
    std::deque<Item> fetched;
    int row = static_cast<int>(children.items.size());
    for (; count > 0 && children.nextAttribute; --count) {
        Item& item = fetched.emplace_back();
        item.node = children.nextAttribute;
        children.nextAttribute = children.nextAttribute.NextAttribute();
    }
    for (; count > 0 && children.nextChild; --count) {
        Item& item = fetched.emplace_back();
        item.node = children.nextChild;
        item.namesake = children.namesakes[item.node.Name()]++;
        item.mayHaveItems = HasItems(item.node);
        children.nextChild = NextListed(children.nextChild.NextSibling());
    }
    if (!children.nextAttribute && !children.nextChild) {
        children.done = true;
        children.namesakes = {};
    }
    if (fetched.empty())
        return;
    beginInsertRows(IndexOf(&parent), row, row + static_cast<int>(fetched.size()) - 1);
    for (Item& item : fetched) {
        item.parent = &parent;
        item.row = row++;
        children.items.push_back(std::move(item));
    }
    endInsertRows();
}

void TXmlTreeModel::FetchTo(Item& parent, int row) {
    const int fetched = parent.children ? static_cast<int>(parent.children->items.size()) : 0;
    if (row >= fetched)
        Fetch(parent, row + 1 - fetched);
}

int TXmlTreeModel::RowOfNode(const Item& parent, const XmlNode& node) {
    return FindRow(parent.node, [&](int, const XmlNode& candidate) { return candidate == node; });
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
    // Only a predicate, which needs a quote, writes an item otherwise than the lists do.
    const bool predicate = path.find_first_of("'\"") != std::string::npos;
    if (!index.isValid() || predicate || PathOf(*ItemOf(index)) == path)
        return index;
    return {};
}

std::string TXmlTreeModel::PathOf(const Item& item) {
    std::vector<const Item*> way;
    for (const Item* step = &item; step->parent; step = step->parent)
        way.push_back(step);
    std::string path;
    for (auto step = way.rbegin(); step != way.rend(); ++step)
        path.append(1, '/').append(Segment(**step));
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
    Item* item = FTop.get();
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        const int row = RowOfNode(*item, *step);
        if (row < 0)
            return {};
        FetchTo(*item, row);
        item = &item->children->items[static_cast<std::size_t>(row)];
    }
    return IndexOf(item);
}

QModelIndex TXmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && FTop ? IndexOf(FTop.get()) : QModelIndex();
    const Item* item = ItemOf(parent);
    if (!item->children || row >= static_cast<int>(item->children->items.size()))
        return {};
    return IndexOf(&item->children->items[static_cast<std::size_t>(row)]);
}

QModelIndex TXmlTreeModel::parent(const QModelIndex& index) const {
    const Item* item = ItemOf(index);
    return item ? IndexOf(item->parent) : QModelIndex();
}

int TXmlTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return FTop ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const Item* item = ItemOf(parent);
    return item->children ? static_cast<int>(item->children->items.size()) : 0;
}

int TXmlTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant TXmlTreeModel::data(const QModelIndex& index, int role) const {
    const Item* item = ItemOf(index);
    if (!item || role != Qt::DisplayRole || Stale())
        return {};
    return Caption(*item);
}

Qt::ItemFlags TXmlTreeModel::flags(const QModelIndex& index) const {
    const Item* item = ItemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!item->mayHaveItems)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

bool TXmlTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return FTop != nullptr;
    return ItemOf(parent)->mayHaveItems;
}

bool TXmlTreeModel::canFetchMore(const QModelIndex& parent) const {
    const Item* item = ItemOf(parent);
    return item && item->mayHaveItems && !(item->children && item->children->done) && !Stale();
}

void TXmlTreeModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        Fetch(*ItemOf(parent), kFetchChunk);
}

} // namespace treskel::editor
