// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace treskel {
namespace {

// Each test starts from a freshly loaded family document and asks the same TTreskel for lists of
// child and attribute names by path. The tests pin down how those lists behave: a request for a
// known path gets the cached list back with its cursor where it was left, a change to the document
// makes the next request build a new list, and a list already held keeps answering by looking its
// items up in the current document. Lists are held as plain pointers and never deleted here, so
// they belong to the TTreskel.
class NodeListTest : public ::testing::Test {
protected:
    void SetUp() override { treskel.LoadFromFile(test::FamilyFile()); }

    // Collects the names by index, in list order; attribute names carry a leading @. The list must
    // not be null.
    static std::vector<std::string> Items(const TTreskelNodeList* list) {
        std::vector<std::string> items;
        for (int i = 0; i < list->Count(); ++i)
            items.push_back(list->Strings(i));
        return items;
    }

    TTreskel treskel;
};

TEST_F(NodeListTest, ListsAttributesThenStructuralChildrenWithIndexes) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Items(treskel.GetNodeList("/")), (Names{"xml", "Family"}));
    // The XML declaration is listed as a node named xml, and its three settings read as
    // attributes.
    EXPECT_EQ(Items(treskel.GetNodeList("/xml")), (Names{"@version", "@encoding", "@standalone"}));
    // Indexes count from zero among siblings of one name, and the first is written without one, so
    // three Child elements give Child, Child[1] and Child[2].
    EXPECT_EQ(Items(treskel.GetNodeList("/Family/My")),
              (Names{"@Name", "@Age", "Wife", "Child", "Child[1]", "Child[2]"}));

    // Text, comments and processing instructions are left out and take no index: the instruction
    // named Child does not turn the second Child element into Child[2]. Names differ by case, so
    // child is counted apart from Child.
    treskel.LoadFromXML("<r><Child/>text<!--c--><child/><Child/><?Child pi?><名前/><名前/></r>");
    EXPECT_EQ(Items(treskel.GetNodeList("/r")),
              (Names{"Child", "child", "Child[1]", "Child[2]", "名前", "名前[1]"}));
}

TEST_F(NodeListTest, ListsAreCachedByTheirExpandedPath) {
    EXPECT_EQ(treskel.GetNodeList(""), treskel.GetNodeList("/"));
    EXPECT_EQ(treskel.GetNodeList("/")->BasePath(), "/");
    TTreskelNodeList* family = treskel.GetNodeList("/Family");
    EXPECT_EQ(family, treskel.GetNodeList("/Family/"));
    EXPECT_EQ(family->BasePath(), "/Family/");
    // A new list already stands on its first item, so the item calls work without First.
    EXPECT_EQ(family->ItemPath(), "/Family/Father");

    // A relative list keeps the path as it was given, and answers for the node it named when
    // it was made.
    treskel.ExpandPath("/Family//");
    TTreskelNodeList* relative = treskel.GetNodeList("My/");
    EXPECT_EQ(relative->BasePath(), "My/");
    EXPECT_EQ(relative->Count(), 6);
    // Both spellings expand to one path and share a list, which keeps the base path of the first
    // request, "My/".
    EXPECT_EQ(treskel.GetNodeList("My"), relative);

    // Once the context moves, the same text names another node, and gets that node's list.
    treskel.ExpandPath("/Family/Uncle//");
    // The context is now Uncle, which has no My, so the new list is empty.
    TTreskelNodeList* moved = treskel.GetNodeList("My");
    EXPECT_NE(moved, relative);
    EXPECT_TRUE(moved->IsEmpty());
    EXPECT_EQ(relative->Count(), 6);
    relative->First();
    // The relative list still finds its item under Family, although the context has moved to
    // Uncle.
    EXPECT_EQ(relative->ItemNode(), treskel.FindNode("/Family/My/@Name"));
}

// However the document changes, through the library or the document layer, no call gets a list
// of the document as it was: the next GetNodeList makes a new one. A list already handed out
// stays usable, answers for the document as it is now, and creates nothing.
TEST_F(NodeListTest, AListNeverAnswersForAnOldDocument) {
    using Change = std::function<void(TTreskel&)>;
    const std::pair<const char*, Change> changes[] = {
        {"SetValue", [](TTreskel& t) { t.SetValue("/Family/My/Child[3]", "Huey"); }},
        {"EraseNode", [](TTreskel& t) { t.EraseNode("/Family/My/Child[2]"); }},
        {"document layer", [](TTreskel& t) { t.Document().DocumentElement().ChildAt(2).Remove(); }},
        {"GetNode", [](TTreskel& t) { t.GetNode("/Family/My/Child[3]"); }},
    };
    // Reloading in each round lets every change start from the same six items.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        treskel.LoadFromFile(test::FamilyFile());
        TTreskelNodeList* old = treskel.GetNodeList("/Family/My");
        ASSERT_EQ(old->Count(), 6);
        change(treskel);
        TTreskelNodeList* now = treskel.GetNodeList("/Family/My");
        EXPECT_NE(now, old);
        // The sum works as the expected count because My has no text of its own: its children are
        // all elements, and each is listed.
        EXPECT_EQ(now->Count(), static_cast<int>(treskel.FindNode("/Family/My").ChildCount() +
                                                 treskel.FindNode("/Family/My").AttributeCount()));
        // The old list's last item: gone or moved; either way it is what its path finds now.
        while (old->Next()) {
        }
        EXPECT_EQ(old->ItemName(), "Child[2]");
        // Saved before the old list is queried, so that a lookup which created a missing Child[2]
        // would show up as a difference.
        const std::string before = treskel.Document().SaveToXML();
        EXPECT_EQ(old->ItemNode(), treskel.FindNode("/Family/My/Child[2]"));
        EXPECT_EQ(old->ItemText(), treskel.GetValueStr("/Family/My/Child[2]"));
        EXPECT_EQ(treskel.Document().SaveToXML(), before);
    }
}

