// The zone dock's form and refresh on the Kelvo docks bench: what zones
// with and without stored settings show, alone and together, the rules that
// enable and hide widgets, the advanced switch, the title and the drag data
// of the surface-cut tree. A refresh never writes into a zone.

#include "zonedockfixture.h"

#include "frame/itempanelpayload.h"
#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/model/advancebutton.h"
#include "ui/widgets/tablewidget.h"
#include "ui/widgets/treewidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QToolBox>

namespace
{
using ZoneRefreshValues = QList<QPair<QString, QVariant>>;

// Stores each (key, value) in the zone: a bool, an integer, a real or a
// text by the value's type.
void StoreZoneRefreshValues(CZone *zone, const ZoneRefreshValues &values)
{
    for (const auto &entry : values) {
        const QVariant &value = entry.second;
        // The branch follows the exact type held by the QVariant. A plain int would arrive as
        // QVariant::Int, match no case and be stored as text by the default branch, so integer
        // rows must wrap their number, as in qint64(1).
        switch (value.type()) {
        case QVariant::Bool:
            // The third argument is the opposite of the value, so the two can't coincide. The
            // integer and real branches get the same effect with -12345, a number that no row
            // stores.
            zone->SetBool(entry.first, value.toBool(), !value.toBool());
            break;
        case QVariant::LongLong:
            zone->SetInt64(entry.first, value.toLongLong(), -12345);
            break;
        case QVariant::Double:
            zone->SetDouble(entry.first, value.toDouble(), -12345.0);
            break;
        default:
            zone->SetString(entry.first, value.toString(), QString());
            break;
        }
    }
}
} // namespace
// QtTest keeps table columns as QVariant, so the list type must be registered before addColumn and
// QFETCH can use it. The macro has to stand at global scope, and the alias hides the comma of the
// pair, which would otherwise split the macro argument.
Q_DECLARE_METATYPE(ZoneRefreshValues)

class TestZoneDataDock : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, then init and cleanup around each test function, and again
    // around each row of a function that has a _data partner. The _data slots only fill tables.
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void emptyState();
    void shownValues_data();
    void shownValues();
    void unsetSuitabilityWeights();
    void severalZonesShowNoLists();
    void resultsOnlyVisibility_data();
    void resultsOnlyVisibility();
    void advancedSwitch();
    void blendAndShieldRules_data();
    void blendAndShieldRules();
    void refreshStoresNothing();
    void titles();
    void dragPayload();

private:
    // The directory is deleted with the test object, so it outlasts each bench built during the
    // run.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CZoneDockBench> m_bench;
};

