// CSV import and export of a million records, side by side with Import and Export Records on the
// same records: the CSV reader does more per byte (quotes, dialect, a free separator, the e-mail
// column), but must stay linear and close to the records file's import.
#include "bench/bench_records.h"
#include "core/records/record_csv.h"
#include "core/records/record_list.h"
#include "core/records/record_text_formats.h"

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

void BM_ImportRecordsFile(benchmark::State& state) {
    RecordList source;
    FillRecords(source, state.range(0), RecordText);
    RecordsExportOptions options{";", ";", true, "email", kFields};
    const std::string file = exportRecordsText(source, options).text;
    for (auto _ : state) {
        RecordList list;
        RecordsImport import = parseRecordsText(file, ";", "(none)");
        applyRecordsImport(list, import);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetComplexityN(state.range(0));
}

void RunCsvImports(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        RecordList list;
        CsvImport csv = parseCsvText(file, ";");
        applyRecordsImport(list, csv.records);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetComplexityN(state.range(0));
}

std::string CsvFile(int64_t n) {
    RecordList source;
    FillRecords(source, n, RecordText);
    return exportCsvText(source, kFields, ";", false).text;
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
    RecordList list;
    FillRecords(list, state.range(0), RecordText);
    RecordsExportOptions options{";", ",", true, "email", kFields};
    for (auto _ : state)
        benchmark::DoNotOptimize(exportRecordsText(list, options).text.size());
    state.SetComplexityN(state.range(0));
}

void BM_ExportCsv(benchmark::State& state) {
    RecordList list;
    FillRecords(list, state.range(0), RecordText);
    for (auto _ : state)
        benchmark::DoNotOptimize(exportCsvText(list, kFields, ";", false).text.size());
    state.SetComplexityN(state.range(0));
}

BREVOLIN_LIST_BENCH(BM_ImportRecordsFile);
BREVOLIN_LIST_BENCH(BM_ImportCsv);
BREVOLIN_LIST_BENCH(BM_ImportCsvWindows1252);
BREVOLIN_LIST_BENCH(BM_ExportRecordsFile);
BREVOLIN_LIST_BENCH(BM_ExportCsv);

} // namespace

BENCHMARK_MAIN();
