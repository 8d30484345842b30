// SPDX-License-Identifier: MIT
// Sequences of operations chosen by the input, on paths built from the sample document's names
// and from raw input text, with errors raised and dropped, some of them in steps that are undone
// and redone. Undoing a step must give back the document's text as it was before the step,
// redoing it the text after it. After all of them every node's path must lead back to it, a save
// and a reload must keep the tree, and every node no edit touched must be written exactly as it
// was read.

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using treskel::Exception;
using treskel::TTreskel;
using treskel::Variant;
using treskel::XmlNode;
using treskel::fuzz::Require;

namespace {

const char* const kSample = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Family>
	<Father>Orvald</Father>
	<Mother>Sunnet</Mother>
	<My Name="Mouse" Age="25">
		<Wife Age="23">Cat</Wife>
		<Child Age="1">Mouse II</Child>
		<!-- a comment -->
		<Child Age="15">Mickey <b>Mouse</b></Child>
		<?Child instruction?>
		<Child Age="14"><![CDATA[Donald Duck]]></Child>
	</My>
	<Uncle Age="35" Sex="Male">
		<Wife>Brisa</Wife>
	</Uncle>
</Family>
)";

constexpr std::array kSegments = {
    "Family",
    "My",
    "Child",
    "Child[1]",
    "Child[2]",
    "Child[5]",
    "Child[-1]",
    "Wife",
    "Uncle",
    "Father",
    "Mother",
    "@Age",
    "@Name",
    "@Sex",
    "@new",
    "@xmlns",
    "@xmlns:p",
    "..",
    "",
    " ",
    "xml",
    "#text",
    "#comment",
    "New",
    "Child[x]",
    "@Age[1]",
    "b",
    "家族",
    "Child[@Age='15']",
    "Child[@Age=\"7\"]",
    "My[Wife='Cat']",
    "Son[Toy='']",
    "Link[@href='a//b/../c']",
    "Child[@Age='1'][1]",
    "Child[@Age = '1']",
    "Child[@Age='15'][.='Mickey']",
    "Child[.='Mouse II'][0]",
    "Child[1][2]",
    "Child[1]x",
    "@Age[@x='1']",
};

std::string MakePath(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 9) == 0)
        return input.ConsumeRandomLengthString(64);
    std::string path = input.ConsumeBool() ? "/" : "";
    const int segments = input.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < segments; ++i) {
        if (i > 0)
            path += input.ConsumeIntegralInRange(0, 7) == 0 ? "//" : "/";
        path += kSegments[input.ConsumeIntegralInRange<size_t>(0, kSegments.size() - 1)];
    }
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        path += "/";
        break;
    case 1:
        path += "//";
        break;
    default:
        break;
    }
    return path;
}

Variant MakeValue(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return Variant::Null();
    case 1:
        return Variant(input.ConsumeIntegral<int>());
    default:
        return Variant(input.ConsumeRandomLengthString(32));
    }
}

void RequirePathsLeadBack(TTreskel& treskel) {
    // A large index in a random path can make tens of thousands of nodes; on such a document a
    // spread of nodes is checked, so one run stays within the fuzzer's time limit.
    constexpr std::size_t kChecked = 4000;
    const std::vector<XmlNode> nodes = treskel::test::AllNodes(treskel.Document());
    const std::size_t stride = nodes.size() / kChecked + 1;
    for (std::size_t i = 0; i < nodes.size(); i += stride) {
        const XmlNode& node = nodes[i];
        const std::string context = treskel.CurrentPath();
        const std::string path = treskel.GetNodePath(node);
        // A context that lost its leading "/" to steps above the root reads paths against a
        // relative text; only the paths of well-formed contexts must lead back.
        if (!context.empty() && context.front() != '/')
            return;
        const bool raising = treskel.RaiseErrors();
        treskel.SetRaiseErrors(false);
        const XmlNode found = treskel.FindNode(treskel.ExpandPath(path));
        treskel.SetRaiseErrors(raising);
        Require(found == node, "the path of a node leads back to it", path + " under " + context);
        Require(treskel.CurrentPath() == context, "reading a node path keeps the context");
    }
}

