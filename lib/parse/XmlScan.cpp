#include "parse/XmlScan.h"

#include "parse/XmlNamespaceCheck.h"
#include "text/XmlChars.h"
#include "text/XmlNamespaceRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treskel {
namespace {

// What a byte may be in a name: ASCII bytes are decided here, bytes from 0x80 up start a
// character that is decoded and checked against the rules for names. Every kind but kNameChar
// may start a name (kMayStart). A colon is a name character, but stops the quick run through a
// name as a character beyond ASCII does (kSlow): a document with one in a name has its names
// checked against namespaces.
enum NameByte : unsigned char {
    kNotName = 0,
    kNameChar = 1,
    kMayStart = 2,
    kNameStart = kNameChar | kMayStart,
    kSlow = 4 | 8,
    kBeyondAscii = 4 | kMayStart,
    kColon = 8 | kMayStart,
};

constexpr std::array<unsigned char, 256> MakeNameBytes() {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            bytes[c] = kNameStart;
        else if (c == ':')
            bytes[c] = kColon;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            bytes[c] = kNameChar;
        else if (c >= 0x80)
            bytes[c] = kBeyondAscii;
    }
    return bytes;
}
constexpr std::array<unsigned char, 256> kNameBytes = MakeNameBytes();

bool IsSpace(char c) {
    return xmlchars::IsXmlSpace(c);
}

struct Problem {
    std::size_t offset;
    std::string reason;
};

