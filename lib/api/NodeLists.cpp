// Node lists: the items directly under a path, walked with a cursor, cached per base path.

#include "api/Guards.h"
#include "api/NodeListCache.h"
#include "path/PathSyntax.h"

#include <unordered_map>

namespace treskel {

TTreskelNodeList* TTreskel::GetNodeList(const std::string& path) {
    if (!FNodeLists)
        FNodeLists = std::make_unique<NodeListCache>();
    std::string key = path.empty() ? "/" : path;
    if (key.back() != '/')
        key += '/';
    if (auto cached = FNodeLists->byKey.find(key); cached != FNodeLists->byKey.end())
        return cached->second;

    // Cached before it is filled, so a failed fill is remembered as it stands.
    std::unique_ptr<TTreskelNodeList> created(new TTreskelNodeList(this, key));
    TTreskelNodeList* list = created.get();
    FNodeLists->byKey.emplace(key, list);
    FNodeLists->entries.emplace_back(key, std::move(created));

    guard::Switched(FRaiseErrors, [&] {
        XmlNode node = FindNode(ExpandPath(key));
        if (node && node.Kind() != kAttributeNode) {
            for (XmlNode attribute = node.FirstAttribute(); attribute;
                 attribute = attribute.NextAttribute())
                list->FItems.push_back(std::string(1, '@').append(attribute.Name()));
            std::unordered_map<std::string, std::size_t> seen;
            for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
                int kind = child.Kind();
                if (kind != kElementNode && kind != kAttributeNode &&
                    kind != kProcessingInstructionNode && kind != kDocumentNode)
                    continue;
                std::string name = child.Name();
                std::size_t& count = seen[name];
                list->FItems.push_back(IndexedSegment(name, count++));
            }
        }
        if (list->FItems.empty())
            list->FItemIndex = -1;
    });
    return list;
}

TTreskelNodeList::TTreskelNodeList(TTreskel* owner, std::string basePath)
    : FOwner(owner), FBasePath(std::move(basePath)) {}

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
    return IsValid() ? FItems[static_cast<std::size_t>(FItemIndex)] : std::string();
}

std::string TTreskelNodeList::ItemPath() const {
    return IsValid() ? FBasePath + ItemName() : std::string();
}

bool TTreskelNodeList::ItemIsValue() {
    return IsValid() && FOwner->IsValueNode(ItemPath());
}

bool TTreskelNodeList::ItemHasSubNodes() {
    return IsValid() && FOwner->HasSubNodes(ItemPath());
}

bool TTreskelNodeList::ItemHasAttributes() {
    return IsValid() && FOwner->HasAttributes(ItemPath());
}

XmlNode TTreskelNodeList::ItemNode() {
    return IsValid() ? FOwner->GetNode(ItemPath()) : XmlNode();
}

std::string TTreskelNodeList::ItemText() {
    return IsValid() ? FOwner->GetValueStr(ItemPath()) : std::string();
}

Variant TTreskelNodeList::ItemValue() {
    return IsValid() ? FOwner->GetValue(ItemPath()) : Variant::Null();
}

TTreskelNodeList* TTreskelNodeList::ItemNodeList() {
    return IsValid() ? FOwner->GetNodeList(ItemPath()) : this;
}

} // namespace treskel
