// Echo files of unstructured runs: their section grammar, the paths they
// name and how a run's echo file is found.

#include "modules/unstructured/results/echofile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Almost every test writes bytes into its own temporary directory, hands them to a fresh SEchoFile
// or to the two find functions, and compares the result; resolvesPaths alone fills the record by
// hand and needs no disk. Each slot ending in _data supplies the rows for the slot of the same
// name. Record and directory are local to the test function, so no row depends on what an earlier
// one left behind.
class TestEchoFile : public QObject
{
    Q_OBJECT

private slots:
    void grammar_data();
    void grammar();
    void secondReadAppends();
    void unreadableLeavesRecord_data();
    void unreadableLeavesRecord();
    void badBytes_data();
    void badBytes();
    void resolvesPaths_data();
    void resolvesPaths();
    void findsNewestEcho_data();
    void findsNewestEcho();

private:
    // A failed or short write gives false, since write() returns the count written, or -1. The
    // destructor closes the file on return, so the bytes are out before the caller reads them. The
    // parent folder must exist: QFile creates none.
    static bool Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // The record as lines, "R" standing for the run directory.
    static QStringList Describe(const SEchoFile &echo, const QString &runDirectory)
    {
        // The plot line is there even for an empty prefix, so every expected list starts with it.
        // The other lines are grouped by kind, so the order of sections shows only among sections
        // of one kind.
        QStringList lines{QStringLiteral("plot '%1'").arg(echo.plotPrefix)};
        for (const SEchoLog &log : echo.logs)
            lines << QStringLiteral("log '%1' '%2' '%3'").arg(log.name, log.prefix, log.path);
        for (const SEchoBoundaryCondition &bc : echo.boundaryConditions)
            lines << QStringLiteral("bc '%1' '%2' %3").arg(bc.name, bc.type, bc.isWall ? "wall" : "open");
        for (const SEchoBlock &block : echo.blocks)
            lines << QStringLiteral("uns '%1' '%2'").arg(block.name, block.cgnsPrefix);
        // The temporary directory has a new name on every run; replacing it last, over all lines,
        // lets the rows state fixed paths such as 'R/log/res'.
        lines.replaceInStrings(runDirectory, QStringLiteral("R"));
        return lines;
    }
};

