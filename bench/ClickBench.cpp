// A click on the convert button, paste to copy and the code view filled,
// against ConvertTable alone on the same text, side by side in one run. The clipboard is Qt's own
// on the offscreen platform, so the figure is the program's cost, not the cost of moving 21 MB
// between X clients.
#include "BenchTable.h"
#include "platform/Bytes.h"
#include "platform/Forms.h"
#include "ui/Unit1.h"

#include "conversion/TabularGenerator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const std::string& Cells() {
    static const std::string Text = [] {
        std::string T;
        unsigned Seed = BenchSeed;
        AppendBenchRows(T, 500000, Seed);
        return T;
    }();
    return Text;
}

void BM_ConvertTable(benchmark::State& State) {
    const TTableOptions Options;
    for (auto _ : State)
        benchmark::DoNotOptimize(ConvertTable(Cells(), Options));
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Cells().size()));
}

void BM_ConvertClick(benchmark::State& State) {
    const QString Text = FromBytes(Cells());
    for (auto _ : State) {
        State.PauseTiming();
        QGuiApplication::clipboard()->setText(Text);
        State.ResumeTiming();
        Form1->SpeedButton1Click();
        // A clipboard this large converts on the worker; the click ends
        // when its code is on the clipboard and in the view.
        while (Form1->Converting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Cells().size()));
}

BENCHMARK(BM_ConvertTable)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertClick)->Unit(benchmark::kMillisecond)->MinTime(2);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Seconds;
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
            Seconds[R.run_name.function_name] = R.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication App(argc, argv);
    App.SetTitle("Quorvel");
    // A settings file that does not exist: the first-start options, and
    // nothing read or written beside the built programs.
    App.CreateForm(Form1, std::string("/nonexistent/Quorvel.ini"));
    Form1->show();
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Convert = Reporter.Seconds["BM_ConvertTable"];
    const double Click = Reporter.Seconds["BM_ConvertClick"];
    if (Convert > 0)
        std::printf("ratio click / ConvertTable: %.2f  (target <= 3)\n", Click / Convert);
    Form1->OnClose = nullptr;
    return 0;
}
