/*
 * Holds one program-wide name list, replaced whole on each refill.
 */
#include "core/records/field_name_table.h"

std::vector<std::string> g_fieldNames;

void fillFieldNameTable(const std::vector<std::string>& fieldItems) {
    g_fieldNames = fieldItems;
}
