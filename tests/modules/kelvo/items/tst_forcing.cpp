// Forcings: the "-chimera" lines for whole and cropped zones, handedness,
// Logi and Lmax; the side editing operations; the upkeep when zones change,
// mirror or go; the display state per view; and the selectable's boxes.

#include "../kelvofixture.h"

#include "drawables/surfacedrawable.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QtTest>

#include <limits>

namespace
{
using namespace KelvoFixture;

// Both viewers show the simulation from init on, so a test can tell a change that reaches every
// view from one that reaches a single view.
const qint64 kForcingViewer = 61;
const qint64 kSecondForcingViewer = 62;

// QVector::value gives 0 past the end, so a list that is too short yields zeros instead of an
// assertion. A range is six numbers, with its minimum at 0 and its maximum at 3.
IVector3D ForcingTriple(const QVector<qint64> &v, int at)
{
    return IVector3D(v.value(at), v.value(at + 1), v.value(at + 2));
}

// Viewer -1 collects the selectables of all viewers, which suggestResetsMask relies on. The
// pointers are borrowed from the document host and must not be deleted.
QList<CKelvoForcingSelectable *> ForcingSelectablesIn(qint64 viewer, const CItem &forcing)
{
    QList<CKelvoForcingSelectable *> found;
    for (ISelectable *s :
         DocumentHost::Get()->GetSelectablesOfSubItem(viewer, forcing.GetSimulationId(), forcing.GetItemId(), -1)) {
        if (auto *f = dynamic_cast<CKelvoForcingSelectable *>(s))
            found.append(f);
    }
    return found;
}

// The selectable's side as (zone, face, min, max) for one comparison.
QVector<qint64> SelectableSide(const CKelvoForcingSelectable &s, int side)
{
    // The order of the numbers has to match ForcingSide, because the tests compare the two lists
    // directly.
    const IVector3D a = s.GetIJKMin(side);
    const IVector3D b = s.GetIJKMax(side);
    return {s.GetZoneId(side), s.GetFace(side), a.x, a.y, a.z, b.x, b.y, b.z};
}

// This reads the same eight numbers from the forcing's own record, so a mismatch with
// SelectableSide shows a selectable that has fallen behind.
QVector<qint64> ForcingSide(const CForcing &f, int side)
{
    const IVector3D a = f.GetZoneIJKMin(side);
    const IVector3D b = f.GetZoneIJKMax(side);
    return {f.GetZoneId(side), f.GetZoneFace(side), a.x, a.y, a.z, b.x, b.y, b.z};
}

// The count is written as given and need not match the number of states, which lets
// displayStateRefused build contradicting input. QDataStream puts each array's length in front of
// its bytes.
QByteArray ForcingStateBytes(qint32 count, const QList<QByteArray> &states)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    for (const QByteArray &state : states)
        out << state;
    return bytes;
}
} // namespace

// The tests share one simulation shown in two viewers, rebuilt for each test function and data
// row. They build zones and forcings through the helpers below, then compare the written text, the
// forcing's record and its selectables in each viewer.
class TestForcing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void nothingWritten_data();
    void nothingWritten();
    void withoutSimulation();
    void faceOutsideTable();
    void croppedZones_data();
    void croppedZones();

    void setZoneWithSameZone();
    void setZoneKeepFace();
    void swapZones();
    void selectablesFollowEdits();

    void dependedItems();
    void destructionForgetsZones();
    void deletingAZone();
    void offsetItemIds();
    void offsetOverflowChangesNothing();
    void mirrorZoneAxis();
    void gridConvertReachesForcings();
    void clampIndexRanges();

    void oneSelectablePerViewer();
    void suggestResetsMask();
    void displayStateRoundTrip();
    void displayStateRefused_data();
    void displayStateRefused();
    void jsonRoundTrip();
    void noViewer();

    void selectableBox_data();
    void selectableBox();
    void selectableSameZoneChangesNothing();
    void selectableTexts();
    void selectableCopy();

private:
    CZone *MakeZone(const QString &name, const IVector3D &dims);
    CForcing *MakeForcing();
    CForcing *MakeForcingBetween(CZone *zone0, qint64 face0, CZone *zone1, qint64 face1);
    QString Write(CForcing *forcing, bool *result, const QVector<qint64> &excluded = {});

    std::unique_ptr<CEnvironment> m_environment;
    // The fixture never deletes this pointer itself; init hands the simulation to m_shown, and the
    // pointer is only good while m_shown lives.
    CTestKelvoSimulation *m_simulation = nullptr;
    // Declared last, so that it is also destroyed first should the members go without cleanup.
    std::unique_ptr<CShown> m_shown;
};

// The environment has to stand before the simulation is made, and the simulation before it is
// shown in the two viewers.
void TestForcing::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kForcingViewer, kSecondForcingViewer});
}

// The order of init is undone from the end: the shown simulation goes while its environment still
// exists. The raw pointer is cleared so that nothing can use it between two tests.
void TestForcing::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// The simulation creates the item and hands back an id, through which the zone is looked up. The
// result is null if that item is not a CZone, which the tests check with QVERIFY.
CZone *TestForcing::MakeZone(const QString &name, const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        zone->SetDimensions(dims);
    }
    return zone;
}

// The new forcing has no zone on either side; tests that need zones set them afterwards.
CForcing *TestForcing::MakeForcing()
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kForcingKind, -1, false, -1, -1, 0);
    return dynamic_cast<CForcing *>(m_simulation->GetItem(id, -1));
}

// Each side gets its whole zone as range, from (1, 1, 1) to the zone's dimensions. A test that
// needs a smaller range sets it afterwards with SetZoneRange.
CForcing *TestForcing::MakeForcingBetween(CZone *zone0, qint64 face0, CZone *zone1, qint64 face1)
{
    CForcing *forcing = MakeForcing();
    if (!forcing)
        return nullptr;
    forcing->SetZone(0, zone0->GetItemId(), face0, IVector3D(1, 1, 1), zone0->GetDimensions());
    forcing->SetZone(1, zone1->GetItemId(), face1, IVector3D(1, 1, 1), zone1->GetDimensions());
    return forcing;
}

// The text is returned and the method's own result goes out through the pointer, because the two
// are independent: an empty text can come with true or with false.
QString TestForcing::Write(CForcing *forcing, bool *result, const QVector<qint64> &excluded)
{
    QString text;
    QTextStream out(&text);
    *result = forcing->WriteInputSection(out, excluded);
    // QTextStream buffers its output, so the string is complete only after the flush.
    out.flush();
    return text;
}

