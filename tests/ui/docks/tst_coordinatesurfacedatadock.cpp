// The coordinate-surface dock on real coordinate surfaces over a PLOT3D block
// of 11 x 5 x 3 nodes one apart (x 0..10, y 0..4, z 0..2): the five ways of
// giving a plane, the slider, the typed distance, the warning, the refresh
// rules, the not-selected state, picks through the main window, the point
// markers and Modify Items.
#include "docksfixture.h"

#include "core/numbertext.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/multiplehandleslider.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/tablewidget.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// Node counts, not lengths. With nodes one apart the far corner is one less along each axis, (10,
// 4, 2), so the ranges expected below are 0..10 along x, 0..4 along y and 0..2 along z.
const IVector3D kCoordinateBlock(11, 5, 3);

// Gives a vector the same type as the normal column of planes_data, so that one comparison covers
// the three components. The vector is not normalized, so a normal of length 2 stays
// distinguishable from a unit one.
QVector<double> Components(const DVector3D &v)
{
    return {v.x, v.y, v.z};
}

// The dock of the bench and the surface it edits, made by the simulation's
// own command (the block is its subject, the plane x = 5).
struct SCoordinateBench
{
    // Declared before the surface pointer because the constructor needs a working bench. The
    // pointer is borrowed: the surface belongs to the application's selectables, and a test that
    // deletes it must not use the pointer afterwards.
    CDocksBench bench{kCoordinateBlock};
    CCoordinateSurfaceSelectable *surface = nullptr;

