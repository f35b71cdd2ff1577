/*
 * Checks that filling the global name table replaces all it held, so a shorter second fill leaves
 * nothing behind, and that an empty name keeps its place.
 */
#include "core/records/field_name_table.h"

#include <gtest/gtest.h>

TEST(FieldNameTable, RefillKeepsEveryItemInOrderWithoutALimit) {
    std::vector<std::string> items;
    for (int i = 0; i < 250; ++i)
        items.push_back(i == 7 ? std::string() : "f" + std::to_string(i));
    fillFieldNameTable(items);
    EXPECT_EQ(fieldNameCount(), 250);
    EXPECT_EQ(g_fieldNames[7], "");
    EXPECT_EQ(g_fieldNames[249], "f249");
    fillFieldNameTable({"only"});
    EXPECT_EQ(g_fieldNames, std::vector<std::string>{"only"});
}
