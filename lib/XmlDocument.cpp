#include "AtomicFile.h"
#include "XmlChars.h"
#include "XmlDomImpl.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace treskel {
namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The pseudo-attributes of the declaration, in the order XML requires.
constexpr std::array<const char*, 3> kDeclarationOrder = {"version", "encoding", "standalone"};

// Deeper documents are written without indentation.
constexpr int kMaxIndentedDepth = 1000;

bool NestsDeeperThan(pugi::xml_node top, int limit) {
    int depth = 0;
    pugi::xml_node node = top;
    for (;;) {
        if (pugi::xml_node child = node.first_child()) {
            if (++depth > limit)
                return true;
            node = child;
            continue;
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == top)
            return false;
        node = node.next_sibling();
    }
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
    impl_->childIndex.Invalidate();
}

void XmlDocument::LoadFromFile(const std::string& fileName) {
    std::string content = ReadWholeFile(fileName);
    ParseXml(impl_->tree, content, pugi::encoding_auto, "\"" + fileName + "\"");
    impl_->childIndex.Invalidate();
}

void XmlDocument::LoadFromXML(const std::string& text) {
    // Text is UTF-8 whatever its declaration says: it was decoded already.
    ParseXml(impl_->tree, text, pugi::encoding_utf8, "XML text");
    impl_->childIndex.Invalidate();
}

unsigned XmlDocument::FormatFlags(pugi::xml_node_struct* top) const {
    // The declaration is a node of the tree: pugixml must not invent one.
    unsigned flags = pugi::format_no_declaration;
    return flags | (autoIndent_ && !NestsDeeperThan(pugi::xml_node(top), kMaxIndentedDepth)
                        ? pugi::format_indent
                        : pugi::format_raw);
}

std::string XmlDocument::SaveToXML() {
    StringWriter writer;
    impl_->tree.save(writer, indent_.c_str(), FormatFlags(impl_->tree.internal_object()),
                     pugi::encoding_utf8);
    return std::move(writer.text);
}

void XmlDocument::SaveToFile(const std::string& fileName) {
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    unsigned flags = FormatFlags(impl_->tree.internal_object());
    std::string declared = Lowered(DeclarationValue("encoding"));
    if (declared == "iso-8859-1" || declared == "latin1") {
        encoding = pugi::encoding_latin1;
    } else if (declared == "utf-16") {
        encoding = pugi::encoding_utf16;
        flags |= pugi::format_write_bom;
    }
    StringWriter writer;
    impl_->tree.save(writer, indent_.c_str(), flags, encoding);
    WriteFileAtomically(fileName, writer.text);
}

std::string XmlDocument::DeclarationValue(const std::string& name) {
    return Declaration().AttributeNamed(name).Text();
}

void XmlDocument::SetDeclarationValue(const std::string& name, const std::string& value) {
    xmlchars::RequireXmlText(value, "The declaration's " + name);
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
