// Forcings read back from the overlaps the solver echoed: which records make
// a forcing, the faces and ranges of its two sides, its method, Lmax and
// Logi, and the lines that are passed over.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/kelvoimport.h"
#include "modules/kelvo/items/forcing.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Records count only below this heading; the first row of the table has a complete record without
// it and expects no forcing.
const QString kOverlapsHeading = QStringLiteral("## Overlaps ##");
const QString kOverlapsEnd = QStringLiteral("#############");

QString OverlapVectorText(const IVector3D &v)
{
    return QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z);
}

// "method|zone,face,min,max|zone,face,min,max|lmax|logi"; a method key that
// is not stored reads as "-".
QString DescribeForcing(const CKelvoSimulation &simulation, const CForcing &forcing)
{
    QStringList fields;
    // The fallback -7 is not among the expected methods. It keeps a stored 0, the method of
    // "force.none", apart from a key that was never stored.
    const qint64 method = forcing.GetInt64(QStringLiteral("OverlapMethod"), -7);
    fields.append(method == -7 ? QStringLiteral("-") : QString::number(method));
    // Side 0 is the "Keeping" line and side 1 the "Removing" line, in that order in every expected
    // text.
    for (int side = 0; side < 2; ++side) {
        const auto *zone = dynamic_cast<const CKelvoItem *>(simulation.GetItem(forcing.GetZoneId(side), -1));
        fields.append(QStringLiteral("%1,%2,%3,%4")
                          .arg(zone ? zone->GetAnalyzeName() : QStringLiteral("?"))
                          .arg(forcing.GetZoneFace(side))
                          .arg(OverlapVectorText(forcing.GetZoneIJKMin(side)),
                               OverlapVectorText(forcing.GetZoneIJKMax(side))));
    }
    // A record without lmax and n lines reads back as 999999 and 0, the tail of kSeekAB.
    fields.append(QString::number(forcing.GetLmax()));
    fields.append(QString::number(forcing.GetLogi()));
    return fields.join(QLatin1Char('|'));
}

// Wraps a table row's lines so that they form a closed section, with one line before the heading
// and one after the end marker.
QStringList OverlapSection(const QStringList &body)
{
    return QStringList{QStringLiteral("# Execution H-hour: 1"), kOverlapsHeading} + body +
           QStringList{kOverlapsEnd, QStringLiteral("# after the section")};
}

const QString kSeek = QStringLiteral("# Overlap Algorithm: force.seek");
const QString kKeepA = QStringLiteral("#  Keeping: imin ; j=1,41 ; k=1,21 ; A");
const QString kRemoveB = QStringLiteral("#  Removing : jmax ; i=1,10 ; k=1,5 ; B");
// The echo gives ranges for two directions, and the third follows from the face and the zone's
// size. A keeps imin, so i is 1 at both ends: "1 1 1" to "1 41 21". B has 57 points in j and gives
// up jmax, so j is 57 at both ends: "1 57 1" to "10 57 5".
const QString kSeekAB = QStringLiteral("3|A,0,1 1 1,1 41 21|B,3,1 57 1,10 57 5|999999|0");
} // namespace

// init runs before every table row, so each echo is read into a new simulation with the same three
// zones and no forcing left from the row before.
class TestEchoForcings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void overlaps_data();
    void overlaps();
    void runsAsImportStep();

private:
    // Gives the new zone's id, or -1 if the created item is not a CKelvoItem.
    qint64 AddZone(const QString &name, const IVector3D &dims);

    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoForcings::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{71});
    // "C" existed before the import; "A" and "B" are the import's.
    m_simulation->SetImportBaseId(AddZone(QStringLiteral("C"), IVector3D(10, 41, 21)));
    // A has the same size as C, so a range that fits A fits C too. The row that names C is then
    // refused for the zone's age and not for its range.
    AddZone(QStringLiteral("A"), IVector3D(10, 41, 21));
    AddZone(QStringLiteral("B"), IVector3D(10, 57, 5));
}

void TestEchoForcings::cleanup()
{
    // Goes in the reverse order of init: m_shown was given the simulation and must let go of it
    // before the environment ends.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

qint64 TestEchoForcings::AddZone(const QString &name, const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(id, -1));
    if (!zone)
        return -1;
    // The size is needed before any echo is read, because the max faces and the upper limits of
    // the ranges come from it.
    zone->SetDimensions(dims);
    zone->SetAnalyzeName(name);
    return id;
}

