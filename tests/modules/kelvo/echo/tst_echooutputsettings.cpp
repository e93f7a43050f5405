// The output and log entries of the solver record rebuilt from the echo's
// output section, with the log items the section declares.

#include "../kelvofixture.h"

#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/solver.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QHash>
#include <QtTest>

namespace
{
const QString kOutSettingsHeading = QStringLiteral("###### Out ######");
const QString kOutSettingsEnd = QStringLiteral("#############");

// Wraps the body between the heading and the end marker, below an execution line.
QStringList OutSettingsSection(const QStringList &body)
{
    return QStringList{QStringLiteral("# Execution H-hour: 1"), kOutSettingsHeading} + body +
           QStringList{kOutSettingsEnd};
}

QString OutSettingsVector(const IVector3D &v)
{
    return QStringLiteral("%1,%2,%3").arg(v.x).arg(v.y).arg(v.z);
}

// Builds a zone line as the echo writes it. Each range is passed as ready text such as "1,10", so
// the rows can pass any numbers they like.
QString OutSettingsZone(const QString &name, const QString &i, const QString &j, const QString &k)
{
    return QStringLiteral("#  zone:%1 ; i=%2 ; j=%3 ; k=%4").arg(name, i, j, k);
}

// The zones of the fixture by item id: names in place of ids in the
// described entries.
using OutSettingsZoneNames = QHash<qint64, QString>;

// "id name type nodes every amount overwrite [params] combined {data...}",
// data as "id:scope type min max"; absent keys read as their defaults.
QString OutSettingsDescribeOutput(const CSolver &solver, qint64 position, const OutSettingsZoneNames &names)
{
    // A position counts the entries from 0, while the id is the number in the record's keys. The
    // two differ once an entry in the middle has been removed, so keys must be built from the id.
    const qint64 id = solver.GetOutputId(position);
    const auto key = [id](const char *name) { return QStringLiteral("Output.%1.%2").arg(id).arg(QLatin1String(name)); };
    QStringList data;
    for (qint64 n = 0; n < solver.GetOutputDataCount(position); ++n) {
        const qint64 dataId = solver.GetOutputDataId(position, n);
        const auto dataKey = [id, dataId](const char *name) {
            return QStringLiteral("Output.%1.Data.%2.%3").arg(id).arg(dataId).arg(QLatin1String(name));
        };
        // -1, also read when the key is absent, has no name in the map and is printed as a number.
        // A zone is printed by its name.
        const qint64 scope = solver.GetInt64(dataKey("ScopeId"), -1);
        data.append(QStringLiteral("%1:%2 %3 %4 %5")
                        .arg(dataId)
                        .arg(names.value(scope, QString::number(scope)))
                        .arg(solver.GetInt64(dataKey("Type"), 0))
                        .arg(OutSettingsVector(solver.GetIVector3D(dataKey("IJKMin"), IVector3D(1, 1, 1))))
                        .arg(OutSettingsVector(solver.GetIVector3D(dataKey("IJKMax"), IVector3D(1, 1, 1)))));
    }
    // Chained arg calls fill the lowest marker left, so the calls must keep the order of the
    // numbers in the text. %10 is a single marker, not %1 followed by a zero.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 [%8] %9 {%10}")
        .arg(id)
        .arg(solver.GetString(key("Name"), QString()))
        .arg(solver.GetInt64(key("Type"), 0))
        .arg(int(solver.GetBool(key("WriteOnNodes"), true)))
        .arg(solver.GetInt64(key("WriteEvery"), 1))
        .arg(solver.GetInt64(key("WriteEveryAmount"), 1))
        .arg(solver.GetInt64(key("Overwrite"), 0))
        .arg(solver.GetStringList(key("ParameterList"), QStringList()).join(QLatin1Char(',')))
        .arg(int(solver.GetBool(key("IsCombined"), true)))
        .arg(data.join(QLatin1Char(';')));
}

// "id name every [scopes] [params]"
QString OutSettingsDescribeLog(const CSolver &solver, qint64 position, const OutSettingsZoneNames &names)
{
    // Log keys are built from the id as well, while the scope and parameter lists are asked for by
    // position.
    const qint64 id = solver.GetLogId(position);
    QStringList scopes;
    for (qint64 scope : solver.GetLogScopeIdList(position))
        scopes.append(names.value(scope, QString::number(scope)));
    return QStringLiteral("%1 %2 %3 [%4] [%5]")
        .arg(id)
        .arg(solver.GetString(QStringLiteral("Log.%1.Name").arg(id), QString()))
        .arg(solver.GetInt64(QStringLiteral("Log.%1.WriteEvery").arg(id), 0))
        .arg(scopes.join(QLatin1Char(',')))
        .arg(solver.GetLogParameterList(position).join(QLatin1Char(',')));
}
} // namespace

