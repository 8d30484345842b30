#include "Commands.h"

#include "CommandLine.h"
#include "Failure.h"
#include "Files.h"
#include "Output.h"
#include <treskel/Treskel.h>

#include <string>
#include <vector>

namespace treskel::cli {
namespace {

struct Resolved {
    std::string path; // expanded once, absolute
    XmlNode node;
};

// Expands the path once (moving the context when it carries "//") and finds its node without
// creating anything. Every later step works on the expanded path, which expands to itself, so
// the context moves once per command, as in the library's own operations.
Resolved Resolve(TTreskel& document, const std::string& path, ExitStatus status) {
    std::string expanded = document.ExpandPath(path);
    // A parent step above the root leaves the path without its "/"; the lookup reads it from
    // the document node all the same, and so do the later steps.
    if (expanded.empty() || expanded.front() != '/')
        expanded = "/" + expanded;
    XmlNode node;
    try {
        node = document.FindNode(expanded);
    } catch (const LookupError&) {
        // With RaiseErrors on a path that does not resolve throws; it is reported below.
    } catch (const Exception& error) {
        throw Failure(StatusOf(error), Describe(error));
    }
    if (!node) {
        std::string message = "\"" + OneLine(path) + "\" does not resolve";
        if (expanded != path)
            message += " (it expands to \"" + OneLine(expanded) + "\")";
        throw Failure(status, message);
    }
    return {expanded, node};
}

// Runs an edit of the library; what it throws is a Failure with the status of its type.
template <class Edit> void Refusable(Edit&& edit) {
    try {
        edit();
    } catch (const std::exception& error) {
        throw Failure(StatusOf(error), Describe(error));
    }
}

// Runs an edit that writes to paths (set, empty, paste) creating what is missing unless the
// request says --no-create; the next command (a script's next line) creates again.
template <class Edit> void Writing(TTreskel& document, const Request& request, Edit&& edit) {
    struct CreateAgain {
        TTreskel& document;
        ~CreateAgain() { document.SetCreateMissing(true); }
    };
    const CreateAgain createAgain{document};
    document.SetCreateMissing(!request.noCreate);
    Refusable(edit);
}

} // namespace

void ExecuteGet(TTreskel& document, const Request& request, std::ostream& out) {
    // Every path is read before anything is printed, so a failure prints nothing.
    std::vector<std::string> values;
    for (const std::string& path : request.paths)
        values.push_back(document.GetValueStr(Resolve(document, path, kNotResolved).path));
    for (const std::string& value : values)
        out << value << '\n';
}

void ExecutePath(TTreskel& document, const Request& request, std::ostream& out) {
    Resolved target = Resolve(document, request.path, kNotResolved);
    // GetNodePath shortens paths under the context; expanding undoes that.
    out << document.ExpandPath(document.GetNodePath(target.node)) << '\n';
}

void ExecuteLs(TTreskel& document, const Request& request, std::ostream& out) {
    PrintList(*document.GetNodeList(Resolve(document, request.path, kNotResolved).path),
              request.itemPaths, out);
}

void ExecuteTree(TTreskel& document, const Request& request, std::ostream& out) {
    PrintTree(document, Resolve(document, request.path, kNotResolved).path, out);
}

void ExecuteXml(TTreskel& document, const Request& request, std::ostream& out) {
    std::string xml = document.GetNodeXML(Resolve(document, request.path, kNotResolved).path);
    out << xml;
    if (!xml.empty() && xml.back() != '\n')
        out << '\n';
}

void ExecuteSet(TTreskel& document, const Request& request, std::ostream&) {
    Writing(document, request, [&] {
        for (const auto& [path, value] : request.assignments)
            document.SetValue(path, value);
    });
}

void ExecuteRm(TTreskel& document, const Request& request, std::ostream&) {
    Resolved target = Resolve(document, request.path, kRefused);
    switch (target.node.Kind()) {
    case kDocumentNode:
        throw Failure(kRefused, "the document node cannot be removed; use empty");
    case kAttributeNode:
        // EraseNode leaves attributes alone; the attribute is removed from its element here.
        Refusable([&] {
            document.ClearNodeLists();
            target.node.OwnerElement().SetAttribute(target.node.Name(), Variant::Null());
        });
        break;
    default:
        Refusable([&] { document.EraseNode(target.path); });
    }
}

void ExecuteEmpty(TTreskel& document, const Request& request, std::ostream&) {
    Writing(document, request, [&] { document.SetNodeEmpty(request.path); });
}

void ExecutePaste(TTreskel& document, const Request& request, std::ostream&) {
    // "-" reads standard input, which only the command line may ask for.
    const std::string text = request.text == "-" ? ReadText("-") : request.text;
    Writing(document, request, [&] { document.PasteXML(request.path, text); });
}

void Execute(TTreskel& document, const Request& request, std::ostream& out) {
    const CommandInfo& info = InfoOf(request.command);
    if (!info.execute)
        throw Failure(kUsage, std::string(info.name) + " cannot be nested");
    info.execute(document, request, out);
}

} // namespace treskel::cli
