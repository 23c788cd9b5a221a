// The binding table both windows build their events and their state from: every control it
// names is in the layout, of a kind that can show or do what the table binds to it, and no
// control of the layout that the user can click is left without a handler.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/forms/form1_bindings.h"
#include "core/forms/layout.h"
#include "support/form1_fixture.h"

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
        // What is typed into a text box lands in the state it shows; a label takes no typing.
        EXPECT_EQ(t.typed != nullptr, k == Kind::TextBox) << t.control;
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

// A move names a control whose event runs a handler and a control that can take the focus;
// the last resort is one no state hides.
TEST(Form1Bindings, EveryFocusMoveGoesFromAnEventToAControlThatTakesTheFocus) {
    for (const FocusMove& m : kFocusMoves) {
        EXPECT_TRUE(find(kClicks, m.after) || find(kSelections, m.after)) << m.after;
        EXPECT_TRUE(layout::takesFocus(kindOf(m.to))) << m.to;
        EXPECT_EQ(layout::kForm1.find(m.to)->parent, nullptr) << m.to << " lies in a panel";
    }
    EXPECT_TRUE(layout::takesFocus(kindOf(kFocusFallback)));
    EXPECT_EQ(find(kVisibility, kFocusFallback), nullptr);
    for (const ShowAppended& a : kShowAppended) {
        EXPECT_NE(find(kClicks, a.after), nullptr) << a.after;
        EXPECT_EQ(kindOf(a.list), Kind::ListBox) << a.list;
    }
}

using FocusAfter = testing::Form1Fixture<>;

TEST_F(FocusAfter, TheHandlersStateDecidesWhereTheFocusGoes) {
    openForm();
    struct Case {
        const char* what;
        void (Form1::*handler)();
        const char* after;
        bool focusHidden;
        const char* expected;  // nullptr: the focus stays
    };
    const Case cases[] = {
        {"the input opens", &Form1::cmd_einzel_Click, "cmd_einzel", false, "txt_einzelpfad"},
        {"the input closes under the focus", &Form1::cmd_okeinzel_Click, "cmd_okeinzel", true,
         "cmd_einzel"},
        {"the input closes, the focus elsewhere", &Form1::cmd_okeinzel_Click, "cmd_okeinzel", false,
         nullptr},
        {"the start panel's ok", &Form1::cmd_okstartpos_Click, "cmd_okstartpos", true, "Command1"},
        {"the file panel's X", &Form1::lbl_X_Click, "lbl_X", true, kFocusFallback},
        {"a button that hides nothing", &Form1::cmd_del_Click, "cmd_del", false, nullptr},
    };
    for (const Case& c : cases) {
        form->cmd_einzel_Click();
        std::invoke(c.handler, *form);
        const char* to = focusAfter(*form, c.after, c.focusHidden);
        EXPECT_EQ(to ? std::string(to) : "(stays)", c.expected ? c.expected : "(stays)") << c.what;
    }

    // A full list keeps the input open with its text: the focus stays in it.
    while (form->List1.room() > 0) form->List1.AddItem("x");
    form->cmd_einzel_Click();
    form->cmd_okeinzel_Click();
    ASSERT_TRUE(form->txt_einzelpfad_visible);
    EXPECT_EQ(focusAfter(*form, "cmd_okeinzel", false), nullptr);
}

}  // namespace
}  // namespace wegnetz::form1_bindings
