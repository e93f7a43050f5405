// The solver's echo file: which lines a read keeps, how a section is cut out
// of them, and what a missing or empty echo gives.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/globallog.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Checks how the solver's echo becomes a list of kept lines and how sections are cut out of that
// list. The reading tests write bytes to a temporary global.log with WriteEcho and call
// ReadGlobalLog, while the section tests mainly set the lines directly. init gives each row a new
// directory and environment. WriteEcho uses binary mode, so carriage returns and zero bytes reach
// the reader unchanged, and its file is closed on return. It stops with qFatal because QVERIFY's
// plain return does not fit a function that returns a value.
QString WriteEcho(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("global.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the echo");
    return path;
}
} // namespace

class TestGlobalLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptLines_data();
    void keptLines();
    void readsFromDirectoryWhenPathEmpty();
    void unreadableFile();
    void section_data();
    void section();
    void sectionWithTwoMarkers();
    void sectionFollowsNewEcho();
    void hugeLines();

private:
    std::unique_ptr<CEnvironment> m_environment;
    // Held by pointer so that init can replace it for each row; destroying it removes the
    // directory and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGlobalLog::init()
{
    m_environment.reset(new CEnvironment);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestGlobalLog::cleanup()
{
    m_dir.reset();
    m_environment.reset();
}

// Each row gives raw file bytes and the lines that must remain. A line is kept if its very first
// character is a hash and it is not a ruler of dashes; the Execution banner stops this until a new
// start line.
void TestGlobalLog::keptLines_data()
{
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("only hash lines") << QByteArray("# one\nplain\n  # indented\n#two\n")
                                     << QStringList{"# one", "#two"};
    QTest::newRow("rulers dropped") << QByteArray("# a\n# ------\n#---\n# b\n") << QStringList{"# a", "# b"};
    // The second start line discards what was kept and turns keeping on again, so only the second
    // set-up remains, without the iteration lines after either banner.
    QTest::newRow("second execution wins")
        << QByteArray("# Execution H-hour: 1\n# first set-up\n##### Execution #####\n# it 1\n"
                      "# Execution H-hour: 2\n# second set-up\n##### Execution #####\n# it 2\n# it 3\n")
        << QStringList{"# Execution H-hour: 2", "# second set-up"};
    // One line is both start and banner here, and the banner wins: neither it nor the line after
    // it is kept.
    QTest::newRow("banner on the start line skips")
        << QByteArray("# Execution H-hour: 1 ##### Execution #####\n# iteration\n")
        << QStringList();
    QTest::newRow("lines before the first start are dropped by it")
        << QByteArray("# early\n# Execution H-hour: 9\n# later\n")
        << QStringList{"# Execution H-hour: 9", "# later"};
    QTest::newRow("no start line keeps everything before the banner")
        << QByteArray("# a\n# b\n##### Execution #####\n# c\n") << QStringList{"# a", "# b"};
    // The solver's banner box followed by two empty lines (older input
    // files) or three, as echoed: empty lines are never kept.
    const QByteArray box = "############################################\n"
                           "#            Solver Section                #\n"
                           "############################################\n";
    const QStringList boxKept = {QStringLiteral("############################################"),
                                 QStringLiteral("#            Solver Section                #"),
                                 QStringLiteral("############################################"), "# a"};
    QTest::newRow("banner and two empty lines") << QByteArray("\n\n" + box + "\n\n# a\n") << boxKept;
    QTest::newRow("banner and three empty lines") << QByteArray("\n\n" + box + "\n\n\n# a\n") << boxKept;
    QTest::newRow("carriage returns") << QByteArray("# a\r\n# b\r\n") << QStringList{"# a", "# b"};
    QTest::newRow("last line without feed") << QByteArray("# a\n# b") << QStringList{"# a", "# b"};
    // The length 11 is given because the bytes contain zeros, where a plain C string would end.
    // The first line begins with a zero, so its hash is not in first place and it is dropped; the
    // second keeps its zero and has four characters.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe#\x01\n#\x00\x02x\n", 11)
                            << QStringList{QString::fromUtf8("#\x00\x02x", 4)};
}

void TestGlobalLog::keptLines()
{
    QFETCH(QByteArray, echo);
    QFETCH(QStringList, kept);
    CTestKelvoSimulation simulation;
    const QString path = WriteEcho(*m_dir, echo);
    const bool read = simulation.ReadGlobalLog(path);
    QCOMPARE(simulation.GetEchoLines(), kept);
    // The result tells whether any line was kept, so a readable echo without one gives false, and
    // does so without a prompt.
    QCOMPARE(read, !kept.isEmpty());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestGlobalLog::readsFromDirectoryWhenPathEmpty()
{
    CTestKelvoSimulation simulation;
    WriteEcho(*m_dir, "# set-up\n");
    // With an empty path the reader has to find global.log in the folder named by this setting.
    simulation.SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    const QString before = QDir::currentPath();
    QVERIFY(simulation.ReadGlobalLog(QString()));
    QCOMPARE(simulation.GetEchoLines(), QStringList{"# set-up"});
    // Reading a run never moves the process elsewhere.
    QCOMPARE(QDir::currentPath(), before);
}

void TestGlobalLog::unreadableFile()
{
    CTestKelvoSimulation simulation;
    // Lines set beforehand show that a failed read empties the list rather than leaving the
    // earlier echo in place.
    simulation.SetEchoLines({"# old"});
    QVERIFY(!simulation.ReadGlobalLog(m_dir->filePath(QStringLiteral("missing.log"))));
    QVERIFY(simulation.GetEchoLines().isEmpty());
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Read File"));
    // The text names global.log although missing.log was asked for, so it does not follow the path
    // passed in.
    QCOMPARE(asked.first().text, QStringLiteral("Failed to open global.log file for reading"));
}

// A section starts after the first line containing the heading and stops before a line containing
// an end marker; neither line is returned. An empty result can mean a missing heading or one with
// nothing after it.
void TestGlobalLog::section_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("endMarkers");
    QTest::addColumn<QStringList>("exceptions");
    QTest::addColumn<QStringList>("section");

    const QString end = QStringLiteral("#############");
    QTest::newRow("up to the end marker")
        << QStringList{"# x", "## Chimera", "# a", "# b", "############# next", "# c"} << "## Chimera"
        << QStringList{end} << QStringList() << QStringList{"# a", "# b"};
    QTest::newRow("heading as a substring")
        << QStringList{"### Chimera #####", "# a", "#############"} << "## Chimera" << QStringList{end}
        << QStringList() << QStringList{"# a"};
    // Once the section has begun, a second # H is ordinary content and neither restarts nor ends
    // it.
    QTest::newRow("first occurrence wins")
        << QStringList{"# H", "# a", "# H", "# b"} << "# H" << QStringList{end} << QStringList()
        << QStringList{"# a", "# H", "# b"};
    QTest::newRow("heading is case-sensitive")
        << QStringList{"## chimera", "# a"} << "## Chimera" << QStringList{end} << QStringList() << QStringList();
    QTest::newRow("heading on the last line")
        << QStringList{"# a", "# H"} << "# H" << QStringList{end} << QStringList() << QStringList();
    QTest::newRow("no end marker runs to the end")
        << QStringList{"# H", "# a", "# b"} << "# H" << QStringList{end} << QStringList() << QStringList{"# a", "# b"};
    QTest::newRow("no markers at all")
        << QStringList{"# H", "# a", "############# b"} << "# H" << QStringList() << QStringList()
        << QStringList{"# a", "############# b"};
    // The first marker line also contains the exception text, which takes precedence, so reading
    // goes on to the marker line without it.
    QTest::newRow("exception keeps the line")
        << QStringList{"# H", "# a", "############# keep me", "# b", "############# stop"} << "# H"
        << QStringList{end} << QStringList{"keep me"} << QStringList{"# a", "############# keep me", "# b"};
    QTest::newRow("missing heading") << QStringList{"# a"} << "# H" << QStringList{end} << QStringList()
                                     << QStringList();
}

void TestGlobalLog::section()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, heading);
    QFETCH(QStringList, endMarkers);
    QFETCH(QStringList, exceptions);
    QFETCH(QStringList, section);
    CTestKelvoSimulation simulation;
    simulation.SetEchoLines(lines);
    QCOMPARE(simulation.ReadLogSectionLines(heading, endMarkers, exceptions), section);
}

