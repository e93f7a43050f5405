// Phantoms: the local placement built from each shape's points, the setters'
// refusals, fan points and their flattening, mirroring world transforms,
// edits made in world coordinates, the stored bytes and the subject ids.

#include "../kelvofixture.h"

#include "drawables/flatgeometrydrawable.h"
#include "drawables/phantomdrawable.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/selectables/phantomselectables.h"

#include <QJsonArray>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace KelvoFixture;

// Viewers named by the simulation's display object in init(). A call with viewer -1 reaches both,
// which is why tests that pass -1 expect two selectables and tests that pass one id expect one.
const qint64 kPhantomViewer = 61;
const qint64 kSecondPhantomViewer = 62;

// Asks for the item's selectables with -1 for both viewer and type, so the list spans every
// viewer, and keeps those that really are a T. The cast drops others silently, so a count from
// here says nothing about selectables of another class.
template <typename T>
QList<T *> PhantomSelectablesOf(const CItem &item)
{
    QList<T *> found;
    for (ISelectable *s :
         DocumentHost::Get()->GetSelectablesOfSubItem(-1, item.GetSimulationId(), item.GetItemId(), -1)) {
        if (auto *t = dynamic_cast<T *>(s))
            found.append(t);
    }
    return found;
}

// Distance test for points that have gone through a matrix, where exact equality would fail on
// rounding. A NaN coordinate makes the comparison false, so it counts as not near.
bool PhantomNear(const DVector3D &a, const DVector3D &b, double tolerance = 1e-12)
{
    return (a - b).Length() <= tolerance;
}

// Seventeen significant digits tell any two doubles apart, so a failure message still shows a
// difference near the 1e-12 tolerance.
QString PhantomPointText(const DVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
}

// Builds a rigid world transform: a turn about z and a move. The angle is in radians, unlike the
// ellipse's own angle, which is in degrees. With M_PI / 2 and no move, (1, 0, 10) goes to (0, 1,
// 10).
STransform PhantomMove(const DVector3D &move, double angle)
{
    DMatrix4x4 m;
    m.Rotate(angle, DVector3D(0, 0, 1));
    m.Translate(move);
    return STransform(m);
}

// Appends the elements in the order the matrix stores them, eight bytes each with the highest byte
// first. The 16 elements make 128 bytes, the unit that cutBytesChangeNothing() counts back by.
void AppendBigEndianDoubles(QByteArray &bytes, const DMatrix4x4 &m)
{
    for (double v : m.m) {
        quint64 raw = 0;
        // Copying the bits gives the integer pattern of the double without reading it through a
        // pointer of the wrong type, which the language does not allow.
        std::memcpy(&raw, &v, sizeof raw);
        const quint64 big = qToBigEndian(raw);
        bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
    }
}
} // namespace

// Qt Test runs each private slot as a test, wrapped in init() and cleanup(). A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row. As the
// fixture is rebuilt for each row, prompts and items never carry over from one row to the next.
class TestPhantoms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newShapes_data();
    void newShapes();
    void localTransform_data();
    void localTransform();
    void cylinderWithEqualEnds();

    void ellipseAngle_data();
    void ellipseAngle();
    void semiAxisB_data();
    void semiAxisB();
    void cylinderRadii_data();
    void cylinderRadii();
    void batchRunLogsRefusals();

    void fanFlattening();
    void fanEditing();
    void fanPointsBounded();
    void storedFanCountBounded_data();
    void storedFanCountBounded();

    void mirroringWorldTransform();
    void worldTransformsCompose();
    void editsInWorldCoordinates();
    void fanEditUnderWorldTransform();
    void singularWorldTransformRefusesEdits();

    void goldenBytes();
    void loadRestoresMatrices();
    void cutBytesChangeNothing();

    void subjectIds();

    void selectablesPerViewer();
    void drawablesFollowEdits();
    void mirroredEllipseOnRefresh();
    void fanSkipsForeignSelectable();
    void shapeSelectables_data();
    void shapeSelectables();
    void displayStateRoundTrip();
    void displayStateRefusals_data();
    void displayStateRefusals();
    void noViewer();

private:
    // Returns null when the created item is not a T, so callers check the pointer before using it.
    // They borrow the item and do not delete it.
    template <typename T>
    T *Make(qint64 shape);
    QStringList MessageTexts() const;

    std::unique_ptr<CEnvironment> m_environment;
    // Plain pointer to the simulation handed to m_shown. Nothing here deletes it; cleanup() only
    // clears it once m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// The environment comes first because it holds the prompt service and must be in place before the
// simulation is created and shown. cleanup() takes things down in the opposite order.
void TestPhantoms::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kPhantomViewer, kSecondPhantomViewer});
}

void TestPhantoms::cleanup()
{
    // Explicit resets fix the order: the shown simulation goes while the environment still exists.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Creates the item by kind and shape through the simulation, then looks it up by the returned id,
// so the tests get phantoms that are registered there and not loose objects.
template <typename T>
T *TestPhantoms::Make(qint64 shape)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kPhantomKind, shape, false, -1, -1, 0);
    return dynamic_cast<T *>(m_simulation->GetItem(id, -1));
}

// Gathers the texts of the "Input Error" messages in the order they were asked. The list grows
// through a test, so a later comparison has to include the earlier refusals too; prompts of
// another kind or title are left out.
QStringList TestPhantoms::MessageTexts() const
{
    QStringList texts;
    for (const CScriptedPromptService::SAsked &asked : m_environment->prompt.Transcript()) {
        if (asked.kind == QLatin1String("message") && asked.title == QLatin1String("Input Error"))
            texts << asked.text;
    }
    return texts;
}

// ------------------------------------------------------------ construction

void TestPhantoms::newShapes_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QString>("description");
    QTest::newRow("region") << CPhantom::kRegionShape << "Region";
    QTest::newRow("ellipse") << CPhantom::kEllipseShape << "Ellipse";
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape << "Ellipsoid";
    QTest::newRow("cylinder") << CPhantom::kCylinderShape << "Cylinder";
    QTest::newRow("fan") << CPhantom::kFanShape << "Fan";
}

