// SPDX-License-Identifier: MIT
#include "parse/XmlDtd.h"

#include "parse/XmlCursor.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace treskel::scan {
namespace {

// The default values of attributes, with the entities they refer to expanded, may together take
// this many bytes, or ten times the size of the document if that is more: attribute values are
// short, and only entities that expand many times over make them longer than their document. The
// replacement texts of parameter entities read where they are referred to are held to the same.
constexpr std::size_t kMinDefaultsLimit = 1u << 20;

constexpr std::string_view kAttributeTypes[] = {"CDATA",  "ID",       "IDREF",   "IDREFS",
                                                "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"};

// A character of an attribute value as a parse gives it: white space becomes a space.
char AttributeValueChar(char c) {
    return xmlchars::IsXmlSpace(c) ? ' ' : c;
}

class DocumentTypeReader : private Cursor {
public:
    DocumentTypeReader(std::string_view text, std::size_t at, MarkupScan& scan)
        : Cursor(text, at), scan_(scan), limit_(std::max(kMinDefaultsLimit, text.size() * 10)) {}

    std::size_t DocumentType();

private:
    struct ParameterEntity {
        std::string replacement; // for an internal one
        bool external = false;   // never read
        bool open = false;       // its replacement text is being read
    };
    // A parameter entity whose replacement text is being read in place of its reference: the
    // text and place to go back to, and the reference as written there.
    struct Inclusion {
        std::string_view text;
        std::size_t at;
        std::size_t reference;
        std::string_view written;
        ParameterEntity* entity;
    };

    void InternalSubset();
    void Declarations();
    void ParameterEntityReference();
    void EndInclusion();
    void EntityDeclaration();
    void ElementDeclaration();
    void MixedContent();
    void ElementContent();
    void Occurrence();
    void AttributeListDeclaration();
    void AttributeType();
    void Enumeration(bool notations);
    void DefaultDeclaration(std::string_view element, std::string_view attribute);
    std::string DefaultValue();
    void ExpandInDefault(const treskel::EntityDeclaration& top, std::size_t reference,
                         std::string_view written, std::string& value);
    void NotationDeclaration();

    // Inside the declaration being read (declaration_, from declarationStart_): fails where it
    // is cut short, or where a parameter-entity reference stands in it, which the internal
    // subset does not allow.
    void InsideDeclaration() const;
    [[noreturn]] void Unexpected(const std::string& expected) const;
    void SpaceInside(const char* where);
    std::string_view DeclaredName(const char* what);
    // A name that holds no colon under namespaces: an entity's or a notation's (kind says
    // which, in the reason for one that does).
    std::string_view ColonFreeName(const char* what, std::string_view kind);
    void EndDeclaration();
    // ASCII letters, as the keywords of declarations are made of; empty where none stands.
    std::string_view Keyword();

