// Output entries and log items read from the output section of the echo, and
// the log items' tables read from the files a run appends to.

#include "../kelvofixture.h"

#include "core/debuglog.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/model/helplists.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

const QString kOutHeading = QStringLiteral("###### Out ######");
const QString kOutEnd = QStringLiteral("#############");

// Wraps the body in a complete output section, so that the rows list just the lines between the
// heading and the end.
QStringList OutSection(const QStringList &body)
{
    return QStringList{QStringLiteral("# Execution H-hour: 1"), kOutHeading} + body + QStringList{kOutEnd};
}

// An empty list gives an empty text, which appears as two bars with nothing between them in a
// described entry.
QString VectorsText(const QVector<IVector3D> &vectors)
{
    QStringList texts;
    for (const IVector3D &v : vectors)
        texts.append(QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z));
    return texts.join(QLatin1Char(';'));
}

// name|type|location|overwrite|atStart atEnd first interval|zones|starts|ends|
// hasList parameters combined
QString DescribeEntry(const SOutputEntry &entry)
{
    // The last field joins the list flag, the parameters and the combined flag with blanks. An
    // entry without parameters therefore ends in "0  1", with two blanks around the empty list.
    return QStringList{entry.name,
                       QString::number(entry.type),
                       QString::number(entry.location),
                       QString::number(entry.overwrite),
                       QStringLiteral("%1 %2 %3 %4")
                           .arg(int(entry.atStart))
                           .arg(int(entry.atEnd))
                           .arg(entry.firstStep)
                           .arg(entry.interval),
                       entry.zoneNames.join(QLatin1Char(',')),
                       VectorsText(entry.start),
                       VectorsText(entry.end),
                       QStringLiteral("%1 %2 %3")
                           .arg(int(entry.hasParameterList))
                           .arg(entry.parameters.join(QLatin1Char(',')))
                           .arg(int(entry.isCombined))}
        .join(QLatin1Char('|'));
}

// A full declaration has six fields. Several rows reuse it as the entry that the lines after it
// attach to.
const QString kFull = QStringLiteral("#  p3d:global_c ; node ; do.overwrite ; x ; y ; 0:end:100");
// What kFull reads as: p3d is type 0, node is location 1, do.overwrite is 1, and 0:end:100 means
// not at the start, at the end, first step 0, interval 100.
const QString kFullText = QStringLiteral("global_c|0|1|1|0 1 0 100||||0  1");
} // namespace

// Tests that turn echo lines into output entries or log items and compare them as text, followed
// by one that loads a log item's table from disk. The names the readers may match come from init:
// two zones, one on each side of the import base, and a replaced list of log parameters.
class TestEchoOutputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outputEntries_data();
    void outputEntries();
    void logItems_data();
    void logItems();
    void logNamesStayInTheRunDirectory();
    void logFileLoaded();

private:
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    qint64 m_wingId = -1;
    // The log parameter names found by init. The list is reached through free functions and not
    // through the simulation, so it has to be put back by hand.
    QStringList m_previousNames;
};

void TestEchoOutputs::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{75});
    const qint64 oldId = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    dynamic_cast<CKelvoItem *>(m_simulation->GetItem(oldId, -1))->SetAnalyzeName(QStringLiteral("old"));
    // Makes the zone "old" the last item from before the import; the wing, created next, is the
    // one a name in the echo can match.
    m_simulation->SetImportBaseId(oldId);
    m_wingId = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    dynamic_cast<CKelvoItem *>(m_simulation->GetItem(m_wingId, -1))->SetAnalyzeName(QStringLiteral("wing"));
    // Must be read before the list is replaced, or cleanup would restore the test's own names.
    m_previousNames = GetLogParameterNames(2);
    // The names a log's items line may use in these tests. A name left out, such as cx, is skipped
    // by the reader.
    SetHelpList(HelpList_LogParameterNames, 2,
                {QStringLiteral("cl"), QStringLiteral("cd"), QStringLiteral("default")});
}