    SCoordinateBench()
    {
        const qint64 id = bench.Simulation().CreateCoordinateSurface(CDocksBench::kFirstViewer, true);
        // The cast leaves a null pointer if no such selectable exists or it has another type. The
        // constructor cannot fail a test itself, so each test checks the surface before it calls a
        // helper.
        surface = dynamic_cast<CCoordinateSurfaceSelectable *>(
            CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
    }
    CCoordinateSurfaceDataDock &Dock() const
    {
        // The cast is unchecked and relies on the window keeping this class of dock under this
        // key. The dock is looked up at each call, so the bench caches no pointer to it.
        return *static_cast<CCoordinateSurfaceDataDock *>(
            bench.Window().GetMainDock(CMainWindow::Dock_CoordinateSurface));
    }
    // Dereferences the surface, so it may only be called after the null check and not after the
    // surface has been deleted.
    CPlaneIntersector &Plane() const { return *surface->GetIntersector(); }

    // Searches all descendants of the dock by object name, so widgets on covered tabs are found
    // too. The result is null when the name or the widget type does not match, and the helpers
    // below use it unchecked: names passed to them must exist.
    template <typename Widget = QWidget>
    Widget *Get(const QString &name) const
    {
        return Dock().findChild<Widget *>(name);
    }
    QLineEdit *Edit(const QString &name) const { return Get<QLineEdit>(name); }
    QString Text(const QString &name) const { return Edit(name)->text(); }
    QTabWidget *Tabs() const { return Get<QTabWidget>(QStringLiteral("m_pDefinitionTabs")); }
    void Click(const QString &name) const { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
    // As a user types: the old text selected away, the new one, then Return.
    void Type(const QString &name, const QString &text) const
    {
        // Selecting everything first lets a single Backspace empty the edit whatever its length.
        // The closing Return is what emits editingFinished; the keystrokes before it only change
        // the text.
        QLineEdit *edit = Edit(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // "set:edit=text" puts a text without finishing the edit; "type:edit=text"
    // types and finishes it; "click:button" presses a button.
    void Run(const QStringList &steps) const
    {
        // "set:m_pXE=7" splits into the verb set, the name m_pXE and the text 7. A click step has
        // no equals sign, so its whole rest is the name. Nothing after the sign, as in
        // "set:m_pPointYE=", empties the edit.
        for (const QString &step : steps) {
            const int colon = step.indexOf(QLatin1Char(':'));
            const QString verb = step.left(colon);
            const QString rest = step.mid(colon + 1);
            const QString name = rest.section(QLatin1Char('='), 0, 0);
            const QString text = rest.section(QLatin1Char('='), 1);
            // Setting the text from code does not emit editingFinished, so a set step leaves a
            // value pending in the edit. Several set steps followed by one type step hand the dock
            // a complete group of fields at once.
            if (verb == QLatin1String("set"))
                Edit(name)->setText(text);
            else if (verb == QLatin1String("type"))
                Type(name, text);
            else
                Click(name);
        }
    }
    const CPointCloudDrawable &Marker(CCoordinateSurfaceDataDock::PointMarker_e which) const
    {
        return Dock().GetPointMarker(which);
    }
    // Asks for the label's own hidden flag, not isVisible(), which would also be false whenever
    // the dock or one of its parents is not showing. The answer therefore holds for a closed dock
    // as well.
    bool Warned() const { return !Get<QLabel>(QStringLiteral("m_pNoIntersectionWarningLabel"))->isHidden(); }
    // Reads the edits in the order X, Y, Z of point 1, then of point 2 and point 3. Tests compare
    // the list with NineEmpty() to see whether the dock has dropped the three points.
    QStringList ThreePointTexts() const
    {
        QStringList texts;
        for (const char *point : {"1", "2", "3"})
            for (const char *axis : {"X", "Y", "Z"})
                texts.append(Text(QStringLiteral("m_pPoint%1%2E").arg(QLatin1String(point), QLatin1String(axis))));
        return texts;
    }
};

QStringList NineEmpty()
{
    return QStringList{QString(), QString(), QString(), QString(), QString(),
                       QString(), QString(), QString(), QString()};
}

// The PLOT3D module as far as the check list asks it: blocks may be cut.
// Put in front of the registry's own for one test.
class CBlockCuttingModule : public CPlainModule
{
public:
    // The registry stores the plain address, so registration is tied to the object's lifetime: the
    // constructor enters it and the destructor takes it out. The object must outlive the dialog
    // that asks it.
    CBlockCuttingModule() : CPlainModule(1, QStringLiteral("Cutting")) { GetModuleRegistry().Modules().prepend(this); }
    ~CBlockCuttingModule() override { GetModuleRegistry().Modules().removeAll(this); }
    // The registry knows the module by its address, and a copy would come into being without
    // passing through the registering constructor.
    CBlockCuttingModule(const CBlockCuttingModule &) = delete;
    CBlockCuttingModule &operator=(const CBlockCuttingModule &) = delete;

    // Answers alike for whatever id is passed: blocks are the one kind offered for cutting.
    QVector<qint64> GetIntersectionKinds(qint64) const override { return {CBlock::kBlockMask}; }
    QString GetCategoryName(qint64) const override { return QStringLiteral("Blocks"); }
};

// Looks for this very object, by address, in the list kept for one viewer and simulation. The cast
// is needed only because the list holds non-const pointers; the marker is not changed. Being
// registered says nothing about being visible.
bool RegisteredUnder(const IDrawable &marker, qint64 viewerId, qint64 simulationId)
{
    return CDrawableManager::Instance()->GetDrawables(viewerId, simulationId).contains(
        const_cast<IDrawable *>(&marker));
}
} // namespace

// Each test builds its own SCoordinateBench, and a data-driven test builds a new one for each row,
// so no plane, text or marker is carried over. Qt Test pairs a slot with its rows through the
// _data suffix.
class TestCoordinateSurfaceDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void form_data();
    void form();
    void bound();
    void planes_data();
    void planes();
    void typedValuesStayAsTyped_data();
    void typedValuesStayAsTyped();
    void computedValuesReadable_data();
    void computedValuesReadable();
    void unchangedFieldsReadBackExactly_data();
    void unchangedFieldsReadBackExactly();
    void animationRangeFollowsTheNormal();
    void sliderMovesPlaneAtRelease();
    void warning_data();
    void warning();
    void changeFromElsewhereRefreshes();
    void withoutSubjectsDistanceStays();
    void notSelected();
    void secondDoubleClickShowsUnrefreshed();
    void pickPointInPlane();
    void tabSwitchDropsPick();
    void markersFollowTabs();
    void titleBarCloseKeepsPoints();
    void closeButtonRefreshesMarkers();
    void markersFollowPane();
    void modifyItems_data();
    void modifyItems();
    void displaySettings();
    void deletedSurfaceClosesDock();

private:
    // Held by the test object so that the directory lasts for the whole run. It is removed when
    // the object is destroyed.
    QTemporaryDir m_settingsDir;
};

void TestCoordinateSurfaceDataDock::initTestCase()
{
    // Must come before the first bench is made. Qt Test skips the remaining tests when
    // initTestCase fails, so none of them runs in an unprepared process.
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestCoordinateSurfaceDataDock::form_data()
{
    // A row names a widget, one of its Qt properties and the value expected there, which lets one
    // test body check labels, limits and enabled states alike.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The range and the computed values are output, so their edits are disabled; the distance
    // between them is input and stays enabled.
    QTest::newRow("minimum for display") << "m_pPlaneMinE" << QByteArray("enabled") << QVariant(false);
    QTest::newRow("maximum for display") << "m_pPlaneMaxE" << QByteArray("enabled") << QVariant(false);
    QTest::newRow("distance typed") << "m_pPlaneCurE" << QByteArray("enabled") << QVariant(true);
    QTest::newRow("computed value") << "m_pComputedValueE" << QByteArray("enabled") << QVariant(false);
    QTest::newRow("computed normal") << "m_pComputedNormalYE" << QByteArray("enabled") << QVariant(false);
    QTest::newRow("distance label") << "m_pPlaneCurT" << QByteArray("text") << QVariant("Distance");
    QTest::newRow("point label") << "m_pPlanePointT" << QByteArray("text") << QVariant("Point\nIn Plane");
    QTest::newRow("pick point") << "m_pPickPointB" << QByteArray("toolTip") << QVariant("Pick Point in 3D View");
    QTest::newRow("pick point 3") << "m_pPoint3PickB" << QByteArray("toolTip") << QVariant("Pick Point 3 in 3D View");
    QTest::newRow("show point") << "m_pTab2ShowPointsB" << QByteArray("toolTip")
                                << QVariant("Show/Hide Point In 3D View");
    QTest::newRow("show points") << "m_pTab3ShowPointsB" << QByteArray("toolTip")
                                 << QVariant("Show/Hide Points In 3D View");
    QTest::newRow("show points toggles") << "m_pTab3ShowPointsB" << QByteArray("checkable") << QVariant(true);
    QTest::newRow("warning") << "m_pNoIntersectionWarningLabel" << QByteArray("text")
                             << QVariant("The coordinate surface does not intersect any selected item.");
    // The expected value carries the property's own type: int for the limits of the contour spin
    // box, double for the line thickness further down.
    QTest::newRow("fewest contours") << "m_pContoursE" << QByteArray("minimum") << QVariant(2);
    QTest::newRow("most contours") << "m_pContoursE" << QByteArray("maximum") << QVariant(512);
    QTest::newRow("thinnest line") << "m_pLineThicknessCoordinateSurfaceE" << QByteArray("minimum")
                                   << QVariant(0.1);
    QTest::newRow("transparency in percent") << "m_pTransparencySpinBox" << QByteArray("suffix") << QVariant("%");
    QTest::newRow("close") << "m_pCloseB" << QByteArray("text") << QVariant("Close");
}

void TestCoordinateSurfaceDataDock::form()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    const QWidget *widget = b.Get(name);
    QVERIFY2(widget, qPrintable(name));
    // The property is read by name through the meta-object. An unknown name yields an invalid
    // variant, which equals none of the values in the rows, so a misspelt property fails the row.
    QCOMPARE(widget->property(property.constData()), value);
    const QTabWidget *tabs = b.Tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Normal + Distance"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Normal + Point"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("3 Points"));
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images.
    QVERIFY(b.Get<QPushButton>(QStringLiteral("m_pPickPointB"))->icon().pixmap(20, 20).toImage() ==
            QIcon(QStringLiteral(":/Icons/pick.png")).pixmap(20, 20).toImage());
}

void TestCoordinateSurfaceDataDock::bound()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    CCoordinateSurfaceDataDock &dock = b.Dock();
    // Nothing in the test opens the dock: creating the surface in the bench has already shown it.
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), QStringLiteral("Modify Coordinate Surface"));
    QVERIFY(dock.widget()->isEnabled());
    QCOMPARE(Components(b.Plane().GetNormal()), Components(DVector3D(1.0, 0.0, 0.0)));
    QCOMPARE(b.Plane().GetOffset(), 5.0);
    // The block's corners projected on (1, 0, 0) lie between 0 and 10, and x = 5 is the middle.
    // The point edit shows the foot point of the plane, the point nearest the origin, here (5, 0,
    // 0).
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMinE")), QStringLiteral("0"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMaxE")), QStringLiteral("10"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QStringLiteral("5"));
    QCOMPARE(b.Text(QStringLiteral("m_pPointXE")), QStringLiteral("5"));
    QCOMPARE(b.Plane().GetRange(), QPointF(0.0, 10.0));
    QCOMPARE(b.Get<QDoubleSpinBox>(QStringLiteral("m_pLineThicknessCoordinateSurfaceE"))->value(),
             b.surface->GetLineThickness());
    auto *table = b.Get<CTableWidget>(QStringLiteral("m_pItemList"));
    // One row for the one subject, the block the surface was created on.
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(!b.Warned());
    // The markers are drawn by the views of the surface's pane only.
    for (const auto which : {CCoordinateSurfaceDataDock::Marker_PointInPlane,
                             CCoordinateSurfaceDataDock::Marker_ThreePoints}) {
        // The markers are registered from the moment the dock is bound but stay invisible until a
        // Show button is pressed, so registration and visibility are checked separately.
        QVERIFY(RegisteredUnder(b.Marker(which), CDocksBench::kFirstViewer, b.bench.SimulationId()));
        QVERIFY(!b.Marker(which).IsVisible());
        QVERIFY(b.Marker(which).IsDrawSpheres());
        QCOMPARE(b.Marker(which).GetSphereScale(), 1.0);
        QCOMPARE(b.Marker(which).GetShadeColor(), QColor(255, 165, 0, 255));
    }
}

