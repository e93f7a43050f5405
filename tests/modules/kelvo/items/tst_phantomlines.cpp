// Phantom blocks of the Kelvo input file against lines laid by hand: each
// shape's vertex and shape lines, the kill, revive and initial-value rows
// with the zones they cut holes in, number formats, concave fans cut into
// triangles and the placement of vertices under a world transform.

#include "../kelvofixture.h"

#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"

#include <QtTest>

#include <cmath>

// Compares the input blocks of each phantom shape with text laid out by hand. A test makes a
// phantom and, where needed, a zone in a fresh simulation, sets subjects and values on them and
// runs the block through Write, which hands back the text and the writer's answer. Subjects of the
// kill and revive lists are set by their raw keys, so a test can also name an item that doesn't
// exist. Where exact text would tie a test to rounding or to one way of cutting triangles, the
// text is taken apart and lengths, angles and areas are checked instead.
Q_DECLARE_METATYPE(QVector<DVector3D>)

namespace
{
using namespace KelvoFixture;

const qint64 kPhantomLinesViewer = 71;

QString PhantomSubjectKeyText(qint64 list, qint64 itemId)
{
    return QStringLiteral("Subject.%1.%2.Data").arg(list).arg(itemId);
}

// The three numbers of the "-vertex" line of a name; NaNs when absent.
DVector3D VertexOf(const QString &text, const QString &name)
{
    // The blank at the end keeps a name from matching a longer one that begins with it, as "F.p1"
    // would match "F.p10".
    const QString lead = QStringLiteral("-vertex %1 ").arg(name);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.startsWith(lead))
            continue;
        // The across vertex is written with two blanks before its numbers ("E.b  1 1.5 1"), so
        // empty parts have to be skipped.
        const QStringList numbers = line.mid(lead.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (numbers.size() == 3)
            return DVector3D(numbers.at(0).toDouble(), numbers.at(1).toDouble(), numbers.at(2).toDouble());
    }
    // Less-than and greater-than comparisons with NaN are false, so a missing vertex fails the
    // checks made on it rather than passing as a point at the origin.
    const double nan = std::nan("");
    return DVector3D(nan, nan, nan);
}

QStringList LinesStartingWith(const QString &text, const QString &lead)
{
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Lines aren't trimmed here, unlike in VertexOf: a lead of "-" leaves out the indented
        // vertex lines and the tabbed cut lines, which the row counts of concaveFanRoles rely on.
        if (line.startsWith(lead))
            found.append(line);
    }
    return found;
}

// Mirror in z, then turn 90 degrees about z and move by (10, 0, 0).
STransform PhantomLinesWorld(bool mirror)
{
    DMatrix4x4 m;
    m.Translate(DVector3D(10.0, 0.0, 0.0));
    m.Rotate(M_PI / 2.0, DVector3D(0.0, 0.0, 1.0));
    // The mirror changes only z, so it can trade places with the turn about z and the move along x
    // without changing the result; what it adds is a change from right-handed to left-handed axes.
    if (mirror)
        m.Scale(DVector3D(1.0, 1.0, -1.0));
    return STransform(m);
}
} // namespace

class TestPhantomLines : public QObject
{
    Q_OBJECT

private slots:
    // Both run around each data row too, so the header number starts at 2001 in every row.
    void init();
    void cleanup();

    void cylinderBlock_data();
    void cylinderBlock();
    void killSubjects_data();
    void killSubjects();
    void killThenRevive();
    void initialValues_data();
    void initialValues();
    void regionBounds_data();
    void regionBounds();
    void ellipseBlock();
    void ellipseUnderWorldTransform_data();
    void ellipseUnderWorldTransform();
    void ellipsoidAcrossPoint();
    void fanBlock_data();
    void fanBlock();
    void concaveFan_data();
    void concaveFan();
    void concaveFanRoles();
    void withoutSimulation();
    void headerNameAndNumbers();

private:
    template <class T>
    T *MakePhantom(qint64 shape, const QString &name);
    CZone *MakeZone(const QString &name);
    QString Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded = {});

    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestPhantomLines::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kPhantomLinesViewer});
    // The header line carries a running number that moves on with each block written; fixing its
    // start lets the expected text hold 2001.
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kPhantomKind, 2001));
}

