// SPDX-License-Identifier: MIT
// The document's lifecycle: construction, reset, load and save.

#include "api/NodeListCache.h"
#include "api/Policy.h"
#include "io/AtomicFile.h"
#include <treskel/Treskel.h>

#include <sys/stat.h>

namespace treskel {
namespace {

// Any failure of stat, not just a missing file, counts as no file.
bool FileExists(const std::string& fileName) {
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Skips blanks and control bytes, so "\n <a/>" gives true; an empty or blank string gives false.
bool LooksLikeXmlText(const std::string& source) {
    for (char c : source) {
        if (static_cast<unsigned char>(c) > 32)
            return c == '<';
    }
    return false;
}

} // namespace

TTreskel::TTreskel() : FDocument(std::make_unique<XmlDocument>()) {
    Clear();
}

std::unique_ptr<TTreskel> TTreskel::CreateFrom(const std::string& source) {
    auto treskel = std::make_unique<TTreskel>();
    if (LooksLikeXmlText(source))
        treskel->LoadFromXML(source);
    else if (FileExists(source))
        treskel->LoadFromFile(source);
    // A source that is neither leaves the fresh document that the constructor's Clear set up.
    return treskel;
}

TTreskel::~TTreskel() {
    ClearNodeLists();
}

// Frees the node lists outright, retired ones included, so list pointers handed out earlier are
// invalid after a clear or a successful load.
void TTreskel::ResetState() {
    ClearNodeLists();
    FCurrentPath.clear();
    FDocument->SetAutoIndent(true);
    FDocument->SetNodeIndentStr("\t");
}

void TTreskel::Clear() {
    FDocument->Clear();
    ResetState();
    FDocument->SetStandalone("yes");
    FDocument->SetVersion("1.0");
    FDocument->SetEncoding("UTF-8");
}

// The document is cleared before the file is read, so a failed load leaves it empty, even when the
// error is dropped.
void TTreskel::LoadFromFile(const std::string& fileName) {
    Clear();
    guard::Switched(FRaiseErrors, [&] { LoadFromFileAtomically(fileName); });
}

// Throws on failure whatever FRaiseErrors says; the switch is applied by LoadFromFile.
void TTreskel::LoadFromFileAtomically(const std::string& fileName, const LoadProgress& progress) {
    try {
        // Replaces the content only when the file parsed.
        FDocument->LoadFromFile(fileName, progress);
    } catch (const FileReadError&) {
        // Asked only once the file could not be read, so that a load asks nothing more of the
        // system than the reading needs.
        struct stat info {};
        if (::stat(fileName.c_str(), &info) != 0)
            throw Exception("File \"" + fileName + "\" not exists.");
        if (S_ISDIR(info.st_mode))
            throw Exception("\"" + fileName + "\" is a directory, not a file.");
        throw;
    }
    // Reached only after a successful load, so a failed one keeps the current path, the indent
    // settings and the node lists.
    ResetState();
}

void TTreskel::TakeLoadedDocument(XmlDocument& loaded) {
    FDocument->ReplaceWith(loaded);
    ResetState();
}

// Not under the guard: a parse error reaches the caller even while errors are not raised.
void TTreskel::LoadFromXML(const std::string& text) {
    Clear();
    FDocument->LoadFromXML(text);
}

void TTreskel::SaveToFile(const std::string& fileName) {
    FDocument->SaveToFile(fileName);
}

// Lists are retired rather than freed, so a walk under way keeps its list object across the undo.
void TTreskel::Undo(XmlEditStep& step) {
    RetireNodeLists();
    FDocument->Undo(step);
}

void TTreskel::Redo(XmlEditStep& step) {
    RetireNodeLists();
    FDocument->Redo(step);
}

} // namespace treskel
