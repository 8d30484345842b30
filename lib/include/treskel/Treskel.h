// SPDX-License-Identifier: MIT
#pragma once

// Treskel: read, write and edit an XML document by path.
//
// Paths. A path addresses an element or attribute: "/Family/My/Child[1]/@Age". Segments are
// separated by "/" and trimmed of blanks:
//   Name           the first child named Name (elements, and instructions by their target:
//                  "/xml" is the XML declaration; "#text", "#comment", "#cdata-section" and
//                  "#doctype" reach the other kinds as the path of a node names them)
//   Name[n]        the child of that name with the 0-based index n among its namesakes
//   Name[pred]...  the first child of that name for which every predicate holds, where pred is
//                  @attr='value' (the attribute has the value), child='value' (a child element
//                  reads as the value) or .='value' (the element itself reads as the value);
//                  the value stands in ' or " and holds neither
//   Name[pred][n]  the n-th (from 0) child of that name for which the predicates hold
//   @name          the attribute of that name (an index after it is allowed and ignored);
//                  where the element does not write it, the default that the internal subset
//                  of the document type declares for it (XmlDom.h, AttributeOrDefault), which
//                  reads, and passes predicates, as if written; a write makes it written
//   ..             the parent (an attribute's owner)
// "Reads as" means what GetValue gives. A reference to an entity that the document's external
// subset may declare, which is never read, reads as written: "a&nbsp;b" (XmlDom.h,
// KeptEntityReferences). A path that does not start with "/" is read against the
// current context, which the first "//" of a path moves: after "/Family//Father", "Mother"
// means /Family/Mother. A "/" inside the quotes of a predicate belongs to the value.
// A path that cannot mean one thing is malformed, for reads and writes alike: a name that is
// no XML name, an index that is not a whole number, two indexes, an index before a predicate,
// text after a "]", brackets that do not pair, a predicate on an attribute.
//
// Errors. Every operation below names its error policy in brackets:
//   [switched: X]  while RaiseErrors is off (the default) a failure gives X and changes nothing
//                  more; while it is on, the failure is thrown;
//   [quiet: X]     a failure always gives X;
//   [throws]       a failure is thrown whatever RaiseErrors says;
//   [never throws].
// The failures, all Exceptions (Exception.h): LookupError, the path does not resolve;
// InvalidPathError, the path is malformed; PathError, the document layer refused what a forced
// path would create; Exception, anything else. "Creates" means: makes every missing element and
// attribute on the way (a missing index appends namesakes up to it, a predicate with too few
// matches appends elements that pass it); while CreateMissing is off it creates nothing and
// fails with LookupError instead. "Expands" means: resolves the path against the context once,
// moving the context on "//" (also when the operation then fails).

#include <treskel/Export.h>

#include "Exception.h"
#include "Variant.h"
#include "XmlDom.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace treskel {

// Cuts the next token off the front of source (which is changed in place). Leading delimiters
// are skipped; delimiters are tried in the order written, the first one present cutting.
TRESKEL_EXPORT std::string NextToken(std::string& source, const std::string& delimiters,
                                     bool keepDelimiter);

// The child of parent with that name and the 0-based index among the children of that name
// (children of every kind count); none when there is no such child.
TRESKEL_EXPORT XmlNode FindNthChild(const XmlNode& parent, const std::string& name, int index);

// The segment for the index-th of the children of a name: "Name", then "Name[1]", "Name[2]"...
TRESKEL_EXPORT std::string IndexedSegment(const std::string& name, std::size_t index);

// An item under a node, as node lists list it: "@name" for an attribute, "Name", "Name[1]"...
// for a child.
struct TTreskelItem {
    std::string name;
    XmlNode node;
};
// The items under node: its attributes, then its element, instruction and document children;
// none under an attribute or no node. Only what the document writes: never a declared default
// (paths reach those). [never throws]
TRESKEL_EXPORT std::vector<TTreskelItem> ItemsUnder(const XmlNode& node);

