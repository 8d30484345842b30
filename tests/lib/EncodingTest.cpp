// SPDX-License-Identifier: MIT
// Files in the encodings their declarations name: detection, reading, writing back, and the
// errors for bytes, names and characters an encoding cannot carry. The fixtures are made at
// test time from the UTF-8 documents below with iconv(3), independently of the library.

#include "Canonical.h"
#include "TestSupport.h"
#include "text/XmlEncoding.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>

namespace treskel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// U+FEFF in UTF-8. It is put in front of a text before the conversion, so Iconv turns it into the
// target's own mark, for example the bytes FF FE for UTF-16LE and FE FF for UTF-16BE.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Documents in the layout the library writes, so that a load and a save give the same bytes.
const char* const kChinese = "<書目>\n"
                             "\t<書 名=\"紅樓夢\" 作者=\"曹雪芹\">中文的書</書>\n"
                             "\t<!-- 註解 -->\n"
                             "</書目>\n";
const char* const kSimplifiedChinese = "<书目>\n\t<书 名=\"红楼梦\">简体中文</书>\n</书目>\n";
// The backslash and the tilde are ASCII in every Shift_JIS file that means them.
const char* const kJapanese = "<日本語>\n"
                              "\t<文 種類=\"ひらがな\">カタカナと漢字</文>\n"
                              "\t<道>C:\\temp~1</道>\n"
                              "</日本語>\n";
const char* const kKorean = "<한국어 이름=\"값\">안녕하세요</한국어>\n";
const char* const kCyrillic = "<Книга автор=\"Толстой\">Война и мир</Книга>\n";
const char* const kHebrew = "<ספר שם=\"תורה\">שלום עולם</ספר>\n";
const char* const kLatin = "<café prix=\"5\">crème brûlée</café>\n";
// Every script at once, and a character beyond U+FFFF, for the encodings of all Unicode.
const char* const kEveryScript = "<文書 名=\"中文\" 日本=\"ひらがな\">\n"
                                 "\t<Книга>Война</Книга>\n"
                                 "\t<ספר>שלום 𠀀</ספר>\n"
                                 "</文書>\n";

// A document with a declaration naming the encoding, or naming none when it is empty.
std::string Declared(const std::string& encoding, const std::string& body) {
    std::string declaration = "<?xml version=\"1.0\"";
    if (!encoding.empty())
        declaration += " encoding=\"" + encoding + "\"";
    return declaration + "?>\n" + body;
}

// UTF-8 text in another encoding, converted by iconv(3).
std::string Iconv(const std::string& text, const std::string& to) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t converter = ::iconv_open(to.c_str(), "UTF-8");
    // Failure is reported as the value -1 cast to iconv_t, not as a null pointer. The function
    // returns a string, so it cannot use the fatal ASSERT macros; it records the failure and hands
    // back an empty fixture.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv does not know " << to;
        return {};
    }
    // Four output bytes for each input byte cover the widest growth, an ASCII character that
    // becomes four bytes in UTF-32. The 16 extra bytes leave room for shift sequences, also when
    // the text is empty.
    std::string out(text.size() * 4 + 16, '\0');
    // iconv asks for a pointer to non-const input but does not write through it, so the cast
    // leaves the caller's text as it was.
    char* source = const_cast<char*>(text.data());
    std::size_t sourceLeft = text.size();
    char* target = out.data();
    std::size_t targetLeft = out.size();
    // iconv moves both pointers forward and counts both sizes down. The second call, with a null
    // source, continues at the same target position and writes whatever sequence a stateful
    // encoding such as ISO-2022-JP needs to return to its initial state. It must come before the
    // size is worked out.
    if (::iconv(converter, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1))
        ADD_FAILURE() << "iconv cannot write the fixture in " << to;
    ::iconv(converter, nullptr, nullptr, &target, &targetLeft);
    ::iconv_close(converter);
    // What is left of targetLeft after both calls is the unused tail. Without this cut the fixture
    // would end in NUL bytes and no comparison with a saved file could hold.
    out.resize(out.size() - targetLeft);
    return out;
}

