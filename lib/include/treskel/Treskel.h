#pragma once

// Treskel: read, write and edit an XML document by path.
//
// A path addresses an element or attribute: "/Family/My/Child[1]/@Age". A path that does not
// start with "/" is read against the current context, which the first "//" of a path moves:
// after "/Family//Father", "Mother" means /Family/Mother. A segment Name[@attr='value'] or
// Name[child='value'] addresses the first child Name whose attribute, or child element's text,
// has that value (the value in single or double quotes, holding neither quote).
//
// Below, each operation says what it does with a path that does not resolve (no node there),
// whether it creates nodes, whether it moves the context, and what it throws while RaiseErrors
// is on. RaiseErrors is off after construction: operations then throw only where said
// ("whatever RaiseErrors says") and otherwise give a neutral result (none, false, "") and
// change nothing more. The types, all Exceptions (Exception.h): LookupError, the path does
// not resolve; InvalidPathError, the path is malformed; PathError, the document layer refused
// what a forced path would create; Exception, anything else. Creating happens only while
// CreateMissing is on (the default); with it off, a write to a path that does not resolve
// creates nothing and fails as a path that does not resolve.

#include "Exception.h"
#include "Variant.h"
#include "XmlDom.h"

#include <memory>
#include <string>
#include <vector>

namespace treskel {

// Cuts the next token off the front of source (which is changed in place). Leading delimiters
// are skipped; delimiters are tried in the order written, the first one present cutting.
std::string NextToken(std::string& source, const std::string& delimiters, bool keepDelimiter);

// The child of parent with that name and the 0-based index among the children of that name
// (children of every kind count); none when there is no such child.
XmlNode FindNthChild(const XmlNode& parent, const std::string& name, int index);

// Gives target every attribute of source.
void CopyAttributes(const XmlNode& source, const XmlNode& target);
// Appends to target a copy of each element (and processing instruction) child of source,
// recursively, with attributes and the text of text elements.
void CopyChildNodes(const XmlNode& source, const XmlNode& target);

class TTreskelNodeList;
struct NodeListCache;

class TTreskel {
public:
    TTreskel();
    // A new object loaded from source: XML text when it starts with "<" (after blanks and
    // control characters), otherwise the name of a file, loaded when it exists. Text that does
    // not parse throws Exception; a file that does not parse gives an empty document.
    static std::unique_ptr<TTreskel> CreateFrom(const std::string& source);
    ~TTreskel();
    TTreskel(const TTreskel&) = delete;
    TTreskel& operator=(const TTreskel&) = delete;

    // Path text: none of these fails, reads the document or creates anything. A "/" inside the
    // quotes of a predicate belongs to the value, not to the path.
    // The absolute path for path: joined to the context, "../" steps resolved, runs of "/" made
    // one. Moves the context to what stands before the first "//", if any.
    std::string ExpandPath(const std::string& path);
    // The text after the last "/": "" for a path that ends in "/".
    static std::string LastSegment(const std::string& path);
    // The path without its last segment: "/" for "/Family", "" for a path without "/".
    static std::string ParentPath(const std::string& path);

    // Lookup. FindNode and ForceNode take an expanded, absolute path and leave the context.
    // The node; none when the path does not resolve. Creates nothing. Throws LookupError or
    // InvalidPathError under RaiseErrors.
    XmlNode FindNode(const std::string& path);
    // The node, creating the missing elements and attributes on the way (a missing index
    // appends namesakes up to it; a predicate with no match appends an element carrying the
    // value). None when it cannot: a negative index, CreateMissing off, or a refusal of the
    // document layer. Throws LookupError, InvalidPathError or PathError under RaiseErrors.
    XmlNode ForceNode(const std::string& path);
    // ForceNode of the expanded path: moves the context on "//", creates, throws as ForceNode.
    XmlNode GetNode(const std::string& path);