[[noreturn]] void Fail(std::size_t offset, std::string reason) {
    throw Problem{offset, std::move(reason)};
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kLimit = 40;
    std::string shown(text.substr(0, kLimit));
    if (text.size() > kLimit)
        shown += "...";
    return "\"" + shown + "\"";
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsPredefinedEntity(std::string_view name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

constexpr const char* kUndefinedEntityHelp =
    " is not defined (only &amp; &lt; &gt; &quot; &apos;, character references and entities "
    "declared in the document type are)";

// The scan of one text. Offsets in problems are offsets into that text.
class Scanner {
public:
    enum class Mode {
        kDocument,        // a whole document: records spans and references
        kEntityContent,   // an entity's replacement text used in content
        kEntityAttribute, // an entity's replacement text used in an attribute value
    };

    // A document's scan records what it finds in scan; an entity's text is read against the
    // declarations of its document and records only the entities it refers to.
    // The names of its start tags are checked against namespaces, with the prefixes of outer
    // bound around the root.
    Scanner(std::string_view text, MarkupScan& scan, const ScanProgress& progress,
            const NamespaceBindings& outer)
        : text_(text), mode_(Mode::kDocument), known_(scan), record_(&scan),
          progress_(progress ? &progress : nullptr), namespaces_(std::in_place, outer) {}
    Scanner(std::string_view text, Mode mode, const MarkupScan& declarations,
            std::vector<std::string>& referenced)
        : text_(text), mode_(mode), known_(declarations), referenced_(&referenced) {}

    void Document();
    void EntityContent();
    void EntityAttribute();

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    bool LooksAt(std::string_view what) const { return text_.substr(at_, what.size()) == what; }
    bool SkipSpace() {
        const std::size_t start = at_;
        while (at_ < text_.size() && IsSpace(text_[at_]))
            ++at_;
        return at_ != start;
    }
    void RequireSpace(const char* where) {
        if (!SkipSpace())
            Fail(at_, std::string("white space is missing ") + where);
    }
    void Expect(char c, const char* what) {
        if (Peek() != c)
            Fail(at_, std::string("expected ") + what);
        ++at_;
    }

    // A name. One that holds a colon marks a document's scan as namespaced.
    std::string_view Name(const char* what) { return NameAt(at_, what); }
    std::string_view NameAt(std::size_t& at, const char* what) const;
    // At "&#": the character the reference names; at is moved past its ";".
    char32_t CharacterReferenceAt(std::size_t& at) const;
    // At "&": the name of the entity reference; at is moved past its ";".
    std::string_view EntityNameAt(std::size_t& at) const;
    void XmlDeclaration();
    void DocumentType();
    void InternalSubset();
    void EntityDeclaration();
    void SkipDeclaration(std::size_t start);
    void NotationName();
    void ExternalId(bool systemLiteralOptional);
    std::string_view QuotedLiteral(const char* what);
    void Comment();
    void ProcessingInstruction();
    void CData();
    void Content(std::size_t depthFloor);
    void StartTag();
    // Checks the names of the start tag just read against namespaces; declares tells whether
    // it bound prefixes.
    void StartTagNamespaces(std::string_view name, bool& declares);
    void EndTag();
    void CharData();
    void AttributeValue();
    void Reference(bool inAttribute);
    // The first of three bytes at or after at; the text's size when there is none.
    std::size_t FindAny(std::size_t at, char a, char b, char c) const;

    struct Open {
        std::size_t span;      // index into the spans, or the start offset outside a document
        std::size_t nameStart; // of the start tag's name
        std::size_t nameLength;
        bool preserve; // xml:space="preserve" is in force inside
        bool declares; // binds prefixes in namespaces_ until it ends
        bool hasElement = false;
        bool hasText = false;
        bool hasChild = false;    // any node yet: markup, or text that is not white space only
        bool spaceBeside = false; // white space only, beside markup
    };

    std::string_view text_;
    Mode mode_;
    const MarkupScan& known_;
    MarkupScan* record_ = nullptr;
    std::vector<std::string>* referenced_ = nullptr;
    // Told every kReportEvery bytes how far the scan has come.
    static constexpr std::size_t kReportEvery = 1 << 20;
    const ScanProgress* progress_ = nullptr;
    std::size_t nextReport_ = kReportEvery;
    std::size_t at_ = 0;
    std::vector<Open> open_;
    std::vector<NamespaceAttribute> attributes_; // of the start tag being read
    std::unordered_set<std::string_view> attributeSet_;
    // The prefixes in scope, while the scan checks the names of start tags against namespaces;
    // unset once it leaves that to a check of the parsed tree.
    std::optional<NamespaceScope> namespaces_;
    // A name of the start tag being read holds a colon, or declares the default namespace.
    mutable bool namespacedTag_ = false;
    std::string_view spaceValue_; // the xml:space of the start tag being read
    bool standaloneYes_ = false;
};

std::string_view Scanner::NameAt(std::size_t& at, const char* what) const {
    const std::size_t start = at;
    const std::size_t size = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    // Most names are ASCII: a table decides each byte; a byte from 0x80 up starts a character
    // that is decoded and checked against the rules for names.
    auto beyondAscii = [&](bool first) {
        std::size_t next = at;
        const std::optional<char32_t> c = xmlchars::DecodeUtf8(text_, next);
        if (!c || !(first ? xmlchars::IsNameStartChar(*c) : xmlchars::IsNameChar(*c))) {
            if (first)
                Fail(at, std::string(what) + " does not start with a valid name");
            return false;
        }
        at = next;
        return true;
    };
    if (at >= size || !(kNameBytes[bytes[at]] & kMayStart))
        Fail(at, std::string(what) + " does not start with a valid name");
    auto colon = [&] {
        namespacedTag_ = true;
        ++at;
    };
    const unsigned char first = kNameBytes[bytes[at]];
    if (!(first & kSlow))
        ++at;
    else if (first == kColon)
        colon();
    else
        beyondAscii(true);
    for (;;) {
        while (at < size && (kNameBytes[bytes[at]] & kNameChar))
            ++at;
        if (at >= size || !(kNameBytes[bytes[at]] & kSlow))
            break;
        if (kNameBytes[bytes[at]] == kColon) {
            colon();
            continue;
        }
        if (!beyondAscii(false))
            Fail(at, "the name " + Quoted(text_.substr(start, at - start)) +
                         " goes on with a character XML does not allow in names");
    }
    return text_.substr(start, at - start);
}

char32_t Scanner::CharacterReferenceAt(std::size_t& at) const {
    const std::size_t start = at;
    auto notAReference = [&] { Fail(start, "\"&\" does not start a reference (write &amp;)"); };
    at += 2; // "&#"
    const bool hex = at < text_.size() && text_[at] == 'x';
    if (hex)
        ++at;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; at < text_.size() && text_[at] != ';'; ++at, ++digits) {
        const char c = text_[at];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            notAReference();
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (digits == 0 || at >= text_.size())
        notAReference();
    ++at;
    if (!xmlchars::IsXmlChar(value))
        Fail(start, "the character reference " + Quoted(text_.substr(start, at - start)) +
                        " does not name a character XML allows");
    return value;
}

std::string_view Scanner::EntityNameAt(std::size_t& at) const {
    const std::size_t start = at;
    const unsigned char first = at + 1 < text_.size()
                                    ? kNameBytes[static_cast<unsigned char>(text_[at + 1])]
                                    : static_cast<unsigned char>(kNotName);
    if (!(first & kMayStart))
        Fail(start, "\"&\" does not start a reference (write &amp;)");
    ++at;
    const std::string_view name = NameAt(at, "the reference");
    if (at >= text_.size() || text_[at] != ';')
        Fail(start, "\"&\" does not start a reference (write &amp;)");
    ++at;
    return name;
}

std::string_view Scanner::QuotedLiteral(const char* what) {
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        Fail(at_, std::string(what) + " must be quoted");
    const std::size_t start = ++at_;
    const std::size_t end = text_.find(quote, start);
    if (end == std::string_view::npos)
        Fail(start - 1, std::string(what) + " is not closed");
    at_ = end + 1;
    return text_.substr(start, end - start);
}

void Scanner::XmlDeclaration() {
    const std::size_t start = at_;
    at_ += 5; // "<?xml"
    auto pseudoAttribute = [&](std::string_view name) {
        const std::size_t before = at_;
        SkipSpace();
        if (!LooksAt(name) || at_ == before) {
            at_ = before;
            return std::optional<std::string_view>();
        }
        at_ += name.size();
        SkipSpace();
        Expect('=', "\"=\" in the XML declaration");
        SkipSpace();
        return std::optional<std::string_view>(QuotedLiteral("a value of the XML declaration"));
    };
    const std::size_t versionAt = at_;
    std::optional<std::string_view> version = pseudoAttribute("version");
    if (!version)
        Fail(versionAt, "the XML declaration must give its version first");
    const bool versionOk = version->size() > 2 && version->substr(0, 2) == "1." &&
                           std::all_of(version->begin() + 2, version->end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    if (!versionOk)
        Fail(versionAt, "the XML version " + Quoted(*version) + " is not 1.x");
    const std::size_t encodingAt = at_;
    if (std::optional<std::string_view> encoding = pseudoAttribute("encoding")) {
        const bool encodingOk = !encoding->empty() &&
                                ((encoding->front() >= 'A' && encoding->front() <= 'Z') ||
                                 (encoding->front() >= 'a' && encoding->front() <= 'z')) &&
                                std::all_of(encoding->begin(), encoding->end(), [](char c) {
                                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                           (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                                           c == '-';
                                });
        if (!encodingOk)
            Fail(encodingAt, "the encoding name " + Quoted(*encoding) + " is not valid");
    }
    const std::size_t standaloneAt = at_;
    if (std::optional<std::string_view> standalone = pseudoAttribute("standalone")) {
        if (*standalone != "yes" && *standalone != "no")
            Fail(standaloneAt, "standalone must be \"yes\" or \"no\", not " + Quoted(*standalone));
        standaloneYes_ = *standalone == "yes";
    }
    SkipSpace();
    if (!LooksAt("?>"))
        Fail(at_, "the XML declaration holds something other than version, encoding and "
                  "standalone, in that order");
    at_ += 2;
    (void)start;
}

void Scanner::Document() {
    // About one element for every 40 bytes of a typical file: few reallocations on the way.
    record_->elements.reserve(text_.size() / 40);
    // A byte-order mark is not part of the text.
    if (LooksAt("\xEF\xBB\xBF"))
        at_ = 3;
    if (LooksAt("<?xml") && (IsSpace(Peek(5)) || Peek(5) == '?'))
        XmlDeclaration();
    bool seenDocumentType = false;
    bool seenRoot = false;
    for (;;) {
        SkipSpace();
        if (AtEnd())
            break;
        const std::size_t start = at_;
        if (Peek() != '<') {
            if (Peek() == '&')
                Fail(start, "a reference stands outside the root element");
            Fail(start, "text outside the root element");
        }
        if (LooksAt("<?")) {
            ProcessingInstruction();
        } else if (LooksAt("<!--")) {
            Comment();
        } else if (LooksAt("<!DOCTYPE")) {
            if (seenRoot)
                Fail(start, "the document type follows the root element");
            if (seenDocumentType)
                Fail(start, "a second document type");
            seenDocumentType = true;
            DocumentType();
        } else if (LooksAt("<![CDATA[")) {
            Fail(start, "CDATA section outside the root element");
        } else if (LooksAt("</")) {
            Fail(start, "an end tag without its start tag");
        } else if (LooksAt("<!")) {
            Fail(start, "markup that XML does not know");
        } else {
            if (seenRoot)
                Fail(start + 1, "a second root element");
            seenRoot = true;
            StartTag();
            Content(0);
        }
    }
    if (!seenRoot)
        Fail(at_, "no root element");
}

void Scanner::EntityContent() {
    Content(0);
    if (!AtEnd())
        Fail(at_, "an end tag whose start tag stands outside the entity");
}

void Scanner::EntityAttribute() {
    for (;;) {
        at_ = text_.find_first_of("<&", at_);
        if (at_ == std::string_view::npos)
            return;
        if (text_[at_] == '<')
            Fail(at_, "puts \"<\" into an attribute value");
        Reference(true);
    }
}

// Content of the open elements, until the element at depthFloor closes. Outside a document
// (an entity's replacement text) there is no element to close: the content runs to the end.
void Scanner::Content(std::size_t depthFloor) {
    while (mode_ == Mode::kEntityContent ? !AtEnd() : open_.size() > depthFloor) {
        if (at_ >= nextReport_ && progress_) {
            if (!(*progress_)(at_, text_.size()))
                throw ScanCancelled{};
            nextReport_ = at_ + kReportEvery;
        }
        CharData();
        if (AtEnd()) {
            if (open_.empty())
                return;
            const Open& open = open_.back();
            Fail(open.nameStart, "element " +
                                     Quoted(text_.substr(open.nameStart, open.nameLength)) +
                                     " is not closed");
        }
        if (Peek(1) != '/' && !open_.empty())
            open_.back().hasChild = true;
        switch (Peek(1)) {
        case '/':
            if (open_.empty())
                return; // outside a document: the caller reports it
            EndTag();
            break;
        case '?':
            ProcessingInstruction();
            break;
        case '!':
            if (LooksAt("<!--")) {
                Comment();
            } else if (LooksAt("<![CDATA[")) {
                if (!open_.empty())
                    open_.back().hasText = true;
                CData();
            } else {
                Fail(at_, "markup that XML does not know");
            }
            break;
        default:
            if (!open_.empty())
                open_.back().hasElement = true;
            StartTag();
            break;
        }
    }
}

void Scanner::StartTag() {
    const std::size_t start = at_++;
    const std::size_t nameStart = at_;
    namespacedTag_ = false;
    const std::string_view name = Name("the element name");
    attributes_.clear();
    if (!attributeSet_.empty())
        attributeSet_.clear();
    spaceValue_ = {};
    for (;;) {
        const bool spaced = SkipSpace();
        const char c = Peek();
        if (c == '>' || (c == '/' && Peek(1) == '>'))
            break;
        if (AtEnd())
            Fail(start, "the start tag of " + Quoted(name) + " is not closed");
        if (!spaced)
            Fail(at_, "white space must separate the attributes of " + Quoted(name));
        const std::size_t attributeStart = at_;
        const std::string_view attribute = Name("the attribute name");
        // The default namespace declared: a name without a colon that namespaces check.
        if (attribute.size() == 5 && attribute == "xmlns")
            namespacedTag_ = true;
        SkipSpace();
        Expect('=', "\"=\" after an attribute name");
        SkipSpace();
        const std::size_t valueStart = at_ + 1;
        AttributeValue();
        const std::string_view value = text_.substr(valueStart, at_ - 1 - valueStart);
        // Duplicates: a few attributes are compared directly, many through a set.
        if (attributes_.size() < 16) {
            for (const NamespaceAttribute& earlier : attributes_) {
                if (earlier.name == attribute)
                    Fail(nameStart, "attribute " + Quoted(attribute) + " appears twice");
            }
        } else {
            if (attributeSet_.empty()) {
                for (const NamespaceAttribute& earlier : attributes_)
                    attributeSet_.insert(earlier.name);
            }
            if (!attributeSet_.insert(attribute).second)
                Fail(nameStart, "attribute " + Quoted(attribute) + " appears twice");
        }
        attributes_.push_back({attribute, value});
        if (attribute == "xml:space")
            spaceValue_ = value;
        (void)attributeStart;
    }
    bool declares = false;
    if (namespacedTag_ && namespaces_)
        StartTagNamespaces(name, declares);
    const bool inheritedPreserve = open_.empty() ? false : open_.back().preserve;
    const bool preserve = spaceValue_.empty() ? inheritedPreserve
                                              : spaceValue_ == "preserve" ||
                                                    (inheritedPreserve && spaceValue_ != "default");
    const std::size_t span = record_ ? record_->elements.size() : start;
    if (record_)
        record_->elements.emplace_back(start);
    if (Peek() == '/') {
        at_ += 2;
        if (record_)
            record_->elements[span].Close(at_, false, false);
        if (declares)
            namespaces_->Leave();
        return;
    }
    ++at_;
    open_.push_back({span, nameStart, name.size(), preserve, declares});
}

void Scanner::StartTagNamespaces(std::string_view name, bool& declares) {
    // A declaration's value that the parse makes into something else (a reference, a line end,
    // a tab in it) is known only on the tree: the tree is checked instead, from here on.
    for (const NamespaceAttribute& attribute : attributes_) {
        std::string_view prefix;
        if (xmlns::IsDeclaration(attribute.name, prefix) && !IsValueAsWritten(attribute.value)) {
            namespaces_.reset();
            record_->namespacesOnTree = true;
            return;
        }
    }
    if (std::optional<NamespaceNameProblem> problem =
            namespaces_->Enter(name, attributes_, declares)) {
        const std::string_view at = problem->attribute == NamespaceNameProblem::kElementName
                                        ? name
                                        : attributes_[problem->attribute].name;
        Fail(static_cast<std::size_t>(at.data() - text_.data()), std::move(problem->reason));
    }
}

void Scanner::EndTag() {
    const std::size_t start = at_;
    at_ += 2;
    const Open open = open_.back();
    const std::string_view opened = text_.substr(open.nameStart, open.nameLength);
    // The name of the start tag, and then no more of a name: checked when it is not.
    const std::size_t after = at_ + opened.size();
    if (text_.compare(at_, opened.size(), opened) == 0 && after < text_.size() &&
        !(kNameBytes[static_cast<unsigned char>(text_[after])] & (kNameChar | kMayStart))) {
        at_ = after;
    } else {
        const std::string_view name = Name("the end tag");
        if (name != opened)
            Fail(start + 2, "start and end tags mismatch: " + Quoted(opened) + " is closed by " +
                                Quoted(name));
    }
    SkipSpace();
    Expect('>', "\">\" to end the end tag");
    open_.pop_back();
    if (open.declares && namespaces_)
        namespaces_->Leave();
    if (record_) {
        const bool layout = open.hasElement && !open.hasText && !open.preserve;
        record_->elements[open.span].Close(at_, layout, !layout && open.spaceBeside);
    }
}

// Character data up to the next markup: "]]>" may not stand in it, references are read, and
// anything but white space makes the element's white space text.
void Scanner::CharData() {
    const std::size_t start = at_;
    bool text = false;
    while (at_ < text_.size()) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next "<", "&" or "]", noting other text on the way.
        const __m128i less = _mm_set1_epi8('<');
        const __m128i ampersand = _mm_set1_epi8('&');
        const __m128i bracket = _mm_set1_epi8(']');
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        while (at_ + 16 <= text_.size()) {
            const __m128i block =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at_));
            const int stops = _mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(block, less),
                _mm_or_si128(_mm_cmpeq_epi8(block, ampersand), _mm_cmpeq_epi8(block, bracket))));
            const int spaces = _mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, tab)),
                             _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed),
                                          _mm_cmpeq_epi8(block, carriageReturn))));
            if (stops == 0) {
                text = text || spaces != 0xFFFF;
                at_ += 16;
                continue;
            }
            const int before = (stops & -stops) - 1; // the bytes before the first stop
            text = text || (spaces & before) != before;
            at_ += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(stops)));
            break;
        }