// Turns the outcome of a load into a string, so that a table of cases can compare successes and
// failures alike: the message of the library's Exception, or "no error". An exception of another
// type is not caught here and fails the test that called.
std::string LoadError(const std::string& fileName) {
    XmlDocument document;
    try {
        document.LoadFromFile(fileName);
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

// Each case makes one file with iconv and takes it through the library: load, compare the text,
// save, compare the bytes, then edit, undo the edit and save again. Comparing whole files also
// covers the mark, the byte order and the spelling of the encoding name, which a comparison of
// documents would miss.
TEST(Encoding, FilesLoadAsTheSameDocumentAndSaveBackAsTheSameBytes) {
    struct Case {
        const char* declared; // as the declaration spells it; "" for no encoding declared
        const char* fixture;  // the encoding iconv writes the fixture in
        const char* body;
        // Whether the fixture begins with U+FEFF, converted along with the rest of the text.
        bool byteOrderMark;
    };
    // The name UTF-16 does not tell the byte order, so it appears once with each order and a mark
    // to tell them apart. The fixture column spells the order out, because iconv picks an order
    // and adds a mark itself when it is asked for plain UTF-16. The Big5 rows that differ in case
    // check that the name is matched without regard to case and still written back as it was
    // spelled.
    const Case cases[] = {
        {"Big5", "BIG5", kChinese, false},
        {"BIG5", "BIG5", kChinese, false},
        {"big5", "BIG5", kChinese, false},
        {"Shift_JIS", "SHIFT_JIS", kJapanese, false},
        {"SJIS", "SJIS", kJapanese, false},
        {"CP932", "CP932", kJapanese, false},
        {"EUC-JP", "EUC-JP", kJapanese, false},
        {"ISO-2022-JP", "ISO-2022-JP", kJapanese, false}, // shifts between ASCII and JIS
        {"EUC-KR", "EUC-KR", kKorean, false},
        {"GB2312", "GB2312", kSimplifiedChinese, false},
        {"GBK", "GBK", kSimplifiedChinese, false},
        {"GB18030", "GB18030", kEveryScript, false},
        {"KOI8-R", "KOI8-R", kCyrillic, false},
        {"windows-1251", "CP1251", kCyrillic, false},
        {"ISO-8859-5", "ISO-8859-5", kCyrillic, false},
        {"windows-1255", "CP1255", kHebrew, false},
        {"ISO-8859-8", "ISO-8859-8", kHebrew, false},
        {"windows-1252", "CP1252", kLatin, false},
        {"ISO-8859-1", "ISO-8859-1", kLatin, false},
        {"UTF-8", "UTF-8", kEveryScript, false},
        {"utf-8", "UTF-8", kEveryScript, true},
        {"", "UTF-8", kEveryScript, false},
        {"UTF-16", "UTF-16LE", kEveryScript, true},
        {"UTF-16", "UTF-16BE", kEveryScript, true},
        {"UTF-16LE", "UTF-16LE", kEveryScript, false},
        {"UTF-16BE", "UTF-16BE", kEveryScript, false},
        {"", "UTF-16LE", kEveryScript, true},
        {"UTF-32", "UTF-32LE", kEveryScript, true},
        {"UTF-32BE", "UTF-32BE", kEveryScript, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " written as " + c.fixture +
                     (c.byteOrderMark ? " with a byte-order mark" : ""));
        // The expected text carries no mark even when the file does: SaveToXML gives the UTF-8
        // text alone, with the declared name unchanged.
        const std::string text = Declared(c.declared, c.body);
        // The mark is joined on before the conversion. Added afterwards, it would be three UTF-8
        // bytes in front of, say, UTF-16 text.
        const std::string bytes = Iconv((c.byteOrderMark ? kByteOrderMark : "") + text, c.fixture);
        WriteFile(dir.File("in.xml"), bytes);

        XmlDocument document;
        document.LoadFromFile(dir.File("in.xml"));
        EXPECT_EQ(document.SaveToXML(), text);
        document.SaveToFile(dir.File("out.xml"));
        EXPECT_EQ(ReadFile(dir.File("out.xml")), bytes);
        // An edit that is taken back writes the same bytes as well.
        document.DocumentElement().SetAttribute("edited", "yes");
        // Setting the null variant takes the attribute off again, so the document element is back
        // to what was loaded and the next save must match the fixture.
        document.DocumentElement().SetAttribute("edited", Variant::Null());
        document.SaveToFile(dir.File("out.xml"));
        EXPECT_EQ(ReadFile(dir.File("out.xml")), bytes);
    }
}

// One document is loaded once and then saved under four names in turn, so each save starts from
// the encoding the case before it left behind. The expected bytes come from the declaration as it
// reads at that moment, not from the encoding of the file that was loaded.
TEST(Encoding, ASaveWritesTheEncodingTheDeclarationNamesNow) {
    TempDir dir;
    // The source is big-endian with a mark, the order a new file would not get, so the first case
    // can tell a kept byte order from the default.
    WriteFile(dir.File("in.xml"),
              Iconv(kByteOrderMark + Declared("UTF-16", kEveryScript), "UTF-16BE"));
    XmlDocument document;
    document.LoadFromFile(dir.File("in.xml"));

    struct Case {
        const char* declared;
        std::string expected;
    };
    const Case cases[] = {
        // A byte order the file already had is kept; a new one is little-endian with a mark.
        {"utf-16", Iconv(kByteOrderMark + Declared("utf-16", kEveryScript), "UTF-16BE")},
        {"UTF-32", Iconv(kByteOrderMark + Declared("UTF-32", kEveryScript), "UTF-32LE")},
        {"GB18030", Iconv(Declared("GB18030", kEveryScript), "GB18030")},
        {"UTF-8", Declared("UTF-8", kEveryScript)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        // This changes the name in the declaration as well as the bytes of the file: each expected
        // text declares the new name. The last case also shows that the mark of the loaded file is
        // not carried over to UTF-8.
        document.SetEncoding(c.declared);
        document.SaveToFile(dir.File("out.xml"));
        EXPECT_EQ(ReadFile(dir.File("out.xml")), c.expected);
    }
}

TEST(Encoding, ABig5FileIsEditedByPathAndSavedAsBig5) {
    TempDir dir;
    const std::string fileName = dir.File("books.xml");
    WriteFile(fileName, Iconv(Declared("Big5", kChinese), "BIG5"));

    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    treskel.LoadFromFile(fileName);
    // Paths and values are UTF-8 at this interface although the file is Big5, so names outside
    // ASCII can be used in a path directly.
    EXPECT_EQ(treskel.GetValueStr("/書目/書/@作者"), "曹雪芹");
    treskel.SetValueStr("/書目/書", "中文");
    // The loaded document has no such element, so setting the value has to create both the element
    // and its attribute. The reload below checks that they reached the file.
    treskel.SetValueStr("/書目/新書/@名", "水滸傳");
    treskel.SaveToFile(fileName);

    const std::string saved = ReadFile(fileName);
    // A reverse search that starts at position 0 can match at the very start alone, which makes
    // this a test for a prefix. The declaration is pure ASCII and so reads the same in Big5.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"Big5\"?>\n", 0), 0u) << saved;
    // The bytes A4 A4 are 中 and A4 E5 are 文. Searching for them shows that the new text is really
    // stored as Big5; the reload alone would also pass if the file had been written and read in
    // some other encoding.
    EXPECT_NE(saved.find("\xA4\xA4\xA4\xE5"), std::string::npos) << "中文 in Big5";
    TTreskel reloaded;
    reloaded.LoadFromFile(fileName);
    EXPECT_EQ(reloaded.GetValueStr("/書目/書"), "中文");
    EXPECT_EQ(reloaded.GetValueStr("/書目/新書/@名"), "水滸傳");
}

// Another XML reader must see the Big5 file the library writes as the document it holds.
TEST(Encoding, XmllintReadsASavedBig5FileAsTheSameDocument) {
    // The shell returns a status other than zero when the program cannot be found, and the test is
    // then skipped instead of failing on machines without it.
    if (std::system("xmllint --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    TempDir dir;
    XmlDocument document;
    // Both files are saved from this one document, so they can differ in nothing but their
    // encoding and the name declared for it.
    document.LoadFromXML(Declared("UTF-8", kChinese));
    document.SaveToFile(dir.File("utf8.xml"));
    document.SetEncoding("Big5");
    document.SaveToFile(dir.File("big5.xml"));

    // Canonical XML is written in UTF-8 and without the declaration, so two files that hold the
    // same document give the same output whatever encoding each is stored in.
    auto canonical = [&](const std::string& name) {
        // Error output is joined to the normal output, so a message from xmllint shows up in the
        // text of a failed check.
        std::string command = "xmllint --c14n '" + dir.File(name) + "' 2>&1";
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            // fread returns 0 at the end of the pipe, which ends the loop; a short read before
            // that is appended by its real length.
            while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
                output.append(buffer.data(), got);
            // pclose waits for xmllint and gives its exit status, which is not zero when it could
            // not parse the file.
            EXPECT_EQ(::pclose(pipe), 0) << output;
        }
        return output;
    };
    // If the change of encoding had no effect, both files would be equal and the comparison at the
    // end would prove nothing.
    EXPECT_NE(ReadFile(dir.File("big5.xml")), ReadFile(dir.File("utf8.xml")));
    const std::string fromBig5 = canonical("big5.xml");
    // Two empty outputs, or two equal error messages, would also compare equal, so the text itself
    // has to be found first.
    EXPECT_NE(fromBig5.find("紅樓夢"), std::string::npos) << fromBig5;
    EXPECT_EQ(fromBig5, canonical("utf8.xml"));
}

// Every case is loaded twice: once for its message, once into a document that already has content,
// which the failed load must leave alone. The cases cover bytes that do not decode, names that
// cannot be used, and a declaration that disagrees with the mark or the bytes.
TEST(Encoding, BadBytesAndUnusableEncodingsAreLoadErrorsThatKeepTheDocument) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    const std::string big5Start = "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<r>\n\t<a>\xA4\xA4";
    const Case cases[] = {
        {"a byte no Big5 character begins with", big5Start + "\xFF</a>\n</r>\n",
         "the byte 0xFF does not begin a valid Big5 character at line 3, column 6"},
        {"a Big5 lead byte before a line break", big5Start + "\xA4\n</a>\n</r>\n",
         "the byte 0xA4 does not begin a valid Big5 character at line 3, column 6"},
        {"a Shift_JIS file cut inside a character",
         Iconv(Declared("Shift_JIS", "<r>日本"), "SHIFT_JIS") + "\x93",
         "the file ends inside a Shift_JIS character at line 2, column 6"},
        {"a byte windows-1252 leaves unassigned",
         Declared("windows-1252", "<r>\n caf\xE9 \x81</r>"),
         "the byte 0x81 does not begin a valid windows-1252 character at line 3, column 7"},
        {"broken UTF-8", "<r>\n<a>\xC3(</a></r>",
         "the byte 0xC3 does not begin a valid UTF-8 character at line 2, column 4"},
        {"an unpaired surrogate in UTF-16",
         Iconv(kByteOrderMark + Declared("UTF-16", "<r>\n"), "UTF-16LE") +
             std::string("x\0\x00\xD8<\0/\0r\0>\0", 10),
         "the byte 0x00 does not begin a valid UTF-16LE character at line 3, column 2"},
        {"an unknown encoding", Declared("X-NO-SUCH-CHARSET", "<r/>"),
         "unknown encoding \"X-NO-SUCH-CHARSET\""},
        {"iconv's flag for dropping bytes", Declared("Big5//IGNORE", "<r/>"),
         "\"Big5//IGNORE\" is not a valid encoding name"},
        {"an encoding that changes ASCII", Declared("UTF-7", "<r/>"),
         "the encoding \"UTF-7\" is not supported"},
        {"another encoding after a UTF-8 mark", kByteOrderMark + Declared("Big5", "<r/>"),
         "the declaration names the encoding \"Big5\", but the file begins with the byte-order "
         "mark of UTF-8"},
        {"a byte order the mark contradicts",
         Iconv(kByteOrderMark + Declared("UTF-16BE", "<r/>"), "UTF-16LE"),
         "the declaration names the encoding \"UTF-16BE\", but the file begins with the "
         "byte-order mark of UTF-16LE"},
        {"UTF-16 declared in single bytes", Declared("UTF-16", "<r/>"),
         "the declaration names the encoding \"UTF-16\", but the file is not written in it"},
        {"a UTF-8 mark written twice", kByteOrderMark + kByteOrderMark + "<r/>",
         "the byte-order mark is written twice"},
        {"a UTF-16 mark written twice", Iconv(kByteOrderMark + kByteOrderMark + "<r/>", "UTF-16LE"),
         "the byte-order mark is written twice"},
    };
    TempDir dir;
    const std::string fileName = dir.File("bad.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(fileName, c.bytes);
        std::string message = LoadError(fileName);
        // The message must begin with the file's name; the reason, with its position where there
        // is one, is looked for anywhere after it.
        EXPECT_EQ(message.rfind("Cannot parse \"" + fileName + "\": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;

        XmlDocument document;
        // Known content is put in first, so that a load which cleared the document before it
        // failed would be noticed.
        document.LoadFromXML("<kept/>");
        EXPECT_THROW(document.LoadFromFile(fileName), Exception);
        EXPECT_EQ(document.DocumentElement().Name(), "kept");
    }
}

// UTF-8 files are only checked, not converted: the check must hold the line Unicode draws.
TEST(Encoding, Utf8FilesAreCheckedForWellFormedSequences) {
    struct Case {
        const char* bytes;
        bool wellFormed;
    };
    // The cases lie on both sides of each limit. E0 A0 80 is the lowest three-byte form allowed;
    // E0 9F BF would decode to 0x1F * 64 + 0x3F = 0x7FF, which already has the two-byte form DF
    // BF, and so it must be refused.
    const Case cases[] = {
        {"\x7F", true},
        {"\xC2\x80", true},
        {"\xE0\xA0\x80", true},         // U+0800, the first three-byte character
        {"\xED\x9F\xBF", true},         // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},         // U+E000, just above them
        {"\xF0\x90\x80\x80", true},     // U+10000
        {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
        {"\xC0\x80", false},            // overlong NUL
        {"\xC1\xBF", false},            // overlong
        {"\xE0\x9F\xBF", false},        // overlong U+07FF
        {"\xED\xA0\x80", false},        // U+D800, a surrogate
        {"\xF0\x8F\xBF\xBF", false},    // overlong U+FFFF
        {"\xF4\x90\x80\x80", false},    // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},    // no character begins with F5
        {"\x80", false},                // a lone continuation byte
        {"\xE4\xB8", false},            // cut short by the end tag
        {"\xE4\xB8\xE4\xB8\xAD", false} // cut short by the next character
    };
    TempDir dir;
    const std::string fileName = dir.File("utf8.xml");
    for (const Case& c : cases) {
        // PrintToString shows the bytes as escapes, which keeps the trace readable when they are
        // not valid text.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        // The tag and the seven digits fill columns 1 to 10, so the sequence begins at column 11.
        // In the cases that are cut short, the error must still point at the first byte of the
        // sequence and not at the byte that broke it off.
        WriteFile(fileName, std::string("<r>1234567") + c.bytes + "</r>");
        std::string message = LoadError(fileName);
        if (c.wellFormed)
            EXPECT_EQ(message, "no error");
        else
            EXPECT_NE(message.find("does not begin a valid UTF-8 character at line 1, column 11"),
                      std::string::npos)
                << message;
    }
}

// In text and attribute values a character reference stands for the character itself, so nothing
// is lost when the encoding has no code for it. Each case checks the exact bytes of the file, and
// then that reading them gives the same document.
TEST(Encoding, CharactersTheEncodingLacksBecomeReferencesInTextAndAttributes) {
    struct Case {
        const char* encoding;
        const char* body;
        const char* written; // the body as the file holds it
    };
    // References are hexadecimal, in capitals and without leading zeros. U+20000 becomes one
    // reference, not two for a surrogate pair. Characters the encoding does have stay as they are,
    // even beside one that it lacks.
    const Case cases[] = {
        {"Big5", "<r a=\"ש中\">中ש</r>\n", "<r a=\"&#x5E9;中\">中&#x5E9;</r>\n"},
        {"ISO-8859-1", "<r>é€𠀀</r>\n", "<r>é&#x20AC;&#x20000;</r>\n"},
        // Code page 932 would write the yen sign as a backslash, which reads back as one.
        {"Shift_JIS", "<r a=\"¥\">¥\\</r>\n", "<r a=\"&#xA5;\">&#xA5;\\</r>\n"},
        {"KOI8-R", "<r>Ж\xE2\x80\x94</r>\n", "<r>Ж&#x2014;</r>\n"},
        // The reference needs a shift back to ASCII inside the Japanese text, and one forward.
        {"ISO-2022-JP", "<r>日ש本</r>\n", "<r>日&#x5E9;本</r>\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        XmlDocument document;
        // The body is given as UTF-8 text here; the declared name takes effect when the document
        // is saved to a file.
        document.LoadFromXML(Declared(c.encoding, c.body));
        document.SaveToFile(dir.File("out.xml"));
        // The declaration still says Shift_JIS; just the iconv name for the fixture differs. This
        // body holds a backslash, which CP932 stores as the byte 0x5C. Making a std::string of one
        // side compares the characters, where two plain literals would compare addresses.
        const std::string fixture = c.encoding == std::string("Shift_JIS") ? "CP932" : c.encoding;
        EXPECT_EQ(ReadFile(dir.File("out.xml")), Iconv(Declared(c.encoding, c.written), fixture));

        XmlDocument reloaded;
        reloaded.LoadFromFile(dir.File("out.xml"));
        // The documents must be equal although one was given the characters themselves and the
        // other read references from the file.
        EXPECT_EQ(test::Canonical(reloaded), test::Canonical(document));
        // The text of the reloaded document holds the references too, although SaveToXML gives
        // UTF-8, where the characters could stand directly.
        EXPECT_EQ(reloaded.SaveToXML(), Declared(c.encoding, c.written));
    }
}

// A reference is not recognised inside a name, a comment, a processing instruction, a CDATA
// section or a document type declaration, so writing one there would change the document. The save
// has to fail instead, and before it touches the file that is already in place.
TEST(Encoding, CharactersTheEncodingLacksInMarkupAreSaveErrorsThatKeepTheOldFile) {
    struct Case {
        const char* body;
        const char* expected;
    };
    // The message names the first character that cannot be written: in the first case 中 has a Big5
    // code and is passed over, and ש, U+05E9, is reported.
    const Case cases[] = {
        {"<中ש/>", "the element name \"中ש\" holds the character U+05E9"},
        {"<r ש=\"1\"/>", "the attribute name \"ש\" holds the character U+05E9"},
        {"<r><!-- שלום --></r>", "a comment holds the character U+05E9"},
        {"<r><?ש x?></r>", "a processing instruction holds the character U+05E9"},
        {"<r><?pi שלום?></r>", "a processing instruction holds the character U+05E9"},
        {"<r><![CDATA[ש]]></r>", "a CDATA section holds the character U+05E9"},
        {"<!DOCTYPE r SYSTEM \"ש.dtd\"><r/>", "the document type holds the character U+05E9"},
    };
    TempDir dir;
    const std::string fileName = dir.File("kept.xml");
    WriteFile(fileName, "old content");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        XmlDocument document;
        document.LoadFromXML(Declared("Big5", c.body));
        try {
            document.SaveToFile(fileName);
            // Reached when the save did not throw; without it, a save that went through would pass
            // the first checks unnoticed.
            ADD_FAILURE() << "saved";
        } catch (const Exception& error) {
            std::string message = error.what();
            EXPECT_EQ(message.rfind("Cannot write \"" + fileName + "\": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_NE(message.find("which Big5 cannot represent"), std::string::npos) << message;
        }
        EXPECT_EQ(ReadFile(fileName), "old content");
        // The old file must be the single entry left, so a failed save may not leave a partly
        // written file beside it.
        EXPECT_EQ(dir.EntryCount(), 1u);
    }

    // Loading this text succeeds because text is read as UTF-8 and the name is not needed for it.
    // The unknown encoding becomes an error when a file has to be written in it.
    XmlDocument unknown;
    unknown.LoadFromXML(Declared("X-NO-SUCH-CHARSET", "<r/>"));
    EXPECT_THROW(unknown.SaveToFile(fileName), Exception);
    EXPECT_EQ(ReadFile(fileName), "old content");
}

// The first bytes of a file tell a stream that is no XML from one that may be, so that a device
// such as /dev/zero is not read without end. What they call no XML must fail to load whatever
// follows it.
TEST(Encoding, TheOpeningOfAFileTellsWhetherItMayBeXml) {
    using encoding::Opening;
    using namespace std::string_literals;
    const std::pair<std::string, Opening> cases[] = {
        {"", Opening::kUndecided},
        {" \r\n\t", Opening::kUndecided},
        {"<", Opening::kUndecided},
        {"\xEF\xBB", Opening::kUndecided},
        {"\x00\x00"s, Opening::kUndecided},
        {"<\x00"s, Opening::kUndecided},
        {"<a", Opening::kMayBeXml},
        {" \r\n\t<?xml", Opening::kMayBeXml},
        {"<!--", Opening::kMayBeXml},
        {"<_a", Opening::kMayBeXml},
        {"<\xC3\xA9", Opening::kMayBeXml},
        {kByteOrderMark + "<r", Opening::kMayBeXml},
        {"\xFF\xFE<\x00"s, Opening::kMayBeXml},
        {"\xFE\xFF", Opening::kMayBeXml},
        {"\x00<\x00?"s, Opening::kMayBeXml},
        {"\x00\x00\x00<"s, Opening::kMayBeXml},
        {std::string(4096, ' '), Opening::kMayBeXml},
        {"\x00\x00\x00\x00"s, Opening::kNotXml},
        {"\x89PNG\r\n", Opening::kNotXml},
        {"{\"a\": 1}", Opening::kNotXml},
        {" text", Opening::kNotXml},
        {"< a", Opening::kNotXml},
        {"</a>", Opening::kNotXml},
        {"<1", Opening::kNotXml},
        {kByteOrderMark + "\x00"s, Opening::kNotXml},
        {kByteOrderMark + kByteOrderMark + "<r/>", Opening::kNotXml},
    };
    TempDir dir;
    for (const auto& [start, opening] : cases) {
        SCOPED_TRACE(testing::PrintToString(start.substr(0, 16)));
        EXPECT_EQ(encoding::ReadOpening(start), opening);
        if (opening != Opening::kNotXml)
            continue;
        WriteFile(dir.File("opening.xml"), start + "<r/>\n");
        TTreskel treskel;
        EXPECT_THROW(treskel.LoadFromFileAtomically(dir.File("opening.xml")), Exception);
    }
}

TEST(Encoding, TextIsUtf8WhateverItsDeclarationSays) {
    TTreskel treskel;
    treskel.LoadFromXML(Declared("Big5", "<r><a>中文</a></r>"));
    // The pasted fragment has a declaration of its own. It neither decodes the text nor replaces
    // the document's encoding, as the saved file below shows: it is Big5, with the Cyrillic
    // letters as references, the first of them U+0412.
    treskel.PasteXML("/r/b", Declared("KOI8-R", "<b>Война</b>"));
    EXPECT_EQ(treskel.GetValueStr("/r/a"), "中文");
    EXPECT_EQ(treskel.GetValueStr("/r/b"), "Война");

    TempDir dir;
    treskel.SaveToFile(dir.File("out.xml"));
    EXPECT_EQ(
        ReadFile(dir.File("out.xml")),
        Iconv(Declared("Big5", "<r><a>中文</a><b>&#x412;&#x43E;&#x439;&#x43D;&#x430;</b></r>"),
              "BIG5"));
}

TEST(Encoding, TheDocumentTellsTheEncodingAndLineEndsItWasReadWith) {
    struct Case {
        const char* name;
        std::string bytes; // a file's content; empty for a document built from nothing
        const char* encoding;
        bool byteOrderMark;
        const char* lineEnds;
    };
    // No encoding is declared here, so the UTF-16LE case below can be recognised by its mark
    // alone.
    const std::string crlf = "<?xml version=\"1.0\"?>\r\n<r>\r\n\t<a/>\r\n</r>\r\n";
    // A document built from nothing reports LF, the line end it would be written with, while a
    // file without any line break reports "none". The mark is reported apart from the encoding
    // name.
    const Case cases[] = {
        {"built from nothing", "", "UTF-8", false, "LF"},
        {"UTF-8 with LF", Declared("UTF-8", "<r>\n\t<a/>\n</r>\n"), "UTF-8", false, "LF"},
        {"UTF-8 with a mark and CRLF", kByteOrderMark + crlf, "UTF-8", true, "CRLF"},
        {"one line", "<r><a/></r>", "UTF-8", false, "none"},
        {"UTF-16LE with a mark and CRLF", Iconv(kByteOrderMark + crlf, "UTF-16LE"), "UTF-16LE",
         true, "CRLF"},
        {"Big5", Iconv(Declared("Big5", kChinese), "BIG5"), "Big5", false, "LF"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        // With no bytes the load is left out, and the checks see a document in its initial state.
        if (!c.bytes.empty()) {
            WriteFile(dir.File("in.xml"), c.bytes);
            document.LoadFromFile(dir.File("in.xml"));
        }
        EXPECT_EQ(document.FileEncodingName(), c.encoding);
        EXPECT_EQ(document.FileHasByteOrderMark(), c.byteOrderMark);
        EXPECT_EQ(document.LineEnds(), c.lineEnds);
    }

    // Text is read as UTF-8 whatever its declaration says; a cleared document is new again.
    XmlDocument text;
    // The line ends are taken from the text itself, so CRLF is reported even though no file was
    // read.
    text.LoadFromXML("<?xml version=\"1.0\" encoding=\"Big5\"?>\r\n<r/>");
    EXPECT_EQ(text.FileEncodingName(), "UTF-8");
    EXPECT_EQ(text.LineEnds(), "CRLF");
    // The document has just reported CRLF, so LF afterwards shows that Clear also resets what was
    // remembered from the last load.
    text.Clear();
    EXPECT_EQ(text.LineEnds(), "LF");
}

} // namespace
} // namespace treskel