// ------------------------------------------------------------ lines

void TestForcing::lines_data()
{
    // The rows use face numbers 0 for imin, 1 for imax, 2 for jmin, 4 for kmin and 5 for kmax.
    // Each row changes side 0 and keeps side 1 on the whole kmax face of B.
    QTest::addColumn<QVector<qint64>>("dims0");
    QTest::addColumn<qint64>("face0");
    QTest::addColumn<QVector<qint64>>("range0");
    QTest::addColumn<bool>("rightHanded0");
    QTest::addColumn<QVector<qint64>>("dims1");
    QTest::addColumn<qint64>("face1");
    QTest::addColumn<qint64>("logi");
    QTest::addColumn<qint64>("method");
    QTest::addColumn<double>("lmax");
    QTest::addColumn<QString>("line");

    const QVector<qint64> plate = {41, 30, 2};
    const QVector<qint64> whole = {1, 1, 1, 41, 30, 2};
    // With this value the line carries no lmax entry, as in every row but the one for Lmax.
    const double unset = CForcing::kLmaxUnset;
    // A range that covers the whole face is not written out. The spaces left by the empty entries
    // stay in the line and are compared exactly.
    QTest::newRow("whole faces") << plate << qint64(4) << whole << true << plate << qint64(5) << qint64(0)
                                 << qint64(1) << unset << "-chimera force.overlap A kmin  B kmax   \n";
    // Only an index that is cut short is named: i runs from 5 to 20 of 41, while j covers all of
    // its 30 planes and is left out.
    QTest::newRow("i 5-20") << plate << qint64(4) << QVector<qint64>{5, 1, 1, 20, 30, 2} << true << plate
                            << qint64(5) << qint64(0) << qint64(1) << unset
                            << "-chimera force.overlap A kmin i = 5,20 B kmax   \n";
    QTest::newRow("i and j") << plate << qint64(4) << QVector<qint64>{5, 3, 1, 20, 9, 2} << true << plate
                             << qint64(5) << qint64(0) << qint64(2) << unset
                             << "-chimera force.project A kmin i = 5,20, j = 3,9 B kmax   \n";
    // The two indices in the face are named in cyclic order, so a j face gives k before i, where a
    // k face gives i before j. The j range is not written, since the face word already fixes it.
    QTest::newRow("jmin names k before i") << QVector<qint64>{41, 30, 12} << qint64(2)
                                           << QVector<qint64>{2, 1, 3, 7, 30, 4} << true << plate << qint64(5)
                                           << qint64(0) << qint64(3) << unset
                                           << "-chimera force.seek A jmin k = 3,4, i = 2,7 B kmax   \n";
    // In a left-handed zone the i axis is written reversed, so the forcing's imin face goes out as
    // imax, and the next row shows the opposite case.
    QTest::newRow("left-handed imin") << plate << qint64(0) << whole << false << plate << qint64(5) << qint64(0)
                                      << qint64(1) << unset << "-chimera force.overlap A imax  B kmax   \n";
    QTest::newRow("left-handed imax") << plate << qint64(1) << whole << false << plate << qint64(5) << qint64(0)
                                      << qint64(1) << unset << "-chimera force.overlap A imin  B kmax   \n";
    // The reversal maps an index i to 41 + 1 - i. The range 1 to 10 thus becomes 32 to 41, with
    // its ends exchanged so that the smaller comes first; the k face keeps its word.
    QTest::newRow("left-handed i 1-10") << plate << qint64(4) << QVector<qint64>{1, 1, 1, 10, 30, 2} << false
                                        << plate << qint64(5) << qint64(0) << qint64(1) << unset
                                        << "-chimera force.overlap A kmin i = 32,41 B kmax   \n";
    // Logi is limited by the zones' depth across the face: 10 is asked for, both zones have 5
    // planes in k, and 5 is written.
    QTest::newRow("logi above the depth") << QVector<qint64>{41, 30, 5} << qint64(4)
                                          << QVector<qint64>{1, 1, 1, 41, 30, 5} << true
                                          << QVector<qint64>{41, 30, 5} << qint64(5) << qint64(10) << qint64(1)
                                          << unset << "-chimera force.overlap A kmin  B kmax   logi = 5 \n";
    // A Logi of 3 fits into both depths, 5 and 9, and is written unchanged.
    QTest::newRow("logi below the depth") << QVector<qint64>{41, 30, 5} << qint64(4)
                                          << QVector<qint64>{1, 1, 1, 41, 30, 5} << true
                                          << QVector<qint64>{41, 30, 9} << qint64(5) << qint64(3) << qint64(1)
                                          << unset << "-chimera force.overlap A kmin  B kmax   logi = 3 \n";
    // Without a method the keyword is the plain "forcing", and a Logi above 0 is enough to have
    // the line written. With Logi 0 as well there is no line, as nothingWritten shows.
    QTest::newRow("logi with method none") << plate << qint64(4) << whole << true << plate << qint64(5)
                                           << qint64(1) << qint64(0) << unset
                                           << "-chimera forcing A kmin  B kmax   logi = 1 \n";
    // The value goes out with six significant digits, so 0.000123456789 is rounded to 0.000123457.
    QTest::newRow("lmax") << plate << qint64(4) << whole << true << plate << qint64(5) << qint64(0) << qint64(1)
                          << 0.000123456789 << "-chimera force.overlap A kmin  B kmax    lmax = 0.000123457\n";
    // A range of one plane is written with both ends equal, here 41,41; it must not be taken for
    // an empty range or for the whole face.
    QTest::newRow("range on the last i plane") << plate << qint64(4) << QVector<qint64>{41, 1, 1, 41, 30, 2} << true
                                               << plate << qint64(5) << qint64(0) << qint64(1) << unset
                                               << "-chimera force.overlap A kmin i = 41,41 B kmax   \n";
    // Both indices are cut here, and j shrinks to the single plane 1. That it starts at the zone's
    // first plane must not make it count as whole.
    QTest::newRow("range on the first j plane") << plate << qint64(4) << QVector<qint64>{3, 1, 1, 9, 1, 2} << true
                                                << plate << qint64(5) << qint64(0) << qint64(1) << unset
                                                << "-chimera force.overlap A kmin i = 3,9, j = 1,1 B kmax   \n";
}

