/*
 * Drives the streamline dock of the main window and checks what it shows, what it binds and which
 * events it takes. Most tests build a fresh CStreamlineBench, make streamlines in one of two
 * viewers, bind one by calling NotifyDoubleClicked() on it, then compare the dock's widgets, its
 * seed table and the drawables with fixed values. The rows of form() share one bench instead,
 * because they read the dock in its starting state. Preferences, selectables, variables and the
 * set of animated drawables sit in process-wide objects, so a test that changes a preference or
 * leaves something animated puts it back before it ends.
 */
#include "streamlinedockfixture.h"

#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "solution/variables/variablemanager.h"
#include "solution/variables/vectorvariable.h"
#include "modules/plot3d/block.h"
#include "ui/widgets/rangesliders.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{
// Both titles are compared whole with windowTitle(), so a change of wording or capitals in the
// dock must be made here too.
const QString kStreamlineNotSelected = QStringLiteral("Streamlines: Not Selected");
const QString kStreamlineBound = QStringLiteral("Modify Streamline");

using StreamlineProperties = QVariantMap;

// Reads the entries in index order, so comparing two lists checks the order as well as the texts.
// A separator counts as an entry in a QComboBox and gives an empty string here.
QStringList ComboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// One straight line per seed, each a few vertices in the plane z = 0.
LineList LinesThrough(const QVector<QVector<DVector3D>> &vertices)
{
    LineList lines;
    // Line n of the result comes from entry n of the input, even when an entry has no vertices.
    // The pick tests rely on this, since they expect line n to select seed row n.
    for (const QVector<DVector3D> &line : vertices) {
        QVector<SLinePoint> points;
        // The same pair (-1, -1) goes with each vertex, so the lines made here differ in their
        // positions alone.
        for (const DVector3D &p : line)
            points.append(SLinePoint(p, qMakePair(qint64(-1), qint64(-1))));
        lines.append(points);
    }
    return lines;
}

// A mouse event of the view widget, as the application delivers it.
void ReleaseOn(QWidget *widget, const QPointF &at, Qt::KeyboardModifiers modifiers)
{
    // A release names the button that went up as the cause, while the set of buttons still held is
    // empty. The global position is worked out from the local one so that both describe the same
    // point.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    // sendEvent() delivers before it returns and does not take ownership, which is why the event
    // can live on the stack and the caller can check the result at once.
    QApplication::sendEvent(widget, &release);
}

// Counts the mouse releases that reach a widget.
class CReleaseCounter : public QObject
{
public:
    // A running total that is not reset between clicks: a test compares it with the number of
    // releases expected so far, and an unchanged total means the last click was consumed.
    int releases = 0;

protected:
    // Among the filters of one object Qt calls the one installed last first. When this counter is
    // the last one on a widget, a release it does not see was stopped earlier still, as a filter
    // on the application object can do.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++releases;
        // Returning false passes the event on, so counting does not change what the widget
        // receives.
        return false;
    }
};
} // namespace

// QtTest runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row, and init() runs before
// each of those runs.
class TestStreamlineDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startsNotSelected();
    void form_data();
    void form();
    void stackFollowsPageHeight();
    void doubleClickBinds();
    void secondPaneBindsUnderItsPair();
    void againOnlyShowsOrAsksForPicks_data();
    void againOnlyShowsOrAsksForPicks();
    void paneChangesDoNotRebind();
    void deletingTheBoundStreamline();
    void deselectingEndsPicking();
    void closeStopsTheAnimationUnlessKept_data();
    void closeStopsTheAnimationUnlessKept();
    void computationalPlaneByModule_data();
    void computationalPlaneByModule();
    void refreshFillsFromTheStreamline();
    void colourList();
    void seedingHooks();
    void pickStreamlineAt_data();
    void pickStreamlineAt();
    void modifiedClickInTheViewPicks();
    void selectSeedRowToggles();
    void keys();
    void deleteOnlyWithTheFocusInTheDock_data();
    void deleteOnlyWithTheFocusInTheDock();

private:
    // The directory is removed when this member is destroyed. As a member it stays in place for as
    // long as the tests run.
    QTemporaryDir m_settingsDir;
    // The dock as it starts, shared by the form rows: they only read it.
    std::unique_ptr<CStreamlineBench> m_formBench;
};

void TestStreamlineDataDock::initTestCase()
{
    // QVERIFY leaves the function on failure, and a failure in initTestCase() makes QtTest skip
    // the tests, so none of them runs in a process that was not prepared.
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
    // Pinned to 2.0 because the starting dock is later compared with that number, both in the
    // thickness box of the form rows and in the preview curve.
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 2.0, 2.0);
}

void TestStreamlineDataDock::init()
{
    // Every other test builds its own window; the form rows' one goes first.
    if (QTest::currentTestFunction() != QLatin1String("form"))
        m_formBench.reset();
}

void TestStreamlineDataDock::cleanupTestCase()
{
    // Needed when form is the last function run, for instance when it is the one named on the
    // command line: no later init() is there to drop the bench.
    m_formBench.reset();
}

