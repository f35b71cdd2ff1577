// A template that validates merges the same record to the same text twice over; validation and
// merge never read outside their input (the sanitizers watch that).
//
// Input: one byte for the line width, then the template up to the first NUL, then the record.
#include "core/template/field_map.h"
#include "core/template/message_template.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int width = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string text(rest.substr(0, nul));
    const std::string_view record = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
    // File inserts read real files: keep the fuzzer away from the endless or huge ones.
    for (const char* place : {"/proc", "/sys", "/dev"})
        if (text.find(place) != std::string::npos)
            return 0;

    const FieldList fields{"Name", "City", "Zip", "mail"};
    FieldMap map;
    ResetFieldMap(fields, map);
    SplitRecord(map, fields, record, ";");

    CMessageTemplate tmpl;
    tmpl.Init(text, width, &map);
    if (!tmpl.Validate().valid)
        return 0;
    tmpl.Merge();
    const std::string first = tmpl.GetResult();
    tmpl.Merge();
    FUZZ_CHECK(tmpl.GetResult() == first);
    FUZZ_CHECK(tmpl.templateText() == text);
    return 0;
}
