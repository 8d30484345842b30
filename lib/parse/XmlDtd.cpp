#include "parse/XmlDtd.h"

#include "parse/XmlCursor.h"

#include <string>
#include <utility>

namespace treskel::scan {
namespace {

class DocumentTypeReader : private Cursor {
public:
    DocumentTypeReader(std::string_view text, std::size_t at, MarkupScan& scan)
        : Cursor(text, at), scan_(scan) {}

    std::size_t DocumentType();

private:
    void InternalSubset();
    void EntityDeclaration();
    void SkipDeclaration(std::size_t start);

    MarkupScan& scan_;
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

void DocumentTypeReader::InternalSubset() {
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
            scan_.parameterEntityReferences = true;
        } else if (LooksAt("<!ENTITY")) {
            EntityDeclaration();
        } else if (LooksAt("<!ELEMENT") || LooksAt("<!ATTLIST") || LooksAt("<!NOTATION")) {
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
void DocumentTypeReader::SkipDeclaration(std::size_t start) {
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

void DocumentTypeReader::EntityDeclaration() {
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
    entity.name = Name("the entity name");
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
        scan_.entities.try_emplace(entity.name, std::move(entity));
}

} // namespace

std::size_t ReadDocumentType(std::string_view text, std::size_t at, MarkupScan& scan) {
    return DocumentTypeReader(text, at, scan).DocumentType();
}

} // namespace treskel::scan
