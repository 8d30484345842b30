// SPDX-License-Identifier: MIT
#include "Commands.h"

#include "CommandLine.h"
#include "Failure.h"
#include "Files.h"
#include "Output.h"
#include <treskel/Treskel.h>

#include <optional>
#include <string>
#include <utility>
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
    } catch (const Failure&) {
        throw;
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

// Every node the path matches, each with its own absolute path; a Failure with status when
// there is none. An edit of one match through its path is exactly the edit the command makes
// without --all.
struct Match {
    std::string path;
    XmlNode node;
};

std::vector<Match> ResolveEvery(TTreskel& document, const std::string& path, ExitStatus status) {
    const std::string expanded = document.ExpandPath(path);
    std::vector<XmlNode> nodes;
    try {
        nodes = document.SelectNodes(expanded);
    } catch (const Exception& error) {
        throw Failure(StatusOf(error), Describe(error));
    }
    if (nodes.empty()) {
        std::string message = "\"" + OneLine(path) + "\" matches nothing";
        if (expanded != path)
            message += " (it expands to \"" + OneLine(expanded) + "\")";
        throw Failure(status, message);
    }
    std::vector<Match> matches;
    matches.reserve(nodes.size());
    for (const XmlNode& node : nodes)
        matches.push_back({document.ExpandPath(document.GetNodePath(node)), node});
    return matches;
}

// The paths an edit applies to: the path itself, or with --all the path of every match (an
// absolute path without "//", so that expanding it again changes nothing).
std::vector<std::string> EditedPaths(TTreskel& document, const Request& request,
                                     const std::string& path) {
    if (!request.all)
        return {path};
    std::vector<std::string> paths;
    for (const Match& match : ResolveEvery(document, path, kNotResolved))
        paths.push_back(match.path);
    return paths;
}

// Where insert, mv and cp put their node: as the last child, unless --before or --after.
TTreskelPlace PlaceOf(const Request& request) {
    return request.before  ? TTreskelPlace::Before
           : request.after ? TTreskelPlace::After
                           : TTreskelPlace::Inside;
}

ListFormat FormatOf(const Request& request) {
    return request.json ? ListFormat::Json : request.nul ? ListFormat::Nul : ListFormat::Lines;
}

} // namespace

void ExecuteGet(TTreskel& document, const Request& request, std::ostream& out) {
    // Every path is read before anything is printed, so a failure prints nothing. A node that
    // holds no value (an element without text: empty, or holding elements) reads as "", in JSON
    // as null.
    std::vector<std::optional<std::string>> values;
    auto add = [&](const XmlNode& node) {
        values.push_back(document.NodeHasValue(node) ? std::optional(node.Text()) : std::nullopt);
    };
    for (const std::string& path : request.paths) {
        if (!request.all) {
            const Resolved target = Resolve(document, path, kNotResolved);
            // The value as the library reads it through the path, which may differ from the
            // node's own text (a declared default).
            if (document.NodeHasValue(target.node))
                values.push_back(document.GetValueStr(target.path));
            else
                values.push_back(std::nullopt);
            continue;
        }
        for (const Match& match : ResolveEvery(document, path, kNotResolved))
            add(match.node);
    }
    switch (FormatOf(request)) {
    case ListFormat::Json:
        out << '[';
        for (std::size_t i = 0; i < values.size(); ++i)
            out << (i == 0 ? "" : ",") << (values[i] ? JsonString(*values[i]) : "null");
        out << "]\n";
        break;
    case ListFormat::Nul:
        for (const auto& value : values)
            out << value.value_or("") << '\0';
        break;
    case ListFormat::Lines:
        for (const auto& value : values)
            out << value.value_or("") << '\n';
    }
}

void ExecutePath(TTreskel& document, const Request& request, std::ostream& out) {
    Resolved target = Resolve(document, request.path, kNotResolved);
    // GetNodePath shortens paths under the context; expanding undoes that.
    out << document.ExpandPath(document.GetNodePath(target.node)) << '\n';
}

