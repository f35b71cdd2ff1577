#pragma once
// What the benchmarks over a whole record list share: a list of made-up records, and the sizes
// they run at (2 048 to a million records, with the fitted complexity).
#include "core/records/record_list.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Replaces every record of list with n records: record i holds text(i) and is active where
// active(i) (every record when no rule is given); none is marked.
template <class Text, class Active>
void FillRecords(RecordList& list, int64_t n, Text text, Active active) {
    std::vector<std::unique_ptr<CRecordItem>> records;
    records.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        records.push_back(std::make_unique<CRecordItem>(text(i), active(i) ? 1 : 0, 0));
    list.replaceAllRecords(std::move(records));
}

template <class Text> void FillRecords(RecordList& list, int64_t n, Text text) {
    FillRecords(list, n, text, [](int64_t) { return true; });
}

// Runs fn at 2 048, 16 384, ... 1 048 576 records and fits its complexity.
#define BREVOLIN_LIST_BENCH(fn)                                                                    \
    BENCHMARK(fn)                                                                                  \
        ->RangeMultiplier(8)                                                                       \
        ->Range(1 << 11, 1 << 20)                                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Complexity()