void TestPhantomLines::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Returns null when the created item isn't a T and leaves the check to the caller: QVERIFY returns
// without a value, so it can't be used in a function that gives back a pointer.
template <class T>
T *TestPhantomLines::MakePhantom(qint64 shape, const QString &name)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kPhantomKind, shape, false, -1, -1, 0);
    auto *phantom = dynamic_cast<T *>(m_simulation->GetItem(id, -1));
    if (phantom)
        phantom->SetNamePart(name, 0);
    return phantom;
}

CZone *TestPhantomLines::MakeZone(const QString &name)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        zone->SetDimensions(IVector3D(41, 21, 11));
    }
    return zone;
}

// The answer goes out through a pointer so that callers can compare the text in the same statement
// and check the answer after it.
QString TestPhantomLines::Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded)
{
    QString text;
    QTextStream out(&text);
    *result = item->WriteInputSection(out, excluded);
    out.flush();
    return text;
}

// ------------------------------------------------------------ cylinder

void TestPhantomLines::cylinderBlock_data()
{
    // Only the point and outer radius of the first end vary; the second end stays at (1, 0, 0) and
    // 0.5, so a mix-up of the ends shows in the text.
    QTest::addColumn<bool>("external");
    QTest::addColumn<DVector3D>("p0");
    QTest::addColumn<double>("outerRadius");
    QTest::addColumn<QString>("expected");

    const QString header = QStringLiteral("# Phantom: C (2001)\n");
    // With no subject and no initial value the writer still puts out a kill row with its
    // do.not.cut line, just without any cut line after it.
    QTest::newRow("defaults") << false << DVector3D(0, 0, 0) << 0.5
                              << header + "-vertex C.c1 0 0 0\n-vertex C.c2 1 0 0\n"
                                          "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 "
                                          "rmin2 0\n-chimera do.not.cut.holes.in all\n";
    // The cylinder names its side only when it is external; region, ellipse and fan write "inside"
    // as well.
    QTest::newRow("outside") << true << DVector3D(0, 0, 0) << 0.5
                             << header + "-vertex C.c1 0 0 0\n-vertex C.c2 1 0 0\n"
                                         "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 "
                                         "rmin2 0 outside\n-chimera do.not.cut.holes.in all\n";
    // Vertices keep more digits than shape numbers: the radius 1234567 is rounded to six,
    // 1.23457e+06, while ellipsoidAcrossPoint expects a vertex number with fifteen.
    QTest::newRow("numbers") << false << DVector3D(0.1, -2.5, 1e-7) << 1234567.0
                             << header + "-vertex C.c1 0.1 -2.5 1e-07\n-vertex C.c2 1 0 0\n"
                                         "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 1.23457e+06 rmax2 0.5 "
                                         "rmin1 0 rmin2 0\n-chimera do.not.cut.holes.in all\n";
}

void TestPhantomLines::cylinderBlock()
{
    QFETCH(bool, external);
    QFETCH(DVector3D, p0);
    QFETCH(double, outerRadius);
    QFETCH(QString, expected);

    auto *cylinder = MakePhantom<CCylinderPhantom>(CPhantom::kCylinderShape, QStringLiteral("C"));
    QVERIFY(cylinder);
    cylinder->SetBool(QStringLiteral("External"), external, false);
    cylinder->SetP0(p0);
    // The point packs two radii: x is the inner one (rmin1), y the outer one (rmax1).
    QVERIFY(cylinder->SetR0(QPointF(0.0, outerRadius), false));
    bool result = false;
    QCOMPARE(Write(cylinder, &result), expected);
    QVERIFY(result);
}

