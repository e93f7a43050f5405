// Layout files listing the CGNS files of a partitioned grid, and the
// partition list of an unstructured CGNS grid file.

#include "grid/gridio/layoutfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestLayoutFile : public QObject
{
    Q_OBJECT

private slots:
    void listsPartitions_data();
    void listsPartitions();
    void partitionList_data();
    void partitionList();

private:
    static void Touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

// Layout text with "@" standing for the layout file's own directory and "#"
// for another directory; the expected list uses names relative to the
// layout's directory, or "#" names ("" when the read must fail).
void TestLayoutFile::listsPartitions_data()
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
    QTest::newRow("leading blank kept") << QByteArray("FIELDVIEW LAYOUT 1\n p1.cgns\n") << QStringList()
                                        << QStringLiteral("/ p1.cgns");
    QTest::newRow("absolute path in the layout's folder") << QByteArray("FIELDVIEW LAYOUT 1\n@/sub/p2.cgns\n")
                                                          << QStringList{"sub/p2.cgns"} << QString();
    QTest::newRow("absolute path elsewhere") << QByteArray("FIELDVIEW LAYOUT 1\np1.cgns\n#/far.cgns\n")
                                             << QStringList{"p1.cgns", "#/far.cgns"} << QString();
    QTest::newRow("dot-dot cleaned") << QByteArray("FIELDVIEW LAYOUT 1\nsub/../p1.cgns\n")
                                     << QStringList{"p1.cgns"} << QString();
    QTest::newRow("series .t name finds the -t file") << QByteArray("FIELDVIEW LAYOUT 1\nrun.t5.cgns\n")
                                                      << QStringList{"run-t5.cgns"} << QString();
    QTest::newRow("series -t name finds the .t file") << QByteArray("FIELDVIEW LAYOUT 1\nrun-t6.cgns\n")
                                                      << QStringList{"run.t6.cgns"} << QString();
    QTest::newRow("series name found as written") << QByteArray("FIELDVIEW LAYOUT 1\nrun.t6.cgns\n")
                                                  << QStringList{"run.t6.cgns"} << QString();
    // Longer than any read buffer: read whole, never split into a second entry.
    QTest::newRow("long line read whole")
        << QByteArray("FIELDVIEW LAYOUT 1\nx/../") + QByteArray("./").repeated(5000) + "p1.cgns\n"
        << QStringList{"p1.cgns"} << QString();
    QTest::newRow("long line is one name") << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(4095, 'x') + "p1.cgns\n"
                                           << QStringList() << QStringLiteral("xp1.cgns");
    QTest::newRow("over-long line of text ignored")
        << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(100000, 'x') + "\np1.cgns\n" << QStringList{"p1.cgns"}
        << QString();
    QTest::newRow("over-long name") << QByteArray("FIELDVIEW LAYOUT 1\n") + QByteArray(100000, 'x') + ".cgns\n"
                                    << QStringList() << QStringLiteral("is longer than");
    QTest::newRow("missing file") << QByteArray("FIELDVIEW LAYOUT 1\np1.cgns\ngone.cgns\n") << QStringList()
                                  << QStringLiteral("gone.cgns");
    QTest::newRow("directory is no file") << QByteArray("FIELDVIEW LAYOUT 1\ndir.cgns\n") << QStringList()
                                          << QStringLiteral("not a regular file");
    QTest::newRow("nothing listed") << QByteArray("FIELDVIEW LAYOUT 1\n") << QStringList()
                                    << QStringLiteral("lists no CGNS files");
}

void TestLayoutFile::listsPartitions()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, expected);
    QFETCH(QString, errorPart);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dir.cgns")));
    for (const char *name : {"p1.cgns", "sub/p2.cgns", "p3.CGNS", "run-t5.cgns", "run.t6.cgns"})
        Touch(dir.filePath(QLatin1String(name)));
    Touch(elsewhere.filePath(QStringLiteral("far.cgns")));
    layout.replace('@', QFile::encodeName(dir.path()));
    layout.replace('#', QFile::encodeName(elsewhere.path()));
    const QString layoutPath = dir.filePath(QStringLiteral("run.fvlayout"));
    {
        QFile f(layoutPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(layout);
    }

    const QString before = QDir::currentPath();
    QStringList files{QStringLiteral("stale")};
    QString error;
    const bool ok = ReadFvlayoutFile(layoutPath, &files, &error);
    QCOMPARE(QDir::currentPath(), before);
    if (errorPart.isEmpty()) {
        QVERIFY2(ok, qPrintable(error));
        QStringList absolute;
        for (QString name : expected) {
            name.replace(QLatin1Char('#'), elsewhere.path());
            absolute << QDir::cleanPath(QDir(dir.path()).absoluteFilePath(name));
        }
        QCOMPARE(files, absolute);
        QCOMPARE(ReadFvlayoutFile(layoutPath), absolute);
    } else {
        QVERIFY(!ok);
        QVERIFY(files.isEmpty());
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY(ReadFvlayoutFile(layoutPath).isEmpty());
    }
}

void TestLayoutFile::partitionList_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("ok");

    // Only the exact lower-case extension marks a single CGNS file; anything
    // else is read as a layout file.
    QTest::newRow("cgns file") << QStringLiteral("p1.cgns") << QStringList{"p1.cgns"} << true;
    QTest::newRow("layout file") << QStringLiteral("grid.lay") << QStringList{"p1.cgns"} << true;
    QTest::newRow("upper-case extension is a layout") << QStringLiteral("LAYOUT.CGNS") << QStringList{"p1.cgns"}
                                                      << true;
    QTest::newRow("unreadable layout") << QStringLiteral("absent.lay") << QStringList() << false;
    // Opening a pipe for reading would wait for a writer that never comes.
    QTest::newRow("pipe as layout") << QStringLiteral("pipe.lay") << QStringList() << false;
}

void TestLayoutFile::partitionList()
{
    QFETCH(QString, gridName);
    QFETCH(QStringList, expected);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("p1.cgns")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.lay"))).constData(), 0600), 0);
    for (const char *name : {"grid.lay", "LAYOUT.CGNS"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FIELDVIEW LAYOUT 1\np1.cgns\n");
    }
    QStringList files;
    QString error;
    QCOMPARE(BuildCgnsPartitionList(dir.filePath(gridName), &files, &error), ok);
    QStringList absolute;
    for (const QString &name : expected)
        absolute << dir.filePath(name);
    QCOMPARE(files, absolute);
    if (!ok)
        QVERIFY(error.contains(QStringLiteral("Failed to open Fvlayout file for reading")));
}

QTEST_GUILESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