void TestZoneDataDock::initTestCase()
{
    // A failure here makes QtTest skip all the test functions, so none of them runs in a process
    // that was not prepared.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestZoneDataDock::init()
{
    // Each function and each data row gets its own bench, so zone values stored by one row can't
    // leak into the next.
    m_bench = std::make_unique<CZoneDockBench>();
    QVERIFY(m_bench->IsValid());
}

void TestZoneDataDock::cleanup()
{
    // Destroying the bench here matters for the order: the assignment in init() builds the new
    // bench before it would drop an old one, so without this reset two benches would exist side by
    // side. QtTest calls cleanup after a failed test too.
    m_bench.reset();
}

// Checks two docks: one made alone by the factory, with no simulation given to it, for size,
// features and title, then the one on the bench for its pages and widgets.
void TestZoneDataDock::form()
{
    const std::unique_ptr<CDockWidget> made = MakeKelvoDock(KelvoDock_Zone);
    // The factory returns the base type, so the cast also proves which class was made. It gives
    // null on a mismatch, which the next check catches before the pointer is used.
    auto *alone = dynamic_cast<CZoneDataDock *>(made.get());
    QVERIFY(alone);
    QCOMPARE(alone->objectName(), QStringLiteral("CZoneDataDock"));
    QCOMPARE(alone->size(), QSize(387, 996));
    QCOMPARE(alone->minimumSize(), QSize(265, 517));
    QCOMPARE(alone->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(alone->windowTitle(), QStringLiteral("Zone: Not Selected"));
    // A simulation id of -1 together with an empty zone list is the state of a dock that has been
    // given nothing yet.
    QVERIFY(alone->GetSimulationId() == -1 && alone->GetZoneIds().isEmpty());

    const auto *box = m_bench->Find<QToolBox>("m_pToolBox");
    const QStringList pages{"Description", "Solver",      "Chimera",   "Excluded Cutting Bodies",
                            "Interpolation", "Surface Cut", "Multigrid", "Turbulence",
                            "Auto Cropping", "Tools"};
    // The count is compared first, so a page added at the end fails here, although the loop over
    // the expected titles would not notice it.
    QCOMPARE(box->count(), pages.size());
    for (int n = 0; n < pages.size(); ++n)
        QCOMPARE(box->itemText(n), pages.at(n));
    QCOMPARE(box->currentIndex(), 0);

    QCOMPARE(m_bench->Find<QComboBox>("m_pBCDetectionCB")->itemText(1), QStringLiteral("Impermeable"));
    QCOMPARE(m_bench->Find<QComboBox>("m_pSpatialOrderCB")->itemText(6), QStringLiteral("Default"));
    QCOMPARE(m_bench->Find<QComboBox>("m_pMinimizationPriorityCB")->itemText(5), QStringLiteral("Custom"));
    QCOMPARE(m_bench->Find<QLabel>("m_pGISShieldT")->toolTip(), QStringLiteral("Grid Induced Seperation Shield"));
    QCOMPARE(m_bench->Find<QLabel>("m_pApplySurfaceCutT")->text(), QStringLiteral("Apply Surface.Cut"));
    QVERIFY(m_bench->Find<QCheckBox>("m_pAllowUnhandledInterCB"));
    const auto *interpolation = m_bench->Find<CTableWidget>("m_pInterpolationPriorityTable");
    QCOMPARE(interpolation->horizontalHeaderItem(0)->text(), QStringLiteral(" Interpolation Item"));
    // The ids tell the dock's lists apart. dragPayload() passes the one of the surface-cut tree to
    // CreateMimeData to say where the dragged rows come from.
    QCOMPARE(interpolation->GetTableId(), CZoneDataDock::kInterpolationTableId);
    QCOMPARE(m_bench->Find<CTableWidget>("m_pCutByBodiesTable")->GetTableId(), CZoneDataDock::kCutByBodiesTableId);
    QCOMPARE(m_bench->Find<CTreeWidget>("m_pSurfaceCutTree")->GetTreeId(), CZoneDataDock::kSurfaceCutTreeId);

    const auto *suitability = m_bench->Find<QTableWidget>("m_pSuitabilityFunctionTable");
    QCOMPARE(suitability->rowCount(), 6);
    // Row 2 holds weight 1 before any zone is opened, the same value that
    // unsetSuitabilityWeights() expects for a zone without stored weights.
    QCOMPARE(suitability->item(2, 1)->text(), QStringLiteral("1"));
    QVERIFY(suitability->item(2, 1)->flags() & Qt::ItemIsEditable);
    // Only the weight in column 1 can be edited; the text in column 0 is fixed. The flags are
    // bits, so each check masks out the one it needs.
    QVERIFY(!(suitability->item(2, 0)->flags() & Qt::ItemIsEditable));
}

// The dock gets a simulation but no zones. The texts must then be the neutral ones and the widgets
// that need a zone must be disabled.
void TestZoneDataDock::emptyState()
{
    CZoneDataDock *dock = m_bench->dock;
    dock->SwitchSimulation(m_bench->bench->SimulationId());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Not Selected"));
    // QVERIFY2 prints the widget name, because a failure inside the loop would otherwise not tell
    // which field was filled.
    for (const char *field : {"m_pNameE", "m_pPositionE", "m_pToleranceE", "m_pGridPathE"})
        QVERIFY2(m_bench->Find<QLineEdit>(field)->text().isEmpty(), field);
    QCOMPARE(ZoneDockShown(m_bench->Find<QComboBox>("m_pCutByBodiesCB")), QStringLiteral("Yes"));
    // With no zone the combo reads "None", while an opened zone without a stored surface cut reads
    // "Default" in shownValues(). The two states must stay distinct.
    QCOMPARE(ZoneDockShown(m_bench->Find<QComboBox>("m_pApplySurfaceCutCB")), QStringLiteral("None"));
    QCOMPARE(m_bench->Find<QSpinBox>("m_pMultigridLevelE")->text(), QStringLiteral("Default"));
    QCOMPARE(ZoneDockShown(m_bench->Find<QComboBox>("m_pMultigridDampCB")), QStringLiteral("Default"));
    QCOMPARE(m_bench->Find<QTableWidget>("m_pMultigridTable")->rowCount(), 0);
    QCOMPARE(m_bench->Find<QTableWidget>("m_pCutByBodiesTable")->rowCount(), 0);
    for (const char *governed : {"m_pNameE", "m_pToleranceE", "m_pCutByBodiesTable", "m_pInnerInterpCB",
                                 "m_pApplySurfaceCutCB", "m_pSurfaceCutTree", "m_pCropLimitIE"})
        QVERIFY2(!m_bench->Find<QWidget>(governed)->isEnabled(), governed);
    QVERIFY(ZoneDockShows(m_bench->Find<QWidget>("m_pChangeGridB")));
    QVERIFY(!ZoneDockShows(m_bench->Find<QWidget>("m_pChangeCollarB")));
}

// Each row gives the values stored in the wing and the flap, whether both zones are opened, the
// widget to look at and its expected text. The first rows open the wing alone; those from
// "tolerances differ" on open both.
void TestZoneDataDock::shownValues_data()
{
    QTest::addColumn<ZoneRefreshValues>("wing");
    QTest::addColumn<ZoneRefreshValues>("flap");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    const ZoneRefreshValues none;
    // Taking a QVariant lets the literal at the call choose the stored type: 0.5 becomes a real,
    // true a bool and qint64(1) an integer.
    const auto one = [](const char *key, const QVariant &value) {
        return ZoneRefreshValues{{QLatin1String(key), value}};
    };
    // An unset tolerance leaves the field blank instead of showing a number. The plain literals
    // are turned into QString by the QtTest stream operator, which matches the QString columns.
    QTest::newRow("unset tolerance") << none << none << false << "m_pToleranceE" << "";
    QTest::newRow("unset cutoff") << none << none << false << "m_pHybridSigma0E" << "";
    QTest::newRow("unset wall distance") << none << none << false << "m_pGISWallDistanceE" << "";
    QTest::newRow("unset detection") << none << none << false << "m_pBCDetectionCB" << "Default";
    QTest::newRow("unset layers") << none << none << false << "m_pLayersCB" << "2";
    QTest::newRow("unset CFL") << none << none << false << "m_pCFLFactorE" << "1";
    QTest::newRow("unset central order") << none << none << false << "m_pHybridCentralOrderCB" << "2nd";
    QTest::newRow("unset priority") << none << none << false << "m_pMinimizationPriorityCB" << "Default";
    QTest::newRow("unset surface cut") << none << none << false << "m_pApplySurfaceCutCB" << "Default";
    QTest::newRow("unset damping") << none << none << false << "m_pMultigridDampCB" << "Default";
    QTest::newRow("unset crop I") << none << none << false << "m_pCropDirectionICB" << "checked";
    QTest::newRow("unset crop K") << none << none << false << "m_pCropDirectionKCB" << "checked";
    QTest::newRow("unset crop limit") << none << none << false << "m_pCropLimitJE" << "2";
    QTest::newRow("unset cut by bodies") << none << none << false << "m_pCutByBodiesCB" << "Yes";
    // All nine decimals must come back. A conversion with the usual six significant digits would
    // give 0.123457 and fail.
    QTest::newRow("full precision") << one("1D.Tolerance", 0.123456789) << none << false << "m_pToleranceE"
                                    << "0.123456789";
    // A stored -1 is an ordinary value and is shown, so it can't double as the sign for "unset",
    // which shows a blank field.
    QTest::newRow("negative tolerance") << one("1D.Tolerance", -1.0) << none << false << "m_pToleranceE" << "-1";
    // The path is known only at run time, so "<grid>" is a placeholder that shownValues() replaces
    // with the zone's absolute grid file name.
    QTest::newRow("grid path") << none << none << false << "m_pGridPathE" << "<grid>";
    QTest::newRow("layers 1") << one("1D.Layers", qint64(1)) << none << false << "m_pLayersCB" << "1";
    // The stored 1 shows "No Slip", although form() finds "Impermeable" at index 1 of the same
    // combo. The stored number must not be taken for the combo index.
    QTest::newRow("detection by order") << one("1D.BCDetect", qint64(1)) << none << false << "m_pBCDetectionCB"
                                        << "No Slip";
    // A number that matches no entry leaves the combo without a selection, instead of falling back
    // to "Default" and hiding the odd value.
    QTest::newRow("detection beyond the list") << one("1D.BCDetect", qint64(9)) << none << false
                                               << "m_pBCDetectionCB" << "<none>";
    QTest::newRow("surface cut beyond the combo") << one("1D.SurfaceCut", qint64(7)) << none << false
                                                  << "m_pApplySurfaceCutCB" << "<none>";
    // This setting is stored as text, through the default branch of the helper, and shown as
    // written: "1e-3" stays "1e-3". The real-valued tolerance 1e-3 below is shown as "0.001".
    QTest::newRow("chimera tolerance text") << one("1D.ChimeraTolerance", QStringLiteral("1e-3")) << none << false
                                            << "m_pChimeraToleranceE" << "1e-3";

    QTest::newRow("tolerances differ") << one("1D.Tolerance", 1e-3) << one("1D.Tolerance", 2e-3) << true
                                       << "m_pToleranceE" << "-Multiple-";
    QTest::newRow("tolerances agree") << one("1D.Tolerance", 1e-3) << one("1D.Tolerance", 1e-3) << true
                                      << "m_pToleranceE" << "0.001";
    // An unset zone counts as a different value, so 0.5 against nothing is a mix and not simply
    // 0.5.
    QTest::newRow("tolerance against unset") << one("1D.Tolerance", 0.5) << none << true << "m_pToleranceE"
                                             << "-Multiple-";
    // This field has no mark for a mix: with 2 and 3 stored it shows 1, the same text as for an
    // unset factor.
    QTest::newRow("CFL factors differ") << one("1D.CFLFactor", 2.0) << one("1D.CFLFactor", 3.0) << true
                                        << "m_pCFLFactorE" << "1";
    QTest::newRow("levels differ") << one("1D.MultigridLevel", qint64(2)) << one("1D.MultigridLevel", qint64(3))
                                   << true << "m_pMultigridLevelE" << "0";
    // True against unset gives a partial check, so an unset flag counts as false here. For "Cut By
    // Bodies" below unset means "Yes", and there a stored false is what makes the mix.
    QTest::newRow("inner interpolation mixed") << one("1D.AllowInnerInterp", true) << none << true
                                               << "m_pInnerInterpCB" << "partial";
    QTest::newRow("cut by bodies mixed") << one("1D.CutByBodies", false) << none << true << "m_pCutByBodiesCB"
                                         << "<none>";
    QTest::newRow("layers differ") << one("1D.Layers", qint64(1)) << none << true << "m_pLayersCB" << "<none>";
    // Mode 0 against an unset mode is a mix, so the unset mode is not the same as 0.
    QTest::newRow("chimera modes differ") << one("1D.ChimeraMode", qint64(0)) << none << true << "m_pChimeraModeCB"
                                          << "<none>";
    // Nothing is stored in this row; the mix comes from the bench's two zones having different
    // names.
    QTest::newRow("names differ") << none << none << true << "m_pNameE" << "-Multiple-";
    QTest::newRow("grid path of several") << none << none << true << "m_pGridPathE" << "-";
    // For crop limits the larger one is shown. Here 8 belongs to the second zone, while in the
    // next row 4 belongs to the first and beats the unset limit, so neither "first zone" nor "last
    // zone" would explain both rows.
    QTest::newRow("crop limits 5 and 8") << one("1D.CropLimit0", qint64(5)) << one("1D.CropLimit0", qint64(8))
                                         << true << "m_pCropLimitIE" << "8";
    QTest::newRow("crop limit against unset") << one("1D.CropLimit2", qint64(4)) << none << true
                                              << "m_pCropLimitKE" << "4";
    // An unset direction counts as checked, so a single stored false is enough for the partial
    // state.
    QTest::newRow("crop direction mixed") << one("1D.EnableCropDirection1", false) << none << true
                                          << "m_pCropDirectionJCB" << "partial";
}

// Stores the row's values, opens one or both zones and compares the text of one widget. It then
// checks that opening changed neither the saved bytes nor the undo stack.
void TestZoneDataDock::shownValues()
{
    QFETCH(ZoneRefreshValues, wing);
    QFETCH(ZoneRefreshValues, flap);
    QFETCH(bool, both);
    QFETCH(QString, widget);
    QFETCH(QString, shown);

    StoreZoneRefreshValues(m_bench->Zone(m_bench->Wing()), wing);
    StoreZoneRefreshValues(m_bench->Zone(m_bench->Flap()), flap);
    // The snapshot must follow the two store calls; taken earlier, it would differ because of the
    // test's own writes.
    const QByteArray before = m_bench->bench->SavedBytes();
    const QVector<qint64> ids = both ? QVector<qint64>{m_bench->Wing(), m_bench->Flap()}
                                     : QVector<qint64>{m_bench->Wing()};
    QVERIFY(m_bench->Open(ids));
    if (shown == QLatin1String("<grid>"))
        shown = m_bench->Zone(m_bench->Wing())->GetGridAbsoluteFileName();
    QWidget *target = m_bench->Find<QWidget>(widget.toLatin1().constData());
    QVERIFY(target);
    QCOMPARE(ZoneDockShown(target), shown);
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    // The undo count catches what the byte comparison can't: a command that was recorded but left
    // the data equal.
    QCOMPARE(m_bench->bench->UndoCount(), 0);
}

// First the wing alone without stored weights, then both zones with one weight set, to show that a
// mix is marked per row and not for the whole table.
void TestZoneDataDock::unsetSuitabilityWeights()
{
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    const auto *table = m_bench->Find<QTableWidget>("m_pSuitabilityFunctionTable");
    QStringList weights;
    for (int row = 0; row < 6; ++row)
        weights.append(table->item(row, 1)->text());
    QCOMPARE(weights, (QStringList{"0", "0", "1", "0", "0", "0"}));

    // The digit that ends the key is the table row: SuitabilityValue4 is read back from row 4. The
    // flap has no weight there and counts as 0, so 0.25 against 0 is a mix, while row 2 has 1 in
    // both zones and stays "1".
    m_bench->Zone(m_bench->Wing())
        ->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("SuitabilityValue4"), 0.25, 0.0);
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    QCOMPARE(table->item(4, 1)->text(), QStringLiteral("-Multiple-"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("1"));
}

// Fills the wing's lists, proves that they show for the wing alone, then opens both zones. Without
// the first half, empty lists in the second would prove nothing.
void TestZoneDataDock::severalZonesShowNoLists()
{
    CZone *wing = m_bench->Zone(m_bench->Wing());
    // The id of the other object is part of the key and the value says how it is used: the surface
    // cut stored as 1 puts the flap under the top-level row with index 1.
    wing->SetInt64(QStringLiteral("2D.InterpolationPriority.%1.Data").arg(m_bench->Flap()), 2, 999999);
    wing->SetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(m_bench->Flap()), 1, 999999);
    wing->SetBool(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(m_bench->bench->Items().body), true, false);

    QVERIFY(m_bench->Open({m_bench->Wing()}));
    const auto *interpolation = m_bench->Find<CTableWidget>("m_pInterpolationPriorityTable");
    const auto *tree = m_bench->Find<CTreeWidget>("m_pSurfaceCutTree");
    QCOMPARE(interpolation->rowCount(), 1);
    QVERIFY(interpolation->isEnabled());
    QCOMPARE(m_bench->dock->GetLeafIds(), (QVector<qint64>{m_bench->Flap()}));
    QCOMPARE(tree->topLevelItem(1)->childCount(), 1);

    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    QCOMPARE(interpolation->rowCount(), 0);
    QVERIFY(!interpolation->isEnabled());
    // The four group rows stay when several zones are open; only their children go.
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 0);
    QVERIFY(!tree->isEnabled());
    // Bodies mixed over the two zones: the body's row partial, the table
    // follows "Cut By Bodies".
    const auto *bodies = m_bench->Find<CTableWidget>("m_pCutByBodiesTable");
    QCOMPARE(bodies->rowCount(), 1);
    QCOMPARE(bodies->item(0, 0)->checkState(), Qt::PartiallyChecked);
}

