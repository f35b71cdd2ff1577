/*
 * Prepares the fuzzing process through libFuzzer's initialization hook and supplies the filters
 * that round-trip comparisons use.
 */
#include "fuzz/fuzz_support.h"

#include "core/platform/message_box.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

void PrepareFuzzEnvironment() {
    // mkdtemp writes the final name over the X's, so this must be a writable array. If it fails,
    // the environment variable stays unchanged.
    char folder[] = "/tmp/brevolin-fuzz-XXXXXX";
    if (::mkdtemp(folder))
        ::setenv("BREVOLIN_CONFIG_DIR", folder, 1);
    setMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; },
                         MessageBoxThread::CallingThread);
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& items) {
    std::vector<std::string> kept;
    for (const std::string& item : items)
        if (!item.empty())
            kept.push_back(item);
    return kept;
}

std::vector<std::string> NonEmpty(const std::vector<CRecordItem>& records) {
    std::vector<std::string> kept;
    for (const CRecordItem& record : records)
        if (!record.m_text.empty())
            kept.emplace_back(record.m_text.view());
    return kept;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PrepareFuzzEnvironment();
    return 0;
}
