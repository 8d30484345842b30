// SPDX-License-Identifier: MIT
#pragma once

// The document layer: an XML document object model over pugixml with DOM node kinds, stable
// node identity, validated edits and atomic saves. The library reaches XML only through it.

#include <treskel/Export.h>

#include "Exception.h"
#include "Variant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

namespace treskel {

class XmlDocument;
struct XmlWriteOptions;
class XmlOutput;

// Node kinds, numbered as the DOM node types.
enum XmlNodeKind : int {
    kNoNode = 0,
    kElementNode = 1,
    kAttributeNode = 2,
    kTextNode = 3,
    kCDataNode = 4,
    kProcessingInstructionNode = 7,
    kCommentNode = 8,
    kDocumentNode = 9,
    kDocumentTypeNode = 10,
};

// Where a structural edit puts a node, next to the node it is asked of: just before it or just
// after it among its siblings, or inside it as its last child.
enum class XmlPlace { Before, After, Inside };

// A non-owning handle of a node, like an iterator: a handle to a node that was removed, or to
// a document that was cleared or reloaded, must not be used.
class TRESKEL_EXPORT XmlNode {
public:
    XmlNode() = default;

    explicit operator bool() const { return node_ != nullptr; }
    int Kind() const;
    // The name: tag name, attribute name, instruction target ("xml" for the declaration),
    // "#text", "#cdata-section", "#comment", "#document", or "#doctype" (not the document
    // type's own name, which would hide the root element of the same name from paths).
    std::string Name() const;
    friend bool operator==(const XmlNode& a, const XmlNode& b) {
        return a.node_ == b.node_ && a.attribute_ == b.attribute_;
    }

    XmlDocument* Document() const { return document_; }

    // Navigation. Attributes have no parent; OwnerElement gives the element that holds one.
    XmlNode Parent() const;
    XmlNode OwnerElement() const;
    XmlNode FirstChild() const;
    XmlNode LastChild() const;
    XmlNode NextSibling() const;
    XmlNode PreviousSibling() const;
    bool HasChildNodes() const;
    std::size_t ChildCount() const;
    XmlNode ChildAt(std::size_t position) const;
    // The first child of that DOM name, or none.
    XmlNode ChildNamed(std::string_view name) const;
    // The child of that DOM name with the 0-based index among its namesakes (children of every
    // kind count), or none. Fast on wide nodes: the document keeps a name index per parent.
    XmlNode NthChildNamed(std::string_view name, int index) const;
    // The first child of that DOM name for which test answers true, or none: one pass over the
    // children of that name, fast on wide nodes through the same index.
    XmlNode FindChildNamed(std::string_view name,
                           const std::function<bool(const XmlNode&)>& test) const;
    // How many children bear that DOM name.
    std::size_t CountChildrenNamed(std::string_view name) const;
    // How many earlier siblings bear this node's DOM name.
    std::size_t IndexAmongNamesakes() const;
    // Listed children: the element and processing-instruction children (the XML declaration
    // among them), which node lists list; text, CDATA sections, comments and the document type
    // are not. Fast on wide nodes through the same index: counted and reached by position
    // without a walk over the children.
    std::size_t ListedChildCount() const;
    // The listed child at that 0-based position, or none past the last.
    XmlNode ListedChildAt(std::size_t position) const;
    // The position of a listed node among the listed children of its parent, which
    // ListedChildAt gives back; 0 for other nodes and for nodes without a parent.
    std::size_t ListedIndex() const;
    // Whether this node is of a listed kind, one its parent's listed children count: true for
    // an element and a processing instruction (the XML declaration among them); false for
    // text, a CDATA section, a comment, the document type, an attribute, the document node,
    // and for no node.
    bool IsListed() const;