    // Document lifecycle. Each of these empties the context and drops the node lists, except
    // SaveToFile.
    // Makes the document an empty one with the default declaration. Never throws.
    void Clear();
    // Empties the document, then loads the file. A file that is missing or does not parse leaves
    // the document empty; throws Exception under RaiseErrors.
    void LoadFromFile(const std::string& fileName);
    // Loads the file as LoadFromFile does, but only replaces the document once the file has
    // been read and parsed: on any failure it throws, whatever RaiseErrors says, and leaves the
    // document, the context and the node lists as they were.
    void LoadFromFileAtomically(const std::string& fileName, const LoadProgress& progress = {});
    // Replaces the document by one loaded elsewhere (for instance on another thread, with
    // XmlDocument::LoadFromFile), which is left empty: the context and the node lists start
    // anew, as after a load.
    void TakeLoadedDocument(XmlDocument& loaded);
    // Empties the document, then loads the text; text that does not parse leaves it empty and
    // throws Exception, whatever RaiseErrors says.
    void LoadFromXML(const std::string& text);
    // Writes the document to the file; a failed save throws Exception, whatever RaiseErrors
    // says, and leaves the file as it was.
    void SaveToFile(const std::string& fileName);
    // Drops every node list GetNodeList handed out. Never throws.
    void ClearNodeLists();

    // Values and questions. Each expands its path once, and so moves the context on "//", also
    // when the path does not resolve. The reads create nothing.
    // Whether the path resolves; false for a malformed path. Never throws.
    bool NodeExists(const std::string& path);
    // Whether the node has a value (an attribute or a text element); false when the path does
    // not resolve. Throws LookupError or InvalidPathError under RaiseErrors.
    bool IsValueNode(const std::string& path);
    // Whether the node has element, instruction or document children; false when the path does
    // not resolve. Never throws.
    bool HasSubNodes(const std::string& path);
    // Whether the node has attributes; false when the path does not resolve. Throws
    // LookupError or InvalidPathError under RaiseErrors.
    bool HasAttributes(const std::string& path);
    // Whether node is an attribute or a text element; false for none. Never throws.
    bool NodeHasValue(const XmlNode& node) const;
    // The value's text, Null for empty text; "" when the path does not resolve or its node has
    // no value. Throws LookupError or InvalidPathError under RaiseErrors.
    Variant GetValue(const std::string& path);
    // Writes the value to the node, creating the path first (see ForceNode); a Null value
    // removes an attribute. Drops the node lists. When the path cannot be made or the layer
    // refuses the value (an element with element children), changes nothing more; throws
    // LookupError, InvalidPathError, PathError or Exception under RaiseErrors.
    void SetValue(const std::string& path, const Variant& value);
    // GetValue as text: Null and a path that does not resolve give "".
    std::string GetValueStr(const std::string& path);
    // SetValue with a text value; "" is a value, not Null.
    void SetValueStr(const std::string& path, const std::string& value);
    // The node as XML text; "" when the path does not resolve or is malformed. Never throws for
    // the path.
    std::string GetNodeXML(const std::string& path);

    // The path of a node, with indexes (never predicates), relative to the current context
    // when the node lies under it; "" for none. Reads the context, never moves it. Never throws.
    std::string GetNodePath(const XmlNode& node) const;

    // Structural edits. Each expands its path once (moving the context on "//") and drops the
    // node lists.
    // Removes the children of the node (its attributes stay), or empties an attribute's value;
    // creates the path first (see ForceNode). When the path cannot be made, changes nothing;
    // throws LookupError, InvalidPathError or PathError under RaiseErrors.
    void SetNodeEmpty(const std::string& path);
    // Removes the node with everything below it; the document node and attributes stay. Creates
    // nothing. When the path does not resolve, changes nothing; throws LookupError or
    // InvalidPathError under RaiseErrors.
    void EraseNode(const std::string& path);
    // Empties the node and copies source's attributes and content into it, creating the path
    // first (see ForceNode). When the path cannot be made, changes nothing and throws as
    // SetNodeEmpty; content the target cannot hold (elements onto an attribute) is refused
    // before anything changes, with an Exception, whatever RaiseErrors says.
    void AssignNode(const XmlNode& source, const std::string& path);
    // Replaces the node's content by the parsed text, creating the path first (see ForceNode);
    // onto "/" the text becomes the whole document. Text that is not XML, or that the target
    // cannot hold, and a path that cannot be made change nothing; throws LookupError,
    // InvalidPathError, PathError or Exception under RaiseErrors.
    void PasteXML(const std::string& path, const std::string& text);

