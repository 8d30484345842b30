// SPDX-License-Identifier: MIT
#pragma once

// The editor's tree as a model of the document: one top-level item "/" for the document node,
// and under each item the items a node list gives for it (attributes first, then element and
// instruction children under their listed names: Child, Child[1], ...). Every item reports its
// true number of rows at once, from the document's index of children, so that End, Page Down
// and the scroll bar reach every row; a row's node, caption and path are found from its
// position when the view asks for them. Only the items whose own rows were asked for are kept,
// so that a node with hundreds of thousands of children costs only what is shown of it.

#include <treskel/Treskel.h>

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace treskel::editor {

class TXmlTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The document is read through treskel, which must outlive the model.
    explicit TXmlTreeModel(TTreskel& treskel, QObject* parent = nullptr);
    ~TXmlTreeModel() override;

    // Drops every item and shows the document as it is now: the top-level item alone, its
    // rows counted when first asked for. Items refer to nodes without holding them, so the
    // model must be reset after every change of the document; until then it shows nothing of
    // the nodes.
    void Reset();

    // The tree shows nodes down to this level (the top-level item's children are level 1);
    // items of this level show no rows. The view lays its expanded items out with a call per
    // level and time square in the depth, so a deeper chain would overflow the stack.
    static constexpr std::size_t kDeepestLevel = 1000;

    // The node an item stands for; none for an invalid index or once the document changed.
    XmlNode Node(const QModelIndex& index) const;
    // The item of the node an absolute path finds, when the path is written as the item lists
    // write it ("/Family/My/Child[1]/@Age") or holds a predicate ("/Family/My/Child[@Age='15']").
    // Invalid otherwise ("/Family/My/" and "/Family/My/Child[0]" included), and for "/"
    // itself: the caller matches the top-level item. A node deeper than the tree shows gives
    // the item of its ancestor at the deepest level, as IndexOfNode.
    QModelIndex IndexOfPath(const std::string& path);
    // The item that stands for node (an element, instruction, attribute or the document
    // node); for a node deeper than the tree shows, the item of its ancestor at the deepest
    // level; invalid when node is not listed in the tree.
    QModelIndex IndexOfNode(const XmlNode& node);
    // How many items are kept: those whose rows were asked for, and the top-level item.
    std::size_t KeptItems() const { return FKept; }

    // Items are dragged as this type of data: the absolute path of an element or instruction
    // (not the declaration), which the tree moves or copies where it is dropped.
    static constexpr const char* kNodeMimeType = "application/x-treskel-node";

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    // An index refers to the item of its parent (the top-level item's to none) and tells its
    // row, so that rows need no items of their own until their rows are asked for.
    struct Item;
    struct Rows {
        std::vector<XmlNode> attributes;
        int count = 0; // attributes, then listed children
        // Per row, whether its node has items: 1 or 0, -1 until asked (the view asks of every
        // row several times as it lays out its rows).
        std::vector<signed char> hasItems;
        std::unordered_map<int, std::unique_ptr<Item>> items; // the rows kept as items
    };
    struct Item {
        Item* parent = nullptr;
        XmlNode node;
        int row = 0;
        std::size_t level = 0;
        std::unique_ptr<Rows> rows; // made when first asked for
    };

    bool Stale() const;
    // The item of a row, kept from then on; none for an invalid index.
    Item* ItemOf(const QModelIndex& index) const;
    Item& ItemAt(Item& parent, int row) const;
    QModelIndex IndexOf(const Item& item) const;
    Rows& RowsOf(Item& item) const;
    // The node of a row of parent; none once the document changed.
    XmlNode NodeAt(Item& parent, int row) const;
    XmlNode NodeOf(const QModelIndex& index) const;
    // The row of parent that stands for node, or -1.
    int RowOfNode(Item& parent, const XmlNode& node) const;
    static std::string Segment(const XmlNode& node);
    // The absolute path of an item, as the lists write it.
    static std::string PathOf(const Item& item);
    QString Caption(const XmlNode& node) const;

    TTreskel& FTreskel;
    std::unique_ptr<Item> FTop;
    std::uint64_t FChangeCount = 0; // of the document as the items show it
    mutable std::size_t FKept = 0;
};

} // namespace treskel::editor