// A context that lost its leading "/" to steps above the root: node paths under it do not
// lead back.
bool RelativeContext(const TTreskel& treskel) {
    return !treskel.CurrentPath().empty() && treskel.CurrentPath().front() != '/';
}

void Walk(TTreskel& treskel, FuzzedDataProvider& input) {
    treskel::TTreskelNodeList* list = treskel.GetNodeList(MakePath(input));
    for (bool more = list->First(); more; more = list->Next()) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            list->ItemIsValue();
            break;
        case 1:
            list->ItemHasSubNodes() || list->ItemHasAttributes();
            break;
        case 2:
            list->ItemText();
            break;
        case 3:
            list->ItemNodeList();
            break;
        case 4:
            // A list stays usable while its walk edits the document.
            treskel.SetValue(list->ItemPath() + "/@seen", MakeValue(input));
            break;
        default:
            list->ItemNode();
            break;
        }
    }
}

treskel::TTreskelPlace MakePlace(FuzzedDataProvider& input) {
    constexpr std::array kPlaces = {treskel::TTreskelPlace::Before, treskel::TTreskelPlace::After,
                                    treskel::TTreskelPlace::Inside};
    return kPlaces[input.ConsumeIntegralInRange<size_t>(0, kPlaces.size() - 1)];
}

// A name for a new or renamed node: one of the sample's, or raw input text.
std::string MakeName(FuzzedDataProvider& input) {
    constexpr std::array kNames = {"Child", "Age", "New", "p:x", "xmlns:p", "b"};
    if (input.ConsumeBool())
        return kNames[input.ConsumeIntegralInRange<size_t>(0, kNames.size() - 1)];
    return input.ConsumeRandomLengthString(16);
}

void RunOperation(TTreskel& treskel, FuzzedDataProvider& input) {
    const std::string path = MakePath(input);
    switch (input.ConsumeIntegralInRange(0, 18)) {
    case 0:
        treskel.SetValue(path, MakeValue(input));
        break;
    case 1:
        treskel.GetValue(path);
        break;
    case 2:
        treskel.ForceNode(treskel.ExpandPath(path));
        break;
    case 3:
        treskel.EraseNode(path);
        break;
    case 4:
        treskel.SetNodeEmpty(path);
        break;
    case 5:
        treskel.PasteXML(path, treskel.GetNodeXML(MakePath(input)));
        break;
    case 6:
        treskel.PasteXML(path, input.ConsumeRandomLengthString(128));
        break;
    case 7:
        Walk(treskel, input);
        break;
    case 8:
        treskel.SetRaiseErrors(!treskel.RaiseErrors());
        break;
    case 9:
        treskel.AssignNode(treskel.FindNode(treskel.ExpandPath(MakePath(input))), path);
        break;
    case 10:
        treskel.NodeExists(path);
        treskel.IsValueNode(path);
        treskel.HasSubNodes(path);
        treskel.HasAttributes(path);
        break;
    case 11:
        treskel.GetNodeXML(path);
        for (const XmlNode& node : treskel.SelectNodes(path))
            Require(treskel.FindNode(treskel.ExpandPath(treskel.GetNodePath(node))) == node ||
                        RelativeContext(treskel),
                    "every match's path leads back to it", path);
        break;
    case 12: {
        XmlNode node = treskel.GetNode(path);
        XmlNode found = treskel.FindNode(treskel.ExpandPath(treskel.GetNodePath(node)));
        Require(!node || found == node || RelativeContext(treskel),
                "the path of a node leads back to it", path);
        break;
    }
    case 13:
        CopyChildNodes(treskel.FindNode(treskel.ExpandPath(path)),
                       treskel.FindNode(treskel.ExpandPath(MakePath(input))));
        break;
    case 14:
        treskel.InsertElement(path, MakePlace(input), MakeName(input));
        break;
    case 15:
        treskel.InsertComment(path, MakePlace(input), input.ConsumeRandomLengthString(16));
        break;
    case 16:
        treskel.RenameNode(path, MakeName(input));
        break;
    case 17:
        treskel.MoveNode(path, MakePath(input), MakePlace(input));
        break;
    default:
        treskel.CopyNode(path, MakePath(input), MakePlace(input));
        break;
    }
}

