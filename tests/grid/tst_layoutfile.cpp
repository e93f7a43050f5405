// Layout files listing the CGNS files of a partitioned grid, numbered series
// names in their two spellings, and the partition list of an unstructured
// CGNS grid file.

#include "grid/gridio/layoutfile.h"

#include "core/prompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestLayoutFile : public QObject
{
    Q_OBJECT

private slots:
    void readsLayout_data();
    void readsLayout();
    void unreadableLayoutAsksNobody_data();
    void unreadableLayoutAsksNobody();
    void resolvesSeriesName_data();
    void resolvesSeriesName();
    void partitionList_data();
    void partitionList();

private:
    static void Touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // name as given, "#" standing for the second directory, made absolute in
    // dir and cleaned.
    static QString Expected(QString name, const QTemporaryDir &dir, const QTemporaryDir &elsewhere)
    {
        name.replace(QLatin1Char('#'), elsewhere.path());
        return QDir::cleanPath(QDir(dir.path()).absoluteFilePath(name));
    }
};

// Layout text with "@" standing for the layout file's own directory and "#"
// for another directory; the expected list uses names relative to the
// layout's directory, or "#" names; errorPart is set when the read must fail.
void TestLayoutFile::readsLayout_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("file order, other lines ignored")
        << QByteArray("FIELDVIEW LAYOUT 1\nsub/p2.cgns\nnotes.txt\np1.cgns\np3.CGNS\n")
        << QStringList{"sub/p2.cgns", "p1.cgns"} << QString();
    QTest::newRow("CR LF line ends, last line unended")
        << QByteArray("FIELDVIEW LAYOUT 1\r\np1.cgns\r\nsub/p2.cgns") << QStringList{"p1.cgns", "sub/p2.cgns"}
        << QString();
    // Lines are taken as they stand: a blank after the name hides it, one
    // before it is part of the name.
    QTest::newRow("trailing blank ignored") << QByteArray("FIELDVIEW LAYOUT 1\np1.cgns \nsub/p2.cgns\n")
                                            << QStringList{"sub/p2.cgns"} << QString();
    QTest::newRow("leading blank kept") << QByteArray("FIELDVIEW LAYOUT 1\n p1.cgns\n") << QStringList{" p1.cgns"}
                                        << QString();
    QTest::newRow("absolute path in the layout's folder") << QByteArray("FIELDVIEW LAYOUT 1\n@/sub/p2.cgns\n")
                                                          << QStringList{"sub/p2.cgns"} << QString();
    QTest::newRow("absolute path elsewhere") << QByteArray("FIELDVIEW LAYOUT 1\np1.cgns\n#/far.cgns\n")
                                             << QStringList{"p1.cgns", "#/far.cgns"} << QString();
    QTest::newRow("dot-dot cleaned") << QByteArray("FIELDVIEW LAYOUT 1\nsub/../p1.cgns\n")
                                     << QStringList{"p1.cgns"} << QString();
    QTest::newRow("series .t name finds the -t file") << QByteArray("FIELDVIEW LAYOUT 1\nflow.t12.cgns\n")
                                                      << QStringList{"flow-t12.cgns"} << QString();
    QTest::newRow("series -t name finds the .t file") << QByteArray("FIELDVIEW LAYOUT 1\nflow-t13.cgns\n")
                                                      << QStringList{"flow.t13.cgns"} << QString();
    // Existence is the caller's check: missing names and folders are listed.
    QTest::newRow("missing file listed") << QByteArray("FIELDVIEW LAYOUT 1\np1.cgns\ngone.cgns\n")
                                         << QStringList{"p1.cgns", "gone.cgns"} << QString();
    QTest::newRow("folder listed") << QByteArray("FIELDVIEW LAYOUT 1\ndir.cgns\n") << QStringList{"dir.cgns"}
                                   << QString();
    QTest::newRow("nothing listed") << QByteArray("FIELDVIEW LAYOUT 1\n") << QStringList() << QString();
    // The grid readers take a layout only by its first line: one without it
    // is refused whole, not read for names the grid would then not load.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe\n\x80\x81\r\n\x00.cgn", 14) << QStringList()
                                    << QStringLiteral("does not begin with the line \"FIELDVIEW LAYOUT 1\"");
    QTest::newRow("no layout line") << QByteArray("sub/p2.cgns\np1.cgns\n") << QStringList()
                                    << QStringLiteral("does not begin with the line");
    QTest::newRow("layout line not first") << QByteArray("\nFIELDVIEW LAYOUT 1\np1.cgns\n") << QStringList()
                                           << QStringLiteral("does not begin with the line");
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringLiteral("does not begin with the line");
    // Longer than any read buffer: read whole, never split into a second entry.
    QTest::newRow("long line read whole")
        << QByteArray("FIELDVIEW LAYOUT 1\nx/../") + QByteArray("./").repeated(5000) + "p1.cgns\n"
        << QStringList{"p1.cgns"} << QString();
    QTest::newRow("long line is one name") << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(4095, 'x') + "p1.cgns\n"
                                           << QStringList{QString(4095, QLatin1Char('x')) + "p1.cgns"} << QString();
    QTest::newRow("over-long line of text ignored")
        << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(100000, 'x') + "\np1.cgns\n" << QStringList{"p1.cgns"}
        << QString();
    QTest::newRow("over-long name") << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(100000, 'x') + ".cgns\n"
                                    << QStringList() << QStringLiteral("is longer than");
}

