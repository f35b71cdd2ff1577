/*
 * Builds one preview row, the e-mail value and the chosen field's value, for each active,
 * non-empty record until the list ends or progress returns false. One field map serves all rows.
 */
#include "core/records/field_preview_rows.h"

namespace {

std::string valueOf(const FieldMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? std::string() : it->second;
}

} // namespace

std::vector<PreviewItem> collectFieldPreview(const RecordList& list, const FieldPreviewInput& input,
                                             const PreviewProgress& progress) {
    std::vector<PreviewItem> rows;
    FieldMap map;
    ResetFieldMap(input.fieldList, map);
    // The progress call may let other work run; the count is read again at every step.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CRecordItem& record = list.GetRecord(i);
        if (record.m_active == 0 || record.m_text.empty())
            continue;
        if (progress && !progress(i, record.m_text.str()))
            break;
        // The callback may have shortened the list or changed this record, so the index is checked
        // and the record fetched and tested again.
        if (i >= list.GetCount())
            break;
        const CRecordItem& current = list.GetRecord(i);
        if (current.m_active == 0 || current.m_text.empty())
            continue;
        SplitRecord(map, input.fieldList, current.m_text, input.separator);
        rows.push_back({valueOf(map, input.emailField), valueOf(map, input.fieldName)});
    }
    return rows;
}