// Gives target every attribute of source.
TRESKEL_EXPORT void CopyAttributes(const XmlNode& source, const XmlNode& target);
// Appends to target a copy of each element (and processing instruction) child of source,
// recursively, with attributes and the text of text elements.
TRESKEL_EXPORT void CopyChildNodes(const XmlNode& source, const XmlNode& target);

class TTreskelNodeList;
struct NodeListCache;

// Where a structural edit puts a node, next to the node of a path: Before or After it among its
// siblings, or Inside it as its last child.
using TTreskelPlace = XmlPlace;

class TRESKEL_EXPORT TTreskel {
public:
    TTreskel();
    // A new object loaded from source: XML text when it starts with "<" (after blanks and
    // control characters), otherwise the name of a file, loaded when it exists. Text that does
    // not parse throws Exception; a file that does not parse gives an empty document.
    static std::unique_ptr<TTreskel> CreateFrom(const std::string& source);
    ~TTreskel();
    TTreskel(const TTreskel&) = delete;
    TTreskel& operator=(const TTreskel&) = delete;

    // Path text: none of these reads the document. [never throws]
    // The absolute path for path: joined to the context, "../" steps resolved, runs of "/" made
    // one; moves the context to what stands before the first "//", if any.
    std::string ExpandPath(const std::string& path);
    // The text after the last "/": "" for a path that ends in "/".
    static std::string LastSegment(const std::string& path);
    // The path without its last segment: "/" for "/Family", "" for a path without "/".
    static std::string ParentPath(const std::string& path);

    // Lookup. FindNode and ForceNode take an expanded path and leave the context alone.
    // The node; creates nothing. [switched: none]
    XmlNode FindNode(const std::string& path);
    // The node, found or created. [switched: none]
    XmlNode ForceNode(const std::string& path);
    // ForceNode of the expanded path. [switched: none]
    XmlNode GetNode(const std::string& path);
    // Every node the expanded path matches, in document order: a step without an index goes to
    // every child of its name that passes its predicates, one with an index to that match only.
    // Creates nothing; empty when nothing matches. [switched: empty]
    std::vector<XmlNode> SelectNodes(const std::string& path);

    // Document lifecycle. Each of these but SaveToFile empties the context and drops the lists.
    // Makes the document an empty one with the default declaration. [never throws]
    void Clear();
    // Empties the document, then loads the file. [switched: an empty document]
    void LoadFromFile(const std::string& fileName);
    // Loads the file, replacing the document only once it has been read and parsed; a failure
    // leaves document, context and lists as they were. [throws]
    void LoadFromFileAtomically(const std::string& fileName, const LoadProgress& progress = {});
    // Becomes a document loaded elsewhere (another thread), which is left empty. [never throws]
    void TakeLoadedDocument(XmlDocument& loaded);
    // Empties the document, then loads the text. [throws; the document is left empty]
    void LoadFromXML(const std::string& text);
    // Writes the document to the file; a failed save leaves the file as it was. [throws]
    void SaveToFile(const std::string& fileName);
    // Frees every node list GetNodeList handed out. [never throws]
    void ClearNodeLists();

    // Values and questions: each expands its path; the reads create nothing.
    // Whether the path resolves. [quiet: false]
    bool NodeExists(const std::string& path);
    // Whether the node has a value (see NodeHasValue). [switched: false]
    bool IsValueNode(const std::string& path);
    // Whether the node has element, instruction or document children. [quiet: false]
    bool HasSubNodes(const std::string& path);
    // Whether the node has attributes that the document writes. [switched: false]
    bool HasAttributes(const std::string& path);
    // Whether node is an attribute or an element whose content is text (text and CDATA
    // sections, nothing else); false for none. [never throws]
    bool NodeHasValue(const XmlNode& node) const;
    // The value's text, Null for empty text; "" for a node without a value. [switched: ""]
    Variant GetValue(const std::string& path);
    // Writes the value to the node, creating; Null removes an attribute (and leaves a declared
    // default that is not written, as it leaves a missing one); a CDATA section stays one; an
    // element with element children, comments or instructions is refused. [switched]
    void SetValue(const std::string& path, const Variant& value);
    // GetValue as text: Null gives "". [switched: ""]
    std::string GetValueStr(const std::string& path);
    // SetValue with a text value; "" is a value, not Null. [switched]
    void SetValueStr(const std::string& path, const std::string& value);
    // The node as XML text. [quiet: ""]
    std::string GetNodeXML(const std::string& path);