#endif
        if (at_ >= text_.size())
            break;
        const char c = text_[at_];
        if (c == '<')
            break;
        if (c == '&') {
            Reference(false);
            text = true;
            continue;
        }
        if (c == ']' && LooksAt("]]>"))
            Fail(at_, "\"]]>\" cannot stand in text (write ]]&gt;)");
        text = text || !IsSpace(c);
        ++at_;
    }
    if (open_.empty() || at_ == start)
        return;
    Open& open = open_.back();
    if (text) {
        open.hasText = open.hasChild = true;
    } else if (at_ < text_.size() && (text_[at_ + 1] != '/' || open.hasChild)) {
        // White space only: the quick parse keeps it only as the one child before the end tag.
        open.spaceBeside = true;
    }
}

void Scanner::AttributeValue() {
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        Fail(at_, "an attribute value must be quoted");
    const std::size_t start = at_++;
    for (;;) {
        const std::size_t stop = FindAny(at_, quote, '<', '&');
        if (stop >= text_.size())
            Fail(start, "the attribute value is not closed");
        at_ = stop;
        const char c = text_[stop];
        if (c == quote) {
            ++at_;
            return;
        }
        if (c == '<')
            Fail(stop, "\"<\" cannot stand in an attribute value (write &lt;)");
        Reference(true);
    }
}