    // Attributes of an element (and the pseudo-attributes of the XML declaration), as the
    // document writes them: never a default its document type declares. Next and Previous
    // step from an attribute to its neighbour, each in constant time; none past either end,
    // and none from a node that is no written attribute (a default has no neighbours).
    XmlNode FirstAttribute() const;
    XmlNode NextAttribute() const;
    XmlNode PreviousAttribute() const;
    std::size_t AttributeCount() const;
    XmlNode AttributeNamed(std::string_view name) const;
    // The attribute of that name, or, where the element does not write it, the default that
    // the internal subset of the document type of a loaded document declares for that element
    // name (prefix included, as declared; #FIXED alike; the first declaration counts; none
    // after a reference to a parameter entity, nor from an external subset, which is never
    // read), while that document type stands in the document; none otherwise.
    // A default is an attribute handle that reads the declared value and has no next
    // attribute; a save never writes it. SetValue on it adds the attribute after the others,
    // as written from then on, and the handle then refers to that one (another handle to the
    // default still reads the declared value: look it up again); Remove leaves it, as there is
    // nothing written to remove.
    XmlNode AttributeOrDefault(std::string_view name) const;
    // Whether this is such a default, not written by its element.
    bool IsDefault() const;

    // An element whose children are text and CDATA sections only, one at least: its text is
    // theirs, joined, as a reader of the document sees it.
    bool IsTextElement() const;
    // The node value: an attribute's text, a text element's text, the content of a text, CDATA,
    // comment or processing instruction; Null in place of empty text and for other nodes.
    Variant Value() const;
    // The raw text behind Value(), empty where Value() is Null.
    std::string Text() const;
    // Whether Text() is text, without joining or copying it.
    bool TextIs(std::string_view text) const;

    // Namespaces. Edits keep a document that a namespace-aware reader accepts, as far as the
    // names they add go (a loaded document is taken as it is):
    // - a name holds at most one colon, between a prefix and a local name, and its prefix is
    //   declared where the name stands: an element's on its parent or an ancestor, an
    //   attribute's on its element or an ancestor; the prefix xml is always declared, and no
    //   element name has the prefix xmlns;
    // - namespace declarations (xmlns, xmlns:p) are attributes like the others, but bind only
    //   what Namespaces in XML allows: xmlns:xml only to http://www.w3.org/XML/1998/namespace,
    //   no xmlns:xmlns, no other prefix nor the default namespace to that namespace or to
    //   http://www.w3.org/2000/xmlns/, no empty prefix ("xmlns:") and no empty value for a
    //   prefix ("xmlns:p" may not be empty; "xmlns" may, which undeclares the default);
    // - a declaration of prefix p stays while a name in its scope (its element and what is below
    //   it, short of elements that declare p again) uses p, unless an ancestor binds p to the
    //   same namespace; the default declaration, and the element that holds a declaration, may
    //   always go.
    // Refusals throw Exception naming the reason ("prefix q is not declared", "Cannot remove the
    // declaration of prefix p: "p:item" still uses it", ...) and change nothing.

    // Writes the node value. An element without children gets a text child. A text element
    // keeps one child, which takes the value: its first CDATA section when it has one (the
    // value then may not hold "]]>"), else its first text; its other text and CDATA children
    // are removed. Other elements are refused, with a message naming what is in the way:
    // element children, comments, processing instructions, or mixed content (text beside
    // them). An attribute that declares a namespace takes only a value it may bind. Writing the
    // text a node already has changes nothing, but for a default its element does not write
    // (AttributeOrDefault), which becomes written. The document node ignores it.
    // A node or attribute of a loaded document given back the value it was loaded with is
    // written again as it was read (its references, quotes and CDATA sections as they stood),
    // as though the changes of that value had been undone; undoing that change marks it as
    // changed again. Not so an attribute that was removed and added again, which is a new one,
    // nor a text element whose text and CDATA pieces a value merged into one child: that child
    // keeps the joined text.
    void SetValue(const Variant& value);
    // Sets an attribute of an element, adding it after the others when missing; Null removes
    // it. Refuses an invalid name or value and what the namespace rules above forbid.
    void SetAttribute(const std::string& name, const Variant& value);
    // Adds an attribute with an empty value to an element and returns it; refuses one the
    // element has, and "xmlns:p", which may not be empty.
    XmlNode CreateAttribute(const std::string& name);
    // Appends an element as the last child of an element, or as the root element of a document
    // that has none; refuses an invalid name and an undeclared prefix.
    XmlNode AppendElement(const std::string& name);
    // Appends an element created in a namespace: a namespace declaration is added to it unless
    // the URI is already in scope for its prefix, so the namespace survives a save and a reload.
    // Refuses what the declaration may not bind (a prefix to the empty URI, for one).
    XmlNode AppendElementInNamespace(const std::string& name, const std::string& namespaceUri);
    // Appends a deep copy of a node of any document (not a document node or an attribute),
    // under the same rules as the other edits, and returns it. Text after a last child that
    // is text joins that child, which is returned, as a reload would read the two as one. A
    // copy that uses a prefix declared neither inside it nor in scope here is refused.
    XmlNode AppendCopy(const XmlNode& source);
    // Throws, changing nothing, unless source's attributes and children, copied onto this
    // element, would keep every prefix they use declared (inside them or in scope here): the
    // check a paste makes before it empties its target.
    void RequireCanTakeContentOf(const XmlNode& source) const;

