// A process's output within bounds, and a local program that cannot start.

#include "core/services/process.h"
#include "core/services/processoutput.h"
#include "warningscope.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace
{
QStringList Numbered(const QString &prefix, int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines.append(prefix + QString::number(i));
    return lines;
}

QByteArray Chunk(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
}

} // namespace

using ChunkList = QList<QByteArray>;

class TestProcessOutput : public QObject
{
    Q_OBJECT

private slots:
    void linesAreBounded_data();
    void linesAreBounded();
    void everyTrimShortensTheList();
    void clearStartsAfresh();
    void bufferIsBounded_data();
    void bufferIsBounded();
    void untakenOutputIsBounded();
    void programThatCannotStartSaysWhy();
    void programThatStartsHasNoError();
};

void TestProcessOutput::linesAreBounded_data()
{
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<ChunkList>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<qint64>("dropped");

    ChunkList oneByOne;
    for (const QString &line : Numbered("l", 1, 25))
        oneByOne.append(line.toLocal8Bit() + '\n');

    QTest::newRow("up to the limit nothing goes")
        << 10 << 1000 << oneByOne.mid(0, 10) << Numbered("l", 1, 10) << qint64(0);
    QTest::newRow("one line past the limit: half is kept behind the marker")
        << 10 << 1000 << oneByOne.mid(0, 11) << QStringList{"[6 earlier lines dropped]"} + Numbered("l", 7, 11)
        << qint64(6);
    QTest::newRow("the marker counts every line dropped")
        << 10 << 1000 << oneByOne << QStringList{"[16 earlier lines dropped]"} + Numbered("l", 17, 25) << qint64(16);
    QTest::newRow("characters past the limit")
        << 100 << 256 << ChunkList{Chunk(Numbered(QString(58, QLatin1Char('x')), 10, 14))}
        << QStringList{"[3 earlier lines dropped]"} + Numbered(QString(58, QLatin1Char('x')), 13, 14) << qint64(3);
    QTest::newRow("a line longer than half the characters keeps its end")
        << 100 << 256 << ChunkList{QByteArray(300, 'a') + "END\n"}
        << QStringList{QStringLiteral("[...]") + QString(120, QLatin1Char('a')) + QStringLiteral("END")} << qint64(0);
}

void TestProcessOutput::linesAreBounded()
{
    QFETCH(int, maxLines);
    QFETCH(int, maxCharacters);
    QFETCH(ChunkList, chunks);

    CProcessOutputLines lines(maxLines, maxCharacters);
    for (const QByteArray &chunk : chunks)
        lines.AppendChunk(chunk);
    QTEST(lines.Lines(), "expected");
    QTEST(lines.GetDroppedCount(), "dropped");
}

// A reader that shows the lines beyond those it has seen starts over when the
// list got shorter: a trim must shorten the list even when one chunk brings
// more lines than the limit.
void TestProcessOutput::everyTrimShortensTheList()
{
    CProcessOutputLines lines(10, 100000);
    lines.AppendChunk(Chunk(Numbered("a", 1, 3)));
    lines.AppendChunk(Chunk(Numbered("b", 1, 30)));
    QCOMPARE(lines.Lines(), (QStringList{"[32 earlier lines dropped]", "b30"}));

    lines.AppendChunk(Chunk(Numbered("c", 1, 4)));
    lines.Append(QStringLiteral("picked"));
    QCOMPARE(lines.Lines().size(), 7);
    lines.AppendChunk(Chunk(Numbered("d", 1, 20)));
    QVERIFY(lines.Lines().size() < 7);
    QCOMPARE(lines.Lines().first(), CProcessOutputLines::DroppedMarker(lines.GetDroppedCount()));
    QCOMPARE(lines.GetDroppedCount() + lines.Lines().size() - 1, qint64(3 + 30 + 4 + 1 + 20));
    QCOMPARE(lines.Lines().last(), QStringLiteral("d20"));
}

void TestProcessOutput::clearStartsAfresh()
{
    CProcessOutputLines lines(4, 1000);
    lines.AppendChunk(Chunk(Numbered("l", 1, 9)));
    QVERIFY(lines.GetDroppedCount() > 0);
    lines.Clear();
    QVERIFY(lines.Lines().isEmpty());
    QCOMPARE(lines.GetDroppedCount(), qint64(0));
    lines.AppendChunk("x\r\ny");
    QCOMPARE(lines.Lines(), (QStringList{"x", "y"}));
}