// The tests put lines into the echo, run one reader and describe the solver's entries as text,
// which is compared with the row. ReadOutputs and ReadLogs do this for the two kinds of entries.
// The log tests also look at the items created in the simulation, and the last test goes through
// the call that runs both readers.
class TestEchoOutputSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outputs_data();
    void outputs();
    void outputKeysAbsentAtDefaults();
    void logs_data();
    void logs();
    void logItemsJoinTheSimulation();
    void driverRunsTheReaders();

private:
    QStringList ReadOutputs(const QStringList &body);
    QStringList ReadLogs(const QStringList &body);

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    // Filled anew by init, so that the expected texts can say A or B whatever ids the zones were
    // given.
    OutSettingsZoneNames m_names;
    // The lists found by init. They are kept outside the simulation, so cleanup has to restore all
    // three.
    QStringList m_previousLogNames;
    QStringList m_previousOutputNames;
    QStringList m_previousOutputDescriptions;
};

void TestEchoOutputSettings::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{75});
    // A zone from before the import, named like an imported one.
    const qint64 oldId = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    dynamic_cast<CKelvoItem *>(m_simulation->GetItem(oldId, -1))->SetAnalyzeName(QStringLiteral("C"));
    m_simulation->GetItem(oldId, -1)->SetDimensions(IVector3D(10, 5, 3));
    // Everything up to this id counts as older than the import. A, B and C are created afterwards
    // and are the zones the echo's names may match.
    m_simulation->SetImportBaseId(oldId);
    m_names.clear();
    // Mapped to "old" although the zone is called C. An entry scoped to the wrong C would then
    // show up in the described text.
    m_names.insert(oldId, QStringLiteral("old"));
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        dynamic_cast<CKelvoItem *>(m_simulation->GetItem(id, -1))->SetAnalyzeName(name);
        // 10 by 5 by 3 nodes, and so 9 by 4 by 2 cells. The whole-zone rows are built on these two
        // sets of numbers.
        m_simulation->GetItem(id, -1)->SetDimensions(IVector3D(10, 5, 3));
        m_names.insert(id, name);
    }
    // The three lists are saved before the calls below replace them.
    m_previousLogNames = GetLogParameterNames(2);
    m_previousOutputNames = GetOutputParameterNames(2);
    m_previousOutputDescriptions = GetOutputParameterDescriptions(2);
    SetHelpList(HelpList_LogParameterNames, 2, {QStringLiteral("cl"), QStringLiteral("cd")});
    SetHelpList(HelpList_OutputParameterNames, 2,
                {QStringLiteral("rho"), QStringLiteral("p"), QStringLiteral("mach"), QStringLiteral("cp")});
    // Parallel to the names above: Density belongs to rho, Pressure to p, the second Density to
    // mach and the last one to cp. The repeated text checks which name a description shared by two
    // parameters resolves to.
    SetHelpList(HelpList_OutputParameterDescriptions, 2,
                {QStringLiteral("Density"), QStringLiteral("Pressure"), QStringLiteral("Density"),
                 QStringLiteral("pressure coefficient")});
}

