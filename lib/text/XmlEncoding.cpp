// SPDX-License-Identifier: MIT
#include "text/XmlEncoding.h"

#include "text/XmlChars.h"
#include <treskel/Exception.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace treskel::encoding {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Every ASCII character that markup uses: an encoding must read and write these as the same
// single bytes, or the declaration could not be read and the markup would not survive.
constexpr std::string_view kAsciiSample = "\t\n\r !\"#$%&'()*+,-./0123456789:;<=>?@"
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                          "abcdefghijklmnopqrstuvwxyz{|}~";

enum class Family { kUtf8, kUtf16, kUtf32, kOther };

// An encoding name as far as this file needs to understand it: UTF-8, UTF-16 or UTF-32 and,
// for the last two, the byte order it fixes ('L', 'B', or 0 for none).
struct Spelling {
    Family family = Family::kOther;
    char order = 0;
};

// An encoding name without case, hyphens and underscores: "Shift_JIS" and "shift-jis" alike.
std::string Key(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c != '-' && c != '_')
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

Spelling Classify(std::string_view name) {
    const std::string key = Key(name);
    if (key == "UTF8")
        return {Family::kUtf8, 0};
    using namespace std::string_view_literals;
    for (auto [prefix, family] :
         {std::pair{"UTF16"sv, Family::kUtf16}, std::pair{"UTF32"sv, Family::kUtf32}}) {
        std::string_view rest(key);
        if (!rest.starts_with(prefix))
            continue;
        rest.remove_prefix(prefix.size());
        if (rest.empty())
            return {family, 0};
        if (rest == "LE")
            return {family, 'L'};
        if (rest == "BE")
            return {family, 'B'};
    }
    return {};
}

std::string UnicodeName(Family family, char order) {
    return std::string(family == Family::kUtf16 ? "UTF-16" : "UTF-32") +
           (order == 'B' ? "BE" : "LE");
}

