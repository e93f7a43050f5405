// A process's output within bounds, and a local program that cannot start.

#include "core/services/process.h"
#include "core/services/processoutput.h"
#include "warningscope.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace
{
// The range includes both ends: Numbered("l", 7, 11) gives l7 to l11, five lines. When first is
// greater than last the list is empty.
QStringList Numbered(const QString &prefix, int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines.append(prefix + QString::number(i));
    return lines;
}

// Every line, the last one too, gets its line end. Without the final '\n' the last line would
// count as unfinished and be held back, and the line counts in the tests would be one short.
QByteArray Chunk(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
}

} // namespace

using ChunkList = QList<QByteArray>;

// The tests go from the inside out: first the line list CProcessOutputLines, then the byte buffer
// behind ProcessOutput::AppendBounded, then a CProcess that is fed directly or runs a real
// program. Qt Test calls each slot once per row of the slot with the same name and the ending
// _data.
class TestProcessOutput : public QObject
{
    Q_OBJECT

private slots:
    void linesAreBounded_data();
    void linesAreBounded();
    void everyTrimShortensTheList();
    void clearStartsAfresh();
    void restWaitsForItsLineEnd_data();
    void restWaitsForItsLineEnd();
    void endlessLineKeepsItsEnd();
    void runningNumbersSurviveTrims();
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

    // One line per chunk makes the list check its limit after each line, so the rows below go
    // through trims one at a time instead of one large trim.
    ChunkList oneByOne;
    for (const QString &line : Numbered("l", 1, 25))
        oneByOne.append(line.toLocal8Bit() + '\n');

    QTest::newRow("up to the limit nothing goes")
        << 10 << 1000 << oneByOne.mid(0, 10) << Numbered("l", 1, 10) << qint64(0);
    // The eleventh line exceeds the limit of 10. Half the limit, l7 to l11, stays, and the marker
    // for l1 to l6 goes in front, which leaves six entries.
    QTest::newRow("one line past the limit: half is kept behind the marker")
        << 10 << 1000 << oneByOne.mid(0, 11) << QStringList{"[6 earlier lines dropped]"} + Numbered("l", 7, 11)
        << qint64(6);
    // The marker takes up one entry of the limit. The trim at l11 leaves 6 entries, so l16 is the
    // eleventh entry and causes the next trim (11 dropped), and l21 the third (16 dropped). Then
    // l22 to l25 bring the list to exactly 10 entries.
    QTest::newRow("the marker counts every line dropped")
        << 10 << 1000 << oneByOne << QStringList{"[16 earlier lines dropped]"} + Numbered("l", 17, 25) << qint64(16);
    // Each line is 58 x and two digits, 60 characters, so five lines hold 300 and exceed 256. Two
    // lines, 120 characters, fit in half the limit of 128; a third would not.
    QTest::newRow("characters past the limit")
        << 100 << 256 << ChunkList{Chunk(Numbered(QString(58, QLatin1Char('x')), 10, 14))}
        << QStringList{"[3 earlier lines dropped]"} + Numbered(QString(58, QLatin1Char('x')), 13, 14) << qint64(3);
    // The line has 303 characters and may keep 128: 5 for "[...]", 120 of the a's and the 3 of
    // END. The line itself remains, so the dropped count stays 0.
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
    // QTEST compares with the row's column of that name, which is why the expected values are not
    // fetched above.
    QTEST(lines.Lines(), "expected");
    QTEST(lines.GetDroppedCount(), "dropped");
}