void TestPhantoms::newShapes()
{
    QFETCH(qint64, shape);
    QFETCH(QString, description);
    CPhantom *phantom = Make<CPhantom>(shape);
    QVERIFY(phantom);
    QCOMPARE(phantom->GetKind(), CKelvoItem::kPhantomKind);
    QCOMPARE(phantom->GetSelectableType(), CKelvoItem::kPhantomType);
    QCOMPARE(phantom->GetShapeType(), shape);
    QCOMPARE(phantom->GetDescription(), description);
    QVERIFY(phantom->GetWorldTransform().isIdentity);
    // A default cylinder's span is the default and stays out of the record.
    QVERIFY(!phantom->GetDoubleKeys(QString()).contains(QStringLiteral("Span")));
    if (shape == CPhantom::kFanShape) {
        // The cast needs no check, because the shape type was compared above and a failed QCOMPARE
        // leaves the function.
        auto *fan = static_cast<CFanPhantom *>(phantom);
        QCOMPARE(fan->GetPointCount(), qint64(4));
        QCOMPARE(fan->GetPoint(2), DVector3D(1, 1, 0));
    }
}

// Each row gives the two defining points, a point in the shape's own frame and the place where the
// local matrix must put it. In that frame the axis runs along x, starting at the first point.
void TestPhantoms::localTransform_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<DVector3D>("first");
    QTest::addColumn<DVector3D>("second");
    QTest::addColumn<double>("angle");
    QTest::addColumn<DVector3D>("canonical");
    QTest::addColumn<DVector3D>("expected");

    const double b = 0.25;
    // The axis points exactly against x. The cross product of the two directions is zero here, so
    // it cannot supply an axis to turn about, and the half turn needs separate care.
    QTest::newRow("ellipse along -x") << CPhantom::kEllipseShape << DVector3D(0, 0, 0) << DVector3D(-1, 0, 0) << 0.0
                                      << DVector3D(1, 0, 0) << DVector3D(-1, 0, 0);
    // The axis already lies along x, so only the tilt acts. Ninety degrees carry +y to -z, which
    // fixes the sign of the angle.
    QTest::newRow("ellipse tilted 90") << CPhantom::kEllipseShape << DVector3D(0, 0, 0) << DVector3D(1, 0, 0)
                                       << 90.0 << DVector3D(0, b, 0) << DVector3D(0, 0, -b);
    // The points are 3 apart, so x = 3 in the shape's frame must land on the second point, (1, 5,
    // 3).
    QTest::newRow("ellipse along y") << CPhantom::kEllipseShape << DVector3D(1, 2, 3) << DVector3D(1, 5, 3) << 0.0
                                     << DVector3D(3, 0, 0) << DVector3D(1, 5, 3);
    // The difference is (1, 2, 2), with length sqrt(1 + 4 + 4) = 3, so x = 3 reaches the second
    // point.
    QTest::newRow("ellipsoid axis end") << CPhantom::kEllipsoidShape << DVector3D(1, 2, 3) << DVector3D(2, 4, 5)
                                        << 0.0 << DVector3D(3, 0, 0) << DVector3D(2, 4, 5);
    // Turning x onto y carries y onto -x. The point stays at distance 1 although the axis is 2
    // long, so the matrix places the shape without scaling it.
    QTest::newRow("ellipsoid off axis keeps distance")
        << CPhantom::kEllipsoidShape << DVector3D(0, 0, 0) << DVector3D(0, 2, 0) << 0.0 << DVector3D(0, 1, 0)
        << DVector3D(-1, 0, 0);
    // The difference is (3, -4, 12), with length sqrt(9 + 16 + 144) = 13, an exact whole number
    // for the span check in the test.
    QTest::newRow("cylinder axis end") << CPhantom::kCylinderShape << DVector3D(-1, 1, 0) << DVector3D(2, -3, 12)
                                       << 0.0 << DVector3D(13, 0, 0) << DVector3D(2, -3, 12);
}

// The chain of casts picks the setters that fit the shape. Region and fan have no branch, so a row
// for either would leave the points at their defaults.
void TestPhantoms::localTransform()
{
    QFETCH(qint64, shape);
    QFETCH(DVector3D, first);
    QFETCH(DVector3D, second);
    QFETCH(double, angle);
    QFETCH(DVector3D, canonical);
    QFETCH(DVector3D, expected);

    CPhantom *phantom = Make<CPhantom>(shape);
    QVERIFY(phantom);
    if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(phantom)) {
        ellipse->SetA1(first);
        ellipse->SetA2(second);
        ellipse->SetAngle(angle);
    } else if (auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(phantom)) {
        ellipsoid->SetA1(first);
        ellipsoid->SetA2(second);
    } else if (auto *cylinder = dynamic_cast<CCylinderPhantom *>(phantom)) {
        cylinder->SetP0(first);
        cylinder->SetP1(second);
        // The span is not set here: it follows from the two end points. QCOMPARE on doubles allows
        // a small relative error.
        QCOMPARE(cylinder->GetSpan(), (second - first).Length());
    }
    // No world transform has been set, so the setters' coordinates and the local ones are the same
    // and the mapped point can be compared with the row directly.
    const DVector3D mapped = phantom->GetLocalTransform().matrix.Map(canonical);
    QVERIFY2(PhantomNear(mapped, expected), qPrintable(PhantomPointText(mapped)));
    // Without a world transform the views see the local placement.
    QVERIFY(phantom->GetGridTransform() == phantom->GetLocalTransform().matrix);
}

// With no length there is no direction to turn to, so the placement must fall back to a plain move
// to the common point, with no NaN from dividing by zero.
void TestPhantoms::cylinderWithEqualEnds()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    cylinder->SetP0(DVector3D(2, 3, 4));
    cylinder->SetP1(DVector3D(2, 3, 4));
    // A span of 0 differs from the default and is therefore written to the record, whereas
    // newShapes() finds no such key on a fresh cylinder.
    QVERIFY(cylinder->GetDoubleKeys(QString()).contains(QStringLiteral("Span")));
    QCOMPARE(cylinder->GetSpan(), 0.0);
    DMatrix4x4 translation;
    translation.Translate(DVector3D(2, 3, 4));
    // Exact equality is meant: no turn is involved, so no rounding can creep in.
    QVERIFY(cylinder->GetLocalTransform().matrix == translation);
    QVERIFY(!cylinder->GetLocalTransform().isIdentity);
}

// ------------------------------------------------------------ refusals