// Echo text, written to R/log/run.echo, and the record it gives.
void TestEchoFile::grammar_data()
{
    // Column names and types must match the QFETCH calls in grammar(); the expected lines have the
    // form Describe gives them.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    // The log's path is R/log/res and not R/log/log/res: a prefix is taken relative to the parent
    // of the folder holding the echo file.
    QTest::newRow("options before the first section dropped")
        << QByteArray("-prefix ./early/run\n-name stray\n--log\n-prefix ./log/res\n")
        << QStringList{"plot ''", "log '' './log/res' 'R/log/res'"};
    // The empty "--log" reaches no handler; its options belong to "--bc".
    QTest::newRow("section without options dropped") << QByteArray("--log\n--bc\n-name inlet\n")
                                                     << QStringList{"plot ''", "bc 'inlet' '' open"};
    // Neither "--PLOT" nor "--Uns" is recognised, so the options below them go too: no plot prefix
    // and no block named b.
    QTest::newRow("section names compare with case") << QByteArray("--PLOT\n-prefix ./plot/run\n--Uns\n-name b\n")
                                                     << QStringList{"plot ''"};
    QTest::newRow("plot: last prefix wins")
        << QByteArray("--plot\n-prefix ./first/run\n-format cgns\n-prefix ./plot/run\n")
        << QStringList{"plot './plot/run'"};
    QTest::newRow("plot: no prefix") << QByteArray("--plot\n-format cgns\n") << QStringList{"plot ''"};
    // The second log starts blank and inherits nothing from the first. Without a prefix its path
    // stays empty, although ResolvePath turns an empty text into the run directory (see "no
    // prefix" in resolvesPaths_data).
    QTest::newRow("log: name and prefix")
        << QByteArray("--log\n-name residuals\n-prefix ./plot/run\n--log\n-name forces\n")
        << QStringList{"plot ''", "log 'residuals' './plot/run' 'R/plot/run'", "log 'forces' '' ''"};
    // "-prefix" is a prefix of "-prefix.cgns": the rest starts with ".cgns".
    QTest::newRow("log: -prefix.cgns sets the prefix")
        << QByteArray("--log\n-name a\n-prefix.cgns ./plot/run\n")
        << QStringList{"plot ''", "log 'a' '.cgns ./plot/run' 'R/.cgns ./plot/run'"};
    // Within one section a repeated key overwrites the earlier value, so this is one log named b,
    // not two. An absolute prefix is its own path.
    QTest::newRow("log: later lines replace") << QByteArray("--log\n-name a\n-name b\n-prefix /abs/x\n")
                                              << QStringList{"plot ''", "log 'b' '/abs/x' '/abs/x'"};
    // Seven sections give six conditions: the last has a type but no name and is dropped. Case
    // does not matter for the wall test, yet the type is stored as written, with only the
    // surrounding blanks removed. A named condition without a type is kept and counts as open.
    QTest::newRow("bc: wall types")
        << QByteArray("--bc\n-name w1\n-type SOLID.WALL\n--bc\n-name w2\n-type  Inviscid_Slip \n"
                      "--bc\n-name w3\n-type noslip_adiabatic\n--bc\n-name w4\n-type impermeable\n"
                      "--bc\n-name s\n-type symmetry\n--bc\n-name n\n--bc\n-type wall\n")
        << QStringList{"plot ''",
                       "bc 'w1' 'SOLID.WALL' wall",
                       "bc 'w2' 'Inviscid_Slip' wall",
                       "bc 'w3' 'noslip_adiabatic' wall",
                       "bc 'w4' 'impermeable' wall",
                       "bc 's' 'symmetry' open",
                       "bc 'n' '' open"};
    // The same word that makes 'noslip_adiabatic' a wall above does not do so after "slip.", so a
    // plain search for "noslip" anywhere in the type would break this row.
    QTest::newRow("bc: only a leading noslip counts") << QByteArray("--bc\n-name x\n-type slip.noslip\n")
                                                      << QStringList{"plot ''", "bc 'x' 'slip.noslip' open"};
    // For blocks the key is the whole "-prefix.cgns"; the plain "-prefix" of the second block is
    // ignored and leaves its prefix empty. The log section treats the same two lines the other way
    // round.
    QTest::newRow("uns: blocks in file order")
        << QByteArray("--uns\n-name fluid\n-prefix.cgns ./plot/fluid\n--uns\n-name solid\n-prefix ./x\n")
        << QStringList{"plot ''", "uns 'fluid' './plot/fluid'", "uns 'solid' ''"};
    // Keys are case-sensitive prefixes of the trimmed line.
    QTest::newRow("keys are prefixes") << QByteArray("--uns\n-namexyz\n-Name other\n")
                                       << QStringList{"plot ''", "uns 'xyz' ''"};
    // Blanks are stripped from both ends of a line and between key and value, which also removes
    // the carriage return; otherwise the prefix would end in one.
    QTest::newRow("indents, blank lines and CR LF")
        << QByteArray("\r\n   --plot   \r\n\r\n\t-prefix   ./plot/run  \r\n")
        << QStringList{"plot './plot/run'"};
    // A section name has to match as a whole, unlike an option key: "--plot extra" is an unknown
    // section, and its prefix does not reach the plot.
    QTest::newRow("unknown sections ignored") << QByteArray("--solve\n-name x\n--plot extra\n-prefix ./p/r\n")
                                              << QStringList{"plot ''"};
    // An empty file is a successful read with nothing in it, not a failure.
    QTest::newRow("empty file") << QByteArray() << QStringList{"plot ''"};
}

void TestEchoFile::grammar()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);

    QTemporaryDir run;
    // The echo file sits one level below the run directory because relative prefixes are resolved
    // from the parent of its folder.
    QVERIFY(QDir(run.path()).mkpath(QStringLiteral("log")));
    const QString path = run.filePath(QStringLiteral("log/run.echo"));
    QVERIFY(Write(path, text));

    SEchoFile echo;
    QVERIFY(echo.Read(path));
    QCOMPARE(echo.filePath, path);
    // The stored directory is the echo file's own folder, R/log, not the run directory;
    // ResolvePath does the step up.
    QCOMPARE(echo.directory, run.filePath(QStringLiteral("log")));
    QCOMPARE(Describe(echo, run.path()), expected);
}