void TestPhantomLines::killSubjects_data()
{
    QTest::addColumn<QString>("zoneName");
    QTest::addColumn<int>("crops");
    QTest::addColumn<bool>("missingItem");
    QTest::addColumn<bool>("excludeZone");
    QTest::addColumn<QString>("cutLines");

    QTest::newRow("zone") << "Z" << 1 << false << false << "\t-chimera cut.holes.in Z\n";
    // A zone in two crops is named once per crop, counted from 1; with one crop it goes by its
    // plain name.
    QTest::newRow("two crops") << "Z" << 2 << false << false
                               << "\t-chimera cut.holes.in Z_Crop1\n\t-chimera cut.holes.in Z_Crop2\n";
    QTest::newRow("unnamed zone") << "NONAME" << 1 << false << false << "\t-chimera cut.holes.in NONAME\n";
    QTest::newRow("subject gone") << "Z" << 1 << true << false << "";
    QTest::newRow("subject excluded") << "Z" << 1 << false << true << "";
}

void TestPhantomLines::killSubjects()
{
    QFETCH(QString, zoneName);
    QFETCH(int, crops);
    QFETCH(bool, missingItem);
    QFETCH(bool, excludeZone);
    QFETCH(QString, cutLines);

    auto *cylinder = MakePhantom<CCylinderPhantom>(CPhantom::kCylinderShape, QStringLiteral("C"));
    CZone *zone = MakeZone(zoneName);
    QVERIFY(cylinder && zone);
    const qint64 zoneId = zone->GetItemId();
    if (crops == 2)
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(21, 1, 1)},
                               {IVector3D(21, 21, 11), IVector3D(41, 21, 11)}, {-1, -1}));
    // An id no item has, as an edited file can leave behind.
    const qint64 subjectId = missingItem ? zoneId + 1000 : zoneId;
    cylinder->SetBool(PhantomSubjectKeyText(CPhantom::kKillList, subjectId), true, false);

    bool result = false;
    const QString text = Write(cylinder, &result, excludeZone ? QVector<qint64>{zoneId} : QVector<qint64>{});
    QCOMPARE(text, QStringLiteral("# Phantom: C (2001)\n-vertex C.c1 0 0 0\n-vertex C.c2 1 0 0\n"
                                  "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                                  "-chimera do.not.cut.holes.in all\n")
                       + cutLines);
    QVERIFY(result);
}