void TestForcing::lines()
{
    QFETCH(QVector<qint64>, dims0);
    QFETCH(qint64, face0);
    QFETCH(QVector<qint64>, range0);
    QFETCH(bool, rightHanded0);
    QFETCH(QVector<qint64>, dims1);
    QFETCH(qint64, face1);
    QFETCH(qint64, logi);
    QFETCH(qint64, method);
    QFETCH(double, lmax);
    QFETCH(QString, line);

    CZone *a = MakeZone(QStringLiteral("A"), ForcingTriple(dims0, 0));
    CZone *b = MakeZone(QStringLiteral("B"), ForcingTriple(dims1, 0));
    QVERIFY(a && b);
    // Handedness is set on zone A only, so the reversed indices and face words can show up on the
    // first side alone.
    a->SetBool(QStringLiteral("Grid.IsRHS"), rightHanded0, true);
    CForcing *forcing = MakeForcingBetween(a, face0, b, face1);
    QVERIFY(forcing);
    // This replaces the whole-zone range that MakeForcingBetween has set; the face stays as it
    // was.
    forcing->SetZoneRange(0, ForcingTriple(range0, 0), ForcingTriple(range0, 3));
    forcing->SetLogi(logi);
    forcing->SetOverlapMethod(method);
    forcing->SetLmax(lmax);

    // Starting from false, the check below can only pass if the write itself reports true.
    bool result = false;
    QCOMPARE(Write(forcing, &result), line);
    QVERIFY(result);
}

// The text is empty in each row; what differs is the result. Having nothing to write still counts
// as success, while a side on an excluded zone gives false.
void TestForcing::nothingWritten_data()
{
    QTest::addColumn<bool>("secondZone");
    QTest::addColumn<qint64>("logi");
    QTest::addColumn<qint64>("method");
    QTest::addColumn<bool>("excludeSecond");
    QTest::addColumn<bool>("result");

    QTest::newRow("logi 0 and method none") << true << qint64(0) << qint64(0) << false << true;
    // Logi and method would both ask for a line here, so the missing zone alone has to suppress
    // it.
    QTest::newRow("side without a zone") << false << qint64(3) << qint64(1) << false << true;
    QTest::newRow("side on an excluded zone") << true << qint64(3) << qint64(1) << true << false;
    // A method number without a keyword gives no line even though Logi is 3, and the write still
    // reports true.
    QTest::newRow("method outside the table") << true << qint64(3) << qint64(9) << false << true;
}

void TestForcing::nothingWritten()
{
    QFETCH(bool, secondZone);
    QFETCH(qint64, logi);
    QFETCH(qint64, method);
    QFETCH(bool, excludeSecond);
    QFETCH(bool, result);

    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(5, 5, 5));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(5, 5, 5));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && b && forcing);
    // Only side 0 always gets a zone; side 1 stays without one unless the row asks for it.
    forcing->SetZoneKeepFace(0, a->GetItemId());
    if (secondZone)
        forcing->SetZoneKeepFace(1, b->GetItemId());
    forcing->SetLogi(logi);
    forcing->SetOverlapMethod(method);

    // The flag starts as the opposite of what is expected, so a write that leaves it untouched
    // fails the test.
    bool written = !result;
    const QVector<qint64> excluded = excludeSecond ? QVector<qint64>{b->GetItemId()} : QVector<qint64>{};
    QCOMPARE(Write(forcing, &written, excluded), QString());
    QCOMPARE(written, result);
}

// The forcing lives on the stack and belongs to no simulation, so it has nowhere to look up zones.
// The method is set so that a missing method cannot be the reason for the empty text.
void TestForcing::withoutSimulation()
{
    CForcing forcing;
    forcing.SetOverlapMethod(1);
    bool result = true;
    QCOMPARE(Write(&forcing, &result), QString());
    QVERIFY(!result);
}

// Face 6 is one past the highest face, 5, and is put straight into the record. Unlike a method
// outside its table, it makes the write report false.
void TestForcing::faceOutsideTable()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(5, 5, 5));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(5, 5, 5));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    // A face from an edited file names no face word: nothing is written.
    forcing->SetInt64(QStringLiteral("Zone.1.Face"), 6, 4);
    bool result = true;
    QCOMPARE(Write(forcing, &result), QString());
    QVERIFY(!result);
}

void TestForcing::croppedZones_data()
{
    QTest::addColumn<QVector<qint64>>("crops0");
    QTest::addColumn<QVector<qint64>>("crops1");
    QTest::addColumn<qint64>("face0");
    QTest::addColumn<QVector<qint64>>("range0");
    QTest::addColumn<QString>("lines");

    // Zone A is 41 x 30 x 9, zone B 41 x 30 x 2; each crop is six numbers,
    // neighbours share their cut plane.
    const QVector<qint64> iThirds = {1, 1, 1, 14, 30, 9, 14, 1, 1, 28, 30, 9, 28, 1, 1, 41, 30, 9};
    // Two crops in k that share plane 5, so the kmin face lies in the first only and the kmax face
    // in the second only.
    const QVector<qint64> kHalves = {1, 1, 1, 41, 30, 5, 1, 1, 5, 41, 30, 9};
    // Two crops in i that share plane 20; the kmax face of B reaches into both.
    const QVector<qint64> bHalves = {1, 1, 1, 20, 30, 2, 20, 1, 1, 41, 30, 2};
    const QVector<qint64> whole = {1, 1, 1, 41, 30, 9};
    // Each crop is written as a zone of its own with its number as suffix. The range covers each
    // of them completely, so no index is named.
    QTest::newRow("three crops") << iThirds << QVector<qint64>{} << qint64(4) << whole
                                 << "-chimera force.overlap A_Crop1 kmin  B kmax   \n"
                                    "-chimera force.overlap A_Crop2 kmin  B kmax   \n"
                                    "-chimera force.overlap A_Crop3 kmin  B kmax   \n";
    // Indices are counted from the crop's own first plane. The first crop holds 5 to 14; the
    // second starts at 14, so 14 to 20 become 1 to 7. The third starts at 28 and is not met.
    QTest::newRow("i 5-20 meets two crops") << iThirds << QVector<qint64>{} << qint64(4)
                                            << QVector<qint64>{5, 1, 1, 20, 30, 9}
                                            << "-chimera force.overlap A_Crop1 kmin i = 5,14 B kmax   \n"
                                               "-chimera force.overlap A_Crop2 kmin i = 1,7 B kmax   \n";
    // The third crop starts at plane 28, so plane 41 of the zone is its plane 41 - 28 + 1 = 14.
    QTest::newRow("i plane on the last crop's end") << iThirds << QVector<qint64>{} << qint64(4)
                                                    << QVector<qint64>{41, 1, 1, 41, 30, 9}
                                                    << "-chimera force.overlap A_Crop3 kmin i = 14,14 B kmax   \n";
    // Plane 14 belongs to both neighbours, so it is written twice: as the last plane of the first
    // crop and as plane 1 of the second.
    QTest::newRow("i plane on a shared cut") << iThirds << QVector<qint64>{} << qint64(4)
                                             << QVector<qint64>{14, 1, 1, 14, 30, 9}
                                             << "-chimera force.overlap A_Crop1 kmin i = 14,14 B kmax   \n"
                                                "-chimera force.overlap A_Crop2 kmin i = 1,1 B kmax   \n";
    // A single crop that equals the zone counts as no crop, so the name gets no suffix.
    QTest::newRow("one crop is the whole zone") << QVector<qint64>{1, 1, 1, 41, 30, 9} << QVector<qint64>{}
                                                << qint64(4) << whole
                                                << "-chimera force.overlap A kmin  B kmax   \n";
    // The kmax face lies at k = 9, which only the crop from 5 to 9 contains; the first crop ends
    // at its cut plane and gives no line.
    QTest::newRow("kmax lies in the second crop") << kHalves << QVector<qint64>{} << qint64(5) << whole
                                                  << "-chimera force.overlap A_Crop2 kmax  B kmax   \n";
    // Each crop met on side 0 is paired with each crop met on side 1. One crop of A at kmin and
    // two of B at kmax give two lines.
    QTest::newRow("both cropped") << kHalves << bHalves << qint64(4) << whole
                                  << "-chimera force.overlap A_Crop1 kmin  B_Crop1 kmax   \n"
                                     "-chimera force.overlap A_Crop1 kmin  B_Crop2 kmax   \n";
}