constexpr std::size_t kMostNodes = 20000;

} // namespace

// The text of every node of the loaded document, to compare with after the edits.
std::unordered_map<XmlNode, std::string, treskel::XmlNodeHash> TextOfEachNode(TTreskel& treskel) {
    std::unordered_map<XmlNode, std::string, treskel::XmlNodeHash> texts;
    for (const XmlNode& node : treskel::test::AllNodes(treskel.Document()))
        texts.emplace(node, node.Xml());
    return texts;
}

void RequireUntouchedNodesAsTheyWere(
    TTreskel& treskel, const XmlNode& loadedRoot,
    const std::unordered_map<XmlNode, std::string, treskel::XmlNodeHash>& before) {
    // A paste onto the document replaces it with another loaded text.
    if (treskel.Document().DocumentElement() != loadedRoot)
        return;
    for (const XmlNode& node : treskel::test::AllNodes(treskel.Document())) {
        if (!node.Untouched())
            continue;
        auto found = before.find(node);
        Require(found != before.end(), "an untouched node is one the load made", node.Name());
        Require(node.Xml() == found->second, "an untouched node is written as it was read",
                found->second + "\n--- now\n" + node.Xml());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TTreskel treskel;
    treskel.LoadFromXML(kSample);
    const auto loaded = TextOfEachNode(treskel);
    const XmlNode loadedRoot = treskel.Document().DocumentElement();
    treskel.SetRaiseErrors(input.ConsumeBool());
    struct Done {
        std::unique_ptr<treskel::XmlEditStep> step;
        std::string before;
        std::string after;
    };
    std::vector<Done> done;
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        const int what = input.ConsumeIntegralInRange(0, 9);
        if (what == 0 && !done.empty()) {
            // Undo the last step, and maybe make it again.
            Done last = std::move(done.back());
            done.pop_back();
            treskel.Undo(*last.step);
            Require(treskel.Document().SaveToXML() == last.before,
                    "undoing a step gives back the text before it", last.before);
            if (input.ConsumeBool()) {
                treskel.Redo(*last.step);
                Require(treskel.Document().SaveToXML() == last.after,
                        "redoing a step gives back the text after it", last.after);
                done.push_back(std::move(last));
            }
            continue;
        }
        const bool recorded = what <= 4;
        std::string before;
        if (recorded) {
            before = treskel.Document().SaveToXML();
            treskel.BeginEditStep();
        }
        try {
            RunOperation(treskel, input);
        } catch (const Exception&) {
            // Refusals are reported as the library's own errors; anything else is a finding.
        }
        if (recorded) {
            if (std::unique_ptr<treskel::XmlEditStep> made = treskel.EndEditStep())
                done.push_back(
                    {std::move(made), std::move(before), treskel.Document().SaveToXML()});
        } else {
            done.clear(); // an edit outside a step: the steps before it no longer apply
        }
        // Copies of a node into itself double the document each time: stop before the checks
        // below would outlast the fuzzer's time limit.
        if (treskel::test::AllNodes(treskel.Document()).size() > kMostNodes)
            break;
    }
    RequirePathsLeadBack(treskel);
    RequireUntouchedNodesAsTheyWere(treskel, loadedRoot, loaded);
    treskel::fuzz::RequireRoundTrip(treskel.Document());
    return 0;
}