// Read never clears the record first. Lists grow across calls, the plot prefix survives a file
// without a plot section, and only the file path is replaced, so whoever wants one file's content
// must start from a new SEchoFile.
void TestEchoFile::secondReadAppends()
{
    QTemporaryDir run;
    const QString first = run.filePath(QStringLiteral("a.echo"));
    const QString second = run.filePath(QStringLiteral("b.echo"));
    QVERIFY(Write(first, "--plot\n-prefix ./a/run\n--uns\n-name one\n--bc\n-name w\n-type wall\n"));
    QVERIFY(Write(second, "--uns\n-name two\n--log\n-name l\n"));

    SEchoFile echo;
    QVERIFY(echo.Read(first));
    QVERIFY(echo.Read(second));
    QCOMPARE(echo.filePath, second);
    QCOMPARE(echo.plotPrefix, QStringLiteral("./a/run"));
    QCOMPARE(echo.blocks.size(), 2);
    QCOMPARE(echo.blocks.at(0).name, QStringLiteral("one"));
    QCOMPARE(echo.blocks.at(1).name, QStringLiteral("two"));
    QCOMPARE(echo.boundaryConditions.size(), 1);
    QCOMPARE(echo.logs.size(), 1);
}

void TestEchoFile::unreadableLeavesRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("absent.echo");
    QTest::newRow("folder") << QStringLiteral("folder.echo");
    // Opening a pipe for reading would wait for a writer that never comes.
    QTest::newRow("pipe") << QStringLiteral("pipe.echo");
}

void TestEchoFile::unreadableLeavesRecord()
{
    QFETCH(QString, name);
    QTemporaryDir run;
    QVERIFY(QDir(run.path()).mkpath(QStringLiteral("folder.echo")));
    // mkfifo returns 0 on success. Mode 0600 gives the owner read access, so a refusal to read the
    // pipe cannot come from missing permissions.
    QCOMPARE(::mkfifo(QFile::encodeName(run.filePath(QStringLiteral("pipe.echo"))).constData(), 0600), 0);

    SEchoFile echo;
    // The record is filled beforehand, since on a blank one a Read that cleared its fields before
    // failing would look the same as one that left them alone.
    echo.filePath = QStringLiteral("earlier.echo");
    echo.directory = QStringLiteral("/earlier");
    echo.blocks.append(SEchoBlock{QStringLiteral("kept"), QString()});
    QVERIFY(!echo.Read(run.filePath(name)));
    QCOMPARE(echo.filePath, QStringLiteral("earlier.echo"));
    QCOMPARE(echo.directory, QStringLiteral("/earlier"));
    QCOMPARE(echo.blocks.size(), 1);
}

void TestEchoFile::badBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("plotPrefix");

    // The explicit length of 22 is needed because the literal begins with a zero byte, where the
    // plain constructor would stop. The stray bytes around "--plot" keep it from being taken as a
    // section, yet Read still succeeds.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01--plot\xff\n\x00-prefix\x80\n\xfe\xfe", 22) << QString();
    // Bytes that are no UTF-8 read as replacement characters.
    QTest::newRow("invalid UTF-8") << QByteArray("--plot\n-prefix ./pl\xffot/run\n")
                                   << QStringLiteral("./pl\uFFFDot/run");
    // 100 << 20 is 104857600 characters; the comparison with the full string shows that a long
    // line is neither cut nor split.
    QTest::newRow("100 MB line") << QByteArray("--plot\n-prefix ") + QByteArray(100 << 20, 'x') + "\n"
                                 << QString(100 << 20, QLatin1Char('x'));
}

void TestEchoFile::badBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, plotPrefix);
    QTemporaryDir run;
    const QString path = run.filePath(QStringLiteral("run.echo"));
    QVERIFY(Write(path, bytes));
    SEchoFile echo;
    QVERIFY(echo.Read(path));
    QCOMPARE(echo.plotPrefix, plotPrefix);
    // Damaged input must not leave half-built entries in the other lists either.
    QVERIFY(echo.logs.isEmpty() && echo.boundaryConditions.isEmpty() && echo.blocks.isEmpty());
}