void TestForcing::croppedZones()
{
    QFETCH(QVector<qint64>, crops0);
    QFETCH(QVector<qint64>, crops1);
    QFETCH(qint64, face0);
    QFETCH(QVector<qint64>, range0);
    QFETCH(QString, lines);

    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(41, 30, 9));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(41, 30, 2));
    QVERIFY(a && b);
    // The list is cut into boxes of six numbers, minimum before maximum. An empty list passes
    // empty vectors to SetCrops, which is expected to succeed and leave the zone uncropped.
    const auto crop = [](CZone *zone, const QVector<qint64> &boxes) {
        QVector<IVector3D> minima;
        QVector<IVector3D> maxima;
        for (int at = 0; at + 6 <= boxes.size(); at += 6) {
            minima.append(ForcingTriple(boxes, at));
            maxima.append(ForcingTriple(boxes, at + 3));
        }
        return zone->SetCrops(minima, maxima, QVector<qint64>(minima.size(), -1));
    };
    QVERIFY(crop(a, crops0));
    QVERIFY(crop(b, crops1));
    CForcing *forcing = MakeForcingBetween(a, face0, b, 5);
    QVERIFY(forcing);
    // The range is given in the indices of the whole zone; turning it into crop indices is left to
    // the write.
    forcing->SetZoneRange(0, ForcingTriple(range0, 0), ForcingTriple(range0, 3));
    forcing->SetOverlapMethod(1);

    bool result = false;
    QCOMPARE(Write(forcing, &result), lines);
    QVERIFY(result);
}

// ------------------------------------------------------------ editing

void TestForcing::setZoneWithSameZone()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && forcing);
    forcing->SetZone(0, a->GetItemId(), 1, IVector3D(2, 2, 2), IVector3D(3, 4, 5));
    // A second call with the zone already on that side changes nothing, so the first face and
    // range remain. To change those on the same zone, use SetZoneFace and SetZoneRange.
    forcing->SetZone(0, a->GetItemId(), 5, IVector3D(1, 1, 1), IVector3D(9, 8, 7));
    QCOMPARE(ForcingSide(*forcing, 0), (QVector<qint64>{a->GetItemId(), 1, 2, 2, 2, 3, 4, 5}));
}

void TestForcing::setZoneKeepFace()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && b && forcing);
    forcing->SetZone(1, a->GetItemId(), 3, IVector3D(2, 2, 2), IVector3D(3, 4, 5));
    forcing->SetZoneKeepFace(1, b->GetItemId());
    // The new zone brings its whole range, (1, 1, 1) to (4, 5, 6), because the old one need not
    // fit it, while face 3 is kept.
    QCOMPARE(ForcingSide(*forcing, 1), (QVector<qint64>{b->GetItemId(), 3, 1, 1, 1, 4, 5, 6}));
    // No zone brings the corner only; the face still stays.
    forcing->SetZoneKeepFace(1, -1);
    QCOMPARE(ForcingSide(*forcing, 1), (QVector<qint64>{-1, 3, 1, 1, 1, 1, 1, 1}));
}

void TestForcing::swapZones()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && b && forcing);
    forcing->SetZone(0, a->GetItemId(), 1, IVector3D(2, 2, 2), IVector3D(3, 4, 5));
    forcing->SetZone(1, b->GetItemId(), 4, IVector3D(1, 2, 1), IVector3D(4, 5, 1));
    forcing->SetLogi(3);
    forcing->SetLmax(0.5);
    forcing->SetOverlapMethod(3);
    forcing->CreateSelectables(-1);
    // Both sides are copied before the swap, since afterwards the record no longer holds the old
    // order to compare with.
    const QVector<qint64> side0 = ForcingSide(*forcing, 0);
    const QVector<qint64> side1 = ForcingSide(*forcing, 1);

    forcing->SwapZones();
    QCOMPARE(ForcingSide(*forcing, 0), side1);
    QCOMPARE(ForcingSide(*forcing, 1), side0);
    // Logi, Lmax and the method belong to the forcing and not to a side, so the swap leaves them
    // alone.
    QCOMPARE(forcing->GetLogi(), qint64(3));
    QCOMPARE(forcing->GetLmax(), 0.5);
    QCOMPARE(forcing->GetOverlapMethod(), qint64(3));
    for (qint64 viewer : {kForcingViewer, kSecondForcingViewer}) {
        const QList<CKelvoForcingSelectable *> found = ForcingSelectablesIn(viewer, *forcing);
        QCOMPARE(found.size(), 1);
        QCOMPARE(SelectableSide(*found.first(), 0), side1);
        QCOMPARE(SelectableSide(*found.first(), 1), side0);
        // The drawables have to follow as well: the first surface of side 0 now has to carry the
        // id of zone B.
        QCOMPARE(found.first()->GetSideSurface(0, 0)->GetItemId(), b->GetItemId());
    }
}