void TestPhantoms::ellipseAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("stored");
    QTest::newRow("360") << 360.0 << 360.0;
    QTest::newRow("-360") << -360.0 << -360.0;
    QTest::newRow("360.5") << 360.5 << 12.0;
    QTest::newRow("-361") << -361.0 << 12.0;
    // NaN compares false with everything, so a plain check for below -360 or above 360 would let
    // it through. It must be refused like any other value outside the range.
    QTest::newRow("not a number") << std::nan("") << 12.0;
}

void TestPhantoms::ellipseAngle()
{
    QFETCH(double, angle);
    QFETCH(double, stored);
    auto *ellipse = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    QVERIFY(ellipse);
    // A start value that no row asks for, so an accepted and a refused request can be told apart
    // by the stored angle.
    ellipse->SetAngle(12.0);
    const DMatrix4x4 before = ellipse->GetLocalTransform().matrix;
    ellipse->SetAngle(angle);
    QCOMPARE(ellipse->GetAngle(), stored);
    // Also true for NaN, which is unequal to every number.
    const bool refused = stored != angle;
    QCOMPARE(MessageTexts(),
             refused ? QStringList{QStringLiteral("Ellipse angle outside range [-360, 360]")} : QStringList());
    // The matrix is compared as well as the angle: a refused value must not rebuild the placement,
    // and an accepted one must. Even 360, a full turn, differs from the placement at 12 degrees.
    QCOMPARE(ellipse->GetLocalTransform().matrix == before, refused);
}

// Zero is accepted for both shapes and a negative value is refused, leaving the default of 0.25.
// The message names the shape, so each has its own text.
void TestPhantoms::semiAxisB_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("ellipse 0") << CPhantom::kEllipseShape << 0.0 << 0.0 << QString();
    QTest::newRow("ellipse -0.1") << CPhantom::kEllipseShape << -0.1 << 0.25
                                  << QStringLiteral("Ellipse semi-axis must be positive");
    QTest::newRow("ellipsoid 0") << CPhantom::kEllipsoidShape << 0.0 << 0.0 << QString();
    QTest::newRow("ellipsoid -0.1") << CPhantom::kEllipsoidShape << -0.1 << 0.25
                                    << QStringLiteral("Ellipsoid semi-axis must be positive");
    QTest::newRow("ellipsoid 3") << CPhantom::kEllipsoidShape << 3.0 << 3.0 << QString();
}

void TestPhantoms::semiAxisB()
{
    QFETCH(qint64, shape);
    QFETCH(double, value);
    QFETCH(double, stored);
    QFETCH(QString, message);
    CPhantom *phantom = Make<CPhantom>(shape);
    QVERIFY(phantom);
    if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(phantom))
        ellipse->SetB(value);
    else
        static_cast<CEllipsoidPhantom *>(phantom)->SetB(value);
    QCOMPARE(phantom->GetSemiAxisB(), stored);
    QCOMPARE(MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// Each pair holds the inner radius in x and the outer in y. The "quiet" rows show that showMessage
// decides only about the prompt; the result and the stored pair are the same either way.
void TestPhantoms::cylinderRadii_data()
{
    QTest::addColumn<QPointF>("radii");
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QPointF>("stored");
    QTest::addColumn<QString>("message");
    const QPointF start(0.0, 0.5);
    QTest::newRow("equal radii") << QPointF(0.5, 0.5) << true << true << QPointF(0.5, 0.5) << QString();
    // The result tells whether the pair is valid, not whether anything changed, so setting the
    // current values again returns true.
    QTest::newRow("unchanged") << start << true << true << start << QString();
    QTest::newRow("inner above outer, quiet") << QPointF(0.6, 0.5) << false << false << start << QString();
    QTest::newRow("inner above outer") << QPointF(0.6, 0.5) << true << false << start
                                       << QStringLiteral("Inner radius must be smaller or equal to outer radius");
    QTest::newRow("negative inner") << QPointF(-0.1, 0.5) << true << false << start
                                    << QStringLiteral("Cylinder radius must be positive");
    QTest::newRow("negative outer, quiet") << QPointF(0.0, -1.0) << false << false << start << QString();
    QTest::newRow("wider ring") << QPointF(1.0, 2.0) << false << true << QPointF(1.0, 2.0) << QString();
}

void TestPhantoms::cylinderRadii()
{
    QFETCH(QPointF, radii);
    QFETCH(bool, showMessage);
    QFETCH(bool, result);
    QFETCH(QPointF, stored);
    QFETCH(QString, message);
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    QCOMPARE(cylinder->SetR0(radii, showMessage), result);
    QCOMPARE(cylinder->GetR0(), stored);
    // The two ends are independent: setting the pair of one leaves the other at its default.
    QCOMPARE(cylinder->GetR1(), QPointF(0.0, 0.5));
    QCOMPARE(MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    // The other end follows the same rules. It is set without messages, and the transcript has
    // already been compared, so this part checks only the result and the stored pair.
    QCOMPARE(cylinder->SetR1(radii, false), result);
    QCOMPARE(cylinder->GetR1(), stored);
}

void TestPhantoms::batchRunLogsRefusals()
{
    // Must be set before the edits below, since it decides where their refusals go.
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    auto *ellipse = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(ellipse && cylinder);
    ellipse->SetAngle(400.0);
    ellipse->SetB(-1.0);
    // Even with showMessage true, batch mode keeps the prompt away. The false result is then how
    // the caller learns of the refusal.
    QVERIFY(!cylinder->SetR0(QPointF(-1.0, 1.0), true));
    // Nobody is asked: the refusals go to the log, the values stay.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    QCOMPARE(ellipse->GetAngle(), 0.0);
    QCOMPARE(ellipse->GetSemiAxisB(), 0.25);
    QCOMPARE(cylinder->GetR0(), QPointF(0.0, 0.5));
}

// ------------------------------------------------------------ fan points

void TestPhantoms::fanFlattening()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    // The plane of the first three points is z = 1.
    fan->SetPoints({DVector3D(0, 0, 1), DVector3D(2, 0, 1), DVector3D(2, 2, 1), DVector3D(1, 3, 1.5),
                    DVector3D(0, 2, -4)});
    const QVector<DVector3D> points = fan->GetLocalPoints();
    QCOMPARE(points.size(), 5);
    QCOMPARE(fan->GetPointCount(), qint64(5));
    QCOMPARE(points.at(1), DVector3D(2, 0, 1));
    QVERIFY2(PhantomNear(points.at(3), DVector3D(1, 3, 1)), qPrintable(PhantomPointText(points.at(3))));
    QVERIFY2(PhantomNear(points.at(4), DVector3D(0, 2, 1)), qPrintable(PhantomPointText(points.at(4))));

    // Three points define their own plane, however tilted, so none of them may move and the
    // comparison is exact.
    const QVector<DVector3D> three{DVector3D(0, 0, 0), DVector3D(1, 0, 3), DVector3D(0, 5, 1)};
    fan->SetPoints(three);
    QCOMPARE(fan->GetLocalPoints(), three);
    QCOMPARE(fan->GetPointCount(), qint64(3));
    // No stale point of the longer list survives.
    QCOMPARE(fan->GetDVector3D(QStringLiteral("Points.3"), DVector3D(-1, -1, -1)), DVector3D(-1, -1, -1));
}

void TestPhantoms::fanEditing()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    // The default fan has four points, so the valid indices are 0 to 3. Index 4 is refused by
    // SetPoint too: it does not append.
    const QVector<DVector3D> square = fan->GetPoints();
    fan->RemovePoint(-1);
    fan->RemovePoint(4);
    fan->SetPoint(4, DVector3D(5, 5, 0));
    QCOMPARE(fan->GetPoints(), square);

    // AddPoint returns the point as the fan holds it after flattening. This one is already in the
    // plane z = 0 and comes back as given.
    QCOMPARE(fan->AddPoint(DVector3D(-1, 0.5, 0)), DVector3D(-1, 0.5, 0));
    QCOMPARE(fan->GetPointCount(), qint64(5));
    fan->SetPoint(0, DVector3D(0.5, -1, 0));
    QCOMPARE(fan->GetPoint(0), DVector3D(0.5, -1, 0));
    // The points behind the removed one move down by one index, so the order around the fan is
    // kept.
    fan->RemovePoint(1);
    QCOMPARE(fan->GetPoints(),
             (QVector<DVector3D>{DVector3D(0.5, -1, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0),
                                 DVector3D(-1, 0.5, 0)}));
}

