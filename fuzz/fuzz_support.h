#pragma once
// What every fuzz target shares: a quiet, private environment, a way to fail a property, and the
// list comparison of the round-trip properties.
#include "core/records/record_item.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Points the profile at a private folder and answers every message box at once, without
// showing or printing it. Every target runs it once before its first input: fuzz_support.cpp
// holds the targets' one LLVMFuzzerInitialize.
void PrepareFuzzEnvironment();

// The items that are not empty, in their order: what a round trip through a text format keeps of
// a list whose blank lines it drops.
std::vector<std::string> NonEmpty(const std::vector<std::string>& items);
// The texts of the records that are not empty, in their order.
std::vector<std::string> NonEmpty(const std::vector<CRecordItem>& records);

// A broken property is a crash for the fuzzer, with the reason on standard error.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