// The natural loop: a walk over a list writes to each item. The list stays valid while the
// writes go on (the sanitizers check it), and every item is written.
TEST_F(NodeListTest, AWalkMayEditTheDocument) {
    TTreskelNodeList* children = treskel.GetNodeList("/Family/My");
    int written = 0;
    for (bool more = children->First(); more; more = children->Next()) {
        if (children->ItemName().front() == '@')
            continue;
        // This write drops the list from the cache, yet the walk goes on with the pointer it
        // holds.
        treskel.SetValue(children->ItemPath() + "/@seen", ++written);
        TTreskelNodeList* attributes = children->ItemNodeList();
        // A new attribute goes last, and these items have no child elements to be listed after it.
        EXPECT_EQ(attributes->Strings(attributes->Count() - 1), "@seen");
        treskel.SetValue(children->ItemPath() + "/Toy", "ball");
        treskel.EraseNode(children->ItemPath() + "/Toy");
    }
    // Six items less the two attributes Name and Age; Child[2] comes last and so gets 4.
    EXPECT_EQ(written, 4);
    EXPECT_EQ(treskel.GetValueStr("/Family/My/Child[2]/@seen"), "4");
    treskel.ClearNodeLists();
    EXPECT_FALSE(treskel.HasNodeListCache());
}

TEST_F(NodeListTest, AnEmptyListAnswersEmpty) {
    for (const char* path : {"/Family/Father", "/Family/My/@Age", "/Family/Nobody"}) {
        SCOPED_TRACE(path);
        TTreskelNodeList* list = treskel.GetNodeList(path);
        EXPECT_EQ(list->ItemIndex(), -1);
        EXPECT_TRUE(list->IsEmpty());
        EXPECT_FALSE(list->IsValid());
        EXPECT_FALSE(list->First());
        EXPECT_FALSE(list->Next());
        EXPECT_EQ(list->ItemName(), "");
        EXPECT_EQ(list->ItemPath(), "");
        EXPECT_EQ(list->ItemText(), "");
        EXPECT_TRUE(list->ItemValue().IsNull());
        EXPECT_FALSE(list->ItemNode());
        EXPECT_FALSE(list->ItemIsValue() || list->ItemHasSubNodes() || list->ItemHasAttributes());
        // With no current item the list returns itself, not null, so chained calls stay valid.
        EXPECT_EQ(list->ItemNodeList(), list);
    }
}

TEST_F(NodeListTest, TheCursorStaysWithTheCachedList) {
    TTreskelNodeList* single = treskel.GetNodeList("/Family/Uncle/Wife/..");
    ASSERT_EQ(single->Count(), 3); // @Age, @Sex, Wife
    TTreskelNodeList* one = treskel.GetNodeList("/Family/My/Wife");
    ASSERT_EQ(one->Count(), 1);
    EXPECT_FALSE(one->Next());
    // A failed Next leaves the cursor on the last item instead of moving past it.
    EXPECT_EQ(one->ItemIndex(), 0);
    EXPECT_TRUE(one->First());

    TTreskelNodeList* my = treskel.GetNodeList("/Family/My");
    while (my->Next()) {
    }
    EXPECT_EQ(my->ItemName(), "Child[2]");
    EXPECT_EQ(treskel.GetNodeList("/Family/My"), my);
    EXPECT_EQ(my->ItemIndex(), 5);
    EXPECT_FALSE(my->Next());
    EXPECT_TRUE(my->First());
    EXPECT_EQ(my->ItemIndex(), 0);

    // Father already holds this text, but the write still empties the cache, and the list built
    // next starts at item 0.
    treskel.SetValue("/Family/Father", "Orvald");
    EXPECT_FALSE(treskel.HasNodeListCache());
    EXPECT_EQ(treskel.GetNodeList("/Family/My")->ItemIndex(), 0);
}

