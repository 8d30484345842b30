// SPDX-License-Identifier: MIT
// Loads an XML file with the document layer and saves it to another file:
//   treskel_resave IN OUT           as it was loaded
//   treskel_resave --touch IN OUT   after changing the first attribute and the first text
//                                   element's text and putting both back
//   treskel_resave --fresh IN OUT   the tree as a document built from nothing writes it; status 4
//                                   for a document with references kept as written

#include <treskel/XmlDom.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using treskel::XmlNode;

// Changes a value and puts it back: the document must be written as it was read.
void ChangeAndRestore(XmlNode node) {
    const treskel::Variant before = node.Value();
    node.SetValue("treskel-was-here");
    node.SetValue(before.IsNull() ? treskel::Variant(std::string()) : before);
}

void Touch(treskel::XmlDocument& document) {
    bool attribute = false;
    bool text = false;
    std::vector<XmlNode> pending{document.DocumentNode()};
    while (!pending.empty() && !(attribute && text)) {
        XmlNode node = pending.back();
        pending.pop_back();
        if (!attribute && node.Kind() == treskel::kElementNode && node.FirstAttribute()) {
            ChangeAndRestore(node.FirstAttribute());
            attribute = true;
        }
        if (!text && node.IsTextElement()) {
            ChangeAndRestore(node);
            text = true;
        }
        for (XmlNode child = node.LastChild(); child; child = child.PreviousSibling())
            pending.push_back(child);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (argc < 3 || argc > 4 || (argc == 4 && mode != "--touch" && mode != "--fresh")) {
        std::cerr << "usage: treskel_resave [--touch|--fresh] IN OUT\n";
        return 2;
    }
    try {
        treskel::XmlDocument document;
        document.LoadFromFile(argv[argc - 2]);
        if (mode == "--touch")
            Touch(document);
        if (mode != "--fresh") {
            document.SaveToFile(argv[argc - 1]);
            return 0;
        }
        // A reference kept as written reads as its own text, which a document built from
        // nothing writes as text: such a tree is not the document a reader of its external
        // subset sees.
        if (document.KeptEntityReferences() > 0) {
            std::cerr << "keeps references to entities declared outside the file\n";
            return 4;
        }
        treskel::XmlDocument fresh;
        for (XmlNode child = document.DocumentNode().FirstChild(); child;
             child = child.NextSibling())
            fresh.DocumentNode().AppendCopy(child);
        fresh.SaveToFile(argv[argc - 1]);
    } catch (const treskel::Exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
