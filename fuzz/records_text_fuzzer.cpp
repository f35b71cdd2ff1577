// Records text that is imported, exported with its header and imported again keeps every record
// and every data field, with the separator and the e-mail field.
//
// Input: one byte choosing the mailing's separator, then the records text.
#include "core/records/record_list.h"
#include "core/records/record_text_formats.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char* const kSeparators[] = {";", ",", "|", "\t", ":", "#"};
    const std::string separator = kSeparators[data[0] % 6];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    RecordsImport first = parseRecordsText(text, separator, "(none)");
    const std::vector<std::string> records = NonEmpty(first.records);
    const std::vector<std::string> fieldItems = first.fieldItems;
    RecordList list;
    applyRecordsImport(list, first);

    RecordsExportOptions options;
    options.separator = first.separator;
    options.exportSeparator = first.separator;
    options.includeHeader = true;
    options.emailField = first.emailField;
    options.fieldItems = fieldItems;
    const TextResult exported = exportRecordsText(list, options);
    if (!exported.ok())
        return 0;

    const RecordsImport second = parseRecordsText(exported.text, first.separator, "(none)");
    FUZZ_CHECK(second.separator == first.separator);
    FUZZ_CHECK(NonEmpty(second.records) == records);
    FUZZ_CHECK(NonEmpty(second.fieldItems) == NonEmpty(fieldItems));
    // The e-mail line holds one word, and "(none)" for no e-mail field: a field of that name, or
    // an e-mail field with a blank, cannot come back from the format.
    const bool emailCanComeBack =
        first.emailField.find_first_of(" \t\v\f") == std::string::npos &&
        std::none_of(fieldItems.begin(), fieldItems.end(), [](const std::string& name) {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower == "(none)";
        });
    if (emailCanComeBack)
        FUZZ_CHECK(second.emailField == first.emailField);
    return 0;
}
