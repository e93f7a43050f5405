// The terminal dock on the real simulation manager: its form, switching
// between simulations without ever closing, live lines appended once and in
// order, a new start after a clear, staying right while the oldest lines drop,
// and output arriving from another thread while the window takes it.

#include "../../core/plaindoubles.h"

#include "core/services/process.h"
#include "frame/simulationmanager.h"
#include "ui/docks/terminaldockwidget.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace
{
class CConsoleSimulation : public CPlainSimulation
{
public:
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

CSimulationManager *Simulations()
{
    return CSimulationManager::Instance();
}

QStringList NumberedLines(const QString &prefix, int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines.append(prefix + QString::number(i));
    return lines;
}

QByteArray OutputChunk(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
}

QPlainTextEdit *TextBox(CTerminalDockWidget &dock)
{
    return dock.findChild<QPlainTextEdit *>(QStringLiteral("m_pTextBox"));
}

// The box's lines, one per block.
QStringList BoxLines(CTerminalDockWidget &dock)
{
    QStringList lines;
    for (QTextBlock block = TextBox(dock)->document()->firstBlock(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

// Lines "<prefix><n>" with n rising by one from the first, checked whole.
bool Consecutive(const QStringList &lines, const QString &prefix, int first)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != prefix + QString::number(first + i))
            return false;
    }
    return true;
}
} // namespace

class TestTerminalDockWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void form();
    void switchingNeverCloses();
    void sameSimulationKeepsTextAndScroll();
    void closeDockLeavesItOpen();
    void otherSimulationChangesNothing();
    void newLinesArriveInOneBatch();
    void clearedOutputStartsOver();
    void emptyLinesStayLines();
    void rightWhileTheOldestDrop();
    void laggingViewMarksWhatItMissed();
    void outputFromAnotherThread();

private:
    qint64 AddSimulation();
};

qint64 TestTerminalDockWidget::AddSimulation()
{
    return Simulations()->AddSimulation(new CConsoleSimulation, 1);
}

void TestTerminalDockWidget::cleanup()
{
    for (const qint64 viewerId : Simulations()->GetViewerIds())
        Simulations()->RemoveViewer(viewerId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Simulations()->GetSimulationIds().isEmpty());
}

void TestTerminalDockWidget::form()
{
    CTerminalDockWidget dock;
    QCOMPARE(dock.objectName(), QStringLiteral("CTerminalDockWidget"));
    QCOMPARE(dock.windowTitle(), QStringLiteral("Terminal Output"));
    QCOMPARE(dock.GetDockArea(), int(Qt::BottomDockWidgetArea));
    QCOMPARE(dock.GetSimulationId(), qint64(-1));
    QVERIFY(dock.widget());
    QCOMPARE(dock.widget()->objectName(), QStringLiteral("dockWidgetContents"));
    QPlainTextEdit *box = TextBox(dock);
    QVERIFY(box);
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!box->backgroundVisible());
    QCOMPARE(box->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(box->maximumBlockCount(), CProcessOutputLines::kDefaultMaxLines);
    QVERIFY(box->toPlainText().isEmpty());
}

void TestTerminalDockWidget::switchingNeverCloses()
{
    const qint64 first = AddSimulation();
    const qint64 second = AddSimulation();
    Simulations()->AppendProcessOutput(first, QStringLiteral("a1"));
    Simulations()->AppendProcessOutput(first, QStringLiteral("a2"));
    Simulations()->AppendProcessOutput(second, QStringLiteral("b1"));

    CTerminalDockWidget dock;
    dock.show();
    dock.SetActiveSimulation(1, first);
    QCOMPARE(dock.GetText(), QStringLiteral("a1\na2"));
    dock.SetSimulation(second);
    QCOMPARE(dock.GetSimulationId(), second);
    QCOMPARE(dock.GetText(), QStringLiteral("b1"));

    // None: an empty box, and the dock stays (the base would close it).
    dock.SetActiveSimulation(-1, -1);
    QCOMPARE(dock.GetSimulationId(), qint64(-1));
    QVERIFY(dock.GetText().isEmpty());
    QVERIFY(dock.isVisible());
    Simulations()->AppendProcessOutput(first, QStringLiteral("a3"));
    QVERIFY(dock.GetText().isEmpty());

    // Back again: everything of the first, the newest included.
    dock.SetActiveSimulation(1, first);
    QCOMPARE(dock.GetText(), QStringLiteral("a1\na2\na3"));
    // An id that names no simulation shows nothing.
    dock.SetSimulation(999);
    QVERIFY(dock.GetText().isEmpty());
}