// A reader that shows the lines beyond those it has seen starts over when the
// list got shorter: a trim must shorten the list even when one chunk brings
// more lines than the limit.
void TestProcessOutput::everyTrimShortensTheList()
{
    // The character limit is far out of reach here, so the line limit alone causes the trims.
    CProcessOutputLines lines(10, 100000);
    lines.AppendChunk(Chunk(Numbered("a", 1, 3)));
    lines.AppendChunk(Chunk(Numbered("b", 1, 30)));
    // Half the limit would leave the marker and five lines, six entries, which is more than the
    // three the list held before the chunk. So just b30 stays: 3 + 30 lines came in, 32 are
    // dropped, and the list shrinks from 3 entries to 2.
    QCOMPARE(lines.Lines(), (QStringList{"[32 earlier lines dropped]", "b30"}));

    lines.AppendChunk(Chunk(Numbered("c", 1, 4)));
    // Append adds a finished line without going through a chunk. It counts like the others: 2
    // entries, 4 c lines and this one make the 7 checked below.
    lines.Append(QStringLiteral("picked"));
    QCOMPARE(lines.Lines().size(), 7);
    lines.AppendChunk(Chunk(Numbered("d", 1, 20)));
    QVERIFY(lines.Lines().size() < 7);
    QCOMPARE(lines.Lines().first(), CProcessOutputLines::DroppedMarker(lines.GetDroppedCount()));
    // No line gets lost uncounted: the dropped ones and those still listed, less one entry for the
    // marker, add up to the 58 lines given.
    QCOMPARE(lines.GetDroppedCount() + lines.Lines().size() - 1, qint64(3 + 30 + 4 + 1 + 20));
    QCOMPARE(lines.Lines().last(), QStringLiteral("d20"));
}

void TestProcessOutput::clearStartsAfresh()
{
    // Nine lines against a limit of four force a trim, so Clear has a dropped count to reset and
    // not just lines to remove.
    CProcessOutputLines lines(4, 1000);
    lines.AppendChunk(Chunk(Numbered("l", 1, 9)));
    QVERIFY(lines.GetDroppedCount() > 0);
    lines.Clear();
    QVERIFY(lines.Lines().isEmpty());
    QCOMPARE(lines.GetDroppedCount(), qint64(0));
    // The line x is complete and loses its "\r\n"; y has no line end yet and waits as the rest.
    lines.AppendChunk("x\r\ny");
    QCOMPARE(lines.Lines(), QStringList{"x"});
    lines.Clear();
    // The waiting rest went with the lines.
    QVERIFY(!lines.FinishLines());
    QVERIFY(lines.Lines().isEmpty());
}

using ChannelChunk = QPair<int, QByteArray>;
using ChannelChunks = QList<ChannelChunk>;

// whileRunning is the list before FinishLines, atTheEnd the list after it. The two differ just
// where the chunks leave a rest without a line end.
void TestProcessOutput::restWaitsForItsLineEnd_data()
{
    QTest::addColumn<ChannelChunks>("chunks");
    QTest::addColumn<QStringList>("whileRunning");
    QTest::addColumn<QStringList>("atTheEnd");

    // ChannelChunk keeps the channel as a plain int; the test casts it back to ProcessChannel_e
    // when it appends the chunk.
    const int out = ProcessChannel_Output;
    const int err = ProcessChannel_Error;
    QTest::newRow("line cut in two") << ChannelChunks{{out, "ab"}, {out, "c\n"}} << QStringList{"abc"}
                                     << QStringList{"abc"};
    QTest::newRow("line cut in three") << ChannelChunks{{out, "a"}, {out, "b"}, {out, "c\nd\n"}}
                                       << QStringList{"abc", "d"} << QStringList{"abc", "d"};
    // A '\r' at the end of a chunk may be half of a line end, so it has to wait for the next byte.
    // Here '\n' follows, and neither character shows up in x.
    QTest::newRow("split crlf") << ChannelChunks{{out, "x\r"}, {out, "\ny"}} << QStringList{"x"}
                                << QStringList{"x", "y"};
    // The byte after the waiting '\r' is not '\n', so the '\r' is ordinary text and stays inside
    // the line.
    QTest::newRow("lone cr across chunks") << ChannelChunks{{out, "x\r"}, {out, "y"}} << QStringList{}
                                           << QStringList{"x\ry"};
    QTest::newRow("last line without its end") << ChannelChunks{{out, "a\nb"}} << QStringList{"a"}
                                               << QStringList{"a", "b"};
    QTest::newRow("cr ending the run dropped") << ChannelChunks{{out, "a\r"}} << QStringList{} << QStringList{"a"};
    // The channels are interleaved inside their lines. With a single rest the pieces would mix, as
    // in "oe1". Lines are listed in the order they are completed, so e1 comes before ok although o
    // arrived first; e2 waits until the end.
    QTest::newRow("each channel its own rest")
        << ChannelChunks{{out, "o"}, {err, "e1\ne"}, {out, "k\n"}, {err, "2"}} << QStringList{"e1", "ok"}
        << QStringList{"e1", "ok", "e2"};
    // The first '\n' ends the waiting a, the second ends a line with nothing in it. That empty
    // line is kept as an entry.
    QTest::newRow("empty line after a cut") << ChannelChunks{{out, "a"}, {out, "\n\n"}} << QStringList{"a", ""}
                                            << QStringList{"a", ""};
    // A character whose bytes came apart is decoded whole.
    const QByteArray eAcute = QString(QChar(0xe9)).toLocal8Bit();
    // In a UTF-8 locale this character is two bytes, and the cut falls between them. Decoding each
    // chunk by itself would give replacement characters, so the bytes must be joined before they
    // are decoded.
    QTest::newRow("character cut in two") << ChannelChunks{{out, "x" + eAcute.left(1)}, {out, eAcute.mid(1) + "\n"}}
                                          << QStringList{QStringLiteral("x") + QString(QChar(0xe9))}
                                          << QStringList{QStringLiteral("x") + QString(QChar(0xe9))};
}