// The setters refuse a list longer than a fan holds, with their message,
// and keep the points they had.
void TestPhantoms::fanPointsBounded()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    const QVector<DVector3D> square = fan->GetLocalPoints();
    const QString limit = QStringLiteral("A fan has at most %1 points").arg(CFanPhantom::kMaxPoints);

    // One point more than the bound, so the whole list is refused, not cut to fit.
    fan->SetPoints(QVector<DVector3D>(int(CFanPhantom::kMaxPoints) + 1, DVector3D(1, 0, 0)));
    QCOMPARE(MessageTexts(), QStringList{limit});
    QCOMPARE(fan->GetLocalPoints(), square);

    // The points run along the unit circle in z = 0. Three different points on a circle are never
    // in line, so the first three define a plane and the others already lie in it.
    QVector<DVector3D> full(int(CFanPhantom::kMaxPoints));
    for (int i = 0; i < full.size(); ++i)
        full[i] = DVector3D(std::cos(i * 1e-3), std::sin(i * 1e-3), 0.0);
    fan->SetPoints(full);
    QCOMPARE(fan->GetPointCount(), CFanPhantom::kMaxPoints);
    // Still the one message from before: a list of exactly the maximum length is accepted without
    // a prompt.
    QCOMPARE(MessageTexts().size(), 1);
    // Adding goes through the same bound. The fan is full, so the message appears a second time
    // and the count stays.
    fan->AddPoint(DVector3D(0, 0, 0));
    QCOMPARE(MessageTexts(), (QStringList{limit, limit}));
    QCOMPARE(fan->GetPointCount(), CFanPhantom::kMaxPoints);
}

// The rows sit on both sides of each limit: just past the bound, far past it, below zero, and
// exactly at the bound, which must still load.
void TestPhantoms::storedFanCountBounded_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a billion") << qint64(1000000000) << false;
    QTest::newRow("one past the bound") << CFanPhantom::kMaxPoints + 1 << false;
    QTest::newRow("negative") << qint64(-3) << false;
    QTest::newRow("at the bound") << CFanPhantom::kMaxPoints << true;
}

// A record's count asked for that many points whatever the record held;
// beyond the bound it is refused on load, nothing changed.
void TestPhantoms::storedFanCountBounded()
{
    QFETCH(qint64, count);
    QFETCH(bool, loads);
    auto *source = Make<CFanPhantom>(CPhantom::kFanShape);
    auto *target = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(source && target);
    // Three points unlike the default four, so a load that changed the target before refusing
    // would show up in the bytes and in the count.
    target->SetPoints({DVector3D(0, 0, 0), DVector3D(3, 0, 0), DVector3D(0, 3, 0)});
    const QByteArray before = target->Save();
    // Writes the key directly, past the setters and their bound, so the saved record claims a
    // count that does not match the points it holds.
    source->SetInt64(QStringLiteral("PointCount"), count, 0);

    QCOMPARE(target->Load(source->Save(), 1.0), loads);
    // At the bound the count is taken as it stands, although the source was never given that many
    // points. The checks below concern refused counts only.
    if (loads) {
        QCOMPARE(target->GetPointCount(), count);
        QVERIFY(MessageTexts().isEmpty());
        return;
    }
    QCOMPARE(target->Save(), before);
    QCOMPARE(target->GetLocalPoints().size(), 3);
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("A fan has at most %1 points").arg(CFanPhantom::kMaxPoints)});
    // Read from the record directly, the count stays within the bound too.
    source->SetInt64(QStringLiteral("PointCount"), count, 0);
    // Only the range is checked, not which value the getter gives for a bad count.
    QVERIFY(source->GetPointCount() >= 0 && source->GetPointCount() <= CFanPhantom::kMaxPoints);
}

// ------------------------------------------------------------ world transforms

