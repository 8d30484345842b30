// SPDX-License-Identifier: MIT
#include "parse/XmlScan.h"

#include "parse/XmlCursor.h"
#include "parse/XmlDtd.h"
#include "parse/XmlNamespaceCheck.h"
#include "text/XmlChars.h"
#include "text/XmlNamespaceRules.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treskel {
namespace {

using namespace scan;

// An attribute of the prefix xml (xml:lang, xml:space) with an ASCII local name and no second
// colon: the prefix is bound everywhere and no other may be bound to its namespace, so the
// name breaks no namespace rule and clashes only with itself, which the check for duplicates
// finds.
bool IsPlainXmlAttribute(std::string_view name) {
    if (name.size() < 5 || name.compare(0, 4, "xml:") != 0)
        return false;
    const char first = name[4];
    return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_') &&
           name.find(':', 5) == std::string_view::npos;
}

bool IsSpace(char c) {
    return xmlchars::IsXmlSpace(c);
}

// The scan of one text. Offsets in problems are offsets into that text.
class Scanner : private scan::Cursor {
public:
    enum class Mode {
        kDocument,        // a whole document: records spans and references
        kEntityContent,   // an entity's replacement text used in content
        kEntityAttribute, // an entity's replacement text used in an attribute value
    };

    // A document's scan records what it finds in scan, and checks the names of its start tags
    // against namespaces, the prefixes of outer bound around the root; an entity's text is read
    // against the declarations of its document and records only the entities it refers to.
    Scanner(std::string_view text, MarkupScan& scan, const ScanProgress& progress,
            const xmlns::NamespaceBindings& outer)
        : Cursor(text), mode_(Mode::kDocument), known_(scan), record_(&scan),
          progress_(progress ? &progress : nullptr), namespaces_(std::in_place, outer) {}
    Scanner(std::string_view text, Mode mode, const MarkupScan& declarations,
            std::vector<std::string>& referenced)
        : Cursor(text), mode_(mode), known_(declarations), referenced_(&referenced) {}

    void Document();
    void EntityContent();
    void EntityAttribute();

private:
    void XmlDeclaration();
    // A comment or processing instruction with its characters checked (those of the document
    // type are checked with it, whole).
    void Comment() {
        const std::size_t start = at_;
        Cursor::Comment();
        CheckRaw(start, at_);
    }
    void ProcessingInstruction() {
        const std::size_t start = at_;
        Cursor::ProcessingInstruction();
        CheckRaw(start, at_);
    }
    void CData();
    void Content(std::size_t depthFloor);
    void StartTag();
    // Checks the names of the start tag just read against namespaces; declares tells whether
    // it bound prefixes.
    void StartTagNamespaces(std::string_view name, bool& declares);
    void EndTag();
    // Whether the text from at holds the bytes of what (a part of the text). Most names are
    // short: up to eight bytes, compared as one number each where eight bytes stand at both
    // places, without a call to compare.
    bool SameBytes(std::size_t at, std::string_view what) const {
        const std::size_t size = text_.size();
        const auto from = static_cast<std::size_t>(what.data() - text_.data());
        if constexpr (std::endian::native == std::endian::little) {
            if (what.size() <= 8 && at + 8 <= size && from + 8 <= size) {
                std::uint64_t here = 0;
                std::uint64_t there = 0;
                std::memcpy(&here, text_.data() + at, 8);
                std::memcpy(&there, what.data(), 8);
                // The first bytes are the low ones: the rest is masked off.
                const std::uint64_t mask = what.size() == 8
                                               ? ~std::uint64_t{0}
                                               : (std::uint64_t{1} << (8 * what.size())) - 1;
                return ((here ^ there) & mask) == 0;
            }
        }
        return text_.compare(at, what.size(), what) == 0;
    }
    void CharData();
    // At a special byte in character data: checks the characters from there as CheckSpecial
    // does, and moves past them, on past plain ASCII up to "<", "&", "]" or a byte below 0x20
    // as far as SkipAllowedBlocks goes. Tells whether it stopped at "<".
    [[gnu::noinline]] bool CheckSpecialInText();
    void AttributeValue();
    void Reference(bool inAttribute);
    // The first quote, "<", "&" or special byte (see IsSpecialByte) at or after at; the text's
    // size when there is none. Notes in attributeWhiteSpace_ a tab or line break on the way,
    // which the parse makes a space.
    std::size_t AttributeValueStop(std::size_t at, char quote);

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

