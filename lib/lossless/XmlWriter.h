#pragma once

// Writes a tree as XML text. Elements that hold only elements and other markup are indented;
// an element with text or CDATA among its children (a text element or mixed content), or under
// xml:space="preserve", is written exactly as it stands, so that a save and a reload give back
// the same tree.

#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace treskel {

struct XmlWriteOptions {
    bool indent = true;
    std::string indentText = "\t";
    // Each line break, in layout and in text, is written as lineEnd, and the lines a node's
    // layout starts are indented by baseIndent before its own indentation.
    std::string lineEnd = "\n";
    std::string baseIndent;
    // Where the children of a document node end, when not at its last.
    pugi::xml_node end;
    // Levels nested deeper than this are written without indentation, which would otherwise
    // grow with the square of the depth.
    int maxIndentedDepth = 1000;
};

// Where the text goes: collected in a buffer and handed to a sink a block at a time, so that a
// large document streams into a file without ever being held whole.
class XmlOutput {
public:
    using Sink = std::function<void(std::string_view)>;

    explicit XmlOutput(Sink sink) : sink_(std::move(sink)), buffer_(new char[kCapacity]) {}

    void Append(std::string_view text) {
        if (text.empty())
            return; // an empty view may point nowhere
        if (text.size() <= kCapacity - used_) {
            std::memcpy(buffer_.get() + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            Flush();
            sink_(text);
        }
    }
    void Append(char c) {
        if (used_ == kCapacity)
            Flush();
        buffer_[used_++] = c;
    }
    void Flush() {
        if (used_ > 0)
            sink_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kCapacity = 1 << 16;
    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Writes top (a document node writes all of its children, each on a line of its own) to out,
// and flushes it. A node other than the document is written without a line break after it.
void WriteXml(pugi::xml_node top, const XmlWriteOptions& options, XmlOutput& out);

// Writes one node as WriteXml does, without flushing, for a writer that writes the rest.
void WriteXmlNode(pugi::xml_node node, const XmlWriteOptions& options, XmlOutput& out);

// Text and attribute values with the references they need; in text a line feed becomes lineEnd.
void AppendEscapedText(XmlOutput& out, const char* text, std::string_view lineEnd);
// quote is the quote character that delimits the value: only it is escaped of the two.
void AppendEscapedAttribute(XmlOutput& out, const char* value, char quote);

// The same, as a string.
std::string WriteXmlText(pugi::xml_node top, const XmlWriteOptions& options);

} // namespace treskel