void TestStreamlineDataDock::startsNotSelected()
{
    CStreamlineBench bench;
    // The check comes before the first use of the bench, since QVERIFY returns on failure and the
    // lines below assume a complete window.
    QVERIFY(bench.IsValid());
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QCOMPARE(dock.objectName(), QStringLiteral("StreamlineDataDock"));
    QVERIFY(!dock.isVisible());
    QCOMPARE(dock.windowTitle(), kStreamlineNotSelected);
    QVERIFY(!dock.GetCurrent().IsSet());
    QVERIFY(dock.features().testFlag(QDockWidget::DockWidgetClosable));

    const auto *tabs = bench.Find<QTabWidget>("tabWidget");
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Seeds"));
    QVERIFY(!tabs->tabIcon(0).isNull());
    QVERIFY(!tabs->tabsClosable());
    const auto *pages = bench.Find<QStackedWidget>("stackedWidget");
    // One page for each of the six entries of the seeding method box. Page and method share their
    // index, so page 0 belongs to the seeds table.
    QCOMPARE(pages->count(), 6);
    QCOMPARE(pages->currentIndex(), 0);
    // This starting state matters to the binding tests: as the box is already checked, the first
    // double click on a streamline also starts picking.
    QVERIFY(bench.Find<QCheckBox>("m_pChoosePointsB")->isChecked());
    QVERIFY(!bench.Find<QCheckBox>("m_pPickStreamlineB")->isChecked());

    // The seed panel left the first page and lies under the pages.
    const auto *panel = bench.Find<QWidget>("m_pSeedPanel");
    QVERIFY(panel);
    // The table is reached through its parent rather than by position: it must be a direct child
    // of the panel, and the next check makes sure that no copy of the old nesting is left in page
    // 0.
    QCOMPARE(bench.Table().parentWidget(), panel);
    QVERIFY(!pages->widget(0)->isAncestorOf(&bench.Table()));
    const auto *grid = bench.Find<QScrollArea>("m_pSeedsScrollArea")->widget()->findChild<QGridLayout *>(
        QStringLiteral("m_pSeedsLayout"));
    QVERIFY(grid);
    // getItemPosition() writes its answer into these four variables, and the same four are used
    // again for the stack further down.
    int row = -1, column = -1, rows = 0, columns = 0;
    // The cast is there because indexOf() takes a pointer to a non-const widget; the lookup
    // changes nothing.
    grid->getItemPosition(grid->indexOf(const_cast<QWidget *>(panel)), &row, &column, &rows, &columns);
    QCOMPARE(row, 10);
    QCOMPARE(columns, 2);
    grid->getItemPosition(grid->indexOf(const_cast<QStackedWidget *>(pages)), &row, &column, &rows, &columns);
    QCOMPARE(row, 9);
    // With stretch 0 for the pages in row 9 and 1 for the seed panel in row 10, spare height goes
    // to the panel, so the table grows and the pages stay compact.
    QCOMPARE(grid->rowStretch(9), 0);
    QCOMPARE(grid->rowStretch(10), 1);

    // No streamline: one column, no rows, no (I,J,K) entry.
    QCOMPARE(bench.Table().columnCount(), 1);
    QCOMPARE(bench.Table().horizontalHeaderItem(0)->text(), QStringLiteral("Seed (X,Y,Z)"));
    QCOMPARE(bench.Table().rowCount(), 0);
    // isHidden() is asked instead of isVisible() because the dock itself is not shown yet: its
    // children are all invisible now, but isHidden() is true just for a child that was hidden on
    // its own account.
    for (const char *name : {"m_pAddPointIJK_E", "m_pAddPointIJK_T", "m_pAddPointZoneCB", "m_pAddPointZone_T"})
        QVERIFY2(bench.Find<QWidget>(name)->isHidden(), name);
    QCOMPARE(bench.Table().selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(bench.Table().selectionMode(), QAbstractItemView::ExtendedSelection);
    // The triggers are compared as a whole set, so a further one, such as editing on a click of
    // the selected cell, would fail here.
    QCOMPARE(bench.Table().editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Unbound, the six controls wait disabled; the others do not.
    for (const char *name : {"m_pCloseB", "m_pSeedMethodCB", "m_pShowSeedsCB", "m_pChoosePlaneCB", "m_pCPZoneCB",
                             "m_pCPConstantDirectionCB"})
        QVERIFY2(!bench.Find<QWidget>(name)->isEnabled(), name);
    // Counterpart to the loop above: without it a dock that was disabled as a whole would pass as
    // well.
    QVERIFY(bench.Find<QWidget>("m_pIntegrateB")->isEnabled());
    // The interval is in milliseconds. The timer is configured from the start but idle until
    // something animates.
    QCOMPARE(dock.GetAnimationTimer()->interval(), 2);
    QVERIFY(!dock.GetAnimationTimer()->isActive());
    QVERIFY(!dock.GetSeedingPreviewCurve()->IsVisible());
    QCOMPARE(dock.GetSeedingPreviewCurve()->GetWireframeColor(), QColor(Qt::yellow));
    // Equals the preference that initTestCase() set, so the two values have to change together.
    QCOMPARE(dock.GetSeedingPreviewCurve()->GetLineThickness(), 2.0);
}

// Each row names one widget, the class it must have and the properties to compare. A property left
// out of a row is not checked, and an empty map checks just that the widget exists with the right
// class.
void TestStreamlineDataDock::form_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<StreamlineProperties>("properties");

    // The widget's name also serves as the row's name, so a failure report says which widget is
    // wrong, and a single row can be run by that name.
    const auto row = [](const char *widget, const char *kind, const StreamlineProperties &properties) {
        QTest::addRow("%s", widget) << QString::fromLatin1(widget) << QString::fromLatin1(kind) << properties;
    };
    // Wraps the texts in a QVariant so that they fit in the same map as the real properties.
    // form() recognises the key "items" and treats it apart.
    const auto items = [](std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << QString::fromUtf8(text);
        return QVariant(list);
    };
    // Kept in variables because the label and its spin box must show the same tip; each text is
    // used by two rows.
    const QString skipTip = QStringLiteral("Number of animation ticks advanced between captured video frames. "
                                           "Larger = faster motion in the recording.");
    const QString framesTip = QStringLiteral("Total number of video frames to record.");
    row("m_pShowSeedingSurfaceCB", "QCheckBox", {{"text", "Show Seeding Surface"}, {"checked", false}});
    row("m_pShowSeedsCB", "QCheckBox", {{"text", "Show Seeds"}, {"checked", false}});
    row("m_pIntegrateB", "QPushButton", {{"text", "Integrate"}});
    row("m_pSeedMethodT", "QLabel", {{"text", "Seeding Method"}});
    // The order is part of the contract: the index of an entry is the method number that other
    // tests pass to the dock, for example 1 for Segment and 4 for Computational Plane.
    row("m_pSeedMethodCB", "QComboBox",
        {{"items", items({"Seeds Table", "Segment", "Tube", "Rectangle", "Computational Plane",
                          "Coordinate Surface"})},
         {"currentIndex", 0}});
    row("m_pColorVariableT", "QLabel", {{"text", "Color Scalar"}});
    row("m_pColorVariableCB", "QComboBox", {});
    // Equal minimum and maximum sizes fix the button at 22 x 22 pixels, whatever the layout
    // offers.
    row("m_pColormapB", "QPushButton",
        {{"text", ""}, {"toolTip", "Colormap"}, {"flat", true}, {"minimumSize", QSize(22, 22)},
         {"maximumSize", QSize(22, 22)}});
    row("m_pIntegrationDirectionT", "QLabel", {{"text", "Integration Direction"}});
    row("m_pIntegrationDirectionCB", "QComboBox", {{"items", items({"Both", "Forward", "Backwards"})}});
    row("m_pMaxStepsT", "QLabel",
        {{"text", "Max Steps"},
         {"toolTip", "Cap on RK4 iterations per streamline. Limits how long a non-exiting streamline (vortex "
                     "orbit / recirculation) will run before stopping."}});
    // 20000 is also the number named in the tool tip, so a new default has to be changed in both
    // places.
    row("m_pMaxStepsSB", "QSpinBox",
        {{"minimum", 1}, {"maximum", 1000000}, {"singleStep", 1000}, {"value", 20000},
         {"toolTip", "Cap on RK4 iterations per streamline. Default 20000."}});
    row("m_pStepsPerCellT", "QLabel",
        {{"text", "Steps/Cell"},
         {"toolTip", "RK4 substeps to take while traversing one cell. Larger = smoother and more accurate; "
                     "smaller = faster but coarser."}});
    row("m_pStepsPerCellSB", "QSpinBox",
        {{"minimum", 1}, {"maximum", 100}, {"value", 5}, {"toolTip", "RK4 substeps per cell (controls dt). Default 5."}});
    row("m_pLineThicknessStreamLinesT", "QLabel", {{"text", "Thickness"}, {"minimumWidth", 115}});
    row("m_pLineStyleStreamLinesCB", "QComboBox",
        {{"items", items({"Line", "Tube"})}, {"toolTip", "Render the streamlines as flat lines or as lit 3D tubes"}});
    row("m_pLineThicknessStreamLinesE", "QDoubleSpinBox",
        {{"minimum", 0.01}, {"maximum", 10.0}, {"decimals", 2}, {"singleStep", 0.1}, {"value", 2.0}});
    row("m_pAnimDisplayTypeT", "QLabel", {{"text", "Animation Type"}});
    // The position in this list is what the dock shows for a drawable's animation style;
    // refreshFillsFromTheStreamline() expects the dots style at index 3.
    row("m_pAnimDisplayTypeCB", "QComboBox",
        {{"items", items({"None", "Streaklines", "Spheres on Lines", "Dots", "Lines of Spheres"})}});
    row("m_pAnimDivT", "QLabel", {{"text", "Streakline Cuts"}});
    row("m_pAnimDivSB", "QSpinBox", {{"minimum", 1}, {"maximum", 100000}, {"singleStep", 10}, {"value", 50}});
    row("m_pAnimGapT", "QLabel", {{"text", "Streak Spacing"}});
    // The suffix is display text and not part of the value, so the number compared is plain 40.
    row("m_pAnimGapSB", "QSpinBox",
        {{"minimum", 0}, {"maximum", 90}, {"singleStep", 5}, {"value", 40}, {"suffix", "%"}});
    row("m_pAnimateT", "QLabel", {{"text", "Animate"}});
    // Three entries stand for two properties of a drawable: Off when it is not animated, otherwise
    // one of the two directions.
    row("m_pAnimateCB", "QComboBox", {{"items", items({"Off", "Down Stream", "Up Stream"})}});
    row("m_pAnimSpeedT", "QLabel", {{"text", "Animation Speed"}});
    row("m_pAnimSpeedSB", "QSpinBox", {{"minimum", 1}, {"maximum", 25}, {"value", 8}});
    row("m_pAnimSphereSizeT", "QLabel", {{"text", "Sphere Size"}});
    // Three decimals are needed for the lower limit, because QDoubleSpinBox rounds its range to
    // the number of decimals: with two, 0.001 would become 0.00.
    row("m_pAnimSphereSizeSB", "QDoubleSpinBox",
        {{"minimum", 0.001}, {"maximum", 10.0}, {"decimals", 3}, {"singleStep", 0.1}, {"value", 1.0}});
    row("m_pKeepAnimOnCloseCB", "QCheckBox",
        {{"text", "Keep animation when closing dock"},
         {"checked", false},
         {"toolTip", "When checked, closing this dock keeps the streamline animation running in the view"}});
    // The group box has no title of its own; the heading is the bold label in the next row.
    row("m_pMovieRecordingGB", "QGroupBox", {{"title", ""}});
    row("m_pMovieRecordingT", "QLabel", {{"text", "Movie Recording"}, {"styleSheet", "font-weight: bold;"}});
    row("m_pAnimBackB", "QPushButton",
        {{"text", ""},
         {"flat", true},
         {"iconSize", QSize(30, 30)},
         {"maximumSize", QSize(30, 30)},
         {"toolTip", "Step animation backward by Frame Skip ticks (one video frame's worth). Useful to preview "
                     "which frame the recording will capture."}});
    row("m_pAnimPauseB", "QPushButton",
        {{"text", ""}, {"flat", true}, {"toolTip", "Pause the live animation preview."}});
    row("m_pAnimRecordB", "QPushButton",
        {{"text", ""}, {"flat", true}, {"toolTip", "Record animated streamlines to a movie file."}});
    row("m_pAnimPlayB", "QPushButton",
        {{"text", ""},
         {"flat", true},
         {"toolTip", "Play the live animation preview to see what the recording will look like."}});
    row("m_pAnimForwardB", "QPushButton",
        {{"text", ""},
         {"flat", true},
         {"toolTip", "Step animation forward by Frame Skip ticks (one video frame's worth). Useful to preview "
                     "which frame the recording will capture."}});
    row("m_pAnimRecSkipT", "QLabel", {{"text", "Frame Skip"}, {"toolTip", skipTip}});
    row("m_pAnimRecSkipSB", "QSpinBox", {{"minimum", 1}, {"maximum", 10000}, {"value", 1}, {"toolTip", skipTip}});
    row("m_pAnimRecFramesT", "QLabel", {{"text", "Number of Frames"}, {"toolTip", framesTip}});
    row("m_pAnimRecFramesSB", "QSpinBox",
        {{"minimum", 2}, {"maximum", 100000}, {"value", 200}, {"toolTip", framesTip}});
    row("m_pAnimRecScopeT", "QLabel",
        {{"text", "Scope"}, {"toolTip", "Which streamlines the transport buttons and recording act on."}});
    row("m_pAnimRecScopeCB", "QComboBox",
        {{"items", items({"This streamline only", "All animating streamlines"})},
         {"toolTip", "This streamline only: Play / Pause / Back / Forward / Record act on just the dock's bound "
                     "streamline.\nAll animating: same controls act on every currently-animating streamline "
                     "together (multi-stream choreography)."}});
    // Starts unchecked, so the frame count of the box above applies until the user asks for a
    // loop.
    row("m_pAnimRecLoopCB", "QCheckBox",
        {{"text", "Seamless Loop (one cycle)"},
         {"checked", false},
         {"toolTip", "When checked, the recording length is set to exactly one animation cycle so the resulting "
                     "movie loops seamlessly. Number of Frames is computed from Animation Speed and Frame Skip and "
                     "overrides the value above."}});
    // The seed panel.
    row("m_pSeedSizeT", "QLabel", {{"text", "Seed Size"}});
    row("m_pSeedSizeSB", "QDoubleSpinBox",
        {{"minimum", 0.001}, {"maximum", 10.0}, {"decimals", 3}, {"singleStep", 0.1}, {"value", 1.0}});
    row("m_pSeedTable", "QTableWidget", {{"minimumHeight", 120}});
    row("m_pAddPointT", "QLabel", {{"text", "Enter point coordinates"}});
    row("m_pAddPointE", "QLineEdit", {{"text", ""}});
    row("m_pAddPointIJK_T", "QLabel", {{"text", "(I,J,K)"}});
    row("m_pAddPointIJK_E", "QLineEdit", {{"text", ""}});
    row("m_pAddPointZone_T", "QLabel", {{"text", "in"}});
    row("m_pAddPointZoneCB", "QComboBox", {{"minimumContentsLength", 8}});
    row("m_pPickStreamlineB", "QCheckBox",
        {{"text", "Choose Streamline"},
         {"checked", false},
         {"toolTip", "While on, clicking on a streamline in the 3D view selects its row in the seed table (no seed "
                     "added). Shift/Ctrl-click to add to the selection."}});
    row("m_pChoosePointsB", "QCheckBox", {{"text", "Choose Points"}, {"checked", true}});
    row("m_pAddSeedB", "QPushButton", {{"text", ""}, {"toolTip", "Add log file"}, {"maximumWidth", 28}});
    row("m_pRemoveSeedB", "QPushButton", {{"text", ""}, {"toolTip", "Remove log file"}, {"maximumWidth", 28}});
    row("m_pCloseB", "QPushButton", {{"text", "Close"}});
    // The pages.
    row("m_pEndPointT", "QLabel", {{"text", "End Point"}});
    // Together with the start fields below, the default segment runs from (-100, 0, 0) to (100, 0,
    // 0), a length of 200 along X.
    row("m_pXEndE", "QLineEdit", {{"text", "100"}});
    row("m_pYEndE", "QLineEdit", {{"text", "0"}});
    row("m_pZEndE", "QLineEdit", {{"text", "0"}});
    row("m_pStartPointT", "QLabel", {{"text", "Start Point"}});
    row("m_pXStartE", "QLineEdit", {{"text", "-100"}});
    row("m_pYStartE", "QLineEdit", {{"text", "0"}});
    row("m_pZStartE", "QLineEdit", {{"text", "0"}});
    row("m_Segment_SeedingCountT", "QLabel", {{"text", "Seeding Count"}});
    row("m_pSegment_SeedingCountE", "QLineEdit", {{"text", ""}});
    row("m_pSegmentAddSeeds", "QPushButton", {{"text", "Add Seeds"}});
    row("m_pTubeDefinitionsT", "QLabel", {{"text", "Tube Definitions"}});
    row("m_pTubePlaneNormalT", "QLabel", {{"text", "Plane Nomal"}});
    // The tube page takes a vector as three numbers in one field, unlike the segment page, which
    // has a field for each coordinate.
    row("m_pTubePlaneNormalE", "QLineEdit", {{"text", "1 0 0"}});
    row("m_pTubeRadiusT", "QLabel", {{"text", "Tube Radius"}});
    row("m_pTubeRadiusE", "QLineEdit", {{"text", "1"}});
    row("m_pTubeCenterPointT", "QLabel", {{"text", "Center Point"}});
    row("m_pTubeCenterPointE", "QLineEdit", {{"text", "0 0 0"}});
    row("m_pSeedsPerTubeT", "QLabel", {{"text", "Seeds Per Tube"}});
    row("m_pSeedsPerTubeE", "QLineEdit", {{"text", "4"}});
    row("m_pTubeSubTubesT", "QLabel", {{"text", "Sub Tubes"}});
    row("m_pTubeSubTubesE", "QLineEdit", {{"text", "1"}});
    row("m_pTubeAddSeedsB", "QPushButton", {{"text", "Add Seeds"}});
    row("m_pXEndT", "QLabel", {{"text", "X"}});
    row("m_pYEndT", "QLabel", {{"text", "Y"}});
    row("m_pZEndT", "QLabel", {{"text", "Z"}});
    row("m_pXStartT", "QLabel", {{"text", "X"}});
    row("m_pYStartT", "QLabel", {{"text", "Y"}});
    row("m_pZStartT", "QLabel", {{"text", "Z"}});
    row("m_pChoosePlaneT", "QLabel", {{"text", "Choose Plane"}});
    row("m_pChoosePlaneCB", "QComboBox", {{"items", items({"XY", "XZ", "YZ"})}, {"currentIndex", 0}});
    row("m_pRectangleStartT", "QLabel", {{"text", "Start"}});
    row("m_pRectangleEndT", "QLabel", {{"text", "End"}});
    row("m_pMDirectionT_2", "QLabel", {{"text", "X"}});
    row("m_pNDirectionT_2", "QLabel", {{"text", "Y"}});
    row("m_pMDirectionStartE_2", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    row("m_pMDirectionEndE_2", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    row("m_pNDirectionStartE_2", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    row("m_pNDirectionEndE_2", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    row("m_pRectangleNRowsE", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    row("m_pRectangleNColsE", "QLineEdit", {{"text", ""}, {"maximumWidth", 60}});
    // Enum and flag values are written as int in this table; form() converts the widget's property
    // to int before it compares the two.
    row("m_pMDirectionRSlider", "CRangeSlider", {{"pageStep", 10}, {"orientation", int(Qt::Horizontal)}});
    row("m_pNDirectionRSlider", "CRangeSlider", {{"pageStep", 10}});
    row("m_pRectConstRSlider", "CSingleSlider", {{"orientation", int(Qt::Horizontal)}});
    row("m_pConstDirectionStartE", "QLineEdit", {{"readOnly", true}, {"maximumWidth", 60}});
    row("m_pConstDirectionEndE", "QLineEdit",
        {{"readOnly", true}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pConstantDirE", "QLineEdit",
        {{"readOnly", false}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pRectConstantT", "QLabel", {{"wordWrap", true}, {"textFormat", int(Qt::RichText)}});
    row("m_pRectangleNRowsT", "QLabel", {{"text", "Rows"}});
    row("m_pRectangleNColsT", "QLabel", {{"text", "Columns"}});
    row("m_pRectangeAddSeedsB", "QPushButton", {{"text", "Add Seeds"}});
    row("m_pZoneT", "QLabel", {{"text", "Zone"}});
    // Empty map, because this box has no fixed entries to compare in the starting dock.
    row("m_pCPZoneCB", "QComboBox", {});
    row("m_pCPConstantDirectionT", "QLabel", {{"text", "Constant Direction"}});
    row("m_pCPConstantDirectionCB", "QComboBox", {{"items", items({"I", "J", "K"})}});
    row("m_pCPConstantValueT", "QLabel", {{"text", "Constant Value"}});
    row("m_pCPConstantValueSB", "QSpinBox", {});
    row("m_pCPConstantValueS", "QSlider", {{"orientation", int(Qt::Horizontal)}});
    row("m_pCPLimitOneT", "QLabel", {{"text", "Limit I"}});
    row("m_pCPLimitOneLowerSB", "QSpinBox", {});
    row("m_pCPLimitOneRS", "CRangeSlider", {{"pageStep", 10}});
    row("m_pCPLimitOneUpperSB", "QSpinBox", {{"keyboardTracking", false}});
    row("m_pCPIncrementOneT", "QLabel", {{"text", "Increment I"}});
    row("m_pCPIncrementOneSB", "QSpinBox",
        {{"minimum", 0}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pCPLimitTwoT", "QLabel", {{"text", "Limit J"}});
    row("m_pCPLimitTwoLowerSB", "QSpinBox", {});
    // The upper limit of 1000000000 still fits in a 32-bit int, whose largest value is 2147483647.
    row("m_pCPLimitTwoRS", "CRangeSlider", {{"minimum", 1}, {"maximum", 1000000000}});
    row("m_pCPLimitTwoUpperSB", "QSpinBox", {});
    row("m_pCPIncrementTwoT", "QLabel", {{"text", "Increment J"}});
    row("m_pCPIncrementTwoSB", "QSpinBox",
        {{"minimum", 0}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pCPAddSeedB", "QPushButton", {{"text", "Add Multiple Seeds On Surface"}});
    row("m_pSSPlaneT", "QLabel", {{"text", "Plane Normal"}});
    row("m_pSSPlaneCB", "QComboBox", {{"items", items({"X", "Y", "Z"})}});
    row("m_pSSPlaneMinT", "QLabel", {{"text", "Min"}});
    row("m_pSSPlaneCurT", "QLabel", {{"text", "Cur"}, {"alignment", int(Qt::AlignCenter)}});
    row("m_pSSPlaneMaxT", "QLabel",
        {{"text", "Max"}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pSSPlaneMinE", "QLineEdit", {{"readOnly", true}});
    // This field accepts typing, while the minimum and maximum beside it are read-only displays of
    // the range.
    row("m_pSSPlaneCurE", "QLineEdit", {{"readOnly", false}, {"text", ""}});
    row("m_pSSPlaneMaxE", "QLineEdit", {{"readOnly", true}});
    row("m_pSSPlaneSlider", "CSingleSlider", {{"orientation", int(Qt::Horizontal)}});
    row("m_pSSRowsT", "QLabel", {{"text", "Rows"}});
    row("m_pSSRowsE", "QLineEdit", {{"text", "10"}});
    row("m_pSSColsT", "QLabel",
        {{"text", "Cols"}, {"alignment", int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter)}});
    row("m_pSSColsE", "QLineEdit", {{"text", "10"}});
    row("m_pSSAddSeedsB", "QPushButton",
        {{"text", "Add Multiple Seeds On Surface"},
         {"toolTip", "Auto-distribute seeds across the surface (Rows x Cols)"}});
}

void TestStreamlineDataDock::form()
{
    QFETCH(QString, widget);
    QFETCH(QString, kind);
    QFETCH(StreamlineProperties, properties);

    // Built by the first row that needs it and kept for the rest, which saves building a whole
    // window for each row. This works as long as the rows read the dock and do not change it.
    if (!m_formBench)
        m_formBench = std::make_unique<CStreamlineBench>();
    QVERIFY(m_formBench->IsValid());
    // The search goes through all descendants of the dock by object name, so it does not matter on
    // which page or panel the widget lies.
    const QWidget *found = m_formBench->StreamlineDock().findChild<QWidget *>(widget);
    QVERIFY(found);
    // inherits() also accepts a subclass of the named class. On failure the message gives the real
    // class name.
    QVERIFY2(found->inherits(kind.toLatin1().constData()), found->metaObject()->className());
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry) {
        // The texts of a combo box are not a Qt property and have to be read entry by entry. The
        // class check above has already run, so a row of kind QComboBox gets a valid pointer from
        // the cast.
        if (entry.key() == QLatin1String("items")) {
            QCOMPARE(ComboTexts(qobject_cast<const QComboBox *>(found)), entry.value().toStringList());
            continue;
        }
        // property() gives an invalid variant for a name the widget does not have, so a misspelt
        // key in the table fails here rather than passing unseen.
        const QVariant value = found->property(entry.key().toLatin1().constData());
        QVERIFY2(value.isValid(), qPrintable(entry.key()));
        // Doubles go through the QCOMPARE for double, which allows for rounding: a value such as
        // 0.1 need not match bit for bit.
        if (value.type() == QVariant::Double)
            QCOMPARE(value.toDouble(), entry.value().toDouble());
        else if (entry.value().type() == QVariant::Int && value.type() != QVariant::Int)
            QCOMPARE(value.toInt(), entry.value().toInt());
        else
            QCOMPARE(value, entry.value());
    }
}

// A plain QStackedWidget sizes itself for its largest page. The maximum height checked here is
// what keeps a short page from leaving an empty gap above the seed panel.
void TestStreamlineDataDock::stackFollowsPageHeight()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    auto *pages = bench.Find<QStackedWidget>("stackedWidget");
    QCOMPARE(pages->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(pages->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    // The limit is the page's size hint plus 12 pixels. It already holds for page 0 before any
    // page change, so it must be set while the dock is built.
    QCOMPARE(pages->maximumHeight(), pages->widget(0)->sizeHint().height() + 12);
    // The walk passes page 2 and ends on page 0, which is shorter, so the limit has to come down
    // again as well as go up.
    for (int page : {2, 4, 1, 0}) {
        pages->setCurrentIndex(page);
        QCOMPARE(pages->maximumHeight(), pages->widget(page)->sizeHint().height() + 12);
    }
    // Guards the loop above: if the pages had equal hints, a limit that did not follow the page
    // would pass too.
    QVERIFY(pages->widget(2)->sizeHint().height() > pages->widget(0)->sizeHint().height());
}

void TestStreamlineDataDock::doubleClickBinds()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(4.5, 5.5, 6.5)});
    QVERIFY(streamline);
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    // Opens the other dock first, so that the later check that it is hidden shows a real change.
    surface->NotifyDoubleClicked();
    QVERIFY(bench.Dock().isVisible());

    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QVERIFY(dock.isVisible());
    QVERIFY(!bench.Dock().isVisible());
    QCOMPARE(dock.windowTitle(), kStreamlineBound);
    QCOMPARE(dock.GetCurrentStreamline(), streamline);
    // QCOMPARE needs both sides to have the same type, hence the cast to the interface pointer.
    QCOMPARE(dock.GetBoundStreamline(), static_cast<ISelectable *>(streamline));
    QCOMPARE(dock.GetBindings().size(), 1);
    // Two seeds were given to the streamline, and each has its own row.
    QCOMPARE(bench.Table().rowCount(), 2);
    QVERIFY(bench.Find<QComboBox>("m_pSeedMethodCB")->isEnabled());
    // "Choose Points" is checked: the window hands its picks to the dock.
    QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kPicking);
    QVERIFY(dock.IsPicking());
    // The preview curve is drawn in the streamline's view only.
    const DrawableList &first = CDrawableManager::Instance()->GetDrawables(CDocksBench::kFirstViewer, -1);
    QVERIFY(first.contains(dock.GetSeedingPreviewCurve()));
    QVERIFY(!CDrawableManager::Instance()->GetDrawables(CDocksBench::kSecondViewer, -1).contains(
        dock.GetSeedingPreviewCurve()));

    // A selectable of another kind leaves it alone.
    surface->NotifyDoubleClicked();
    // Binding a surface hides this dock and resets the current selectable to -1, while the viewer
    // id stays as it was. Code that reads GetCurrent() must therefore look at the selectable id
    // and not at the viewer.
    QVERIFY(!dock.isVisible());
    QCOMPARE(dock.GetCurrent().selectableId, qint64(-1));
    QCOMPARE(dock.GetCurrent().viewerId, CDocksBench::kFirstViewer);
}

void TestStreamlineDataDock::secondPaneBindsUnderItsPair()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // The two streamlines have different numbers of seeds, 2 and 1, so the row count alone tells
    // which of them the table shows.
    CStreamlineSelectable *first =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(4.5, 5.5, 6.5)});
    CStreamlineSelectable *second = bench.MakeStreamline(CDocksBench::kSecondViewer, {DVector3D(2.5, 2.5, 2.5)});
    first->NotifyDoubleClicked();
    bench.SelectRows({0, 1});
    QCOMPARE(first->GetStreamlineDrawable()->GetHighlightedLines(), (QSet<qint64>{0, 1}));

    second->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QCOMPARE(dock.GetCurrentStreamline(), second);
    // The first pair keeps its entry and the new one is appended, so the second viewer's binding
    // is at index 1.
    QCOMPARE(dock.GetBindings().size(), 2);
    QCOMPARE(dock.GetBindings().at(1).viewerId, CDocksBench::kSecondViewer);
    QCOMPARE(dock.GetBindings().at(1).selectableId, second->GetSelectableId());
    // The highlight belongs to the drawable of the streamline just left, so the dock has to clear
    // it there before it turns to the new one; otherwise it would stay lit in the first view.
    QVERIFY(first->GetStreamlineDrawable()->GetHighlightedLines().isEmpty());
    QCOMPARE(bench.Table().rowCount(), 1);
    // The preview curve moved to the second view.
    QVERIFY(CDrawableManager::Instance()->GetDrawables(CDocksBench::kSecondViewer, -1).contains(
        dock.GetSeedingPreviewCurve()));
    QVERIFY(!CDrawableManager::Instance()->GetDrawables(CDocksBench::kFirstViewer, -1).contains(
        dock.GetSeedingPreviewCurve()));
}

void TestStreamlineDataDock::againOnlyShowsOrAsksForPicks_data()
{
    QTest::addColumn<bool>("choosePoints");
    QTest::addColumn<bool>("asks");
    QTest::newRow("a pick box checked") << true << true;
    QTest::newRow("no pick box checked") << false << false;
}

// A second double click on the streamline already bound must bring the dock back without filling
// it again. The setup first undoes what the first double click did: the picks go elsewhere, the
// dock is hidden and a row is selected as a marker.
void TestStreamlineDataDock::againOnlyShowsOrAsksForPicks()
{
    QFETCH(bool, choosePoints);
    QFETCH(bool, asks);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    streamline->NotifyDoubleClicked();
    // Another receiver takes the picks, the dock is hidden by hand.
    bench.Window().SlotMouseClickReceiver(nullptr);
    {
        // Signals are blocked so that the change of the box does not itself start or stop picking.
        // What IsPicking() says below is then the work of the second double click.
        const QSignalBlocker blocker(bench.Find<QCheckBox>("m_pChoosePointsB"));
        bench.Find<QCheckBox>("m_pChoosePointsB")->setChecked(choosePoints);
    }
    dock.hide();
    // This selection is the marker: refilling the table would lose it.
    bench.Table().selectRow(0);

    streamline->NotifyDoubleClicked();
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.IsPicking(), asks);
    // Nothing was refilled: the selection stays.
    QCOMPARE(bench.Table().selectionModel()->selectedRows().size(), 1);
}

void TestStreamlineDataDock::paneChangesDoNotRebind()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    streamline->NotifyDoubleClicked();

    // Activating the other pane and coming back leaves the binding alone; the dock follows double
    // clicks, not the active pane.
    bench.ActivatePane(1);
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.GetCurrentStreamline(), streamline);
    bench.ActivatePane(0);
    QCOMPARE(dock.GetCurrentStreamline(), streamline);

    // No active simulation: the dock closes, forgets the pair, keeps the viewer.
    CSimulationManager::Instance()->SetActiveSimulation(CDocksBench::kFirstViewer, -1);
    bench.Window().SlotActiveSimulationChanged();
    QVERIFY(!dock.isVisible());
    // Unlike binding a surface, this also drops the list entry of the pair, which is why nothing
    // can be restored when the simulation becomes active again.
    QVERIFY(dock.GetBindings().isEmpty());
    QCOMPARE(dock.GetCurrent().selectableId, qint64(-1));
    QCOMPARE(dock.GetCurrent().simulationId, qint64(-1));
    QCOMPARE(dock.GetCurrent().viewerId, CDocksBench::kFirstViewer);
    QVERIFY(!dock.IsPicking());
    // Coming back shows nothing again.
    CSimulationManager::Instance()->SetActiveSimulation(CDocksBench::kFirstViewer, bench.SimulationId());
    bench.Window().SlotActiveSimulationChanged();
    QVERIFY(!dock.isVisible());
    QCOMPARE(dock.GetCurrent().selectableId, qint64(-1));
}

void TestStreamlineDataDock::deletingTheBoundStreamline()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *kept = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    // Two seeds here against one for the streamline that goes first, so an unchanged row count of
    // 2 shows that the table still belongs to this one.
    CStreamlineSelectable *doomed =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    doomed->NotifyDoubleClicked();
    QCOMPARE(bench.Table().rowCount(), 2);

    // Another streamline's deletion does nothing here.
    CSelectableManager::Instance()->DeleteSelectable(kept, true);
    QVERIFY(dock.isVisible());
    QCOMPARE(bench.Table().rowCount(), 2);

    CSelectableManager::Instance()->DeleteSelectable(doomed, true);
    QVERIFY(!dock.isVisible());
    QCOMPARE(bench.Table().rowCount(), 0);
    // The dock has to let go of its pointer during the deletion. If it kept it, the next refresh
    // or click would reach a deleted object.
    QVERIFY(!dock.GetBoundStreamline());
    QVERIFY(dock.GetBindings().isEmpty());
    QCOMPARE(dock.GetCurrent().selectableId, qint64(-1));
    QVERIFY(!bench.Find<QComboBox>("m_pSeedMethodCB")->isEnabled());
    QVERIFY(!bench.Find<QPushButton>("m_pCloseB")->isEnabled());
    QVERIFY(!dock.IsPicking());
}

void TestStreamlineDataDock::deselectingEndsPicking()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CSelectableManager *manager = CSelectableManager::Instance();
    // The streamline is put in the manager's selection explicitly, because the dock consults that
    // selection when the signal arrives. Without this step the first signal below would already
    // end the picking.
    manager->Select(CDocksBench::kFirstViewer, bench.SimulationId(), streamline);
    streamline->NotifyDoubleClicked();
    QVERIFY(dock.IsPicking());

    // Still selected: picking goes on; another pair's change is not looked at.
    emit manager->SignalSelectionChanged(CDocksBench::kFirstViewer, bench.SimulationId());
    QVERIFY(dock.IsPicking());
    manager->ClearSelection(CDocksBench::kFirstViewer, bench.SimulationId());
    // The selection of the first viewer is empty by now, but this signal names the second viewer,
    // so the dock ignores it. Picking ends with the next signal, which names the pair it is bound
    // to.
    emit manager->SignalSelectionChanged(CDocksBench::kSecondViewer, bench.SimulationId());
    QVERIFY(dock.IsPicking());

    emit manager->SignalSelectionChanged(CDocksBench::kFirstViewer, bench.SimulationId());
    QVERIFY(!dock.IsPicking());
    QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kNotPicking);
    // The box keeps the user's choice while the pick state is what really applies. The two can
    // differ, so code that asks whether picks arrive should use IsPicking().
    QVERIFY(bench.Find<QCheckBox>("m_pChoosePointsB")->isChecked());
    QVERIFY(dock.isVisible());
}

void TestStreamlineDataDock::closeStopsTheAnimationUnlessKept_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("otherAnimates");
    QTest::addColumn<bool>("stillAnimated");
    // The timer serves all streamlines together: it may stop when nothing is left to animate. In
    // the third row this streamline stops, yet the timer has to run on for the other one.
    QTest::addColumn<bool>("timerRuns");
    QTest::newRow("kept") << true << false << true << true;
    QTest::newRow("stopped, nothing else animates") << false << false << false << false;
    QTest::newRow("stopped, another animates") << false << true << false << true;
}

