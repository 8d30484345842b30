#include "AtomicFile.h"
#include "XmlChars.h"
#include "XmlDomImpl.h"
#include "XmlEncoding.h"
#include "XmlWriter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace treskel {
namespace {

// The pseudo-attributes of the declaration, in the order XML requires.
constexpr std::array<const char*, 3> kDeclarationOrder = {"version", "encoding", "standalone"};

// Names, comments, processing instructions, CDATA sections and the document type cannot hold
// character references: each of their characters must be one the encoding can write. Throws
// Exception naming the first that is not; label is the encoding as the declaration spells it.
void RequireWritableMarkup(pugi::xml_node top, encoding::Encoder& encoder,
                           const std::string& label) {
    // what is a fixed description, or with a name the kind of name ("element", "attribute").
    auto require = [&](const char* text, const char* what, const char* name = nullptr) {
        std::optional<char32_t> c = encoder.FirstUnwritable(text);
        if (!c)
            return;
        std::string subject = name ? std::string("the ") + what + " name \"" + name + "\"" : what;
        throw Exception(subject + " holds the character " + xmlchars::CodePoint(*c) + ", which " +
                        label +
                        " cannot represent; only text and attribute values can carry it as a "
                        "character reference");
    };
    ForEachNodeBelow(top, [&](pugi::xml_node node) {
        switch (node.type()) {
        case pugi::node_element:
            require(node.name(), "element", node.name());
            for (pugi::xml_attribute attribute : node.attributes())
                require(attribute.name(), "attribute", attribute.name());
            break;
        case pugi::node_declaration:
            for (pugi::xml_attribute attribute : node.attributes())
                require(attribute.value(), "the XML declaration");
            break;
        case pugi::node_pi:
            require(node.name(), "a processing instruction");
            require(node.value(), "a processing instruction");
            break;
        case pugi::node_comment:
            require(node.value(), "a comment");
            break;
        case pugi::node_cdata:
            require(node.value(), "a CDATA section");
            break;
        case pugi::node_doctype:
            require(node.value(), "the document type");
            break;
        default:
            break;
        }
    });
}

} // namespace

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

XmlNode XmlDocument::DocumentNode() {
    return XmlNode(this, impl_->tree.internal_object());
}

XmlNode XmlDocument::DocumentElement() {
    for (XmlNode child = DocumentNode().FirstChild(); child; child = child.NextSibling()) {
        if (child.Kind() == kElementNode)
            return child;
    }
    return {};
}

XmlNode XmlDocument::Declaration() {
    pugi::xml_node first = impl_->tree.first_child();
    if (first && first.type() == pugi::node_declaration)
        return XmlNode(this, first.internal_object());
    return {};
}

void XmlDocument::Clear() {
    impl_->tree.reset();
    impl_->ReleaseParsedText();
    impl_->childIndex.Invalidate();
    impl_->fileEncoding = {};
    ++impl_->changes;
}

void XmlDocument::LoadFromFile(const std::string& fileName) {
    const std::string origin = "\"" + fileName + "\"";
    FileBytes content = ReadFileBytes(fileName);
    std::string converted;
    encoding::FileEncoding found;
    auto decode = [&] {
        try {
            return encoding::DecodeXml(content.View(), converted, found);
        } catch (const Exception& error) {
            throw Exception("Cannot parse " + origin + ": " + error.what());
        }
    };
    std::string_view text = decode(); // UTF-8 now, whatever the declaration says
    // The text is parsed where it stands, in the file's bytes or in the converted text, and the
    // tree keeps pointing into it: no copy of a large file is made.
    const bool inBytes =
        text.data() >= content.data.get() && text.data() <= content.data.get() + content.size;
    char* start =
        inBytes ? content.data.get() + (text.data() - content.data.get()) : converted.data();
    pugi::xml_document parsed;
    // Both are followed by a zero byte (a string's terminator may be written as zero).
    const InPlaceParse how = ParseXmlInPlace(parsed, {start, text.size() + 1}, origin);
    if (how == InPlaceParse::kSpoilt) {
        // Parsed again from the text as it was, for the fault's position or a slower parse.
        if (inBytes)
            content = ReadFileBytes(fileName);
        text = decode();
        ParseXml(parsed, text, origin, /*exact=*/true);
    }
    if (how != InPlaceParse::kInPlace) { // the tree holds copies of the text
        content = {};
        converted = {};
    }
    impl_->tree = std::move(parsed); // the old tree goes before the text it pointed into
    impl_->parsedBytes = std::move(content);
    impl_->parsedText = std::move(converted);
    impl_->childIndex.Invalidate();
    impl_->fileEncoding = std::move(found);
    ++impl_->changes;
}

