// LIBS: vorna_ui
// A chatty solver's console: a million lines through the solver process, the
// simulation manager's bounded lines and the terminal dock (offscreen), in
// chunks of one line and of a hundred. The anchor: the same chunks appended
// straight to a QPlainTextEdit bounded to as many lines. The counters give
// the cost per line over the first and the last tenth, to show it stays
// flat while the oldest lines drop.

#include "../tests/core/plaindoubles.h"

#include "core/services/process.h"
#include "frame/simulationmanager.h"
#include "ui/docks/terminaldockwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace
{
constexpr int kTotalLines = 1000000;

class CBenchSimulation : public CPlainSimulation
{
public:
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// The chunks a solver's pipe hands over, made once per chunk size.
const QVector<QByteArray> &Chunks(int linesPerChunk)
{
    static QMap<int, QVector<QByteArray>> made;
    QVector<QByteArray> &chunks = made[linesPerChunk];
    if (chunks.isEmpty()) {
        QByteArray chunk;
        for (int i = 1; i <= kTotalLines; ++i) {
            chunk += "step " + QByteArray::number(i) + "  residual 1.2345e-05  cl 0.4321  cd 0.0123\n";
            if (i % linesPerChunk == 0) {
                chunks.append(chunk);
                chunk.clear();
            }
        }
        if (!chunk.isEmpty())
            chunks.append(chunk);
    }
    return chunks;
}

// Feeds every chunk; the cost per line of the first and the last tenth.
template <typename Feed>
void Run(benchmark::State &state, int linesPerChunk, Feed feed)
{
    const QVector<QByteArray> &chunks = Chunks(linesPerChunk);
    const int tenth = chunks.size() / 10;
    double first = 0.0;
    double last = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < chunks.size(); ++i) {
            if (i == tenth)
                first = double(clock.nsecsElapsed());
            if (i == chunks.size() - tenth)
                clock.restart();
            feed(chunks.at(i));
        }
        last = double(clock.nsecsElapsed());
    }
    const double linesPerTenth = double(tenth) * linesPerChunk;
    state.counters["first_tenth_ns_per_line"] = first / linesPerTenth;
    state.counters["last_tenth_ns_per_line"] = last / linesPerTenth;
    state.SetItemsProcessed(state.iterations() * kTotalLines);
}

void BM_ProcessManagerDock(benchmark::State &state)
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 id = simulations->AddSimulation(new CBenchSimulation, 1);
    CProcess *process = simulations->GetProcess(id);
    process->SetState(QProcess::Running);
    CTerminalDockWidget dock;
    dock.resize(800, 300);
    dock.show();
    dock.SetSimulation(id);
    Run(state, int(state.range(0)), [process](const QByteArray &chunk) { process->ReceiveStandardOutput(chunk); });
    process->SetState(QProcess::NotRunning);
    simulations->RemoveViewer(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_AnchorBoundedPlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit box;
    box.setReadOnly(true);
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setMaximumBlockCount(CProcessOutputLines::kDefaultMaxLines);
    box.resize(800, 300);
    box.show();
    Run(state, int(state.range(0)), [&box](const QByteArray &chunk) {
        // The lines of the chunk, without its last line end, as the dock gets them.
        box.appendPlainText(QString::fromLocal8Bit(chunk.constData(), chunk.size() - 1));
    });
}
} // namespace

BENCHMARK(BM_ProcessManagerDock)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorBoundedPlainTextEdit)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
