// SPDX-License-Identifier: MIT
#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "dom/XmlChildIndex.h"
#include "io/AtomicFile.h"
#include "lossless/XmlSource.h"
#include "text/XmlEncoding.h"
#include "text/XmlNamespaceRules.h"
#include <treskel/XmlDom.h>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
        kMove,      // node went from parent, after previous, to target, after targetPrevious
        kRename,    // node's name (or, with attribute, its attribute's) went from before to now
    };
    Kind kind = Kind::kValue;
    pugi::xml_node node = {};
    pugi::xml_node parent = {};
    pugi::xml_node previous = {};
    pugi::xml_node target = {};
    pugi::xml_node targetPrevious = {};
    bool attribute = false;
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

// Nested in an exported class, but never part of the interface.
struct TRESKEL_NO_EXPORT XmlDocument::Impl {
    // The text the document was loaded from, what its parse left, and the edits made since;
    // empty for a document built from nothing. Declared before the tree, which points into the
    // parsed text.
    XmlSource source;
    pugi::xml_document tree;
    XmlChildIndex childIndex;
    // Replaces the content by the parsed source, or throws and changes nothing; origin names
    // the source in error messages. The prefixes of outer count as declared around the root.
    void Load(SourceText loaded, const std::string& origin, const ScanProgress& progress = {},
              const xmlns::NamespaceBindings& outer = {});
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

    bool IsAside(pugi::xml_node node) const { return node.internal_object() == aside; }

    // The default the internal subset of the loaded text declares for element's attribute
    // name, while the document type that declares it stands in the document; none without.
    pugi::xml_attribute DeclaredDefault(pugi::xml_node element, std::string_view name) const;
    // Whether attribute, of element, is such a default (from the loaded text, stood or not).
    bool IsDeclaredDefault(pugi::xml_node element, pugi::xml_attribute attribute) const;
    // The last child of parent that is in the tree (under the document node, the one before
    // what is put aside), or none.
    pugi::xml_node LastChildOf(pugi::xml_node parent) const;

    // Every change of the tree is one record that Perform makes through Apply, as a redo
    // makes it again, so that the marks of the lossless layer and the index of children
    // follow; the record is kept while a step records (otherwise what it removed is freed at
    // once), and counts as a change. Callers perform only what changes something.
    void Perform(EditRecord edit);
    // One edit taken back (forward false) or made (forward true); the marks of the lossless
    // layer follow, so that an edit taken back leaves none of its own. What it takes out of the
    // tree is put aside, or freed when keep is false (a record nothing will apply again).
    void Apply(const EditRecord& edit, bool forward, bool keep = true);

    // The edits the document layer makes, each one record performed.
    // A new node of that type under parent after previous (none: first), or as its last
    // child: made in its place (moving a node into a deep place costs pugixml a walk to the
    // root), given its name, value and children by build, then added by the edit performed.
    template <class Build>
    pugi::xml_node Add(pugi::xml_node parent, pugi::xml_node previous, pugi::xml_node_type type,
                       Build&& build) {
        pugi::xml_node node =
            previous ? parent.insert_child_after(type, previous) : parent.prepend_child(type);
        build(node);
        Perform({.kind = EditRecord::Kind::kInsert,
                 .node = node,
                 .parent = parent,
                 .previous = previous});
        return node;
    }
    template <class Build>
    pugi::xml_node Append(pugi::xml_node parent, pugi::xml_node_type type, Build&& build) {
        return Add(parent, LastChildOf(parent), type, std::forward<Build>(build));
    }
    // Removes node with everything below it.
    void Remove(pugi::xml_node node);
    void SetValue(pugi::xml_node node, const std::string& text);
    // Gives element's attribute name the value; a missing one is added after the attribute
    // after (none: first).
    void SetAttribute(pugi::xml_node element, const std::string& name, const std::string& value,
                      pugi::xml_attribute after);
    void RemoveAttribute(pugi::xml_node element, pugi::xml_attribute attribute);
    // Moves node with everything below it under parent, after previous (none: first).
    void Move(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node previous);
    // Renames an element, or element's attribute from (with attribute).
    void Rename(pugi::xml_node node, const std::string& from, const std::string& to,
                bool attribute);

    // Moves node out of the tree, into the place of removed nodes.
    void PutAside(pugi::xml_node node);
    // Puts node back under parent, after previous (none: first), unless it stands there: a
    // node an edit adds is made in its place.
    void PutBack(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node previous);
    // The tree was replaced by a new content (a load, a clear): what is aside is the new
    // content's own (none, or what newAside holds), the index of children starts anew, steps of
    // the old content no longer apply, and the change counts.
    void NewContent(pugi::xml_node_struct* newAside = nullptr) {
        aside = newAside;
        childIndex.Invalidate();
        ++loads;
        ++changes;
    }
};

// What a swap of the whole content keeps of the content it replaced.
struct SwappedContent {
    XmlSource source;
    pugi::xml_document tree;
    pugi::xml_node_struct* aside = nullptr;
};

} // namespace treskel
