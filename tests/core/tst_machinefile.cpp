// The machine file of a remote run and the server counts behind it.

#include "undodoubles.h"

#include "core/machinefile.h"
#include "core/services/preferences.h"

#include <QtTest>

namespace
{
// Servers configured under "Remote": id -> name.
CDataPack Preferences(const QMap<qint64, QString> &servers)
{
    CDataPack preferences;
    // An entry {1, "Alpha"} becomes the key Remote.1.Name with the value "Alpha".
    for (auto it = servers.begin(); it != servers.end(); ++it)
        preferences.SetString(QStringLiteral("Remote.%1.Name").arg(it.key()), it.value(), QStringLiteral("-"));
    return preferences;
}

// The lists are matched by position: ids {2, 1} with counts {3, 16} give server 2 three processes
// and server 1 sixteen. Their lengths may differ, which one row of lines_data relies on.
CDataPack Run(const QVector<qint64> &ids, const QVector<qint64> &counts)
{
    CDataPack run;
    run.SetInt64List(QStringLiteral("Run.RemoteServerIdList"), ids, {});
    run.SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), counts, {});
    return run;
}

using ServerMap = QMap<qint64, QString>;
} // namespace

// Needed to carry the map through the test table as a QVariant. The alias is required because the
// comma in QMap<qint64, QString> would split the macro argument, and the macro must stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(ServerMap)

class TestMachineFile : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void refusedNames_data();
    void refusedNames();
    void throughTheSimulation();
};

void TestMachineFile::lines_data()
{
    QTest::addColumn<ServerMap>("servers");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("firstId");
    QTest::addColumn<qint64>("processes");

    const ServerMap two{{1, QStringLiteral("Alpha")}, {2, QStringLiteral("Beta")}};
    QTest::newRow("a server without processes") << two << QVector<qint64>{1, 2} << QVector<qint64>{4, 0}
                                                << QByteArray("Alpha slots=4\n") << qint64(1) << qint64(4);
    // Lines follow the id list of the run, so server 2 comes first; the total is 3 + 16 = 19.
    QTest::newRow("run order, not id order") << two << QVector<qint64>{2, 1} << QVector<qint64>{3, 16}
                                             << QByteArray("Beta slots=3\nAlpha slots=16\n") << qint64(2) << qint64(19);
    // Server 7 has no name in the preferences, so it gets no line, its 8 processes are not counted
    // and the first id is 2.
    QTest::newRow("server no longer configured") << two << QVector<qint64>{7, 2} << QVector<qint64>{8, 2}
                                                 << QByteArray("Beta slots=2\n") << qint64(2) << qint64(2);
    // A server without a matching count is treated as having no processes.
    QTest::newRow("fewer counts than servers") << two << QVector<qint64>{1, 2} << QVector<qint64>{5}
                                               << QByteArray("Alpha slots=5\n") << qint64(1) << qint64(5);
    // A negative count adds nothing, so the total is 2 and not -1. The first id is still 1: it
    // depends on the server being configured, not on its having processes.
    QTest::newRow("negative count") << two << QVector<qint64>{1, 2} << QVector<qint64>{-3, 2}
                                    << QByteArray("Beta slots=2\n") << qint64(1) << qint64(2);
    QTest::newRow("no servers chosen") << two << QVector<qint64>{} << QVector<qint64>{} << QByteArray() << qint64(-1)
                                       << qint64(0);
    QTest::newRow("none configured") << ServerMap{} << QVector<qint64>{1} << QVector<qint64>{2} << QByteArray()
                                     << qint64(-1) << qint64(0);
    // The percent signs must come through literally and not be taken as QString::arg placeholders;
    // the accented letter is written as its two UTF-8 bytes.
    QTest::newRow("placeholders and non-ASCII in a name")
        << ServerMap{{3, QStringLiteral("n%2%1-\u00e9")}} << QVector<qint64>{3} << QVector<qint64>{12}
        << QByteArray("n%2%1-\xc3\xa9 slots=12\n") << qint64(3) << qint64(12);
}

