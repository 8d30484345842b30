// SPDX-License-Identifier: MIT
#pragma once

// Reading and writing what the command line names: files, or the standard streams for "-".

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

// How a file argument is named in messages: "<stdin>" for "-".
std::string ShownName(const std::string& name);

// The whole text of the file, or of standard input for "-". A Failure (file) when it cannot
// be read.
std::string ReadText(const std::string& name);

// Loads the document from the file, or from standard input for "-". A Failure (file), with
// line and column for text that does not parse, leaves the document as it was.
void LoadDocument(TTreskel& document, const std::string& name);

// What a document was before the first of a command's edits, to tell afterwards whether they
// changed it: an edit may write what is there already, or a later one undo an earlier one.
class EditRecord {
public:
    // Before each command that may edit the document.
    void BeforeEdit(TTreskel& document);
    bool Edited() const { return edited_; }
    // Whether the document is not what it was before the first edit.
    bool Changed(TTreskel& document) const;

private:
    bool edited_ = false;
    std::uint64_t changeCount_ = 0;
    // The text before the first edit, when it was not the text the document was loaded from.
    std::optional<std::string> before_;
};

// A Failure (refused) for a document that cannot be written: one without a root element.
void CheckWritable(TTreskel& document);

// Writes the document to the file as the library saves it (a regular file is replaced only once
// the new content is complete; a device is written into), or to out for "-". A Failure (file)
// when the file cannot be written, past a file-size limit too; CheckWritable's before.
void WriteDocument(TTreskel& document, const std::string& name, std::ostream& out);

} // namespace treskel::cli
