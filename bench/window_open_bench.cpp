// Opening a mailing of a million records in the program's window, as the command line does, and
// scrolling its record list: start-up to the first painted rows of the records, then a page down
// and a jump to the end, each painted. Runs offscreen in a configuration folder of its own:
// ./window_open_bench in the build folder. The open reports the process's peak memory
// (max_rss_mb) beside the mailing's file size (file_mb).
#include "core/mailing/bvl_file.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/records/destinations_view.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/doc_manager.h"
#include "ui/shell/main_frame.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace {

QTemporaryDir* g_dir = nullptr;

std::string MailingPath(int64_t n) {
    const std::string path = g_dir->filePath(QString("m%1.bvl").arg(n)).toStdString();
    if (QFileInfo::exists(QString::fromStdString(path)))
        return path;
    BvlMailing m = newBvlMailing(";");
    m.subject = "Hello <%FIELD_name%>";
    m.body = "Dear <%FIELD_name%>,\r\nsee you in <%FIELD_city%>.\r\n";
    m.fields = {"name", "mail", "city"};
    m.emailField = "mail";
    m.records.clear(); // a new mailing's placeholder
    m.records.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        m.records.emplace_back("Person " + std::to_string(i) + ";person" + std::to_string(i) +
                                   "@example.org;City " + std::to_string(i % 97),
                               i % 5 != 0, i % 7 == 0);
    if (!saveBvlFile(path, m).ok)
        std::abort();
    return path;
}

struct OpenWindow {
    std::unique_ptr<CBrevolinApp> app;

    explicit OpenWindow(const std::string& path) {
        app = std::make_unique<CBrevolinApp>(QStringList{QString::fromStdString(path)});
        app->setDocManager(std::make_unique<CDocManager>());
        if (!app->InitInstance())
            std::abort();
        list().viewport()->repaint();
        QApplication::processEvents();
    }
    ~OpenWindow() { app->ExitInstance(); }

    CRecordListBox& list() const {
        auto* frame = dynamic_cast<CChildFrame*>(app->mainFrame()->MDIGetActive());
        if (!frame)
            std::abort();
        return frame->document()->destinationsView()->recordList();
    }
};

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenInTheWindow(benchmark::State& state) {
    const std::string path = MailingPath(state.range(0));
    for (auto _ : state) {
        auto window = std::make_unique<OpenWindow>(path);
        state.PauseTiming();
        state.counters["records"] = window->list().model().GetCount();
        state.counters["max_rss_mb"] = PeakMegabytes();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["file_mb"] =
        static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenInTheWindow)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ScrollAPageInTheWindow(benchmark::State& state) {
    OpenWindow window(MailingPath(state.range(0)));
    QScrollBar* bar = window.list().verticalScrollBar();
    for (auto _ : state) {
        bar->setValue((bar->value() + bar->pageStep()) % std::max(1, bar->maximum()));
        window.list().viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAPageInTheWindow)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_JumpToTheEndInTheWindow(benchmark::State& state) {
    OpenWindow window(MailingPath(state.range(0)));
    QScrollBar* bar = window.list().verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() == 0 ? bar->maximum() : 0);
        window.list().viewport()->repaint();
    }
}
BENCHMARK(BM_JumpToTheEndInTheWindow)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir dir;
    g_dir = &dir;
    // The profile, the mail settings and the mail mutex of this run stay in its own folder.
    ::setenv("BREVOLIN_CONFIG_DIR", dir.filePath("config").toLocal8Bit().constData(), 1);
    ::setenv("BREVOLIN_TEST_LOCK_DIR", dir.filePath("lock").toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