void TestCoordinateSurfaceDataDock::planes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector<double>>("normal");
    QTest::addColumn<double>("offset");
    // "edit=text" each.
    QTest::addColumn<QStringList>("shown");

    // The normal of the freshly created surface. Rows whose input must be refused expect it again,
    // together with the initial distance 5.
    const QVector<double> x{1.0, 0.0, 0.0};
    // The stray 7 and 3 are never finished, so the plane is still x = 5 and the button asks for
    // the plane that is already there. The edits have to be rewritten all the same.
    QTest::newRow("X on X rewrites the edits")
        << QStringList{"set:m_pXE=7", "set:m_pYE=3", "click:b_pCoordinateXButton"} << x << 5.0
        << QStringList{"m_pXE=1", "m_pYE=0", "m_pPlaneCurE=5"};
    // The normal is stored as typed, with length 2, while the distance counts along its direction
    // in block units. The foot point is therefore (3, 0, 0), not (1.5, 0, 0).
    QTest::newRow("typed normal keeps its length")
        << QStringList{"type:m_pPlaneCurE=3", "type:m_pXE=2"} << QVector<double>{2.0, 0.0, 0.0} << 3.0
        << QStringList{"m_pXE=2", "m_pNormal2XE=2", "m_pPointXE=3", "m_pPointYE=0", "m_pPointZE=0"};
    // Along (0, 0, 1) the point (4, 5, 6) lies at distance 6, beyond the block's 0..2, so the
    // plane is clamped to 2. The point edits keep what was typed, and the new normal also reaches
    // the first tab.
    QTest::newRow("normal and point, clamped")
        << QStringList{"set:m_pNormal2XE=0", "set:m_pNormal2YE=0", "set:m_pNormal2ZE=1", "set:m_pPointXE=4",
                       "set:m_pPointYE=5", "type:m_pPointZE=6"}
        << QVector<double>{0.0, 0.0, 1.0} << 2.0
        << QStringList{"m_pPointXE=4", "m_pPointYE=5", "m_pPointZE=6", "m_pPlaneCurE=2", "m_pPlaneMinE=0",
                       "m_pPlaneMaxE=2", "m_pZE=1"};
    // The edges from point 1 are (1, 0, 0) and (0, 1, 0), whose cross product is (0, 0, 1). The
    // plane passes through the origin, so its distance is 0. The order of the points decides which
    // way the normal faces.
    QTest::newRow("three points")
        << QStringList{"set:m_pPoint1XE=0", "set:m_pPoint1YE=0", "set:m_pPoint1ZE=0", "set:m_pPoint2XE=1",
                       "set:m_pPoint2YE=0", "set:m_pPoint2ZE=0", "set:m_pPoint3XE=0", "set:m_pPoint3YE=1",
                       "type:m_pPoint3ZE=0"}
        << QVector<double>{0.0, 0.0, 1.0} << 0.0
        << QStringList{"m_pComputedNormalZE=1", "m_pComputedValueE=0", "m_pPoint2XE=1", "m_pPoint3YE=1",
                       "m_pPointZE=0"};
    // The edges (1, 1, 1) and (3, 3, 3) are parallel and their cross product is zero, so they
    // define no plane. The old plane stays, and so do the typed texts.
    QTest::newRow("collinear points") << QStringList{"set:m_pPoint1XE=0", "set:m_pPoint1YE=0", "set:m_pPoint1ZE=0",
                                                     "set:m_pPoint2XE=1", "set:m_pPoint2YE=1", "set:m_pPoint2ZE=1",
                                                     "set:m_pPoint3XE=3", "set:m_pPoint3YE=3", "type:m_pPoint3ZE=3"}
                                      << x << 5.0 << QStringList{"m_pPoint3XE=3", "m_pComputedNormalZE=0"};
    // An empty Y makes the point incomplete. The plane is left alone although the last edit was
    // finished with a valid number.
    QTest::newRow("a point with a missing coordinate")
        << QStringList{"set:m_pPointXE=1", "set:m_pPointYE=", "type:m_pPointZE=1"} << x << 5.0
        << QStringList{"m_pPointXE=1"};
    // The row asks only that the plane survives; it makes no demand on the text left in the edit.
    QTest::newRow("no number") << QStringList{"type:m_pXE=abc"} << x << 5.0 << QStringList{};
    // A zero vector has no direction, so the plane stays x = 5 while the edits go on showing the
    // zeros.
    QTest::newRow("zero normal") << QStringList{"set:m_pXE=0", "set:m_pYE=0", "type:m_pZE=0"} << x << 5.0
                                 << QStringList{"m_pXE=0", "m_pZE=0"};
    // The typed 15 is accepted along x. The button then changes the normal, the range becomes
    // 0..4, and 15 is clamped to 4.
    QTest::newRow("button clamps to the maximum")
        << QStringList{"type:m_pPlaneCurE=15", "click:b_pCoordinateYButton"} << QVector<double>{0.0, 1.0, 0.0}
        << 4.0 << QStringList{"m_pPlaneCurE=4", "m_pPlaneMaxE=4", "m_pPointYE=4"};
    // The same clamping at the other end, started from the normal edits instead of a button: -7 is
    // below 0..2 and becomes 0.
    QTest::newRow("normal edits clamp to the minimum")
        << QStringList{"type:m_pPlaneCurE=-7", "set:m_pXE=0", "set:m_pYE=0", "type:m_pZE=1"}
        << QVector<double>{0.0, 0.0, 1.0} << 0.0 << QStringList{"m_pPlaneCurE=0", "m_pPlaneMinE=0"};
    // This button belongs to the point tab and puts the plane through the typed point: (1, 3, 1)
    // lies at 3 along y. Had the old distance 5 been carried over, it would have been clamped to
    // 4.
    QTest::newRow("axis through the typed point")
        << QStringList{"set:m_pPointXE=1", "set:m_pPointYE=3", "set:m_pPointZE=1", "click:b_pTab2YButton"}
        << QVector<double>{0.0, 1.0, 0.0} << 3.0 << QStringList{"m_pPointYE=3", "m_pPlaneMaxE=4"};
    // A distance typed by itself is not clamped. The shown range grows to take it in, so 0..10
    // becomes 0..15.
    QTest::newRow("typed distance stays and widens the range")
        << QStringList{"type:m_pPlaneCurE=15"} << x << 15.0
        << QStringList{"m_pPlaneMinE=0", "m_pPlaneMaxE=15", "m_pPointXE=15"};
    // Only the end that was passed moves: the minimum drops to -2.5 while the maximum keeps the
    // block's 10.
    QTest::newRow("typed distance below the range") << QStringList{"type:m_pPlaneCurE=-2.5"} << x << -2.5
                                                    << QStringList{"m_pPlaneMinE=-2.5", "m_pPlaneMaxE=10"};
}

void TestCoordinateSurfaceDataDock::planes()
{
    QFETCH(QStringList, steps);
    QFETCH(QVector<double>, normal);
    QFETCH(double, offset);
    QFETCH(QStringList, shown);

    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // Taken after the surface has been created, since only the edits made from here on must leave
    // the undo stack as it is.
    const int undo = b.bench.UndoCount();
    b.Run(steps);
    // The comparison includes the length of the normal, which is why a row can expect (2, 0, 0).
    QCOMPARE(Components(b.Plane().GetNormal()), normal);
    QCOMPARE(b.Plane().GetOffset(), offset);
    for (const QString &pair : qAsConst(shown)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // Text() would dereference a missing edit, so a wrong name in the data is reported here by
        // its name first.
        QVERIFY2(b.Edit(name), qPrintable(name));
        QCOMPARE(b.Text(name), pair.section(QLatin1Char('='), 1));
    }
    // The typed distance moves the slider's ends with it.
    auto *slider = b.Get<CSingleSlider>(QStringLiteral("m_pPlaneSlider"));
    // The arguments -1 and 1 ask for the lower and upper end, 0 for the handle itself. A distance
    // outside the block's range must still lie between the ends, or the handle could not show it.
    QVERIFY(slider->GetHandleValue(-1) <= offset && offset <= slider->GetHandleValue(1));
    QCOMPARE(slider->GetHandleValue(0), offset);
    QCOMPARE(b.bench.UndoCount(), undo);
}

