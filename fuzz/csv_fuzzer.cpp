// A CSV file that is imported, exported and imported again gives the same records, data field
// names, separator and e-mail field; the reader never refuses its own export.
//
// Input: one byte choosing the mailing's separator, then the file's bytes.
#include "core/records/record_csv.h"
#include "core/records/record_list.h"
#include "core/records/text_encoding.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char* const kSeparators[] = {";", ",", "|", "\t", "", "::", "\"", " "};
    const std::string separator = kSeparators[data[0] % 8];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    CsvImport first = parseCsvText(bytes, separator);
    if (!first.ok())
        return 0;
    const RecordsImport& r = first.records;
    FUZZ_CHECK(!r.separator.empty());
    FUZZ_CHECK(!r.fieldItems.empty());
    for (const std::string& name : r.fieldItems)
        FUZZ_CHECK(!name.empty() && isValidUtf8(name));
    for (const CRecordItem& item : r.records) {
        const std::string_view record = item.m_text.view();
        FUZZ_CHECK(isValidUtf8(record) && record.find_first_of("\r\n") == std::string::npos);
    }
    const std::vector<std::string> records = NonEmpty(r.records);
    const std::vector<std::string> fieldItems = r.fieldItems;
    const std::string chosen = r.separator;
    const std::string emailField = r.emailField;
    RecordList list;
    applyRecordsImport(list, first.records);

    const TextResult exported = exportCsvText(list, fieldItems, chosen, false);
    FUZZ_CHECK(exported.ok());
    const CsvImport second = parseCsvText(exported.text, chosen);
    FUZZ_CHECK(second.ok());
    FUZZ_CHECK(!second.report.readAsWindows1252);
    FUZZ_CHECK(second.records.separator == chosen);
    FUZZ_CHECK(second.records.fieldItems == fieldItems);
    FUZZ_CHECK(NonEmpty(second.records.records) == records);
    FUZZ_CHECK(second.records.emailField == emailField);
    return 0;
}