std::size_t Scanner::FindAny(std::size_t at, char a, char b, char c) const {
    const std::size_t size = text_.size();
    const char* data = text_.data();
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const __m128i third = _mm_set1_epi8(c);
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const int found = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_or_si128(_mm_cmpeq_epi8(block, second),
                                                                    _mm_cmpeq_epi8(block, third))));
        if (found != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == a || data[at] == b || data[at] == c)
            return at;
    }
    return size;
}

void Scanner::Reference(bool inAttribute) {
    const std::size_t start = at_;
    if (Peek(1) == '#') {
        CharacterReferenceAt(at_);
        return;
    }
    const std::string_view name = EntityNameAt(at_);
    if (IsPredefinedEntity(name))
        return;
    const std::string_view written = text_.substr(start, at_ - start);
    const auto found = known_.entities.find(name);
    if (found == known_.entities.end()) {
        // After a parameter entity the document type may declare more than it shows: the
        // reference is kept as written, unless its name holds a colon, which no entity's may.
        if (known_.parameterEntityReferences && !standaloneYes_) {
            if (std::string problem = ColonFreeNameProblem(name, "the entity name");
                !problem.empty())
                Fail(start + 1, std::move(problem));
            return;
        }
        Fail(start, "the entity reference " + Quoted(written) + kUndefinedEntityHelp);
    }
    if (found->second.unparsed)
        Fail(start, "the entity " + Quoted(written) + " is unparsed data and cannot be referenced");
    if (found->second.external)
        Fail(start, "the entity " + Quoted(written) +
                        " is external, and external entities are never read");
    if (record_)
        record_->references.push_back({start, at_ - start, inAttribute});
    else
        referenced_->emplace_back(name);
}

