#include "AtomicFile.h"
#include "XmlChars.h"
#include "XmlDomImpl.h"
#include "XmlWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace treskel {
namespace {

// The pseudo-attributes of the declaration, in the order XML requires.
constexpr std::array<const char*, 3> kDeclarationOrder = {"version", "encoding", "standalone"};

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

XmlWriteOptions XmlDocument::WriteOptions() const {
    XmlWriteOptions options;
    options.indent = autoIndent_;
    options.indentText = indent_;
    return options;
}

std::string XmlDocument::SaveToXML() {
    std::string text;
    WriteXml(impl_->tree, WriteOptions(), text);
    return text;
}

void XmlDocument::SaveToFile(const std::string& fileName) {
    WriteFileAtomically(fileName, SaveToXML());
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
