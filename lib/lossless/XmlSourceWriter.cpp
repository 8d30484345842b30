// SPDX-License-Identifier: MIT
#include "lossless/XmlSourceWriter.h"

#include "text/XmlChars.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {
namespace {

// Where the white space that ends just before text[at] starts, not before floor.
std::size_t SpaceStartBefore(std::string_view text, std::size_t at, std::size_t floor) {
    while (at > floor && xmlchars::IsXmlSpace(text[at - 1]))
        --at;
    return at;
}

// Where the white space that starts at text[at] ends, not past ceiling.
std::size_t SpaceEndAfter(std::string_view text, std::size_t at, std::size_t ceiling) {
    while (at < ceiling && xmlchars::IsXmlSpace(text[at]))
        ++at;
    return at;
}

// What follows the last line break of a layout, or nothing when it holds none.
std::string_view AfterLastLineBreak(std::string_view layout) {
    const std::size_t lineFeed = layout.find_last_of("\r\n");
    return lineFeed == std::string_view::npos ? std::string_view() : layout.substr(lineFeed + 1);
}

bool HasLineBreak(std::string_view layout) {
    return layout.find_first_of("\r\n") != std::string_view::npos;
}

bool HasTextChild(pugi::xml_node element) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return true;
    }
    return false;
}

// Whether xml:space="preserve" is in force in element, where all white space is text, given
// whether it is in force in its parent.
bool Preserves(pugi::xml_node element, bool inherited) {
    const pugi::xml_attribute space = element.attribute("xml:space");
    return xmlchars::PreservesSpace(space ? space.value() : nullptr, inherited);
}

bool PreservedAt(pugi::xml_node node) {
    for (; node; node = node.parent()) {
        if (pugi::xml_attribute space = node.attribute("xml:space"))
            return std::strcmp(space.value(), "preserve") == 0;
    }
    return false;
}

// How a node written where it did not stand (moved, or a copy) is laid out: the lines of its
// layout that start with the indentation it had, from, start with the one it has now, to.
struct Shift {
    std::string from;
    std::string to;

    bool Active() const { return from != to; }
    std::string Indentation(std::string_view indentation) const {
        if (!indentation.starts_with(from))
            return std::string(indentation);
        return to + std::string(indentation.substr(from.size()));
    }
    // Layout with the indentation after its last line break shifted.
    std::string Layout(std::string_view layout) const {
        const std::size_t lineFeed = layout.find_last_of("\r\n");
        if (lineFeed == std::string_view::npos)
            return std::string(layout);
        return std::string(layout.substr(0, lineFeed + 1)) +
               Indentation(layout.substr(lineFeed + 1));
    }
};

class SourceWriter {
public:
    SourceWriter(const XmlSource& source, XmlOutput& out)
        : source_(source), text_(source.Text()), layout_(source.Layout()), out_(out) {}

    void Document(pugi::xml_node document, pugi::xml_node end = {}) {
        if (!source_.Edited()) {
            out_.AppendLasting(text_);
            return;
        }
        Frame top;
        top.last = end;
        top.node = document;
        top.next = document.first_child();
        top.contentEnd = text_.size();
        top.originalLayout = true;
        top.newLayout = true;
        top.siblingsLaidOut = true;
        top.childrenInPlace = source_.ChildrenInPlace(document);
        WriteFrames(std::move(top));
    }

    void Node(pugi::xml_node node) {
        const std::optional<std::size_t> start = source_.Start(node);
        if (start && source_.Displaced(node)) {
            if (std::optional<Frame> frame = Transplant(node, *start, BaseIndentation(node),
                                                        PreservedAt(node.parent()), true))
                WriteFrames(std::move(*frame));
        } else if (start) {
            Original(node, *start, PreservedAt(node.parent()));
        } else {
            Fresh(node, BaseIndentation(node));
        }
    }

