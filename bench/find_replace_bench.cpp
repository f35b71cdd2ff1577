// How find and replace scale over a mailing's records: a search that finds nothing walks every
// record once, with and without Match Case; Replace All rewrites every record that matches.
#include "bench/bench_records.h"
#include "core/find/find_replace_engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string RecordText(int64_t i) {
    return "Person " + std::to_string(i) + ";person" + std::to_string(i) + "@example.org;Köln";
}

// The text searched for occurs in neither the subject, the body nor a record, so no early hit can
// cut the walk short.
void FindNothing(benchmark::State& state, bool matchCase) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText);
    std::string subject = "Hello";
    std::string body = "Dear all";
    std::vector<std::string> fields = {"name", "mail", "city"};
    // The texts are passed by address, so the locals above must live until the last search is
    // done.
    const FindTexts texts{&subject, &body, &list, &fields};
    const FindOptions options{"nobody@nowhere", matchCase, FindScope::All};
    for (auto _ : state)
        benchmark::DoNotOptimize(findNextMatch(texts, options, {}));
    state.SetComplexityN(state.range(0));
}

void BM_FindNothingMatchCase(benchmark::State& state) {
    FindNothing(state, true);
}
void BM_FindNothingIgnoringCase(benchmark::State& state) {
    FindNothing(state, false);
}

void BM_ReplaceAllIgnoringCase(benchmark::State& state) {
    // Replacing changes the list, and a second pass over it would find no Köln left. Each pass
    // therefore gets a list of its own, built and destroyed while the clock is paused.
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<RecordList>();
        FillRecords(*list, state.range(0), RecordText);
        const FindTexts texts{nullptr, nullptr, list.get(), nullptr};
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            replaceAllMatches(texts, FindOptions{"KÖLN", false, FindScope::Records}, "Cologne"));
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// Complexity is fitted to a straight line here, not to whichever curve suits the timings best.
BENCHMARK(BM_FindNothingMatchCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_FindNothingIgnoringCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReplaceAllIgnoringCase)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
