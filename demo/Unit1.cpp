// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "Dialogs.h"
#include "DirectReader.h"
#include "ErrorHandler.h"
#include <treskel/Treskel.h>

#include <QPushButton>

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace treskel::demo {

TForm1::TForm1(std::string fileName, gui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), Button1(AddButton(100, 76, "Button1")),
      Button2(AddButton(104, 116, "Button2")), Button3(AddButton(112, 156, "Button3")),
      Button4(AddButton(124, 200, "Button4")), FFileName(std::move(fileName)), FDialogs(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    move(192, 107);
    resize(696, 480);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
}

// The buttons are made in tab order, so the focus chain runs Button1 to Button4. All of them
// carry the caption "Button1": they are told apart by position.
QPushButton* TForm1::AddButton(int left, int top, const char* name) {
    auto* button = new QPushButton(QStringLiteral("Button1"), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 75, 25);
    return button;
}

void TForm1::Show(const std::string& text) {
    FDialogs.ShowMessage(this, QString::fromStdString(text));
}

void TForm1::Button1Click() {
    gui::RunHandler(FDialogs, this, [this] {
        XmlDocument document;
        document.SetVersion("1.0");
        document.SetStandalone("yes");
        document.SetEncoding("UTF-8");
        document.SetAutoIndent(true);
        document.SetNodeIndentStr("\t");

        XmlNode family = document.DocumentNode().AppendElement("Family");
        family.AppendElement("Father").SetValue("Orvald");
        family.AppendElement("Mother").SetValue("Sunnet");

        XmlNode my = family.AppendElement("My");
        my.SetAttribute("Name", "Mouse");
        my.SetAttribute("Age", std::int32_t{25});
        XmlNode wife = my.AppendElement("Wife");
        wife.SetValue("Cat");
        wife.SetAttribute("Age", std::int32_t{23});
        const std::array<std::pair<const char*, std::int32_t>, 3> children{
            {{"Mouse II", 1}, {"Mickey Mouse", 15}, {"Donald Duck", 14}}};
        for (const auto& [text, age] : children) {
            XmlNode child = my.AppendElement("Child");
            child.SetValue(text);
            child.SetAttribute("Age", age);
        }

        XmlNode uncle = family.AppendElement("Uncle");
        uncle.SetAttribute("Age", std::int32_t{35});
        uncle.SetAttribute("Sex", "Male");
        uncle.AppendElement("Wife").SetValue("Brisa");

        document.SaveToFile(FFileName);
    });
}

void TForm1::Button2Click() {
    gui::RunHandler(FDialogs, this, [this] {
        // Each path is read against the context that the "//" of an earlier one set.
        const std::array<std::pair<const char*, Variant>, 15> values{{
            {"/Family//Father", "Orvald"},
            {"Mother", "Sunnet"},
            {"My//@Name/", "Mouse"},
            {"@Age", std::int32_t{25}},
            {"Wife//", "Cat"},
            {"@Age", std::int32_t{23}},
            {"../Child//", "Mouse II"},
            {"@Age", std::int32_t{1}},
            {"../Child[1]//", "Mickey Mouse"},
            {"@Age", std::int32_t{15}},
            {"../Child[2]//", "Donald Duck"},
            {"@Age", std::int32_t{14}},
            {"../../Uncle//@Age", std::int32_t{35}},
            {"@Sex", "Male"},
            {"Wife", "Brisa"},
        }};
        TTreskel treskel;
        for (const auto& [path, value] : values)
            treskel.SetValue(path, value);
        treskel.SaveToFile(FFileName);
    });
}

void TForm1::Button3Click() {
    gui::RunHandler(FDialogs, this, [this] {
        DirectReader reader(FFileName);
        // Every value is reached afresh from the top of the document.
        const Located root = reader.Root();
        Show(reader.ChildText(reader.Element(root, "Family"), "Father"));
        Show(reader.ChildText(reader.Element(root, "Family"), "Mother"));
        Show(reader.AttributeText(reader.Element(reader.Element(root, "Family"), "My"), "Name"));
        Show(reader.AttributeText(reader.Element(reader.Element(root, "Family"), "My"), "Age"));
        Show(reader.ChildText(reader.Element(reader.Element(root, "Family"), "My"), "Wife"));
        Show(reader.AttributeText(
            reader.Element(reader.Element(reader.Element(root, "Family"), "My"), "Wife"), "Age"));

        // Every Child element of My by position, with its age; other children show nothing.
        const Located my = reader.Element(reader.Element(root, "Family"), "My");
        const std::size_t count = my.node.ChildCount();
        for (std::size_t i = 0; i < count; ++i) {
            const XmlNode node = my.node.ChildAt(i);
            if (node.Kind() != kElementNode || node.Name() != "Child")
                continue;
            const Located child = DirectReader::ChildAt(my, node);
            Show(child.node.Text());
            Show(reader.AttributeText(child, "Age"));
        }

        Show(reader.AttributeText(reader.Element(reader.Element(root, "Family"), "Uncle"), "Age"));
        Show(reader.AttributeText(reader.Element(reader.Element(root, "Family"), "Uncle"), "Sex"));
        Show(reader.ChildText(reader.Element(reader.Element(root, "Family"), "Uncle"), "Wife"));
    });
}

void TForm1::Button4Click() {
    gui::RunHandler(FDialogs, this, [this] {
        // A missing file leaves the document empty, so every read gives empty text. A file that
        // is there but cannot be read or parsed is reported instead of being shown as empty.
        TTreskel treskel;
        if (std::filesystem::exists(FFileName))
            treskel.LoadFromFileAtomically(FFileName);

        Show(treskel.GetValue("/Family//Father").ToString()); // the context becomes /Family
        Show(treskel.GetValue("Mother").ToString());

        // The items under My, labelled with their relative paths; each item's own items (an
        // element's Age attribute) are shown under the outer item's path. An empty value shows
        // as empty text.
        TTreskelNodeList* items = treskel.GetNodeList("My/");
        for (bool more = items->First(); more; more = items->Next()) {
            Show(items->ItemPath() + "=" + items->ItemValue().ToString());
            TTreskelNodeList* inner = items->ItemNodeList();
            for (bool innerMore = inner->First(); innerMore; innerMore = inner->Next())
                Show(items->ItemPath() + "=" + inner->ItemValue().ToString());
        }

        Show(treskel.GetValue("Uncle//@Age").ToString()); // the context becomes /Family/Uncle
        Show(treskel.GetValue("@Sex").ToString());
        Show(treskel.GetValue("Wife").ToString());
    });
}

} // namespace treskel::demo
