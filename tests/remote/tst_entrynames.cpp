// Names a server reports are outside input: only a plain name may become a
// file inside the local download folder.

#include "remote/remotepaths.h"

#include <QtTest>

// Covers the check on names a server reports, and the joining and splitting of remote paths with
// "/".
class TestEntryNames : public QObject
{
    Q_OBJECT

private slots:
    void safeNames_data();
    void safeNames();
    void paths_data();
    void paths();
};

void TestEntryNames::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "result.cgns" << true;
    QTest::newRow("dot prefix") << ".hidden" << true;
    QTest::newRow("dots inside") << "a..b" << true;
    // Only "." and ".." themselves are refused; names that merely begin with dots or contain them
    // are ordinary files.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("leading two dots") << "..x" << true;
    QTest::newRow("blank and quote") << "my 'run'" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash inside") << "a/b" << false;
    QTest::newRow("climbs out") << "../../etc/passwd" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // A slash is refused at the end as well as inside, so an accepted name is one path component.
    QTest::newRow("trailing slash") << "x/" << false;
    // Put together from pieces because a literal would stop at the NUL and test plain "a".
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
}

void TestEntryNames::safeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(RemotePaths::IsSafeEntryName(name), safe);
}

void TestEntryNames::paths_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "/home/u" << "run" << "/home/u/run" << "run";
    // A slash already there is not doubled, which also keeps the root row from giving "//tmp".
    QTest::newRow("parent with slash") << "/home/u/" << "run" << "/home/u/run" << "run";
    QTest::newRow("root") << "/" << "tmp" << "/tmp" << "tmp";
    // An empty parent adds no slash; "/run" would turn a relative path into an absolute one.
    QTest::newRow("relative") << "" << "run" << "run" << "run";
}

void TestEntryNames::paths()
{
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QFETCH(QString, fileName);
    QCOMPARE(RemotePaths::Join(parent, name), joined);
    QCOMPARE(RemotePaths::FileName(joined), fileName);
    // A trailing slash is ignored: "/home/u/run/" still gives "run".
    QCOMPARE(RemotePaths::FileName(joined + "/"), fileName);
    // The root has no last component, so it stands for itself instead of giving an empty name.
    QCOMPARE(RemotePaths::FileName("/"), QString("/"));
}

QTEST_GUILESS_MAIN(TestEntryNames)
#include "tst_entrynames.moc"
