// The binding table both windows build their events and their state from: every control it
// names is in the layout, of a kind that can show or do what the table binds to it, and no
// control of the layout that the user can click is left without a handler.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/forms/form1_bindings.h"
#include "core/forms/layout.h"

namespace wegnetz::form1_bindings {
namespace {

using layout::Kind;

Kind kindOf(const char* control) {
    const layout::Control* c = layout::kForm1.find(control);
    EXPECT_NE(c, nullptr) << control << " is not in the layout";
    return c ? c->kind : Kind::Line;
}

TEST(Form1Bindings, EveryControlNamedIsInTheLayoutAndOfAKindThatFits) {
    for (const Text& t : kTexts) {
        const Kind k = kindOf(t.control);
        EXPECT_TRUE(k == Kind::Label || k == Kind::TextBox) << t.control;
    }
    // A tooltip shows the whole of a text the table binds.
    for (const Tooltip& t : kTooltips) {
        EXPECT_EQ(kindOf(t.control), Kind::Label) << t.control;
        EXPECT_NE(find(kTexts, t.control), nullptr) << t.control;
    }
    for (const Visibility& v : kVisibility) kindOf(v.control);
    for (const auto& l : kDirectoryLists) EXPECT_EQ(kindOf(l.control), Kind::DirectoryList);
    for (const auto& l : kDriveLists) EXPECT_EQ(kindOf(l.control), Kind::DriveList);
    for (const auto& l : kFileLists) EXPECT_EQ(kindOf(l.control), Kind::FileList);
    for (const auto& l : kEntryLists) EXPECT_EQ(kindOf(l.control), Kind::ListBox);
    for (const Selection& s : kSelections) {
        const Kind k = kindOf(s.control);
        EXPECT_TRUE(k == Kind::ListBox || k == Kind::FileList) << s.control;
    }
    EXPECT_EQ(kindOf(kSingleEntry.opener), Kind::Button);
    EXPECT_EQ(kindOf(kSingleEntry.input), Kind::TextBox);
    EXPECT_EQ(kindOf(kSingleEntry.ok), Kind::Button);
    EXPECT_NE(find(kClicks, kSingleEntry.ok), nullptr);
}

// A button, or a label or image the layout makes clickable, that the table forgot would do
// nothing in either window; a click bound to a control nobody can click would never run.
TEST(Form1Bindings, EveryClickableControlHasOneClickHandlerAndNoOtherHasOne) {
    std::set<std::string> bound;
    for (const Click& c : kClicks) {
        EXPECT_TRUE(bound.insert(c.control).second) << c.control << " twice";
        kindOf(c.control);
    }
    for (const layout::Control& c : layout::kForm1.controls) {
        const bool clickable = c.kind == Kind::Button || c.clicks;
        EXPECT_EQ(bound.count(c.name) == 1, clickable) << c.name;
    }
}

TEST(Form1Bindings, EveryMenuOfTheBarHasAHandlerAndTheLongItemsExist) {
    for (const layout::Menu& m : layout::kForm1.menus) {
        const char* array = m.items ? m.items : m.name;
        EXPECT_NE(findMenu(array), nullptr) << array;
    }
    for (const MenuItem& item : kLongMenuItems) {
        bool found = false;
        for (const layout::Menu& m : layout::kForm1.menus)
            if (m.items && std::string(m.items) == item.array)
                found =
                    item.index >= 0 && static_cast<std::size_t>(item.index) < m.itemCaptions.size();
        EXPECT_TRUE(found) << item.array << " " << item.index;
        EXPECT_TRUE(isLongWork(item.array, item.index));
    }
    EXPECT_FALSE(isLongWork("dateis", DateisIndex::kOpen));
}

}  // namespace
}  // namespace wegnetz::form1_bindings
