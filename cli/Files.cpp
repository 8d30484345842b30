// SPDX-License-Identifier: MIT
#include "Files.h"

#include "Failure.h"
#include "Output.h"
#include <treskel/Treskel.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace treskel::cli {

// Carries text between the document and files or the standard streams, and tells whether a command
// changed the document. The name "-" stands for standard input when reading and for the stream
// passed in when writing. Library exceptions from a load or a file save become a Failure with
// kFileError. EditRecord takes its baseline in BeforeEdit, which must run ahead of the first edit
// for Changed to compare with the right state.
std::string ShownName(const std::string& name) {
    return name == "-" ? "<stdin>" : name;
}

namespace {

std::string ReadStream(std::istream& in, const std::string& shownName) {
    std::ostringstream text;
    // Empty input sets failbit on text alone and str() then gives an empty string, so an empty
    // file is no error here.
    text << in.rdbuf();
    if (in.bad())
        throw Exception("Cannot read " + shownName);
    return text.str();
}

} // namespace

std::string ReadText(const std::string& name) {
    try {
        if (name == "-")
            return ReadStream(std::cin, "standard input");
        // On some platforms a directory opens and fails only when read, so it is turned away
        // first; a missing name gives false here and fails at the open below.
        if (std::filesystem::is_directory(name))
            throw Exception("Cannot read \"" + name + "\": " + std::strerror(EISDIR));
        std::ifstream file(name, std::ios::binary);
        if (!file)
            throw Exception("Cannot open \"" + name + "\": " + std::strerror(errno));
        return ReadStream(file, "\"" + name + "\"");
    } catch (const Exception& error) {
        throw Failure(kFileError, Describe(error));
    }
}

void LoadDocument(TTreskel& document, const std::string& name) {
    if (name == "-") {
        std::string text = ReadText(name);
        try {
            document.LoadFromXML(text);
        } catch (const Exception& error) {
            throw Failure(kFileError, Describe(error));
        }
        return;
    }
    try {
        document.LoadFromFileAtomically(name);
    } catch (const Exception& error) {
        throw Failure(kFileError, Describe(error));
    }
}

void EditRecord::BeforeEdit(TTreskel& document) {
    // Later calls keep the first baseline, so Changed judges all the edits together.
    if (edited_)
        return;
    edited_ = true;
    changeCount_ = document.Document().ChangeCount();
    // A document as it was loaded (as it is unless a command before changed it) compares with
    // its own text; any other is kept as text to compare with.
    if (!document.Document().SavesAsLoaded())
        before_ = document.Document().SaveToXML();
}

bool EditRecord::Changed(TTreskel& document) const {
    // The count tells cheaply when nothing was touched; the text, when something was but is as
    // it was.
    if (!edited_ || document.Document().ChangeCount() == changeCount_)
        return false;
    // Without before_ the document started as loaded, so saving as loaded again means unchanged: a
    // value set from 1 to 2 and back to 1 gives false.
    return before_ ? document.Document().SaveToXML() != *before_
                   : !document.Document().SavesAsLoaded();
}

void CheckWritable(TTreskel& document) {
    if (!document.Document().DocumentElement())
        throw Failure(kRefused, "the document would have no root element, and without one it "
                                "is not XML; nothing was written");
}

void WriteDocument(TTreskel& document, const std::string& name, std::ostream& out) {
    // Checked ahead of both branches, so a document without a root sends nothing to out either.
    CheckWritable(document);
    if (name == "-") {
        out << document.Document().SaveToXML();
        return;
    }
    try {
        document.SaveToFile(name);
    } catch (const Exception& error) {
        throw Failure(kFileError, Describe(error));
    }
}

} // namespace treskel::cli
