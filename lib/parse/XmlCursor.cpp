// SPDX-License-Identifier: MIT
#include "parse/XmlCursor.h"

#include "parse/XmlNamespaceCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace treskel::scan {

// Reading stops at the first problem: every check below ends up here and throws, so code after a
// failed check never runs. The free functions judge names and entities that were already cut out.
// The const members of Cursor move an offset the caller holds, while the others move at_ itself,
// and a caller must stand at the opening characters a member skips, such as "&#" or "<?".
void Fail(std::size_t offset, std::string reason) {
    throw Problem{offset, std::move(reason)};
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kLimit = 40;
    // The limit counts bytes: a text of 41 bytes is shown as its first 40 with "..." after them.
    std::string shown(text.substr(0, kLimit));
    if (text.size() > kLimit)
        shown += "...";
    return "\"" + shown + "\"";
}

// Appends c as one to four bytes without checking it. U+20AC takes the third branch: 0x20AC >> 12
// is 2, giving 0xE2, the middle six bits give 0x82 and the last six 0xAC.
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

// Names are compared exactly, so "AMP" is not predefined and yields '\0'.
char PredefinedEntityCharacter(std::string_view name) {
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    return '\0';
}

const EntityDeclaration* ReferencedEntity(const MarkupScan& known, std::string_view name,
                                          std::size_t start, std::string_view written) {
    const auto found = known.entities.find(name);
    if (found == known.entities.end()) {
        // With an external subset or after a parameter entity XML asks the entity to be
        // declared only of a reader that reads them all: the reference is kept as written,
        // unless its name holds a colon, which no entity's may.
        if ((known.parameterEntityReferences || known.externalSubset) && !known.standaloneYes) {
            // The offset is one past start because the name follows the "&".
            RequireColonFree(name, "the entity name", start + 1);
            return nullptr;
        }
        Fail(start, "the entity reference " + Quoted(written) +
                        " is not defined (only &amp; &lt; &gt; &quot; &apos;, character "
                        "references and entities declared in the document type are)");
    }
    // In XML an unparsed entity also has an external identifier, so this test stands before the
    // one for external entities to give the more exact reason.
    if (found->second.unparsed)
        Fail(start, "the entity " + Quoted(written) + " is unparsed data and cannot be referenced");
    if (found->second.external)
        Fail(start, "the entity " + Quoted(written) +
                        " is external, and external entities are never read");
    // The pointer leads into known.entities and lasts no longer than that entry.
    return &found->second;
}

void RequireColonFree(std::string_view name, std::string_view what, std::size_t at) {
    // An empty problem text means the name passed.
    if (std::string problem = ColonFreeNameProblem(name, what); !problem.empty())
        Fail(at, std::move(problem));
}

std::string_view Cursor::NameGoesOn(std::size_t start, std::size_t& at, const char* what,
                                    bool token) const {
    // Characters from 0x80 up are decoded and checked against the rules for names.
    auto beyondAscii = [&](bool first) {
        // Decoding moves a copy, so that when the character is refused, at still points to its
        // first byte, where the failure is reported.
        std::size_t next = at;
        const std::optional<char32_t> c = xmlchars::DecodeUtf8(text_, next);
        if (!c || !(first && !token ? xmlchars::IsNameStartChar(*c) : xmlchars::IsNameChar(*c)))
            return false;
        at = next;
        return true;
    };
    const std::size_t size = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    // Nothing has been accepted yet: the first byte is a colon, a byte from 0x80 up, or one that
    // cannot start the name. When TokenAt already took some bytes, this is skipped and the loop
    // carries on from at.
    if (at == start) {
        const unsigned char first =
            at < size ? kNameBytes[bytes[at]] : static_cast<unsigned char>(kNotName);
        if (first == kColon) {
            nameHeldColon_ = true;
            ++at;
        } else if (first != kBeyondAscii || !beyondAscii(true)) {
            Fail(at, std::string(what) +
                         (token ? " is not a name token" : " does not start with a valid name"));
        }
    }
    for (;;) {
        while (at < size && (kNameBytes[bytes[at]] & kNameChar))
            ++at;
        // An ASCII byte outside names, such as a space or "=", simply ends the name; a refused
        // character from 0x80 up is an error instead. "a:b c" passes the colon, stops at the space
        // and returns "a:b".
        if (at >= size || !(kNameBytes[bytes[at]] & kSlow))
            break;
        // Compared as a whole value, since the kinds for a colon and for bytes beyond ASCII share
        // the kMayStart bit.
        if (kNameBytes[bytes[at]] == kColon) {
            nameHeldColon_ = true;
            ++at;
            continue;
        }
        if (!beyondAscii(false))
            Fail(at, "the name " + Quoted(text_.substr(start, at - start)) +
                         " goes on with a character XML does not allow in names");
    }
    return text_.substr(start, at - start);
}

std::string_view Cursor::NameAfterColon(std::size_t start, std::size_t& at, const char* what,
                                        bool token) const {
    nameHeldColon_ = true;
    const std::size_t size = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    std::size_t end = at + 1;
    for (;;) {
        end = NameRunEnd(end);
        if (end >= size || bytes[end] != ':')
            break;
        ++end;
    }
    at = end;
    if (end >= size || kNameBytes[bytes[end]] != kBeyondAscii)
        return {text_.data() + start, end - start};
    return NameGoesOn(start, at, what, token);
}