void TestStreamlineDataDock::closeStopsTheAnimationUnlessKept()
{
    QFETCH(bool, keep);
    QFETCH(bool, otherAnimates);
    QFETCH(bool, stillAnimated);
    QFETCH(bool, timerRuns);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineSelectable *other = bench.MakeStreamline(CDocksBench::kSecondViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    streamline->NotifyDoubleClicked();
    // The flag is set on the drawables directly and not through the dock, so the timer has to be
    // started by hand as well.
    streamline->GetStreamlineDrawable()->SetAnimated(true);
    other->GetStreamlineDrawable()->SetAnimated(otherAnimates);
    dock.GetAnimationTimer()->start();
    bench.Find<QCheckBox>("m_pKeepAnimOnCloseCB")->setChecked(keep);

    // The button works here because a streamline is bound; in an unbound dock it is disabled and
    // click() would do nothing.
    bench.Find<QPushButton>("m_pCloseB")->click();
    QVERIFY(!dock.isVisible());
    QCOMPARE(streamline->GetStreamlineDrawable()->IsAnimated(), stillAnimated);
    QCOMPARE(other->GetStreamlineDrawable()->IsAnimated(), otherAnimates);
    QCOMPARE(dock.GetAnimationTimer()->isActive(), timerRuns);
    QVERIFY(!dock.GetSeedingPreviewCurve()->IsVisible());
    // The set of animated drawables is static and outlives this row, so both are switched off and
    // the set is checked to be empty before the next row starts.
    dock.GetAnimationTimer()->stop();
    streamline->GetStreamlineDrawable()->SetAnimated(false);
    other->GetStreamlineDrawable()->SetAnimated(false);
    QVERIFY(CMultiLineDrawable::AnimatedDrawables().isEmpty());
}

void TestStreamlineDataDock::computationalPlaneByModule_data()
{
    // Modules 0, 1 and 7 offer the computational plane, the other three listed do not.
    QTest::addColumn<qint64>("module");
    QTest::addColumn<bool>("offered");
    QTest::newRow("Kelvo") << qint64(0) << true;
    QTest::newRow("PLOT3D") << qint64(1) << true;
    QTest::newRow("Dorva") << qint64(2) << false;
    QTest::newRow("Fenro") << qint64(3) << false;
    QTest::newRow("CGNS Structured") << qint64(7) << true;
    QTest::newRow("CGNS Unstructured") << qint64(8) << false;
}

void TestStreamlineDataDock::computationalPlaneByModule()
{
    QFETCH(qint64, module);
    QFETCH(bool, offered);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // An unstructured simulation first, so that every row sees the entry change.
    bench.Simulation().SetModuleId(offered ? 2 : 1);
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    streamline->NotifyDoubleClicked();
    bench.Simulation().SetModuleId(module);
    bench.StreamlineDock().Refresh();
    // QComboBox has no call of its own to disable one entry; the flags sit on the items of its
    // default QStandardItemModel, which the cast reaches.
    const auto *methods = qobject_cast<const QStandardItemModel *>(bench.Find<QComboBox>("m_pSeedMethodCB")->model());
    const Qt::ItemFlags flags = methods->item(CStreamlineDataDock::Seeding_ComputationalPlane)->flags();
    QCOMPARE(flags.testFlag(Qt::ItemIsEnabled), offered);
    QCOMPARE(flags.testFlag(Qt::ItemIsSelectable), offered);
    // A control: the change must touch the one entry and leave the other methods available.
    QVERIFY(methods->item(CStreamlineDataDock::Seeding_Segment)->flags().testFlag(Qt::ItemIsEnabled));
    bench.Simulation().SetModuleId(1);
}

void TestStreamlineDataDock::refreshFillsFromTheStreamline()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    // The numbers differ from the defaults in the form table: 1500 against 20000 steps, 9 against
    // 5 steps per cell, 70 against 50 cuts, 25 against 40 percent. A widget that the refresh
    // forgot would still show its default and fail.
    streamline->Record().SetInt64(QStringLiteral("IntegratorDirection"), 2, 0);
    streamline->Record().SetInt64(QStringLiteral("MaxSteps"), 1500, 20000);
    streamline->Record().SetInt64(QStringLiteral("StepsPerCell"), 9, 5);
    streamline->SetShowSeeds(false);
    streamline->SetSeedSphereScale(2.5);
    streamline->SetAnimSphereScale(0.25);
    streamline->SetLineThickness(3.5, false);
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    lines->SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Dots);
    lines->SetStreakCount(70);
    lines->SetStreakGapPercent(25);
    lines->SetAnimationSpeed(12);
    // Animated and not downstream comes out as index 2, Up Stream, in the animate box; with the
    // animation off the same direction would show index 0.
    lines->SetDownstream(false);
    lines->SetAnimated(true);

    streamline->NotifyDoubleClicked();
    QCOMPARE(bench.Find<QComboBox>("m_pIntegrationDirectionCB")->currentIndex(), 2);
    QCOMPARE(bench.Find<QSpinBox>("m_pMaxStepsSB")->value(), 1500);
    QCOMPARE(bench.Find<QSpinBox>("m_pStepsPerCellSB")->value(), 9);
    QVERIFY(!bench.Find<QCheckBox>("m_pShowSeedsCB")->isChecked());
    QCOMPARE(bench.Find<QDoubleSpinBox>("m_pSeedSizeSB")->value(), 2.5);
    QCOMPARE(bench.Find<QDoubleSpinBox>("m_pAnimSphereSizeSB")->value(), 0.25);
    QCOMPARE(bench.Find<QDoubleSpinBox>("m_pLineThicknessStreamLinesE")->value(), 3.5);
    QCOMPARE(bench.Find<QComboBox>("m_pAnimDisplayTypeCB")->currentIndex(), 3);
    QCOMPARE(bench.Find<QSpinBox>("m_pAnimDivSB")->value(), 70);
    QCOMPARE(bench.Find<QSpinBox>("m_pAnimGapSB")->value(), 25);
    QCOMPARE(bench.Find<QSpinBox>("m_pAnimSpeedSB")->value(), 12);
    QCOMPARE(bench.Find<QComboBox>("m_pAnimateCB")->currentIndex(), 2);
    QVERIFY(!bench.Find<QCheckBox>("m_pShowSeedingSurfaceCB")->isEnabled());
    QVERIFY(!bench.Find<QPushButton>("m_pColormapB")->icon().isNull());
    // Taken out of the static set of animated drawables before the rest of the test runs.
    lines->SetAnimated(false);

    // The seed display boxes write through to the streamline.
    bench.Find<QCheckBox>("m_pShowSeedsCB")->setChecked(true);
    QVERIFY(streamline->IsShowSeeds());
    QVERIFY(streamline->GetSeedDrawable()->IsVisible());
    bench.Find<QDoubleSpinBox>("m_pSeedSizeSB")->setValue(4.0);
    QCOMPARE(streamline->GetSeedSphereScale(), 4.0);
    // The refresh raises no refreshing flag of its own.
    QVERIFY(!bench.StreamlineDock().IsRefreshing());

    // The main window's preference change shows the streamline's thickness.
    streamline->SetLineThickness(1.25, false);
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 4.0, 2.0);
    bench.Window().SlotUpdatePreferences();
    QCOMPARE(bench.Find<QDoubleSpinBox>("m_pLineThicknessStreamLinesE")->value(), 4.0);
    // Put back to the number from initTestCase(), because the preferences outlive this bench.
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 2.0, 2.0);
}