void TestPhantomLines::killThenRevive()
{
    auto *cylinder = MakePhantom<CCylinderPhantom>(CPhantom::kCylinderShape, QStringLiteral("C"));
    CZone *killed = MakeZone(QStringLiteral("K"));
    CZone *revived = MakeZone(QStringLiteral("R"));
    QVERIFY(cylinder && killed && revived);
    // The keys are set revive first, yet the kill row must come first in the text: the order
    // belongs to the writer, not to the edits. The vertices are written once and shared by both
    // rows.
    cylinder->SetBool(PhantomSubjectKeyText(CPhantom::kReviveList, revived->GetItemId()), true, false);
    cylinder->SetBool(PhantomSubjectKeyText(CPhantom::kKillList, killed->GetItemId()), true, false);

    bool result = false;
    QCOMPARE(Write(cylinder, &result),
             QStringLiteral("# Phantom: C (2001)\n-vertex C.c1 0 0 0\n-vertex C.c2 1 0 0\n"
                            "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                            "-chimera do.not.cut.holes.in all\n\t-chimera cut.holes.in K\n"
                            "-phantom revive_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                            "-revive\n-chimera do.not.cut.holes.in all\n\t-chimera cut.holes.in R\n"));
    QVERIFY(result);
}

void TestPhantomLines::initialValues_data()
{
    QTest::addColumn<bool>("withKill");
    QTest::addColumn<QString>("expected");

    const QString vertices = QStringLiteral("# Phantom: C (2001)\n-vertex C.c1 0 0 0\n-vertex C.c2 1 0 0\n");
    // Once a value is set, the kill row without subjects seen in the cylinder's defaults is gone;
    // a kill row comes back only with a subject of its own.
    const QString tail = QStringLiteral("-shape shape_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                                        "-init u = 10, p = 101325\n");
    QTest::newRow("values alone") << false << vertices + tail;
    QTest::newRow("after a kill row")
        << true
        << vertices + "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                      "-chimera do.not.cut.holes.in all\n\t-chimera cut.holes.in Z\n"
               + tail;
}

void TestPhantomLines::initialValues()
{
    QFETCH(bool, withKill);
    QFETCH(QString, expected);

    auto *cylinder = MakePhantom<CCylinderPhantom>(CPhantom::kCylinderShape, QStringLiteral("C"));
    CZone *zone = MakeZone(QStringLiteral("Z"));
    QVERIFY(cylinder && zone);
    if (withKill)
        cylinder->SetBool(PhantomSubjectKeyText(CPhantom::kKillList, zone->GetItemId()), true, false);
    // Edited out of order; quantities outside the line's list stay out.
    cylinder->SetDouble(QStringLiteral("Parameter.Pressure"), 101325.0, CPhantom::kNotSet);
    cylinder->SetDouble(QStringLiteral("Parameter.GasFraction"), 0.5, CPhantom::kNotSet);
    cylinder->SetDouble(QStringLiteral("Parameter.Vx"), 10.0, CPhantom::kNotSet);
    // The default passed here is 0, not kNotSet, so the not-set mark is itself stored as a value;
    // the comparison after it confirms that. The writer must leave the temperature out of the
    // -init line all the same.
    cylinder->SetDouble(QStringLiteral("Parameter.Temperature"), CPhantom::kNotSet, 0.0);
    QCOMPARE(cylinder->GetDouble(QStringLiteral("Parameter.Temperature"), 0.0), CPhantom::kNotSet);

    bool result = false;
    QCOMPARE(Write(cylinder, &result), expected);
    QVERIFY(result);
}

// ------------------------------------------------------------ region

void TestPhantomLines::regionBounds_data()
{
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    QTest::addColumn<QString>("shapeLine");

    const double u = CPhantom::kNotSet;
    // z is given as 5 to 2 and comes out in order, "z > 2 z < 5"; y has neither bound and gets no
    // words at all.
    QTest::newRow("swapped z, no y") << DVector3D(0, u, 5) << DVector3D(1, u, 2)
                                     << "-phantom kill_R region x > 0 x < 1 z > 2 z < 5 inside";
    QTest::newRow("no bound") << DVector3D(u, u, u) << DVector3D(u, u, u) << "-phantom kill_R region inside";
    QTest::newRow("one side each") << DVector3D(u, -3, u) << DVector3D(7.5, u, u)
                                   << "-phantom kill_R region x < 7.5 y > -3 inside";
    // Ordering applies only to a pair of set bounds: x keeps its start as "x > 4" though its end
    // is not set, and the lone end of z stays an upper bound.
    QTest::newRow("start above a lone end") << DVector3D(4, u, u) << DVector3D(u, u, 2)
                                            << "-phantom kill_R region x > 4 z < 2 inside";
}

void TestPhantomLines::regionBounds()
{
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    QFETCH(QString, shapeLine);

    auto *region = MakePhantom<CRegionPhantom>(CPhantom::kRegionShape, QStringLiteral("R"));
    QVERIFY(region);
    region->SetStart(start);
    region->SetEnd(end);
    bool result = false;
    // A region has no vertex lines, since its bounds stand in the shape line itself, so that line
    // follows the header directly.
    QCOMPARE(Write(region, &result),
             QStringLiteral("# Phantom: R (2001)\n%1\n-chimera do.not.cut.holes.in all\n").arg(shapeLine));
    QVERIFY(result);
}

// ------------------------------------------------------------ ellipse and ellipsoid

void TestPhantomLines::ellipseBlock()
{
    auto *ellipse = MakePhantom<CEllipsePhantom>(CPhantom::kEllipseShape, QStringLiteral("E"));
    CZone *zone = MakeZone(QStringLiteral("Z"));
    QVERIFY(ellipse && zone);
    ellipse->SetA1(DVector3D(1.0, 1.0, 1.0));
    ellipse->SetA2(DVector3D(4.0, 1.0, 1.0));
    ellipse->SetB(0.5);
    ellipse->SetSpan(3.0);
    ellipse->SetBool(PhantomSubjectKeyText(CPhantom::kReviveList, zone->GetItemId()), true, false);

    bool result = false;
    const QString text = Write(ellipse, &result);
    QVERIFY(result);
    // Axis along +x from (1, 1, 1): the across point lies B along +y.
    QCOMPARE(text, QStringLiteral("# Phantom: E (2001)\n-vertex E.a1 1 1 1\n-vertex E.a2 4 1 1\n"
                                  "-vertex E.b  1 1.5 1\n"
                                  "-phantom revive_E ellipse a1 E.a1 a2 E.a2 b E.b span 3 inside\n-revive\n"
                                  "-chimera do.not.cut.holes.in all\n\t-chimera cut.holes.in Z\n"));
}

void TestPhantomLines::ellipseUnderWorldTransform_data()
{
    QTest::addColumn<bool>("mirror");
    // The sign flips because three points can't express a mirror. Take an axis along x and an
    // across direction along y: the mirror in z leaves both where they are, and x cross y is still
    // +z, but the depth of the mirrored body now runs towards -z. Only a negative span can say so.
    QTest::addColumn<QString>("span");

    QTest::newRow("turned and moved") << false << "span 1 inside";
    QTest::newRow("mirrored") << true << "span -1 inside";
}

void TestPhantomLines::ellipseUnderWorldTransform()
{
    QFETCH(bool, mirror);
    QFETCH(QString, span);

    auto *ellipse = MakePhantom<CEllipsePhantom>(CPhantom::kEllipseShape, QStringLiteral("E"));
    QVERIFY(ellipse);
    ellipse->SetAngle(30.0);
    ellipse->SetTransform(PhantomLinesWorld(mirror));

    bool result = false;
    const QString text = Write(ellipse, &result);
    QVERIFY(result);
    QVERIFY2(text.contains(QStringLiteral("-phantom kill_E ellipse a1 E.a1 a2 E.a2 b E.b %1\n").arg(span)),
             qPrintable(text));

    // The solver takes the ellipse from these three points: the across
    // point must stand at B from the first one, square to the axis, where
    // the view draws it.
    const DVector3D a1 = VertexOf(text, QStringLiteral("E.a1"));
    const DVector3D a2 = VertexOf(text, QStringLiteral("E.a2"));
    const DVector3D b = VertexOf(text, QStringLiteral("E.b"));
    // After the move by 10 the first point must lie well off the origin; a missing vertex, being
    // NaN, fails here as well.
    QVERIFY2(a1.Length() > 1.0, qPrintable(text));
    // Turn, move and mirror all keep lengths, so the default B of 0.25 has to survive them; the
    // tolerance covers the rounding of numbers read back from text.
    QVERIFY2(std::abs((b - a1).Length() - 0.25) < 1e-12, qPrintable(text));
    QVERIFY2(std::abs(DotProduct(b - a1, a2 - a1)) < 1e-12, qPrintable(text));
    // Length and right angle alone would let the across point sit anywhere on a circle around the
    // axis; mapping (0, 0.25, 0) from the ellipse's own axes fixes the one place on it.
    const DVector3D drawn = ellipse->GetGridTransform().Map(DVector3D(0.0, 0.25, 0.0));
    QVERIFY2((b - drawn).Length() < 1e-12, qPrintable(text));
}

void TestPhantomLines::ellipsoidAcrossPoint()
{
    auto *ellipsoid = MakePhantom<CEllipsoidPhantom>(CPhantom::kEllipsoidShape, QStringLiteral("E"));
    QVERIFY(ellipsoid);
    // An axis of length 2 puts the midpoint at (1, 0, 0). That tells an across point measured from
    // the midpoint, as here, from one measured from the first point, as in the ellipse.
    ellipsoid->SetA2(DVector3D(2.0, 0.0, 0.0));
    ellipsoid->SetB(0.5);
    ellipsoid->SetBool(QStringLiteral("External"), true, false);

    bool result = false;
    // (2, 0, 0) x (3.4, 19.7, 23.12) = (0, -46.24, 39.4), normalised, times
    // 0.5, from the midpoint (1, 0, 0).
    QCOMPARE(Write(ellipsoid, &result),
             QStringLiteral("# Phantom: E (2001)\n-vertex E.a1 0 0 0\n-vertex E.a2 2 0 0\n"
                            "-vertex E.b  1 -0.380579478022214 0.32428268672308\n"
                            "-phantom kill_E ellipsoid a1 E.a1 a2 E.a2 b E.b outside\n"
                            "-chimera do.not.cut.holes.in all\n"));
    QVERIFY(result);
}

// ------------------------------------------------------------ fans

void TestPhantomLines::fanBlock_data()
{
    QTest::addColumn<QVector<DVector3D>>("points");
    QTest::addColumn<QString>("expected");

    // All corners turn the same way, so the outline goes out whole in one fan line, each corner as
    // "np" and its vertex name.
    QTest::newRow("convex five")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 1, 0), DVector3D(1, 3, 0),
                              DVector3D(-1, 1, 0)}
        << "# Phantom: F (2001)\n    -vertex F.p1 0 0 0\n    -vertex F.p2 2 0 0\n    -vertex F.p3 3 1 0\n"
           "    -vertex F.p4 1 3 0\n    -vertex F.p5 -1 1 0\n"
           "-phantom kill_F fan.cylinder np F.p1 np F.p2 np F.p3 np F.p4 np F.p5 span 2 inside\n"
           "-chimera do.not.cut.holes.in all\n";
    // Two points make no triangle and have no area, yet they are written as they stand and the
    // write succeeds.
    QTest::newRow("two points") << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(1, 0, 0)}
                                << "# Phantom: F (2001)\n    -vertex F.p1 0 0 0\n    -vertex F.p2 1 0 0\n"
                                   "-phantom kill_F fan.cylinder np F.p1 np F.p2 span 2 inside\n"
                                   "-chimera do.not.cut.holes.in all\n";
}