void TestLayoutFile::readsLayout()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, expected);
    QFETCH(QString, errorPart);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dir.cgns")));
    for (const char *name : {"p1.cgns", "sub/p2.cgns", "p3.CGNS", "flow-t12.cgns", "flow.t13.cgns"})
        Touch(dir.filePath(QLatin1String(name)));
    Touch(elsewhere.filePath(QStringLiteral("far.cgns")));
    layout.replace('@', QFile::encodeName(dir.path()));
    layout.replace('#', QFile::encodeName(elsewhere.path()));
    const QString layoutPath = dir.filePath(QStringLiteral("run.fvlayout"));
    Write(layoutPath, layout);

    const QString before = QDir::currentPath();
    QStringList files{QStringLiteral("stale")};
    QString error;
    const bool ok = ReadFvlayoutFile(layoutPath, &files, &error);
    QCOMPARE(QDir::currentPath(), before);
    if (errorPart.isEmpty()) {
        QVERIFY2(ok, qPrintable(error));
        QStringList absolute;
        for (const QString &name : qAsConst(expected))
            absolute << Expected(name, dir, elsewhere);
        QCOMPARE(files, absolute);
        QCOMPARE(ReadFvlayoutFile(layoutPath), absolute);
    } else {
        QVERIFY(!ok);
        QVERIFY(files.isEmpty());
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY(ReadFvlayoutFile(layoutPath).isEmpty());
    }
}

void TestLayoutFile::unreadableLayoutAsksNobody_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("absent.fvlayout");
    QTest::newRow("folder") << QStringLiteral("folder.fvlayout");
    // Opening a pipe for reading would wait for a writer that never comes.
    QTest::newRow("pipe") << QStringLiteral("pipe.fvlayout");
}

// The grid reader reads layouts on pool threads and in batch runs: a failure
// comes back as the error, never as a question.
void TestLayoutFile::unreadableLayoutAsksNobody()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.fvlayout")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.fvlayout"))).constData(), 0600), 0);
    CScriptedPromptService prompt;
    IPromptService *previous = Prompt::Install(&prompt);

    const QString path = dir.filePath(name);
    QStringList files{QStringLiteral("stale")};
    QString error;
    const bool ok = ReadFvlayoutFile(path, &files, &error);
    Prompt::Install(previous);
    QVERIFY(!ok);
    QVERIFY(files.isEmpty());
    QCOMPARE(error, QStringLiteral("Failed to open Fvlayout file for reading: %1").arg(path));
    QVERIFY(prompt.Transcript().isEmpty());
}

// Names as a layout lists them; files lists what is on disk beside the
// reference file ("#" for the second directory); expected as in readsLayout.
void TestLayoutFile::resolvesSeriesName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as written") << QStringLiteral("flow.t12.cgns") << QStringList{"flow.t12.cgns", "flow-t12.cgns"}
                                << QStringLiteral("flow.t12.cgns");
    QTest::newRow(".t form, only -t on disk") << QStringLiteral("flow.t12.cgns") << QStringList{"flow-t12.cgns"}
                                              << QStringLiteral("flow-t12.cgns");
    QTest::newRow("-t form, only .t on disk") << QStringLiteral("flow-t12.cgns") << QStringList{"flow.t12.cgns"}
                                              << QStringLiteral("flow.t12.cgns");
    QTest::newRow("neither form: first candidate") << QStringLiteral("flow.t12.cgns") << QStringList{"flow.t13.cgns"}
                                                   << QStringLiteral("flow.t12.cgns");
    QTest::newRow("-t neither form: first candidate") << QStringLiteral("flow-t12.cgns") << QStringList()
                                                      << QStringLiteral("flow-t12.cgns");
    // The pattern holds at the end of the name only; what comes before may
    // look like a series name too.
    QTest::newRow("number at the end only") << QStringLiteral("a.t1.b.t2.cgns") << QStringList{"a.t1.b-t2.cgns", "a-t1.b.t2.cgns"}
                                            << QStringLiteral("a.t1.b-t2.cgns");
    QTest::newRow("no number") << QStringLiteral("flow.tx.cgns") << QStringList{"flow-tx.cgns"}
                               << QStringLiteral("flow.tx.cgns");
    QTest::newRow("series name in a subfolder") << QStringLiteral("sub/flow.t3.cgns") << QStringList{"sub/flow-t3.cgns"}
                                                << QStringLiteral("sub/flow-t3.cgns");
    QTest::newRow("absolute series name elsewhere") << QStringLiteral("#/flow-t4.cgns") << QStringList{"#/flow.t4.cgns"}
                                                    << QStringLiteral("#/flow.t4.cgns");
}

