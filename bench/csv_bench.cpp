// CSV import and export of a million records, side by side with Import and Export Records on the
// same records: the CSV reader does more per byte (quotes, dialect, a free separator, the e-mail
// column), but must stay linear and close to the records file's import.
#include "records/record_csv.h"
#include "records/record_list.h"
#include "records/record_text_formats.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::vector<std::string> kFields = {"name", "email", "city", "note"};

// A quarter of the notes hold a comma, so they are quoted in the CSV file.
std::string RecordText(int64_t i) {
    return "Person " + std::to_string(i * 7919 % 1000003) + ";person" + std::to_string(i) +
           "@example.org;City " + std::to_string(i % 97) + (i % 4 == 0 ? ";late, by post" : ";");
}

void FillList(CRecordList& list, int64_t n) {
    std::vector<std::unique_ptr<CRecordItem>> records;
    records.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        records.push_back(std::make_unique<CRecordItem>(RecordText(i), 1, 0));
    list.ReplaceAllRecords(std::move(records));
}

void BM_ImportRecordsFile(benchmark::State& state) {
    CRecordList source;
    FillList(source, state.range(0));
    RecordsExportOptions options{";", ";", true, "email", kFields};
    const std::string file = ExportRecordsText(source, options).text;
    for (auto _ : state) {
        CRecordList list;
        RecordsImport import = ParseRecordsText(file, ";", "(none)");
        ApplyRecordsImport(list, import);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetComplexityN(state.range(0));
}

void RunCsvImports(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        CRecordList list;
        CsvImport csv = ParseCsvText(file, ";");
        ApplyRecordsImport(list, csv.records);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetComplexityN(state.range(0));
}

std::string CsvFile(int64_t n) {
    CRecordList source;
    FillList(source, n);
    return ExportCsvText(source, kFields, ";", false).text;
}

void BM_ImportCsv(benchmark::State& state) {
    RunCsvImports(state, CsvFile(state.range(0)));
}

// The worst case for the reader: not UTF-8, so the whole file is converted first.
void BM_ImportCsvWindows1252(benchmark::State& state) {
    std::string file = CsvFile(state.range(0));
    file.insert(file.find('\n') + 1, "M\xFCller,x@example.org,,\r\n");
    RunCsvImports(state, file);
}

void BM_ExportRecordsFile(benchmark::State& state) {
    CRecordList list;
    FillList(list, state.range(0));
    RecordsExportOptions options{";", ",", true, "email", kFields};
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportRecordsText(list, options).text.size());
    state.SetComplexityN(state.range(0));
}

void BM_ExportCsv(benchmark::State& state) {
    CRecordList list;
    FillList(list, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportCsvText(list, kFields, ";", false).text.size());
    state.SetComplexityN(state.range(0));
}

#define CSV_BENCH(fn)                                                                              \
    BENCHMARK(fn)                                                                                  \
        ->RangeMultiplier(8)                                                                       \
        ->Range(1 << 11, 1 << 20)                                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Complexity()

CSV_BENCH(BM_ImportRecordsFile);
CSV_BENCH(BM_ImportCsv);
CSV_BENCH(BM_ImportCsvWindows1252);
CSV_BENCH(BM_ExportRecordsFile);
CSV_BENCH(BM_ExportCsv);

} // namespace

BENCHMARK_MAIN();