void Scanner::Comment() {
    const std::size_t start = at_;
    const std::size_t end = text_.find("--", at_ + 4);
    if (end == std::string_view::npos)
        Fail(start, "the comment is not closed");
    if (Peek(end + 2 - at_) != '>') {
        if (text_.substr(end, 4) == "--->")
            Fail(end, "a comment cannot end with \"-\"");
        Fail(end, "a comment cannot hold \"--\"");
    }
    at_ = end + 3;
}

void Scanner::ProcessingInstruction() {
    const std::size_t start = at_;
    at_ += 2;
    const std::string_view target = Name("the processing instruction");
    if (std::string problem = ColonFreeNameProblem(target, "the processing instruction target");
        !problem.empty())
        Fail(start + 2, std::move(problem));
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
        if (target == "xml")
            Fail(start, "the XML declaration is not at the start");
        Fail(start, "the processing instruction name " + Quoted(target) +
                        " is reserved (names like \"xml\" belong to XML itself)");
    }
    if (LooksAt("?>")) {
        at_ += 2;
        return;
    }
    if (!IsSpace(Peek()))
        Fail(at_, "white space must follow the target of a processing instruction");
    const std::size_t end = text_.find("?>", at_);
    if (end == std::string_view::npos)
        Fail(start, "the processing instruction is not closed");
    at_ = end + 2;
}

