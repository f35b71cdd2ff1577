#pragma once
// The field name table: the data field names that the dialogs offering a field (the insert tools,
// Export Records, Sort Records) read when they open. Whoever opens such a dialog refills it first
// from the field list control's items, empty names included, in list order. It grows with the
// fields, so a mailing with any number of fields offers all of them. User-interface thread only.
#include <string>
#include <vector>

extern std::vector<std::string> g_fieldNames;

// Replaces the table's names with the field list control's items.
void fillFieldNameTable(const std::vector<std::string>& fieldItems);

// The number of names in the table.
inline int fieldNameCount() {
    return static_cast<int>(g_fieldNames.size());
}
