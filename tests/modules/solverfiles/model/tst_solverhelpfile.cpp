// Reading the log and post-processing entries of a solver's help text: the
// section markers, the entry form, and the description and file suffix of a
// post-processing entry.

#include "modules/solverfiles/model/solverhelpfile.h"

#include <QBuffer>
#include <QtTest>

// Runs the two section readers over help texts built in memory and compares the parallel lists
// they return. HelpText assembles a whole text around the lines a row supplies, while rows about
// the markers spell out their own bytes. ReadHelpText opens the text as a device and hands it to
// whichever reader the test names, so both go through the same path. The log test expects names
// and descriptions, the post-processing test file suffixes as well. A last test gives both readers
// noise and one of them a very long line.
class TestSolverHelpFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs its partner once per row. The
    // pairing goes by name, so both must be renamed together.
    void logEntries_data();
    void logEntries();
    void postProcessingEntries_data();
    void postProcessingEntries();
    void malformedBytesGiveNoEntries();
};

namespace
{

QStringList HelpTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

template <typename Reader>
SSolverHelpEntries ReadHelpText(const QByteArray &text, Reader reader)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    // Text mode turns CR LF into LF before the reader sees a line.
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return reader(buffer);
}

// A help text whose three sections hold the given lines.
QByteArray HelpText(const QByteArray &logLines, const QByteArray &postLines, const QByteArray &runTimeLines = {})
{
    // The usage line contains " - " and so has the form of an entry. It stands before the first
    // marker, so a reader that started too early would return it as an extra name. The dashed
    // rulers have no such separator and drop out by themselves.
    return "#\tSolver help\n#\tUsage - solver input-file\n#\n"
           "# Log Options\n#\t-----------\n"
           + logLines + "#\n# Post Processing Options\n#\t-----------------------\n" + postLines
           + "#\n# Run-Time Options\n#\t----------------\n" + runTimeLines;
}

} // namespace

void TestSolverHelpFile::logEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("descriptions");

    QTest::newRow("entry") << HelpText("#\t  ITIME - iteration\n", "") << HelpTexts({"ITIME"})
                           << HelpTexts({"iteration"});
    QTest::newRow("entries in file order")
        << HelpText("#\t  ITIME - iteration\n#\t  STIME - simulation time\n", "") << HelpTexts({"ITIME", "STIME"})
        << HelpTexts({"iteration", "simulation time"});
    QTest::newRow("other sections are not read")
        << HelpText("#\t  ITIME - iteration\n", "#\t  xyzb - grid <<<xyzb>>>\n", "#\t  stop - stop now\n")
        << HelpTexts({"ITIME"}) << HelpTexts({"iteration"});
    // "A - one - two" has three parts, and such a line is dropped whole; the tail is not joined to
    // the description.
    QTest::newRow("two separators drop the line")
        << HelpText("#\t  A - one - two\n#\t  B - b\n", "") << HelpTexts({"B"}) << HelpTexts({"b"});
    // The separator is a dash with a blank on both sides; "A -b" and "C- c" each lack one.
    QTest::newRow("lines without a separator")
        << HelpText("#\tColumns a log may hold\n#\t  A -b\n#\t  C- c\n#\t----\n", "") << QStringList()
        << QStringList();
    QTest::newRow("tabs and hashes anywhere are removed")
        << HelpText("#\tI#TI\tME - itera#tion\t\n", "") << HelpTexts({"ITIME"}) << HelpTexts({"iteration"});
    QTest::newRow("description runs to the trimmed end")
        << HelpText("#\t  DT - time step   \t\n", "") << HelpTexts({"DT"}) << HelpTexts({"time step"});
    // Trimming takes the last blank, so the final dash no longer counts as a separator and stays
    // in the description. Cut first, the line would have two separators and be dropped.
    QTest::newRow("trimming comes before the cut")
        << HelpText("#\t  CFL - CFL number - \n", "") << HelpTexts({"CFL"}) << HelpTexts({"CFL number -"});
    // The cut uses up one of the two blanks after CFL and the other stays in the name.
    QTest::newRow("name keeps blanks before the separator")
        << HelpText("#\t  CFL  - CFL number\n", "") << HelpTexts({"CFL "}) << HelpTexts({"CFL number"});
    QTest::newRow("line without a hash") << HelpText("  RES - residual\n", "") << HelpTexts({"RES"})
                                         << HelpTexts({"residual"});
    // The section opens at the marker inside "## Log Options follow" and closes at the one in the
    // middle of the "see" line, so X before it and B after it are both left out.
    QTest::newRow("marker found anywhere in a line")
        << QByteArray("#\tX - before\n## Log Options follow\n#\tA - a\n#\tsee # Post Processing Options\n#\tB - b\n")
        << HelpTexts({"A"}) << HelpTexts({"a"});
    // This marker line has a separator of its own and would otherwise split into a name and a
    // description.
    QTest::newRow("marker line is no entry")
        << QByteArray("# Log Options - columns\n#\tA - a\n") << HelpTexts({"A"}) << HelpTexts({"a"});
    QTest::newRow("open section runs to the end")
        << QByteArray("# Log Options\n#\tA - a\n#\tB - b") << HelpTexts({"A", "B"}) << HelpTexts({"a", "b"});
    QTest::newRow("no log section") << QByteArray("#\tA - a\n# Post Processing Options\n#\tB - b\n")
                                    << QStringList() << QStringList();
    QTest::newRow("markers compared with case") << QByteArray("# log options\n#\tA - a\n") << QStringList()
                                                << QStringList();
    QTest::newRow("Windows line ends") << QByteArray("# Log Options\r\n#\t  ITIME - iteration\r\n")
                                       << HelpTexts({"ITIME"}) << HelpTexts({"iteration"});
    QTest::newRow("empty text") << QByteArray() << QStringList() << QStringList();
}