void TestPhantomLines::fanBlock()
{
    QFETCH(QVector<DVector3D>, points);
    QFETCH(QString, expected);

    auto *fan = MakePhantom<CFanPhantom>(CPhantom::kFanShape, QStringLiteral("F"));
    QVERIFY(fan);
    fan->SetPoints(points);
    fan->SetSpan(2.0);
    bool result = false;
    QCOMPARE(Write(fan, &result), expected);
    QVERIFY(result);
}

void TestPhantomLines::concaveFan_data()
{
    QTest::addColumn<QVector<DVector3D>>("points");
    // The sign compares the turn at the first three points with that of the outline, which runs
    // counter-clockwise in both rows. From (0, 0), (4, 0), (4, 4) the cross product is +16, the
    // same sense, and the span stays 2. From (4, 4), (2, 1), (0, 4) it is -12, the opposite sense,
    // and the span becomes -2.
    QTest::addColumn<QString>("span");

    // A square with its top edge pushed in to (2, 1).
    QTest::newRow("first corner turns with the outline")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(4, 4, 0), DVector3D(2, 1, 0),
                              DVector3D(0, 4, 0)}
        << "span 2 inside";
    // The same outline begun at the dent: the first three points turn
    // against the outline, so every triangle faces away from the fan.
    QTest::newRow("first corner is the dent")
        << QVector<DVector3D>{DVector3D(4, 4, 0), DVector3D(2, 1, 0), DVector3D(0, 4, 0), DVector3D(0, 0, 0),
                              DVector3D(4, 0, 0)}
        << "span -2 inside";
}