void TestGlobalLog::sectionWithTwoMarkers()
{
    CTestKelvoSimulation simulation;
    // END2 is passed second but occurs first; the earliest line with either marker ends the
    // section.
    simulation.SetEchoLines({"# H", "# a", "# END2", "# b", "# END1"});
    QCOMPARE(simulation.ReadLogSection("# H", "END1", "END2"), QStringList{"# a"});
    QCOMPARE(simulation.ReadLogSection("# H", "END1", QString()), (QStringList{"# a", "# END2", "# b"}));
    // Empty markers are left out rather than matching every line.
    QCOMPARE(simulation.ReadLogSection("# H", QString(), QString()), (QStringList{"# a", "# END2", "# b", "# END1"}));
}

void TestGlobalLog::sectionFollowsNewEcho()
{
    CTestKelvoSimulation simulation;
    // The same heading and marker are asked for again after the lines change, through SetEchoLines
    // and then ReadGlobalLog. Each answer must come from the current lines, not from an earlier
    // call.
    simulation.SetEchoLines({"# H", "# a"});
    QCOMPARE(simulation.ReadLogSection("# H", "#####", QString()), QStringList{"# a"});
    simulation.SetEchoLines({"# H", "# b"});
    QCOMPARE(simulation.ReadLogSection("# H", "#####", QString()), QStringList{"# b"});
    WriteEcho(*m_dir, "# H\n# c\n");
    QVERIFY(simulation.ReadGlobalLog(m_dir->filePath(QStringLiteral("global.log"))));
    QCOMPARE(simulation.ReadLogSection("# H", "#####", QString()), QStringList{"# c"});
    // The same heading with other markers is another section.
    simulation.SetEchoLines({"# H", "# a", "# END", "# b"});
    QCOMPARE(simulation.ReadLogSection("# H", "END", QString()), QStringList{"# a"});
    QCOMPARE(simulation.ReadLogSection("# H", QString(), QString()), (QStringList{"# a", "# END", "# b"}));
    // Marker and exception are the same text here; the exception wins, so END is kept and the
    // section runs to the last line.
    QCOMPARE(simulation.ReadLogSectionLines("# H", {"END"}, {"END"}), (QStringList{"# a", "# END", "# b"}));
}

void TestGlobalLog::hugeLines()
{
    // A run's iteration output can hold a line of any length; so can a
    // damaged echo line.
    const int length = 100 * 1024 * 1024;
    // Puts a line of 104857600 characters without a hash, which must be dropped, before a short
    // kept line and a hash followed by 26214400 characters, which must be kept whole.
    QByteArray echo("# Execution H-hour: 1\n");
    echo += QByteArray(length, 'x');
    echo += "\n# kept\n#";
    echo += QByteArray(length / 4, 'y');
    echo += "\n";
    CTestKelvoSimulation simulation;
    QVERIFY(simulation.ReadGlobalLog(WriteEcho(*m_dir, echo)));
    echo.clear();
    QCOMPARE(simulation.GetEchoLines().size(), 3);
    QCOMPARE(simulation.GetEchoLines().at(1), QStringLiteral("# kept"));
    // The added 1 is the leading hash, giving 26214401 characters.
    QCOMPARE(simulation.GetEchoLines().at(2).size(), length / 4 + 1);
}

QTEST_MAIN(TestGlobalLog)
#include "tst_globallog.moc"