void TestCoordinateSurfaceDataDock::typedValuesStayAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // What the user typed is stored and kept in its edit to the last digit;
    // the edits the dock fills from it read as the readable rule has it.
    QTest::newRow("0.1") << "0.1" << "0.1";
    QTest::newRow("15.4") << "15.4" << "15.4";
    // The last digit survives in the stored offset and in the distance edit, while the edits
    // filled from it show 0.2.
    QTest::newRow("noise typed") << "0.2000000000000001" << "0.2";
    // Beside the block's 10 it is 0 to seven digits.
    QTest::newRow("tiny") << "1e-20" << "0";
    // Seven significant digits remain in the derived edits: 3.141592653589793 becomes 3.141593.
    QTest::newRow("many digits") << "3.141592653589793" << "3.141593";
}

void TestCoordinateSurfaceDataDock::typedValuesStayAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Type(QStringLiteral("m_pPlaneCurE"), typed);
    QCOMPARE(b.Plane().GetOffset(), typed.toDouble());
    // Finishing the edit must not reformat it: the user's own characters are still there.
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), typed);
    // The normal is (1, 0, 0), so the x of the foot point equals the distance and both edits must
    // show the same text.
    for (const char *name : {"m_pPointXE", "m_pComputedValueE"}) {
        QCOMPARE(b.Text(QLatin1String(name)), shown);
        // With the cursor at the start, a narrow edit shows the leading digits of a long number
        // and not its tail.
        QCOMPARE(b.Edit(QLatin1String(name))->cursorPosition(), 0);
    }
}

void TestCoordinateSurfaceDataDock::computedValuesReadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The plane through (0.1, 0.2, 0) with the normal (3, 4, 0): distance
    // 0.6 x 0.1 + 0.8 x 0.2, the block's corners at 0 and 6 + 3.2 along it.
    QTest::newRow("normal x") << "m_pXE" << "3";
    // The normal edits show 3 and 4 as given, although the distance is worked out with the unit
    // direction (0.6, 0.8, 0).
    QTest::newRow("normal y") << "m_pYE" << "4";
    QTest::newRow("normal z") << "m_pZE" << "0";
    QTest::newRow("typed normal x") << "m_pNormal2XE" << "3";
    // The typed point stays in its edits. The foot point of this plane would be 0.22 times the
    // unit normal, (0.132, 0.176, 0).
    QTest::newRow("typed point x") << "m_pPointXE" << "0.1";
    QTest::newRow("typed point y") << "m_pPointYE" << "0.2";
    QTest::newRow("computed normal y") << "m_pComputedNormalYE" << "4";
    // 0.6 x 0.1 is 0.06 and 0.8 x 0.2 is 0.16, together 0.22.
    QTest::newRow("computed value") << "m_pComputedValueE" << "0.22";
    QTest::newRow("distance") << "m_pPlaneCurE" << "0.22";
    QTest::newRow("minimum") << "m_pPlaneMinE" << "0";
    QTest::newRow("maximum") << "m_pPlaneMaxE" << "9.2";
    // Nobody has narrowed the sweep, so it takes over the full range along the new normal, 0 to
    // 9.2.
    QTest::newRow("animation minimum") << "m_pAnimMinE" << "0";
    QTest::newRow("animation maximum") << "m_pAnimMaxE" << "9.2";
}

void TestCoordinateSurfaceDataDock::computedValuesReadable()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // Only the last step finishes an edit, so the normal and the point are applied together as one
    // plane.
    b.Run({"set:m_pNormal2XE=3", "set:m_pNormal2YE=4", "set:m_pNormal2ZE=0", "set:m_pPointXE=0.1",
           "set:m_pPointYE=0.2", "type:m_pPointZE=0"});
    // Stored as computed, with the noise of the arithmetic the texts leave
    // out.
    const double distance = DotProduct(DVector3D(3.0, 4.0, 0.0).Normalized(), DVector3D(0.1, 0.2, 0.0));
    QCOMPARE(b.Plane().GetOffset(), distance);
    // Shows that the offset really carries noise, without which the readable texts would prove
    // nothing. It uses a plain != because QCOMPARE on doubles accepts a tiny relative difference.
    QVERIFY(distance != 0.22);
    QCOMPARE(b.Text(name), shown);
    // The sweep spans the range along the new normal.
    QCOMPARE(b.surface->Sweep().upperBound, b.Plane().GetRange().y());
}

void TestCoordinateSurfaceDataDock::unchangedFieldsReadBackExactly_data()
{
    // Each row names an edit whose short text may stand for a longer stored number, or a typed
    // point whose plane must not be applied again.
    QTest::addColumn<QString>("name");
    QTest::newRow("distance") << "m_pPlaneCurE";
    QTest::newRow("animation minimum") << "m_pAnimMinE";
    QTest::newRow("animation maximum") << "m_pAnimMaxE";
    QTest::newRow("typed point") << "m_pPointYE";
}

void TestCoordinateSurfaceDataDock::unchangedFieldsReadBackExactly()
{
    QFETCH(QString, name);
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // The plane has a distance near 0.22 that its text does not give in full. The last step leaves
    // a lone 1 in the three-point tab as a telltale: a plane taken as new would clear it.
    b.Run({"set:m_pNormal2XE=3", "set:m_pNormal2YE=4", "set:m_pNormal2ZE=0", "set:m_pPointXE=0.1",
           "set:m_pPointYE=0.2", "type:m_pPointZE=0", "set:m_pPoint1XE=1"});
    const double distance = b.Plane().GetOffset();
    // A copy, so the comparisons below are made with the sweep as it was before the edit is
    // finished.
    const SCoordinateSweep sweep = b.surface->Sweep();
    // The user leaves the field as it shows: the values behind it stay to
    // the last digit, and nothing counts as a new plane.
    emit b.Edit(name)->editingFinished();
    // Reading the shown text back would store 0.22, or 9.2 for the sweep, in place of the computed
    // values.
    QCOMPARE(b.Plane().GetOffset(), distance);
    QCOMPARE(b.surface->Sweep().lowerBound, sweep.lowerBound);
    QCOMPARE(b.surface->Sweep().upperBound, sweep.upperBound);
    // The telltale is still there, so no new plane was set.
    QCOMPARE(b.Text(QStringLiteral("m_pPoint1XE")), QStringLiteral("1"));
    // A text typed over it is read as typed.
    b.Type(QStringLiteral("m_pAnimMaxE"), QStringLiteral("9.2"));
    // The sweep cannot go past the range, and the computed maximum may differ from 9.2 by a
    // rounding step. The smaller of the two is therefore expected.
    QCOMPARE(b.surface->Sweep().upperBound, std::min(9.2, b.Plane().GetRange().y()));
}