void TestPhantoms::mirroringWorldTransform()
{
    auto *ellipse = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    QVERIFY(ellipse);
    // The span is set before the world transform, so the checks below show what the mirror alone
    // changes.
    ellipse->SetSpan(2.5);
    QVERIFY(ellipse->PreservesOrientation());
    QCOMPARE(ellipse->GetSignedSpan(), 2.5);

    // A single mirror reverses orientation; the added move has no influence on that.
    STransform mirror;
    mirror.PreMirror(1);
    mirror.PreTranslate(DVector3D(0, 3, 0));
    ellipse->SetTransform(mirror);
    QVERIFY(!ellipse->PreservesOrientation());
    // The sign appears only in GetSignedSpan(). GetSpan() and the record keep the positive 2.5, so
    // mirroring never alters stored data.
    QCOMPARE(ellipse->GetSignedSpan(), -2.5);
    QCOMPARE(ellipse->GetSpan(), 2.5);
    QCOMPARE(ellipse->GetDouble(QStringLiteral("Span"), 0.0), 2.5);

    // Two mirrors make a turn.
    ellipse->ApplyToTree(mirror, true);
    // The true argument puts the second mirror on top of the first, and two reversals cancel.
    // Setting the mirror in place of the first would leave the shape reversed.
    QVERIFY(ellipse->PreservesOrientation());
}

void TestPhantoms::worldTransformsCompose()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    cylinder->SetP0(DVector3D(1, 0, 0));
    cylinder->SetP1(DVector3D(1, 0, 4));
    // A copy taken before any world transform, used below to show that none of the later calls
    // touches the local placement.
    const STransform local = cylinder->GetLocalTransform();

    const STransform move = PhantomMove(DVector3D(0, 0, 10), 0.0);
    const STransform turn = PhantomMove(DVector3D(), M_PI / 2);
    // With false the given transform replaces the world transform; with true it is applied after
    // the one already there.
    cylinder->ApplyToTree(move, false);
    cylinder->ApplyToTree(turn, true);
    // Turned after the move: (1, 0, 0) goes to (1, 0, 10), then to (0, 1, 10).
    QVERIFY2(PhantomNear(cylinder->GetP0(), DVector3D(0, 1, 10)), qPrintable(PhantomPointText(cylinder->GetP0())));
    QVERIFY(cylinder->GetLocalTransform() == local);
    // The grid matrix is the world matrix times the local one, so a point goes through the local
    // placement first.
    QVERIFY(cylinder->GetGridTransform() == cylinder->GetWorldTransform().matrix.Multiply(local.matrix));
    // The record keeps the points as stored.
    QCOMPARE(cylinder->GetDVector3D(QStringLiteral("P0"), DVector3D()), DVector3D(1, 0, 0));

    // The grid matrix can be set by itself. The local and world transforms stay, so from here on
    // it is no longer their product.
    DMatrix4x4 grid;
    grid.Translate(DVector3D(9, 9, 9));
    cylinder->SetGridTransform(grid);
    QVERIFY(cylinder->GetGridTransform() == grid);
    QVERIFY(cylinder->GetLocalTransform() == local);
    QVERIFY(!cylinder->GetWorldTransform().isIdentity);

    // Replacing with the identity clears the move and the turn. It also rebuilds the grid matrix,
    // so the one set by hand above is lost.
    cylinder->ApplyToTree(STransform(), false);
    QVERIFY(cylinder->GetWorldTransform().isIdentity);
    QVERIFY(cylinder->GetGridTransform() == local.matrix);
}

// With a world transform set, the point getters and setters both speak world coordinates while the
// record holds local ones. A setter has to apply the inverse, and these round trips would drift if
// either side left out its half.
void TestPhantoms::editsInWorldCoordinates()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    auto *ellipse = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    auto *ellipsoid = Make<CEllipsoidPhantom>(CPhantom::kEllipsoidShape);
    QVERIFY(cylinder && ellipse && ellipsoid);
    const STransform world = PhantomMove(DVector3D(3, -2, 1), 0.4);
    // The casts give the list a single element type, which the compiler could not work out from
    // three different pointer types.
    for (CPhantom *phantom : {static_cast<CPhantom *>(cylinder), static_cast<CPhantom *>(ellipse),
                              static_cast<CPhantom *>(ellipsoid)})
        phantom->SetTransform(world);

    // Storing what the getters show leaves each shape where it is.
    const DVector3D p0 = cylinder->GetP0();
    const DVector3D p1 = cylinder->GetP1();
    cylinder->SetP0(p0);
    cylinder->SetP1(p1);
    QVERIFY2(PhantomNear(cylinder->GetP0(), p0), qPrintable(PhantomPointText(cylinder->GetP0())));
    QVERIFY2(PhantomNear(cylinder->GetP1(), p1), qPrintable(PhantomPointText(cylinder->GetP1())));
    // The world transform is rigid, so the default length of 1 must survive the trip through world
    // coordinates and back.
    QVERIFY(std::fabs(cylinder->GetSpan() - 1.0) < 1e-12);

    const DVector3D a2 = ellipse->GetA2();
    ellipse->SetA2(a2);
    QVERIFY(PhantomNear(ellipse->GetA2(), a2));

    // A point given in world coordinates is where the getter finds it.
    ellipsoid->SetA2(DVector3D(10, 10, 10));
    QVERIFY2(PhantomNear(ellipsoid->GetA2(), DVector3D(10, 10, 10), 1e-12),
             qPrintable(PhantomPointText(ellipsoid->GetA2())));
    // The origin of the shape's frame lands on A1 as stored, in local coordinates. Moving A2 turns
    // the ellipsoid but must not shift that point.
    QVERIFY(PhantomNear(ellipsoid->GetLocalTransform().matrix.Map(DVector3D()),
                        ellipsoid->GetDVector3D(QStringLiteral("A1"), DVector3D())));
}

void TestPhantoms::fanEditUnderWorldTransform()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    // Stored points before the world transform. The test holds the local list against these and
    // the world list against "before".
    const QVector<DVector3D> stored = fan->GetLocalPoints();
    fan->SetTransform(PhantomMove(DVector3D(5, 0, 2), 1.1));
    const QVector<DVector3D> before = fan->GetPoints();

    // Point 2 is one of the three that define the plane. The turn is about z, so the fan lies flat
    // at world z = 2, and a step without z keeps that plane.
    fan->SetPoint(2, before.at(2) + DVector3D(0.5, 0.25, 0));
    const QVector<DVector3D> after = fan->GetPoints();
    // The other points keep their stored values; the fourth only follows
    // the plane of the first three.
    for (int i : {0, 1})
        QCOMPARE(fan->GetLocalPoints().at(i), stored.at(i));
    QVERIFY(PhantomNear(fan->GetLocalPoints().at(3), stored.at(3)));
    QVERIFY(PhantomNear(after.at(2), before.at(2) + DVector3D(0.5, 0.25, 0)));

    // The point has z = 2 and so lies in the fan's world plane already. Flattening leaves it, and
    // the return value is in world coordinates like the argument.
    const DVector3D added = fan->AddPoint(DVector3D(6, 6, 2));
    QVERIFY2(PhantomNear(added, DVector3D(6, 6, 2)), qPrintable(PhantomPointText(added)));
    // Index 4 is the point just added, so the fan is back to four points and the others must match
    // the stored ones again.
    fan->RemovePoint(4);
    QCOMPARE(fan->GetPointCount(), qint64(4));
    for (int i : {0, 1})
        QCOMPARE(fan->GetLocalPoints().at(i), stored.at(i));
    QVERIFY(PhantomNear(fan->GetLocalPoints().at(3), stored.at(3)));
}

