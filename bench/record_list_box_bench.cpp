// How the record list control copes with a big mailing: loading a million records into the list,
// scrolling a page and painting it, jumping to the end, and an edit at the top of the list. Run
// on the offscreen platform: ./record_list_box_bench in the build folder.
#include "ui/records/record_list_box.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each list box is given the addresses of these three, so they are kept at namespace scope, where
// they outlive every box.
const std::vector<std::string> kFields = {"name", "mail", "city"};
const std::string kSeparator = ";";
const std::string kEmail = "mail";

// The two flags follow separate cycles, so all four combinations occur: record 0 is inactive and
// marked, record 1 neither inactive nor marked, record 5 inactive only and record 7 marked only.
std::vector<CRecordItem> Records(int64_t n) {
    std::vector<CRecordItem> records;
    records.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        records.emplace_back("Person " + std::to_string(i) + ";person" + std::to_string(i) +
                                 "@example.org;City " + std::to_string(i % 97),
                             i % 5 != 0, i % 7 == 0);
    return records;
}

// Returns a list that is already filled and visible. The pending events are handled before it
// returns, so the first layout and paint are not charged to the caller's timed loop.
std::unique_ptr<CRecordListBox> ShownList(int64_t n) {
    auto list = std::make_unique<CRecordListBox>();
    list->setReferences(&kSeparator, &kEmail, &kFields);
    list->resize(600, 800);
    list->show();
    // The records go into the model's load buffer first; the transfer on the next line is what
    // takes them over from there.
    list->model().setLoadBuffer(Records(n));
    list->TransferLoadedRecords();
    QApplication::processEvents();
    return list;
}

void BM_LoadAndShow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CRecordListBox>();
        list->setReferences(&kSeparator, &kEmail, &kFields);
        list->resize(600, 800);
        list->show();
        // Making the records is left out of the timing; they are then moved, not copied, into the
        // load buffer.
        std::vector<CRecordItem> records = Records(state.range(0));
        state.ResumeTiming();
        list->model().setLoadBuffer(std::move(records));
        list->TransferLoadedRecords();
        // repaint paints at once instead of queueing a paint event, so the painting falls inside
        // the timed part. The events still queued are handled after it and are timed too.
        list->viewport()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndShow)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ScrollAPageAndPaint(benchmark::State& state) {
    auto list = ShownList(state.range(0));
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        // Wraps round near the end so that the bar keeps moving however many passes run: at 990
        // with a page of 30 and a maximum of 1000 it goes to 20. The max keeps the remainder from
        // dividing by zero when there is nothing to scroll.
        bar->setValue((bar->value() + bar->pageStep()) % std::max(1, bar->maximum()));
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAPageAndPaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_JumpToTheEndAndPaint(benchmark::State& state) {
    auto list = ShownList(state.range(0));
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        // Goes back and forth between top and end, so every pass really moves the bar when the
        // list is longer than a page.
        bar->setValue(bar->value() == 0 ? bar->maximum() : 0);
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_JumpToTheEndAndPaint)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A record inserted and deleted at the top, as Enter and Delete do, then the rows repainted.
void BM_InsertAndDeleteAtTheTop(benchmark::State& state) {
    // Each pass deletes the record it inserted, so the list keeps its size and one list serves all
    // passes.
    auto list = ShownList(state.range(0));
    for (auto _ : state) {
        list->model().InsertRecord(std::make_unique<CRecordItem>("new", 1, 0), 0);
        QApplication::processEvents();
        list->model().DeleteRecord(0);
        QApplication::processEvents();
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_InsertAndDeleteAtTheTop)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform variable has to be set before this line, which reads it, and the application
    // must exist before a benchmark creates a widget. Qt removes the arguments it knows from argv
    // first; the benchmark library then parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
