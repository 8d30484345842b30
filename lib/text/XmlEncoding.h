// SPDX-License-Identifier: MIT
#pragma once

// Character encodings of XML files: which one a file is written in, reading it as UTF-8 and
// writing UTF-8 text back in it. Conversions go through the C library's iconv; UTF-8 files are
// checked but never converted or copied.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel::encoding {

// How a file stores its characters.
struct FileEncoding {
    std::string name = "UTF-8"; // as iconv knows it: UTF-16 and UTF-32 always with byte order
    bool byteOrderMark = false;

    bool IsUtf8() const { return name == "UTF-8"; }
};

// The UTF-8 text of an XML file. The encoding comes from the byte-order mark, the byte pattern
// of "<?" (UTF-16 and UTF-32 without a mark) or the declaration's encoding, in any spelling the
// C library knows; UTF-8 when none says otherwise. A UTF-8 file is neither checked (parsing
// does that) nor copied: the result views bytes, past any byte-order mark. Any other file is
// converted into storage, and the result views storage. found receives the encoding, for saving the
// document back the same way. Throws Exception, its message without the file's name, for bytes that
// are not valid in the encoding (with the line and column where they stand), an unknown or
// unsupported encoding, a declaration that contradicts the byte-order mark, or a byte-order mark
// written twice (the second would be text before the root element).
std::string_view DecodeXml(std::string_view bytes, std::string& storage, FileEncoding& found);

// What the first bytes of a file show before the rest of it is read.
enum class Opening {
    kUndecided, // too few bytes yet: white space alone, "<" alone, or part of a byte-order mark
    kMayBeXml,
    kNotXml, // no text that begins so is a document DecodeXml and the parse would take
};

// Reads the opening of a file: kNotXml when there is no byte-order mark and no UTF-16 or UTF-32
// pattern of "<", and after white space stands something other than "<", or "<" followed by an
// ASCII character that begins neither a name nor "<?" or "<!". Looks at no more than the first
// 4 KB of start: white space filling them counts as kMayBeXml, so a caller that asks again after
// every read does bounded work.
Opening ReadOpening(std::string_view start);

// The encoding a save writes: the one the declaration names, or, with no encoding declared,
// UTF-16 or UTF-32 when the document came from such a file and UTF-8 otherwise. When the
// document came from a file in that encoding, its byte order and byte-order mark are kept;
// otherwise UTF-16 and UTF-32 are little-endian with a mark, or without one when the name
// fixes the byte order. Throws Exception for a name that is not a valid encoding name.
FileEncoding EncodingToSave(const std::string& declared, const FileEncoding& loaded);

class Converter; // one iconv conversion

// Writes UTF-8 text in one encoding. A character counts as writable only when the encoding
// gives it back unchanged on reading, so nothing is silently replaced on the way out.
class Encoder {
public:
    // Throws Exception for an encoding iconv does not know, and for one that does not write
    // ASCII as ASCII (the markup would not survive).
    explicit Encoder(const FileEncoding& target);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The first character of a UTF-8 text that the encoding cannot write, if any.
    std::optional<char32_t> FirstUnwritable(std::string_view text);
    // The text in the encoding, after a byte-order mark when the target has one; characters
    // the encoding cannot write become character references (&#x4E2D;). Throws Exception when
    // text is not UTF-8.
    std::string Encode(std::string_view text);

private:
    // Whether c, whose UTF-8 form is utf8, survives writing and reading back.
    bool CanWrite(char32_t c, std::string_view utf8);

    FileEncoding target_;
    bool unicode_;                         // UTF-16 or UTF-32: writes every character
    std::unique_ptr<Converter> writer_;    // UTF-8 to the target
    std::unique_ptr<Converter> probe_;     // the same, for testing single characters
    std::unique_ptr<Converter> reader_;    // the target back to UTF-8
    std::vector<std::int8_t> bmpWritable_; // per character below U+10000: 0 untested, 1, -1
    std::unordered_map<char32_t, bool> astralWritable_;
};

} // namespace treskel::encoding
