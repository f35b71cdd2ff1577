// A mailing file that loads stores and loads again to the same mailing, and stores to the same
// bytes the second time.
#include "core/mailing/bvl_file.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BvlReadResult first =
        readBvl(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first.ok)
        return 0;
    const BvlWriteResult stored = writeBvl(first.mailing);
    FUZZ_CHECK(stored.ok);
    const BvlReadResult second = readBvl(stored.bytes);
    FUZZ_CHECK(second.ok);
    const BvlMailing& a = first.mailing;
    const BvlMailing& b = second.mailing;
    FUZZ_CHECK(a.subject == b.subject && a.body == b.body);
    FUZZ_CHECK(a.emailField == b.emailField && a.separator == b.separator);
    FUZZ_CHECK(a.fields == b.fields);
    FUZZ_CHECK(a.options == b.options);
    // Flags come back as stored; any non-zero flag reads as set.
    FUZZ_CHECK(a.records.size() == b.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        FUZZ_CHECK(a.records[i].m_text == b.records[i].m_text);
        FUZZ_CHECK((a.records[i].m_active != 0) == (b.records[i].m_active != 0));
        FUZZ_CHECK((a.records[i].m_marked != 0) == (b.records[i].m_marked != 0));
    }
    FUZZ_CHECK(writeBvl(b).bytes == stored.bytes);
    return 0;
}
