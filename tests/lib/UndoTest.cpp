// SPDX-License-Identifier: MIT
// Steps of edits taken back and made again: undoing gives back the very document, and a
// document undone to how it was loaded is saved byte for byte as it was read.

#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace treskel {
namespace {

const std::string kText = "<?xml version='1.0' encoding=\"UTF-8\"?>\n"
                          "<!-- family -->\n"
                          "<Family   name='Mouse'>\n"
                          "    <Father>Orv&#97;ld</Father>\n"
                          "    <My Name=\"Mouse\"  Age='25'>\n"
                          "        <Wife Age=\"23\">Cat</Wife>\n"
                          "        <Child>Mouse II</Child>\n"
                          "        <Child><![CDATA[Mickey]]></Child>\n"
                          "    </My>\n"
                          "    <p>mixed <b>text</b> here</p>\n"
                          "</Family>\n";

TEST(Undo, UndoingAStepGivesBackTheDocumentAsItWasRead) {
    struct Case {
        const char* what;
        std::function<void(TTreskel&)> edit;
    };
    const Case cases[] = {
        {"a text", [](TTreskel& t) { t.SetValue("/Family/Father", "Bob"); }},
        {"an attribute", [](TTreskel& t) { t.SetValue("/Family/My/@Age", 26); }},
        {"a new attribute", [](TTreskel& t) { t.SetValue("/Family/My/@New", "x"); }},
        {"a removed attribute",
         [](TTreskel& t) { t.SetValue("/Family/My/@Name", Variant::Null()); }},
        {"a removed first attribute, then another value",
         [](TTreskel& t) {
             t.SetValue("/Family/@name", Variant::Null());
             t.SetValue("/Family/My/Wife/@Age", 24);
         }},
        {"a new path", [](TTreskel& t) { t.SetValue("/Family/Uncle/Son[2]/@Age", 7); }},
        {"an erased element", [](TTreskel& t) { t.EraseNode("/Family/My/Child"); }},
        {"an erased root", [](TTreskel& t) { t.EraseNode("/Family"); }},
        {"an erased declaration", [](TTreskel& t) { t.EraseNode("/xml"); }},
        {"an emptied element", [](TTreskel& t) { t.SetNodeEmpty("/Family/My"); }},
        {"an emptied document", [](TTreskel& t) { t.SetNodeEmpty("/"); }},
        {"a paste", [](TTreskel& t) { t.PasteXML("/Family/My/Wife", "<w a='1'>x <i/> y</w>"); }},
        {"a paste onto the document", [](TTreskel& t) { t.PasteXML("/", "<new>doc</new>"); }},
        {"a new declaration value", [](TTreskel& t) { t.Document().SetStandalone("yes"); }},
        {"a copy into mixed content",
         [](TTreskel& t) { CopyChildNodes(t.FindNode("/Family/p"), t.FindNode("/Family/p")); }},
        {"a CDATA value", [](TTreskel& t) { t.SetValue("/Family/My/Child[1]", "Minnie"); }},
        {"a new element and a comment",
         [](TTreskel& t) {
             t.InsertElement("/Family/My/Child", TTreskelPlace::Before, "Son");
             t.InsertComment("/Family", TTreskelPlace::Before, "top");
         }},
        {"a renamed element", [](TTreskel& t) { t.RenameNode("/Family/My/Wife", "Spouse"); }},
        {"a renamed attribute, then its new value",
         [](TTreskel& t) {
             t.RenameNode("/Family/My/@Age", "Years");
             t.SetValue("/Family/My/@Years", 26);
         }},
        {"a moved element",
         [](TTreskel& t) {
             t.MoveNode("/Family/My/Wife", "/Family/Father", TTreskelPlace::Before);
         }},
        {"a moved element, edited where it went",
         [](TTreskel& t) {
             t.MoveNode("/Family/My", "/Family/p", TTreskelPlace::Inside);
             t.SetValue("/Family/p/My/Wife/@Age", 30);
             t.EraseNode("/Family/p/My/Child");
         }},
        {"elements moved out of mixed content",
         [](TTreskel& t) { t.MoveNode("/Family/p/b", "/Family/p", TTreskelPlace::Before); }},
        {"a duplicated element, then its copy edited",
         [](TTreskel& t) {
             t.CopyNode("/Family/My", "/Family/My", TTreskelPlace::After);
             t.SetValue("/Family/My[1]/Wife", "Kit");
             t.RenameNode("/Family/My[1]", "Twin");
         }},
        {"many edits",
         [](TTreskel& t) {
             t.SetValue("/Family/Father", "Bob");
             t.EraseNode("/Family/My/Wife");
             t.SetValue("/Family/My/Child/@Age", 3);
             t.SetNodeEmpty("/Family/p");
             t.SetValue("/Family/p/q", "1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTreskel treskel;
        treskel.SetRaiseErrors(true);
        treskel.LoadFromXML(kText);
        const XmlNode wife = treskel.FindNode("/Family/My/Wife");
        treskel.BeginEditStep();
        c.edit(treskel);
        std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
        ASSERT_TRUE(step);
        const std::string edited = treskel.Document().SaveToXML();
        ASSERT_NE(edited, kText);

        treskel.Undo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), kText);
        EXPECT_TRUE(treskel.FindNode("/").Untouched());
        // The very nodes are back: handles taken before the edit still reach them.
        EXPECT_EQ(treskel.FindNode("/Family/My/Wife"), wife);
        treskel.Redo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), edited);
        treskel.Undo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), kText);
    }
}