void TestProcessOutput::restWaitsForItsLineEnd()
{
    QFETCH(ChannelChunks, chunks);

    CProcessOutputLines lines;
    for (const ChannelChunk &chunk : chunks)
        lines.AppendChunk(chunk.second, ProcessChannel_e(chunk.first));
    // This check has to come before FinishLines, which turns the waiting rests into lines.
    QTEST(lines.Lines(), "whileRunning");
    QFETCH(QStringList, whileRunning);
    QFETCH(QStringList, atTheEnd);
    // FinishLines returns true when it added a line. The expected value follows from the two
    // lists: true when the end has more lines than the running state.
    QCOMPARE(lines.FinishLines(), atTheEnd.size() > whileRunning.size());
    QCOMPARE(lines.Lines(), atTheEnd);
    // The first call used up the rests, so a second one finds nothing and adds no line twice.
    QVERIFY(!lines.FinishLines());
}

void TestProcessOutput::endlessLineKeepsItsEnd()
{
    CProcessOutputLines lines(100, 256);
    // Fifty chunks of 100 characters form one line of 5000 that has no end yet. The rest has to be
    // cut while it waits, since no finished line exists that a trim could drop.
    for (int i = 0; i < 50; ++i)
        lines.AppendChunk(QByteArray(100, char('a' + i % 26)));
    lines.AppendChunk("END\nnext\n");
    QCOMPARE(lines.Lines().size(), 2);
    const QString cut = lines.Lines().first();
    QVERIFY2(cut.startsWith(QStringLiteral("[...]")) && cut.endsWith(QStringLiteral("END")), qPrintable(cut));
    // Half the limit of 256, with the "[...]" counted in.
    QVERIFY(cut.size() <= 128);
    // The rest is cut again and again as chunks arrive. Each cut has to replace the earlier
    // "[...]" instead of putting another one in front.
    QCOMPARE(cut.count(QStringLiteral("[...]")), 1);
    QCOMPARE(lines.Lines().last(), QStringLiteral("next"));
}