void XmlDocument::LoadFromXML(const std::string& text) {
    // Text is UTF-8 whatever its declaration says: it was decoded already.
    ParseXml(impl_->tree, text, "XML text");
    impl_->ReleaseParsedText();
    impl_->childIndex.Invalidate();
    impl_->fileEncoding = {};
    ++impl_->changes;
}

std::uint64_t XmlDocument::ChangeCount() const {
    return impl_->changes;
}

XmlWriteOptions XmlDocument::WriteOptions() const {
    XmlWriteOptions options;
    options.indent = autoIndent_;
    options.indentText = indent_;
    return options;
}

std::string XmlDocument::SaveToXML() {
    return WriteXmlText(impl_->tree, WriteOptions());
}

void XmlDocument::SaveToFile(const std::string& fileName) {
    const std::string declared = DeclarationValue("encoding");
    encoding::FileEncoding target;
    std::string encoded; // the whole text, for an encoding other than UTF-8
    try {
        target = encoding::EncodingToSave(declared, impl_->fileEncoding);
        if (!target.IsUtf8()) {
            encoding::Encoder encoder(target);
            RequireWritableMarkup(impl_->tree, encoder, declared.empty() ? target.name : declared);
            encoded = encoder.Encode(SaveToXML());
        }
    } catch (const Exception& error) {
        throw Exception("Cannot write \"" + fileName + "\": " + error.what());
    }
    AtomicFileWriter file(fileName);
    if (target.IsUtf8()) {
        // The tree is UTF-8 already: it streams into the file as it is written.
        if (target.byteOrderMark)
            file.Write("\xEF\xBB\xBF");
        XmlOutput out([&](std::string_view block) { file.Write(block); });
        WriteXml(impl_->tree, WriteOptions(), out);
    } else {
        file.Write(encoded);
    }
    file.Commit();
}

std::string XmlDocument::DeclarationValue(const std::string& name) {
    return Declaration().AttributeNamed(name).Text();
}

void XmlDocument::SetDeclarationValue(const std::string& name, const std::string& value) {
    xmlchars::RequireXmlText(value, "The declaration's " + name);
    if (Declaration() && Declaration().AttributeNamed(name) && DeclarationValue(name) == value)
        return;
    ++impl_->changes;
    pugi::xml_node declaration = impl_->tree.first_child();
    if (!declaration || declaration.type() != pugi::node_declaration) {
        declaration = impl_->tree.prepend_child(pugi::node_declaration);
        declaration.set_name("xml");
        impl_->childIndex.Invalidate();
    }
    std::vector<std::pair<std::string, std::string>> values;
    for (pugi::xml_attribute attribute : declaration.attributes()) {
        if (name != attribute.name())
            values.emplace_back(attribute.name(), attribute.value());
    }
    values.emplace_back(name, value);
    auto rank = [](const std::string& attributeName) {
        auto found = std::find(kDeclarationOrder.begin(), kDeclarationOrder.end(), attributeName);
        return found - kDeclarationOrder.begin();
    };
    std::stable_sort(values.begin(), values.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    declaration.remove_attributes();
    for (const auto& [attributeName, attributeValue] : values)
        declaration.append_attribute(attributeName.c_str()).set_value(attributeValue.c_str());
}

} // namespace treskel