void TestPhantoms::singularWorldTransformRefusesEdits()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(cylinder && fan);
    DMatrix4x4 flat;
    // Scaling z by 0 makes the determinant 0. With no inverse, a point in world coordinates cannot
    // be taken back to local ones.
    flat.Scale(DVector3D(1, 1, 0));
    cylinder->SetTransform(STransform(flat));
    fan->SetTransform(STransform(flat));
    const QByteArray cylinderBefore = cylinder->Save();
    const QVector<DVector3D> fanBefore = fan->GetLocalPoints();

    // All three points lie in z = 0, the plane that the transform maps onto, yet they are refused:
    // what counts is the missing inverse, not the point.
    cylinder->SetP1(DVector3D(4, 0, 0));
    fan->SetPoint(1, DVector3D(3, 0, 0));
    fan->AddPoint(DVector3D(3, 3, 0));

    QCOMPARE(cylinder->Save(), cylinderBefore);
    QCOMPARE(fan->GetLocalPoints(), fanBefore);
    const QStringList texts = MessageTexts();
    // One message for each refused edit. The wording is left open; it only must not be empty.
    QCOMPARE(texts.size(), 3);
    QVERIFY(!texts.first().isEmpty());
}

// ------------------------------------------------------------ persistence

void TestPhantoms::goldenBytes()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    // An axis along y and a moved world transform make the three matrices differ from each other,
    // so writing them in another order would fail the comparison.
    cylinder->SetP1(DVector3D(0, 2, 0));
    cylinder->SetTransform(PhantomMove(DVector3D(1, 2, 3), 0.0));

    // The qualified call runs the base class's version and not the phantom's own, which gives just
    // the part that follows the length.
    const QByteArray itemBytes = cylinder->CItem::Save();
    QByteArray expected;
    const quint32 size = qToBigEndian(quint32(itemBytes.size()));
    expected.append(reinterpret_cast<const char *>(&size), sizeof size);
    expected.append(itemBytes);
    AppendBigEndianDoubles(expected, cylinder->GetGridTransform());
    AppendBigEndianDoubles(expected, cylinder->GetLocalTransform().matrix);
    AppendBigEndianDoubles(expected, cylinder->GetWorldTransform().matrix);
    QCOMPARE(cylinder->Save(), expected);
}

void TestPhantoms::loadRestoresMatrices()
{
    auto *source = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    auto *target = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    QVERIFY(source && target);
    source->SetA2(DVector3D(0, 0, 3));
    source->SetTransform(PhantomMove(DVector3D(1, 1, 1), 0.3));
    // A grid matrix that is not the product of the other two. If Load() rebuilt it from the
    // points, the difference would show.
    DMatrix4x4 grid;
    grid.Scale(2.0);
    source->SetGridTransform(grid);

    QVERIFY(target->Load(source->Save(), 1.0));
    // Restored as saved, not rebuilt from the points.
    QVERIFY(target->GetGridTransform() == grid);
    QVERIFY(target->GetLocalTransform() == source->GetLocalTransform());
    QVERIFY(target->GetWorldTransform() == source->GetWorldTransform());
    QVERIFY(!target->GetWorldTransform().isIdentity);
    QCOMPARE(target->GetA2(), source->GetA2());

    // Identity flags follow the loaded matrices.
    auto *plain = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    QVERIFY(plain);
    QVERIFY(target->Load(plain->Save(), 1.0));
    QVERIFY(target->GetWorldTransform().isIdentity);
    QCOMPARE(target->GetLocalTransform().isIdentity, plain->GetLocalTransform().isIdentity);
}

void TestPhantoms::cutBytesChangeNothing()
{
    auto *source = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    auto *target = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(source && target);
    source->SetP1(DVector3D(0, 0, 7));
    source->SetTransform(PhantomMove(DVector3D(4, 0, 0), 0.0));
    const QByteArray bytes = source->Save();
    const QByteArray before = target->Save();
    // The cuts end before the length, inside it, right after it, after the item bytes but before
    // the matrices (384 bytes short), before the world matrix (128 short), and one byte before the
    // end.
    for (int cut : {0, 3, 4, bytes.size() - 16 * 8 * 3, bytes.size() - 8 * 16, bytes.size() - 1}) {
        QVERIFY2(!target->Load(bytes.left(cut), 1.0), qPrintable(QString::number(cut)));
        // Checked after each cut, since a load that stored the item part before finding the
        // matrices missing would leave the target half changed.
        QCOMPARE(target->Save(), before);
    }
}

// ------------------------------------------------------------ ids

void TestPhantoms::subjectIds()
{
    auto *phantom = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(phantom);
    // The key holds the list and then the subject's id: list 0 is the kill list and list 1 the
    // revive list. Subject 5 is entered in both, so removing it must clear both.
    phantom->SetBool(QStringLiteral("Subject.0.5.Data"), true, false);
    phantom->SetBool(QStringLiteral("Subject.1.5.Data"), true, false);
    phantom->SetBool(QStringLiteral("Subject.0.7.Data"), true, false);
    phantom->SetBool(QStringLiteral("Subject.1.8.Data"), true, false);

    phantom->RemoveReferencesTo(5);
    QCOMPARE(phantom->GetSubjectIds(CPhantom::kKillList), QVector<qint64>{7});
    QCOMPARE(phantom->GetSubjectIds(CPhantom::kReviveList), QVector<qint64>{8});

    const qint64 ownId = phantom->GetItemId();
    // The offset shifts the phantom's own id and the ids it refers to together, so references
    // between shifted items still match. Here 7 becomes 107 and 8 becomes 108.
    QVERIFY(phantom->OffsetItemIds(100));
    QCOMPARE(phantom->GetItemId(), ownId + 100);
    QVERIFY(phantom->GetBool(QStringLiteral("Subject.0.107.Data"), false));
    // The old key must be gone. If it stayed, the phantom would refer to both the old and the new
    // id.
    QVERIFY(!phantom->GetBool(QStringLiteral("Subject.0.7.Data"), false));
    QCOMPARE(phantom->GetSubjectIds(CPhantom::kReviveList), QVector<qint64>{108});

    phantom->RemoveSubject(CPhantom::kKillList, 107);
    QVERIFY(phantom->GetSubjectIds(CPhantom::kKillList).isEmpty());
}