    Mode mode_;
    const MarkupScan& known_;
    MarkupScan* record_ = nullptr;
    std::vector<std::string>* referenced_ = nullptr;
    // Told every kReportEvery bytes how far the scan has come.
    static constexpr std::size_t kReportEvery = 1 << 20;
    const ScanProgress* progress_ = nullptr;
    std::size_t nextReport_ = kReportEvery;
    std::vector<Open> open_;
    std::vector<NamespaceAttribute> attributes_; // of the start tag being read
    std::unordered_set<std::string_view> attributeSet_;
    // The prefixes in scope, while the scan checks the names of start tags against namespaces;
    // unset once it leaves that to a check of the parsed tree.
    std::optional<NamespaceScope> namespaces_;
    // Of the defaults of the document type, those a start tag's namespaces depend on, and the
    // lengths and first bytes of the names of the elements they are for: most start tags are
    // told by those that there is none to look up.
    AttributeDefaults namespaceDefaults_;
    std::bitset<64> defaultedLengths_;
    std::bitset<256> defaultedFirstBytes_;
    bool MayHaveNamespaceDefaults(std::string_view element) const {
        return defaultedLengths_[element.size() % 64] &&
               defaultedFirstBytes_[static_cast<unsigned char>(element.front())];
    }
    std::string_view spaceValue_; // the xml:space of the start tag being read
    bool attributeWhiteSpace_ = false;
    bool references_ = false;
};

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
        record_->standaloneYes = *standalone == "yes";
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
            at_ = ReadDocumentType(text_, at_, *record_);
            CheckRaw(start, at_);
            namespaceDefaults_ = NamespaceDefaults(record_->attributeDefaults);
            for (const auto& [element, defaults] : namespaceDefaults_) {
                defaultedLengths_.set(element.size() % 64);
                defaultedFirstBytes_.set(static_cast<unsigned char>(element.front()));
            }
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
    // The whole text is read: whoever waits hears that the checks are through.
    if (progress_ && !(*progress_)(text_.size(), text_.size()))
        throw ScanCancelled{};
    record_->anyReferences = references_;
    record_->attributeWhiteSpace = attributeWhiteSpace_;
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
        // Read once: for all the compiler knows, the store to the open element may change it.
        const char next = Peek(1);
        if (next != '/' && !open_.empty())
            open_.back().hasChild = true;
        switch (next) {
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
    nameHeldColon_ = false;
    const std::string_view name = Name("the element name");
    // Whether namespaces are to be checked: a name holds a colon, or the default namespace is
    // declared.
    bool namespaced = nameHeldColon_;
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
        nameHeldColon_ = false;
        const std::string_view attribute = Name("the attribute name");
        if ((attribute.size() == 5 && attribute == "xmlns") ||
            (nameHeldColon_ && !IsPlainXmlAttribute(attribute)))
            namespaced = true;
        // Most often name="value": the "=" then stands right after the name.
        if (Peek() == '=') {
            ++at_;
        } else {
            SkipSpace();
            Expect('=', "\"=\" after an attribute name");
        }
        // Most often the quote stands right after the "=" too.
        if (static_cast<unsigned char>(Peek()) <= ' ')
            SkipSpace();
        const std::size_t valueStart = at_ + 1;
        AttributeValue();
        const std::string_view value = text_.substr(valueStart, at_ - 1 - valueStart);
        // Duplicates: a few attributes are compared directly, many through a set.
        if (attributes_.size() < 16) {
            for (const NamespaceAttribute& earlier : attributes_) {
                if (earlier.name.size() == attribute.size() && earlier.name[0] == attribute[0] &&
                    earlier.name == attribute)
                    Fail(nameStart, "attribute " + Quoted(attribute) + " appears twice");
            }
            if (attributes_.size() == 15) {
                for (const NamespaceAttribute& earlier : attributes_)
                    attributeSet_.insert(earlier.name);
                attributeSet_.insert(attribute);
            }
        } else if (!attributeSet_.insert(attribute).second) {
            Fail(nameStart, "attribute " + Quoted(attribute) + " appears twice");
        }
        attributes_.push_back({attribute, value});
        if (attribute == "xml:space")
            spaceValue_ = value;
        (void)attributeStart;
    }
    bool declares = false;
    if (namespaces_) {
        if (MayHaveNamespaceDefaults(name) && AppendDefaults(namespaceDefaults_, name, attributes_))
            namespaced = true;
        if (namespaced)
            StartTagNamespaces(name, declares);
    }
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
        if (!attribute.defaulted && xmlns::IsDeclaration(attribute.name, prefix) &&
            !IsValueAsWritten(attribute.value)) {
            namespaces_.reset();
            record_->namespacesOnTree = true;
            return;
        }
    }
    if (std::optional<NamespaceNameProblem> problem =
            namespaces_->Enter(name, attributes_, declares)) {
        // A default stands nowhere in the start tag: its fault is shown at the element's name.
        const std::string_view at =
            problem->attribute < attributes_.size() && !attributes_[problem->attribute].defaulted
                ? attributes_[problem->attribute].name
                : name;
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
    if (SameBytes(at_, opened) && after < text_.size() &&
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
        // Sixteen bytes at a time to the next "<", "&", "]" or special byte (see IsSpecialByte),
        // noting other text on the way.
        const __m128i less = _mm_set1_epi8('<');
        const __m128i ampersand = _mm_set1_epi8('&');
        const __m128i bracket = _mm_set1_epi8(']');
        const __m128i space = _mm_set1_epi8(' ');
        while (at_ + 16 <= text_.size()) {
            const __m128i block =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at_));
            const int breaks = TabsAndLineBreaks(block);
            const int spaces = breaks | _mm_movemask_epi8(_mm_cmpeq_epi8(block, space));
            const int special = SpecialBytes(block, breaks);
            const int stops =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, less),
                                               _mm_or_si128(_mm_cmpeq_epi8(block, ampersand),
                                                            _mm_cmpeq_epi8(block, bracket)))) |
                special;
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
        if (IsSpecialByte(static_cast<unsigned char>(c))) {
            text = true;
            if (CheckSpecialInText())
                break;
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

bool Scanner::CheckSpecialInText() {
#if defined(__SSE2__)
    // Most often text in another script: checked on past the spaces and ASCII in it, up to the
    // "<" after it most often.
    if (const std::size_t past = SkipAllowedBlocks<'<', '&', ']', ']'>(text_, at_); past != at_) {
        at_ = past;
        return at_ < text_.size() && text_[at_] == '<';
    }
#endif
    CheckSpecial();
    return false;
}

void Scanner::AttributeValue() {
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        Fail(at_, "an attribute value must be quoted");
    const std::size_t start = at_++;
    for (;;) {
        const std::size_t stop = AttributeValueStop(at_, quote);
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
        if (c == '&')
            Reference(true);
        else
            CheckSpecialInValue();
    }
}

std::size_t Scanner::AttributeValueStop(std::size_t at, char quote) {
    const std::size_t size = text_.size();
    const char* data = text_.data();
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(quote);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i ampersand = _mm_set1_epi8('&');
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const int breaks = TabsAndLineBreaks(block);
        const int found =
            _mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(block, first),
                _mm_or_si128(_mm_cmpeq_epi8(block, less), _mm_cmpeq_epi8(block, ampersand)))) |
            SpecialBytes(block, breaks);
        if (found != 0) {
            const int before = (found & -found) - 1;
            attributeWhiteSpace_ = attributeWhiteSpace_ || (breaks & before) != 0;
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
        }
        attributeWhiteSpace_ = attributeWhiteSpace_ || breaks != 0;
    }