// Visibility and the enabled state are separate columns because they don't go together: the
// tolerance is hidden and disabled, the crop limit shown but disabled, and the body filter hidden
// yet enabled.
void TestZoneDataDock::resultsOnlyVisibility_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("solver heading") << "m_pHybridCentralUpwindT" << true << true;
    QTest::newRow("tolerance") << "m_pToleranceE" << false << false;
    QTest::newRow("GIS wall distance") << "m_pGISWallDistanceCB" << false << false;
    QTest::newRow("sub type, advanced on") << "m_pSpatialOrderSubTypeCB" << false << false;
    QTest::newRow("unhandled interpolation, advanced on") << "m_pAllowUnhandledInterCB" << false << false;
    QTest::newRow("cut by bodies") << "m_pCutByBodiesCB" << false << false;
    QTest::newRow("body filter") << "m_pFilterE" << false << true;
    QTest::newRow("inner interpolation") << "m_pInnerInterpCB" << false << false;
    QTest::newRow("interpolation table") << "m_pInterpolationPriorityTable" << true << false;
    QTest::newRow("surface-cut tree") << "m_pSurfaceCutTree" << true << false;
    QTest::newRow("crop limit") << "m_pCropLimitIE" << true << false;
    QTest::newRow("chimera mode") << "m_pChimeraModeCB" << true << true;
    QTest::newRow("chimera tolerance") << "m_pChimeraToleranceE" << true << true;
    QTest::newRow("name") << "m_pNameE" << true << true;
}