void TestCoordinateSurfaceDataDock::animationRangeFollowsTheNormal()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // Narrows the sweep inside the initial range 0..10, so that a reset to a full range can be
    // told from a value that was kept.
    b.Type(QStringLiteral("m_pAnimMinE"), QStringLiteral("2"));
    b.Type(QStringLiteral("m_pAnimMaxE"), QStringLiteral("8"));
    QCOMPARE(b.surface->Sweep().lowerBound, 2.0);
    QCOMPARE(b.surface->Sweep().upperBound, 8.0);
    // Distances along x mean nothing along y: the sweep takes the new range.
    b.Click(QStringLiteral("b_pCoordinateYButton"));
    // The old 2..8 is replaced by the whole y range 0..4. Clamping it would have left a lower
    // bound of 2.
    QCOMPARE(b.surface->Sweep().lowerBound, 0.0);
    QCOMPARE(b.surface->Sweep().upperBound, 4.0);
    QCOMPARE(b.Text(QStringLiteral("m_pAnimMinE")), QStringLiteral("0"));
    QCOMPARE(b.Text(QStringLiteral("m_pAnimMaxE")), QStringLiteral("4"));
    // A turned normal of any length, typed.
    b.Run({"set:m_pXE=0", "set:m_pYE=0", "type:m_pZE=2"});
    // The bound is 2 although the normal has length 2: distances are measured along the direction,
    // and the block ends at z = 2.
    QCOMPARE(b.surface->Sweep().upperBound, 2.0);
    QCOMPARE(b.Text(QStringLiteral("m_pAnimMaxE")), QStringLiteral("2"));
    // The same normal again keeps a sweep the user narrowed.
    b.Type(QStringLiteral("m_pAnimMaxE"), QStringLiteral("1.5"));
    // Moving the plane within the range is no change of normal, so this step must leave the
    // narrowed sweep alone too.
    b.Type(QStringLiteral("m_pPlaneCurE"), QStringLiteral("1"));
    // The button turns (0, 0, 2) into (0, 0, 1). The direction is the same, so the upper bound
    // stays 1.5 and does not return to 2.
    b.Click(QStringLiteral("b_pCoordinateZButton"));
    QCOMPARE(Components(b.Plane().GetNormal()), Components(DVector3D(0.0, 0.0, 1.0)));
    QCOMPARE(b.surface->Sweep().upperBound, 1.5);
}

void TestCoordinateSurfaceDataDock::sliderMovesPlaneAtRelease()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    auto *slider = b.Get<CSingleSlider>(QStringLiteral("m_pPlaneSlider"));
    const int undo = b.bench.UndoCount();
    const QString pointBefore = b.Text(QStringLiteral("m_pPointXE"));
    // Set without finishing, so the plane stays at 5. These texts show later whether the dock
    // regarded the plane as moved.
    b.Run({"set:m_pPoint1XE=1", "set:m_pPoint1YE=2", "set:m_pPoint1ZE=0"});

    // The mouse events go to the native window that holds the dock, so they take the ordinary
    // route to the handle, and positions must be given in that window's coordinates.
    QWidget *top = slider->window();
    QVERIFY(QTest::qWaitForWindowExposed(top, 60000));
    top->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(top, 60000));
    // Limited to direct children: a single slider has exactly one handle of its own.
    const QList<CSliderHandle *> handles =
        slider->findChildren<CSliderHandle *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(handles.size(), 1);
    // Attached only now, so changes of the slider made before this point are not counted.
    QSignalSpy steps(slider, &CSingleSlider::Changed);
    // The window fits a dock it has just opened once its own layout has run,
    // which moves the slider: a user grips the handle where it settles.
    const auto gripNow = [&handles, top] {
        // The middle of the handle's width and a few pixels down, mapped to the window. It is
        // computed anew at each call because the layout may still move the handle.
        return handles.first()->mapTo(top, QPoint(CMultipleHandleSlider::HandleSize / 2, 8));
    };
    QPoint grip(-1, -1);
    // True once two successive polls give the same position. The start value (-1, -1) keeps the
    // first poll from passing by chance, and QTRY_VERIFY lets events run between polls, so pending
    // layouts can finish.
    const auto settled = [&grip, &gripNow] {
        const QPoint before = grip;
        grip = gripNow();
        return grip == before;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);

    // Pressed and let go without moving: nothing moves.
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    // Released where it was pressed, so no drag took place. The plane and the three points must be
    // left alone, since a write would have cleared the points.
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    QCOMPARE(b.Plane().GetOffset(), 5.0);
    QCOMPARE(b.Text(QStringLiteral("m_pPoint1XE")), QStringLiteral("1"));

    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    // Two moves to the left, so the slider has to report on the way and not only at the end.
    QTest::mouseMove(top->windowHandle(), grip - QPoint(7, 0));
    QTest::mouseMove(top->windowHandle(), grip - QPoint(23, 0));
    QVERIFY(steps.size() >= 2);
    // The value of the last reported step is what the plane must take at release. Reading it from
    // the signal avoids assumptions about pixels per unit.
    const double dragged = steps.last().at(0).toDouble();
    QVERIFY(dragged < 5.0);
    // During the drag the distance edit shows six significant digits. The point edit, filled after
    // release, uses the common display rule instead.
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QString::number(dragged, 'g', 6));
    // Only the distance edit follows the drag.
    QCOMPARE(b.Plane().GetOffset(), 5.0);
    QCOMPARE(b.Text(QStringLiteral("m_pPointXE")), pointBefore);
    QCOMPARE(b.Text(QStringLiteral("m_pPoint1XE")), QStringLiteral("1"));

    // Released at the position of the last move, so the release adds no movement and the value of
    // the last step still holds.
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip - QPoint(23, 0));
    QCOMPARE(b.Plane().GetOffset(), dragged);
    QCOMPARE(b.Text(QStringLiteral("m_pPointXE")), DisplayNumberText(dragged));
    // A moved plane is no longer the one the three points gave.
    QCOMPARE(b.ThreePointTexts(), NineEmpty());
    QCOMPARE(b.bench.UndoCount(), undo);
}

void TestCoordinateSurfaceDataDock::warning_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("warned");

    QTest::newRow("inside") << QStringList{"type:m_pPlaneCurE=5"} << false;
    // A plane that only touches an end face of the block counts as a miss, at either end of the
    // range.
    QTest::newRow("at the lowest distance") << QStringList{"type:m_pPlaneCurE=0"} << true;
    QTest::newRow("at the highest distance") << QStringList{"type:m_pPlaneCurE=10"} << true;
    QTest::newRow("beyond") << QStringList{"type:m_pPlaneCurE=-3"} << true;
    // The warning must also go away again once the plane returns to the inside.
    QTest::newRow("back inside") << QStringList{"type:m_pPlaneCurE=0", "type:m_pPlaneCurE=0.5"} << false;
    // No tolerance is applied at the ends: a distance of 1e-12 is already inside and gives no
    // warning.
    QTest::newRow("just inside") << QStringList{"type:m_pPlaneCurE=1e-12"} << false;
}

void TestCoordinateSurfaceDataDock::warning()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, warned);

    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Run(steps);
    // Read before the subject is removed, since the removal clears the warning in the rows that
    // expect one as well.
    QCOMPARE(b.Warned(), warned);
    // Without subjects nothing can be missed.
    b.Plane().RemoveSubject(b.Plane().GetSubjects().constFirst());
    QVERIFY(b.Plane().GetSubjects().isEmpty());
    QVERIFY(!b.Warned());
}