void TestLayoutFile::resolvesSeriesName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    for (QString file : files) {
        file.replace(QLatin1Char('#'), elsewhere.path());
        Touch(QDir(dir.path()).absoluteFilePath(file));
    }
    name.replace(QLatin1Char('#'), elsewhere.path());
    const QString before = QDir::currentPath();
    QCOMPARE(ResolveCgnsSeriesFile(name, dir.filePath(QStringLiteral("run.fvlayout"))),
             Expected(expected, dir, elsewhere));
    QCOMPARE(QDir::currentPath(), before);
}

// Grid file names in a folder holding p1.cgns, a folder dir.cgns, a pipe
// and the layouts below; errorPart is set when the list must fail.
void TestLayoutFile::partitionList_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("errorPart");

    // Only the exact lower-case extension marks a single CGNS file; anything
    // else is read as a layout file.
    QTest::newRow("cgns file") << QStringLiteral("p1.cgns") << QStringList{"p1.cgns"} << QString();
    QTest::newRow("layout file") << QStringLiteral("grid.lay") << QStringList{"p1.cgns"} << QString();
    QTest::newRow("upper-case extension is a layout") << QStringLiteral("LAYOUT.CGNS") << QStringList{"p1.cgns"}
                                                      << QString();
    QTest::newRow("series name resolved") << QStringLiteral("series.lay") << QStringList{"p-t1.cgns"} << QString();
    QTest::newRow("unreadable layout") << QStringLiteral("absent.lay") << QStringList()
                                       << QStringLiteral("Failed to open Fvlayout file for reading");
    QTest::newRow("pipe as layout") << QStringLiteral("pipe.lay") << QStringList()
                                    << QStringLiteral("Failed to open Fvlayout file for reading");
    QTest::newRow("missing partition") << QStringLiteral("missing.lay") << QStringList()
                                       << QStringLiteral("gone.cgns listed in layout file");
    QTest::newRow("folder as partition") << QStringLiteral("folder.lay") << QStringList()
                                         << QStringLiteral("does not exist or is not a regular file");
    QTest::newRow("nothing listed") << QStringLiteral("empty.lay") << QStringList()
                                    << QStringLiteral("lists no CGNS files");
    QTest::newRow("layout line missing") << QStringLiteral("bare.lay") << QStringList()
                                         << QStringLiteral("does not begin with the line");
}

void TestLayoutFile::partitionList()
{
    QFETCH(QString, gridName);
    QFETCH(QStringList, expected);
    QFETCH(QString, errorPart);

    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("p1.cgns")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dir.cgns")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.lay"))).constData(), 0600), 0);
    for (const char *name : {"grid.lay", "LAYOUT.CGNS"})
        Write(dir.filePath(QLatin1String(name)), "FIELDVIEW LAYOUT 1\np1.cgns\n");
    Write(dir.filePath(QStringLiteral("series.lay")), "FIELDVIEW LAYOUT 1\np.t1.cgns\n");
    Touch(dir.filePath(QStringLiteral("p-t1.cgns")));
    Write(dir.filePath(QStringLiteral("missing.lay")), "FIELDVIEW LAYOUT 1\np1.cgns\ngone.cgns\n");
    Write(dir.filePath(QStringLiteral("folder.lay")), "FIELDVIEW LAYOUT 1\ndir.cgns\n");
    Write(dir.filePath(QStringLiteral("empty.lay")), "FIELDVIEW LAYOUT 1\np1.cgns \n");
    Write(dir.filePath(QStringLiteral("bare.lay")), "p1.cgns\n");

    QStringList files{QStringLiteral("stale")};
    QString error;
    QCOMPARE(BuildCgnsPartitionList(dir.filePath(gridName), &files, &error), errorPart.isEmpty());
    QStringList absolute;
    for (const QString &name : qAsConst(expected))
        absolute << dir.filePath(name);
    QCOMPARE(files, absolute);
    QVERIFY2(error.contains(errorPart), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