void TestForcing::selectablesFollowEdits()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && b && forcing);
    // The selectables are made once, before the edits and with both sides empty. Every later edit
    // has to bring them up to date by itself, as the test never refreshes them.
    forcing->CreateSelectables(-1);
    // The lambda returns a bool because QCOMPARE leaves its function with a bare return, which
    // would not compile here. It wants exactly one selectable per viewer, equal to the record in
    // both sides and in Logi.
    const auto check = [&]() {
        for (qint64 viewer : {kForcingViewer, kSecondForcingViewer}) {
            const QList<CKelvoForcingSelectable *> found = ForcingSelectablesIn(viewer, *forcing);
            if (found.size() != 1)
                return false;
            for (int side = 0; side < 2; ++side) {
                if (SelectableSide(*found.first(), side) != ForcingSide(*forcing, side))
                    return false;
            }
            if (found.first()->GetLogi() != forcing->GetLogi())
                return false;
        }
        return true;
    };
    forcing->SetZone(0, a->GetItemId(), 2, IVector3D(2, 1, 3), IVector3D(5, 1, 6));
    QVERIFY(check());
    forcing->SetZoneKeepFace(1, b->GetItemId());
    QVERIFY(check());
    forcing->SetZoneFace(1, 3);
    QVERIFY(check());
    forcing->SetZoneRange(1, IVector3D(2, 5, 2), IVector3D(3, 5, 4));
    QVERIFY(check());
    forcing->SetLogi(2);
    QVERIFY(check());
    // Mirroring is normally set off by the zone rather than by an edit of the forcing, but it has
    // to reach the selectables all the same.
    forcing->MirrorZoneAxis(a->GetItemId(), 0);
    QVERIFY(check());
}

// ------------------------------------------------------------ upkeep

void TestForcing::dependedItems()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CZone *c = MakeZone(QStringLiteral("C"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && c && forcing);
    const qint64 id = forcing->GetItemId();
    // A zone keeps the ids of the items that refer to it; setting a zone on a side has to enter
    // the forcing there.
    QVERIFY(a->GetDependedItemIds().contains(id));
    QVERIFY(b->GetDependedItemIds().contains(id));

    // Changing the zone of a side has to do both halves: take the forcing out of the old zone's
    // list and enter it in the new one's.
    forcing->SetZoneKeepFace(1, c->GetItemId());
    QVERIFY(!b->GetDependedItemIds().contains(id));
    QVERIFY(c->GetDependedItemIds().contains(id));

    // A zone on both sides keeps the forcing while one side still names it.
    forcing->SetZoneKeepFace(1, a->GetItemId());
    // At this point both sides name A. Side 0 leaves it while side 1 stays, so letting go of a
    // zone has to look at the other side first.
    forcing->SetZoneKeepFace(0, b->GetItemId());
    QVERIFY(a->GetDependedItemIds().contains(id));
    QVERIFY(b->GetDependedItemIds().contains(id));
}

void TestForcing::destructionForgetsZones()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    // The zones outlive the forcing here, so an id left in their lists would refer to an item that
    // is gone.
    m_simulation->RemoveItem(forcing->GetItemId(), 0);
    QVERIFY(a->GetDependedItemIds().isEmpty());
    QVERIFY(b->GetDependedItemIds().isEmpty());
}

void TestForcing::deletingAZone()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 3);
    QVERIFY(a && b && forcing);
    // The smaller range makes the reset visible, since it differs from the corner expected after
    // the deletion.
    forcing->SetZoneRange(1, IVector3D(2, 5, 2), IVector3D(3, 5, 4));
    forcing->SetLogi(2);
    const QVector<qint64> side0 = ForcingSide(*forcing, 0);

    m_simulation->RemoveItem(b->GetItemId(), 0);
    // The side loses its zone and its range falls back to the corner (1, 1, 1), while face 3 is
    // kept, just as when SetZoneKeepFace is given no zone.
    QCOMPARE(ForcingSide(*forcing, 1), (QVector<qint64>{-1, 3, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(ForcingSide(*forcing, 0), side0);
    QCOMPARE(forcing->GetLogi(), qint64(2));
    QVERIFY(a->GetDependedItemIds().contains(forcing->GetItemId()));

    // The zone's own notice of deletion does the same.
    forcing->OnDependedItemChanged(a->GetItemId(), 0);
    // Zone A still exists, as only the notice was sent. The forcing lets go of it on the notice
    // alone and leaves the zone's list too.
    QCOMPARE(forcing->GetZoneId(0), qint64(-1));
    QVERIFY(!a->GetDependedItemIds().contains(forcing->GetItemId()));
}

void TestForcing::offsetItemIds()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    const qint64 id = forcing->GetItemId();
    // The offset goes to the forcing's own id and to the zone ids it refers to. The zones
    // themselves keep their ids, so the checks below add 100 to them.
    QVERIFY(forcing->OffsetItemIds(100));
    QCOMPARE(forcing->GetItemId(), id + 100);
    QCOMPARE(forcing->GetZoneId(0), a->GetItemId() + 100);
    QCOMPARE(forcing->GetZoneId(1), b->GetItemId() + 100);

    // A side without a zone stays without one.
    CForcing lone;
    lone.SetItemId(5);
    QVERIFY(lone.OffsetItemIds(100));
    // The -1 marks a side without a zone and must not be shifted, or it would become 99 and look
    // like a zone id.
    QCOMPARE(lone.GetZoneId(0), qint64(-1));
}

void TestForcing::offsetOverflowChangesNothing()
{
    CForcing forcing;
    forcing.SetItemId(5);
    // The zone id is 10 below the largest value, so adding 100 would overflow, while the item's
    // own id of 5 would not. All the sums have to be checked before the first one is stored.
    forcing.SetInt64(QStringLiteral("Zone.1.Id"), std::numeric_limits<qint64>::max() - 10, -1);
    const QByteArray before = forcing.Save();
    QVERIFY(!forcing.OffsetItemIds(100));
    // Comparing the saved bytes covers the whole record, so a change in any saved field would be
    // noticed.
    QCOMPARE(forcing.Save(), before);

    // The item's own id overflowing leaves the zone ids as they were too.
    CForcing high;
    high.SetItemId(std::numeric_limits<qint64>::max() - 10);
    high.SetInt64(QStringLiteral("Zone.0.Id"), 7, -1);
    QVERIFY(!high.OffsetItemIds(100));
    QCOMPARE(high.GetZoneId(0), qint64(7));
}

void TestForcing::mirrorZoneAxis()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 20, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    // The j range 3 to 7 is not centred in the 20 planes, so a mirrored range cannot be confused
    // with the original.
    forcing->SetZoneRange(0, IVector3D(2, 3, 1), IVector3D(9, 7, 1));
    const QVector<qint64> side1 = ForcingSide(*forcing, 1);

    forcing->MirrorZoneAxis(a->GetItemId(), 1);
    // In a zone of 20 planes, j becomes 20 + 1 - j. The range 3 to 7 turns into 14 to 18, and face
    // 4 stays because it lies across k.
    QCOMPARE(ForcingSide(*forcing, 0), (QVector<qint64>{a->GetItemId(), 4, 2, 14, 1, 9, 18, 1}));
    forcing->MirrorZoneAxis(a->GetItemId(), 2);
    // Mirroring along the face's own axis turns kmin into kmax. The stored k range stays at 1 to
    // 1; only the face number moves.
    QCOMPARE(ForcingSide(*forcing, 0), (QVector<qint64>{a->GetItemId(), 5, 2, 14, 1, 9, 18, 1}));
    forcing->MirrorZoneAxis(a->GetItemId(), 2);
    QCOMPARE(forcing->GetZoneFace(0), qint64(4));
    // Only sides on the mirrored zone may change, so the side on B has to be the same after all
    // three calls.
    QCOMPARE(ForcingSide(*forcing, 1), side1);
}