// The encoding named by the XML declaration at the start of text, or empty. Reads no further
// than the declaration; a malformed one names nothing and is left for the parser to report.
std::string DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml") || text.size() < 6 || !xmlchars::IsXmlSpace(text[5]))
        return {};
    std::size_t pos = 5;
    for (;;) {
        while (pos < text.size() && xmlchars::IsXmlSpace(text[pos]))
            ++pos;
        std::size_t nameStart = pos;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
        std::string_view name = text.substr(nameStart, pos - nameStart);
        while (pos < text.size() && xmlchars::IsXmlSpace(text[pos]))
            ++pos;
        if (name.empty() || pos >= text.size() || text[pos] != '=')
            return {};
        ++pos;
        while (pos < text.size() && xmlchars::IsXmlSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            return {};
        std::size_t close = text.find(text[pos], pos + 1);
        if (close == std::string_view::npos)
            return {};
        if (name == "encoding")
            return std::string(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
}

// The name to hand to iconv for a declared encoding that is not UTF-8, UTF-16 or UTF-32.
std::string IconvName(const std::string& declared) {
    // XML's EncName; it also keeps iconv's "//IGNORE" and "//TRANSLIT" suffixes, which would
    // drop or replace characters, out of reach.
    bool valid = !declared.empty() && std::isalpha(static_cast<unsigned char>(declared[0]));
    for (char c : declared) {
        valid = valid &&
                (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-');
    }
    if (!valid)
        throw Exception("\"" + declared + "\" is not a valid encoding name");
    // The C library's strict Shift_JIS reads the bytes 0x5C and 0x7E as the yen sign and the
    // overline, where markup and practically every Shift_JIS file mean the backslash and the
    // tilde. Code page 932 reads them as ASCII and also knows the vendor characters such files
    // hold, so every spelling of Shift_JIS is read and written as code page 932.
    const std::string key = Key(declared);
    if (key == "SHIFTJIS" || key == "SJIS" || key == "MSKANJI" || key == "CSSHIFTJIS")
        return "CP932";
    return declared;
}

// The encoding a byte-order mark or the first bytes of "<?" reveal, and the length of the mark.
struct Sniffed {
    std::string name; // empty when neither shows: UTF-8 unless the declaration says otherwise
    std::size_t markLength = 0;
};

// The byte-order marks, and the bytes of "<" or "<?" in UTF-16 and UTF-32 without a mark.
struct Signature {
    std::string_view start;
    const char* name;
    std::size_t markLength;
};
using namespace std::string_view_literals;
// The four-byte marks come first: FF FE 00 00 also begins with the UTF-16LE mark.
constexpr Signature kSignatures[] = {
    {"\x00\x00\xFE\xFF"sv, "UTF-32BE", 4}, {"\xFF\xFE\x00\x00"sv, "UTF-32LE", 4},
    {"\xEF\xBB\xBF"sv, "UTF-8", 3},        {"\xFE\xFF"sv, "UTF-16BE", 2},
    {"\xFF\xFE"sv, "UTF-16LE", 2},         {"\x00\x00\x00<"sv, "UTF-32BE", 0},
    {"<\x00\x00\x00"sv, "UTF-32LE", 0},    {"\x00<\x00?"sv, "UTF-16BE", 0},
    {"<\x00?\x00"sv, "UTF-16LE", 0},
};

Sniffed Sniff(std::string_view bytes) {
    for (const Signature& signature : kSignatures) {
        if (bytes.starts_with(signature.start))
            return {signature.name, signature.markLength};
    }
    return {};
}

} // namespace

// One iconv conversion descriptor.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) {
        descriptor_ = ::iconv_open(to.c_str(), from.c_str());
        if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
            const std::string& other = to == "UTF-8" ? from : to;
            throw Exception("unknown encoding \"" + other + "\"");
        }
    }
    ~Converter() { ::iconv_close(descriptor_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of in as it can, appending to out and dropping what was converted from
    // in. Returns 0 when all of it was converted, otherwise the errno iconv stopped with: EILSEQ
    // at an invalid or unconvertible sequence, EINVAL at an incomplete one at the end.
    int Convert(std::string_view& in, std::string& out) {
        if (in.empty())
            return 0;
        char* source = const_cast<char*>(in.data());
        std::size_t sourceLeft = in.size();
        int error = Run(&source, &sourceLeft, out);
        in = std::string_view(source, sourceLeft);
        return error;
    }

    // Appends what a stateful encoding needs to return to its initial state, and whatever the
    // conversion holds back to combine with a following character.
    void Finish(std::string& out) {
        std::size_t none = 0;
        Run(nullptr, &none, out);
    }

    // Back to the initial state, dropping anything held back.
    void Reset() { ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

    // Converts all of in, which must convert.
    std::string ConvertAll(std::string_view in) {
        std::string out;
        Reset();
        bool converted = Convert(in, out) == 0;
        Finish(out);
        return converted ? out : std::string();
    }

private:
    // One iconv call, repeated while the output runs out of room.
    int Run(char** source, std::size_t* sourceLeft, std::string& out) {
        for (;;) {
            std::size_t used = out.size();
            std::size_t room = *sourceLeft * 2 + 16;
            out.resize(used + room);
            char* target = out.data() + used;
            std::size_t targetLeft = room;
            std::size_t result = ::iconv(descriptor_, source, sourceLeft, &target, &targetLeft);
            int error = result == static_cast<std::size_t>(-1) ? errno : 0;
            out.resize(used + room - targetLeft);
            if (error != E2BIG)
                return error;
        }
    }

    iconv_t descriptor_;
};

namespace {

// Throws unless the encoding reads and writes ASCII as the same bytes.
void RequireAsciiCompatible(const std::string& name) {
    Converter reader("UTF-8", name);
    Converter writer(name, "UTF-8");
    if (reader.ConvertAll(kAsciiSample) != kAsciiSample ||
        writer.ConvertAll(kAsciiSample) != kAsciiSample)
        throw Exception("the encoding \"" + name +
                        "\" is not supported: it does not keep ASCII characters as single bytes");
}

// Converts bytes in the encoding name (spelled label in messages) to UTF-8 into out.
void Decode(std::string_view bytes, const std::string& name, const std::string& label,
            std::string& out) {
    if (Classify(name).family == Family::kOther)
        RequireAsciiCompatible(name);
    Converter reader("UTF-8", name);
    out.clear();
    std::string_view rest = bytes;
    int error = reader.Convert(rest, out);
    // Whatever was held back belongs before the place of an error, too.
    reader.Finish(out);
    if (error == EILSEQ)
        throw Exception("the byte " + xmlchars::HexByte(static_cast<unsigned char>(rest[0])) +
                        " does not begin a valid " + label + " character" +
                        xmlchars::PositionAfter(out));
    if (error != 0)
        throw Exception("the file ends inside a " + label + " character" +
                        xmlchars::PositionAfter(out));
}

} // namespace

Opening ReadOpening(std::string_view start) {
    constexpr std::size_t kWindow = 4096;
    start = start.substr(0, kWindow);
    // Past the UTF-8 mark only an ASCII opening will do; the other marks and patterns Sniff
    // knows open UTF-16 and UTF-32, whose text is not looked into here.
    if (start.starts_with(kUtf8ByteOrderMark)) {
        start.remove_prefix(kUtf8ByteOrderMark.size());
    } else {
        if (!Sniff(start).name.empty())
            return Opening::kMayBeXml;
        for (const Signature& signature : kSignatures) {
            if (start.size() < signature.start.size() && signature.start.starts_with(start))
                return Opening::kUndecided;
        }
    }
    const std::size_t markup = start.find_first_not_of(" \t\r\n");
    if (markup == std::string_view::npos)
        return start.size() == kWindow ? Opening::kMayBeXml : Opening::kUndecided;
    if (start[markup] != '<')
        return Opening::kNotXml;
    if (markup + 1 == start.size())
        return Opening::kUndecided;
    const unsigned char next = static_cast<unsigned char>(start[markup + 1]);
    const bool letter = (next | 0x20) >= 'a' && (next | 0x20) <= 'z';
    const bool opens =
        next >= 0x80 || letter || next == '_' || next == ':' || next == '?' || next == '!';
    return opens ? Opening::kMayBeXml : Opening::kNotXml;
}

std::string_view DecodeXml(std::string_view bytes, std::string& storage, FileEncoding& found) {
    Sniffed sniffed = Sniff(bytes);
    std::string_view body = bytes.substr(sniffed.markLength);
    bool marked = sniffed.markLength > 0;
    std::string shown =
        (marked ? "begins with the byte-order mark of " : "is written in ") + sniffed.name;
    Spelling actual = Classify(sniffed.name);
    // The mark is not part of the text; a second one is the character U+FEFF before the root
    // element, which the parse, taking it for the mark, would let pass.
    auto pastMark = [&](std::string_view text) {
        if (marked && text.starts_with(kUtf8ByteOrderMark))
            throw Exception("the byte-order mark is written twice: the second is text before the "
                            "root element");
        return text;
    };

    if (actual.family == Family::kUtf16 || actual.family == Family::kUtf32) {
        // The declaration can only be read once the text is converted.
        Decode(body, sniffed.name, sniffed.name, storage);
        std::string declared = DeclaredEncoding(storage);
        Spelling spelled = Classify(declared);
        if (!declared.empty() && (spelled.family != actual.family ||
                                  (spelled.order != 0 && spelled.order != actual.order)))
            throw Exception("the declaration names the encoding \"" + declared +
                            "\", but the file " + shown);
        found = {sniffed.name, marked};
        return pastMark(storage);
    }

    std::string declared = DeclaredEncoding(body);
    Spelling spelled = Classify(declared);
    if (declared.empty() || spelled.family == Family::kUtf8) {
        // Parsing checks the bytes, in the same pass as the other raw checks.
        found = {"UTF-8", marked};
        return pastMark(body);
    }
    if (marked)
        throw Exception("the declaration names the encoding \"" + declared + "\", but the file " +
                        shown);
    if (spelled.family != Family::kOther)
        throw Exception("the declaration names the encoding \"" + declared +
                        "\", but the file is not written in it");
    std::string name = IconvName(declared);
    Decode(body, name, declared, storage);
    found = {name, false};
    return storage;
}

FileEncoding EncodingToSave(const std::string& declared, const FileEncoding& loaded) {
    Spelling spelled = Classify(declared);
    Spelling previous = Classify(loaded.name);
    bool loadedUnicodeWide = previous.family == Family::kUtf16 || previous.family == Family::kUtf32;
    if (declared.empty())
        return loadedUnicodeWide ? loaded
                                 : FileEncoding{"UTF-8", loaded.IsUtf8() && loaded.byteOrderMark};
    switch (spelled.family) {
    case Family::kUtf8:
        return {"UTF-8", loaded.IsUtf8() && loaded.byteOrderMark};
    case Family::kUtf16:
    case Family::kUtf32:
        if (spelled.family == previous.family &&
            (spelled.order == 0 || spelled.order == previous.order))
            return loaded;
        // A plain "UTF-16" or "UTF-32" needs the mark to tell the byte order.
        return {UnicodeName(spelled.family, spelled.order), spelled.order == 0};
    case Family::kOther:
        break;
    }
    return {IconvName(declared), false};
}

Encoder::Encoder(const FileEncoding& target)
    : target_(target), unicode_(Classify(target.name).family != Family::kOther) {
    if (!unicode_)
        RequireAsciiCompatible(target_.name);
    writer_ = std::make_unique<Converter>(target_.name, "UTF-8");
    if (!unicode_) {
        probe_ = std::make_unique<Converter>(target_.name, "UTF-8");
        reader_ = std::make_unique<Converter>("UTF-8", target_.name);
    }
}

Encoder::~Encoder() = default;

bool Encoder::CanWrite(char32_t c, std::string_view utf8) {
    if (unicode_ || c < 0x80)
        return true;
    std::int8_t* known = nullptr;
    if (c < 0x10000) {
        if (bmpWritable_.empty())
            bmpWritable_.resize(0x10000);
        known = &bmpWritable_[c];
        if (*known != 0)
            return *known > 0;
    } else if (auto found = astralWritable_.find(c); found != astralWritable_.end()) {
        return found->second;
    }
    // Written alone and read back it must be the same character: some conversions map a
    // character they lack onto a neighbour (code page 932 writes the yen sign as a backslash).
    std::string written = probe_->ConvertAll(utf8);
    bool writable = !written.empty() && reader_->ConvertAll(written) == utf8;
    if (known)
        *known = writable ? 1 : -1;
    else
        astralWritable_.emplace(c, writable);
    return writable;
}

std::optional<char32_t> Encoder::FirstUnwritable(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos;
        std::optional<char32_t> c = xmlchars::DecodeUtf8(text, pos);
        if (!c)
            return std::nullopt; // not UTF-8: Encode refuses the text
        if (!CanWrite(*c, text.substr(at, pos - at)))
            return c;
    }
    return std::nullopt;
}

std::string Encoder::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2 + 16);
    writer_->Reset();
    auto write = [&](std::string_view part) {
        if (writer_->Convert(part, out) != 0)
            throw Exception("the text cannot be written in " + target_.name);
    };
    if (target_.byteOrderMark)
        write(kUtf8ByteOrderMark);
    std::size_t runStart = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t at = pos;
        std::optional<char32_t> c = xmlchars::DecodeUtf8(text, pos);
        if (!c)
            throw Exception("the document holds bytes that are not UTF-8" +
                            xmlchars::PositionAfter(text.substr(0, at)));
        if (CanWrite(*c, text.substr(at, pos - at)))
            continue;
        write(text.substr(runStart, at - runStart));
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(*c));
        write(reference);
        runStart = pos;
    }
    write(text.substr(runStart));
    writer_->Finish(out);
    return out;
}

} // namespace treskel::encoding