    void Attribute(pugi::xml_attribute attribute, pugi::xml_node owner) {
        std::optional<std::size_t> start = source_.Start(owner);
        std::optional<std::size_t> name = source_.NameStart(owner, attribute);
        if (start && name) {
            for (const WrittenAttribute& written : source_.ReadTag(*start).attributes) {
                if (written.name != *name)
                    continue;
                WriteAttribute(owner, attribute, written, written.name, {});
                return;
            }
        }
        out_.Append(attribute.name());
        out_.Append("=\"");
        AppendEscapedAttribute(out_, attribute.value(), '"');
        out_.Append('"');
    }

private:
    void Copy(std::size_t from, std::size_t to) {
        out_.AppendLasting(text_.substr(from, to - from));
    }

    // A node whose children are being written, element or document: where its content stands
    // in the source, how to lay out its children, and how far they are written.
    struct Frame {
        pugi::xml_node node;
        pugi::xml_node next; // the child to write next
        pugi::xml_node last; // the children end before it, when not at the last child
        std::size_t contentStart = 0;
        std::size_t contentEnd = 0;
        // The white space between original children is layout, written as it stands before
        // each (so a removed child takes the layout before it along).
        bool originalLayout = false;
        // What edits add goes on lines of its own, indented like its siblings.
        bool newLayout = false;
        // The source lays out the children (the document's, or elements among elements): what
        // edits add follows the sibling before it even on one line, and the end keeps the
        // layout in front of it. Elsewhere a sibling on the start tag's line (a comment, say)
        // is no example, and what edits add goes on lines of its own.
        bool siblingsLaidOut = false;
        // The white-space text is layout now that the element holds an element: it is written
        // as the layout in front of the node after it, not as a node of its own.
        bool spaceIsLayout = false;
        bool preserve = false; // xml:space="preserve" is in force inside
        // The indentation of the line the node starts on, as written; what is added inside
        // is indented from it.
        std::string indentation;
        // The layout of a node written where it did not stand takes its new indentation.
        Shift shift;
        std::string previousLayout;
        bool hasPrevious = false;
        bool previousWasNew = false;
        bool addedLine = false; // something an edit added went on a line of its own
        // Where the last original child written ends in the source, where there is layout:
        // when the next one starts further on than its layout reaches, what stood between was
        // removed.
        std::size_t writtenEnd = 0;
        // Original children that no edit touched, one after the other, are copied in one go:
        // the source from runStart to the end of the last of them.
        bool childrenInPlace = false;
        std::optional<std::size_t> runStart;
        pugi::xml_node runLast;
        std::size_t runLastStart = 0;
        // How the element ends: its end tag as written from endTag to end, or "</name>" for
        // one that closed itself in the source; a renamed element's end tag takes its name in
        // place of the nameLength bytes of the one written.
        bool closedItself = false;
        bool renamed = false;
        std::size_t nameLength = 0;
        std::size_t endTag = 0;
        std::size_t end = 0;
    };

    // A node that stands in the source: as it was read unless an edit changed it or something
    // below it. The children of a changed element are written by WriteFrames, without
    // recursion, so a document of any depth can be written.
    void Original(pugi::xml_node node, std::size_t start, bool preserved) {
        if (!source_.IsDirty(node)) {
            Copy(start, source_.End(node, start));
            return;
        }
        switch (node.type()) {
        case pugi::node_element:
            if (std::optional<Frame> frame = OpenElement(node, start, preserved))
                WriteFrames(std::move(*frame));
            break;
        case pugi::node_declaration:
            Tag(node, source_.ReadTag(start), false);
            break;
        case pugi::node_pcdata:
            AppendEscapedText(out_, node.value(), layout_.lineEnd);
            break;
        default:
            Fresh(node, source_.IndentationAt(start));
            break;
        }
    }