TEST_F(NodeListTest, ItemQueriesGoThroughTheOwner) {
    TTreskelNodeList* family = treskel.GetNodeList("/Family");
    struct Row {
        std::string name;
        bool isValue, hasSubNodes, hasAttributes;
        std::string text;
    };
    std::vector<Row> rows;
    for (bool more = family->First(); more; more = family->Next()) {
        rows.push_back({family->ItemName(), family->ItemIsValue(), family->ItemHasSubNodes(),
                        family->ItemHasAttributes(), family->ItemText()});
        EXPECT_EQ(family->ItemNode(), treskel.FindNode(family->ItemPath()));
        EXPECT_EQ(family->ItemValue(), treskel.GetValue(family->ItemPath()));
    }
    // Stops the test here if rows are missing, since the lines below index up to rows[3].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Father");
    EXPECT_TRUE(rows[0].isValue);
    EXPECT_EQ(rows[0].text, "Orvald");
    EXPECT_EQ(rows[2].name, "My");
    EXPECT_TRUE(rows[2].hasSubNodes && rows[2].hasAttributes && !rows[2].isValue);
    EXPECT_EQ(rows[3].name, "Uncle");
}

TEST_F(NodeListTest, TheDemonstrationsWalkOfARelativeList) {
    std::vector<std::string> shown;
    // The // marker makes Family the context, which the relative paths after it depend on.
    shown.push_back(treskel.GetValueStr("/Family//Father"));
    shown.push_back(treskel.GetValueStr("Mother"));
    if (treskel.GetNodeList("My/")->First()) {
        do {
            // Asking again must return the same list with its cursor kept. A new list would start
            // at item 0 each time, so Next would keep reaching item 1 and the loop would not end.
            TTreskelNodeList* outer = treskel.GetNodeList("My/");
            shown.push_back(outer->ItemPath() + "=" + outer->ItemValue().ToString());
            // False for an attribute such as My/@Name, whose list is empty; for My/Wife it yields
            // the one attribute, 23.
            if (outer->ItemNodeList()->First()) {
                do {
                    shown.push_back(outer->ItemPath() + "=" +
                                    outer->ItemNodeList()->ItemValue().ToString());
                } while (treskel.GetNodeList("My/")->ItemNodeList()->Next());
            }
        } while (treskel.GetNodeList("My/")->Next());
    }
    shown.push_back(treskel.GetValueStr("Uncle//@Age"));
    shown.push_back(treskel.GetValueStr("@Sex"));
    shown.push_back(treskel.GetValueStr("Wife"));
    EXPECT_EQ(shown, (std::vector<std::string>{"Orvald", "Sunnet", "My/@Name=Mouse", "My/@Age=25",
                                               "My/Wife=Cat", "My/Wife=23", "My/Child=Mouse II",
                                               "My/Child=1", "My/Child[1]=Mickey Mouse",
                                               "My/Child[1]=15", "My/Child[2]=Donald Duck",
                                               "My/Child[2]=14", "35", "Male", "Brisa"}));
}

TEST_F(NodeListTest, AFailedBuildRaisesOnceAndStaysCached) {
    treskel.SetRaiseErrors(true);
    try {
        treskel.GetNodeList("/Family/Nobody");
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "讀取 XML Node \"/Family/Nobody\" 時發生錯誤: \rNode 不存在.");
    }
    // The failed list was cached before the error reached the caller, so this request finds it and
    // does not raise, even with errors still turned on.
    TTreskelNodeList* list = treskel.GetNodeList("/Family/Nobody/");
    EXPECT_TRUE(list->IsEmpty());
    // An empty list built without raising reports -1 instead.
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_FALSE(list->IsValid());
}

TEST_F(NodeListTest, BuildingAListWithTheMarkerMovesTheContext) {
    TTreskelNodeList* list = treskel.GetNodeList("/Family//");
    EXPECT_EQ(treskel.CurrentPath(), "/Family");
    treskel.ExpandPath("/Family/My//");
    // Every request expands its path; the items of the list never do.
    EXPECT_EQ(treskel.GetNodeList("/Family//"), list);
    EXPECT_EQ(treskel.CurrentPath(), "/Family");
    treskel.ExpandPath("/Family/My//");
    EXPECT_EQ(list->ItemText(), "Orvald");
    EXPECT_EQ(list->ItemNodeList()->Count(), 0);
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My");
}

TEST(NodeList, WideNodesListAndAnswerEveryItem) {
    TTreskel treskel;
    // Writing to index 19999 creates the siblings before it too, giving 20000 items.
    treskel.SetValue("/r/Item[19999]/@id", 1);
    TTreskelNodeList* list = treskel.GetNodeList("/r");
    ASSERT_EQ(list->Count(), 20000);
    XmlNode child = treskel.FindNode("/r").FirstChild();
    // The sibling pointer moves in step with the cursor, giving each item a node to compare with
    // that was not found through its path.
    for (bool more = list->First(); more; more = list->Next(), child = child.NextSibling()) {
        ASSERT_EQ(list->ItemNode(), child) << list->ItemPath();
        ASSERT_EQ(treskel.GetNodePath(child), list->ItemPath());
    }
    EXPECT_EQ(list->ItemName(), "Item[19999]");
    EXPECT_TRUE(list->ItemHasAttributes());
}

} // namespace
} // namespace treskel