void TestZoneDataDock::resultsOnlyVisibility()
{
    QFETCH(QString, widget);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);

    // Mode and switch are set before Open, so the refresh sees both. The advanced switch is on, so
    // a hidden advanced widget is hidden by the mode and not by the switch.
    m_bench->Simulation()->SetMode(2);
    SetAdvanceButtonOn(*m_bench->Simulation(), AdvanceButton_Zone, true);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    QWidget *target = m_bench->Find<QWidget>(widget.toLatin1().constData());
    QVERIFY(target);
    QCOMPARE(ZoneDockShows(target), visible);
    QCOMPARE(target->isEnabled(), enabled);
}

// Follows the switch in both directions: a click on the button updates the dock and the
// simulation's record, and a change of the record reaches the button through a refresh.
void TestZoneDataDock::advancedSwitch()
{
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    auto *button = m_bench->Find<QAbstractButton>("m_pAdvanceZoneCB");
    const auto *label = m_bench->Find<QLabel>("m_pAdvanceZoneLabel");
    const QStringList advanced{"m_pSpatialOrderSubTypeT", "m_pSpatialOrderSubTypeCB", "m_pAllowUnhandledInterCB",
                               "m_pDisableInterpCB"};
    QCOMPARE(label->text(), QStringLiteral("Off"));
    for (const QString &name : advanced)
        QVERIFY(!ZoneDockShows(m_bench->Find<QWidget>(name.toLatin1().constData())));

    // The click is handled synchronously, so the label and the four widgets can be checked at once
    // without opening the zone again.
    button->click();
    QCOMPARE(label->text(), QStringLiteral("On"));
    for (const QString &name : advanced)
        QVERIFY(ZoneDockShows(m_bench->Find<QWidget>(name.toLatin1().constData())));
    QVERIFY(IsAdvanceButtonOn(*m_bench->Simulation(), AdvanceButton_Zone));
    // Flipping the switch changes the simulation's record but must not leave an undo step.
    QCOMPARE(m_bench->bench->UndoCount(), 0);

    // The switch follows the simulation's record at the next refresh.
    SetAdvanceButtonOn(*m_bench->Simulation(), AdvanceButton_Zone, false);
    QVERIFY(m_bench->Open({m_bench->Flap()}));
    QVERIFY(!button->isChecked());
    QCOMPARE(label->text(), QStringLiteral("Off"));
}