void Scanner::CData() {
    const std::size_t start = at_;
    const std::size_t end = text_.find("]]>", at_ + 9);
    if (end == std::string_view::npos)
        Fail(start, "the CDATA section is not closed");
    at_ = end + 3;
}

void Scanner::ExternalId(bool systemLiteralOptional) {
    if (LooksAt("SYSTEM")) {
        at_ += 6;
        RequireSpace("after SYSTEM");
        QuotedLiteral("the system identifier");
        return;
    }
    if (!LooksAt("PUBLIC"))
        Fail(at_, "expected SYSTEM or PUBLIC");
    at_ += 6;
    RequireSpace("after PUBLIC");
    const std::size_t literalAt = at_ + 1;
    const std::string_view publicId = QuotedLiteral("the public identifier");
    for (std::size_t i = 0; i < publicId.size(); ++i) {
        const char c = publicId[i];
        const bool allowed = c == ' ' || c == '\r' || c == '\n' || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             std::strchr("-'()+,./:=?;!*#@$_%", c) != nullptr;
        if (!allowed || c == '\0')
            Fail(literalAt + i, "a public identifier cannot hold this character");
    }
    const std::size_t before = at_;
    const bool spaced = SkipSpace();
    if (Peek() == '"' || Peek() == '\'') {
        if (!spaced)
            Fail(at_, "white space is missing before the system identifier");
        QuotedLiteral("the system identifier");
    } else if (!systemLiteralOptional) {
        Fail(at_, "the system identifier is missing");
    } else {
        at_ = before;
    }
}