// The echo file's folder, a text, what ResolvePath makes of it and the plot
// folder the same text gives as the plot prefix.
void TestEchoFile::resolvesPaths_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QString>("plotDirectory");

    // From /R/log one step up gives /R, then ./plot/run gives /R/plot/run; the plot folder is that
    // without its last part.
    QTest::newRow("relative to the run directory") << "/R/log" << "./plot/run" << "/R/plot/run" << "/R/plot";
    QTest::newRow("without ./") << "/R/log" << "plot/run" << "/R/plot/run" << "/R/plot";
    // The trailing slash survives in the resolved text, so the part after it is empty and the plot
    // folder is /R/plot, not /R.
    QTest::newRow("prefix naming a folder") << "/R/log" << "./plot/" << "/R/plot/" << "/R/plot";
    QTest::newRow("dot-dot cleaned") << "/R/log" << "../other/run" << "/other/run" << "/other";
    QTest::newRow("absolute stays") << "/R/log" << "/data/plot/run" << "/data/plot/run" << "/data/plot";
    // Without a directory the text comes back as it is, "./" included, while the plot folder is
    // still made absolute, from the current directory.
    QTest::newRow("no directory keeps the text") << "" << "./plot/run" << "./plot/run"
                                                 << QDir::current().absoluteFilePath("plot");
    // An empty plot folder is how a missing prefix shows; the resolved text alone would point to
    // the run directory.
    QTest::newRow("no prefix") << "/R/log" << "" << "/R" << "";
}

void TestEchoFile::resolvesPaths()
{
    QFETCH(QString, directory);
    QFETCH(QString, text);
    QFETCH(QString, resolved);
    QFETCH(QString, plotDirectory);

    SEchoFile echo;
    echo.directory = directory;
    echo.plotPrefix = text;
    // The current directory belongs to the whole process, so resolving a path must not change it,
    // even for a moment that outlasts the call.
    const QString before = QDir::currentPath();
    QCOMPARE(echo.ResolvePath(text), resolved);
    QCOMPARE(echo.GetPlotDirectory(), plotDirectory);
    QCOMPARE(QDir::currentPath(), before);
}

// Entries under a run directory: "name@seconds" is a file with that
// modification time, "name/" a folder; expected relative to the run
// directory, "" for none.
void TestEchoFile::findsNewestEcho_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");

    // The newest file is neither first nor last by name, so picking by name order fails here.
    QTest::newRow("newest wins") << QStringList{"a.echo@300", "b.echo@500", "c.echo@100"}
                                 << QStringLiteral("b.echo");
    QTest::newRow("filter ignores case") << QStringList{"RUN.ECHO@100", "notes.txt@900"}
                                         << QStringLiteral("RUN.ECHO");
    // The folder is created during the test while the files are dated about a day back, so it is
    // the newer entry and must still be passed over.
    QTest::newRow("only files") << QStringList{"dir.echo/", "a.echo@100"} << QStringLiteral("a.echo");
    QTest::newRow("run directory before its subfolders") << QStringList{"a.echo@100", "log/b.echo@900"}
                                                         << QStringLiteral("a.echo");
    // Subfolders in name order; the first that has one decides, even when a
    // later one holds a newer file.
    QTest::newRow("first subfolder that has one")
        << QStringList{"a/", "b/old.echo@100", "c/new.echo@900", "b/older.echo@50"} << QStringLiteral("b/old.echo");
    QTest::newRow("one level down only") << QStringList{"a/b/deep.echo@100"} << QString();
    QTest::newRow("none") << QStringList{"run.log@100", "log/"} << QString();
}

void TestEchoFile::findsNewestEcho()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);

    QTemporaryDir run;
    const QDir root(run.path());
    // Starting a day back keeps every file time in the past; the seconds of an entry are added to
    // this.
    const QDateTime origin = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString &entry : qAsConst(entries)) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(root.mkpath(entry));
            continue;
        }
        const QString name = entry.section(QLatin1Char('@'), 0, 0);
        const int seconds = entry.section(QLatin1Char('@'), 1).toInt();
        // For "b/old.echo" this creates b; for a bare name the path is ".", which exists already,
        // and mkpath succeeds.
        QVERIFY(root.mkpath(QFileInfo(name).path()));
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // setFileTime works on an open file only. Nothing is written to it, so closing it does not
        // move the time again.
        QVERIFY(file.setFileTime(origin.addSecs(seconds), QFileDevice::FileModificationTime));
    }
    QCOMPARE(FindNewestEchoFile(run.path()), expected.isEmpty() ? QString() : root.filePath(expected));
    // FindEchoFileInDirectory does not descend, so it can agree with the other function only when
    // the file lies in the run directory itself or there is none.
    if (!expected.contains(QLatin1Char('/')))
        QCOMPARE(FindEchoFileInDirectory(run.path()), expected.isEmpty() ? QString() : root.filePath(expected));
    QCOMPARE(FindNewestEchoFile(root.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(FindEchoFileInDirectory(root.filePath(QStringLiteral("missing"))), QString());
}

QTEST_GUILESS_MAIN(TestEchoFile)
#include "tst_echofile.moc"