void TestZoneDataDock::blendAndShieldRules_data()
{
    // The numbers are qint64 because QtTest requires the streamed value, the column and the QFETCH
    // to have the same type; a plain 0 would not match.
    QTest::addColumn<qint64>("blend");
    QTest::addColumn<qint64>("equationSet");
    QTest::addColumn<qint64>("hybridModel");
    QTest::addColumn<qint64>("shield");
    QTest::addColumn<bool>("centralOrder");
    QTest::addColumn<bool>("shieldRow");
    QTest::addColumn<bool>("wallDistance");

    // Only blend 0 switches off the central order. The shield is independent of it and stays
    // enabled.
    QTest::newRow("blend none") << qint64(0) << qint64(2) << qint64(1) << qint64(4) << false << true << true;
    QTest::newRow("blend DES") << qint64(1) << qint64(2) << qint64(1) << qint64(4) << true << true << true;
    // Equation set 1 or hybrid model 0 disables the whole shield row, and the wall distance with
    // it, although shield 4 is stored. Shield 0 in the last row disables the wall distance alone.
    QTest::newRow("laminar equations") << qint64(6) << qint64(1) << qint64(1) << qint64(4) << true << false
                                       << false;
    QTest::newRow("no hybrid model") << qint64(6) << qint64(2) << qint64(0) << qint64(4) << true << false << false;
    QTest::newRow("shield none") << qint64(6) << qint64(2) << qint64(1) << qint64(0) << true << true << false;
}