void TestForcing::gridConvertReachesForcings()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 20, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    forcing->SetZoneRange(0, IVector3D(2, 3, 1), IVector3D(9, 7, 1));
    // The flags select j and k but not i. The outcome has to equal the first two direct calls in
    // mirrorZoneAxis, this time reached through the zone.
    a->SetGridConvert(IVector3D(0, 1, 1), false);
    a->ApplyGridConvert();
    QCOMPARE(ForcingSide(*forcing, 0), (QVector<qint64>{a->GetItemId(), 5, 2, 14, 1, 9, 18, 1}));
    QCOMPARE(ForcingSide(*forcing, 1), (QVector<qint64>{b->GetItemId(), 5, 1, 1, 1, 4, 5, 6}));
}

void TestForcing::clampIndexRanges()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && forcing);
    // The range leaves the 9 x 8 x 7 zone at both ends. The minimum (0, 3, -2) is raised to (1, 3,
    // 1) and the maximum (12, 8, 70) lowered to (9, 8, 7).
    forcing->SetZone(0, a->GetItemId(), 4, IVector3D(0, 3, -2), IVector3D(12, 8, 70));
    // No zone has the id 4242. Without dimensions to clamp to, the range of that side falls back
    // to the corner (1, 1, 1).
    forcing->SetInt64(QStringLiteral("Zone.1.Id"), 4242, -1);
    forcing->SetIVector3D(QStringLiteral("Zone.1.IJKMax"), IVector3D(3, 3, 3), IVector3D(1, 1, 1));
    forcing->ClampIndexRanges();
    QCOMPARE(forcing->GetZoneIJKMin(0), IVector3D(1, 3, 1));
    QCOMPARE(forcing->GetZoneIJKMax(0), IVector3D(9, 8, 7));
    QCOMPARE(forcing->GetZoneIJKMax(1), IVector3D(1, 1, 1));
}

// ------------------------------------------------------------ display

void TestForcing::oneSelectablePerViewer()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    forcing->CreateSelectables(-1);
    // A second call refreshes what is there from the record.
    forcing->SetInt64(QStringLiteral("Logi"), 3, 0);
    // The second call must not add a selectable: the loop expects one per viewer, now with the
    // Logi of 3 that was put straight into the record.
    forcing->CreateSelectables(-1);
    for (qint64 viewer : {kForcingViewer, kSecondForcingViewer}) {
        const QList<CKelvoForcingSelectable *> found = ForcingSelectablesIn(viewer, *forcing);
        QCOMPARE(found.size(), 1);
        // The cast gives both arguments the same pointer type, which QCOMPARE needs.
        QCOMPARE(forcing->GetSelectable(viewer), static_cast<ISelectable *>(found.first()));
        QCOMPARE(found.first()->GetMask(), CKelvoItem::kForcingType);
        QCOMPARE(found.first()->GetLogi(), qint64(3));
        QCOMPARE(SelectableSide(*found.first(), 1), ForcingSide(*forcing, 1));
    }
}

void TestForcing::suggestResetsMask()
{
    CForcing *forcing = MakeForcing();
    QVERIFY(forcing);
    forcing->CreateSelectables(-1);
    // The selectables and the item are moved to another type first, so that the return to
    // kForcingType is a visible change.
    for (CKelvoForcingSelectable *s : ForcingSelectablesIn(-1, *forcing))
        s->SetMask(4);
    forcing->SetSelectableType(4);
    forcing->SetSuggest(true);
    QVERIFY(forcing->IsSuggest());
    QCOMPARE(forcing->GetSelectableType(), CKelvoItem::kForcingType);
    const QList<CKelvoForcingSelectable *> found = ForcingSelectablesIn(-1, *forcing);
    // One for each of the two viewers, as viewer -1 collects from both.
    QCOMPARE(found.size(), 2);
    for (CKelvoForcingSelectable *s : found)
        QCOMPARE(s->GetMask(), CKelvoItem::kForcingType);
}

