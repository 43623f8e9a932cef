// The event window's list scrolled through a month of 1 million events
// against a month of 10 thousand: each step scrolls a page into view and
// paints it, so the control fetches the page's texts through the list's
// OnGetItemText. The steps alternate between the next page and a jump of
// many pages, so that a run reaches pages all over the list. Goal: the cost
// of a page independent of the list's length (a ratio near 1).
//
// Needs a display: tools/with-xvfb.sh build/bench/event_list_bench
#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/wx.h>

#include <memory>

#include "archive/event_doc.h"
#include "archive/gui/event_list_view.h"
#include "bench/event_bench_file.h"
#include "bench/ratio_reporter.h"
#include "foundation/gui/view_hint.h"

namespace {

// A window with the list over one month.
struct ListWindow {
    CUdalDoc doc;
    wxFrame* frame = nullptr;
    CUdalView* list = nullptr;
    long top = 0;

    explicit ListWindow(int count) {
        doc.Open(EventFile(count));
        frame = new wxFrame(nullptr, wxID_ANY, "events", wxPoint(0, 0), wxSize(900, 700));
        list = new CUdalView(frame, doc);
        frame->Show();
        list->OnUpdate(HINT_ALL);
        list->Update();
        wxTheApp->Yield(true);
    }
};

ListWindow& WindowOf(int count) {
    static ListWindow small(10000), large(1000000);
    return count == 10000 ? small : large;
}

void BM_ScrollPage(benchmark::State& state) {
    ListWindow& w = WindowOf(static_cast<int>(state.range(0)));
    const long count = w.list->GetItemCount();
    const long page = std::max(1, w.list->GetCountPerPage());
    const long pages = std::max(1L, count / page);
    long step = 0;
    for (auto _ : state) {
        const long jump = ++step % 2 ? 1 : 7919;
        w.top = (w.top / page + jump) % pages * page;
        // The page's last row into view from above puts the page on screen.
        w.list->EnsureVisible(std::min(count - 1, w.top + page - 1));
        w.list->Update();
    }
    state.counters["rows per page"] = static_cast<double>(page);
}

BENCHMARK(BM_ScrollPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) return 1;
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, reporter)) return 1;
    reporter.PrintRatio("a page of the scrolled list, 1M rows / 10k rows", "BM_ScrollPage/1000000",
                        "BM_ScrollPage/10000", "goal: near 1, independent of the length");
    benchmark::Shutdown();
    return 0;
}