void TestZoneDataDock::blendAndShieldRules()
{
    QFETCH(qint64, blend);
    QFETCH(qint64, equationSet);
    QFETCH(qint64, hybridModel);
    QFETCH(qint64, shield);
    QFETCH(bool, centralOrder);
    QFETCH(bool, shieldRow);
    QFETCH(bool, wallDistance);

    // This must be a reference: the two settings below have to reach the simulation's own solver,
    // which the refresh reads.
    CSolver &solver = m_bench->Simulation()->GetSolver();
    solver.SetInt64(QStringLiteral("Numerical.EquationSet"), equationSet, -1);
    solver.SetInt64(QStringLiteral("Turb.HybridModel"), hybridModel, 0);
    CZone *wing = m_bench->Zone(m_bench->Wing());
    wing->SetIntOption(QStringLiteral("1D"), QStringLiteral("HybridBlendFunction"), blend, 6);
    wing->SetIntOption(QStringLiteral("1D"), QStringLiteral("GISShield"), shield, 4);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    QCOMPARE(m_bench->Find<QWidget>("m_pHybridCentralOrderCB")->isEnabled(), centralOrder);
    QCOMPARE(m_bench->Find<QWidget>("m_pHybridSigma0E")->isEnabled(), centralOrder);
    QCOMPARE(m_bench->Find<QWidget>("m_pGISShieldCB")->isEnabled(), shieldRow);
    QCOMPARE(m_bench->Find<QWidget>("m_pGISWallDistanceCB")->isEnabled(), wallDistance);
    QCOMPARE(m_bench->Find<QWidget>("m_pGISWallDistanceE")->isEnabled(), wallDistance);

    // The blend combo applies its rule at once.
    auto *blendCombo = m_bench->Find<QComboBox>("m_pHybridBlendFunctionCB");
    // Picks an index other than the one for the stored blend, since a combo signals only real
    // changes. With blend 0 it goes to 1 and the central order becomes enabled; with 1 or 6 it
    // goes to 0 and becomes disabled.
    blendCombo->setCurrentIndex(blend == 0 ? 1 : 0);
    QCOMPARE(m_bench->Find<QWidget>("m_pHybridCentralOrderCB")->isEnabled(), blend == 0);
}