void TestMachineFile::lines()
{
    QFETCH(ServerMap, servers);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(QByteArray, text);
    QFETCH(qint64, firstId);
    QFETCH(qint64, processes);

    const CDataPack preferences = Preferences(servers);
    const CDataPack run = Run(ids, counts);
    // Both outputs start with stale text to prove that Write replaces them. Otherwise the rows
    // that expect an empty file would pass even if Write left its arguments alone.
    QByteArray written = "old";
    QString error = QStringLiteral("old");
    QVERIFY(CMachineFile::Write(run, preferences, written, error));
    QCOMPARE(written, text);
    QVERIFY(error.isEmpty());
    QCOMPARE(CMachineFile::GetFirstServerId(run, preferences), firstId);
    QCOMPARE(CMachineFile::GetProcessCount(run, preferences), processes);
}

void TestMachineFile::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blank inside") << QStringLiteral("node one");
    // Written as it stands, this name would break into two lines, the second one giving a host
    // "extra" 99 slots.
    QTest::newRow("line feed") << QStringLiteral("node\nextra slots=99");
    QTest::newRow("carriage return") << QStringLiteral("node\r");
    QTest::newRow("tab") << QStringLiteral("\tnode");
    QTest::newRow("empty") << QString();
    // This and the next row show that separators outside ASCII are refused too.
    QTest::newRow("line separator") << QStringLiteral("node\u2028x");
    QTest::newRow("no-break space") << QStringLiteral("node\u00a0x");
    // The null character is appended as a QChar; QString stores its length, so the character stays
    // part of the name.
    QTest::newRow("nul") << QString(QStringLiteral("node")) + QChar(0);
}

void TestMachineFile::refusedNames()
{
    QFETCH(QString, name);
    QVERIFY(!CMachineFile::IsValidServerName(name));
    const CDataPack preferences = Preferences({{1, QStringLiteral("Alpha")}, {2, name}});
    const CDataPack run = Run({1, 2}, {4, 2});
    QByteArray written;
    QString error;
    // One bad name refuses the whole file: Alpha is valid, yet no line for it is left in the
    // output.
    QVERIFY(!CMachineFile::Write(run, preferences, written, error));
    QVERIFY(written.isEmpty());
    // The message identifies the server by its id.
    QVERIFY2(error.contains(QStringLiteral("Remote server 2")), qPrintable(error));

    // A server that runs nothing does not stand in the file, whatever its name.
    QVERIFY(CMachineFile::Write(Run({1, 2}, {4, 0}), preferences, written, error));
    QCOMPARE(written, QByteArray("Alpha slots=4\n"));
}

void TestMachineFile::throughTheSimulation()
{
    CUndoTestHost host;
    CPreferences *preferences = CPreferences::Instance();
    // The preferences are one shared instance, so their data are copied here and put back at the
    // end.
    const CDataPack saved = *preferences;
    preferences->SetString(QStringLiteral("Remote.5.Name"), QStringLiteral("gamma"), QString());
    preferences->SetString(QStringLiteral("Remote.6.Name"), QStringLiteral("bad name"), QString());

    CUndoTestSimulation simulation;
    // Server 9 is listed first but not configured, so its single process is dropped and server 5
    // counts as the first.
    simulation.SetInt64List(QStringLiteral("Run.RemoteServerIdList"), {9, 5}, {});
    simulation.SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), {1, 8}, {});
    QCOMPARE(simulation.WriteMachineFile(), QByteArray("gamma slots=8\n"));
    QCOMPARE(simulation.GetFirstRemoteServerId(), qint64(5));
    QCOMPARE(simulation.GetRemoteProcessCount(), qint64(8));

    // The counts {1, 8} stay and now belong to servers 5 and 6. The blank in "bad name" leaves the
    // file empty, but the process count does not look at names and gives 1 + 8 = 9.
    simulation.SetInt64List(QStringLiteral("Run.RemoteServerIdList"), {5, 6}, {});
    QCOMPARE(simulation.WriteMachineFile(), QByteArray());
    QCOMPARE(simulation.GetRemoteProcessCount(), qint64(9));

    // The cast selects the assignment of the base class, as the saved copy holds only the
    // CDataPack part.
    static_cast<CDataPack &>(*preferences) = saved;
}

QTEST_GUILESS_MAIN(TestMachineFile)
#include "tst_machinefile.moc"