void TestPhantomLines::concaveFan()
{
    QFETCH(QVector<DVector3D>, points);
    QFETCH(QString, span);

    auto *fan = MakePhantom<CFanPhantom>(CPhantom::kFanShape, QStringLiteral("F"));
    CZone *zone = MakeZone(QStringLiteral("Z"));
    QVERIFY(fan && zone);
    fan->SetPoints(points);
    fan->SetSpan(2.0);
    // The subject is what brings the cutting about; concaveFanRoles shows the same outline left
    // whole without one.
    fan->SetBool(PhantomSubjectKeyText(CPhantom::kKillList, zone->GetItemId()), true, false);

    bool result = false;
    const QString text = Write(fan, &result);
    QVERIFY(result);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("# Phantom: F (2001)"));
    for (int n = 0; n < points.size(); ++n)
        QVERIFY2(lines.at(1 + n).startsWith(QStringLiteral("    -vertex F.p%1 ").arg(n + 1)), qPrintable(text));
    QCOMPARE(LinesStartingWith(text, QStringLiteral("    -vertex")).size(), points.size());

    // Three triangles, each with its own kill row; together they cover the
    // outline once (area 16 - 4 of the dent = 10).
    const QStringList shapes = LinesStartingWith(text, QStringLiteral("-phantom"));
    QCOMPARE(shapes.size(), 3);
    double area = 0.0;
    // Index of the next line to check. The header and five vertex lines take 0 to 5, so the first
    // triangle row is at 6, and each triangle moves it on by three.
    int at = 1 + points.size();
    for (int t = 0; t < shapes.size(); ++t) {
        const QString lead = QStringLiteral("-phantom kill_F_Triangle%1 fan.cylinder ").arg(t + 1);
        QVERIFY2(shapes.at(t).startsWith(lead), qPrintable(text));
        QVERIFY2(shapes.at(t).endsWith(QLatin1Char(' ') + span), qPrintable(text));
        QCOMPARE(lines.at(at), shapes.at(t));
        QCOMPARE(lines.at(at + 1), QStringLiteral("-chimera do.not.cut.holes.in all"));
        QCOMPARE(lines.at(at + 2), QStringLiteral("\t-chimera cut.holes.in Z"));
        at += 3;

        const QStringList tokens = shapes.at(t).mid(lead.size()).split(QLatin1Char(' '));
        // Three pairs of "np" and a name, then "span", its number and "inside": 6 + 3 = 9.
        QCOMPARE(tokens.size(), 9);
        DVector3D corner[3];
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(tokens.at(2 * c), QStringLiteral("np"));
            QVERIFY(tokens.at(2 * c + 1).startsWith(QLatin1String("F.p")));
            // Drops "F.p" and goes from names counted from 1 to list indices, so "F.p4" gives 3.
            // Text that isn't a number reads as 0 and ends up as -1, which the next check stops.
            const int index = tokens.at(2 * c + 1).mid(3).toInt() - 1;
            QVERIFY(index >= 0 && index < points.size());
            corner[c] = points.at(index);
        }
        // Sizes are added without sign, so triangles that overlap or leave the outline make the
        // sum too large. Fanning the first row plainly from (0, 0) would give 8 + 2 + 4 = 14
        // instead of 10.
        area += 0.5 * CrossProduct(corner[1] - corner[0], corner[2] - corner[0]).Length();
    }
    // The final line break leaves one empty string after the split, at index 6 + 3 * 3 = 15; the
    // size check makes sure nothing else follows.
    QCOMPARE(lines.at(at), QString());
    QCOMPARE(lines.size(), at + 1);
    QVERIFY(std::abs(area - 10.0) < 1e-12);
}