// Makes each edit one step, keeping the step and the document's text after it.
void RecordSteps(TTreskel& treskel, std::span<const std::function<void()>> edits,
                 std::vector<std::unique_ptr<XmlEditStep>>& steps,
                 std::vector<std::string>& states) {
    for (const auto& edit : edits) {
        treskel.BeginEditStep();
        edit();
        steps.push_back(treskel.EndEditStep());
        ASSERT_TRUE(steps.back());
        states.push_back(treskel.Document().SaveToXML());
    }
}

TEST(Undo, StepsAreUndoneInReverseAndRedoneInOrder) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    std::vector<std::unique_ptr<XmlEditStep>> steps;
    std::vector<std::string> states{kText};
    const std::function<void()> edits[] = {
        [&] { treskel.SetValue("/Family/My/Child[1]/@Age", 15); },
        [&] { treskel.EraseNode("/Family/My/Child[1]"); },
        [&] { treskel.SetValue("/Family/My/Child[1]", "Donald"); },
        [&] { treskel.SetValue("/Family/My/@Age", Variant::Null()); },
        [&] { treskel.PasteXML("/Family/My", "<My Age='30'><Kid/></My>"); },
    };
    ASSERT_NO_FATAL_FAILURE(RecordSteps(treskel, edits, steps, states));
    for (std::size_t i = steps.size(); i-- > 0;) {
        treskel.Undo(*steps[i]);
        EXPECT_EQ(treskel.Document().SaveToXML(), states[i]) << "undo " << i;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        treskel.Redo(*steps[i]);
        EXPECT_EQ(treskel.Document().SaveToXML(), states[i + 1]) << "redo " << i;
    }
}

