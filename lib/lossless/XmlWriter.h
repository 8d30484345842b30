// SPDX-License-Identifier: MIT
#pragma once

// Writes a tree as XML text. Elements that hold only elements and other markup are indented;
// an element with text or CDATA among its children (a text element or mixed content), or under
// xml:space="preserve", is written exactly as it stands, so that a save and a reload give back
// the same tree.

#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Where the text goes: handed to a sink in blocks, so that a large document streams into a file
// without ever being held whole. Short text is copied into a buffer; long text that lasts until
// the next flush (the source a document was loaded from) is handed on where it stands. The sink
// gets the blocks of a flush together, in order, to write them at once.
class XmlOutput {
public:
    using Blocks = std::span<const std::string_view>;
    using Sink = std::function<void(Blocks)>;

    explicit XmlOutput(Sink sink) : sink_(std::move(sink)), buffer_(new char[kCapacity]) {}
    // Appends everything to text.
    explicit XmlOutput(std::string& text)
        : XmlOutput([&text](Blocks blocks) {
              for (std::string_view block : blocks)
                  text.append(block);
          }) {}

    void Append(std::string_view text) {
        if (text.empty())
            return; // an empty view may point nowhere
        if (text.size() <= kCapacity - used_) {
            std::memcpy(buffer_.get() + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            // Handed on with what came before it while it is still there.
            EndSegment();
            blocks_.push_back(text);
            Flush();
        }
    }
    void Append(char c) {
        if (used_ == kCapacity)
            Flush();
        buffer_[used_++] = c;
    }
    // Text that stays as it is until the output is flushed.
    void AppendLasting(std::string_view text) {
        if (text.size() < kCopiedBelow) {
            Append(text);
            return;
        }
        EndSegment();
        blocks_.push_back(text);
        if (blocks_.size() >= kMaxBlocks)
            Flush();
    }
    void Flush() {
        EndSegment();
        if (!blocks_.empty())
            sink_(blocks_);
        blocks_.clear();
        used_ = 0;
        segment_ = 0;
    }

private:
    // What the buffer took since the last block becomes a block.
    void EndSegment() {
        if (used_ > segment_)
            blocks_.emplace_back(buffer_.get() + segment_, used_ - segment_);
        segment_ = used_;
    }

    static constexpr std::size_t kCapacity = 1 << 16;
    static constexpr std::size_t kCopiedBelow = 1 << 12; // shorter lasting text is copied
    static constexpr std::size_t kMaxBlocks = 512;
    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::size_t segment_ = 0; // where the buffered text that is no block yet starts
    std::vector<std::string_view> blocks_;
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