// ------------------------------------------------------------ display state

void TestPhantoms::selectablesPerViewer()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    cylinder->CreateSelectables(kPhantomViewer);
    // The second call must find the selectable from the first and reuse it. The count below would
    // be 2 if each call made a new one.
    cylinder->CreateSelectables(kPhantomViewer);
    QCOMPARE(DocumentHost::Get()
                 ->GetSelectablesOfSubItem(kPhantomViewer, cylinder->GetSimulationId(), cylinder->GetItemId(),
                                           CKelvoItem::kPhantomType)
                 .size(),
             1);
}

void TestPhantoms::drawablesFollowEdits()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    // Gives the second end radii unlike the first, so mixing up the two pairs in the drawable
    // would be noticed.
    QVERIFY(cylinder->SetR1(QPointF(0.25, 2.0), false));
    cylinder->CreateSelectables(-1);
    const QList<CCylinderSelectable *> shown = PhantomSelectablesOf<CCylinderSelectable>(*cylinder);
    QCOMPARE(shown.size(), 2);
    // The first end is still at the origin, so the new span is sqrt(9 + 16) = 5. The selectables
    // were fetched before this edit: they must be updated in place, in both viewers.
    cylinder->SetP1(DVector3D(0, 3, 4));
    for (CCylinderSelectable *s : shown) {
        QCOMPARE(s->GetCylinderDrawable()->GetSpan(), 5.0);
        QCOMPARE(s->GetCylinderDrawable()->GetValuePair(), qMakePair(0.0, 0.5));
        QCOMPARE(s->GetCylinderDrawable()->GetSecondValuePair(), qMakePair(0.25, 2.0));
    }

    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    fan->CreateSelectables(kSecondPhantomViewer);
    // Two kinds of edit, one to the thickness and one to the point list, and both have to reach
    // the drawable without a new call to CreateSelectables().
    fan->SetSpan(3.0);
    fan->RemovePoint(0);
    const QList<CFanSelectable *> fans = PhantomSelectablesOf<CFanSelectable>(*fan);
    QCOMPARE(fans.size(), 1);
    // The drawable takes local points, since the placement in the world is carried by the
    // matrices. Handing it world points would apply the world transform twice.
    QCOMPARE(fans.first()->GetFanDrawable()->GetPoints(), fan->GetLocalPoints());
    QCOMPARE(fans.first()->GetFanDrawable()->GetB(), 3.0);
}

void TestPhantoms::mirroredEllipseOnRefresh()
{
    auto *ellipse = Make<CEllipsePhantom>(CPhantom::kEllipseShape);
    QVERIFY(ellipse);
    ellipse->SetA2(DVector3D(4, 0, 0));
    ellipse->CreateSelectables(kPhantomViewer);
    const QList<CEllipseSelectable *> shown = PhantomSelectablesOf<CEllipseSelectable>(*ellipse);
    QCOMPARE(shown.size(), 1);
    CEllipseDrawable *drawable = shown.first()->GetEllipseDrawable();
    // Half the distance between A1 and A2: the ends are 4 apart, so the semi-axis is 2.
    QCOMPARE(drawable->GetA(), 2.0);
    QCOMPARE(drawable->GetEllipseSpan(), 1.0);

    // One mirror reverses orientation, so the signed span turns from 1 to -1, but the drawable
    // learns of it only when it is refreshed.
    STransform mirror;
    mirror.PreMirror(2);
    ellipse->SetTransform(mirror);
    // The world transform alone refreshes nothing; the next refresh does.
    QCOMPARE(drawable->GetEllipseSpan(), 1.0);
    ellipse->CreateSelectables(kPhantomViewer);
    QCOMPARE(PhantomSelectablesOf<CEllipseSelectable>(*ellipse).size(), 1);
    // The pointer taken before is still good because the refresh reuses the selectable and its
    // drawable. The count of 1 just above confirms that no second one was made.
    QCOMPARE(drawable->GetEllipseSpan(), -1.0);
}

void TestPhantoms::fanSkipsForeignSelectable()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    fan->CreateSelectables(kPhantomViewer);
    // A plain item selectable of the fan in the other view (the manager owns it).
    new CItemSelectable(CKelvoItem::kPhantomType, fan->GetSimulationId(), kSecondPhantomViewer, fan->GetItemId(),
                        true);
    // Has to come before the edit that logs. Qt Test also fails the test if the message never
    // appears, so this line checks that the fan reports the skip.
    QTest::ignoreMessage(QtDebugMsg, "The selectable is not CFanSelectable");
    fan->SetSpan(0.5);
    // The selectable in the first viewer still gets the new span: meeting the other one must not
    // end the update early.
    const QList<CFanSelectable *> fans = PhantomSelectablesOf<CFanSelectable>(*fan);
    QCOMPARE(fans.size(), 1);
    QCOMPARE(fans.first()->GetFanDrawable()->GetB(), 0.5);
}

void TestPhantoms::shapeSelectables_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::newRow("region") << CPhantom::kRegionShape;
    QTest::newRow("ellipse") << CPhantom::kEllipseShape;
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape;
    QTest::newRow("cylinder") << CPhantom::kCylinderShape;
    QTest::newRow("fan") << CPhantom::kFanShape;
}

