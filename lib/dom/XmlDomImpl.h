#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "dom/XmlChildIndex.h"
#include "io/AtomicFile.h"
#include "lossless/XmlSource.h"
#include "text/XmlEncoding.h"
#include <treskel/XmlDom.h>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

// One edit as a step records it: enough to take it back and to make it again.
struct EditRecord {
    enum class Kind {
        kValue,     // node's value went from before to now
        kAttribute, // element's attribute name went from before to now (absent: nullopt)
        kInsert,    // node was added to parent, after previous (none: first)
        kRemove,    // node was taken from parent, where it stood after previous
        kSwap,      // the whole content was replaced: the old one is kept in swapped
    };
    Kind kind = Kind::kValue;
    pugi::xml_node node = {};
    pugi::xml_node parent = {};
    pugi::xml_node previous = {};
    std::string name = {};
    std::string after = {}; // an attribute added or removed stands after the one of this name
    std::optional<std::string> before = {};
    std::optional<std::string> now = {};
    std::optional<std::size_t> nameStart = {}; // of a removed original attribute, in the source
    std::shared_ptr<struct SwappedContent> swapped = {};
};

struct EditRecords {
    std::vector<EditRecord> edits;
};

struct XmlDocument::Impl {
    // The text the document was loaded from, what its parse left, and the edits made since;
    // empty for a document built from nothing. Declared before the tree, which points into the
    // parsed text.
    XmlSource source;
    pugi::xml_document tree;
    XmlChildIndex childIndex;
    // Replaces the content by the parsed source, or throws and changes nothing; origin names
    // the source in error messages.
    void Load(SourceText loaded, const std::string& origin, const ScanProgress& progress = {});
    // How the file the document came from was encoded; a save in the same encoding keeps its
    // byte order and byte-order mark.
    encoding::FileEncoding fileEncoding;
    // Bumped by every change of the tree; writing what is already there is no change.
    std::uint64_t changes = 0;

    // Undo. While a step records, edits are noted in it, and a node removed is not freed but
    // put aside, where undoing takes it back from: into an element that stands last under the
    // document node and that nothing sees (navigation and saves stop at it), or, for what only
    // the document holds (the declaration, the document type), after that element.
    std::unique_ptr<EditRecords> recording;
    pugi::xml_node_struct* aside = nullptr;
    // Grows with every load and clear: a step only applies to the content it was made on.
    std::uint64_t loads = 0;

    void Record(EditRecord record) {
        if (recording)
            recording->edits.push_back(std::move(record));
    }
    bool IsAside(pugi::xml_node node) const { return node.internal_object() == aside; }
    // Moves node out of the tree, into the place of removed nodes.
    void PutAside(pugi::xml_node node);
    // Puts node back under parent, after previous (none: first).
    void PutBack(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node previous);

    // The edits every change of the tree goes through: they keep the marks of the lossless
    // layer and the index of children, and record themselves while a step records.
    // A new last child of parent (under the document node, before what is put aside).
    pugi::xml_node AppendChild(pugi::xml_node parent, pugi::xml_node_type type);
    // Removes node with everything below it: freed, or put aside while a step records.
    void RemoveNode(pugi::xml_node node);
    void RemoveAttribute(pugi::xml_node element, pugi::xml_attribute attribute);
    // One recorded edit, taken back (forward false) or made again (forward true); the marks of
    // the lossless layer follow, so that an edit taken back leaves none of its own.
    void Apply(const EditRecord& edit, bool forward);
    // A new content: nothing is aside, and steps of the old content no longer apply.
    void NewContent() {
        aside = nullptr;
        ++loads;
    }
};

// What a swap of the whole content keeps of the content it replaced.
struct SwappedContent {
    XmlSource source;
    pugi::xml_document tree;
    pugi::xml_node_struct* aside = nullptr;
};

} // namespace treskel
