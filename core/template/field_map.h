#pragma once
// The field map of one record: data field name -> that field's value in the record at hand.
//
// Keys are compared byte for byte, case-sensitive. The map belongs to its caller (one per send run
// or per preview): ResetFieldMap enters the keys once, SplitRecord refills the values for every
// record.
#include <map>
#include <string>
#include <string_view>
#include <vector>

using FieldMap = std::map<std::string, std::string>;
// The mailing's data field names in order; field i of a record belongs to the i-th name.
using FieldList = std::vector<std::string>;

// Empties the map, then enters every name of the list with an empty value.
void ResetFieldMap(const FieldList& fieldList, FieldMap& fieldMap);

// Empties every value of the map, then cuts the record line at each occurrence of the separator
// (plain substring search, no quoting) and gives the pieces to the names of the list in order.
// Names beyond the end of the line keep the empty value, surplus pieces are ignored, two adjacent
// separators give an empty value and a separator at the very end gives no further field. An empty
// separator cuts nothing: the whole line is the first field. A name given twice gets the value of
// its first column.
void SplitRecord(FieldMap& fieldMap, const FieldList& fieldList, std::string_view recordLine,
                 std::string_view separator);