void TestSolverHelpFile::logEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, descriptions);
    const SSolverHelpEntries entries = ReadHelpText(text, ReadLogOptionsHelp);
    QCOMPARE(entries.names, names);
    QCOMPARE(entries.descriptions, descriptions);
    // The log reader leaves this list empty and does not pad it to the number of names, so it must
    // not be indexed by entry.
    QVERIFY(entries.fileSuffixes.isEmpty());
}

void TestSolverHelpFile::postProcessingEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("suffixes");

    QTest::newRow("entry with a suffix")
        << HelpText("", "#\t  xyzb - grid with blanking <<<xyzb>>>\n") << HelpTexts({"xyzb"})
        << HelpTexts({"grid with blanking"}) << HelpTexts({"xyzb"});
    // With no "<<<" in the line, the name serves as the suffix.
    QTest::newRow("entry without a suffix")
        << HelpText("", "#\t  VORNA.ERR - error flags of each cell\n") << HelpTexts({"VORNA.ERR"})
        << HelpTexts({"error flags of each cell"}) << HelpTexts({"VORNA.ERR"});
    // The cut leaves "p " with one blank. The name is trimmed after that, but the suffix is the
    // piece as cut, so trimming earlier would change the suffix and fail here.
    QTest::newRow("name is trimmed, the suffix taken from it is not")
        << HelpText("", "#\t  p  - static pressure\n") << HelpTexts({"p"}) << HelpTexts({"static pressure"})
        << HelpTexts({"p "});
    // The suffix is three characters long, blanks included, while the description before "<<<" is
    // trimmed.
    QTest::newRow("suffix between the markers as written")
        << HelpText("", "#\t  q - conservative variables <<< q >>>\n") << HelpTexts({"q"})
        << HelpTexts({"conservative variables"}) << HelpTexts({" q "});
    QTest::newRow("suffix without its closing marker")
        << HelpText("", "#\t  f - function <<<f\n") << HelpTexts({"f"}) << HelpTexts({"function"})
        << HelpTexts({"f"});
    // T has the suffix f, which shows that text between the markers wins over the name.
    QTest::newRow("entries in file order")
        << HelpText("", "#\t  xyz - grid <<<xyz>>>\n#\t  T - temperature <<<f>>>\n") << HelpTexts({"xyz", "T"})
        << HelpTexts({"grid", "temperature"}) << HelpTexts({"xyz", "f"});
    // The dropped line must leave no suffix behind either, or the three lists would no longer line
    // up.
    QTest::newRow("two separators drop the line")
        << HelpText("", "#\t  a - b - c <<<a>>>\n#\t  mach - Mach number <<<f>>>\n") << HelpTexts({"mach"})
        << HelpTexts({"Mach number"}) << HelpTexts({"f"});
    QTest::newRow("log and run-time sections are not read")
        << HelpText("#\t  ITIME - iteration\n", "#\t  xyzb - grid <<<xyzb>>>\n", "#\t  stop - stop <<<s>>>\n")
        << HelpTexts({"xyzb"}) << HelpTexts({"grid"}) << HelpTexts({"xyzb"});
    QTest::newRow("section without a run-time marker runs to the end")
        << QByteArray("# Post Processing Options\n#\tcp - pressure coefficient <<<f>>>")
        << HelpTexts({"cp"}) << HelpTexts({"pressure coefficient"}) << HelpTexts({"f"});
    // The line has the form of a full entry, but the log marker does not open a section for this
    // reader.
    QTest::newRow("no post-processing section") << QByteArray("# Log Options\n#\tA - a <<<a>>>\n") << QStringList()
                                                << QStringList() << QStringList();
}

void TestSolverHelpFile::postProcessingEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, suffixes);
    const SSolverHelpEntries entries = ReadHelpText(text, ReadPostProcessingOptionsHelp);
    QCOMPARE(entries.names, names);
    QCOMPARE(entries.descriptions, descriptions);
    QCOMPARE(entries.fileSuffixes, suffixes);
}

void TestSolverHelpFile::malformedBytesGiveNoEntries()
{
    QByteArray noise(8192, '\0');
    // Each byte is the one before plus 97, modulo 256, so '#' (35) is always followed by 132 and
    // never by a blank. No section marker can form, which is why both readers must return nothing.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 97 + 13) % 256);
    const SSolverHelpEntries logEntries = ReadHelpText(noise, ReadLogOptionsHelp);
    const SSolverHelpEntries postEntries = ReadHelpText(noise, ReadPostProcessingOptionsHelp);
    QVERIFY(logEntries.names.isEmpty());
    QVERIFY(postEntries.names.isEmpty());
    // A section that starts and never ends, over one long line.
    const QByteArray longLine = "# Post Processing Options\n" + QByteArray(2 * 1024 * 1024, 'x') + " - y\n";
    // The separator comes after 2,097,152 characters, so a reader that cut lines at a smaller
    // fixed length would miss it and find no entry.
    const SSolverHelpEntries longEntries = ReadHelpText(longLine, ReadPostProcessingOptionsHelp);
    QCOMPARE(longEntries.names.size(), 1);
    QCOMPARE(longEntries.descriptions, HelpTexts({"y"}));
}

// A core application is enough here, so the test runs without a display. The moc include has to
// stay because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSolverHelpFile)
#include "tst_solverhelpfile.moc"