// A reader asks from the number after the last line it has; trims change no
// number, and what went before it asked is counted.
void TestProcessOutput::runningNumbersSurviveTrims()
{
    CProcessOutputLines lines(10, 100000);
    lines.AppendChunk(Chunk(Numbered("l", 1, 5)));
    // The second argument is the number of lines the reader already has, so 0 asks for everything.
    // With the current clear count the answer is an increment, and whole stays false.
    SProcessOutputPart part = lines.GetPart(lines.GetClearCount(), 0);
    QVERIFY(!part.whole);
    QCOMPARE(part.lines, Numbered("l", 1, 5));
    QCOMPARE(part.endNumber, qint64(5));
    // Lines are numbered from 1, so a reader that has three lines gets the fourth and fifth.
    QCOMPARE(lines.GetPart(part.clearCount, 3).lines, Numbered("l", 4, 5));

    // Past the limit: l1 to l9 go behind the marker.
    lines.AppendChunk(Chunk(Numbered("l", 6, 12)));
    // Twelve lines exceed 10, and the list held 5 entries before this chunk. It must end up
    // shorter than that, so the marker and three lines remain, four entries, and nine lines are
    // dropped.
    QCOMPARE(lines.Lines(), QStringList{CProcessOutputLines::DroppedMarker(9)} + Numbered("l", 10, 12));
    // l10 is the last line this reader has. It lies past the dropped nine, so nothing it still
    // needs is gone.
    part = lines.GetPart(part.clearCount, 10);
    QCOMPARE(part.lines, Numbered("l", 11, 12));
    QCOMPARE(part.skipped, qint64(0));
    QCOMPARE(part.endNumber, qint64(12));
    // This reader has l1 to l5 and needs l6 next, but l6 to l9 are dropped. These four are
    // reported in skipped, and the part starts at l10 without the marker line.
    part = lines.GetPart(part.clearCount, 5);
    QCOMPARE(part.skipped, qint64(4));
    QCOMPARE(part.lines, Numbered("l", 10, 12));
    // A reader that is up to date gets an empty part. The false whole tells it to keep what it
    // shows, unlike an empty list after a clear.
    part = lines.GetPart(part.clearCount, 12);
    QVERIFY(part.lines.isEmpty());
    QVERIFY(!part.whole);

    // An unfinished line has no number yet.
    lines.AppendChunk("l1");
    QCOMPARE(lines.GetEndNumber(), qint64(12));
    lines.AppendChunk("3\n");
    QCOMPARE(lines.GetPart(part.clearCount, 12).lines, QStringList{"l13"});

    // Another clear count, or none, gives the whole list.
    part = lines.GetPart(-1, 0);
    // No clear count is -1, so a reader that has nothing yet can ask this way. The whole list
    // includes the marker, which an increment leaves out.
    QVERIFY(part.whole);
    QCOMPARE(part.lines, lines.Lines());
    const qint64 before = part.clearCount;
    lines.Clear();
    lines.AppendChunk("fresh\n");
    // Numbers start again at 1 after Clear. Judged by number alone, a reader at 13 would get
    // nothing; its outdated clear count is what makes the list come whole.
    part = lines.GetPart(before, 13);
    QVERIFY(part.whole);
    QCOMPARE(part.clearCount, before + 1);
    QCOMPARE(part.lines, QStringList{"fresh"});
    QCOMPARE(part.endNumber, qint64(1));
}

// The bound applies to held and added together. Past it, about the newer half is kept, and the cut
// is moved to a line end where one can be used.
void TestProcessOutput::bufferIsBounded_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("expected");

    // 4 + 3 = 7 bytes stay within 8, so the chunk is simply appended and no marker appears.
    QTest::newRow("within the bound") << QByteArray("abc\n") << QByteArray("def") << 8 << QByteArray("abc\ndef");
    // Together 19 bytes, more than 12. Keeping half, 6 bytes, would cut at byte 13, inside the end
    // of three; the next line end puts the cut at 14 and leaves "four\n".
    QTest::newRow("cut after the first line end past the middle")
        << QByteArray("one\ntwo\n") << QByteArray("three\nfour\n") << 12
        << QByteArray("[14 bytes of earlier output dropped]\nfour\n");
    // Together 29 bytes, more than 20, so the cut would fall at byte 19, inside line three. The
    // next line end is the very last byte and would leave nothing, so the cut goes back to byte 18
    // and the line is kept whole.
    QTest::newRow("cut after the last line end before the middle")
        << QByteArray("line one\nline two\n") << QByteArray("line three\n") << 20
        << QByteArray("[18 bytes of earlier output dropped]\nline three\n");
    // With no line end to move to, the cut stays at half the bound: 10 bytes remain of 30.
    QTest::newRow("no line end: cut in the line")
        << QByteArray() << QByteArray(30, 'x') << 20
        << QByteArray("[20 bytes of earlier output dropped]\n") + QByteArray(10, 'x');
}

void TestProcessOutput::bufferIsBounded()
{
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, added);
    QFETCH(int, maxBytes);

    // AppendBounded changes the buffer in place, so it works on a copy of the fetched value.
    QByteArray buffer = held;
    ProcessOutput::AppendBounded(buffer, added, maxBytes);
    QTEST(buffer, "expected");
}