void Scanner::DocumentType() {
    const std::size_t start = at_;
    at_ += 9; // "<!DOCTYPE"
    RequireSpace("after <!DOCTYPE");
    Name("the document type");
    const bool spaced = SkipSpace();
    if (LooksAt("SYSTEM") || LooksAt("PUBLIC")) {
        if (!spaced)
            Fail(at_, "white space is missing before the external identifier");
        ExternalId(false);
        SkipSpace();
    }
    if (Peek() == '[') {
        ++at_;
        InternalSubset();
        ++at_; // "]"
        SkipSpace();
    }
    if (AtEnd())
        Fail(start, "the document type is not closed");
    Expect('>', "\">\" to end the document type");
    record_->documentTypeStart = start;
    record_->documentTypeEnd = at_;
}

void Scanner::InternalSubset() {
    for (;;) {
        SkipSpace();
        if (AtEnd())
            Fail(at_, "the document type's internal subset is not closed");
        const std::size_t start = at_;
        if (Peek() == ']')
            return;
        if (Peek() == '%') {
            ++at_;
            Name("the parameter-entity reference");
            Expect(';', "\";\" to end the parameter-entity reference");
            record_->parameterEntityReferences = true;
        } else if (LooksAt("<!ENTITY")) {
            EntityDeclaration();
        } else if (LooksAt("<!ELEMENT") || LooksAt("<!ATTLIST") || LooksAt("<!NOTATION")) {
            if (LooksAt("<!NOTATION"))
                NotationName();
            SkipDeclaration(start);
        } else if (LooksAt("<!--")) {
            Comment();
        } else if (LooksAt("<?")) {
            ProcessingInstruction();
        } else {
            Fail(start, "the document type's internal subset holds something that is not a "
                        "declaration");
        }
    }
}