void TestForcing::displayStateRoundTrip()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    forcing->CreateSelectables(-1);
    CKelvoForcingSelectable *s = ForcingSelectablesIn(kForcingViewer, *forcing).value(0);
    QVERIFY(s);
    s->SetSideColor(1, QColor(10, 200, 30));
    const QByteArray bytes = forcing->SaveDisplayState(kForcingViewer);
    {
        QDataStream in(bytes);
        qint32 count = 0;
        in >> count;
        QCOMPARE(count, qint32(1));
    }
    // A different colour is set after saving, so the colour found after loading can only come from
    // the saved bytes.
    s->SetSideColor(1, QColor(0, 0, 255));
    QVERIFY(forcing->LoadDisplayState(bytes, kForcingViewer, 1.7));
    // The colour was set for the whole side; one of its surfaces is looked at, for both the shaded
    // and the wireframe colour.
    QCOMPARE(s->GetSideSurface(1, 4)->GetShadeColor(), QColor(10, 200, 30));
    QCOMPARE(s->GetSideSurface(1, 4)->GetWireframeColor(), QColor(10, 200, 30));
}

void TestForcing::displayStateRefused_data()
{
    // The number picks the case in the switch of displayStateRefused; 0 has no case there and
    // leaves the bytes empty.
    QTest::addColumn<int>("form");

    QTest::newRow("empty") << 0;
    QTest::newRow("count only") << 1;
    QTest::newRow("count of two") << 2;
    QTest::newRow("huge count") << 3;
    QTest::newRow("negative count") << 4;
    QTest::newRow("cut in the state") << 5;
    QTest::newRow("no selectables") << 6;
}

void TestForcing::displayStateRefused()
{
    QFETCH(int, form);

    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CForcing *forcing = MakeForcing();
    QVERIFY(a && forcing);
    forcing->SetZoneKeepFace(0, a->GetItemId());
    forcing->CreateSelectables(-1);
    CKelvoForcingSelectable *s = ForcingSelectablesIn(kForcingViewer, *forcing).value(0);
    QVERIFY(s);
    s->SetSideColor(0, QColor(1, 2, 3));
    // The good state holds the colour (1, 2, 3), which is then replaced. If a refused load applied
    // any of it, the old colour would come back and the last check would fail.
    const QByteArray good = forcing->SaveDisplayState(kForcingViewer);
    const QByteArray state = s->SaveState();
    s->SetSideColor(0, QColor(200, 100, 50));

    QByteArray bytes;
    switch (form) {
    case 1:
        bytes = ForcingStateBytes(1, {});
        break;
    // Both states are complete, but the viewer has a single selectable, so the count itself is
    // wrong.
    case 2:
        bytes = ForcingStateBytes(2, {state, state});
        break;
    // The count claims far more states than the bytes can hold; it has to be refused instead of
    // being used as a size.
    case 3:
        bytes = ForcingStateBytes(std::numeric_limits<qint32>::max(), {state});
        break;
    case 4:
        bytes = ForcingStateBytes(-1, {state});
        break;
    // The array's length is stored in front of it, so with three bytes cut off the state is
    // shorter than it claims.
    case 5:
        bytes = good.left(good.size() - 3);
        break;
    // The bytes are well formed, but a count of 0 does not match the one selectable that the
    // viewer has.
    case 6:
        bytes = ForcingStateBytes(0, {});
        break;
    default:
        break;
    }
    QVERIFY(!forcing->LoadDisplayState(bytes, kForcingViewer, 1.7));
    QCOMPARE(s->GetSideSurface(0, 0)->GetShadeColor(), QColor(200, 100, 50));
}

void TestForcing::jsonRoundTrip()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 4, b, 5);
    QVERIFY(a && b && forcing);
    forcing->CreateSelectables(-1);
    // The second viewer is used here, so a method that always took the first one would be noticed.
    CKelvoForcingSelectable *s = ForcingSelectablesIn(kSecondForcingViewer, *forcing).value(0);
    QVERIFY(s);
    s->SetSideColor(0, QColor(90, 80, 70));
    const QJsonObject json = forcing->ToJson(kSecondForcingViewer);
    QCOMPARE(json.value(QStringLiteral("selectables")).toArray().size(), 1);
    s->SetSideColor(0, QColor(1, 1, 1));
    QVERIFY(forcing->FromJson(json, kSecondForcingViewer, 1.7));
    QCOMPARE(s->GetSideSurface(0, 2)->GetShadeColor(), QColor(90, 80, 70));

    QJsonObject twice = json;
    // A doubled entry is valid in itself but no longer matches the viewer's single selectable, so
    // the whole object is refused. An object without the array is refused too.
    QJsonArray array = json.value(QStringLiteral("selectables")).toArray();
    array.append(array.first());
    twice.insert(QStringLiteral("selectables"), array);
    QVERIFY(!forcing->FromJson(twice, kSecondForcingViewer, 1.7));
    QVERIFY(!forcing->FromJson(QJsonObject(), kSecondForcingViewer, 1.7));
}

void TestForcing::noViewer()
{
    CForcing *forcing = MakeForcing();
    QVERIFY(forcing);
    // For creating selectables -1 stands for all viewers, but a display state belongs to one
    // viewer, so saving with -1 gives nothing and loading with it fails.
    forcing->CreateSelectables(-1);
    QVERIFY(forcing->SaveDisplayState(-1).isEmpty());
    QVERIFY(forcing->ToJson(-1).isEmpty());
    // The bytes come from a proper save for an existing viewer, so the refusal can only be due to
    // viewer -1.
    QVERIFY(!forcing->LoadDisplayState(forcing->SaveDisplayState(kForcingViewer), -1, 1.7));
    QVERIFY(!forcing->FromJson(forcing->ToJson(kForcingViewer), -1, 1.7));
}

// ------------------------------------------------------------ selectable

void TestForcing::selectableBox_data()
{
    // Low and high are the i limits of the box in a zone with 40 planes in i.
    QTest::addColumn<qint32>("face");
    QTest::addColumn<qint64>("logi");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");

    // The box reaches from the face into the zone by Logi planes: 40 - 3 = 37 up to 40 for imax,
    // and 1 up to 1 + 3 = 4 for imin.
    QTest::newRow("imax logi 3") << 1 << qint64(3) << qint64(37) << qint64(40);
    QTest::newRow("imin logi 3") << 0 << qint64(3) << qint64(1) << qint64(4);
    // A Logi larger than the zone stops at the opposite face, so the box covers all planes from 1
    // to 40.
    QTest::newRow("imin logi 100") << 0 << qint64(100) << qint64(1) << qint64(40);
    QTest::newRow("imax logi 100") << 1 << qint64(100) << qint64(1) << qint64(40);
    // With Logi 0 the box is flat and lies in the face itself.
    QTest::newRow("imax logi 0") << 1 << qint64(0) << qint64(40) << qint64(40);
}

