#pragma once
// What every fuzz target shares: a quiet, private environment and a way to fail a property.
#include <cstdio>
#include <cstdlib>

// Points the profile at a private folder and answers every message box at once, without
// showing or printing it. Call once, from LLVMFuzzerInitialize.
void PrepareFuzzEnvironment();

// A broken property is a crash for the fuzzer, with the reason on standard error.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