// Element, attribute-list and notation declarations are not read, only passed over: to their
// ">", past quoted text, which may hold one.
void Scanner::SkipDeclaration(std::size_t start) {
    for (char quote = 0; at_ < text_.size(); ++at_) {
        const char c = text_[at_];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            ++at_;
            return;
        }
    }
    Fail(start, "the declaration is not closed");
}

// At "<!NOTATION": reads the notation's name, which holds no colon under namespaces.
void Scanner::NotationName() {
    at_ += 10; // "<!NOTATION"
    RequireSpace("after <!NOTATION");
    const std::size_t nameStart = at_;
    if (std::string problem = ColonFreeNameProblem(Name("the notation name"), "the notation name");
        !problem.empty())
        Fail(nameStart, std::move(problem));
}

void Scanner::EntityDeclaration() {
    const std::size_t start = at_;
    at_ += 8; // "<!ENTITY"
    RequireSpace("after <!ENTITY");
    bool parameter = false;
    if (Peek() == '%') {
        parameter = true;
        ++at_;
        RequireSpace("after % in an entity declaration");
    }
    treskel::EntityDeclaration entity;
    const std::size_t nameStart = at_;
    entity.name = Name("the entity name");
    if (std::string problem = ColonFreeNameProblem(entity.name, "the entity name");
        !problem.empty())
        Fail(nameStart, std::move(problem));
    RequireSpace("after the entity name");
    if (Peek() == '"' || Peek() == '\'') {
        const std::size_t literalStart = at_ + 1;
        const std::string_view literal = QuotedLiteral("the entity value");
        const std::size_t literalEnd = literalStart + literal.size();
        // The replacement text: character references become their characters now; references
        // to entities are kept, to be read where the entity is used.
        std::string& replacement = entity.replacement;
        replacement.reserve(literal.size());
        for (std::size_t i = literalStart; i < literalEnd;) {
            const char c = text_[i];
            if (c == '%')
                Fail(i, "a parameter-entity reference cannot stand in an entity value of the "
                        "internal subset");
            if (c != '&') {
                replacement += c;
                ++i;
            } else if (i + 1 < literalEnd && text_[i + 1] == '#') {
                AppendUtf8(replacement, CharacterReferenceAt(i));
            } else {
                const std::size_t reference = i;
                EntityNameAt(i);
                replacement.append(text_.substr(reference, i - reference));
            }
            if (i > literalEnd)
                Fail(literalEnd, "\"&\" does not start a reference (write &amp;)");
        }
    } else {
        entity.external = true;
        ExternalId(false);
        const bool spaced = SkipSpace();
        if (LooksAt("NDATA")) {
            if (parameter)
                Fail(at_, "a parameter entity cannot be unparsed data");
            if (!spaced)
                Fail(at_, "white space is missing before NDATA");
            at_ += 5;
            RequireSpace("after NDATA");
            Name("the notation");
            entity.unparsed = true;
        }
    }
    SkipSpace();
    if (AtEnd())
        Fail(start, "the entity declaration is not closed");
    Expect('>', "\">\" to end the entity declaration");
    if (!parameter)
        record_->entities.try_emplace(entity.name, std::move(entity));
}

} // namespace

std::optional<RawProblem> ScanMarkup(std::string_view text, MarkupScan& scan,
                                     const ScanProgress& progress, const NamespaceBindings& outer) {
    try {
        Scanner(text, scan, progress, outer).Document();
    } catch (Problem& problem) {
        return RawProblem{problem.offset, std::move(problem.reason)};
    }
    return std::nullopt;
}

std::optional<RawProblem> ScanEntityText(std::string_view text, const MarkupScan& declarations,
                                         bool inAttribute, std::vector<std::string>& referenced) {
    try {
        if (inAttribute)
            Scanner(text, Scanner::Mode::kEntityAttribute, declarations, referenced)
                .EntityAttribute();
        else
            Scanner(text, Scanner::Mode::kEntityContent, declarations, referenced).EntityContent();
    } catch (Problem& problem) {
        return RawProblem{problem.offset, std::move(problem.reason)};
    }
    return std::nullopt;
}

} // namespace treskel