void TestCoordinateSurfaceDataDock::changeFromElsewhereRefreshes()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // The dock's own write: the three points stay, only the warning follows.
    b.Run({"set:m_pPoint1XE=0", "set:m_pPoint1YE=0", "set:m_pPoint1ZE=0", "set:m_pPoint2XE=0", "set:m_pPoint2YE=1",
           "set:m_pPoint2ZE=0", "set:m_pPoint3XE=0", "set:m_pPoint3YE=0", "type:m_pPoint3ZE=1"});
    // The edges (0, 1, 0) and (0, 0, 1) have the cross product (1, 0, 0), so this is the plane x =
    // 0. It touches the block's end face, hence the warning below.
    QCOMPARE(Components(b.Plane().GetNormal()), Components(DVector3D(1.0, 0.0, 0.0)));
    QCOMPARE(b.Plane().GetOffset(), 0.0);
    QVERIFY(b.Warned());
    QCOMPARE(b.Text(QStringLiteral("m_pPoint2YE")), QStringLiteral("1"));
    // A stray text that is never finished. It must give way when the dock refreshes as a whole.
    b.Edit(QStringLiteral("m_pYE"))->setText(QStringLiteral("9"));

    // Another editor moves the plane: the whole dock follows.
    b.Plane().SetPlane(DVector3D(0.0, 1.0, 0.0), 2.0);
    // The plane y = 2 did not come from the three points, so they are dropped. The 9 becomes 1,
    // the range is now 0..4 along y, and the foot point is (0, 2, 0).
    QCOMPARE(b.ThreePointTexts(), NineEmpty());
    QCOMPARE(b.Text(QStringLiteral("m_pYE")), QStringLiteral("1"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMaxE")), QStringLiteral("4"));
    QCOMPARE(b.Text(QStringLiteral("m_pPointYE")), QStringLiteral("2"));
    QVERIFY(!b.Warned());
}

void TestCoordinateSurfaceDataDock::withoutSubjectsDistanceStays()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Type(QStringLiteral("m_pPlaneCurE"), QStringLiteral("3"));
    // Removed elsewhere: no item spans a range any more.
    b.Plane().RemoveSubject(b.Plane().GetSubjects().constFirst());
    // With no range to clamp to, the distance is kept and the two range edits are emptied, not set
    // to 0.
    QCOMPARE(b.Plane().GetOffset(), 3.0);
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMinE")), QString());
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMaxE")), QString());
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QStringLiteral("3"));
    QVERIFY(!b.Warned());
    // A new normal without subjects: the distance 3 is carried over unchanged, and the foot point
    // moves from (3, 0, 0) to (0, 3, 0).
    b.Click(QStringLiteral("b_pCoordinateYButton"));
    QCOMPARE(Components(b.Plane().GetNormal()), Components(DVector3D(0.0, 1.0, 0.0)));
    QCOMPARE(b.Plane().GetOffset(), 3.0);
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMinE")), QString());
    QCOMPARE(b.Text(QStringLiteral("m_pPointYE")), QStringLiteral("3"));
}

void TestCoordinateSurfaceDataDock::notSelected()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // Leaves unfinished texts behind, so that the empty edits checked below show a real reset.
    b.Run({"set:m_pPoint1XE=1", "set:m_pPointXE=3"});
    // No surface has been made for the second pane, so the dock has nothing to show there.
    b.bench.ActivatePane(1);
    CCoordinateSurfaceDataDock &dock = b.Dock();
    QCOMPARE(dock.windowTitle(), QStringLiteral("Coordinate Surface: Not Selected"));
    QVERIFY(!dock.widget()->isEnabled());
    // Not selected shows 0 at both ends, unlike a surface without subjects, whose range edits are
    // empty.
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMinE")), QStringLiteral("0"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMaxE")), QStringLiteral("0"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QString());
    QCOMPARE(b.Text(QStringLiteral("m_pPointXE")), QString());
    QCOMPARE(b.ThreePointTexts(), NineEmpty());
    QCOMPARE(b.Get<CTableWidget>(QStringLiteral("m_pItemList"))->rowCount(), 0);
    for (const auto which : {CCoordinateSurfaceDataDock::Marker_PointInPlane,
                             CCoordinateSurfaceDataDock::Marker_ThreePoints}) {
        // The markers leave the old pane and do not join the new one, so neither pane draws them
        // while nothing is bound.
        QVERIFY(!b.Marker(which).IsVisible());
        QVERIFY(!RegisteredUnder(b.Marker(which), CDocksBench::kFirstViewer, b.bench.SimulationId()));
        QVERIFY(!RegisteredUnder(b.Marker(which), CDocksBench::kSecondViewer, b.bench.SimulationId()));
    }
    // Back on the bound pane the surface shows again.
    b.bench.ActivatePane(0);
    // The dock still knows the surface of the first pane and reads the distance from it. The
    // unfinished texts from before have no part in this.
    QCOMPARE(dock.windowTitle(), QStringLiteral("Modify Coordinate Surface"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QStringLiteral("5"));
}

void TestCoordinateSurfaceDataDock::secondDoubleClickShowsUnrefreshed()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Dock().hide();
    // An unfinished text serves as the telltale: a refresh would put the normal's 0 back.
    b.Edit(QStringLiteral("m_pYE"))->setText(QStringLiteral("8"));
    // The surface is still the bound one, so the double click only shows the dock again and loads
    // nothing.
    b.surface->NotifyDoubleClicked();
    QVERIFY(b.Dock().isVisible());
    QCOMPARE(b.Text(QStringLiteral("m_pYE")), QStringLiteral("8"));
}

void TestCoordinateSurfaceDataDock::pickPointInPlane()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    CMainWindow &window = b.bench.Window();
    // The tab is chosen before the pick starts, because switching tabs drops a pending pick.
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalPoint")));
    b.Click(QStringLiteral("m_pPickPointB"));
    // Starting a pick takes two things: the dock becomes the receiver of the next click and the
    // pane goes into point-pick mode. Both have to be undone afterwards.
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(&b.Dock()));
    QCOMPARE(b.bench.Pane(0).GetMouseMode(), OglMouseMode_PointPick);

    // The normal is still (1, 0, 0), so the plane through the picked point lies at its x, 7.5. The
    // y and z reach the edits but do not affect the distance.
    window.SlotPointSelected(DVector3D(7.5, 1.0, 2.0), IVector3D(8, 2, 3));
    QCOMPARE(b.Text(QStringLiteral("m_pPointXE")), QStringLiteral("7.5"));
    QCOMPARE(b.Text(QStringLiteral("m_pPointZE")), QStringLiteral("2"));
    QCOMPARE(b.Plane().GetOffset(), 7.5);
    QVERIFY(b.Dock().IsPointGiven());
    // A pick serves one click. With the receiver gone and the mouse mode back to normal, the next
    // click would otherwise have moved the plane to 1.
    QVERIFY(!window.GetMouseClickReceiver());
    QCOMPARE(b.bench.Pane(0).GetMouseMode(), OglMouseMode_Normal);
    // The next click in the view reaches no dock.
    window.SlotPointSelected(DVector3D(1.0, 1.0, 1.0), IVector3D());
    QCOMPARE(b.Plane().GetOffset(), 7.5);
}

void TestCoordinateSurfaceDataDock::tabSwitchDropsPick()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    CMainWindow &window = b.bench.Window();
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabThreePoints")));
    b.Click(QStringLiteral("m_pPoint2PickB"));
    // The request is a zero-based index, so point 2 is 1; -1 means that no pick is pending.
    QCOMPARE(b.Dock().GetThreePointPickRequest(), 1);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(&b.Dock()));

    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalSlider")));
    QCOMPARE(b.Dock().GetThreePointPickRequest(), -1);
    // Leaving the tab clears the request, the receiver and the mouse mode together. If one stayed
    // behind, a later click would still be taken for a pick.
    QVERIFY(!window.GetMouseClickReceiver());
    QCOMPARE(b.bench.Pane(0).GetMouseMode(), OglMouseMode_Normal);
    window.SlotPointSelected(DVector3D(1.0, 2.0, 3.0), IVector3D());
    QCOMPARE(b.ThreePointTexts(), NineEmpty());
}