char32_t Cursor::CharacterReferenceAt(std::size_t& at) const {
    const std::size_t start = at;
    auto notAReference = [&] { Fail(start, "\"&\" does not start a reference (write &amp;)"); };
    at += 2; // "&#"
    // Only a small "x" marks hexadecimal; in "&#X41;" the "X" is taken for a digit and fails.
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
        // Capped one above the last code point, U+10FFFF, so that a long run of digits cannot wrap
        // around to an allowed character. Even the cap times 16 fits 32 bits. "&#x41;" goes 4,
        // then 4 * 16 + 1 = 65, which is "A".
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    // Refuses "&#;" and "&#x;", which have no digits, and a reference the text ends in before its
    // ";".
    if (digits == 0 || at >= text_.size())
        notAReference();
    // Past the ";" before the check, so that the reason quotes the whole reference.
    ++at;
    if (!xmlchars::IsXmlChar(value))
        Fail(start, "the character reference " + Quoted(text_.substr(start, at - start)) +
                        " does not name a character XML allows");
    return value;
}

std::string_view Cursor::EntityNameAt(std::size_t& at) const {
    const std::size_t start = at;
    const unsigned char first = at + 1 < text_.size()
                                    ? kNameBytes[static_cast<unsigned char>(text_[at + 1])]
                                    : static_cast<unsigned char>(kNotName);
    // Tested before NameAt, so that a lone "&", as in "a & b", gets the advice to write &amp;
    // instead of a complaint about a name.
    if (!(first & kMayStart))
        Fail(start, "\"&\" does not start a reference (write &amp;)");
    ++at;
    const std::string_view name = NameAt(at, "the reference");
    if (at >= text_.size() || text_[at] != ';')
        Fail(start, "\"&\" does not start a reference (write &amp;)");
    ++at;
    return name;
}

void Cursor::CheckRaw(std::size_t start, std::size_t end) const {
    // The scan sees only the piece from start, so its offset is shifted back to one in the whole
    // text.
    if (std::optional<RawProblem> problem = ScanRawXml(text_.substr(start, end - start)))
        Fail(start + problem->offset, std::move(problem->reason));
}

void Cursor::CheckSpecial() {
    // Here the whole text is passed, so the problem's offset needs no shift.
    if (std::optional<RawProblem> problem = CheckSpecialBytes(text_, at_))
        Fail(problem->offset, std::move(problem->reason));
}

void Cursor::CheckSpecialInValue() {
#if defined(__SSE2__)
    if (const std::size_t past = SkipAllowedBlocks<'"', '\'', '<', '&'>(text_, at_); past != at_) {
        at_ = past;
        return;
    }
#endif
    CheckSpecial();
}

std::string_view Cursor::QuotedLiteral(const char* what) {
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        Fail(at_, std::string(what) + " must be quoted");
    const std::size_t start = ++at_;
    // Only the quote character that opened the literal closes it, so the other one may stand
    // inside. The view returned leaves both quotes out.
    const std::size_t end = text_.find(quote, start);
    if (end == std::string_view::npos)
        Fail(start - 1, std::string(what) + " is not closed");
    at_ = end + 1;
    return text_.substr(start, end - start);
}

void Cursor::ExternalId(bool systemLiteralOptional) {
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
    // The literal's first character, just past its opening quote; noted now because QuotedLiteral
    // moves at_ beyond the literal.
    const std::size_t literalAt = at_ + 1;
    const std::string_view publicId = QuotedLiteral("the public identifier");
    for (std::size_t i = 0; i < publicId.size(); ++i) {
        const char c = publicId[i];
        const bool allowed = c == ' ' || c == '\r' || c == '\n' || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             std::strchr("-'()+,./:=?;!*#@$_%", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte would count as
        // allowed without the second test.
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
        // With no system literal, the white space is given back, so the caller finds it still
        // ahead.
        at_ = before;
    }
}

void Cursor::Comment() {
    const std::size_t start = at_;
    // The search starts after "<!--", so the opening dashes are not taken for the end. In
    // "<!--a-->" at offset 0 it finds 5, the ">" is at 7, and at_ becomes 8.
    const std::size_t end = text_.find("--", at_ + 4);
    if (end == std::string_view::npos)
        Fail(start, "the comment is not closed");
    // The first "--" has to be the one that closes the comment; Peek counts from at_, hence the
    // subtraction.
    if (Peek(end + 2 - at_) != '>') {
        if (text_.substr(end, 4) == "--->")
            Fail(end, "a comment cannot end with \"-\"");
        Fail(end, "a comment cannot hold \"--\"");
    }
    at_ = end + 3;
}

void Cursor::ProcessingInstruction() {
    const std::size_t start = at_;
    at_ += 2;
    const std::string_view target = Name("the processing instruction");
    RequireColonFree(target, "the processing instruction target", start + 2);
    // Setting bit 0x20 folds case, so "XML" and "Xml" are caught too. Longer names such as
    // "xml-stylesheet" pass.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
        if (target == "xml")
            Fail(start, "the XML declaration is not at the start");
        Fail(start, "the processing instruction name " + Quoted(target) +
                        " is reserved (names like \"xml\" belong to XML itself)");
    }
    // Without data, "?>" may follow the target directly; otherwise white space must separate the
    // two.
    if (LooksAt("?>")) {
        at_ += 2;
        return;
    }
    if (!xmlchars::IsXmlSpace(Peek()))
        Fail(at_, "white space must follow the target of a processing instruction");
    const std::size_t end = text_.find("?>", at_);
    if (end == std::string_view::npos)
        Fail(start, "the processing instruction is not closed");
    at_ = end + 2;
}

} // namespace treskel::scan