void TestStreamlineDataDock::colourList()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    const qint64 simulationId = bench.SimulationId();
    // Makes one scalar variable and hands back its id, which is what the combo box stores with
    // each entry. The object is not deleted here; the call at the end of the test removes the
    // simulation's variables from the manager.
    const auto add = [simulationId](const QString &name, bool file, bool listed) {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(name);
        variable->SetFileVariable(file);
        variable->SetListed(listed);
        return variable->GetId();
    };
    // Created first, yet expected after the file variables in the list, so the order cannot simply
    // be that of creation.
    const qint64 derived = add(QStringLiteral("Mach"), false, true);
    const qint64 density = add(QStringLiteral("Density"), true, true);
    add(QStringLiteral("Hidden"), true, false);
    const qint64 u = add(QStringLiteral("U"), true, true);
    // Built from the scalar U three times over, as its components do not matter: the point is that
    // a vector must not be offered as a colour scalar.
    auto *vector = new CVectorVariable(simulationId, u, u, u, true);
    vector->SetName(QStringLiteral("Velocity"));

    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    // Set before the binding, so the fill that the double click starts has to find this entry and
    // make it current.
    streamline->SetScalarVariableId(derived, false);
    streamline->NotifyDoubleClicked();
    const auto *box = bench.Find<QComboBox>("m_pColorVariableCB");
    // Whatever the simulation listed before, the order holds.
    const QStringList texts = ComboTexts(box);
    QCOMPARE(texts.first(), QStringLiteral("None"));
    QCOMPARE(box->itemData(0).toLongLong(), qint64(-1));
    // The id is wrapped as a qlonglong so that its type matches that of the stored data.
    // findData() gives -1 for a missing id, so the later test for a value above 0 also proves that
    // the entry exists and comes after None.
    const int densityAt = box->findData(QVariant(qlonglong(density)));
    const int uAt = box->findData(QVariant(qlonglong(u)));
    const int derivedAt = box->findData(QVariant(qlonglong(derived)));
    QVERIFY(densityAt > 0 && uAt > densityAt);
    QVERIFY(derivedAt > uAt);
    QCOMPARE(box->itemText(derivedAt), QStringLiteral("Mach"));
    // One separator, just before the first derived scalar.
    int separators = 0;
    for (int i = 0; i < box->count(); ++i)
        separators += box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
    QCOMPARE(separators, 1);
    QCOMPARE(box->itemData(derivedAt - 1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QVERIFY(!texts.contains(QStringLiteral("Hidden")));
    QVERIFY(!texts.contains(QStringLiteral("Velocity")));
    QCOMPARE(box->currentIndex(), derivedAt);

    // The id -1 is the one stored with None, so clearing the variable selects entry 0. The list is
    // filled directly here, without another double click.
    streamline->SetScalarVariableId(-1, false);
    bench.StreamlineDock().FillColorVariables();
    QCOMPARE(box->currentIndex(), 0);
    // The variable manager is shared by the whole process, so what this test added is taken out
    // again.
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
}

void TestStreamlineDataDock::seedingHooks()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QStringList calls;
    CStreamlineDataDock::SSeedingHooks &hooks = dock.SeedingHooks();
    // Starts at 1 because method 0, the seeds table, gets no hook here. The method number is
    // captured by value, so that each lambda keeps its own; the list of calls is captured by
    // reference, so that they all write into one.
    for (int method = 1; method < CStreamlineDataDock::Seeding_MethodCount; ++method) {
        hooks.refreshMethod[method] = [&calls, method] { calls << QStringLiteral("refresh %1").arg(method); };
        hooks.addSeeds[method] = [&calls, method] { calls << QStringLiteral("add %1").arg(method); };
    }
    hooks.setUpRectangle = [&calls] { calls << QStringLiteral("rectangle"); };
    hooks.updateSeedingSurfaceVisibility = [&calls] { calls << QStringLiteral("surface"); };

    streamline->NotifyDoubleClicked();
    // In the starting method 0 there is no method hook to call, which leaves the two general ones.
    // Their order is compared too.
    QCOMPARE(calls, QStringList({"rectangle", "surface"}));
    QVERIFY(!dock.GetSeedingPreviewCurve()->IsVisible());

    auto *methods = bench.Find<QComboBox>("m_pSeedMethodCB");
    for (int method : {3, 4, 1}) {
        calls.clear();
        {
            // Without the blocker the change of the box could cause calls of its own, and the list
            // would no longer show what one Refresh() does.
            const QSignalBlocker blocker(methods);
            methods->setCurrentIndex(method);
        }
        dock.Refresh();
        QCOMPARE(calls, QStringList({QStringLiteral("refresh %1").arg(method), "rectangle", "surface"}));
        // The preview curve and the seeding surface exclude each other: methods 3 and 1 show the
        // curve and disable the surface box, method 4 does the reverse.
        QCOMPARE(dock.GetSeedingPreviewCurve()->IsVisible(), method != 4);
        QCOMPARE(bench.Find<QCheckBox>("m_pShowSeedingSurfaceCB")->isEnabled(), method == 4);
    }

    // Return in a count field adds the method's seeds, then goes back to the
    // table: the refresh of the switch comes after the seeds.
    auto *pages = bench.Find<QStackedWidget>("stackedWidget");
    // Each count field goes with the method whose page it lies on, and that number selects both
    // the page and the hook expected.
    const QVector<QPair<const char *, int>> fields = {
        {"m_pSegment_SeedingCountE", 1}, {"m_pSeedsPerTubeE", 2}, {"m_pRectangleNColsE", 3}};
    for (const auto &field : fields) {
        // The page is set by hand because the method box is blocked below and does not take the
        // stack along.
        pages->setCurrentIndex(field.second);
        {
            const QSignalBlocker blocker(methods);
            methods->setCurrentIndex(field.second);
        }
        calls.clear();
        // Emitting the signal directly spares a real key press, which would need the field to be
        // visible and focused.
        emit bench.Find<QLineEdit>(field.first)->returnPressed();
        // The list holds an add but no refresh of the method: by the time the dock refreshes, the
        // method is back at 0. For the first field it reads "add 1", "rectangle", "surface".
        QCOMPARE(calls, QStringList({QStringLiteral("add %1").arg(field.second), "rectangle", "surface"}));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(methods->currentIndex(), 0);
    }
    // The add buttons switch back to the table.
    for (const char *button : {"m_pSegmentAddSeeds", "m_pTubeAddSeedsB", "m_pRectangeAddSeedsB"}) {
        // Any page other than 0 would do as a start; it makes the return to the table visible for
        // each button.
        pages->setCurrentIndex(2);
        bench.Find<QPushButton>(button)->click();
        QCOMPARE(pages->currentIndex(), 0);
    }
}