void TestPhantomLines::concaveFanRoles()
{
    auto *fan = MakePhantom<CFanPhantom>(CPhantom::kFanShape, QStringLiteral("F"));
    CZone *zone = MakeZone(QStringLiteral("Z"));
    QVERIFY(fan && zone);
    fan->SetPoints({DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(4, 4, 0), DVector3D(2, 1, 0),
                    DVector3D(0, 4, 0)});

    // Nothing to do: the whole fan's kill line naming no zone.
    bool result = false;
    QString text = Write(fan, &result);
    QVERIFY(result);
    QCOMPARE(LinesStartingWith(text, QStringLiteral("-")),
             QStringList({QStringLiteral("-phantom kill_F fan.cylinder np F.p1 np F.p2 np F.p3 np F.p4 np F.p5 "
                                         "span 1 inside"),
                          QStringLiteral("-chimera do.not.cut.holes.in all")}));
    QCOMPARE(LinesStartingWith(text, QStringLiteral("    -vertex")).size(), 5);

    // Revive and initial value per triangle, vertices once.
    fan->SetBool(PhantomSubjectKeyText(CPhantom::kReviveList, zone->GetItemId()), true, false);
    fan->SetDouble(QStringLiteral("Parameter.Temperature"), 300.0, CPhantom::kNotSet);
    text = Write(fan, &result);
    QVERIFY(result);
    // This is the second write of the same fan, and the number has moved on to 2002: it counts
    // blocks written, not items.
    QVERIFY2(text.startsWith(QLatin1String("# Phantom: F (2002)\n    -vertex F.p1 ")), qPrintable(text));
    QCOMPARE(LinesStartingWith(text, QStringLiteral("    -vertex")).size(), 5);
    const QStringList rows = LinesStartingWith(text, QStringLiteral("-"));
    // Five rows for each triangle: the revive shape, "-revive", the do.not.cut line, the plain
    // shape and "-init". The tabbed cut lines don't begin with "-" and are counted by themselves
    // at the end.
    QCOMPARE(rows.size(), 3 * 5);
    for (int t = 0; t < 3; ++t) {
        const QString triangle = QStringLiteral("_F_Triangle%1 fan.cylinder ").arg(t + 1);
        QVERIFY2(rows.at(5 * t).startsWith(QStringLiteral("-phantom revive") + triangle), qPrintable(text));
        QCOMPARE(rows.at(5 * t + 1), QStringLiteral("-revive"));
        QCOMPARE(rows.at(5 * t + 2), QStringLiteral("-chimera do.not.cut.holes.in all"));
        QVERIFY2(rows.at(5 * t + 3).startsWith(QStringLiteral("-shape shape") + triangle), qPrintable(text));
        QCOMPARE(rows.at(5 * t + 4), QStringLiteral("-init T = 300"));
    }
    QCOMPARE(LinesStartingWith(text, QStringLiteral("\t-chimera cut.holes.in Z")).size(), 3);
}