    // Structural edits next to this node, at place (XmlPlace). Each refuses, throwing and
    // changing nothing: a place beside an attribute or the document node, or inside a node that
    // holds no children (only elements and the document do); at the top of a document, a second
    // element ("a document has one root element"), text, anything before the XML declaration,
    // and an element before the document type; and what the namespace rules above forbid.
    // Nodes they add are new ones, which a save lays out as AppendElement's.
    // A new element, returned; refuses an invalid name.
    XmlNode InsertElement(XmlPlace place, const std::string& name);
    // A new comment holding text, returned; refuses text with "--" or ending in "-".
    XmlNode InsertComment(XmlPlace place, const std::string& text);
    // A deep copy of source, a node of any document, returned: an element, a comment, a
    // processing instruction or a CDATA section (not the declaration, text, an attribute or the
    // document type). A copy of a node that no edit changed is saved as that node's text is
    // written (its quotes, references and inner layout), indented for its new place.
    XmlNode InsertCopy(XmlPlace place, const XmlNode& source);
    // Moves node, of this document, with everything below it, to the place: the very node
    // moves, so handles to it and below it stay valid. Takes the same kinds as InsertCopy, and
    // is saved the same way. Moving a node to where it stands (next to itself, say) changes
    // nothing; into itself or below itself is refused.
    void MoveHere(XmlPlace place, const XmlNode& node);
    // Gives an element or an attribute (which keeps its value and its place) another name;
    // the name it has changes nothing. A save writes the element's end tag to match and
    // leaves the rest of its text (and the attribute's value and quotes) as written. Refuses an
    // invalid name, an attribute name the element already has, the renaming of a namespace
    // declaration or to one, of a default its element does not write (AttributeOrDefault),
    // and of any other node (the document node, the declaration, ...).
    void Rename(const std::string& name);

    // Removes every child (attributes stay).
    void RemoveChildren();
    // Removes the node from its parent, with everything below it, or an attribute from its
    // element (a namespace declaration only under the rules above); the document node is
    // refused, and a default its element does not write stays (AttributeOrDefault).
    void Remove();

    // The node as XML text: as a save writes it, so a node of a loaded document that no edit
    // changed gives the text it was read from; a document built from nothing is indented with
    // its indent string.
    std::string Xml() const;
    // Whether the node stands in the text the document was loaded from and no edit changed it
    // or anything below it (edits undone, and values set back to the ones loaded, count as
    // none), nor moved or copied it or a node it stands in (which takes the indentation of its
    // new place): a save then writes it exactly as it was read.
    bool Untouched() const;

private:
    friend class XmlDocument;
    friend struct XmlNodeHash;
    XmlNode(XmlDocument* document, pugi::xml_node_struct* node,
            pugi::xml_attribute_struct* attribute = nullptr)
        : document_(document), node_(node), attribute_(attribute) {}

    void RequireNode(const char* operation) const;
    // The text behind Text() of a node other than an element, where the document keeps it.
    const char* RawText() const;
    void RequireElement(const char* operation) const;
    // Adds an attribute after the last one, once its name and value pass the checks.
    XmlNode AddAttribute(const std::string& name, const std::string& value);
    // Appends an element once its name passes the checks; with namespaceUri, its prefix (or
    // the default namespace) is declared on it, bound to that URI.
    XmlNode AppendNewElement(const std::string& name, const std::string* namespaceUri);
    // Where place puts a node next to this one: the parent it goes under and the sibling it
    // follows (none: first). Throws for a place that is not there; what names the node to add
    // in the message ("element \"x\"").
    struct Slot {
        pugi::xml_node_struct* parent;
        pugi::xml_node_struct* previous;
    };
    Slot SlotAt(XmlPlace place, const std::string& what) const;
    // Adds a new element at slot once its name passes the checks, as AppendNewElement.
    XmlNode NewElementAt(const Slot& slot, const std::string& name,
                         const std::string* namespaceUri);

