#include "Files.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "Output.h"
#include "Treskel.h"

#include <iostream>
#include <sstream>

namespace treskel::cli {

std::string ShownName(const std::string& name) {
    return name == "-" ? "<stdin>" : name;
}

std::string ReadText(const std::string& name) {
    try {
        if (name != "-")
            return ReadWholeFile(name);
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad())
            throw Exception("Cannot read standard input");
        return text.str();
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
    if (edited_)
        return;
    edited_ = true;
    changeCount_ = document.Document().ChangeCount();
    before_ = document.Document().SaveToXML();
}

bool EditRecord::Changed(TTreskel& document) const {
    // The count tells cheaply when nothing was touched; the text, when something was but is as
    // it was.
    return edited_ && document.Document().ChangeCount() != changeCount_ &&
           document.Document().SaveToXML() != before_;
}

void WriteDocument(TTreskel& document, const std::string& name, std::ostream& out) {
    if (!document.Document().DocumentElement())
        throw Failure(kRefused, "the document would have no root element, and without one it "
                                "is not XML; nothing was written");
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