    // The start tag of an element an edit changed, as written unless an edit changed its
    // attributes. Gives the frame for its children, or writes its end when it has none.
    std::optional<Frame> OpenElement(pugi::xml_node element, std::size_t start, bool preserved,
                                     const Shift& shift = {}) {
        const ElementSpan& span = *source_.Span(start);
        const WrittenTag tag = source_.ReadTag(start);
        const bool hasChildren = static_cast<bool>(element.first_child());
        const bool opens = tag.closesItself && hasChildren; // "<a/>" that now holds something
        const bool renamed = !SameName(start + 1, tag.nameEnd, element.name());
        if (source_.TagChanged(element) || renamed ||
            (shift.Active() && HasLineBreak(text_.substr(start, tag.end - start)))) {
            Tag(element, tag, opens, shift);
        } else if (opens) {
            Copy(start, tag.tail);
            out_.Append('>');
        } else {
            Copy(start, tag.end);
        }
        if (tag.closesItself && !hasChildren)
            return std::nullopt;
        Frame frame;
        frame.node = element;
        frame.closedItself = tag.closesItself;
        frame.renamed = renamed;
        frame.nameLength = tag.nameEnd - start - 1;
        frame.endTag = tag.closesItself ? tag.end : EndTagStart(span);
        frame.end = span.End();
        if (!hasChildren) {
            Close(frame);
            return std::nullopt;
        }
        frame.preserve = Preserves(element, preserved);
        frame.spaceIsLayout = !frame.preserve && !span.HasLayout() && SpaceBecomesLayout(element);
        // Once the element holds text, white space beside its children would be text too:
        // there is no layout to keep or to add.
        const bool text = !frame.spaceIsLayout && HasTextChild(element);
        frame.next = element.first_child();
        frame.contentStart = tag.end;
        frame.contentEnd = frame.endTag;
        frame.writtenEnd = tag.end;
        frame.originalLayout = (span.HasLayout() && !text) || frame.spaceIsLayout;
        frame.newLayout = !text && !frame.preserve;
        frame.siblingsLaidOut = span.HasLayout();
        frame.shift = shift;
        frame.indentation = shift.Indentation(source_.IndentationAt(start));
        // A run copies the layout between its children as well: not when that is to go or
        // to be shifted.
        frame.childrenInPlace = source_.ChildrenInPlace(element) &&
                                frame.originalLayout == span.HasLayout() && !shift.Active();
        return frame;
    }

