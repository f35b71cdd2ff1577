// How find and replace scale over a mailing's records: a search that finds nothing walks every
// record once, with and without Match Case; Replace All rewrites every record that matches.
#include "frame/find_replace_engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void FillList(CRecordList& list, int64_t n) {
    std::vector<std::unique_ptr<CRecordItem>> records;
    records.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        records.push_back(std::make_unique<CRecordItem>("Person " + std::to_string(i) + ";person" +
                                                            std::to_string(i) + "@example.org;Köln",
                                                        1, 0));
    list.ReplaceAllRecords(std::move(records));
}

void FindNothing(benchmark::State& state, bool matchCase) {
    CRecordList list;
    FillList(list, state.range(0));
    std::string subject = "Hello";
    std::string body = "Dear all";
    std::vector<std::string> fields = {"name", "mail", "city"};
    const FindTexts texts{&subject, &body, &list, &fields};
    const FindOptions options{"nobody@nowhere", matchCase, FindScope::All};
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNext(texts, options, {}));
    state.SetComplexityN(state.range(0));
}

void BM_FindNothingMatchCase(benchmark::State& state) {
    FindNothing(state, true);
}
void BM_FindNothingIgnoringCase(benchmark::State& state) {
    FindNothing(state, false);
}

void BM_ReplaceAllIgnoringCase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CRecordList>();
        FillList(*list, state.range(0));
        const FindTexts texts{nullptr, nullptr, list.get(), nullptr};
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            ReplaceAll(texts, FindOptions{"KÖLN", false, FindScope::Records}, "Cologne"));
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_FindNothingMatchCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_FindNothingIgnoringCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReplaceAllIgnoringCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