    // The path of a node, with indexes (never predicates), relative to the current context
    // when the node lies under it; "" for none. Reads the context, never moves it. [never throws]
    std::string GetNodePath(const XmlNode& node) const;

    // Structural edits: each expands its path.
    // Removes the node's children (its attributes stay), or empties an attribute, creating.
    // [switched]
    void SetNodeEmpty(const std::string& path);
    // Removes the node with everything below it; creates nothing; the document node and
    // attributes stay. [switched]
    void EraseNode(const std::string& path);
    // Empties the node and copies source's attributes and content into it, creating. [switched;
    // content the target cannot hold, such as elements onto an attribute: throws, changing
    // nothing]
    void AssignNode(const XmlNode& source, const std::string& path);
    // Replaces the node's content by the parsed text (onto "/", the whole document), creating;
    // text that is not XML or that the target cannot hold changes nothing. [switched]
    void PasteXML(const std::string& path, const std::string& text);

    // Structural edits that place nodes: each expands each of its paths once, in the order
    // given, and creates nothing: the node at each path must exist (LookupError otherwise).
    // Each gives the absolute path of the node it made, moved or renamed, "" on failure. The
    // document layer's refusals (XmlDom.h) say why: an element beside the root element ("a
    // document has one root element"), a place beside an attribute, a name that is no XML
    // name, and so on. [switched: ""]
    // A new element named name at place next to the node of path.
    std::string InsertElement(const std::string& path, TTreskelPlace place,
                              const std::string& name);
    // A new comment holding text (no "--", not ending in "-") at place next to the node of path.
    std::string InsertComment(const std::string& path, TTreskelPlace place,
                              const std::string& text);
    // Gives the element or attribute of path another name. Refuses any other node, a name the
    // element's other attributes have, and a namespace declaration.
    std::string RenameNode(const std::string& path, const std::string& newName);
    // Moves the node of path (an element, comment, processing instruction or CDATA section,
    // with everything below it) to place next to the node of target: moving among siblings is
    // MoveNode(p, its previous or next sibling, Before or After). Moving it next to itself or
    // where it stands changes nothing; into itself or below itself is refused.
    std::string MoveNode(const std::string& path, const std::string& target, TTreskelPlace place);
    // Puts a copy of the node of path (the kinds MoveNode takes) at place next to the node of
    // target: CopyNode(p, p, After) duplicates it.
    std::string CopyNode(const std::string& path, const std::string& target, TTreskelPlace place);

    // Undo: the edits made between BeginEditStep and EndEditStep form a step (see XmlEditStep),
    // which Undo takes back and Redo makes again. A load or a clear ends what steps apply to.
    // [throws]
    void BeginEditStep() { FDocument->BeginEditStep(); }
    std::unique_ptr<XmlEditStep> EndEditStep() { return FDocument->EndEditStep(); }
    void Undo(XmlEditStep& step);
    void Redo(XmlEditStep& step);

    // The items directly under the node of a path (attributes as "@name", then children as
    // Name, Name[1], ...), with a cursor. Expands the path every time; the same path, expanding
    // alike on an unchanged document, gives the same list with its cursor where it was left;
    // after any change of the document, a new list. A list stays usable until ClearNodeLists,
    // Clear, a load or the destructor, also while a walk over it edits the document (its items
    // then answer for the document as it is now, and an item that is gone gives none).
    // Creates nothing, and lists only what the document writes: no declared default.
    // [switched: an empty list, which stays cached]
    TTreskelNodeList* GetNodeList(const std::string& path);

