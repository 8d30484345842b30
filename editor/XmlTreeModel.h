#pragma once

// The editor's tree as a model of the document: one top-level item "/" for the document node,
// and under each item the items a node list gives for it (attributes first, then element and
// instruction children under their listed names: Child, Child[1], ...). Items are made when the
// view first needs them, a chunk of children at a time, straight from the document's nodes, so
// that a node with hundreds of thousands of children costs only what is shown of it.

#include <treskel/Treskel.h>

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <string>

namespace treskel::editor {

class TXmlTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // Children are fetched this many at a time as the view asks for more.
    static constexpr int kFetchChunk = 1000;

    // The document is read through treskel, which must outlive the model.
    explicit TXmlTreeModel(TTreskel& treskel, QObject* parent = nullptr);
    ~TXmlTreeModel() override;

    // Drops every item and shows the document as it is now: the top-level item alone, its
    // children to be fetched. Items refer to nodes without holding them, so the model must be
    // reset after every change of the document; until then it shows nothing of the nodes.
    void Reset();

    // The node an item stands for; none for an invalid index or once the document changed.
    XmlNode Node(const QModelIndex& index) const;
    // The item of the node an absolute path finds, when the path is written as the item lists
    // write it ("/Family/My/Child[1]/@Age") or holds a predicate ("/Family/My/Child[@Age='15']");
    // the items on the way are fetched as far as needed. Invalid otherwise ("/Family/My/" and
    // "/Family/My/Child[0]" included), and for "/" itself: the caller matches the top-level item.
    QModelIndex IndexOfPath(const std::string& path);
    // The item that stands for node (an element, instruction, attribute or the document
    // node), fetching the items on the way; invalid when node is not listed in the tree.
    QModelIndex IndexOfNode(const XmlNode& node);

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Children;
    struct Item {
        Item* parent = nullptr;
        XmlNode node;
        int row = 0;
        // How many listed siblings of the same name come before: the n of "Name[n]".
        std::uint32_t namesake = 0;
        // Attributes or element or instruction children: the item can be expanded.
        bool mayHaveItems = false;
        std::unique_ptr<Children> children; // made on the first fetch
    };

    bool Stale() const;
    Item* ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Item* item) const;
    static std::string Segment(const Item& item);
    // The absolute path of an item, as the lists write it.
    static std::string PathOf(const Item& item);
    QString Caption(const Item& item) const;
    // Makes items for the next count children of parent (fewer at the end).
    void Fetch(Item& parent, int count);
    // Makes sure the item at row is fetched.
    void FetchTo(Item& parent, int row);
    static int RowOfNode(const Item& parent, const XmlNode& node);

    TTreskel& FTreskel;
    std::unique_ptr<Item> FTop;
    std::uint64_t FChangeCount = 0; // of the document as the items show it
};

} // namespace treskel::editor
