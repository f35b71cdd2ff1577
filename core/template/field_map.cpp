#include "core/template/field_map.h"

#include "core/platform/byte_text.h"

void ResetFieldMap(const FieldList& fieldList, FieldMap& fieldMap) {
    fieldMap.clear();
    for (const std::string& name : fieldList)
        fieldMap.emplace(name, std::string());
}

void SplitRecord(FieldMap& fieldMap, const FieldList& fieldList, std::string_view recordLine,
                 std::string_view separator) {
    // Every value is emptied first so that a short record never shows the previous record's
    // values in the fields it lacks.
    for (auto& entry : fieldMap)
        entry.second.clear();

    // The pieces are cut in order and handed out from the last name to the first, so that a
    // name given twice ends up with its first column, the one the record list shows for it.
    thread_local std::vector<std::string_view> pieces;
    pieces.clear();
    std::string_view rest = recordLine;
    for (std::size_t i = 0; i < fieldList.size() && !rest.empty(); ++i) {
        // An empty separator would "occur" at every position and hand out nothing but empty
        // values, losing the line; it cuts nothing instead (cutAtSeparator's rule).
        std::string_view piece;
        cutAtSeparator(rest, separator, piece);
        pieces.push_back(piece);
    }
    for (std::size_t i = pieces.size(); i-- > 0;)
        fieldMap[fieldList[i]].assign(pieces[i]);
}
