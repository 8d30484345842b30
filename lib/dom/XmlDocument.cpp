// SPDX-License-Identifier: MIT
#include "dom/XmlDomImpl.h"
#include "dom/XmlNamespaces.h"
#include "io/AtomicFile.h"
#include "lossless/XmlSourceWriter.h"
#include "lossless/XmlWriter.h"
#include "text/XmlChars.h"
#include "text/XmlEncoding.h"

#include <algorithm>
#include <array>
#include <cstring>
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
void RequireWritableMarkup(pugi::xml_node top, const pugi::xml_node_struct* end,
                           encoding::Encoder& encoder, const std::string& label) {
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
    auto check = [&](pugi::xml_node node) {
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
    };
    // What is put aside is not written.
    for (pugi::xml_node child = top.first_child(); child && child.internal_object() != end;
         child = child.next_sibling()) {
        check(child);
        ForEachNodeBelow(child, check);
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
    impl_->source = {};
    impl_->fileEncoding = {};
    impl_->NewContent();
}

void XmlDocument::LoadFromFile(const std::string& fileName, const LoadProgress& progress) {
    // Reading is the first fifth of the work reported, the checks of the text the rest.
    constexpr double kRead = 0.2;
    SourceText source;
    bool opened = false;
    source.bytes = ReadFileBytes(fileName, [&](std::string_view read, std::size_t total) {
        if (!opened) {
            // A device or a binary file whose first bytes are no XML is not read to its end
            // (/dev/zero has none); the parse of what was read words the fault.
            const encoding::Opening opening = encoding::ReadOpening(read);
            if (opening == encoding::Opening::kNotXml)
                return false;
            opened = opening == encoding::Opening::kMayBeXml;
        }
        const double part =
            total ? static_cast<double>(read.size()) / static_cast<double>(total) : 1;
        if (progress && !progress(kRead * part))
            throw LoadCancelled();
        return true;
    });
    encoding::FileEncoding found;
    const std::string origin = "\"" + fileName + "\"";
    try {
        // UTF-8 now, whatever the declaration says: a view of the file's bytes or of the
        // converted text.
        const std::string_view text =
            encoding::DecodeXml(source.bytes.View(), source.converted, found);
        if (text.data() >= source.bytes.data.get() &&
            text.data() <= source.bytes.data.get() + source.bytes.size)
            source.skipped = static_cast<std::size_t>(text.data() - source.bytes.data.get());
        else
            source.bytes = {};
    } catch (const Exception& error) {
        throw Exception("Cannot parse " + origin + ": " + error.what());
    }
    ScanProgress scanned;
    if (progress)
        scanned = [&](std::size_t done, std::size_t total) {
            // The end of the checks is told as 1 exactly, whatever the rounding on the way.
            return progress(done >= total ? 1.0
                                          : kRead + (1 - kRead) * static_cast<double>(done) /
                                                        static_cast<double>(total));
        };
    impl_->Load(std::move(source), origin, scanned);
    impl_->fileEncoding = std::move(found);
}

void XmlDocument::LoadFromXML(const std::string& text) {
    LoadFromXML(text, XmlNode());
}

void XmlDocument::LoadFromXML(const std::string& text, const XmlNode& scope) {
    // Text is UTF-8 whatever its declaration says: it was decoded already.
    SourceText source;
    source.converted = text;
    xmlns::NamespaceBindings outer;
    if (scope.Kind() == kElementNode)
        outer = xmlns::DeclarationsInScope(pugi::xml_node(scope.node_));
    impl_->Load(std::move(source), "XML text", {}, outer);
    impl_->fileEncoding = {};
}

void XmlDocument::TakeContentOf(XmlDocument& other) {
    if (&other == this)
        return;
    // The new content is swapped in as a redo swaps it in: while a step records, the content
    // replaced is kept in the step, whole; otherwise it is freed here, its tree before its text.
    auto swapped = std::make_shared<SwappedContent>();
    swapped->tree = std::move(other.impl_->tree);
    swapped->source = std::move(other.impl_->source);
    swapped->aside = other.impl_->aside;
    impl_->Perform({.kind = EditRecord::Kind::kSwap, .swapped = std::move(swapped)});
    other.Clear();
}

void XmlDocument::ReplaceWith(XmlDocument& other) {
    if (&other == this)
        return;
    impl_->tree = std::move(other.impl_->tree); // the old tree goes before the text it pointed into
    impl_->source = std::move(other.impl_->source);
    impl_->fileEncoding = std::move(other.impl_->fileEncoding);
    impl_->NewContent(other.impl_->aside);
    other.Clear();
}

void XmlDocument::Impl::Load(SourceText loaded, const std::string& origin,
                             const ScanProgress& progress, const xmlns::NamespaceBindings& outer) {
    pugi::xml_document parsedTree;
    ParsedText parsedText;
    ParseXml(parsedTree, parsedText, loaded.Text(), origin, false, progress, outer);
    tree = std::move(parsedTree); // the old tree goes before the text it pointed into
    source = XmlSource(std::move(loaded), std::move(parsedText));
    NewContent();
}

std::string XmlDocument::FileEncodingName() const {
    return impl_->fileEncoding.name;
}

bool XmlDocument::FileHasByteOrderMark() const {
    return impl_->fileEncoding.byteOrderMark;
}

std::size_t XmlDocument::KeptEntityReferences() const {
    return impl_->source.HasText() ? impl_->source.Parsed().keptReferences : 0;
}

std::string XmlDocument::LineEnds() const {
    if (!impl_->source.HasText())
        return "LF";
    const SourceLayout& layout = impl_->source.Layout();
    if (layout.compact)
        return "none";
    return layout.lineEnd == "\r\n" ? "CRLF" : "LF";
}

std::optional<XmlDocument::SourcePlace> XmlDocument::PlaceInSource(const XmlNode& node) const {
    const XmlSource& source = impl_->source;
    if (!node || node.document_ != this || !source.HasText() || node.Kind() == kDocumentNode)
        return std::nullopt;
    const pugi::xml_node tree(node.node_);
    const std::optional<std::size_t> start =
        node.attribute_ ? source.NameStart(tree, pugi::xml_attribute(node.attribute_))
                        : source.Start(tree);
    if (!start)
        return std::nullopt;
    const xmlchars::TextPosition at = source.PositionOf(*start);
    const std::string_view indentation = source.IndentationAt(*start);
    const bool alone = indentation.size() + 1 == at.column;
    return SourcePlace{at.line, at.column, alone ? std::string(indentation) : std::string()};
}

std::uint64_t XmlDocument::ChangeCount() const {
    return impl_->changes;
}

bool XmlDocument::SavesAsLoaded() {
    const XmlSource& source = impl_->source;
    if (!source.HasText())
        return false;
    if (!source.Edited())
        return true; // written as the text itself
    // Each block the writer hands on is compared with the text where it would stand (a block
    // copied from there is that text), until one differs.
    const std::string_view loaded = source.Text();
    std::size_t at = 0;
    bool same = true;
    XmlOutput out([&](XmlOutput::Blocks blocks) {
        for (std::string_view block : blocks) {
            if (!same)
                return;
            same = block.size() <= loaded.size() - at &&
                   (block.data() == loaded.data() + at || block == loaded.substr(at, block.size()));
            at += block.size();
        }
    });
    Write(out);
    return same && at == loaded.size();
}

XmlWriteOptions XmlDocument::WriteOptions() const {
    XmlWriteOptions options;
    options.indent = autoIndent_;
    options.indentText = indent_;
    return options;
}

void XmlDocument::Write(XmlOutput& out) {
    // The document's children end where what is put aside starts.
    const pugi::xml_node end(impl_->aside);
    if (impl_->source.HasText()) {
        WriteSourceDocument(impl_->source, impl_->tree, out, end);
    } else {
        XmlWriteOptions options = WriteOptions();
        options.end = end;
        WriteXml(impl_->tree, options, out);
    }
}

std::string XmlDocument::SaveToXML() {
    std::string text;
    XmlOutput out(text);
    Write(out);
    return text;
}

void XmlDocument::SaveToFile(const std::string& fileName) {
    if (!DocumentElement())
        throw Exception("Cannot write \"" + fileName +
                        "\": the document has no root element, and without one it is not XML");
    const std::string declared = DeclarationValue("encoding");
    encoding::FileEncoding target;
    std::string encoded; // the whole text, for an encoding other than UTF-8
    try {
        target = encoding::EncodingToSave(declared, impl_->fileEncoding);
        if (!target.IsUtf8()) {
            encoding::Encoder encoder(target);
            RequireWritableMarkup(impl_->tree, impl_->aside, encoder,
                                  declared.empty() ? target.name : declared);
            encoded = encoder.Encode(SaveToXML());
        }
    } catch (const Exception& error) {
        throw Exception("Cannot write \"" + fileName + "\": " + error.what());
    }
    AtomicFileWriter file(fileName);
    if (target.IsUtf8()) {
        // The tree is UTF-8 already: it streams into the file as it is written, each flush of
        // the output one gathered write.
        XmlOutput out([&](XmlOutput::Blocks blocks) { file.Write(blocks); });
        if (target.byteOrderMark)
            out.Append("\xEF\xBB\xBF");
        Write(out);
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
    pugi::xml_node declaration = impl_->tree.first_child();
    if (!declaration || declaration.type() != pugi::node_declaration) {
        declaration = impl_->Add(impl_->tree, {}, pugi::node_declaration, [](pugi::xml_node added) {
            added.set_name("xml");
            // A declaration without its version does not load again.
            added.append_attribute("version").set_value("1.0");
        });
    }
    pugi::xml_attribute existing = declaration.attribute(name.c_str());
    if (existing && value == existing.value())
        return;
    // A new pseudo-attribute goes before the first one that comes after it in XML's order.
    auto rank = [](const char* attributeName) {
        auto found =
            std::find_if(kDeclarationOrder.begin(), kDeclarationOrder.end(),
                         [&](const char* known) { return std::strcmp(known, attributeName) == 0; });
        return found - kDeclarationOrder.begin();
    };
    pugi::xml_attribute after = declaration.last_attribute();
    while (after && rank(after.name()) > rank(name.c_str()))
        after = after.previous_attribute();
    impl_->SetAttribute(declaration, name, value, after);
}

} // namespace treskel