    XmlDocument* document_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;           // the node, or an attribute's owner
    pugi::xml_attribute_struct* attribute_ = nullptr; // set for attribute handles
};

// How far a load of a file has come, as a fraction from 0 to 1, reported now and then while it
// reads and checks the file (from the thread that loads, or from one it started). 1 comes once
// the file is read and its text found sound; what is left then is to finish the tree, which
// reports nothing more. Answering false stops the load, which then throws LoadCancelled and
// changes nothing.
using LoadProgress = std::function<bool(double done)>;

class TRESKEL_EXPORT LoadCancelled : public Exception {
public:
    LoadCancelled() : Exception("The load was cancelled") {}
};

// The edits made to a document between BeginEditStep and EndEditStep, for undoing and redoing
// them. A step holds what each edit replaced, never a copy of the document: a node an edit
// removed is kept aside, not freed, so that undoing puts the very same node back; a document
// undone to how it was loaded is written again as it was read.
struct EditRecords; // what the document layer notes of each edit

class TRESKEL_EXPORT XmlEditStep {
public:
    ~XmlEditStep();
    XmlEditStep(const XmlEditStep&) = delete;
    XmlEditStep& operator=(const XmlEditStep&) = delete;

private:
    friend class XmlDocument;
    // Not exported: it takes the document layer's own records.
    TRESKEL_NO_EXPORT XmlEditStep(std::unique_ptr<EditRecords> records, std::uint64_t load);
    std::unique_ptr<EditRecords> records_;
    std::uint64_t load_; // the content it was made on
};

// One XML document. Loading replaces the content only when the new content parsed.
class TRESKEL_EXPORT XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    XmlNode DocumentNode();
    XmlNode DocumentElement();
    XmlNode Declaration();

    // Drops every node: the document node is left without children.
    void Clear();
    // Reads the file in the encoding its byte-order mark or its declaration names, UTF-8 when
    // none does; bytes that are not valid in it fail the load with their line and column.
    // A load refuses, with the line and column of the fault, a document that is not
    // well-formed, and one that breaks Namespaces in XML 1.0 (the message then says "namespace
    // error: "): a prefix declared neither on its element nor above it, a name with a colon
    // that is not prefix:local, a declaration that binds what it may not (xmlns:p="", a
    // namespace name that is not a URI reference, xml or xmlns elsewhere than to their own
    // namespaces), two attributes that are one name through prefixes bound to one namespace,
    // a colon in the target of a processing instruction or in the name of an entity or a
    // notation.
    void LoadFromFile(const std::string& fileName, const LoadProgress& progress = {});
    // Text is UTF-8, whatever encoding its declaration names.
    void LoadFromXML(const std::string& text);
    // As LoadFromXML, for text meant to become content of scope, an element of another document:
    // the prefixes declared there, on it or an ancestor, count as declared around the root.
    void LoadFromXML(const std::string& text, const XmlNode& scope);
    // Takes the whole content of other, with the text it was loaded from, which other loses;
    // this document keeps the encoding of the file it came from and its settings.
    void TakeContentOf(XmlDocument& other);
    // Becomes the document other was loaded as (another thread may have loaded it): content,
    // text and the encoding of its file; other is left empty. The settings stay.
    void ReplaceWith(XmlDocument& other);
    // Writes the document in the encoding its declaration names (UTF-8 when it names none, or
    // the UTF-16 or UTF-32 of the file the document came from), keeping that file's byte order
    // and byte-order mark. A character the encoding cannot write becomes a character reference
    // in text and attribute values and fails the save in names, comments, processing
    // instructions, CDATA sections and the document type. The file is the one the name leads
    // to: through symbolic links, keeping its owner, group, mode and extended attributes. A
    // regular file is written beside and renamed into place, so a failed or interrupted save
    // leaves the old file whole; one the user may not write, or with other names (hard links),
    // is refused. A device, a FIFO or /dev/stdout is written into directly.
    void SaveToFile(const std::string& fileName);
    std::string SaveToXML();

    // Pseudo-attributes of the XML declaration, created first among the children when missing
    // and kept in the order version, encoding, standalone. One set back to the value it was
    // loaded with is written as it was read, as SetValue tells.
    void SetVersion(const std::string& value) { SetDeclarationValue("version", value); }
    void SetEncoding(const std::string& value) { SetDeclarationValue("encoding", value); }
    void SetStandalone(const std::string& value) { SetDeclarationValue("standalone", value); }
    std::string DeclarationValue(const std::string& name);