    // Undo: the edits made between BeginEditStep and EndEditStep form a step (see XmlEditStep),
    // which Undo takes back and Redo makes again, each dropping the node lists. A load or a
    // clear ends what steps apply to: undoing or redoing a step of another content throws
    // Exception, whatever RaiseErrors says.
    void BeginEditStep() { FDocument->BeginEditStep(); }
    std::unique_ptr<XmlEditStep> EndEditStep() { return FDocument->EndEditStep(); }
    void Undo(XmlEditStep& step);
    void Redo(XmlEditStep& step);

    // The items directly under a path (attributes as "@name", then children as Name, Name[1],
    // ...); owned by this object and valid until the next operation that clears the node-list
    // cache. A path asked before gives the same list without expanding it again; a new one is
    // expanded (moving the context on "//"). Creates nothing. An empty list when the path does
    // not resolve; throws LookupError or InvalidPathError under RaiseErrors (the empty list
    // stays cached).
    TTreskelNodeList* GetNodeList(const std::string& path);

    const std::string& CurrentPath() const { return FCurrentPath; }
    // The error policy: off (the default), failures give neutral results; on, they throw.
    bool RaiseErrors() const { return FRaiseErrors; }
    void SetRaiseErrors(bool on) { FRaiseErrors = on; }
    // On (the default), forced paths create what is missing; off, they only find, so that a
    // write to a path that does not resolve creates nothing and fails under the policy above.
    // Loads and clears keep both settings.
    bool CreateMissing() const { return FCreateMissing; }
    void SetCreateMissing(bool on) { FCreateMissing = on; }
    bool HasNodeListCache() const { return FNodeLists != nullptr; }

    // The document itself, for callers that work with the document layer directly.
    XmlDocument& Document() { return *FDocument; }

private:
    // Empties the context and the node lists and restores the default save settings.
    void ResetState();
    // Empties the node of an expanded path as SetNodeEmpty does, and gives it; none when the
    // path cannot be made.
    XmlNode EmptyNode(const std::string& expanded);
    // The walk shared by FindNode and ForceNode.
    XmlNode Lookup(const std::string& path, bool force);
    // The kind of node that ForceNode(path) gives, found or created, without creating anything;
    // kNoNode for an invalid path.
    int ForcedKind(const std::string& path);

    std::unique_ptr<XmlDocument> FDocument;
    std::string FCurrentPath;
    std::unique_ptr<NodeListCache> FNodeLists;
    bool FRaiseErrors = false;
    bool FCreateMissing = true;
};

// The names of the items under a path, with a cursor; made by TTreskel::GetNodeList.
class TTreskelNodeList {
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
    const std::string& Strings(int index) const { return FItems.at(static_cast<size_t>(index)); }
    int ItemIndex() const { return FItemIndex; }
    const std::string& BasePath() const { return FBasePath; }

    // The item under the cursor: its name and path (BasePath and the name); "" when the cursor
    // is on no item. The other item operations are the TTreskel operations of the same meaning
    // on ItemPath (ItemNode is GetNode, ItemText GetValueStr, ItemNodeList GetNodeList), with
    // their results, creations and errors; with no item they give false, none, "", Null or
    // this list.
    std::string ItemName() const;
    std::string ItemPath() const;
    bool ItemIsValue();
    bool ItemHasSubNodes();
    bool ItemHasAttributes();
    XmlNode ItemNode();
    std::string ItemText();
    Variant ItemValue();
    TTreskelNodeList* ItemNodeList();

private:
    friend class TTreskel;
    TTreskelNodeList(TTreskel* owner, std::string basePath);

    TTreskel* FOwner;
    std::string FBasePath;
    std::vector<std::string> FItems;
    int FItemIndex = 0;
};

} // namespace treskel