void TestTerminalDockWidget::sameSimulationKeepsTextAndScroll()
{
    const qint64 id = AddSimulation();
    Simulations()->GetProcess(id)->ReceiveStandardOutput(OutputChunk(NumberedLines("line ", 1, 500)));
    CTerminalDockWidget dock;
    dock.resize(400, 300);
    dock.show();
    dock.SetSimulation(id);
    QVERIFY(QTest::qWaitForWindowExposed(&dock, 60000));
    QScrollBar *bar = TextBox(dock)->verticalScrollBar();
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QTextDocument *document = TextBox(dock)->document();
    const int revision = document->revision();

    dock.SetActiveSimulation(1, id);
    dock.SetSimulation(id);
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(document->revision(), revision);
    QCOMPARE(BoxLines(dock), NumberedLines("line ", 1, 500));
}

void TestTerminalDockWidget::closeDockLeavesItOpen()
{
    const qint64 id = AddSimulation();
    Simulations()->AppendProcessOutput(id, QStringLiteral("kept"));
    CTerminalDockWidget dock;
    dock.show();
    dock.SetSimulation(id);
    dock.CloseDock();
    QVERIFY(dock.isVisible());
    // Another dock taking a simulation closes its siblings by CloseDock.
    QWidget other;
    dock.SlotCloseExcept(&other);
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.GetText(), QStringLiteral("kept"));
}

void TestTerminalDockWidget::otherSimulationChangesNothing()
{
    const qint64 shown = AddSimulation();
    const qint64 other = AddSimulation();
    Simulations()->AppendProcessOutput(shown, QStringLiteral("mine"));
    CTerminalDockWidget dock;
    dock.SetSimulation(shown);
    QSignalSpy changed(TextBox(dock), &QPlainTextEdit::textChanged);
    Simulations()->GetProcess(other)->ReceiveStandardOutput("theirs\n");
    Simulations()->ClearProcessOutput(other);
    emit Simulations()->SignalSimulationProcessDataChanged(other);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(dock.GetText(), QStringLiteral("mine"));
}

void TestTerminalDockWidget::newLinesArriveInOneBatch()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.SetSimulation(id);
    Simulations()->AppendProcessOutput(id, QStringLiteral("first"));
    QCOMPARE(dock.GetText(), QStringLiteral("first"));

    QSignalSpy changed(TextBox(dock), &QPlainTextEdit::textChanged);
    Simulations()->GetProcess(id)->ReceiveStandardOutput(OutputChunk(NumberedLines("n", 1, 10)));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(BoxLines(dock), QStringList{"first"} + NumberedLines("n", 1, 10));
    // The same announcement again adds nothing.
    emit Simulations()->SignalSimulationProcessDataChanged(id);
    QCOMPARE(changed.size(), 1);
}

void TestTerminalDockWidget::clearedOutputStartsOver()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.SetSimulation(id);
    Simulations()->GetProcess(id)->ReceiveStandardOutput(OutputChunk(NumberedLines("old ", 1, 30)));
    QCOMPARE(BoxLines(dock).size(), 30);

    // A new run: the list is emptied, then fills again, longer than before.
    Simulations()->ClearProcessOutput(id);
    QVERIFY(dock.GetText().isEmpty());
    Simulations()->GetProcess(id)->ReceiveStandardOutput(OutputChunk(NumberedLines("new ", 1, 40)));
    QCOMPARE(BoxLines(dock), NumberedLines("new ", 1, 40));
}

void TestTerminalDockWidget::emptyLinesStayLines()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.SetSimulation(id);
    CProcess *process = Simulations()->GetProcess(id);
    process->ReceiveStandardOutput("\n");
    process->ReceiveStandardOutput("x\n\n");
    process->ReceiveStandardOutput("y\n");
    QCOMPARE(BoxLines(dock), (QStringList{"", "x", "", "y"}));
    QCOMPARE(BoxLines(dock), Simulations()->GetProcessOutput(id));
}