    const std::string& CurrentPath() const { return FCurrentPath; }
    // The error policy: off (the default), failures give neutral results; on, they throw.
    bool RaiseErrors() const { return FRaiseErrors; }
    void SetRaiseErrors(bool on) { FRaiseErrors = on; }
    // On (the default), forced paths create what is missing; off, they only find. Loads and
    // clears keep both settings.
    bool CreateMissing() const { return FCreateMissing; }
    void SetCreateMissing(bool on) { FCreateMissing = on; }
    // Whether lists built since the last change of the document are cached.
    bool HasNodeListCache() const;

    // The document itself, for callers that work with the document layer directly.
    XmlDocument& Document() { return *FDocument; }

private:
    friend class TTreskelNodeList;

    // The operations without their error policy: each throws what the public one may.
    // The node of an expanded path: found, or, with force, found or made as CreateMissing says.
    XmlNode Locate(const std::string& expanded, bool force);
    void WriteValue(const std::string& expanded, const Variant& value);
    XmlNode EmptyNode(const std::string& expanded);
    TTreskelNodeList* NodeList(const std::string& given, const std::string& expanded);
    // The node of an expanded path, which must exist; creates nothing.
    XmlNode Existing(const std::string& expanded);
    // The path of a node from the document node, with indexes; "" for none.
    std::string AbsolutePath(const XmlNode& node) const;
    // Empties the context and the node lists and restores the default save settings.
    void ResetState();
    // Keeps the lists handed out alive for walks still under way, out of the cache.
    void RetireNodeLists();

    std::unique_ptr<XmlDocument> FDocument;
    std::string FCurrentPath;
    std::unique_ptr<NodeListCache> FNodeLists;
    bool FRaiseErrors = false;
    bool FCreateMissing = true;
};

// The names of the items under a path, with a cursor; made by TTreskel::GetNodeList. The item
// queries answer for the item under the cursor as the TTreskel operations of the same meaning
// do, with their errors; with no item under the cursor they give false, none, "", Null or this
// list.
class TRESKEL_EXPORT TTreskelNodeList {
public:
    ~TTreskelNodeList();
    TTreskelNodeList(const TTreskelNodeList&) = delete;
    TTreskelNodeList& operator=(const TTreskelNodeList&) = delete;

    // Move the cursor to the first or the next item; false, with the cursor unmoved, when there
    // is none.
    bool First();
    bool Next();
    bool IsEmpty() const { return FItems.empty(); }
    bool IsValid() const { return FItemIndex >= 0 && FItemIndex < Count(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const {
        return FItems.at(static_cast<size_t>(index)).name;
    }
    int ItemIndex() const { return FItemIndex; }
    // The path as GetNodeList was given it, ending in "/".
    const std::string& BasePath() const { return FBasePath; }

    // The item's name, and BasePath followed by it.
    std::string ItemName() const;
    std::string ItemPath() const;
    // IsValueNode, HasSubNodes, HasAttributes of the item.
    bool ItemIsValue();
    bool ItemHasSubNodes();
    bool ItemHasAttributes();
    // The item's node; none when it is gone. Creates nothing.
    XmlNode ItemNode();
    // GetValueStr and GetValue of the item.
    std::string ItemText();
    Variant ItemValue();
    // GetNodeList of the item.
    TTreskelNodeList* ItemNodeList();

private:
    friend class TTreskel;
    TTreskelNodeList(TTreskel* owner, std::string basePath, std::string expandedBase);

    // The item's node while the document is as the list found it; otherwise the node its
    // absolute path finds now, or none.
    XmlNode Current();
    std::string AbsoluteItemPath() const;

    TTreskel* FOwner;
    std::string FBasePath;
    std::string FExpandedBase; // absolute, ending in "/"
    std::vector<TTreskelItem> FItems;
    std::uint64_t FBuiltAt = 0; // the document's change count when the list was made
    int FItemIndex = 0;
};

} // namespace treskel
