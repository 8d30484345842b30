// SPDX-License-Identifier: MIT
#pragma once

// Reading XML text where it stands, as the scan of a document and the reading of its document
// type both do: a position in the text, names, references, quoted literals, comments and
// processing instructions. A problem is thrown as a scan::Problem, at the offset it is at.

#include "parse/XmlScan.h"
#include "text/XmlChars.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace treskel::scan {

struct Problem {
    std::size_t offset;
    std::string reason;
};

[[noreturn]] void Fail(std::size_t offset, std::string reason);

// The text in double quotes, cut short when it is long.
std::string Quoted(std::string_view text);

void AppendUtf8(std::string& out, char32_t c);

// The character one of the five predefined entities (amp, lt, gt, quot, apos) stands for; '\0'
// for any other name.
char PredefinedEntityCharacter(std::string_view name);

// What a byte may be in a name: ASCII bytes are decided here, bytes from 0x80 up start a
// character that is decoded and checked against the rules for names. Every kind but kNameChar
// may start a name (kMayStart). A colon may stand in a name, but stops the quick run through
// one as a character beyond ASCII does (kSlow): it is noted, for the check of namespaces.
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
inline constexpr std::array<unsigned char, 256> kNameBytes = MakeNameBytes();

// Fails, at at, when name holds a colon: the names of entities, of notations and the targets of
// processing instructions (what says which) hold none under namespaces.
void RequireColonFree(std::string_view name, std::string_view what, std::size_t at);

// The declaration a reference to a general entity that is not predefined names, when the text
// it stands in is to be read with it expanded. nullptr when the document does not declare it
// and may keep it as written: when the document type names an external subset (never read) or
// refers to a parameter entity, unless the document is standalone (see MarkupScan). Fails, at
// start, for an entity that
// is not declared otherwise, one that is unparsed data and one that is external (never read).
// written is the reference as it stands, for the reason.
const EntityDeclaration* ReferencedEntity(const MarkupScan& known, std::string_view name,
                                          std::size_t start, std::string_view written);

class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t at = 0) { SetText(text, at); }
    std::size_t At() const { return at_; }

    // At "&#": the character the reference names; at is moved past its ";".
    char32_t CharacterReferenceAt(std::size_t& at) const;
    // At "&": the name of the entity reference; at is moved past its ";".
    std::string_view EntityNameAt(std::size_t& at) const;

protected:
    // Every change of the text read goes through here.
    void SetText(std::string_view text, std::size_t at) {
        text_ = text;
        at_ = at;
        // Past the last byte other than white space, and past the last byte no name holds:
        // a run of either that starts before it stops by it.
        spaceRunLimit_ = text.size();
        while (spaceRunLimit_ > 0 && xmlchars::IsXmlSpace(text[spaceRunLimit_ - 1]))
            --spaceRunLimit_;
        nameRunLimit_ = text.size();
        while (nameRunLimit_ > 0 &&
               (kNameBytes[static_cast<unsigned char>(text[nameRunLimit_ - 1])] & kNameChar))
            --nameRunLimit_;
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    bool LooksAt(std::string_view what) const { return text_.substr(at_, what.size()) == what; }
    bool SkipSpace() {
        const std::size_t start = at_;
        // Most bytes met here are not white space, and every white-space byte is below "!".
        auto isSpace = [](char c) {
            return static_cast<unsigned char>(c) <= ' ' && xmlchars::IsXmlSpace(c);
        };
        const char* data = text_.data();
        std::size_t at = start;
        if (start < spaceRunLimit_) {
            // A byte other than white space stands before the end: no bound to check.
            while (isSpace(data[at]))
                ++at;
        } else {
            while (at < text_.size() && isSpace(data[at]))
                ++at;
        }
        at_ = at;
        return at != start;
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

    // A name (what says what it is for, in the reason when there is none), or a name token,
    // whose first character may be any character a name holds.
    std::string_view Name(const char* what) { return NameAt(at_, what); }
    std::string_view NameAt(std::size_t& at, const char* what) const {
        return TokenAt<false>(at, what);
    }
    std::string_view NameToken(const char* what) { return TokenAt<true>(at_, what); }

    // Checks the characters from start to end as ScanRawXml does; CheckSpecial checks those at
    // a special byte (see IsSpecialByte) and moves past them.
    void CheckRaw(std::size_t start, std::size_t end) const;
    void CheckSpecial();
    // CheckSpecial in an attribute value, but on past plain ASCII up to a quote, "<", "&" or a
    // byte below 0x20, sixteen bytes at a time as far as SkipAllowedBlocks goes.
    void CheckSpecialInValue();

    std::string_view QuotedLiteral(const char* what);
    // SYSTEM with its literal, or PUBLIC with its literal and (unless it may be left out) the
    // system literal.
    void ExternalId(bool systemLiteralOptional);
    void Comment();
    void ProcessingInstruction();

    std::string_view text_;
    std::size_t at_;
    std::size_t spaceRunLimit_ = 0;
    std::size_t nameRunLimit_ = 0;
    // Set by a name read that holds a colon; whoever asks clears it first.
    mutable bool nameHeldColon_ = false;

private:
    template <bool kToken> std::string_view TokenAt(std::size_t& at, const char* what) const;
    // Past the bytes from end on that an ASCII name holds after its first character (not the
    // colon, which the callers handle).
    std::size_t NameRunEnd(std::size_t end) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
        if (end < nameRunLimit_) {
            // A byte that ends the name stands before the end of the text: no bound to check.
            while (kNameBytes[bytes[end]] & kNameChar)
                ++end;
        } else {
            while (end < text_.size() && (kNameBytes[bytes[end]] & kNameChar))
                ++end;
        }
        return end;
    }
    // The name (or name token) from start, read up to at so far: at its first character when
    // that is not an ASCII character a name starts with, else at a byte from 0x80 up.
    std::string_view NameGoesOn(std::size_t start, std::size_t& at, const char* what,
                                bool token) const;
    // The same at a colon after the first character: the colon is noted, and the name goes on
    // in ASCII here, from a byte from 0x80 up in NameGoesOn. Out of line, as NameGoesOn is: most
    // names hold no colon.
    std::string_view NameAfterColon(std::size_t start, std::size_t& at, const char* what,
                                    bool token) const;
};

// Most names are ASCII: a table decides each byte, and the rest of the work is left to
// NameAfterColon at the first colon, to NameGoesOn at the first byte from 0x80 up or where the
// name is wrong, both out of line.
template <bool kToken> std::string_view Cursor::TokenAt(std::size_t& at, const char* what) const {
    const std::size_t start = at;
    const std::size_t size = text_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const unsigned char first =
        start < size ? kNameBytes[bytes[start]] : static_cast<unsigned char>(kNotName);
    if (first == kNameStart || (kToken && first == kNameChar)) {
        // A local end, stored once: at may alias the text for all the compiler knows.
        const std::size_t end = NameRunEnd(start + 1);
        at = end;
        if (end >= size || !(kNameBytes[bytes[end]] & kSlow))
            return {text_.data() + start, end - start};
        if (bytes[end] == ':')
            return NameAfterColon(start, at, what, kToken);
    }
    return NameGoesOn(start, at, what, kToken);
}

} // namespace treskel::scan