#endif
    for (; at < size; ++at) {
        const char c = data[at];
        if (c == quote || c == '<' || c == '&' || IsSpecialByte(static_cast<unsigned char>(c)))
            return at;
        attributeWhiteSpace_ = attributeWhiteSpace_ || static_cast<unsigned char>(c) < 0x20;
    }
    return size;
}

void Scanner::Reference(bool inAttribute) {
    const std::size_t start = at_;
    references_ = true;
    if (Peek(1) == '#') {
        CharacterReferenceAt(at_);
        return;
    }
    const std::string_view name = EntityNameAt(at_);
    if (PredefinedEntityCharacter(name) != '\0')
        return;
    if (!ReferencedEntity(known_, name, start, text_.substr(start, at_ - start))) {
        // Kept as written: a declaration the document type does not show may cover it.
        if (record_)
            ++record_->keptReferences;
        return;
    }
    if (record_)
        record_->references.push_back({start, at_ - start, inAttribute});
    else
        referenced_->emplace_back(name);
}

void Scanner::CData() {
    const std::size_t start = at_;
    const std::size_t end = text_.find("]]>", at_ + 9);
    if (end == std::string_view::npos)
        Fail(start, "the CDATA section is not closed");
    at_ = end + 3;
    CheckRaw(start, at_);
}

} // namespace

std::optional<RawProblem> ScanMarkup(std::string_view text, MarkupScan& scan,
                                     const ScanProgress& progress,
                                     const xmlns::NamespaceBindings& outer) {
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