void TestCoordinateSurfaceDataDock::markersFollowTabs()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabThreePoints")));
    // Point 1 picked, point 3 typed, point 2 left empty.
    b.Click(QStringLiteral("m_pPoint1PickB"));
    // The picked coordinates land in the edits of point 1 just as if they had been typed.
    b.bench.Window().SlotPointSelected(DVector3D(1.0, 2.0, 0.5), IVector3D());
    b.Run({"set:m_pPoint3XE=4", "set:m_pPoint3YE=0", "type:m_pPoint3ZE=1"});
    QCOMPARE(b.Text(QStringLiteral("m_pPoint1YE")), QStringLiteral("2"));
    // Two complete points give no plane, so the surface stays at x = 5.
    QCOMPARE(b.Plane().GetOffset(), 5.0);
    const CPointCloudDrawable &marker = b.Marker(CCoordinateSurfaceDataDock::Marker_ThreePoints);
    QVERIFY(!marker.IsVisible());

    // The Show button is checkable, so this click switches it on, and it stays on through the tab
    // changes below.
    b.Get<QPushButton>(QStringLiteral("m_pTab3ShowPointsB"))->click();
    QVERIFY(marker.IsVisible());
    // Only complete points are drawn, in their order. Point 2 is left out and not placed at the
    // origin.
    QCOMPARE(marker.GetPoints(), (QVector<DVector3D>{DVector3D(1.0, 2.0, 0.5), DVector3D(4.0, 0.0, 1.0)}));
    QVERIFY(!b.Marker(CCoordinateSurfaceDataDock::Marker_PointInPlane).IsVisible());
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalPoint")));
    // Another tab hides the marker without touching its button or points, so it is back as soon as
    // its own tab is in front.
    QVERIFY(!marker.IsVisible());
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabThreePoints")));
    QVERIFY(marker.IsVisible());
    QCOMPARE(marker.GetPoints().size(), 2);
}

void TestCoordinateSurfaceDataDock::titleBarCloseKeepsPoints()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalPoint")));
    // The normal is (1, 0, 0), so the plane becomes x = 3 while the typed point (3, 4, 1) stays
    // away from the foot point (3, 0, 0). The marker's position shows which one is in use.
    b.Run({"set:m_pPointXE=3", "set:m_pPointYE=4", "type:m_pPointZE=1"});
    b.Get<QPushButton>(QStringLiteral("m_pTab2ShowPointsB"))->click();
    const CPointCloudDrawable &marker = b.Marker(CCoordinateSurfaceDataDock::Marker_PointInPlane);
    QVERIFY(marker.IsVisible());
    QCOMPARE(marker.GetPoints(), QVector<DVector3D>{DVector3D(3.0, 4.0, 1.0)});

    // The same path as the close box in the title bar. The marker goes with the dock, but the
    // edits and the Show button keep their state.
    QVERIFY(b.Dock().close());
    QVERIFY(!marker.IsVisible());
    b.surface->NotifyDoubleClicked();
    QVERIFY(b.Dock().isVisible());
    QVERIFY(marker.IsVisible());
    QCOMPARE(marker.GetPoints(), QVector<DVector3D>{DVector3D(3.0, 4.0, 1.0)});
}

void TestCoordinateSurfaceDataDock::closeButtonRefreshesMarkers()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // A complete first point in the other tab, to see that the Close button drops it as well.
    b.Run({"set:m_pPoint1XE=1", "set:m_pPoint1YE=1", "set:m_pPoint1ZE=1"});
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalPoint")));
    b.Run({"set:m_pPointXE=3", "set:m_pPointYE=4", "type:m_pPointZE=1"});
    b.Get<QPushButton>(QStringLiteral("m_pTab2ShowPointsB"))->click();
    const CPointCloudDrawable &marker = b.Marker(CCoordinateSurfaceDataDock::Marker_PointInPlane);
    QVERIFY(marker.IsVisible());

    // Unlike the title bar, this button resets the edits to what the plane itself gives. The Show
    // button stays on, so the marker is visible again when the dock returns.
    b.Click(QStringLiteral("m_pCloseB"));
    QVERIFY(!b.Dock().isVisible());
    QVERIFY(!marker.IsVisible());
    b.surface->NotifyDoubleClicked();
    QVERIFY(marker.IsVisible());
    // The foot point of the plane x = 3, not the typed point.
    QCOMPARE(marker.GetPoints(), QVector<DVector3D>{DVector3D(3.0, 0.0, 0.0)});
    QCOMPARE(b.ThreePointTexts(), NineEmpty());
    // The cleared edits must also empty the marker, or the old point would be drawn the next time
    // it is shown.
    QVERIFY(b.Marker(CCoordinateSurfaceDataDock::Marker_ThreePoints).GetPoints().isEmpty());
}

void TestCoordinateSurfaceDataDock::markersFollowPane()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    const qint64 simulationId = b.bench.SimulationId();
    const CPointCloudDrawable &marker = b.Marker(CCoordinateSurfaceDataDock::Marker_ThreePoints);
    // The pane is made active first, so that the second surface is created and bound there.
    b.bench.ActivatePane(1);
    b.bench.Simulation().CreateCoordinateSurface(CDocksBench::kSecondViewer, true);
    QVERIFY(RegisteredUnder(marker, CDocksBench::kSecondViewer, simulationId));
    // A marker belongs to one viewer at a time: it must leave the first list when it enters the
    // second, or both panes would draw it.
    QVERIFY(!RegisteredUnder(marker, CDocksBench::kFirstViewer, simulationId));
    QCOMPARE(marker.GetViewerId(), CDocksBench::kSecondViewer);

    // Both panes now have a surface of their own, so changing panes rebinds the dock and takes the
    // markers along.
    b.bench.ActivatePane(0);
    QVERIFY(RegisteredUnder(marker, CDocksBench::kFirstViewer, simulationId));
    QVERIFY(!RegisteredUnder(marker, CDocksBench::kSecondViewer, simulationId));
    QCOMPARE(b.Dock().windowTitle(), QStringLiteral("Modify Coordinate Surface"));
}

void TestCoordinateSurfaceDataDock::modifyItems_data()
{
    // The columns say whether a dialog runner is installed, how the dialog is answered and which
    // boxes are changed before that.
    QTest::addColumn<bool>("runner");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("tickSecond");
    QTest::addColumn<bool>("untickFirst");

    QTest::newRow("OK with a second block") << true << int(QDialog::Accepted) << true << false;
    QTest::newRow("OK with the other block only") << true << int(QDialog::Accepted) << true << true;
    // The boxes are changed before Cancel is pressed, so the row shows that the dialog's state is
    // thrown away.
    QTest::newRow("Cancel") << true << int(QDialog::Rejected) << true << true;
    QTest::newRow("no runner") << false << int(QDialog::Rejected) << false << false;
}