void TestPhantoms::shapeSelectables()
{
    QFETCH(qint64, shape);
    CPhantom *phantom = Make<CPhantom>(shape);
    QVERIFY(phantom);
    // One selectable for each of the two viewers, hence the count of 2 below.
    phantom->CreateSelectables(-1);
    const QList<ISelectable *> shown = DocumentHost::Get()->GetSelectablesOfSubItem(
        -1, phantom->GetSimulationId(), phantom->GetItemId(), CKelvoItem::kPhantomType);
    QCOMPARE(shown.size(), 2);
    for (ISelectable *s : shown) {
        QVERIFY(s->IsMainSelectable());
        QCOMPARE(s->GetDrawables(false).size(), 1);
        bool matches = false;
        switch (shape) {
        case CPhantom::kRegionShape:
            matches = dynamic_cast<CRegionSelectable *>(s);
            break;
        case CPhantom::kEllipseShape:
            matches = dynamic_cast<CEllipseSelectable *>(s);
            break;
        case CPhantom::kEllipsoidShape:
            matches = dynamic_cast<CEllipsoidSelectable *>(s);
            break;
        case CPhantom::kCylinderShape:
            matches = dynamic_cast<CCylinderSelectable *>(s);
            break;
        // Stands for the fan, the one shape of the table without a case. A new shape added to the
        // rows would end up here and fail.
        default:
            matches = dynamic_cast<CFanSelectable *>(s);
        }
        QVERIFY(matches);
    }
    if (auto *region = dynamic_cast<CRegionPhantom *>(phantom)) {
        // The middle coordinate is left open and z runs backwards from 5 to 2. Both must arrive
        // unchanged: the marker is not replaced and the ends are not sorted.
        region->SetStart(DVector3D(0, CPhantom::kNotSet, 5));
        region->SetEnd(DVector3D(1, CPhantom::kNotSet, 2));
        for (CRegionSelectable *s : PhantomSelectablesOf<CRegionSelectable>(*region)) {
            QCOMPARE(s->GetRegionDrawable()->GetStart(), DVector3D(0, CPhantom::kNotSet, 5));
            QCOMPARE(s->GetRegionDrawable()->GetEnd(), DVector3D(1, CPhantom::kNotSet, 2));
        }
        QCOMPARE(region->GetStart(), DVector3D(0, CPhantom::kNotSet, 5));
    }
}

void TestPhantoms::displayStateRoundTrip()
{
    auto *fan = Make<CFanPhantom>(CPhantom::kFanShape);
    QVERIFY(fan);
    fan->CreateSelectables(-1);
    // Both viewers show the fan, but only the state of the one asked for is saved, so the count
    // read below is 1.
    const QByteArray bytes = fan->SaveDisplayState(kPhantomViewer);
    QDataStream in(bytes);
    qint64 count = -1;
    QByteArray state;
    in >> count >> state;
    QCOMPARE(count, qint64(1));
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QVERIFY(fan->LoadDisplayState(bytes, kPhantomViewer, 1.0));

    const QJsonObject json = fan->ToJson(kPhantomViewer);
    QCOMPARE(json.keys(), QStringList{QStringLiteral("selectables")});
    QCOMPARE(json.value(QStringLiteral("selectables")).toArray().size(), 1);
    QVERIFY(fan->FromJson(json, kPhantomViewer, 1.0));
}

// Byte strings that do not fit a phantom with one selectable. Each is written in its own block, so
// the stream is closed before the bytes are used.
void TestPhantoms::displayStateRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray two;
    {
        QDataStream out(&two, QIODevice::WriteOnly);
        out << qint64(2) << QByteArray() << QByteArray();
    }
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // Promises 0x7fffffff bytes of state and then ends. The length must be checked against
        // what is there, not used as it stands.
        out << qint64(1) << 0x7fffffff;
    }
    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        // A count that would overrun any loop or allocation sized by it. It has to be compared
        // with the number of selectables before use.
        out << std::numeric_limits<qint64>::max() << QByteArray();
    }
    QByteArray negative;
    {
        QDataStream out(&negative, QIODevice::WriteOnly);
        out << qint64(-1);
    }
    QTest::newRow("two saved, one shown") << two;
    QTest::newRow("state longer than the bytes") << huge;
    QTest::newRow("huge count") << hugeCount;
    QTest::newRow("negative count") << negative;
    // Five bytes, where the count alone takes eight.
    QTest::newRow("cut count") << QByteArray(5, '\0');
    QTest::newRow("empty") << QByteArray();
}

void TestPhantoms::displayStateRefusals()
{
    QFETCH(QByteArray, bytes);
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    cylinder->CreateSelectables(kPhantomViewer);
    const QByteArray before = cylinder->SaveDisplayState(kPhantomViewer);
    QVERIFY(!cylinder->LoadDisplayState(bytes, kPhantomViewer, 1.0));
    // Saving again gives the same bytes, so a refused load has not applied part of the state.
    QCOMPARE(cylinder->SaveDisplayState(kPhantomViewer), before);

    QJsonObject json;
    // Two entries for the one selectable shown: the JSON form has to match in number just as the
    // bytes do.
    json.insert(QStringLiteral("selectables"), QJsonArray{QJsonArray(), QJsonArray()});
    QVERIFY(!cylinder->FromJson(json, kPhantomViewer, 1.0));
}

void TestPhantoms::noViewer()
{
    auto *cylinder = Make<CCylinderPhantom>(CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    // Gives the phantom a selectable first, so the empty results below come from the viewer id and
    // not from a lack of anything to save.
    cylinder->CreateSelectables(kPhantomViewer);
    // For CreateSelectables() -1 means every viewer, but display state belongs to one viewer, so
    // here -1 yields nothing on saving and a refusal on loading.
    QVERIFY(cylinder->SaveDisplayState(-1).isEmpty());
    QVERIFY(cylinder->ToJson(-1).isEmpty());
    QVERIFY(!cylinder->FromJson(cylinder->ToJson(kPhantomViewer), -1, 1.0));
    QVERIFY(!cylinder->LoadDisplayState(cylinder->SaveDisplayState(kPhantomViewer), -1, 1.0));

    // A simulation that no viewer shows gets no selectable.
    CTestKelvoSimulation hidden;
    auto phantom = std::make_unique<CEllipsePhantom>();
    // Taken before the move, after which the unique_ptr is empty. The simulation then owns the
    // ellipse under id 5, the id used in the query below.
    CEllipsePhantom *ellipse = phantom.get();
    hidden.AddTestItem(std::move(phantom), 5);
    ellipse->CreateSelectables(-1);
    QVERIFY(DocumentHost::Get()->GetSelectablesOfSubItem(-1, hidden.GetSimulationId(), 5, -1).isEmpty());
}

// Supplies main() with an application object. The generated code has to be included after the
// class, because a Q_OBJECT class defined in a source file has no header through which it could be
// built.
QTEST_MAIN(TestPhantoms)
#include "tst_phantoms.moc"