// Far more lines than are kept: the manager drops its oldest while the box
// drops its own; the box always ends with the newest, none twice, none lost.
void TestTerminalDockWidget::rightWhileTheOldestDrop()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.SetSimulation(id);
    CProcess *process = Simulations()->GetProcess(id);
    const int chunkLines = 10000;
    const int total = 2 * CProcessOutputLines::kDefaultMaxLines + 5 * chunkLines;
    for (int first = 1; first <= total; first += chunkLines)
        process->ReceiveStandardOutput(OutputChunk(NumberedLines("line ", first, first + chunkLines - 1)));

    const QStringList shown = BoxLines(dock);
    QCOMPARE(shown.size(), CProcessOutputLines::kDefaultMaxLines);
    QCOMPARE(shown.last(), QStringLiteral("line %1").arg(total));
    QVERIFY(Consecutive(shown, QStringLiteral("line "), total - CProcessOutputLines::kDefaultMaxLines + 1));
    // The manager keeps fewer, behind its marker; the box agrees with them.
    const QStringList kept = Simulations()->GetProcessOutput(id);
    QVERIFY(kept.first().startsWith(QLatin1Char('[')));
    QCOMPARE(shown.mid(shown.size() - (kept.size() - 1)), kept.mid(1));
}

// A view that did not hear the manager for a while says how many lines
// passed it by.
void TestTerminalDockWidget::laggingViewMarksWhatItMissed()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.SetSimulation(id);
    CProcess *process = Simulations()->GetProcess(id);
    process->ReceiveStandardOutput(OutputChunk(NumberedLines("l", 1, 10)));
    const int total = CProcessOutputLines::kDefaultMaxLines + 10;
    {
        const QSignalBlocker silence(Simulations());
        process->ReceiveStandardOutput(OutputChunk(NumberedLines("l", 11, total)));
    }
    process->ReceiveStandardOutput("last\n");

    const QStringList kept = Simulations()->GetProcessOutput(id);
    const qint64 dropped = kept.first().mid(1).section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(dropped > 10);
    const QStringList shown = BoxLines(dock);
    QCOMPARE(shown.mid(0, 10), NumberedLines("l", 1, 10));
    QCOMPARE(shown.at(10), CProcessOutputLines::DroppedMarker(dropped - 10));
    QCOMPARE(shown.mid(11), kept.mid(1));
    QCOMPARE(shown.last(), QStringLiteral("last"));
}

// A runner's output may be handed in on another thread while the window
// takes lines and the dock shows them (the manager, then the process, each
// under its own lock): every line comes once, in order, also those cut
// across chunks.
void TestTerminalDockWidget::outputFromAnotherThread()
{
    const qint64 id = AddSimulation();
    CTerminalDockWidget dock;
    dock.show();
    dock.SetSimulation(id);
    CProcess *process = Simulations()->GetProcess(id);
    process->SetState(QProcess::Running);

    const int total = 20000;
    QByteArray everything = OutputChunk(NumberedLines("t", 1, total));
    std::atomic<bool> done{false};
    QThread *writer = QThread::create([process, everything, &done]() {
        // Chunks of changing sizes that cut lines anywhere.
        int pos = 0;
        int size = 1;
        while (pos < everything.size()) {
            process->ReceiveStandardOutput(everything.mid(pos, size));
            pos += size;
            size = size % 97 + 13;
        }
        done = true;
    });
    writer->start();
    // The window keeps working meanwhile: it reads the lines over and over.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Simulations()->GetProcessOutput(id);
    }
    QVERIFY(writer->wait(60000));
    delete writer;
    QTRY_COMPARE_WITH_TIMEOUT(Simulations()->GetProcessOutput(id).size(), total, 60000);
    process->SetState(QProcess::NotRunning);

    QCOMPARE(Simulations()->GetProcessOutput(id), NumberedLines("t", 1, total));
    QCOMPARE(BoxLines(dock), NumberedLines("t", 1, total));
}

QTEST_MAIN(TestTerminalDockWidget)
#include "tst_terminaldockwidget.moc"