    MarkupScan& scan_;
    std::size_t declarationStart_ = 0;
    const char* declaration_ = "";
    std::map<std::string, ParameterEntity, std::less<>> parameterEntities_;
    // The parameter entities being read, the outermost first; text_ is the innermost's
    // replacement text, or the document's when there is none.
    std::vector<Inclusion> inclusions_;
    std::size_t includedSize_ = 0;
    // Every attribute declared so far, by element and attribute name, with a default or not.
    std::set<std::pair<std::string, std::string>> declaredAttributes_;
    // Attribute-list declarations are processed until a parameter entity that is not read is
    // referred to.
    bool attributesProcessed_ = true;
    std::size_t defaultsSize_ = 0;
    const std::size_t limit_;
};

std::size_t DocumentTypeReader::DocumentType() {
    const std::size_t start = at_;
    at_ += 9; // "<!DOCTYPE"
    RequireSpace("after <!DOCTYPE");
    Name("the document type");
    const bool spaced = SkipSpace();
    if (LooksAt("SYSTEM") || LooksAt("PUBLIC")) {
        if (!spaced)
            Fail(at_, "white space is missing before the external identifier");
        ExternalId(false);
        scan_.externalSubset = true;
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
    scan_.documentTypeStart = start;
    scan_.documentTypeEnd = at_;
    return at_;
}

// A fault in the replacement text of a parameter entity is given at the reference to it that
// stands in the document, with the entities it was read through named.
void DocumentTypeReader::InternalSubset() {
    try {
        Declarations();
    } catch (Problem& problem) {
        if (inclusions_.empty())
            throw;
        std::string reason;
        for (const Inclusion& inclusion : inclusions_)
            reason += "in the parameter entity " + Quoted(inclusion.written) + ": ";
        Fail(inclusions_.front().reference, reason + problem.reason);
    }
}

void DocumentTypeReader::Declarations() {
    for (;;) {
        SkipSpace();
        if (AtEnd() && !inclusions_.empty()) {
            EndInclusion();
            continue;
        }
        if (AtEnd())
            Fail(at_, "the document type's internal subset is not closed");
        declarationStart_ = at_;
        if (Peek() == ']' && inclusions_.empty())
            return;
        if (Peek() == '%')
            ParameterEntityReference();
        else if (LooksAt("<!ENTITY"))
            EntityDeclaration();
        else if (LooksAt("<!ELEMENT"))
            ElementDeclaration();
        else if (LooksAt("<!ATTLIST"))
            AttributeListDeclaration();
        else if (LooksAt("<!NOTATION"))
            NotationDeclaration();
        else if (LooksAt("<!--"))
            Comment();
        else if (LooksAt("<?"))
            ProcessingInstruction();
        else if (LooksAt("<!["))
            Fail(at_, "a conditional section (<![INCLUDE[ or <![IGNORE[) cannot stand in the "
                      "internal subset, only in external declarations");
        else
            Fail(at_, "the document type's internal subset holds something that is not a "
                      "declaration");
    }
}

void DocumentTypeReader::ParameterEntityReference() {
    const std::size_t start = at_++;
    const std::string_view name = Name("the parameter-entity reference");
    RequireColonFree(name, "the entity name", start + 1);
    Expect(';', "\";\" to end the parameter-entity reference");
    const std::string_view written = text_.substr(start, at_ - start);
    // Until a parameter entity is referred to, and without an external subset, every parameter
    // entity is declared where it can be seen; a standalone document must declare it there
    // anyway.
    const auto found = parameterEntities_.find(name);
    if (found == parameterEntities_.end() &&
        (scan_.standaloneYes || (!scan_.externalSubset && !scan_.parameterEntityReferences)))
        Fail(start, "the parameter entity " + Quoted(written) +
                        " is not declared before it is referred to");
    scan_.parameterEntityReferences = true;
    if (found == parameterEntities_.end() || found->second.external) {
        // Never read: attribute lists that follow are not processed, as it may have declared the
        // same attributes first.
        attributesProcessed_ = false;
        return;
    }
    // An internal one is read in place of the reference, as declarations, up to the end of its
    // replacement text.
    ParameterEntity& entity = found->second;
    if (entity.open)
        Fail(start, "the parameter entity " + Quoted(written) + " refers to itself");
    includedSize_ += entity.replacement.size();
    if (includedSize_ > limit_)
        Fail(start, "parameter entities grow past " + std::to_string(limit_) +
                        " bytes with the ones they refer to read");
    entity.open = true;
    inclusions_.push_back({text_, at_, start, written, &entity});
    SetText(entity.replacement, 0);
}

void DocumentTypeReader::EndInclusion() {
    const Inclusion& inclusion = inclusions_.back();
    inclusion.entity->open = false;
    SetText(inclusion.text, inclusion.at);
    inclusions_.pop_back();
}

void DocumentTypeReader::EntityDeclaration() {
    declaration_ = "the entity declaration";
    at_ += 8; // "<!ENTITY"
    RequireSpace("after <!ENTITY");
    bool parameter = false;
    if (Peek() == '%') {
        parameter = true;
        ++at_;
        RequireSpace("after % in an entity declaration");
    }
    treskel::EntityDeclaration entity;
    entity.name = ColonFreeName("the entity name", "the entity name");
    SpaceInside("after the entity name");
    if (Peek() == '"' || Peek() == '\'') {
        const std::size_t literalStart = at_ + 1;
        const std::string_view literal = QuotedLiteral("the entity value");
        const std::size_t literalEnd = literalStart + literal.size();
        // The replacement text: line breaks become line feeds, as a parse reads them (in a
        // replacement text read as declarations they are already), and character references
        // their characters now; references to entities are kept, to be read where the entity
        // is used.
        std::string& replacement = entity.replacement;
        replacement.reserve(literal.size());
        for (std::size_t i = literalStart; i < literalEnd;) {
            const char c = text_[i];
            if (c == '%')
                Fail(i, "a parameter-entity reference cannot stand in an entity value of the "
                        "internal subset");
            if (c == '\r' && inclusions_.empty()) {
                replacement += '\n';
                i += i + 1 < literalEnd && text_[i + 1] == '\n' ? 2 : 1;
            } else if (c != '&') {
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
        InsideDeclaration();
        entity.external = true;
        ExternalId(false);
        const bool spaced = SkipSpace();
        if (LooksAt("NDATA")) {
            if (parameter)
                Fail(at_, "a parameter entity cannot be unparsed data");
            if (!spaced)
                Fail(at_, "white space is missing before NDATA");
            at_ += 5;
            SpaceInside("after NDATA");
            // A reference to a notation: only a declared notation's name must be free of colons.
            DeclaredName("the notation");
            entity.unparsed = true;
        }
    }
    EndDeclaration();
    if (parameter)
        parameterEntities_.try_emplace(
            std::move(entity.name),
            ParameterEntity{std::move(entity.replacement), entity.external});
    else
        scan_.entities.try_emplace(entity.name, std::move(entity));
}

void DocumentTypeReader::ElementDeclaration() {
    declaration_ = "the element declaration";
    at_ += 9; // "<!ELEMENT"
    SpaceInside("after <!ELEMENT");
    DeclaredName("the element type");
    SpaceInside("after the element type");
    if (Peek() == '(') {
        ++at_;
        SkipSpace();
        if (LooksAt("#PCDATA"))
            MixedContent();
        else
            ElementContent();
    } else {
        InsideDeclaration();
        const std::size_t start = at_;
        const std::string_view keyword = Keyword();
        if (keyword.empty())
            Unexpected("EMPTY, ANY or a content model in parentheses");
        if (keyword != "EMPTY" && keyword != "ANY")
            Fail(start, "the content of an element type is EMPTY, ANY or a model in "
                        "parentheses, not " +
                            Quoted(keyword));
    }
    EndDeclaration();
}

// At "#PCDATA", after "(": the names of the elements that may stand between the text.
void DocumentTypeReader::MixedContent() {
    at_ += 7; // "#PCDATA"
    bool names = false;
    for (;;) {
        SkipSpace();
        if (Peek() == ')')
            break;
        if (Peek() != '|')
            Unexpected("\"|\" or \")\" in mixed content");
        ++at_;
        SkipSpace();
        if (LooksAt("#PCDATA"))
            Fail(at_, "#PCDATA stands once in mixed content, first");
        DeclaredName("a name in mixed content");
        names = true;
    }
    ++at_; // ")"
    if (Peek() == '*')
        ++at_;
    else if (names)
        Fail(at_, "mixed content that names elements must end with \")*\"");
    else if (Peek() == '?' || Peek() == '+')
        Fail(at_, "only \"*\" may follow mixed content");
}

// After the first "(": groups of names, each group a choice ("|") or a sequence (","), read
// without recursion so that deep nesting cannot exhaust the stack.
void DocumentTypeReader::ElementContent() {
    std::vector<char> separators{'\0'}; // of the open groups: none before their second particle
    for (;;) {
        SkipSpace();
        if (Peek() == '(') {
            ++at_;
            separators.push_back('\0');
            continue;
        }
        if (LooksAt("#PCDATA"))
            Fail(at_, "#PCDATA stands only first in the outermost group, for mixed content");
        if (Peek() == ')' || Peek() == '|' || Peek() == ',')
            Unexpected("a name or \"(\" in the content model");
        DeclaredName("a particle of the content model");
        Occurrence();
        // The groups that close after the particle, then the separator before the next one.
        for (;;) {
            SkipSpace();
            const char c = Peek();
            if (c == ')') {
                ++at_;
                separators.pop_back();
                Occurrence();
                if (separators.empty())
                    return;
                continue;
            }
            if (c != '|' && c != ',')
                Unexpected("\",\", \"|\" or \")\" in the content model");
            if (separators.back() != '\0' && separators.back() != c)
                Fail(at_, "a group of the content model cannot mix \",\" and \"|\" (it can hold "
                          "a group in parentheses that uses the other)");
            separators.back() = c;
            ++at_;
            break;
        }
    }
}

void DocumentTypeReader::Occurrence() {
    if (Peek() == '?' || Peek() == '*' || Peek() == '+')
        ++at_;
}

void DocumentTypeReader::AttributeListDeclaration() {
    declaration_ = "the attribute-list declaration";
    at_ += 9; // "<!ATTLIST"
    SpaceInside("after <!ATTLIST");
    const std::string_view element = DeclaredName("the element type");
    for (;;) {
        const bool spaced = SkipSpace();
        if (Peek() == '>') {
            ++at_;
            return;
        }
        if (!spaced)
            Unexpected("\">\" to end the attribute-list declaration, or white space before the "
                       "next attribute");
        const std::string_view attribute = DeclaredName("the attribute name");
        SpaceInside("after the attribute name");
        AttributeType();
        SpaceInside("after the attribute type");
        DefaultDeclaration(element, attribute);
    }
}

void DocumentTypeReader::AttributeType() {
    if (Peek() == '(') {
        Enumeration(false);
        return;
    }
    InsideDeclaration();
    const std::size_t start = at_;
    const std::string_view type = Keyword();
    if (type == "NOTATION") {
        SpaceInside("after NOTATION");
        Enumeration(true);
        return;
    }
    if (type.empty())
        Unexpected("an attribute type");
    if (std::find(std::begin(kAttributeTypes), std::end(kAttributeTypes), type) ==
        std::end(kAttributeTypes))
        Fail(start, "the attribute type " + Quoted(type) +
                        " is none of CDATA, ID, IDREF, IDREFS, ENTITY, ENTITIES, NMTOKEN, "
                        "NMTOKENS, NOTATION and an enumeration in parentheses");
}

// The values an attribute may take, in parentheses: name tokens, or after NOTATION the names of
// notations.
void DocumentTypeReader::Enumeration(bool notations) {
    if (Peek() != '(')
        Unexpected("\"(\" after NOTATION");
    ++at_;
    for (;;) {
        SkipSpace();
        InsideDeclaration();
        if (notations)
            DeclaredName("a notation of the attribute type");
        else
            NameToken("a value of the enumeration");
        SkipSpace();
        if (Peek() == ')') {
            ++at_;
            return;
        }
        if (Peek() != '|')
            Unexpected("\"|\" or \")\" in the enumeration");
        ++at_;
    }
}

void DocumentTypeReader::DefaultDeclaration(std::string_view element, std::string_view attribute) {
    bool fixed = false;
    bool hasDefault = true;
    if (Peek() == '#') {
        const std::size_t start = at_++;
        const std::string_view keyword = Keyword();
        fixed = keyword == "FIXED";
        hasDefault = fixed;
        if (keyword != "REQUIRED" && keyword != "IMPLIED" && !fixed)
            Fail(start, "the default " + Quoted(text_.substr(start, at_ - start)) +
                            " is none of #REQUIRED, #IMPLIED and #FIXED");
        if (fixed)
            SpaceInside("after #FIXED");
    }
    std::string value;
    if (hasDefault)
        value = DefaultValue();
    // The first declaration of an attribute counts, with a default value or without.
    if (!attributesProcessed_ ||
        !declaredAttributes_.emplace(std::string(element), std::string(attribute)).second ||
        !hasDefault)
        return;
    std::vector<AttributeDefault>& defaults =
        scan_.attributeDefaults.try_emplace(std::string(element)).first->second;
    defaults.push_back({std::string(attribute), std::move(value), fixed});
}

// A quoted attribute value: checked as one in a start tag is (no "<", each "&" a reference to a
// character or to an entity declared before), and given as a parse gives the value of a CDATA
// attribute.
std::string DocumentTypeReader::DefaultValue() {
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        Unexpected("a quoted default value, #REQUIRED, #IMPLIED or #FIXED");
    const std::size_t close = text_.find(quote, at_ + 1);
    if (close == std::string_view::npos)
        Fail(at_, "the default value is not closed");
    std::string value;
    for (++at_; at_ < close;) {
        const char c = text_[at_];
        if (c == '<')
            Fail(at_, "\"<\" cannot stand in an attribute value (write &lt;)");
        if (c != '&') {
            // A line break, also CR LF written in the document, is one space.
            value += AttributeValueChar(c);
            at_ += c == '\r' && Peek(1) == '\n' && inclusions_.empty() ? 2 : 1;
            continue;
        }
        if (Peek(1) == '#') {
            AppendUtf8(value, CharacterReferenceAt(at_));
            continue;
        }
        const std::size_t reference = at_;
        const std::string_view name = EntityNameAt(at_);
        const std::string_view written = text_.substr(reference, at_ - reference);
        if (const char predefined = PredefinedEntityCharacter(name))
            value += predefined;
        else if (const treskel::EntityDeclaration* entity =
                     ReferencedEntity(scan_, name, reference, written))
            ExpandInDefault(*entity, reference, written, value);
        else
            value += written;
    }
    ++at_;
    defaultsSize_ += value.size();
    return value;
}

// Appends to value the replacement text of the entity a default value refers to, with the
// references in it expanded in turn (without recursion) and each white-space character a
// space. A fault in it is given at the reference, written.
void DocumentTypeReader::ExpandInDefault(const treskel::EntityDeclaration& top,
                                         std::size_t reference, std::string_view written,
                                         std::string& value) {
    struct Frame {
        const treskel::EntityDeclaration* entity;
        std::size_t at; // in its replacement text
    };
    std::vector<Frame> frames{{&top, 0}};
    // Whether each entity met is being expanded; entries stay, so that the long expansion of
    // entities that refer to others many times does not allocate for each.
    std::unordered_map<const treskel::EntityDeclaration*, bool> open{{&top, true}};
    try {
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const std::string& text = frame.entity->replacement;
            if (frame.at == text.size()) {
                open[frame.entity] = false;
                frames.pop_back();
                continue;
            }
            // The text up to the next reference.
            const std::size_t stop = std::min(text.find_first_of("<&", frame.at), text.size());
            std::transform(text.begin() + static_cast<std::ptrdiff_t>(frame.at),
                           text.begin() + static_cast<std::ptrdiff_t>(stop),
                           std::back_inserter(value), AttributeValueChar);
            frame.at = stop;
            if (defaultsSize_ + value.size() > limit_)
                Fail(0, "default values grow past " + std::to_string(limit_) +
                            " bytes with the entities they refer to expanded");
            if (stop == text.size())
                continue;
            if (text[stop] == '<')
                Fail(0, "\"<\" cannot stand in an attribute value");
            const Cursor inner(text);
            if (frame.at + 1 < text.size() && text[frame.at + 1] == '#') {
                AppendUtf8(value, inner.CharacterReferenceAt(frame.at));
                continue;
            }
            const std::size_t start = frame.at;
            const std::string_view name = inner.EntityNameAt(frame.at);
            const std::string_view innerWritten(text.data() + start, frame.at - start);
            if (const char predefined = PredefinedEntityCharacter(name)) {
                value += predefined;
                continue;
            }
            const treskel::EntityDeclaration* entity =
                ReferencedEntity(scan_, name, start, innerWritten);
            if (!entity) {
                value += innerWritten;
                continue;
            }
            if (std::exchange(open[entity], true))
                Fail(0, "the entity " + Quoted(innerWritten) + " refers to itself");
            frames.push_back({entity, 0});
        }
    } catch (Problem& problem) {
        Fail(reference, "the entity " + Quoted(written) +
                            " cannot be expanded in a default value: " + problem.reason);
    }
}

void DocumentTypeReader::NotationDeclaration() {
    declaration_ = "the notation declaration";
    at_ += 10; // "<!NOTATION"
    SpaceInside("after <!NOTATION");
    ColonFreeName("the notation", "the notation name");
    SpaceInside("after the notation name");
    InsideDeclaration();
    ExternalId(true);
    EndDeclaration();
}

void DocumentTypeReader::InsideDeclaration() const {
    if (AtEnd())
        Fail(declarationStart_, std::string(declaration_) + " is not closed");
    if (Peek() == '%')
        Fail(at_, "a parameter-entity reference cannot stand inside a declaration of the "
                  "internal subset");
}

void DocumentTypeReader::Unexpected(const std::string& expected) const {
    InsideDeclaration();
    Fail(at_, "expected " + expected);
}

void DocumentTypeReader::SpaceInside(const char* where) {
    if (!SkipSpace()) {
        InsideDeclaration();
        Fail(at_, std::string("white space is missing ") + where);
    }
}

std::string_view DocumentTypeReader::DeclaredName(const char* what) {
    InsideDeclaration();
    return Name(what);
}

std::string_view DocumentTypeReader::ColonFreeName(const char* what, std::string_view kind) {
    const std::size_t start = at_;
    const std::string_view name = DeclaredName(what);
    RequireColonFree(name, kind, start);
    return name;
}

void DocumentTypeReader::EndDeclaration() {
    SkipSpace();
    if (Peek() != '>')
        Unexpected("\">\" to end " + std::string(declaration_));
    ++at_;
}

std::string_view DocumentTypeReader::Keyword() {
    const std::size_t start = at_;
    while ((Peek() >= 'A' && Peek() <= 'Z') || (Peek() >= 'a' && Peek() <= 'z'))
        ++at_;
    return text_.substr(start, at_ - start);
}

} // namespace

std::size_t ReadDocumentType(std::string_view text, std::size_t at, MarkupScan& scan) {
    return DocumentTypeReader(text, at, scan).DocumentType();
}

} // namespace treskel::scan