void TestEchoOutputs::cleanup()
{
    SetHelpList(HelpList_LogParameterNames, 2, m_previousNames);
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestEchoOutputs::outputEntries_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("no section") << QStringList() << QStringList();
    QTest::newRow("full declaration") << QStringList{kFull} << QStringList{kFullText};
    // Tabs, missing blanks and a stray hash before a field make no difference: the result equals
    // that of kFull.
    QTest::newRow("tabs and hashes")
        << QStringList{QStringLiteral("#\tp3d:global_c;\tnode;do.overwrite;#x;y;0:end:100")} << QStringList{kFullText};
    // A table marked horizontal is type 1 and cell is location 2. "start" alone sets atStart and
    // leaves the interval at 0.
    QTest::newRow("horizontal table")
        << QStringList{QStringLiteral("# table:global_c ; cell ; do ; x ; y ; horizontal ; start")}
        << QStringList{QStringLiteral("global_c|1|2|0|1 0 0 0||||0  1")};
    // A table that names no direction is read as vertical, type 2. "start:end:50" sets both flags,
    // and the unknown word "nothing" leaves overwrite at 0.
    QTest::newRow("vertical table")
        << QStringList{QStringLiteral("# table:t2 ; cell ; nothing ; x ; y ; start:end:50")}
        << QStringList{QStringLiteral("t2|2|2|0|1 1 0 50||||0  1")};
    // The pairs are regrouped by corner: i=1,97, j=1,41 and k=5,33 become start 1 1 5 and end 97
    // 41 33.
    QTest::newRow("zone line") << QStringList{kFull, QStringLiteral("#  zone:wing ; i=1,97 ; j=1,41 ; k=5,33")}
                               << QStringList{QStringLiteral("global_c|0|1|1|0 1 0 100|wing|1 1 5|97 41 33|0  1")};
    // The zone prefix is optional. Text that is no number, or nothing at all, reads as 0, and the
    // single number in k=5 serves as both start and end.
    QTest::newRow("zone without numbers") << QStringList{kFull, QStringLiteral("#  tail ; i=a ; j= ; k=5")}
                                          << QStringList{QStringLiteral("global_c|0|1|1|0 1 0 100|tail|0 0 5|0 0 5|0  1")};
    // The fn line continues the list begun by contain, adding p after rho and u. "separated"
    // clears the combined flag.
    QTest::newRow("parameters") << QStringList{kFull, QStringLiteral("#  contain:rho,u ; separated"),
                                               QStringLiteral("#  fn:p")}
                                << QStringList{QStringLiteral("global_c|0|1|1|0 1 0 100||||1 rho,u,p 0")};
    // Descriptions are matched as the echo writes them: their blanks stay.
    QTest::newRow("parameter descriptions with blanks")
        << QStringList{kFull, QStringLiteral("#     contain: Mach number, static  pressure ,q ; separated"),
                       QStringLiteral("#     fn: pressure coefficient ")}
        << QStringList{QStringLiteral(
               "global_c|0|1|1|0 1 0 100||||1 Mach number,static  pressure,q,pressure coefficient 0")};
    QTest::newRow("combined parameters") << QStringList{kFull, QStringLiteral("#  contain:rho")}
                                         << QStringList{QStringLiteral("global_c|0|1|1|0 1 0 100||||1 rho 1")};
    // Three fields are accepted as a declaration of type 0. 10:end:5 gives first step 10 and
    // interval 5.
    QTest::newRow("short declaration") << QStringList{QStringLiteral("#  surf ; node ; 10:end:5")}
                                       << QStringList{QStringLiteral("surf|0|1|0|0 1 10 5||||0  1")};
    // The same short line after a full declaration starts no second entry and leaves the first one
    // unchanged.
    QTest::newRow("three fields after a full declaration")
        << QStringList{kFull, QStringLiteral("#  surf ; node ; 10:end:5")} << QStringList{kFullText};
    // Zone and parameter lines need an entry to belong to; with none open they are dropped.
    QTest::newRow("lines before any declaration")
        << QStringList{QStringLiteral("#  zone:wing ; i=1,97 ; j=1,41 ; k=5,33"), QStringLiteral("#  fn:p")}
        << QStringList();
}

void TestEchoOutputs::outputEntries()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, entries);

    // An empty body stands for an echo without an output section, not for an empty section.
    m_simulation->SetEchoLines(body.isEmpty() ? QStringList{QStringLiteral("# nothing")} : OutSection(body));
    QStringList read;
    for (const SOutputEntry &entry : m_simulation->ReadOutputEntries())
        read.append(DescribeEntry(entry));
    QCOMPARE(read, entries);
}

void TestEchoOutputs::logItems_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("items");

    // The id of the wing, which follows from the order in which init creates its two zones. It is
    // written out because Qt Test runs the data function before init, so m_wingId can't be relied
    // on here.
    const QString wing = QString::number(2);
    // per.step reads as 1, global as subject -1, and wing as its item id.
    QTest::newRow("one log") << QStringList{QStringLiteral("#  log:forces ; per.step"),
                                            QStringLiteral("#  items: cl@global ; cd@wing")}
                             << QStringList{QStringLiteral("forces 1 -1:cl,%1:cd").arg(wing)};
    // cx is no known parameter, old is from before the import and nowhere matches no zone, so
    // those three pairs go. all.zones becomes -2 and all.forces -5.
    QTest::newRow("skipped subjects")
        << QStringList{QStringLiteral("#  log:forces ; per.iter"),
                       QStringLiteral("#  items: cx@global ; cd@old ; cd@nowhere ; cl@all.zones ; cl@all.forces")}
        << QStringList{QStringLiteral("forces 0 -2:cl,-5:cl")};
    // per.week is no known period, so "other" makes no item and the forces item stays open for the
    // next items line.
    QTest::newRow("unknown period attaches to the item before")
        << QStringList{QStringLiteral("#  log:forces ; per.cycle"), QStringLiteral("#  log:other ; per.week"),
                       QStringLiteral("#  items: cl@all.bodies")}
        << QStringList{QStringLiteral("forces 2 -3:cl")};
    // The p3d line closes the log, so the items line after it is lost. The described text ends in
    // a blank because the subject list is empty.
    QTest::newRow("another line ends the item")
        << QStringList{QStringLiteral("#  log:forces ; per.step"), QStringLiteral("#  p3d:x;node;do;a;b;start"),
                       QStringLiteral("#  items: cl@global")}
        << QStringList{QStringLiteral("forces 1 ")};
    QTest::newRow("items without a log") << QStringList{QStringLiteral("#  items: cl@global")} << QStringList();
    // The input file writes the default parameters without a scope.
    QTest::newRow("default parameters without a scope are global")
        << QStringList{QStringLiteral("#  log:forces ; per.step"),
                       QStringLiteral("#     items: default ; cl@wing ; cd@")}
        << QStringList{QStringLiteral("forces 1 -1:default,%1:cl").arg(wing)};
}