// A value set back to the one it was read with takes back the marks of the changes before it:
// undoing that puts them back, redoing takes them again, and steps undone leave none.
TEST(Undo, AValueSetBackComposesWithUndoAndRedo) {
    const std::string text = "<r v='caf&#233;' w='1'>\n  <a>&lt;b&gt;</a>\n  <c>&#49;</c>\n</r>\n";
    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    treskel.LoadFromXML(text);
    std::vector<std::unique_ptr<XmlEditStep>> steps;
    std::vector<std::string> states{text};
    const std::function<void()> edits[] = {
        [&] {
            treskel.SetValue("/r/@v", "x");
            treskel.SetValue("/r/a", "1");
        },
        [&] {
            treskel.SetValue("/r/@v", "y");
            treskel.SetValue("/r/a", "2");
            treskel.SetValue("/r/c", "3");
        },
        [&] { // back to the values read, but for c
            treskel.SetValue("/r/@v", "caf\xC3\xA9");
            treskel.SetValue("/r/a", "<b>");
        },
        [&] { treskel.SetValue("/r/c", "1"); },
    };
    ASSERT_NO_FATAL_FAILURE(RecordSteps(treskel, edits, steps, states));
    EXPECT_EQ(states[2], "<r v='y' w='1'>\n  <a>2</a>\n  <c>3</c>\n</r>\n");
    EXPECT_EQ(states[3], "<r v='caf&#233;' w='1'>\n  <a>&lt;b&gt;</a>\n  <c>3</c>\n</r>\n");
    EXPECT_EQ(states[4], text);
    EXPECT_TRUE(treskel.FindNode("/").Untouched());
    // Undone and redone in turn, twice over: each state comes back, and the document is
    // untouched exactly where it is the text as read.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = steps.size(); i-- > 0;) {
            treskel.Undo(*steps[i]);
            EXPECT_EQ(treskel.Document().SaveToXML(), states[i]) << "undo " << i;
            EXPECT_EQ(treskel.FindNode("/").Untouched(), i == 0) << "undo " << i;
        }
        for (std::size_t i = 0; i < steps.size(); ++i) {
            treskel.Redo(*steps[i]);
            EXPECT_EQ(treskel.Document().SaveToXML(), states[i + 1]) << "redo " << i;
            EXPECT_EQ(treskel.FindNode("/").Untouched(), i + 1 == steps.size()) << "redo " << i;
        }
    }
    // Marks counted right all along: a change after all of it is written.
    for (std::size_t i = steps.size(); i-- > 0;)
        treskel.Undo(*steps[i]);
    treskel.SetValue("/r/a", "z");
    treskel.SetValue("/r/@v", "q");
    EXPECT_EQ(treskel.Document().SaveToXML(),
              "<r v='q' w='1'>\n  <a>z</a>\n  <c>&#49;</c>\n</r>\n");
}

// A value is written from the source exactly while it is the one that was read, whatever came
// in between: a step undone after edits made outside any step (which it does not know of)
// gives back the value it found, and a save writes that value.
TEST(Undo, AValueIsWrittenAsReadOnlyWhileItIsTheOneRead) {
    const std::string text = "<r><a>&#49;</a></r>";
    TTreskel treskel;
    treskel.LoadFromXML(text);
    treskel.SetValue("/r/a", "x");
    treskel.BeginEditStep();
    treskel.SetValue("/r/a", "y");
    std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
    treskel.SetValue("/r/a", "1");
    EXPECT_EQ(treskel.Document().SaveToXML(), text);
    treskel.Undo(*step);
    EXPECT_EQ(treskel.Document().SaveToXML(), "<r><a>x</a></r>");
    treskel.SetValue("/r/a", "1");
    EXPECT_EQ(treskel.Document().SaveToXML(), text);
    EXPECT_TRUE(treskel.FindNode("/").Untouched());
}

TEST(Undo, AStepThatChangesNothingIsNoStepAndOldStepsAreRefused) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    treskel.BeginEditStep();
    treskel.SetValue("/Family/My/@Age", "25");
    treskel.EraseNode("/Family/Nobody");
    EXPECT_FALSE(treskel.EndEditStep());

    treskel.BeginEditStep();
    treskel.SetValue("/Family/My/@Age", "26");
    std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
    treskel.LoadFromXML(kText);
    EXPECT_THROW(treskel.Undo(*step), Exception);
    EXPECT_EQ(treskel.Document().SaveToXML(), kText);
}

TEST(Undo, WhatIsPutAsideIsNeitherSeenNorSaved) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    treskel.BeginEditStep();
    treskel.EraseNode("/xml");
    treskel.EraseNode("/Family");
    std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
    EXPECT_FALSE(treskel.Document().DocumentElement());
    EXPECT_FALSE(treskel.NodeExists("/Family"));
    EXPECT_FALSE(treskel.NodeExists("/xml"));
    // The line break after the declaration is the layout in front of the comment.
    EXPECT_EQ(treskel.GetNodeXML("/"), "\n<!-- family -->\n");
    EXPECT_FALSE(treskel.HasSubNodes("/"));
    // A new root goes where the old one stood, before what is put aside.
    treskel.SetValue("/Other", "1");
    EXPECT_EQ(treskel.Document().SaveToXML(), "\n<!-- family -->\n<Other>1</Other>\n");
    EXPECT_EQ(treskel.FindNode("/").LastChild(), treskel.FindNode("/Other"));
    EXPECT_EQ(treskel.FindNode("/").ChildCount(), 2u);
    (void)step;
}

} // namespace
} // namespace treskel