void TestEchoOutputSettings::cleanup()
{
    // The lists would otherwise carry the test's short versions into whatever runs next in this
    // process.
    SetHelpList(HelpList_LogParameterNames, 2, m_previousLogNames);
    SetHelpList(HelpList_OutputParameterNames, 2, m_previousOutputNames);
    SetHelpList(HelpList_OutputParameterDescriptions, 2, m_previousOutputDescriptions);
    // The environment goes last, as it was the first to be made.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Runs the output reader on a section made of the body and returns one described text per output.
// An empty body gives an echo without the section.
QStringList TestEchoOutputSettings::ReadOutputs(const QStringList &body)
{
    m_simulation->SetEchoLines(body.isEmpty() ? QStringList{QStringLiteral("# nothing")} : OutSettingsSection(body));
    CSolver &solver = m_simulation->GetSolver();
    // A failed read gives a text no row expects, so it can't pass for an empty list of outputs.
    if (!m_simulation->ReadOutputSection())
        return {QStringLiteral("refused")};
    QStringList read;
    for (qint64 n = 0; n < solver.GetOutputCount(); ++n)
        read.append(OutSettingsDescribeOutput(solver, n, m_names));
    return read;
}

void TestEchoOutputSettings::outputs_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("outputs");

    const QString nodes = QStringLiteral("#  p3d:all ; node ; do ; x ; y ; end");
    const QString cells = QStringLiteral("#  p3d:all ; cell ; do ; x ; y ; end");
    // A zone line that covers all 10 by 5 by 3 nodes of a fixture zone.
    const auto whole = [](const QString &zone) { return OutSettingsZone(zone, "1,10", "1,5", "1,3"); };
    // The same for cells, of which there is one fewer in each direction.
    const auto wholeCells = [](const QString &zone) { return OutSettingsZone(zone, "1,9", "1,4", "1,2"); };

    QTest::newRow("no section") << QStringList() << QStringList();
    // When every imported zone is whole, the three lines shrink to a single data entry with scope
    // -1 and no range of its own. The older C has no line here and doesn't prevent that.
    QTest::newRow("every zone whole on nodes")
        << QStringList{nodes, whole("A"), whole("B"), whole("C")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {0:-1 0 1,1,1 1,1,1}")};
    // For cells, whole means 1,9, 1,4 and 1,2, and the result is the same single entry.
    QTest::newRow("every zone whole on cells")
        << QStringList{cells, wholeCells("A"), wholeCells("B"), wholeCells("C")}
        << QStringList{QStringLiteral("0 all 0 0 1 1 0 [] 1 {0:-1 0 1,1,1 1,1,1}")};
    // Node counts do not match the cell counts, 10 against 9, so the zones aren't taken as whole.
    // Each keeps its numbers as an explicit range of type 2.
    QTest::newRow("node counts on cells are ranges")
        << QStringList{cells, whole("A"), whole("B"), whole("C")}
        << QStringList{QStringLiteral("0 all 0 0 1 1 0 [] 1 {0:A 2 1,1,1 10,5,3;1:B 2 1,1,1 10,5,3;2:C 2 1,1,1 10,5,3}")};
    // With B missing the entries can't be merged. Each whole zone stays type 0 with its own scope
    // and its full range.
    QTest::newRow("two of three zones whole")
        << QStringList{nodes, whole("A"), whole("C")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {0:A 0 1,1,1 10,5,3;1:C 0 1,1,1 10,5,3}")};
    // The three whole lines still merge, and the extra line follows as entry 1. 2,4, 1,5 and 3,3
    // turn into the corners 2,1,3 and 4,5,3.
    QTest::newRow("a range beside whole zones")
        << QStringList{nodes, whole("A"), whole("B"), whole("C"), OutSettingsZone("B", "2,4", "1,5", "3,3")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {0:-1 0 1,1,1 1,1,1;1:B 2 2,1,3 4,5,3}")};
    QTest::newRow("unknown zone dropped")
        << QStringList{nodes, whole("A"), whole("nowhere")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {0:A 0 1,1,1 10,5,3}")};
    // 99999999999 doesn't fit in 32 bits and must arrive unchanged. As it isn't the size of the
    // zone, the entry is a range.
    QTest::newRow("ranges beyond 32 bits")
        << QStringList{nodes, OutSettingsZone("A", "1,99999999999", "1,5", "1,3")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {0:A 2 1,1,1 99999999999,5,3}")};
    // do.all is overwrite 3, and 0:end:100 becomes WriteEvery 2 with the amount 100.
    QTest::newRow("interval")
        << QStringList{QStringLiteral("#  p3d:a ; node ; do.all ; x ; y ; 0:end:100")}
        << QStringList{QStringLiteral("0 a 0 1 2 100 3 [] 1 {}")};
    // "start" becomes WriteEvery 0, do.solution overwrite 2 and a vertical table type 2; cell
    // clears WriteOnNodes.
    QTest::newRow("at the start")
        << QStringList{QStringLiteral("#  table:t ; cell ; do.solution ; x ; y ; vertical ; start")}
        << QStringList{QStringLiteral("0 t 2 0 0 1 2 [] 1 {}")};
    QTest::newRow("horizontal table at the end")
        << QStringList{QStringLiteral("#  table:t ; node ; do ; x ; y ; horizontal ; end")}
        << QStringList{QStringLiteral("0 t 1 1 1 1 0 [] 1 {}")};
    // Descriptions are turned into names in the order of the echo. Velocity is unknown and
    // dropped, and Density, which two parameters share, gives the first of them, rho.
    QTest::newRow("parameters by description, unknown dropped")
        << QStringList{nodes, QStringLiteral("#  contain:Pressure,Velocity,Density ; separated")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [p,rho] 0 {}")};
    // Blanks around a description are ignored, but those inside it count: "pressurecoefficient"
    // matches nothing.
    QTest::newRow("descriptions with blanks, as written")
        << QStringList{nodes, QStringLiteral("#     contain: pressure coefficient , Pressure,pressurecoefficient ; separated")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [cp,p] 0 {}")};
    // The short names are accepted in place of descriptions.
    QTest::newRow("names as the input file writes them")
        << QStringList{nodes, QStringLiteral("#     contain: mach, cp ; separated")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [mach,cp] 0 {}")};
    // Matching is case sensitive. "pressure" is not "Pressure", so the list stays empty.
    QTest::newRow("no known parameter")
        << QStringList{nodes, QStringLiteral("#  contain:pressure")}
        << QStringList{QStringLiteral("0 all 0 1 1 1 0 [] 1 {}")};
    // Ids follow the order of the declarations, and the zone line belongs to the output declared
    // just before it.
    QTest::newRow("three outputs in order")
        << QStringList{QStringLiteral("#  p3d:a ; node ; do ; x ; y ; end"), whole("A"),
                       QStringLiteral("#  p3d:b ; node ; do ; x ; y ; end"),
                       QStringLiteral("#  table:c ; node ; do ; x ; y ; horizontal ; end")}
        << QStringList{QStringLiteral("0 a 0 1 1 1 0 [] 1 {0:A 0 1,1,1 10,5,3}"),
                       QStringLiteral("1 b 0 1 1 1 0 [] 1 {}"), QStringLiteral("2 c 1 1 1 1 0 [] 1 {}")};
}

void TestEchoOutputSettings::outputs()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, outputs);

    // Earlier outputs, one of them with a gap in its ids, all go.
    CSolver &solver = m_simulation->GetSolver();
    // Three outputs from an earlier state. AddOutput gives a position, which has to be turned into
    // an id before a key can be built.
    for (int n = 0; n < 3; ++n)
        solver.SetString(QStringLiteral("Output.%1.Name").arg(solver.GetOutputId(solver.AddOutput(true))),
                         QStringLiteral("old"), QString());
    // Removing the first one leaves ids that no longer start at 0, so clearing by counting up from
    // 0 to the number of outputs would miss one.
    solver.RemoveSubPack(QStringLiteral("Output.%1").arg(solver.GetOutputId(0)));
    QCOMPARE(ReadOutputs(body), outputs);
    // Reading again gives the same entries, numbered from 0 again.
    QCOMPARE(ReadOutputs(body), outputs);
}

// Values equal to their defaults must not be written to the record. Each key is read with a
// fallback that differs from its real default, so getting the fallback back shows that the key is
// absent.
void TestEchoOutputSettings::outputKeysAbsentAtDefaults()
{
    // The name consists of blanks and counts as empty, so even Name is left out. The other fields
    // are chosen to give default values.
    QStringList body{QStringLiteral("#  p3d:  ; node ; do ; x ; y ; end")};
    // All three zones are whole, which yields one data entry with scope -1 and nothing else to
    // store.
    for (const char *zone : {"A", "B", "C"})
        body.append(OutSettingsZone(QLatin1String(zone), "1,10", "1,5", "1,3"));
    ReadOutputs(body);
    const CSolver &solver = m_simulation->GetSolver();
    QCOMPARE(solver.GetOutputCount(), qint64(1));
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Name"), QStringLiteral("absent")), QStringLiteral("absent"));
    for (const char *name : {"Type", "WriteEvery", "WriteEveryAmount", "Overwrite", "Data.0.ScopeId", "Data.0.Type"})
        QVERIFY2(solver.GetInt64(QStringLiteral("Output.0.%1").arg(QLatin1String(name)), -77) == -77, name);
    // Both flags default to true, so a default that had been written would read as true here.
    for (const char *name : {"WriteOnNodes", "IsCombined"})
        QVERIFY2(!solver.GetBool(QStringLiteral("Output.0.%1").arg(QLatin1String(name)), false), name);
    QVERIFY(solver.GetStringList(QStringLiteral("Output.0.ParameterList"), {QStringLiteral("absent")}) ==
            QStringList{QStringLiteral("absent")});
    for (const char *name : {"Data.0.IJKMin", "Data.0.IJKMax"})
        QVERIFY2(solver.GetIVector3D(QStringLiteral("Output.0.%1").arg(QLatin1String(name)), IVector3D(7, 7, 7)) ==
                     IVector3D(7, 7, 7),
                 name);
    // None of the data keys checked above is present, yet entry 0 still holds this one key, whose
    // value is its own name.
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Data.0.Junk"), QString()), QStringLiteral("Junk"));
}

// The counterpart of ReadOutputs for logs. It replaces the solver's log entries and also adds log
// items to the simulation, so calling it twice leaves the items of both reads.
QStringList TestEchoOutputSettings::ReadLogs(const QStringList &body)
{
    m_simulation->SetEchoLines(body.isEmpty() ? QStringList{QStringLiteral("# nothing")} : OutSettingsSection(body));
    CSolver &solver = m_simulation->GetSolver();
    if (!m_simulation->ReadLogOutputSection())
        return {QStringLiteral("refused")};
    QStringList read;
    for (qint64 n = 0; n < solver.GetLogCount(); ++n)
        read.append(OutSettingsDescribeLog(solver, n, m_names));
    return read;
}

void TestEchoOutputSettings::logs_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("logs");

    QTest::newRow("no section") << QStringList() << QStringList();
    QTest::newRow("outputs but no log")
        << QStringList{QStringLiteral("#  p3d:a ; node ; do ; x ; y ; end")} << QStringList();
    // Scopes and parameters are parallel: cl goes with -1 for global, and cd with A. The log
    // without an items line has two empty lists, and all.zones is scope -2.
    QTest::newRow("three logs in order")
        << QStringList{QStringLiteral("#  log:forces ; per.step"), QStringLiteral("#  items: cl@global ; cd@A"),
                       QStringLiteral("#  log:res ; per.iter"), QStringLiteral("#  log:slow ; per.cycle"),
                       QStringLiteral("#  items: cd@all.zones")}
        << QStringList{QStringLiteral("0 forces 1 [-1,A] [cl,cd]"), QStringLiteral("1 res 0 [] []"),
                       QStringLiteral("2 slow 2 [-2] [cd]")};
    // The refused log takes its items line with it. It uses up no id either, as "ok" is entry 0.
    QTest::newRow("a name leaving the run directory")
        << QStringList{QStringLiteral("#  log:../x ; per.step"), QStringLiteral("#  items: cl@global"),
                       QStringLiteral("#  log:ok ; per.step")}
        << QStringList{QStringLiteral("0 ok 1 [] []")};
}

void TestEchoOutputSettings::logs()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, logs);

    CSolver &solver = m_simulation->GetSolver();
    // Two earlier log entries, the second with a name. Neither may be left after the read, not
    // even when the echo has no logs.
    for (int n = 0; n < 2; ++n)
        AddEntry(solver, QStringLiteral("Log"));
    solver.SetString(QStringLiteral("Log.1.Name"), QStringLiteral("old"), QString());
    // Counted after the fixture's zones exist, so the difference at the end is what the read
    // itself created.
    const int itemsBefore = m_simulation->GetItemCount();
    QCOMPARE(ReadLogs(body), logs);
    // Entries and items must match one to one: a log that is refused as an entry must not leave an
    // item behind.
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kLogKind).size(), logs.size());
    QCOMPARE(m_simulation->GetItemCount(), itemsBefore + logs.size());
}

void TestEchoOutputSettings::logItemsJoinTheSimulation()
{
    const QStringList body{QStringLiteral("#  log:a ; per.step"), QStringLiteral("#  items: cl@B"),
                           QStringLiteral("#  log:b ; per.iter"), QStringLiteral("#  log:c ; per.step")};
    // Taken before the read, because the new items are expected to use the ids from here on
    // without a gap.
    const qint64 next = m_simulation->GetNextItemId();
    // The log file names are built from this directory, so it must be set before the logs are
    // read.
    m_simulation->SetString(QStringLiteral("Directory"), QStringLiteral("/runs/r"), QString());
    QCOMPARE(ReadLogs(body).size(), 3);
    const QList<CItem *> logs = m_simulation->GetItemsOfKind(CKelvoItem::kLogKind);
    QCOMPARE(logs.size(), 3);
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(logs.at(n)->GetItemId(), next + n);
        QCOMPARE(logs.at(n)->GetSimulationId(), m_simulation->GetSimulationId());
        // The item must be registered under its id as well as listed by kind, and both ways must
        // lead to the same object.
        QCOMPARE(m_simulation->GetItem(next + n, -1), logs.at(n));
    }
    QCOMPARE(dynamic_cast<CLogItem *>(logs.at(0))->GetLogFileName(), QStringLiteral("/runs/r/a.log"));
    // The reverse lookup turns the name B into the id of its zone, which is what a log item stores
    // as its subject.
    QCOMPARE(dynamic_cast<CLogItem *>(logs.at(0))->GetSubjectIds(), QVector<qint64>{m_names.key(QStringLiteral("B"))});

    // A second read replaces the entries but keeps the items it made before.
    QCOMPARE(ReadLogs(body).size(), 3);
    // The entries are numbered 0 to 2 again, while the items go on counting: the second read takes
    // next + 3 to next + 5.
    QCOMPARE(m_simulation->GetSolver().GetLogId(2), qint64(2));
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kLogKind).size(), 6);
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kLogKind).last()->GetItemId(), next + 5);
}