void TestCoordinateSurfaceDataDock::modifyItems()
{
    QFETCH(bool, runner);
    QFETCH(int, answer);
    QFETCH(bool, tickSecond);
    QFETCH(bool, untickFirst);

    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // A second block at x 20..22.
    const qint64 secondBlock = b.bench.Fixture().AddBlock(IVector3D(3, 3, 3), DVector3D(20.0, 0.0, 0.0));
    ISelectable *first = b.bench.Fixture().Main(CDocksBench::kFirstViewer, b.bench.Block().GetItemId());
    ISelectable *second = b.bench.Fixture().Main(CDocksBench::kFirstViewer, secondBlock);
    // Both blocks need a selectable in the first viewer, as the plane's subjects are listed by
    // selectable id.
    QVERIFY(first && second);
    const QVector<qint64> before = b.Plane().GetSubjects();
    QCOMPARE(before, QVector<qint64>{first->GetSelectableId()});
    const int undo = b.bench.UndoCount();

    // Has to exist while the dialog builds its list of items, and leaves the registry again at the
    // end of the test.
    const CBlockCuttingModule module;
    CScriptedDialogRunner scripted;
    // The runner is installed globally by address and lives on this stack frame, so it is taken
    // out again further down before the frame ends.
    DialogRunner::Install(runner ? &scripted : nullptr);
    const QString firstName = b.bench.Block().GetFullName();
    const QString secondName = b.bench.Fixture().Block(secondBlock)->GetFullName();
    QString title;
    if (runner) {
        // The steps are used in the order they are queued: first the choice in the context menu,
        // then the dialog it opens.
        scripted.QueueMenuEntry(QStringLiteral("Modify Items"));
        // The lambda captures locals by reference. That works because it runs inside the sendEvent
        // call below, while they are still alive.
        scripted.QueueDialog([&](QDialog &dialog) {
            title = dialog.windowTitle();
            auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
            // The wildcard together with the recursive flag returns the rows at each depth of the
            // tree, so blocks listed under a category are found.
            for (QTreeWidgetItem *row : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
                // A space is added to both sides, so a name matches only as a whole: "Block 1"
                // would not match a row "Block 10", yet further text after the name is allowed.
                if (tickSecond && QString(row->text(0) + QLatin1Char(' ')).startsWith(secondName + QLatin1Char(' ')))
                    row->setCheckState(0, Qt::Checked);
                if (untickFirst && QString(row->text(0) + QLatin1Char(' ')).startsWith(firstName + QLatin1Char(' ')))
                    row->setCheckState(0, Qt::Unchecked);
            }
            const char *button = answer == QDialog::Accepted ? "m_pOKB" : "m_pCancelB";
            // The button is really pressed, so the dialog's own handling runs before the answer is
            // handed back to the runner.
            QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            return answer;
        });
    }
    // The item list's context menu offers the action.
    auto *table = b.Get<CTableWidget>(QStringLiteral("m_pItemList"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    // Sent directly, so the menu and the dialog have been dealt with when the call returns.
    QApplication::sendEvent(table->viewport(), &event);
    if (runner) {
        // Nothing left in the queue means that both the menu entry and the dialog were reached.
        QCOMPARE(scripted.PendingSteps(), 0);
        QCOMPARE(title, QStringLiteral("Modify Coordinate Surface"));
    }
    DialogRunner::Install(nullptr);

    // Cancel and the missing runner leave the subjects as they were; only OK builds a new list.
    QVector<qint64> expected = before;
    if (answer == QDialog::Accepted) {
        expected.clear();
        if (!untickFirst)
            expected.append(first->GetSelectableId());
        if (tickSecond)
            expected.append(second->GetSelectableId());
    }
    QVector<qint64> subjects = b.Plane().GetSubjects();
    // The order of the subjects is not part of the test, so both lists are sorted before they are
    // compared.
    std::sort(subjects.begin(), subjects.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(subjects, expected);
    QCOMPARE(table->rowCount(), expected.size());
    // The range follows the subjects; the plane x = 5 then misses the other
    // block alone and is fitted to its nearer end.
    const bool onlySecond = answer == QDialog::Accepted && untickFirst;
    const bool both = answer == QDialog::Accepted && !untickFirst;
    // Both blocks together span 0..22 and x = 5 stays. The second alone spans 20..22, so 5 is
    // clamped to 20, which only touches its end face and therefore warns.
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMinE")), onlySecond ? QStringLiteral("20") : QStringLiteral("0"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneMaxE")), both || onlySecond ? QStringLiteral("22") : QStringLiteral("10"));
    QCOMPARE(b.Plane().GetOffset(), onlySecond ? 20.0 : 5.0);
    QCOMPARE(b.Warned(), onlySecond);
    QCOMPARE(b.bench.UndoCount(), undo);
}

void TestCoordinateSurfaceDataDock::displaySettings()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    const int undo = b.bench.UndoCount();
    b.Get<QSpinBox>(QStringLiteral("m_pContoursE"))->setValue(40);
    QCOMPARE(b.surface->GetContourCount(), qint64(40));
    b.Get<QSpinBox>(QStringLiteral("m_pTransparencySpinBox"))->setValue(25);
    // The spin box and the slider show the same percentage, so setting one must move the other.
    QCOMPARE(b.Get<QSlider>(QStringLiteral("m_pTransparencySlider"))->value(), 25);
    const QList<IDrawable *> drawables = b.surface->GetDrawables(false);
    QVERIFY(!drawables.isEmpty());
    // Transparency is the complement of alpha: 25 percent gives 1 - 0.25 = 0.75.
    QCOMPARE(drawables.first()->GetAlphaValue(), 0.75);
    b.Get<QDoubleSpinBox>(QStringLiteral("m_pLineThicknessCoordinateSurfaceE"))->setValue(4.5);
    QCOMPARE(b.surface->GetLineThickness(), 4.5);
    QCOMPARE(b.bench.UndoCount(), undo);

    // A change from elsewhere shows the stored settings.
    b.surface->SetContourCount(7, false);
    // Moving the plane from outside makes the dock refresh, and this brings in the contour count
    // that was changed behind its back.
    b.Plane().SetPlane(b.Plane().GetNormal(), 6.0);
    QCOMPARE(b.Get<QSpinBox>(QStringLiteral("m_pContoursE"))->value(), 7);
    QCOMPARE(b.Get<QSpinBox>(QStringLiteral("m_pTransparencySpinBox"))->value(), 25);
}

void TestCoordinateSurfaceDataDock::deletedSurfaceClosesDock()
{
    SCoordinateBench b;
    QVERIFY(b.bench.IsValid() && b.surface);
    // The reference stays usable after the deletion, because the dock is closed and unbound but
    // not destroyed.
    CCoordinateSurfaceDataDock &dock = b.Dock();
    b.Tabs()->setCurrentWidget(b.Get(QStringLiteral("tabNormalPoint")));
    b.Get<QPushButton>(QStringLiteral("m_pTab2ShowPointsB"))->click();
    QVERIFY(b.Marker(CCoordinateSurfaceDataDock::Marker_PointInPlane).IsVisible());

    CSelectableManager::Instance()->DeleteSelectable(b.surface, true);
    // Runs pending deleteLater calls at once, so the checks below see the state after the deletion
    // is complete. The bench's surface pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dock.isVisible());
    // Not just hidden: the dock has let go of the surface, so no pane can bring it back.
    QVERIFY(dock.GetBindings().isEmpty());
    QCOMPARE(dock.windowTitle(), QStringLiteral("Coordinate Surface: Not Selected"));
    QCOMPARE(b.Text(QStringLiteral("m_pPlaneCurE")), QString());
    // The Show button was on, but without a surface the marker must not stay in the view.
    QVERIFY(!b.Marker(CCoordinateSurfaceDataDock::Marker_PointInPlane).IsVisible());
}

// Supplies a main function with a QApplication, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCoordinateSurfaceDataDock)
#include "tst_coordinatesurfacedatadock.moc"