// ------------------------------------------------------------ header

void TestPhantomLines::withoutSimulation()
{
    CCylinderPhantom cylinder;
    CFanPhantom fan;
    fan.SetPoints({DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(4, 4, 0), DVector3D(2, 1, 0),
                   DVector3D(0, 4, 0)});
    for (CPhantom *phantom : {static_cast<CPhantom *>(&cylinder), static_cast<CPhantom *>(&fan)}) {
        bool result = true;
        // A phantom outside a simulation must fail without leaving anything behind, not even its
        // header or vertices.
        QCOMPARE(Write(phantom, &result), QString());
        QVERIFY(!result);
        QString cut;
        QTextStream out(&cut);
        QVERIFY(!phantom->WriteCutHolesLines(out, CPhantom::kKillList, {}));
        out.flush();
        QCOMPARE(cut, QString());
    }
}

void TestPhantomLines::headerNameAndNumbers()
{
    // A line break in a name would end the header comment and let the rest, "-phantom kill_X",
    // stand as a line of its own in the input.
    auto *first = MakePhantom<CRegionPhantom>(CPhantom::kRegionShape, QStringLiteral("A\r\n-phantom kill_X"));
    auto *second = MakePhantom<CRegionPhantom>(CPhantom::kRegionShape, QStringLiteral("B"));
    QVERIFY(first && second);
    bool result = false;
    QString text = Write(first, &result);
    QVERIFY(result);
    text += Write(second, &result);
    QVERIFY(result);
    QVERIFY2(text.startsWith(QLatin1String("# Phantom: A?" "?-phantom kill_X (2001)\n-phantom kill_")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("\n# Phantom: B (2002)\n-phantom kill_B region inside\n")), qPrintable(text));
    // Two region blocks of three lines each: a break that got through, in the header or in the
    // name within the shape line, would raise the count.
    QCOMPARE(text.count(QLatin1Char('\n')), 6);
}

QTEST_MAIN(TestPhantomLines)
#include "tst_phantomlines.moc"