    // Whether the white space in an element whose source lays out nothing is layout now: the
    // element holds an element, and its only text is white space as the source has it, which
    // no edit changed. A reload reads such white space as layout, so a save lays out what is
    // added around it instead of writing it beside that text.
    bool SpaceBecomesLayout(pugi::xml_node element) const {
        bool holdsElement = false;
        bool holdsSpace = false;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            switch (child.type()) {
            case pugi::node_element:
                holdsElement = true;
                break;
            case pugi::node_pcdata:
                if (!IsSourceSpace(child))
                    return false;
                holdsSpace = true;
                break;
            case pugi::node_cdata:
                return false;
            default:
                break;
            }
        }
        return holdsElement && holdsSpace;
    }

    // Whether a text node stands in the source as white space only (no reference), as read.
    bool IsSourceSpace(pugi::xml_node text) const {
        const std::optional<std::size_t> start = source_.Start(text);
        if (!start || source_.IsDirty(text))
            return false;
        const std::size_t end = source_.End(text, *start);
        return SpaceEndAfter(text_, *start, end) == end;
    }

    // A node written where it did not stand: laid out for where it is now (indentation, when
    // shiftable), its text as the source has it. Gives the frame of an element whose children
    // are to be written next.
    std::optional<Frame> Transplant(pugi::xml_node node, std::size_t start,
                                    std::string_view indentation, bool preserved, bool shiftable) {
        if (node.type() != pugi::node_element) {
            Original(node, start, preserved);
            return std::nullopt;
        }
        Shift shift;
        if (shiftable)
            shift = {std::string(source_.IndentationAt(start)), std::string(indentation)};
        if (source_.IsDirty(node) || (shift.Active() && SpansLines(node, start)))
            return OpenElement(node, start, preserved, shift);
        Original(node, start, preserved);
        return std::nullopt;
    }

    bool SpansLines(pugi::xml_node node, std::size_t start) const {
        return HasLineBreak(text_.substr(start, source_.End(node, start) - start));
    }

    // Whether the source from `from` to `to` spells name.
    bool SameName(std::size_t from, std::size_t to, const char* name) const {
        return text_.substr(from, to - from) == name;
    }

    void Close(const Frame& frame) {
        if (frame.node.type() == pugi::node_document)
            return;
        if (frame.closedItself || frame.renamed) {
            out_.Append("</");
            out_.Append(frame.node.name());
        }
        if (frame.closedItself)
            out_.Append('>');
        else if (frame.renamed)
            Copy(frame.endTag + 2 + frame.nameLength, frame.end);
        else
            Copy(frame.endTag, frame.end);
    }

    void WriteFrames(Frame top) {
        std::vector<Frame> frames;
        frames.push_back(std::move(top));
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (!frame.next || frame.next == frame.last) {
                Finish(frame);
                frames.pop_back();
                continue;
            }
            const pugi::xml_node child = frame.next;
            frame.next = child.next_sibling();
            if (std::optional<Frame> opened = WriteChild(frame, child))
                frames.push_back(std::move(*opened)); // frame is not used past this
        }
    }

    // One child of a frame with the layout in front of it. Gives the frame of a changed
    // element whose children are to be written next.
    std::optional<Frame> WriteChild(Frame& frame, pugi::xml_node child) {
        if (frame.spaceIsLayout && child.type() == pugi::node_pcdata)
            return std::nullopt; // written with the layout in front of the next node
        const bool document = frame.node.type() == pugi::node_document;
        const std::optional<std::size_t> start = source_.Start(child);
        const bool displaced = start && source_.Displaced(child);
        std::optional<Frame> opened;
        if (start && !displaced && *start >= frame.contentStart && *start <= frame.contentEnd) {
            std::string_view layout;
            std::size_t layoutStart = *start;
            if (frame.originalLayout) {
                layoutStart = SpaceStartBefore(text_, *start, frame.contentStart);
                layout = text_.substr(layoutStart, *start - layoutStart);
            }
            // A node of the document that follows a new one goes on a line of its own.
            const bool ownLine = document && frame.previousWasNew && !HasLineBreak(layout);
            if (frame.childrenInPlace && !ownLine && !source_.IsDirty(child)) {
                if (!frame.runStart)
                    frame.runStart = layoutStart;
                frame.runLast = child;
                frame.runLastStart = *start;
                frame.previousLayout.assign(layout);
                frame.previousWasNew = false;
                frame.hasPrevious = true;
                return std::nullopt;
            }
            FlushRun(frame);
            if (frame.originalLayout && layoutStart > frame.writtenEnd)
                layout = LayoutAfterRemoved(frame, layout);
            std::string shifted;
            if (frame.shift.Active() && HasLineBreak(layout)) {
                shifted = frame.shift.Layout(layout);
                layout = shifted;
            }
            if (ownLine)
                out_.Append(layout_.lineEnd);
            out_.Append(layout);
            frame.previousLayout.assign(layout);
            frame.previousWasNew = false;
            if (frame.originalLayout)
                frame.writtenEnd = source_.End(child, *start);
            // Under a shifted node, an element whose layout spans lines is shifted too.
            const bool shifts =
                frame.shift.Active() && frame.originalLayout && SpansLines(child, *start);
            if (child.type() == pugi::node_element && (source_.IsDirty(child) || shifts))
                opened = OpenElement(child, *start, frame.preserve, frame.shift);
            else
                Original(child, *start, frame.preserve);
        } else {
            FlushRun(frame);
            const std::string_view parentIndentation =
                document ? std::string_view() : std::string_view(frame.indentation);
            const std::string layout =
                frame.newLayout ? NewLayout(frame, parentIndentation, document) : std::string();
            out_.Append(layout);
            frame.addedLine = frame.addedLine || HasLineBreak(layout);
            std::string indentation(AfterLastLineBreak(layout));
            if (!HasLineBreak(layout))
                indentation = ChildIndentation(parentIndentation, document);
            if (displaced)
                opened = Transplant(child, *start, indentation, frame.preserve, frame.newLayout);
            else
                Fresh(child, indentation);
            frame.previousLayout = layout;
            frame.previousWasNew = true;
        }
        frame.hasPrevious = true;
        return opened;
    }

    void FlushRun(Frame& frame) {
        if (!frame.runStart)
            return;
        frame.writtenEnd = source_.End(frame.runLast, frame.runLastStart);
        Copy(*frame.runStart, frame.writtenEnd);
        frame.runStart.reset();
    }

    // The layout in front of an original child that follows nodes an edit removed. When it
    // stood on the line of the first of them, it takes that node's place: the layout that
    // stood in front of it, so that a comment after a removed element stays on a line of its
    // own instead of joining the line before.
    std::string_view LayoutAfterRemoved(const Frame& frame, std::string_view layout) const {
        if (HasLineBreak(layout))
            return layout;
        const std::size_t end = SpaceEndAfter(text_, frame.writtenEnd, frame.contentEnd);
        return text_.substr(frame.writtenEnd, end - frame.writtenEnd);
    }

    // After the last child: the layout before the end, and the end. Where the source lays out
    // no siblings to follow, an end that stood on the line of the last original child goes on
    // a line of its own once an edit added lines before it.
    void Finish(Frame& frame) {
        FlushRun(frame);
        if (frame.hasPrevious) {
            std::string_view layout;
            if (frame.originalLayout) {
                const std::size_t from =
                    SpaceStartBefore(text_, frame.contentEnd, frame.contentStart);
                layout = text_.substr(from, frame.contentEnd - from);
            }
            if (frame.addedLine && !frame.siblingsLaidOut && !HasLineBreak(layout)) {
                out_.Append(layout_.lineEnd);
                out_.Append(frame.indentation);
            } else if (frame.shift.Active()) {
                out_.Append(frame.shift.Layout(layout));
            } else {
                out_.Append(layout);
            }
        }
        Close(frame);
    }

    std::size_t EndTagStart(const ElementSpan& span) const {
        return text_.rfind('<', span.End() - 1);
    }

    // A start tag (or the declaration) that an edit changed, or to be shifted: its name (the
    // new one, when renamed), each attribute as written unless its value changed, then only the
    // value between its quotes; new ones after the others, separated and quoted the way the
    // last of those is. Line breaks between attributes take the shift.
    void Tag(pugi::xml_node node, const WrittenTag& tag, bool opens, const Shift& shift = {}) {
        const std::size_t start = *source_.Start(node);
        const std::size_t nameStart = start + (text_[start + 1] == '?' ? 2 : 1);
        if (SameName(nameStart, tag.nameEnd, node.name())) {
            Copy(start, tag.nameEnd);
        } else {
            Copy(start, nameStart);
            out_.Append(node.name());
        }
        std::string separator = " ";
        char quote = '"';
        std::size_t next = 0; // original attributes keep their order
        for (pugi::xml_attribute attribute : node.attributes()) {
            const WrittenAttribute* written = nullptr;
            if (std::optional<std::size_t> name = source_.NameStart(node, attribute)) {
                while (next < tag.attributes.size() && tag.attributes[next].name != *name)
                    ++next;
                if (next < tag.attributes.size())
                    written = &tag.attributes[next];
            }
            if (written) {
                WriteAttribute(node, attribute, *written, written->separator, shift);
                separator = shift.Layout(
                    text_.substr(written->separator, written->name - written->separator));
                quote = written->quote;
                continue;
            }
            if (HasLineBreak(separator)) {
                out_.Append(layout_.lineEnd);
                out_.Append(AfterLastLineBreak(separator));
            } else {
                out_.Append(separator);
            }
            out_.Append(attribute.name());
            out_.Append('=');
            out_.Append(quote);
            AppendEscapedAttribute(out_, attribute.value(), quote);
            out_.Append(quote);
        }
        if (opens) {
            out_.Append('>');
            return;
        }
        if (!shift.Active()) {
            Copy(tag.tail, tag.end);
            return;
        }
        const std::size_t spaceEnd = SpaceEndAfter(text_, tag.tail, tag.end);
        out_.Append(shift.Layout(text_.substr(tag.tail, spaceEnd - tag.tail)));
        Copy(spaceEnd, tag.end);
    }

    // An attribute as written from `from` (its separator or its name) to its closing quote: the
    // separator's line break shifted, its name as it is now, and its value as written unless
    // an edit changed it.
    void WriteAttribute(pugi::xml_node element, pugi::xml_attribute attribute,
                        const WrittenAttribute& written, std::size_t from, const Shift& shift) {
        if (from < written.name && shift.Active())
            out_.Append(shift.Layout(text_.substr(from, written.name - from)));
        else
            Copy(from, written.name);
        const bool changed = source_.ValueChanged(element, attribute);
        const std::size_t to = changed ? written.value : written.valueEnd + 1;
        if (SameName(written.name, written.nameEnd, attribute.name())) {
            Copy(written.name, to);
        } else {
            out_.Append(attribute.name());
            Copy(written.nameEnd, to);
        }
        if (changed) {
            AppendEscapedAttribute(out_, attribute.value(), written.quote);
            out_.Append(written.quote);
        }
    }

    // The layout in front of a node an edit added: that of its preceding sibling (its last
    // line, when it has several), or a line of its own one level deeper than its parent.
    std::string NewLayout(const Frame& frame, std::string_view parentIndentation,
                          bool document) const {
        if (layout_.compact)
            return {};
        const std::string_view previous = frame.previousLayout;
        if (frame.hasPrevious && HasLineBreak(previous))
            return layout_.lineEnd + std::string(AfterLastLineBreak(previous));
        if (frame.hasPrevious && frame.siblingsLaidOut) {
            // The nodes of the document stand on lines of their own.
            return document ? layout_.lineEnd : std::string(previous);
        }
        if (document)
            return {};
        return layout_.lineEnd + ChildIndentation(parentIndentation, false);
    }

    std::string ChildIndentation(std::string_view parentIndentation, bool document) const {
        return document ? std::string() : std::string(parentIndentation) + layout_.indentUnit;
    }

    // The indentation a save gives the lines of a node an edit added: that of the nearest
    // original ancestor, one unit deeper for each level in between.
    std::string BaseIndentation(pugi::xml_node node) const {
        std::string indentation;
        for (pugi::xml_node parent = node.parent(); parent; parent = parent.parent()) {
            if (parent.type() == pugi::node_document)
                break;
            indentation += layout_.indentUnit;
            if (std::optional<std::size_t> start = source_.Start(parent))
                return std::string(source_.IndentationAt(*start)) + indentation;
        }
        return indentation;
    }

    // A node an edit added (or changed, for text-like nodes) as a document built from nothing
    // would write it, in the source's line ends and indent unit.
    void Fresh(pugi::xml_node node, std::string_view indentation) {
        XmlWriteOptions options;
        options.indent = !layout_.compact;
        options.indentText = layout_.indentUnit;
        options.lineEnd = layout_.lineEnd;
        options.baseIndent = indentation;
        WriteXmlNode(node, options, out_);
    }

    const XmlSource& source_;
    std::string_view text_;
    const SourceLayout& layout_;
    XmlOutput& out_;
};

} // namespace

void WriteSourceDocument(const XmlSource& source, pugi::xml_node document, XmlOutput& out,
                         pugi::xml_node end) {
    SourceWriter(source, out).Document(document, end);
    out.Flush();
}

void WriteSourceNode(const XmlSource& source, pugi::xml_node node, XmlOutput& out,
                     pugi::xml_node end) {
    if (node.type() == pugi::node_document)
        SourceWriter(source, out).Document(node, end);
    else
        SourceWriter(source, out).Node(node);
    out.Flush();
}

void WriteSourceAttribute(const XmlSource& source, pugi::xml_attribute attribute,
                          pugi::xml_node owner, XmlOutput& out) {
    SourceWriter(source, out).Attribute(attribute, owner);
    out.Flush();
}

} // namespace treskel