// Linked zones with different values are the hard case: a refresh that wrote the shown 3 back
// could carry it over to the twin and overwrite the 5.
void TestZoneDataDock::refreshStoresNothing()
{
    // The wing shows 3; its linked twin holds 5 and keeps it.
    const QVector<qint64> linked = m_bench->LinkWithTwoZones();
    m_bench->Simulation()->GetSolver().SetBool(QStringLiteral("Chimera.AutoOverlap"), true, false);
    m_bench->Zone(linked.at(0))->SetIntOption(QStringLiteral("1D"), QStringLiteral("MinimizationPriority"), 3, 6);
    m_bench->Zone(linked.at(1))->SetIntOption(QStringLiteral("1D"), QStringLiteral("MinimizationPriority"), 5, 6);
    const QByteArray before = m_bench->bench->SavedBytes();
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    QCOMPARE(ZoneDockShown(m_bench->Find<QComboBox>("m_pMinimizationPriorityCB")), QStringLiteral("Low"));
    // Priority 3 reads "Low", and the weights can be edited only under "Custom".
    QVERIFY(!m_bench->Find<QWidget>("m_pSuitabilityFunctionTable")->isEnabled());
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    QCOMPARE(m_bench->bench->UndoCount(), 0);
    // Reads the twin directly, so a failure names the value at fault, which the byte comparison
    // can't do.
    QCOMPARE(m_bench->Zone(linked.at(1))->GetIntOption(QStringLiteral("1D"), QStringLiteral("MinimizationPriority"), 6),
             qint64(5));

    // "Custom" shown enables the weights.
    m_bench->Zone(linked.at(0))->SetIntOption(QStringLiteral("1D"), QStringLiteral("MinimizationPriority"), 5, 6);
    m_bench->dock->show();
    // The stored value was changed behind the dock's back, so the dock has to be refreshed
    // explicitly. The zone stays selected and 5, the index of "Custom" in form(), is picked up.
    m_bench->dock->SlotRefreshAll();
    QVERIFY(m_bench->Find<QWidget>("m_pSuitabilityFunctionTable")->isEnabled());
    QCOMPARE(m_bench->bench->UndoCount(), 0);
}