void ExecuteLs(TTreskel& document, const Request& request, std::ostream& out) {
    PrintList(document, *document.GetNodeList(Resolve(document, request.path, kNotResolved).path),
              request.itemPaths, FormatOf(request), out);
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
        for (const auto& [path, value] : request.assignments) {
            for (const std::string& target : EditedPaths(document, request, path))
                document.SetValue(target, value);
        }
    });
}

void ExecuteRm(TTreskel& document, const Request& request, std::ostream&) {
    std::vector<Match> targets;
    if (request.all) {
        targets = ResolveEvery(document, request.path, kNotResolved);
    } else {
        Resolved target = Resolve(document, request.path, kNotResolved);
        targets.push_back({std::move(target.path), target.node});
    }
    // A default the document type declares and the element does not write reads as a value,
    // but there is nothing to remove: as for an attribute the element lacks, the path fails.
    std::erase_if(targets, [](const Match& target) { return target.node.IsDefault(); });
    if (targets.empty())
        throw Failure(kNotResolved, "\"" + OneLine(request.path) +
                                        "\" is not written in the file: it reads as the default "
                                        "that the document type declares, which cannot be removed");
    // The last match first: removing an element shifts the indexes of the namesakes after it.
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
        const XmlNode node = document.FindNode(target->path);
        switch (node.Kind()) {
        case kDocumentNode:
            throw Failure(kRefused, "the document node cannot be removed; use empty");
        case kAttributeNode:
            // EraseNode leaves attributes alone; the attribute is removed from its element here.
            Refusable([&] {
                document.ClearNodeLists();
                node.OwnerElement().SetAttribute(node.Name(), Variant::Null());
            });
            break;
        default:
            Refusable([&] { document.EraseNode(target->path); });
        }
    }
}

void ExecuteEmpty(TTreskel& document, const Request& request, std::ostream&) {
    Writing(document, request, [&] {
        for (const std::string& target : EditedPaths(document, request, request.path))
            document.SetNodeEmpty(target);
    });
}

void ExecutePaste(TTreskel& document, const Request& request, std::ostream&) {
    Writing(document, request, [&] {
        for (const std::string& target : EditedPaths(document, request, request.path))
            document.PasteXML(target, request.text);
    });
}

void ExecuteInsert(TTreskel& document, const Request& request, std::ostream&) {
    const Resolved target = Resolve(document, request.path, kNotResolved);
    Refusable([&] {
        if (request.comment)
            document.InsertComment(target.path, PlaceOf(request), request.text);
        else
            document.InsertElement(target.path, PlaceOf(request), request.name);
    });
}

void ExecuteRename(TTreskel& document, const Request& request, std::ostream&) {
    const Resolved target = Resolve(document, request.path, kNotResolved);
    Refusable([&] { document.RenameNode(target.path, request.name); });
}

void ExecuteMv(TTreskel& document, const Request& request, std::ostream&) {
    const Resolved node = Resolve(document, request.path, kNotResolved);
    const Resolved target = Resolve(document, request.target, kNotResolved);
    Refusable([&] { document.MoveNode(node.path, target.path, PlaceOf(request)); });
}

void ExecuteCp(TTreskel& document, const Request& request, std::ostream&) {
    const Resolved node = Resolve(document, request.path, kNotResolved);
    const Resolved target = Resolve(document, request.target, kNotResolved);
    Refusable([&] { document.CopyNode(node.path, target.path, PlaceOf(request)); });
}

void ExecuteNew(TTreskel& document, const Request& request, std::ostream&) {
    document.Clear();
    Refusable([&] { document.InsertElement("/", TTreskelPlace::Inside, request.name); });
}

void Execute(TTreskel& document, const Request& request, std::ostream& out) {
    const CommandInfo& info = InfoOf(request.command);
    if (!info.execute)
        throw Failure(kUsage, std::string(info.name) + " cannot be nested");
    info.execute(document, request, out);
}

} // namespace treskel::cli
