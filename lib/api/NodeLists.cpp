// SPDX-License-Identifier: MIT
// Node lists: the items directly under a path, walked with a cursor, cached by the path they
// list until the document changes.

#include "api/NodeListCache.h"
#include "api/Policy.h"
#include "path/NodeValue.h"

#include <unordered_map>

namespace treskel {

std::vector<TTreskelItem> ItemsUnder(const XmlNode& node) {
    std::vector<TTreskelItem> items;
    if (node.Kind() == kAttributeNode)
        return items;
    for (XmlNode attribute = node.FirstAttribute(); attribute;
         attribute = attribute.NextAttribute())
        items.push_back({std::string(1, '@').append(attribute.Name()), attribute});
    std::unordered_map<std::string, std::size_t> seen;
    for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        if (!IsListedKind(child.Kind()))
            continue;
        std::string name = child.Name();
        const std::size_t namesakes = seen[name]++;
        items.push_back({IndexedSegment(name, namesakes), child});
    }
    return items;
}

TTreskelNodeList* TTreskel::GetNodeList(const std::string& path) {
    std::string given = path.empty() ? "/" : path;
    if (given.back() != '/')
        given += '/';
    return NodeList(given, ExpandPath(given));
}

TTreskelNodeList* TTreskel::NodeList(const std::string& given, const std::string& expanded) {
    if (!FNodeLists)
        FNodeLists = std::make_unique<NodeListCache>();
    const std::uint64_t now = FDocument->ChangeCount();
    if (FNodeLists->builtAt != now) {
        FNodeLists->Retire();
        FNodeLists->builtAt = now;
    }
    // A parent step above the root leaves the path relative; it is read from the document node
    // all the same, and the list's items must not depend on the context.
    const std::string absolute =
        !expanded.empty() && expanded.front() == '/' ? expanded : "/" + expanded;
    const std::string base = absolute == "/" ? absolute : absolute + "/";
    NodeListCache::Key key{base, given};
    if (auto cached = FNodeLists->byKey.find(key); cached != FNodeLists->byKey.end())
        return cached->second;

    // Cached before it is filled, so a failed fill is remembered as it stands.
    std::unique_ptr<TTreskelNodeList> created(new TTreskelNodeList(this, given, base));
    TTreskelNodeList* list = created.get();
    list->FBuiltAt = now;
    FNodeLists->byKey.emplace(std::move(key), list);
    FNodeLists->lists.push_back(std::move(created));

    guard::Switched(FRaiseErrors, [&] { list->FItems = ItemsUnder(Locate(absolute, false)); });
    // Reached with nothing listed: a node without items, or a failure dropped by the policy. A
    // failure thrown leaves the cursor at 0.
    if (list->FItems.empty())
        list->FItemIndex = -1;
    return list;
}

bool TTreskel::HasNodeListCache() const {
    return FNodeLists && !FNodeLists->byKey.empty();
}

void TTreskel::ClearNodeLists() {
    FNodeLists.reset();
}

void TTreskel::RetireNodeLists() {
    if (FNodeLists)
        FNodeLists->Retire();
}

TTreskelNodeList::TTreskelNodeList(TTreskel* owner, std::string basePath, std::string expandedBase)
    : FOwner(owner), FBasePath(std::move(basePath)), FExpandedBase(std::move(expandedBase)) {}

TTreskelNodeList::~TTreskelNodeList() = default;

bool TTreskelNodeList::First() {
    if (IsEmpty())
        return false;
    FItemIndex = 0;
    return true;
}

bool TTreskelNodeList::Next() {
    if (IsEmpty() || FItemIndex >= Count() - 1)
        return false;
    ++FItemIndex;
    return true;
}

std::string TTreskelNodeList::ItemName() const {
    return IsValid() ? FItems[static_cast<std::size_t>(FItemIndex)].name : std::string();
}

std::string TTreskelNodeList::ItemPath() const {
    return IsValid() ? FBasePath + ItemName() : std::string();
}

std::string TTreskelNodeList::AbsoluteItemPath() const {
    return FExpandedBase + ItemName();
}

XmlNode TTreskelNodeList::Current() {
    if (!IsValid())
        return {};
    if (FOwner->Document().ChangeCount() == FBuiltAt)
        return FItems[static_cast<std::size_t>(FItemIndex)].node;
    // The document changed since: the item is what its path finds now, if anything.
    return FOwner->FindNode(AbsoluteItemPath());
}

bool TTreskelNodeList::ItemIsValue() {
    return HasValue(Current());
}

bool TTreskelNodeList::ItemHasSubNodes() {
    return guard::Quiet(false, [&] { return HasStructuralChildren(Current()); });
}

bool TTreskelNodeList::ItemHasAttributes() {
    return static_cast<bool>(Current().FirstAttribute());
}

XmlNode TTreskelNodeList::ItemNode() {
    return Current();
}

std::string TTreskelNodeList::ItemText() {
    return ItemValue().ToString();
}

Variant TTreskelNodeList::ItemValue() {
    return IsValid() ? ValueOf(Current()) : Variant::Null();
}

TTreskelNodeList* TTreskelNodeList::ItemNodeList() {
    return IsValid() ? FOwner->NodeList(ItemPath(), AbsoluteItemPath()) : this;
}

} // namespace treskel
