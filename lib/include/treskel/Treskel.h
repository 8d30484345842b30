#pragma once

// Treskel: read, write and edit an XML document by path.
//
// A path addresses an element or attribute: "/Family/My/Child[1]/@Age". A path that does not
// start with "/" is read against the current context, which the first "//" of a path moves:
// after "/Family//Father", "Mother" means /Family/Mother.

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
    // control characters), otherwise the name of a file, loaded when it exists.
    static std::unique_ptr<TTreskel> CreateFrom(const std::string& source);
    ~TTreskel();
    TTreskel(const TTreskel&) = delete;
    TTreskel& operator=(const TTreskel&) = delete;

    // Path text.
    std::string ExpandPath(const std::string& path);
    static std::string LastSegment(const std::string& path);
    static std::string ParentPath(const std::string& path);

    // Lookup. FindNode and ForceNode take an expanded, absolute path.
    XmlNode FindNode(const std::string& path);
    XmlNode ForceNode(const std::string& path);
    XmlNode GetNode(const std::string& path);

    // Document lifecycle.
    void Clear();
    void LoadFromFile(const std::string& fileName);
    // Loads the file as LoadFromFile does, but only replaces the document once the file has
    // been read and parsed: on any failure it throws, whatever RaiseErrors says, and leaves the
    // document, the context and the node lists as they were.
    void LoadFromFileAtomically(const std::string& fileName, const LoadProgress& progress = {});
    // Replaces the document by one loaded elsewhere (for instance on another thread, with
    // XmlDocument::LoadFromFile), which is left empty: the context and the node lists start
    // anew, as after a load.
    void TakeLoadedDocument(XmlDocument& loaded);
    void LoadFromXML(const std::string& text);
    void SaveToFile(const std::string& fileName);
    void ClearNodeLists();

    // Values and predicates.
    bool NodeExists(const std::string& path);
    bool IsValueNode(const std::string& path);
    bool HasSubNodes(const std::string& path);
    bool HasAttributes(const std::string& path);
    bool NodeHasValue(const XmlNode& node) const;
    Variant GetValue(const std::string& path);
    void SetValue(const std::string& path, const Variant& value);
    std::string GetValueStr(const std::string& path);
    void SetValueStr(const std::string& path, const std::string& value);
    std::string GetNodeXML(const std::string& path);

    // The path of a node, relative to the current context when the node lies under it.
    std::string GetNodePath(const XmlNode& node) const;

    // Structural edits.
    void SetNodeEmpty(const std::string& path);
    void EraseNode(const std::string& path);
    void AssignNode(const XmlNode& source, const std::string& path);
    void PasteXML(const std::string& path, const std::string& text);

    // Undo: the edits made between BeginEditStep and EndEditStep form a step (see XmlEditStep),
    // which Undo takes back and Redo makes again, each dropping the node lists. A load or a
    // clear ends what steps apply to.
    void BeginEditStep() { FDocument->BeginEditStep(); }
    std::unique_ptr<XmlEditStep> EndEditStep() { return FDocument->EndEditStep(); }
    void Undo(XmlEditStep& step);
    void Redo(XmlEditStep& step);

    // The items directly under a path; owned by this object and valid until the next operation
    // that clears the node-list cache.
    TTreskelNodeList* GetNodeList(const std::string& path);

    const std::string& CurrentPath() const { return FCurrentPath; }
    bool RaiseErrors() const { return FRaiseErrors; }
    void SetRaiseErrors(bool on) { FRaiseErrors = on; }
    bool CreateMissing() const { return FCreateMissing; }
    void SetCreateMissing(bool on) { FCreateMissing = on; }
    bool HasNodeListCache() const { return FNodeLists != nullptr; }

    // The document itself, for callers that work with the document layer directly.
    XmlDocument& Document() { return *FDocument; }

private:
    // Empties the context and the node lists and restores the default save settings.
    void ResetState();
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

class TTreskelNodeList {
public:
    ~TTreskelNodeList();
    TTreskelNodeList(const TTreskelNodeList&) = delete;
    TTreskelNodeList& operator=(const TTreskelNodeList&) = delete;

    bool First();
    bool Next();
    bool IsEmpty() const { return FItems.empty(); }
    bool IsValid() const { return FItemIndex >= 0 && FItemIndex < Count(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const { return FItems.at(static_cast<size_t>(index)); }
    int ItemIndex() const { return FItemIndex; }
    const std::string& BasePath() const { return FBasePath; }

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