void TestEchoForcings::overlaps_data()
{
    QTest::addColumn<QStringList>("echo");
    QTest::addColumn<QStringList>("forcings");

    QTest::newRow("no section") << QStringList{QStringLiteral("# Execution H-hour: 1"), kSeek, kKeepA, kRemoveB}
                                << QStringList();
    QTest::newRow("seek between A and B") << OverlapSection({kSeek, kKeepA, kRemoveB}) << QStringList{kSeekAB};
    // A side needs an open record. The algorithm line at the end opens one, but no sides follow
    // it.
    QTest::newRow("sides before the first algorithm line")
        << OverlapSection({kKeepA, kRemoveB, kSeek}) << QStringList();
    // The method must follow the colon after exactly one blank: none here and two in the next row
    // both make it unknown.
    QTest::newRow("no blank after the colon")
        << OverlapSection({QStringLiteral("# Overlap Algorithm:force.seek"), kKeepA, kRemoveB}) << QStringList();
    QTest::newRow("two blanks after the colon")
        << OverlapSection({QStringLiteral("# Overlap Algorithm:  force.seek"), kKeepA, kRemoveB}) << QStringList();
    // The sides after an unknown method are valid but must not be added to a forcing without one.
    QTest::newRow("unknown method blanks the record")
        << OverlapSection({QStringLiteral("# Overlap Algorithm: force.guess"), kKeepA, kRemoveB}) << QStringList();
    QTest::newRow("only keeping") << OverlapSection({kSeek, kKeepA}) << QStringList();
    // Each algorithm line starts afresh, so the first record has only a keeping side, the second
    // only a removing side, and neither is complete.
    QTest::newRow("keeping forgotten at the next record")
        << OverlapSection({kSeek, kKeepA, kSeek, kRemoveB}) << QStringList();
    // The second line replaces face and ranges together: kmax on A puts k at 21, which gives "2 4
    // 21" to "3 5 21".
    QTest::newRow("the later keeping line wins")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Keeping: kmax ; i=2,3 ; j=4,5 ; A"), kRemoveB})
        << QStringList{QStringLiteral("3|A,5,2 4 21,3 5 21|B,3,1 57 1,10 57 5|999999|0")};
    // 0 is accepted at both ends of a range. Face imax puts i at 10, so the side runs from "10 0
    // 0" to "10 41 0".
    QTest::newRow("lower bound 0")
        << OverlapSection({kSeek, QStringLiteral("#  Keeping: imax ; j=0,41 ; k=0,0 ; A"), kRemoveB})
        << QStringList{QStringLiteral("3|A,1,10 0 0,10 41 0|B,3,1 57 1,10 57 5|999999|0")};
    QTest::newRow("lower above upper")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : jmax ; i=5,4 ; k=1,5 ; B")})
        << QStringList();
    // B has 5 points in k, so 6 is refused; the side is not shortened to fit.
    QTest::newRow("upper past the points")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : jmax ; i=1,10 ; k=1,6 ; B")})
        << QStringList();
    QTest::newRow("one number")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : jmax ; i=1 ; k=1,5 ; B")})
        << QStringList();
    // A range has exactly two numbers. The extra one is not ignored, just as a single one is not
    // used for both ends.
    QTest::newRow("three numbers")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : jmax ; i=1,2,3 ; k=1,5 ; B")})
        << QStringList();
    QTest::newRow("five parts") << OverlapSection({kSeek, kKeepA,
                                                   QStringLiteral("#  Removing : jmax ; i=1,2 ; k=1,5 ; B ; x")})
                                << QStringList();
    QTest::newRow("unknown face")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : lmax ; i=1,2 ; k=1,5 ; B")})
        << QStringList();
    // Names are looked up only among the import's own zones; a zone that was already there must
    // not be tied to an echoed overlap.
    QTest::newRow("zone from before the import")
        << OverlapSection({kSeek, kKeepA, QStringLiteral("#  Removing : imin ; j=1,2 ; k=1,5 ; C")})
        << QStringList();
    // The forcing is made although its method reads as "-", so a missing method key does not mean
    // that the record was refused.
    QTest::newRow("project leaves the method unstored")
        << OverlapSection({QStringLiteral("# Overlap Algorithm: force.project"), kKeepA, kRemoveB})
        << QStringList{QStringLiteral("-|A,0,1 1 1,1 41 21|B,3,1 57 1,10 57 5|999999|0")};
    QTest::newRow("none stores 0") << OverlapSection({QStringLiteral("# Overlap Algorithm: force.none"), kKeepA,
                                                      kRemoveB})
                                   << QStringList{QStringLiteral("0|A,0,1 1 1,1 41 21|B,3,1 57 1,10 57 5|999999|0")};
    // A record is completed by the next algorithm line or by the end of the section. The second
    // one needs the latter, or it would be lost. Its faces are kmin of B, with k at 1, and imax of
    // A, with i at 10.
    QTest::newRow("two records, the last completed at the end")
        << OverlapSection({kSeek, kKeepA, kRemoveB, QStringLiteral("# Overlap Algorithm: force.overlap"),
                           QStringLiteral("#  Keeping: kmin ; i=1,2 ; j=3,4 ; B"),
                           QStringLiteral("#  Removing : imax ; j=1,41 ; k=1,21 ; A")})
        << QStringList{kSeekAB, QStringLiteral("1|B,4,1 3 1,2 4 1|A,1,10 1 1,10 41 21|999999|0")};
    QTest::newRow("tabs") << OverlapSection({QStringLiteral("# Overlap Algorithm: force.seek\t"),
                                             QStringLiteral("#\tKeeping:\timin\t;\tj=1,41 ; k=1,21 ; A"),
                                             QStringLiteral("#\tRemoving\t:\tjmax ;\ti=1,10 ; k=1,5 ; B")})
                          << QStringList{kSeekAB};
    QTest::newRow("lmax and n after their keyword")
        << OverlapSection({kSeek, kKeepA, kRemoveB, QStringLiteral("#   overlap lmax = 0.25"),
                           QStringLiteral("#   interpolation n = 3")})
        << QStringList{QStringLiteral("3|A,0,1 1 1,1 41 21|B,3,1 57 1,10 57 5|0.25|3")};
    // The number parses but is not accepted, so Logi keeps its 0; the forcing itself is still
    // made.
    QTest::newRow("n of 100000 ignored")
        << OverlapSection({kSeek, kKeepA, kRemoveB, QStringLiteral("#   interpolation n = 100000")})
        << QStringList{kSeekAB};
    QTest::newRow("values that do not parse")
        << OverlapSection({kSeek, kKeepA, kRemoveB, QStringLiteral("#   overlap lmax = big"),
                           QStringLiteral("#   interpolation n = 2.5")})
        << QStringList{kSeekAB};
    // The first record has values but no sides. Its 0.25 and 3 must not reach the second, which
    // reads back as 999999 and 0.
    QTest::newRow("lmax and n of the previous record dropped")
        << OverlapSection({kSeek, QStringLiteral("#   overlap lmax = 0.25"), QStringLiteral("#   interpolation n = 3"),
                           kSeek, kKeepA, kRemoveB})
        << QStringList{kSeekAB};
}

