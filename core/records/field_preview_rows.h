#pragma once
// The rows of the field preview: for every active record with a non-empty text, in list order,
// the record's e-mail address and the value of the previewed field. No widgets.
//
// The walk is the preview's own: it reads the list by index and never moves the send cursor, so a
// preview opened while a send runs takes no record from the send.
#include "core/records/record_list.h"
#include "core/template/field_map.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PreviewItem {
    std::string address; // the record's value of the e-mail field
    std::string value;   // the record's value of the previewed field
};

struct FieldPreviewInput {
    std::string emailField; // the e-mail field's name ("(none)" gives empty addresses)
    std::string fieldName;  // the field to preview
    std::string separator;
    FieldList fieldList; // the non-empty data field names in order
};

// Called before each record is taken, with its index and text; returning false ends the walk
// there (the rows so far are kept).
using PreviewProgress = std::function<bool(int index, const std::string& text)>;

// Cuts each record with SplitRecord; a name missing from the field list gives an empty string.
std::vector<PreviewItem> collectFieldPreview(const RecordList& list, const FieldPreviewInput& input,
                                             const PreviewProgress& progress = {});