    // The encoding of the file the document was read from, as iconv names it ("UTF-8",
    // "UTF-16LE", "BIG5"...), and whether the file began with a byte-order mark. Text and a
    // document built from nothing count as UTF-8 without a mark.
    std::string FileEncodingName() const;
    bool FileHasByteOrderMark() const;
    // The line ends of the text the document was read from: "LF", "CRLF", or "none" when it
    // has no line break. A document built from nothing has "LF", as a save writes it.
    std::string LineEnds() const;
    // Where a node stands in the text the document was loaded from: the line and column (from
    // 1; columns count characters, a line feed ends a line) of the "<" that starts an element,
    // comment, instruction or the declaration, of the first character of a text or of an
    // attribute's name, and the white space before it on its line when nothing else stands
    // there (its indentation; else empty). nullopt for the document node, for a node that is not
    // in the text (an edit added it, an entity brought it, the document was built from nothing),
    // and for none. The place is where the node was read, also after edits around it.
    struct SourcePlace {
        std::size_t line = 0;
        std::size_t column = 0;
        std::string indentation;
    };
    std::optional<SourcePlace> PlaceInSource(const XmlNode& node) const;
    // How many references to entities the document does not declare it was read with. A
    // document whose document type names an external subset, or refers to parameter entities,
    // may use entities declared there, which are never read: unless it is standalone="yes",
    // such a reference is kept as written. It reads as written ("a&nbsp;b"), an edit elsewhere
    // leaves it alone, and a save writes it back; a value written is always escaped, so a
    // write never makes one. 0 for a document built from nothing.
    std::size_t KeptEntityReferences() const;

    // Records the edits made from now on into a step (edits made outside a step are not
    // recorded, and what they remove is freed at once). Steps do not nest.
    void BeginEditStep();
    // Ends the step: the edits it recorded, or null when none changed anything.
    std::unique_ptr<XmlEditStep> EndEditStep();
    // Takes back the edits of a step, last first, or makes them again, first first. Steps are
    // undone in the reverse order they were made and redone in the order they were undone;
    // undoing or redoing a step of another content (a load or a clear came since) throws.
    void Undo(XmlEditStep& step);
    void Redo(XmlEditStep& step);

    // Grows with every change of the content: a load, a clear and each edit that changes
    // something. An edit that writes what is already there leaves it as it was, so callers can
    // tell whether an operation changed the document by comparing it before and after.
    std::uint64_t ChangeCount() const;
    // Whether a save would write the text the content was loaded from (a file's, as UTF-8, or
    // the text given), byte for byte: true while no edit changed it since the load, and after
    // edits that were taken back or that wrote it as it was. False for a document built from
    // nothing or cleared. Answers at once while no edit leaves a mark; otherwise the document is
    // written and compared as it goes, up to the first difference, never held whole.
    bool SavesAsLoaded();

    // Indentation of saved and shown XML: with auto-indent on, each nesting level is indented
    // by the indent string; off writes the tree without added white space.
    void SetNodeIndentStr(std::string indent) { indent_ = std::move(indent); }
    const std::string& NodeIndentStr() const { return indent_; }
    void SetAutoIndent(bool on) { autoIndent_ = on; }
    bool AutoIndent() const { return autoIndent_; }

private:
    friend class XmlNode;
    struct Impl;

    void SetDeclarationValue(const std::string& name, const std::string& value);
    // Not exported, as they give or take the library's own types.
    TRESKEL_NO_EXPORT XmlWriteOptions WriteOptions() const;
    // The whole document as a save writes it.
    TRESKEL_NO_EXPORT void Write(XmlOutput& out);

    std::unique_ptr<Impl> impl_;
    std::string indent_ = "\t";
    bool autoIndent_ = true;
};

// Hashes handles by identity, for sets of nodes.
struct TRESKEL_EXPORT XmlNodeHash {
    std::size_t operator()(const XmlNode& node) const;
};

// Whether text is a valid XML name (XML 1.0, names in any script, UTF-8).
TRESKEL_EXPORT bool IsValidXmlName(std::string_view name);

} // namespace treskel