void TestEchoForcings::overlaps()
{
    QFETCH(QStringList, echo);
    QFETCH(QStringList, forcings);

    m_simulation->SetEchoLines(echo);
    // Refused records are passed over, so the reader returns true for them as well, and only the
    // forcings found below tell the rows apart.
    QVERIFY(m_simulation->ReadOverlaps());

    QStringList made;
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind)) {
        auto *forcing = dynamic_cast<CForcing *>(item);
        // Ends the test on an item of another class before it is dereferenced in the next line.
        QVERIFY(forcing);
        made.append(DescribeForcing(*m_simulation, *forcing));
    }
    // The order counts too: the row with two records expects them in the order of the echo.
    QCOMPARE(made, forcings);
}

void TestEchoForcings::runsAsImportStep()
{
    m_simulation->SetEchoLines(OverlapSection({kSeek, kKeepA, kRemoveB}));
    // Goes through the import's step table in place of a direct call. The content of the forcing
    // is covered by the rows above, so one forcing is enough to show that the step reaches
    // ReadOverlaps.
    QVERIFY(KelvoImportReaders::Run(EKelvoImportStep::Overlaps, *m_simulation, SKelvoImportContext()));
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind).size(), 1);
}

QTEST_MAIN(TestEchoForcings)
#include "tst_echoforcings.moc"