void TestStreamlineDataDock::pickStreamlineAt_data()
{
    QTest::addColumn<QMatrix4x4>("view");
    QTest::addColumn<QRectF>("window"); // left, top, right - left, bottom - top in eye units
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("expected"); // the selected row, -1 for none

    // Window 0..100 both ways on 100 x 100 pixels: eye (x, y) is pixel (x, 100 - y).
    const QRectF unit(0.0, 100.0, 100.0, -100.0);
    const QSize square(100, 100);
    QMatrix4x4 identity;
    // The vertex (50, 50) of the second line lies at pixel (50, 50), so the mouse at x = 70 is
    // exactly 20 pixels away: the limit itself still counts as a hit. The next row goes one pixel
    // further and misses.
    QTest::newRow("20 px away selects") << identity << unit << square << QPointF(70.0, 50.0) << 2 << 1;
    QTest::newRow("21 px away selects nothing") << identity << unit << square << QPointF(71.0, 50.0) << 2 << -1;
    // The vertex (10, 10) lies at pixel (10, 90), which shows the flip of y: without it the mouse
    // would be 80 pixels off.
    QTest::newRow("on a vertex of the first line") << identity << unit << square << QPointF(10.0, 90.0) << 2 << 0;
    QMatrix4x4 scaled;
    // Each call multiplies from the right, so a vertex is moved first and then doubled: (50, 50)
    // becomes (40, 50) and then (80, 100). In the same way (50, 40) lands on pixel (80, 20), 5
    // pixels below the mouse.
    scaled.scale(2.0f);
    scaled.translate(-10.0f, 0.0f);
    // (50, 50) goes to eye (80, 100): pixel (80, 0).
    QTest::newRow("scaled and moved view") << scaled << unit << square << QPointF(80.0, 15.0) << 2 << 1;
    // The window runs from x = -100 to 100 over 200 pixels, so pixel x is eye x + 100 and the
    // vertex (50, 50) lies right under the mouse at (150, 50).
    QTest::newRow("a window twice as wide") << identity << QRectF(-100.0, 100.0, 200.0, -100.0) << QSize(200, 100)
                                            << QPointF(150.0, 50.0) << 2 << 1;
    // The constructor takes its values row by row. A last row of zeros gives w = 0 for each
    // vertex, which cannot be divided by, so the pick places those vertices at pixel (-1, -1). The
    // mouse at (-1, 19) is then 20 pixels from both lines, and the first one wins.
    QMatrix4x4 flat(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    QTest::newRow("w zero: every vertex at (-1, -1)")
        << flat << unit << square << QPointF(-1.0, 19.0) << 2 << 0;
    QTest::newRow("w zero, 21 px from (-1, -1)") << flat << unit << square << QPointF(20.0, -1.0) << 2 << -1;
    // Here w is 1e-5, small but not zero. Dividing by it would throw the vertices far out of the
    // window, so the mouse at (-1, -1) can only hit if this value is still treated as zero.
    QMatrix4x4 tiny(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                    1e-5f);
    QMatrix4x4 halved(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    // w = 2 halves every eye point: (50, 60) of the second line is pixel (25, 70).
    QTest::newRow("w of 2 divides the eye point") << halved << unit << square << QPointF(25.0, 60.0) << 2 << 1;
    QTest::newRow("w at 1e-5 counts as zero") << tiny << unit << square << QPointF(-1.0, -1.0) << 2 << 0;
    // (40, 90) of the first line and (50, 60) of the second lie equally far from (45, 75): the first wins.
    QTest::newRow("equal distances: the first line") << identity << unit << square << QPointF(45.0, 75.0) << 2 << 0;
    // A third line, with no seed row, lies nearest.
    QTest::newRow("the nearest line has no row") << identity << unit << square << QPointF(90.0, 10.0) << 3 << -1;
}

void TestStreamlineDataDock::pickStreamlineAt()
{
    QFETCH(QMatrix4x4, view);
    QFETCH(QRectF, window);
    QFETCH(QSize, pixels);
    QFETCH(QPointF, mouse);
    QFETCH(int, lineCount);
    QFETCH(int, expected);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Two seeds give rows 0 and 1, which the first two lines belong to.
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    QVector<QVector<DVector3D>> vertices = {{DVector3D(10, 10, 0), DVector3D(20, 10, 0), DVector3D(40, 10, 0)},
                                            {DVector3D(50, 40, 0), DVector3D(50, 50, 0), DVector3D(50, 60, 0)}};
    if (lineCount > 2)
        vertices.append({DVector3D(90, 90, 0)});
    // Replaces the drawable's lines with ones at known places, independent of the seeds. The seed
    // positions play no part in the picking.
    streamline->GetStreamlineDrawable()->SetLines(LinesThrough(vertices));
    streamline->NotifyDoubleClicked();
    // A reference into the pane, so the assignments below change the projection that the pick
    // reads. They come after the binding and need no redraw.
    SPaneProjection &projection = bench.Pane(0).projection;
    projection.view = view;
    projection.left = window.left();
    projection.right = window.right();
    projection.top = window.top();
    projection.bottom = window.bottom();
    projection.width = pixels.width();
    projection.height = pixels.height();

    // The second argument is the reach in pixels, on which the distances of the data rows are
    // built.
    const bool chosen = bench.StreamlineDock().PickStreamlineAt(mouse, 20.0, false);
    // The return value and the selection are checked separately: a miss must return false and also
    // leave the table without a selection.
    QCOMPARE(chosen, expected >= 0);
    const QModelIndexList rows = bench.Table().selectionModel()->selectedRows();
    QCOMPARE(rows.size(), expected >= 0 ? 1 : 0);
    if (expected >= 0)
        QCOMPARE(rows.first().row(), expected);
}

void TestStreamlineDataDock::modifiedClickInTheViewPicks()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    // One vertex per line is enough for a pick. With the window of 0 to 100 set below, (10, 90)
    // lies at pixel (10, 10) and (60, 40) at pixel (60, 60), where the clicks go.
    streamline->GetStreamlineDrawable()->SetLines(
        LinesThrough({{DVector3D(10, 90, 0)}, {DVector3D(60, 40, 0)}}));
    streamline->NotifyDoubleClicked();
    SPaneProjection &projection = bench.Pane(0).projection;
    projection.left = 0.0;
    projection.right = 100.0;
    projection.top = 100.0;
    projection.bottom = 0.0;
    projection.width = 100;
    projection.height = 100;
    QWidget *view = bench.Pane(0).ViewWidget();
    CReleaseCounter counter;
    // Installed after the binding, so it sees just those releases that the dock lets through to
    // the view.
    view->installEventFilter(&counter);

    // Off: the click goes to the view.
    ReleaseOn(view, QPointF(10.0, 10.0), Qt::ShiftModifier);
    QCOMPARE(counter.releases, 1);
    QVERIFY(bench.Table().selectionModel()->selectedRows().isEmpty());

    {
        // With the signals blocked no slot hears of the change, yet the clicks below are picked.
        // The dock therefore reads the box at the time of the click.
        const QSignalBlocker blocker(bench.Find<QCheckBox>("m_pPickStreamlineB"));
        bench.Find<QCheckBox>("m_pPickStreamlineB")->setChecked(true);
    }
    ReleaseOn(view, QPointF(10.0, 10.0), Qt::ShiftModifier);
    // The second click adds row 1 to row 0: both modifiers extend the selection instead of
    // replacing it, hence two rows.
    ReleaseOn(view, QPointF(60.0, 60.0), Qt::ControlModifier);
    QCOMPARE(counter.releases, 1);
    QCOMPARE(bench.Table().selectionModel()->selectedRows().size(), 2);
    // Far from every line: consumed all the same, nothing changes.
    ReleaseOn(view, QPointF(95.0, 95.0), Qt::ShiftModifier);
    // A miss must be consumed too. If it reached the view, the same gesture would do something
    // else depending on how close the click was.
    QCOMPARE(counter.releases, 1);
    QCOMPARE(bench.Table().selectionModel()->selectedRows().size(), 2);
    // A plain click, or one in another widget, is not this dock's.
    ReleaseOn(view, QPointF(10.0, 10.0), Qt::NoModifier);
    QCOMPARE(counter.releases, 2);
    ReleaseOn(bench.Pane(1).ViewWidget(), QPointF(10.0, 10.0), Qt::ShiftModifier);
    // The counter is not installed on the second pane's widget, so the selection is what shows
    // that the dock left that click alone.
    QCOMPARE(bench.Table().selectionModel()->selectedRows().size(), 2);
    view->removeEventFilter(&counter);
}

void TestStreamlineDataDock::selectSeedRowToggles()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5), DVector3D(3.5, 2.5, 3.5)});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    // The selection model does not promise an order for its rows, so they are sorted before the
    // comparison with a fixed list.
    const auto selected = [&bench] {
        QList<int> rows;
        for (const QModelIndex &index : bench.Table().selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    dock.SelectSeedRow(1, false);
    QCOMPARE(selected(), QList<int>{1});
    // Without the second argument an unselected row replaces the selection: {1} becomes {2}.
    dock.SelectSeedRow(2, false);
    QCOMPARE(selected(), QList<int>{2});
    // With true the row is added to what is there: {2} becomes {0, 2}.
    dock.SelectSeedRow(0, true);
    QCOMPARE(selected(), (QList<int>{0, 2}));
    // Row 2 is already selected, so the same call that selected it before now takes it out and
    // leaves {0}. Callers must not expect a repeated call to have no effect.
    dock.SelectSeedRow(2, false);
    QCOMPARE(selected(), QList<int>{0});
    // There are three rows, 0 to 2. A row just past the end and a negative one are ignored and
    // leave the selection as it was, whichever way the second argument is set.
    dock.SelectSeedRow(3, false);
    dock.SelectSeedRow(-1, true);
    QCOMPARE(selected(), QList<int>{0});
    // Every column of a row goes together.
    QCOMPARE(bench.Table().selectionModel()->selectedIndexes().size(), bench.Table().columnCount());
}

void TestStreamlineDataDock::keys()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer,
        {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5), DVector3D(3.5, 2.5, 3.5), DVector3D(4.5, 2.5, 3.5)});
    streamline->NotifyDoubleClicked();
    // A widget gets the keyboard focus only in the active window, so the hasFocus() check and the
    // keys below depend on this call.
    QApplication::setActiveWindow(&bench.Window());
    QTableWidget &table = bench.Table();
    table.setFocus();
    QVERIFY(table.hasFocus());

    QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(table.selectionModel()->selectedRows().size(), 4);

    // A plain click on a selected row deselects it; on an unselected one selects it.
    const QRect second = table.visualRect(table.model()->index(1, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(table.selectionModel()->selectedRows().size(), 3);
    QVERIFY(!table.selectionModel()->isRowSelected(1, QModelIndex()));
    // The second click finds row 1 unselected and makes it the sole selection, dropping the three
    // others. That leaves exactly one seed for the Delete key below.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(table.selectionModel()->selectedRows().size(), 1);
    QVERIFY(table.selectionModel()->isRowSelected(1, QModelIndex()));

    // Delete in the table removes the selected seeds.
    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(streamline->GetSeedCount(), 3);
    // The second seed, (2.5, 2.5, 3.5), is gone and the others have moved up in their old order.
    QCOMPARE(bench.Column(0), QStringList({"(1.5, 2.5, 3.5)", "(3.5, 2.5, 3.5)", "(4.5, 2.5, 3.5)"}));
    table.selectRow(0);
    // Backspace does the same as Delete while the table has the focus, so the count goes from 3 to
    // 2.
    QTest::keyClick(&table, Qt::Key_Backspace);
    QCOMPARE(streamline->GetSeedCount(), 2);

    // In a line edit Delete and Backspace edit the text.
    table.selectRow(0);
    auto *entry = bench.Find<QLineEdit>("m_pAddPointE");
    entry->setText(QStringLiteral("1 2 3"));
    entry->setFocus();
    // With the cursor in front, Delete takes the character after it, so "1 2 3" becomes " 2 3".
    entry->setCursorPosition(0);
    QTest::keyClick(entry, Qt::Key_Delete);
    QCOMPARE(entry->text(), QStringLiteral(" 2 3"));
    QCOMPARE(streamline->GetSeedCount(), 2);
    // A spin box edits its text through a line edit inside it, so it has to be exempt as well,
    // although it is not a QLineEdit itself.
    auto *size = bench.Find<QDoubleSpinBox>("m_pSeedSizeSB");
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Backspace);
    QCOMPARE(streamline->GetSeedCount(), 2);
}

