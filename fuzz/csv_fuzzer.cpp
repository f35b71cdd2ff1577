// A CSV file that imports exports to a CSV file that imports to the same records and fields.
#include "fuzz/fuzz_support.h"
#include "records/record_csv.h"
#include "records/record_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PrepareFuzzEnvironment();
    return 0;
}

namespace {

std::vector<std::string> NonEmpty(const std::vector<std::string>& items) {
    std::vector<std::string> kept;
    for (const std::string& item : items)
        if (!item.empty())
            kept.push_back(item);
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CsvImport first = ParseCsvText(bytes, ";");
    if (!first.ok())
        return 0;
    const std::vector<std::string> records = NonEmpty(first.records.records);
    const std::vector<std::string> fields = first.records.fieldItems;
    const std::string separator = first.records.separator;
    CRecordList list;
    ApplyRecordsImport(list, first.records);

    const TextResult exported = ExportCsvText(list, fields, separator, false);
    FUZZ_CHECK(exported.ok());
    const CsvImport second = ParseCsvText(exported.text, separator);
    FUZZ_CHECK(second.ok());
    FUZZ_CHECK(second.records.separator == separator);
    FUZZ_CHECK(NonEmpty(second.records.fieldItems) == NonEmpty(fields));
    FUZZ_CHECK(NonEmpty(second.records.records) == records);
    return 0;
}