void TestForcing::selectableBox()
{
    QFETCH(qint32, face);
    QFETCH(qint64, logi);
    QFETCH(qint64, low);
    QFETCH(qint64, high);

    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(40, 8, 7));
    QVERIFY(a);
    // The i range is given as 1 to 1 even for imax, so the expected i limits have to come from the
    // face, Logi and the zone's size. Only j 2 to 6 and k 3 to 5 are taken from the range. Side 1
    // has no zone.
    CKelvoForcingSelectable s(CKelvoItem::kForcingType, m_simulation->GetSimulationId(), kForcingViewer, 4242,
                              a->GetItemId(), face, IVector3D(1, 2, 3), IVector3D(1, 6, 5), -1, 4, IVector3D(1, 1, 1),
                              IVector3D(1, 1, 1), logi, false);
    IVector3D boxLow;
    IVector3D boxHigh;
    s.GetSideBox(0, boxLow, boxHigh);
    QCOMPARE(boxLow, IVector3D(low, 2, 3));
    QCOMPARE(boxHigh, IVector3D(high, 6, 5));
    // I low, I high, J low, J high, K low, K high.
    QCOMPARE(s.GetSideSurface(0, 0)->GetPlaneIndex(), boxLow);
    QCOMPARE(s.GetSideSurface(0, 1)->GetPlaneIndex(), boxHigh);
    QCOMPARE(s.GetSideSurface(0, 3)->GetNormalDirection(), 1);
    QCOMPARE(s.GetSideSurface(0, 4)->GetNormalDirection(), 2);
    QCOMPARE(s.GetSideSurface(0, 5)->GetStart(), boxLow);
    QCOMPARE(s.GetSideSurface(0, 5)->GetEnd(), boxHigh);
    // Two sides with six surfaces each, side 0 first, so index 6 is the first surface of side 1.
    QCOMPARE(s.GetDrawables(false).size(), 12);
    QCOMPARE(s.GetDrawables(false).at(6), static_cast<IDrawable *>(s.GetSideSurface(1, 0)));

    // The same box follows a later Logi.
    s.SetLogi(3);
    s.GetSideBox(0, boxLow, boxHigh);
    // With Logi back at 3, imax starts at 40 - 3 = 37 and imin at 1 again; the surfaces have to
    // move along with the box.
    QCOMPARE(boxLow.x, face == 1 ? qint64(37) : qint64(1));
    QCOMPARE(s.GetSideSurface(0, 0)->GetPlaneIndex(), boxLow);
}

void TestForcing::selectableSameZoneChangesNothing()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(40, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    QVERIFY(a && b);
    CKelvoForcingSelectable s(CKelvoItem::kForcingType, m_simulation->GetSimulationId(), kForcingViewer, 4242,
                              a->GetItemId(), 3, IVector3D(2, 2, 2), IVector3D(5, 8, 6), -1, 4, IVector3D(1, 1, 1),
                              IVector3D(1, 1, 1), 0, false);
    s.SetZoneId(0, a->GetItemId());
    QCOMPARE(SelectableSide(s, 0), (QVector<qint64>{a->GetItemId(), 3, 2, 2, 2, 5, 8, 6}));
    // Another zone resets the side to face 4 and the whole range. This differs from the forcing's
    // SetZoneKeepFace, which keeps the face.
    s.SetZoneId(0, b->GetItemId());
    QCOMPARE(SelectableSide(s, 0), (QVector<qint64>{b->GetItemId(), 4, 1, 1, 1, 4, 5, 6}));
    QCOMPARE(s.GetSideSurface(0, 0)->GetItemId(), b->GetItemId());
    // An id without a zone is still taken over. There are no dimensions, so the maximum is (0, 0,
    // 0), below the minimum, and the range is empty.
    s.SetZoneId(0, 4242);
    QCOMPARE(SelectableSide(s, 0), (QVector<qint64>{4242, 4, 1, 1, 1, 0, 0, 0}));
}

void TestForcing::selectableTexts()
{
    CZone *a = MakeZone(QStringLiteral("Wing"), IVector3D(40, 8, 7));
    QVERIFY(a);
    CKelvoForcingSelectable s(CKelvoItem::kForcingType, m_simulation->GetSimulationId(), kForcingViewer, 4242,
                              a->GetItemId(), 0, IVector3D(1, 1, 1), IVector3D(1, 8, 7), -1, 4, IVector3D(1, 1, 1),
                              IVector3D(1, 1, 1), 0, false);
    QCOMPARE(s.GetColumnText(0), a->GetFullName());
    // Side 1 has no zone, which both this column and the status text show as a dash.
    QCOMPARE(s.GetColumnText(1), QStringLiteral("-"));
    QCOMPARE(s.GetColumnText(2), QStringLiteral(" "));
    QCOMPARE(s.GetStatusbarString(), QStringLiteral("Force Overlap Between [%1] and [-]").arg(a->GetFullName()));
}

void TestForcing::selectableCopy()
{
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 8, 7));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(4, 5, 6));
    CForcing *forcing = MakeForcingBetween(a, 1, b, 2);
    QVERIFY(a && b && forcing);
    forcing->SetLogi(2);
    // Only the first viewer gets a selectable here, so whatever the second one shows later has to
    // come from the clone.
    forcing->CreateSelectables(kForcingViewer);
    CKelvoForcingSelectable *s = ForcingSelectablesIn(kForcingViewer, *forcing).value(0);
    QVERIFY(s);
    s->SetSideColor(0, QColor(5, 6, 7));
    auto *copy = dynamic_cast<CKelvoForcingSelectable *>(s->CloneForViewer(kSecondForcingViewer,
                                                                            forcing->GetItemId()));
    QVERIFY(copy);
    // Nothing else adds the copy to the second viewer, so CloneForViewer has to enter it in the
    // document host itself.
    QCOMPARE(ForcingSelectablesIn(kSecondForcingViewer, *forcing).value(0), copy);
    for (int side = 0; side < 2; ++side)
        QCOMPARE(SelectableSide(*copy, side), SelectableSide(*s, side));
    QCOMPARE(copy->GetLogi(), qint64(2));
    // The colour is not part of the forcing's record, so it has to be copied from the original
    // selectable.
    QCOMPARE(copy->GetSideSurface(0, 1)->GetShadeColor(), QColor(5, 6, 7));
}

// The moc output has to follow the class, as its Q_OBJECT declaration is in this source file.
QTEST_MAIN(TestForcing)
#include "tst_forcing.moc"
