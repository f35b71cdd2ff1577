#include "template/field_map.h"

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

    std::string_view rest = recordLine;
    for (const std::string& name : fieldList) {
        if (rest.empty())
            break;
        // An empty separator would "occur" at every position and hand out nothing but empty
        // values, losing the line; it cuts nothing instead.
        const std::size_t cut = separator.empty() ? std::string_view::npos : rest.find(separator);
        if (cut == std::string_view::npos) {
            fieldMap[name] = std::string(rest);
            rest = {};
        } else {
            fieldMap[name] = std::string(rest.substr(0, cut));
            rest.remove_prefix(cut + separator.size());
        }
    }
}
