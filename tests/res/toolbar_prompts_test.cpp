#include "core/platform/string_table.h"
#include "ui/res/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// A tool bar button shows its prompt's first line in the status bar and its second as the tool
// tip, so every button's command has a prompt of exactly that shape.
TEST(ToolBarPrompts, EveryButtonHasAStatusTextAndATooltip) {
    int buttons = 0;
    for (UINT id : toolBar128()) {
        if (id == 0)
            continue; // a separator
        ++buttons;
        const std::string& text = LoadString(id);
        SCOPED_TRACE(std::to_string(id) + ": " + text);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        EXPECT_FALSE(promptPart(id, 0).empty());
        EXPECT_FALSE(promptPart(id, 1).empty());
    }
    EXPECT_GT(buttons, 10);
}
