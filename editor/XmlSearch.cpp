// SPDX-License-Identifier: MIT
#include "XmlSearch.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace treskel::editor {
namespace {

// The children that are items of their own are the listed ones: elements and instructions.
// The first of them from node on, forward or backward, or none.
XmlNode ItemFrom(XmlNode node) {
    while (node && !node.IsListed())
        node = node.NextSibling();
    return node;
}

XmlNode ItemBackFrom(XmlNode node) {
    while (node && !node.IsListed())
        node = node.PreviousSibling();
    return node;
}

XmlNode LastAttribute(const XmlNode& node) {
    XmlNode last;
    for (XmlNode attribute = node.FirstAttribute(); attribute;
         attribute = attribute.NextAttribute())
        last = attribute;
    return last;
}

// The item after node and everything below it.
XmlNode NextAfterSubtree(XmlNode node) {
    // Climbs until some ancestor has a later item beside it. Running out of parents means the
    // document has ended.
    for (; node; node = node.Parent()) {
        if (XmlNode sibling = ItemFrom(node.NextSibling()))
            return sibling;
    }
    return {};
}

// The last item in document order of node and everything below it.
XmlNode LastInSubtree(XmlNode node) {
    // Goes down through last children first, since children come after attributes in the order.
    // The last attribute counts only for a node without item children, and a node with neither is
    // its own last item.
    for (;;) {
        if (XmlNode child = ItemBackFrom(node.LastChild())) {
            node = child;
            continue;
        }
        XmlNode attribute = LastAttribute(node);
        return attribute ? attribute : node;
    }
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A needle in ASCII, found in text whatever the case of its letters. Letters outside ASCII
// never fold to ASCII ones here, so bytes can be compared.
struct FoldedNeedle {
    // Must fold exactly as Equal does: the searcher finds its skip distances by hash, so
    // characters that are equal but hash apart would make it jump over matches.
    struct Hash {
        std::size_t operator()(char c) const { return std::hash<char>()(AsciiLower(c)); }
    };
    struct Equal {
        bool operator()(char a, char b) const { return AsciiLower(a) == AsciiLower(b); }
    };
    // The searcher keeps iterators into needle, so needle has to be declared, and thereby built,
    // before it. A copied object would hold iterators into the other one's string, hence the
    // shared pointer in TXmlSearch.
    explicit FoldedNeedle(std::string text)
        : needle(std::move(text)), searcher(needle.cbegin(), needle.cend()) {}
    bool FoundIn(std::string_view haystack) const {
        return std::search(haystack.begin(), haystack.end(), searcher) != haystack.end();
    }

    const std::string needle;
    const std::boyer_moore_horspool_searcher<std::string::const_iterator, Hash, Equal> searcher;
};

} // namespace

// For <a x="1" y="2"><b/></a> the order is a, x, y, b: an element leads to its first attribute,
// the last attribute to the owner's first child, and a leaf to whatever follows its subtree.
XmlNode NextItem(const XmlNode& item) {
    if (item.Kind() == kAttributeNode) {
        if (XmlNode next = item.NextAttribute())
            return next;
        const XmlNode owner = item.OwnerElement();
        if (XmlNode child = ItemFrom(owner.FirstChild()))
            return child;
        return NextAfterSubtree(owner);
    }
    if (XmlNode attribute = item.FirstAttribute())
        return attribute;
    if (XmlNode child = ItemFrom(item.FirstChild()))
        return child;
    return NextAfterSubtree(item);
}

XmlNode PreviousItem(const XmlNode& item) {
    if (item.Kind() == kAttributeNode) {
        const XmlNode previous = item.PreviousAttribute();
        return previous ? previous : item.OwnerElement();
    }
    if (XmlNode sibling = ItemBackFrom(item.PreviousSibling()))
        return LastInSubtree(sibling);
    const XmlNode parent = item.Parent();
    if (!parent)
        return {};
    XmlNode attribute = LastAttribute(parent);
    return attribute ? attribute : parent;
}

TXmlSearch::TXmlSearch(XmlDocument& document, const XmlNode& from, const QString& text,
                       bool matchCase, bool backward)
    : FDocumentNode(document.DocumentNode()), FStart(from ? from : FDocumentNode), FCurrent(FStart),
      FBackward(backward) {
    const std::string needle = text.toStdString();
    if (matchCase) {
        FContains = [needle](std::string_view haystack) {
            return haystack.find(needle) != std::string_view::npos;
        };
    } else if (IsAscii(needle)) {
        auto folded = std::make_shared<const FoldedNeedle>(needle);
        // std::function needs a callable it can copy; sharing the needle lets copies use one
        // searcher with its iterators intact.
        FContains = [folded](std::string_view haystack) { return folded->FoundIn(haystack); };
    } else {
        // Folding beyond ASCII can change the length of a letter in bytes, so each text is decoded
        // and compared as characters.
        FContains = [text](std::string_view haystack) {
            return QString::fromUtf8(haystack.data(), static_cast<qsizetype>(haystack.size()))
                .contains(text, Qt::CaseInsensitive);
        };
    }
}

bool TXmlSearch::Matches(const XmlNode& item) const {
    switch (item.Kind()) {
    case kAttributeNode:
        return FContains(item.Name()) || FContains(item.Text());
    case kProcessingInstructionNode:
        return FContains(item.Name());
    case kElementNode:
        if (FContains(item.Name()))
            return true;
        // Each piece of text is searched by itself: in <a>fo<b/>o</a>, "foo" is not found. Text of
        // nested elements is left to those elements.
        for (XmlNode child = item.FirstChild(); child; child = child.NextSibling()) {
            const int kind = child.Kind();
            if ((kind == kTextNode || kind == kCDataNode) && FContains(child.Text()))
                return true;
        }
        return false;
    default:
        return false;
    }
}

TXmlSearch::State TXmlSearch::Step(std::size_t items) {
    for (; items > 0 && FState == State::Searching; --items) {
        XmlNode next = FBackward ? PreviousItem(FCurrent) : NextItem(FCurrent);
        // Running off the end the first time continues from the other end: the document node going
        // forward, the last item going backward.
        if (!next) {
            if (FWrapped) { // once around without meeting the start: it is not an item
                FState = State::NotFound;
                break;
            }
            next = FBackward ? LastInSubtree(FDocumentNode) : FDocumentNode;
            FWrapped = true;
        }
        FCurrent = next;
        ++FVisited;
        // Tested before the comparison with FStart, so the start is the last candidate rather than
        // skipped. With items /, a, b and a search forward from a, the visits are b, /, a; a match
        // only in a is still found, on the third.
        if (Matches(FCurrent)) {
            FMatch = FCurrent;
            FState = State::Found;
        } else if (FCurrent == FStart) {
            FState = State::NotFound;
        }
    }
    return FState;
}

} // namespace treskel::editor