// One zone gives "name @ position" in the title; with two, both parts give way to a fixed text.
void TestZoneDataDock::titles()
{
    CZoneDataDock *dock = m_bench->dock;
    m_bench->Zone(m_bench->Wing())->SetPosition(QStringLiteral("Left"));
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Wing @ Left"));
    QVERIFY(dock->isVisible());
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Multiple Selection"));
}

void TestZoneDataDock::dragPayload()
{
    const qint64 body = m_bench->bench->Items().body;
    CZone *wing = m_bench->Zone(m_bench->Wing());
    wing->SetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(body), 2, 999999);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // A group row and a leaf row are dragged together, yet the payload below holds one item: group
    // rows add nothing to it.
    const QList<QTreeWidgetItem *> rows{m_bench->dock->GetGroupRows().at(0), m_bench->dock->GetLeafRows().at(0)};
    // The caller owns the returned data, hence the unique_ptr.
    const std::unique_ptr<QMimeData> data(m_bench->dock->CreateMimeData(CZoneDataDock::kSurfaceCutTreeId, rows));
    SItemPanelPayload payload;
    // Starts at -1 so that the 0 expected below can only come from the reading call.
    qint64 marker = -1;
    QVERIFY(ReadSelectablesPayload(data->data(QLatin1String(kItemPanelMimeType)), payload, marker));
    QCOMPARE(marker, qint64(0));
    QCOMPARE(payload.simulationId, m_bench->bench->SimulationId());
    QCOMPARE(payload.viewerId, CKelvoDocksBench::kFirstViewer);
    QCOMPARE(payload.itemIds, (QVector<qint64>{body}));
    // Item ids, masks and selectable ids are parallel lists: entry 0 of each describes the same
    // dragged body.
    QCOMPARE(payload.masks, (QVector<qint64>{CKelvoItem::kBodyType}));
    const ISelectable *selectable =
        m_bench->Simulation()->GetItem(body, -1)->GetSelectable(CKelvoDocksBench::kFirstViewer);
    QCOMPARE(payload.selectableIds, (QVector<qint64>{selectable->GetSelectableId()}));

    // Group rows only: the head and three empty lists.
    const std::unique_ptr<QMimeData> groups(
        m_bench->dock->CreateMimeData(CZoneDataDock::kSurfaceCutTreeId, {m_bench->dock->GetGroupRows().at(1)}));
    // The payload of the first read is reused and still holds one entry per list, so this also
    // shows that reading replaces the old lists. A payload without items is still valid and reads
    // successfully.
    QVERIFY(ReadSelectablesPayload(groups->data(QLatin1String(kItemPanelMimeType)), payload, marker));
    QVERIFY(payload.itemIds.isEmpty() && payload.masks.isEmpty() && payload.selectableIds.isEmpty());
}

// This form of main creates a QApplication, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestZoneDataDock)
#include "tst_zonedatadock.moc"
