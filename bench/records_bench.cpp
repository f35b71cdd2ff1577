// How the records core scales: every whole-list operation on up to a million records must stay
// linear or n log n.
#include "bench/bench_records.h"
#include "core/mailing/bvl_file.h"
#include "core/records/record_list.h"
#include "core/records/record_operations.h"
#include "core/records/record_text_formats.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The names stand in the order in which RecordText writes its values.
const std::vector<std::string> kFields = {"name", "mail", "city"};

std::string RecordText(int64_t i) {
    // Every third address repeats, so de-duplication has work to do.
    const int64_t id = (i % 3 == 0) ? i / 3 : i;
    // The multiplication scatters the names, so sorting does not start from ordered input: record
    // 1 is Person 7919, record 126 is Person 997794 and record 127 drops to Person 5710. The
    // address uses id: record 3 gets person1, the same as record 1.
    return "Person " + std::to_string(i * 7919 % 1000003) + ";person" + std::to_string(id) +
           "@example.org;City " + std::to_string(i % 97);
}

// Every fifth record is inactive.
bool IsActive(int64_t i) {
    return i % 5 != 0;
}

// Runs op on a freshly filled list per iteration, timing only op: building the list and
// destroying it afterwards are left out.
template <class Op> void TimeOnFreshList(benchmark::State& state, Op op) {
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the list can be destroyed at a chosen point, while the clock is
        // paused, and not at the end of the scope.
        auto list = std::make_unique<RecordList>();
        FillRecords(*list, state.range(0), RecordText, IsActive);
        state.ResumeTiming();
        op(*list);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Makes the input for BM_ImportRecords, with the same separator on both sides so that the import
// can split the records at ";".
std::string RecordsFile(int64_t n) {
    RecordList list;
    FillRecords(list, n, RecordText, IsActive);
    RecordsExportOptions options{";", ";", true, "mail", kFields};
    return exportRecordsText(list, options).text;
}

// The file is made once, before the loop. The list lives inside the loop, so freeing its records
// is timed together with the import, unlike in TimeOnFreshList.
void BM_ImportRecords(benchmark::State& state) {
    const std::string file = RecordsFile(state.range(0));
    for (auto _ : state) {
        RecordList list;
        RecordsImport import = parseRecordsText(file, ";", "(none)");
        applyRecordsImport(list, import);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}

// Exporting leaves the list to be used again, so it is filled once. The two separators differ
// here, while RecordsFile passes the same one twice.
void BM_ExportRecords(benchmark::State& state) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText, IsActive);
    RecordsExportOptions options{";", ",", true, "mail", kFields};
    for (auto _ : state)
        benchmark::DoNotOptimize(exportRecordsText(list, options).text.size());
    state.SetComplexityN(state.range(0));
}

void BM_SaveBvl(benchmark::State& state) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText, IsActive);
    for (auto _ : state) {
        // The mailing is put together anew in each pass, so the time covers copying the records as
        // well as writing them.
        BvlMailing mailing = newBvlMailing(";");
        mailing.records = list.copyRecords();
        mailing.fields = kFields;
        benchmark::DoNotOptimize(writeBvl(mailing).bytes.size());
    }
    state.SetComplexityN(state.range(0));
}

// Only reading is timed: the bytes are written once beforehand and each pass parses the same ones.
void BM_LoadBvl(benchmark::State& state) {
    RecordList source;
    FillRecords(source, state.range(0), RecordText, IsActive);
    BvlMailing mailing = newBvlMailing(";");
    mailing.records = source.copyRecords();
    const std::string bytes = writeBvl(mailing).bytes;
    for (auto _ : state) {
        BvlReadResult r = readBvl(bytes);
        RecordList list;
        // The records are moved out of the read result, which is not used again, so no second copy
        // of them is made. The buffer must be set before the transfer that empties it into the
        // list.
        list.setLoadBuffer(std::move(r.mailing.records));
        list.TransferLoadedRecords();
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}

// Needs a fresh list per pass, since a list sorted once would give the later passes ordered input.
void BM_Sort(benchmark::State& state) {
    TimeOnFreshList(state,
                    [](RecordList& list) { sortRecords(list, kFields, "name", ";", false); });
}

// One list serves all passes, so each pass after the first starts from the state the previous one
// left.
void BM_DeactivateDuplicates(benchmark::State& state) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText, IsActive);
    for (auto _ : state)
        DeactivateDuplicates(list, ";", kFields, "mail", true);
    state.SetComplexityN(state.range(0));
}

// The fill makes records 0, 5, 10 and so on inactive, so a fifth of the list is there to be
// discarded.
void BM_DiscardDeactivated(benchmark::State& state) {
    TimeOnFreshList(state, [](RecordList& list) {
        discardDeactivated(list);
        discardBlank(list, ";");
    });
}

// The selection is the even indexes in ascending order, 0, 2, 4 up to 2046 for 2048 records. It is
// built once and stays valid because every pass starts with a full list of the same size.
void BM_DeleteEveryOtherSelected(benchmark::State& state) {
    std::vector<int> selected;
    for (int64_t i = 0; i < state.range(0); i += 2)
        selected.push_back(static_cast<int>(i));
    TimeOnFreshList(state, [&](RecordList& list) {
        benchmark::DoNotOptimize(list.DeleteSelectedRecords(selected, 0));
    });
}

// The list keeps the position itself: nextRecord moves the cursor and returns null at the end, and
// the mark goes to the record the cursor is on, so the step must come before the mark.
void BM_SendWalk(benchmark::State& state) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText, IsActive);
    for (auto _ : state) {
        while (list.nextRecord() != nullptr)
            list.setMarkedAtCursor(true);
    }
    state.SetComplexityN(state.range(0));
}

// The macro asks for a fitted complexity, which is why every benchmark here passes its record
// count to SetComplexityN.
BREVOLIN_LIST_BENCH(BM_ImportRecords);
BREVOLIN_LIST_BENCH(BM_ExportRecords);
BREVOLIN_LIST_BENCH(BM_SaveBvl);
BREVOLIN_LIST_BENCH(BM_LoadBvl);
BREVOLIN_LIST_BENCH(BM_Sort);
BREVOLIN_LIST_BENCH(BM_DeactivateDuplicates);
BREVOLIN_LIST_BENCH(BM_DiscardDeactivated);
BREVOLIN_LIST_BENCH(BM_DeleteEveryOtherSelected);
BREVOLIN_LIST_BENCH(BM_SendWalk);

} // namespace

BENCHMARK_MAIN();