void TestEchoOutputs::logItems()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, items);

    m_simulation->SetEchoLines(OutSection(body));
    std::vector<std::unique_ptr<CLogItem>> read;
    m_simulation->ReadLogItems(QStringLiteral("/runs/a"), read);
    QStringList described;
    for (const std::unique_ptr<CLogItem> &item : read) {
        QStringList subjects;
        // Subject ids and parameters are parallel lists: entry n of one belongs to entry n of the
        // other.
        for (int n = 0; n < item->GetSubjectIds().size(); ++n)
            subjects.append(QStringLiteral("%1:%2").arg(item->GetSubjectIds().at(n)).arg(
                item->GetSubjectParameters().at(n)));
        // A missing LogEvery would read as 2, the same number that per.cycle gives.
        described.append(QStringLiteral("%1 %2 %3")
                             .arg(item->GetString(QStringLiteral("LogName"), QString()))
                             .arg(item->GetInt64(QStringLiteral("LogEvery"), 2))
                             .arg(subjects.join(QLatin1Char(','))));
        QCOMPARE(item->GetAnalyzeName(), item->GetString(QStringLiteral("LogName"), QString()));
        QCOMPARE(item->GetLogFileName(),
                 QStringLiteral("/runs/a/%1.log").arg(item->GetString(QStringLiteral("LogName"), QString())));
    }
    QCOMPARE(described, items);
}

// A log name becomes part of a file path, so a name holding a slash or a backslash makes no item
// at all.
void TestEchoOutputs::logNamesStayInTheRunDirectory()
{
    // The items line follows a refused log. Its subject must be dropped with that log and not kept
    // for forces, the one item that remains.
    m_simulation->SetEchoLines(OutSection({QStringLiteral("#  log:../../etc/passwd ; per.step"),
                                           QStringLiteral("#  items: cl@global"),
                                           QStringLiteral("#  log:sub\\name ; per.step"),
                                           QStringLiteral("#  log:forces ; per.step")}));
    std::vector<std::unique_ptr<CLogItem>> read;
    // The directory ends in a slash here and has none in logItems; both must give a path with a
    // single slash.
    m_simulation->ReadLogItems(QStringLiteral("/runs/a/"), read);
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(read.front()->GetLogFileName(), QStringLiteral("/runs/a/forces.log"));
    QVERIFY(read.front()->GetSubjectIds().isEmpty());
}

void TestEchoOutputs::logFileLoaded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CLogItem item;
    item.SetString(QStringLiteral("FileName"), dir.filePath(QStringLiteral("forces.log")), QString());
    // The file doesn't exist yet, so loading fails and the item stays without rows.
    QVERIFY(!item.LoadFile());
    QCOMPARE(item.GetLogRowCount(), 0);

    QFile file(dir.filePath(QStringLiteral("forces.log")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The headings are stacked over two lines and the second column has none.
    file.write("#! forces\n#  Lift\n#  coeff.\n#\n# ------- ----\n  1.0     a\n  2.0     b\n");
    // Closing writes out what QFile has buffered; the item opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    QVERIFY(item.LoadFile());
    QVERIFY(item.IsLogItem());
    // The stacked words of one column are joined with a blank. A column without a heading is named
    // by its number, counted from 1.
    QCOMPARE(item.GetLogColumnNames(), (QStringList{QStringLiteral("Lift coeff."), QStringLiteral("Column 2")}));
    QCOMPARE(item.GetLogRowCount(), 2);
    QCOMPARE(item.GetLogRows().at(1), (QStringList{QStringLiteral("2.0"), QStringLiteral("b")}));
    // The outer index is the row and the inner one the column: 2.0 is the first cell of the second
    // row, whose second cell is the text b.
    QCOMPARE(item.GetLogColumnValues().at(1).at(0), 2.0);
    QVERIFY(item.IsLogColumnNumeric(0));
    QVERIFY(!item.IsLogColumnNumeric(1));
    // The table has columns 0 and 1. An index outside them is answered with false, so callers
    // needn't check the range first.
    QVERIFY(!item.IsLogColumnNumeric(2));
    QVERIFY(!item.IsLogColumnNumeric(-1));

    // A file that no longer holds a table leaves the one read before.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage\n");
    file.close();
    QVERIFY(!item.LoadFile());
    QCOMPARE(item.GetLogRowCount(), 2);
}

QTEST_MAIN(TestEchoOutputs)
#include "tst_echooutputs.moc"