void TestProcessOutput::untakenOutputIsBounded()
{
    // The output is handed in directly, as if a program had written it; no program runs in this
    // test.
    CProcess process;
    const QByteArray block = Chunk(Numbered(QStringLiteral("output line "), 1, 300000));
    // Each block has to exceed half the bound, so that the four together exceed twice the bound
    // and a trim is certain. If the constant is raised, this check tells that the block is too
    // small.
    QVERIFY(block.size() > CProcess::kMaxBufferedBytes / 2);
    for (int i = 0; i < 4; ++i)
        process.ReceiveStandardOutput(block);
    process.ReceiveStandardOutput("last\n");
    const QByteArray taken = process.TakeStandardOutput();
    // The extra 100 bytes leave room for the marker line in front of the kept output.
    QVERIFY(taken.size() <= CProcess::kMaxBufferedBytes + 100);
    QVERIFY(taken.startsWith("["));
    QVERIFY(taken.endsWith("output line 300000\nlast\n"));
    // The marker stands on its own line; whole lines follow it.
    QVERIFY(taken.mid(taken.indexOf('\n') + 1).startsWith("output line "));
    // Taking the output hands it over and empties the buffer, so the same bytes are not delivered
    // twice.
    QVERIFY(process.TakeStandardOutput().isEmpty());
}

void TestProcessOutput::programThatCannotStartSaysWhy()
{
    CProcess process;
    // The spy has to be connected before the start, or a signal sent early in it would be missed.
    QSignalSpy errorOutput(&process, &CProcess::SignalReadyReadStandardError);
    CWarningScope warnings;
    const QString program = QStringLiteral("/nonexistent/vorna-no-such-solver");
    // StartLocal returns true even though the program does not exist. The failure shows up later
    // in the error string and the state, so the checks below wait for it with the event loop
    // running.
    QVERIFY(process.StartLocal(program, {QStringLiteral("case.inp")}, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(!process.GetErrorString().isEmpty(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, 60000);
    QVERIFY2(process.GetErrorString().startsWith(QStringLiteral("Failed to start \"%1\": ").arg(program)),
             qPrintable(process.GetErrorString()));
    QVERIFY(errorOutput.size() >= 1);
    // The reason also arrives as standard error with a line end, so a reader of the output sees it
    // as a line without asking for the error string.
    QCOMPARE(QString::fromLocal8Bit(process.TakeStandardError()), process.GetErrorString() + QLatin1Char('\n'));
    const QString logged = CWarningScope::Warnings().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(QStringLiteral("Failed to start")) && logged.contains(program), qPrintable(logged));

    // A later start that works clears the reason.
    const QString truth = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (truth.isEmpty())
        QSKIP("no true program");
    // The same object is used again after the failed start, which is what puts the clearing of the
    // old reason to the test.
    QVERIFY(process.StartLocal(truth, {}, QString()));
    QVERIFY(process.GetErrorString().isEmpty());
    // Waiting for the end keeps the object from being destroyed while its program still runs.
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, 60000);
}

void TestProcessOutput::programThatStartsHasNoError()
{
    const QString echo = QStandardPaths::findExecutable(QStringLiteral("echo"));
    if (echo.isEmpty())
        QSKIP("no echo program");
    CProcess process;
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    QVERIFY(process.StartLocal(echo, {QStringLiteral("hello")}, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, 60000);
    // At least two changes: out of NotRunning at the start and back to it at the end.
    QVERIFY(state.size() >= 2);
    QByteArray output;
    // The output may come in pieces, and each take empties the buffer. The macro evaluates the
    // expression repeatedly, so the pieces add up in output until the text is complete.
    QTRY_VERIFY_WITH_TIMEOUT((output += process.TakeStandardOutput()) == "hello\n", 60000);
    QVERIFY(process.GetErrorString().isEmpty());
    QVERIFY(process.TakeStandardError().isEmpty());
}

// This main creates a QCoreApplication without a GUI; the tests above need its event loop for
// process signals. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestProcessOutput)
#include "tst_processoutput.moc"