// Runs the output and log readers through the single call for the execution section, on a body
// large enough to show a reader whose cost grows badly with its input.
void TestEchoOutputSettings::driverRunsTheReaders()
{
    // Many zone entries and a parameter text of a megabyte.
    QStringList body{QStringLiteral("#  p3d:all ; node ; do ; x ; y ; end"),
                     QStringLiteral("#  contain:%1").arg(QString(1 << 20, QLatin1Char('D')))};
    // None of the names Z0 to Z9999 exists in the fixture, so all of these lines are parsed and
    // then dropped. 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
    for (int n = 0; n < 10000; ++n)
        body.append(OutSettingsZone(QStringLiteral("Z%1").arg(n), "1,4294967296", "1,5", "1,3"));
    // Placed behind the long list, so the log is found only if the readers get through all the
    // lines before it.
    body.append(QStringLiteral("#  log:f ; per.step"));
    m_simulation->SetEchoLines(OutSettingsSection(body));
    QVERIFY(m_simulation->ReadExecutionSection());
    const CSolver &solver = m_simulation->GetSolver();
    QCOMPARE(solver.GetOutputCount(), qint64(1));
    // The output itself stays although every zone listed for it was unknown.
    QCOMPARE(solver.GetOutputDataCount(0), qint64(0));
    QCOMPARE(solver.GetLogCount(), qint64(1));
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kLogKind).size(), 1);
}

QTEST_MAIN(TestEchoOutputSettings)
#include "tst_echooutputsettings.moc"
