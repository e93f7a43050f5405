// Local paths turned into the paths the solver's machine sees, and back,
// over the flattened list of remote and local prefixes.

#include "modules/kelvo/model/pathprefix.h"

#include <QtTest>

// Runs tables of paths through TranslateLocalToRemote and TranslateRemoteToLocal and compares the
// results. Each _data slot fills the columns pairs, path and expected, and the slot of the same
// name fetches one row per run. The list is flat: remote prefixes stand at even indexes, their
// local partners at the odd index after. Both directions keep the same rules: the first match in
// list order wins, and a path without a match comes back unchanged.
class TestPathPrefix : public QObject
{
    Q_OBJECT

private slots:
    void localToRemote_data();
    void localToRemote();
    void remoteToLocal_data();
    void remoteToLocal();
};

void TestPathPrefix::localToRemote_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Indexes 0 and 2 are remote, 1 and 3 local: /home/me/grids/a.x loses "/home/me/" and gets
    // "/scratch/" in front of "grids/a.x".
    const QStringList two = {"/scratch/", "/home/me/", "/big/", "/data/"};
    QTest::newRow("no pairs") << QStringList() << "/home/me/a.x" << "/home/me/a.x";
    QTest::newRow("first pair") << two << "/home/me/grids/a.x" << "/scratch/grids/a.x";
    QTest::newRow("second pair") << two << "/data/a b.x" << "/big/a b.x";
    QTest::newRow("no match") << two << "/opt/a.x" << "/opt/a.x";
    QTest::newRow("only at the start") << two << "/x/home/me/a.x" << "/x/home/me/a.x";
    QTest::newRow("case counts") << two << "/HOME/me/a.x" << "/HOME/me/a.x";
    QTest::newRow("remote prefix is not read as local") << two << "/scratch/a.x" << "/scratch/a.x";
    // "/home/" at index 1 matches before the longer "/home/me/" at 3, so "me/a.x" stays behind
    // "/r1/"; a longest-match search would give /r2/a.x.
    QTest::newRow("earlier shorter prefix wins")
        << QStringList{"/r1/", "/home/", "/r2/", "/home/me/"} << "/home/me/a.x" << "/r1/me/a.x";
    // An empty local prefix begins every path: it would put its remote
    // prefix in front of all of them.
    QTest::newRow("empty local prefix ignored") << QStringList{"/r/", ""} << "/home/me/a.x" << "/home/me/a.x";
    // The empty prefix skips its own pair but must not end the search: the pair after it still
    // applies.
    QTest::newRow("empty local prefix passed over")
        << QStringList{"/r/", "", "/big/", "/data/"} << "/data/a.x" << "/big/a.x";
    QTest::newRow("odd last entry takes no part") << QStringList{"/r/", "/a/", "/b/"} << "/b/x" << "/b/x";
}

void TestPathPrefix::localToRemote()
{
    QFETCH(QStringList, pairs);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(TranslateLocalToRemote(path, pairs), expected);
}

void TestPathPrefix::remoteToLocal_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QStringList two = {"/scratch/", "D:/runs/", "/scratch/a/", "E:/a/"};
    QTest::newRow("no pairs") << QStringList() << "/scratch/g.x" << "/scratch/g.x";
    // The path begins with both remote prefixes; a longest-match search would give E:/a/g.x
    // instead.
    QTest::newRow("first match wins") << two << "/scratch/a/g.x" << "D:/runs/a/g.x";
    QTest::newRow("no match") << two << "/opt/g.x" << "/opt/g.x";
    QTest::newRow("local prefix is not read as remote") << two << "D:/runs/g.x" << "D:/runs/g.x";
    QTest::newRow("case counts") << two << "/Scratch/g.x" << "/Scratch/g.x";
    // Taken as a match, the empty prefix would turn this path into /local//r/g.x.
    QTest::newRow("empty remote prefix ignored") << QStringList{"", "/local/"} << "/r/g.x" << "/r/g.x";
    // "/b/" stands at an even index and does begin the path, but index 3, its local partner, does
    // not exist.
    QTest::newRow("odd last entry takes no part") << QStringList{"/a/", "/l/", "/b/"} << "/b/x" << "/b/x";
}

void TestPathPrefix::remoteToLocal()
{
    QFETCH(QStringList, pairs);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(TranslateRemoteToLocal(path, pairs), expected);
}

QTEST_GUILESS_MAIN(TestPathPrefix)
#include "tst_pathprefix.moc"
