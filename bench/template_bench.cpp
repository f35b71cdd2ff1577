// Merge and wrap speed of the message template: a body that inserts a file of several megabytes,
// a body made of many field tokens, a run of conditional inserts with quotes never closed, and the
// wrap of one long line of words.
#include "core/template/message_template.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A file of about size bytes of text lines, removed when the object goes.
class TempTextFile {
public:
    explicit TempTextFile(std::size_t size) {
        m_path = std::filesystem::temp_directory_path() /
                 ("brevolin_template_bench_" + std::to_string(std::random_device{}()) + ".txt");
        std::ofstream out(m_path, std::ios::binary);
        std::string line;
        for (std::size_t written = 0; written < size; written += line.size()) {
            line = "Line " + std::to_string(written) +
                   " of the inserted file, with enough words to be wrapped at sixty characters "
                   "per line.\r\n";
            out << line;
        }
    }
    ~TempTextFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

void BM_MergeWithFileInsert(benchmark::State& state) {
    const TempTextFile file(static_cast<std::size_t>(state.range(0)) << 20);
    FieldMap fields;
    ResetFieldMap({"Name", "City"}, fields);
    SplitRecord(fields, {"Name", "City"}, "Ann;Paris", ";");
    CMessageTemplate body;
    body.Init("Dear <%FIELD_Name%>,\r\n<%FILE " + file.path() +
                  " %>\r\n<%IF City = \"Paris\" FILE \"" + file.path() + "\" %>\r\nBye\r\n",
              60, &fields);
    for (auto _ : state) {
        body.Merge();
        benchmark::DoNotOptimize(body.GetResult().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.GetResult().size()));
}
BENCHMARK(BM_MergeWithFileInsert)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// Merges text with fields at a line width of 60, counting the template's bytes as processed.
void TimeMerge(benchmark::State& state, const std::string& text, const FieldMap& fields) {
    CMessageTemplate body;
    body.Init(text, 60, &fields);
    for (auto _ : state) {
        body.Merge();
        benchmark::DoNotOptimize(body.GetResult().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_MergeManyFieldTokens(benchmark::State& state) {
    FieldMap fields;
    ResetFieldMap({"Name", "City"}, fields);
    SplitRecord(fields, {"Name", "City"}, "Ann;Paris", ";");
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "Hello <%FIELD_Name%> from <%FIELD_City%>, <%BR%>\r\n";
    TimeMerge(state, text, fields);
}
BENCHMARK(BM_MergeManyFieldTokens)->Arg(100000)->Unit(benchmark::kMillisecond);

// Conditional inserts whose constant's quote is never closed: each one looks for a quote that is
// nowhere after it.
void BM_MergeUnclosedConditionals(benchmark::State& state) {
    FieldMap fields;
    ResetFieldMap({"Name"}, fields);
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<%IF Name = 'a ";
    TimeMerge(state, text, fields);
}
BENCHMARK(BM_MergeUnclosedConditionals)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_WrapOneLongLine(benchmark::State& state) {
    std::string line;
    while (line.size() < (static_cast<std::size_t>(state.range(0)) << 20))
        line += "a few words x ";
    line += "\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(WrapLines(line, 60));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_WrapOneLongLine)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