void TestStreamlineDataDock::deleteOnlyWithTheFocusInTheDock_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("removes");
    QTest::newRow("the seed table") << "table" << true;
    QTest::newRow("a combo box of the dock") << "combo" << true;
    // The tree is in the same window but outside the dock, so the key must not remove a seed even
    // though a row is still selected in the table.
    QTest::newRow("a tree elsewhere in the window") << "tree" << false;
}

void TestStreamlineDataDock::deleteOnlyWithTheFocusInTheDock()
{
    QFETCH(QString, focus);
    QFETCH(bool, removes);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    streamline->NotifyDoubleClicked();
    QApplication::setActiveWindow(&bench.Window());
    auto *tree = new QTreeWidget(&bench.Window());
    // A child added to a window that is already shown stays hidden until show() is called, and a
    // hidden widget does not take the focus.
    tree->show();
    bench.Table().selectRow(0);
    // The casts give the branches one common type, QWidget pointer, which the conditional operator
    // needs.
    QWidget *target = focus == QLatin1String("table")   ? static_cast<QWidget *>(&bench.Table())
                      : focus == QLatin1String("combo") ? static_cast<QWidget *>(bench.Find<QComboBox>("m_pSeedMethodCB"))
                                                        : tree;
    target->setFocus();
    // Makes sure the focus really arrived. Otherwise the tree row could pass simply because no
    // widget had it.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Delete);
    // One of the two seeds is selected, so a Delete that counts leaves 1 and one that does not
    // leaves 2.
    QCOMPARE(streamline->GetSeedCount(), removes ? 1 : 2);
    // Deleting a child takes it out of its parent, so the window does not delete it again. If a
    // check above fails and returns early, the window still owns the tree.
    delete tree;
}

// Expands to a main() that creates the QApplication these widgets need and runs the slots. The moc
// output is included below because a class with Q_OBJECT declared in a .cpp file has its generated
// code compiled in that same file.
QTEST_MAIN(TestStreamlineDataDock)
#include "tst_streamlinedatadock.moc"