void TestProcessOutput::bufferIsBounded_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("within the bound") << QByteArray("abc\n") << QByteArray("def") << 8 << QByteArray("abc\ndef");
    QTest::newRow("cut after the first line end past the middle")
        << QByteArray("one\ntwo\n") << QByteArray("three\nfour\n") << 12
        << QByteArray("[14 bytes of earlier output dropped]\nfour\n");
    QTest::newRow("cut after the last line end before the middle")
        << QByteArray("line one\nline two\n") << QByteArray("line three\n") << 20
        << QByteArray("[18 bytes of earlier output dropped]\nline three\n");
    QTest::newRow("no line end: cut in the line")
        << QByteArray() << QByteArray(30, 'x') << 20
        << QByteArray("[20 bytes of earlier output dropped]\n") + QByteArray(10, 'x');
}

void TestProcessOutput::bufferIsBounded()
{
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, added);
    QFETCH(int, maxBytes);

    QByteArray buffer = held;
    ProcessOutput::AppendBounded(buffer, added, maxBytes);
    QTEST(buffer, "expected");
}

void TestProcessOutput::untakenOutputIsBounded()
{
    CProcess process;
    const QByteArray block = Chunk(Numbered(QStringLiteral("output line "), 1, 300000));
    QVERIFY(block.size() > CProcess::kMaxBufferedBytes / 2);
    for (int i = 0; i < 4; ++i)
        process.ReceiveStandardOutput(block);
    process.ReceiveStandardOutput("last\n");
    const QByteArray taken = process.TakeStandardOutput();
    QVERIFY(taken.size() <= CProcess::kMaxBufferedBytes + 100);
    QVERIFY(taken.startsWith("["));
    QVERIFY(taken.endsWith("output line 300000\nlast\n"));
    // The marker stands on its own line; whole lines follow it.
    QVERIFY(taken.mid(taken.indexOf('\n') + 1).startsWith("output line "));
    QVERIFY(process.TakeStandardOutput().isEmpty());
}

void TestProcessOutput::programThatCannotStartSaysWhy()
{
    CProcess process;
    QSignalSpy errorOutput(&process, &CProcess::SignalReadyReadStandardError);
    CWarningScope warnings;
    const QString program = QStringLiteral("/nonexistent/vorna-no-such-solver");
    QVERIFY(process.StartLocal(program, {QStringLiteral("case.inp")}, QString()));
    QTRY_VERIFY(!process.GetErrorString().isEmpty());
    QTRY_COMPARE(process.GetState(), QProcess::NotRunning);
    QVERIFY2(process.GetErrorString().startsWith(QStringLiteral("Failed to start \"%1\": ").arg(program)),
             qPrintable(process.GetErrorString()));
    QVERIFY(errorOutput.size() >= 1);
    QCOMPARE(QString::fromLocal8Bit(process.TakeStandardError()), process.GetErrorString() + QLatin1Char('\n'));
    const QString logged = CWarningScope::Warnings().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(QStringLiteral("Failed to start")) && logged.contains(program), qPrintable(logged));

    // A later start that works clears the reason.
    const QString truth = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (truth.isEmpty())
        QSKIP("no true program");
    QVERIFY(process.StartLocal(truth, {}, QString()));
    QVERIFY(process.GetErrorString().isEmpty());
    QTRY_COMPARE(process.GetState(), QProcess::NotRunning);
}

void TestProcessOutput::programThatStartsHasNoError()
{
    const QString echo = QStandardPaths::findExecutable(QStringLiteral("echo"));
    if (echo.isEmpty())
        QSKIP("no echo program");
    CProcess process;
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    QVERIFY(process.StartLocal(echo, {QStringLiteral("hello")}, QString()));
    QTRY_COMPARE(process.GetState(), QProcess::NotRunning);
    QVERIFY(state.size() >= 2);
    QByteArray output;
    QTRY_VERIFY((output += process.TakeStandardOutput()) == "hello\n");
    QVERIFY(process.GetErrorString().isEmpty());
    QVERIFY(process.TakeStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestProcessOutput)
#include "tst_processoutput.moc"
