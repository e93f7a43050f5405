// The zone dock's edits on the Kelvo docks bench: every widget's value
// written into the shown zone or into every zone linked with it, one undo
// step per action and none when nothing is written; names and positions;
// the zones kept per simulation, deletions and closing.

#include "zonedockfixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTableWidget>

namespace
{
// The stored value as text: a real or integer as a number, a bool as
// "true"/"false", "removed" when the zone holds no such key.
QString ZoneEditStored(const CZone *zone, const QString &key, const QString &type)
{
    // A number that no row uses stands for a missing key: reading with the default -777.0 gives it
    // back when nothing is stored. QString::number() then makes plain text of the rest, so a
    // stored 0.25 compares as "0.25" and -1 as "-1".
    if (type == QLatin1String("real")) {
        const double value = zone->GetDouble(key, -777.0);
        return value == -777.0 ? QStringLiteral("removed") : QString::number(value);
    }
    // The same mark in whole numbers. A test row must not use -777 as a value, or it would read as
    // "removed".
    if (type == QLatin1String("int")) {
        const qint64 value = zone->GetInt64(key, -777);
        return value == -777 ? QStringLiteral("removed") : QString::number(value);
    }
    if (type == QLatin1String("bool")) {
        // A bool has no spare value to serve as a mark, so the key is read twice with opposite
        // defaults. A stored value answers the same both times; a missing one follows the default,
        // and the two answers differ.
        if (zone->GetBool(key, true) != zone->GetBool(key, false))
            return QStringLiteral("removed");
        return zone->GetBool(key, false) ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Text is compared as it was stored and not as a number, so "1e-3" and "0.001" count as
    // different.
    const QString value = zone->GetString(key, QStringLiteral("<none>"));
    return value == QLatin1String("<none>") ? QStringLiteral("removed") : value;
}

// Writes the state a row starts from, past the dock. The type names are the ones ZoneEditStored()
// knows, and another name is taken as text in both functions.
void ZoneEditPreset(CZone *zone, const QString &key, const QString &type, const QString &value)
{
    // An empty value means that the row starts without the key, not with an empty text in it.
    if (value.isEmpty())
        return;
    // The third argument never equals the value asked for: -777 is the mark ZoneEditStored() reads
    // with, and for a bool it is the opposite of the value, so "false" is written with true beside
    // it.
    if (type == QLatin1String("real"))
        zone->SetDouble(key, value.toDouble(), -777.0);
    else if (type == QLatin1String("int"))
        zone->SetInt64(key, value.toLongLong(), -777);
    else if (type == QLatin1String("bool"))
        zone->SetBool(key, value == QLatin1String("true"), value != QLatin1String("true"));
    else
        zone->SetString(key, value, QString());
}
} // namespace

// Each test opens zones in the dock, drives a widget, a click or a simulation change, and then
// reads the zones and the undo count instead of the dock's inner state. Everything hangs on
// m_bench, which is new for each test function and each data row, so counts and stored values
// don't carry over.
class TestZoneDataDockEdits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, while init() and cleanup() run around each
    // test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // Slots ending in _data fill the table for the test of the same name; Qt Test pairs them by
    // name, so both must be renamed together.
    void edits_data();
    void edits();
    void partialBoxStoresTrueInLinkedZones();
    void multigridCell();
    void namesAndPositions_data();
    void namesAndPositions();
    void keptPerSimulation();
    void deletions();
    void doubleClicksOfOtherItems();

private:
    // Lives as long as the test object. It is declared before the bench and so destroyed after it.
    QTemporaryDir m_settingsDir;
    // Built in init() and dropped in cleanup(). Tests that compare UndoCount() with a fixed
    // number, such as multigridCell(), need this fresh start.
    std::unique_ptr<CZoneDockBench> m_bench;
};

void TestZoneDataDockEdits::initTestCase()
{
    // Has to come before the first bench is built. A failure here makes Qt Test skip all the tests
    // instead of running them on an unprepared process.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestZoneDataDockEdits::init()
{
    m_bench = std::make_unique<CZoneDockBench>();
    // A failed check in init() keeps the test body from running, so the tests use m_bench without
    // checking it again.
    QVERIFY(m_bench->IsValid());
}

void TestZoneDataDockEdits::cleanup()
{
    // Destroys the bench before the next init() builds another, so two benches never exist side by
    // side.
    m_bench.reset();
}

void TestZoneDataDockEdits::edits_data()
{
    // The column "action" chooses how edits() drives the widget, and "input" is read to suit it: a
    // text, an index, a number, or "row:text" for a table cell. "before" is preset in the linked
    // group, "stored" is what the shown zone must hold afterwards, and "linked" tells whether the
    // linked zones must hold it too.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("undoSteps");

    // Text that is no number writes nothing, so the key stays absent and no undo step appears.
    QTest::newRow("tolerance no number") << "m_pToleranceE" << "type" << "abc" << "1D.Tolerance" << "real" << ""
                                         << "removed" << true << 0;
    // Emptying the field is an edit of its own: the preset 0.5 goes away, which counts as one
    // step, unlike the refused text above.
    QTest::newRow("tolerance emptied") << "m_pToleranceE" << "type" << "" << "1D.Tolerance" << "real" << "0.5"
                                       << "removed" << true << 1;
    QTest::newRow("tolerance negative") << "m_pToleranceE" << "type" << "-1" << "1D.Tolerance" << "real" << ""
                                        << "-1" << true << 1;
    QTest::newRow("tolerance infinite") << "m_pToleranceE" << "type" << "inf" << "1D.Tolerance" << "real" << ""
                                        << "removed" << true << 0;
    QTest::newRow("cutoff") << "m_pHybridSigma0E" << "type" << "0.25" << "1D.HybridSigma0" << "real" << ""
                            << "0.25" << true << 1;
    // This key holds text, so the typed spelling must survive: "1e-3" and not "0.001".
    QTest::newRow("chimera tolerance as typed") << "m_pChimeraToleranceE" << "type" << "1e-3"
                                                << "1D.ChimeraTolerance" << "text" << "" << "1e-3" << false << 1;
    // Only the blanks around the text are dropped; the spelling inside stays.
    QTest::newRow("chimera tolerance trimmed") << "m_pChimeraToleranceE" << "type" << " 2e-3 "
                                               << "1D.ChimeraTolerance" << "text" << "" << "2e-3" << false << 1;
    // A negative number is refused here, while the plain tolerance above stores its -1.
    QTest::newRow("chimera tolerance negative") << "m_pChimeraToleranceE" << "type" << "-1"
                                                << "1D.ChimeraTolerance" << "text" << "" << "removed" << false << 0;
    QTest::newRow("chimera tolerance no number") << "m_pChimeraToleranceE" << "type" << "abc"
                                                 << "1D.ChimeraTolerance" << "text" << "" << "removed" << false
                                                 << 0;
    QTest::newRow("fK value") << "m_pFkValueE" << "type" << "0.5" << "1D.FkValue" << "text" << "" << "0.5" << false
                              << 1;
    // Emptied on a key that is not shared: the shown zone loses its 0.5, and edits() expects the
    // linked zones to keep theirs.
    QTest::newRow("fK value emptied") << "m_pFkValueE" << "type" << "" << "1D.FkValue" << "text" << "0.5"
                                      << "removed" << false << 1;
    // The entry index is not the stored number: index 0 stores 1.
    QTest::newRow("layers 1") << "m_pLayersCB" << "index" << "0" << "1D.Layers" << "int" << "" << "1" << true << 1;
    // Choosing the default removes the key instead of storing it. The preset 1 makes the box start
    // on another entry, so that picking index 1 is a change at all.
    QTest::newRow("layers 2 is the default") << "m_pLayersCB" << "index" << "1" << "1D.Layers" << "int" << "1"
                                             << "removed" << true << 1;
    QTest::newRow("detection by order") << "m_pBCDetectionCB" << "index" << "1" << "1D.BCDetect" << "int" << ""
                                        << "2" << true << 1;
    // Index 6 is the default and removes the key, whereas index 3 in the next row stores 4.
    QTest::newRow("spatial order default") << "m_pSpatialOrderCB" << "index" << "6" << "1D.SpatialOrder" << "int"
                                           << "1" << "removed" << true << 1;
    QTest::newRow("spatial order MP4") << "m_pSpatialOrderCB" << "index" << "3" << "1D.SpatialOrder" << "int" << ""
                                       << "4" << true << 1;
    // Here index and stored number agree, 1 and 1, so the shift by one seen in the rows above is
    // not a rule for every box.
    QTest::newRow("central order") << "m_pHybridCentralOrderCB" << "index" << "1" << "1D.HybridCentralOrder"
                                   << "int" << "" << "1" << true << 1;
    // A 0 is stored as a real value, not treated as a missing one.
    QTest::newRow("shield none") << "m_pGISShieldCB" << "index" << "0" << "1D.GISShield" << "int" << "" << "0"
                                 << true << 1;
    // The linked zones must not follow this box: the shown zone gets 0 and the others stay without
    // the key.
    QTest::newRow("chimera mode selected only") << "m_pChimeraModeCB" << "index" << "0" << "1D.ChimeraMode"
                                                << "int" << "" << "0" << false << 1;
    QTest::newRow("minimization priority") << "m_pMinimizationPriorityCB" << "index" << "5"
                                           << "1D.MinimizationPriority" << "int" << "" << "5" << true << 1;
    QTest::newRow("zonal turbulence") << "m_pZonalTurbulenceCB" << "index" << "0" << "1D.ZonalTurbulence" << "int"
                                      << "" << "0" << false << 1;
    QTest::newRow("surface cut far") << "m_pApplySurfaceCutCB" << "index" << "1" << "1D.SurfaceCut" << "int" << ""
                                     << "1" << false << 1;
    QTest::newRow("damping no") << "m_pMultigridDampCB" << "index" << "0" << "1D.MultigridDamp" << "int" << ""
                                << "0" << false << 1;
    // A combo box over a bool key: index 0 stores false.
    QTest::newRow("cut by bodies no") << "m_pCutByBodiesCB" << "index" << "0" << "1D.CutByBodies" << "bool" << ""
                                      << "false" << false << 1;
    QTest::newRow("CFL factor") << "m_pCFLFactorE" << "value" << "2.5" << "1D.CFLFactor" << "real" << "" << "2.5"
                                << true << 1;
    QTest::newRow("multigrid levels") << "m_pMultigridLevelE" << "value" << "2" << "1D.MultigridLevel" << "int"
                                      << "" << "2" << false << 1;
    QTest::newRow("crop limit") << "m_pCropLimitIE" << "value" << "5" << "1D.CropLimit0" << "int" << "" << "5"
                                << true << 1;
    // Without a stored value this box starts checked, so one click stores false. The inner
    // interpolation box below starts unchecked, and its click stores true.
    QTest::newRow("crop direction") << "m_pCropDirectionJCB" << "click" << "" << "1D.EnableCropDirection1"
                                    << "bool" << "" << "false" << true << 1;
    QTest::newRow("inner interpolation") << "m_pInnerInterpCB" << "click" << "" << "1D.AllowInnerInterp" << "bool"
                                         << "" << "true" << true << 1;
    QTest::newRow("wall distance shield") << "m_pGISWallDistanceCB" << "click" << "" << "1D.GISWallDistanceShield"
                                          << "bool" << "" << "false" << true << 1;
    // Reads as row 2, text "-2". The table row is also the number at the end of the key, so row 2
    // belongs to SuitabilityValue2.
    QTest::newRow("weight negative") << "m_pSuitabilityFunctionTable" << "cell" << "2:-2" << "1D.SuitabilityValue2"
                                     << "real" << "" << "removed" << true << 0;
    QTest::newRow("weight no number") << "m_pSuitabilityFunctionTable" << "cell" << "2:x" << "1D.SuitabilityValue2"
                                      << "real" << "" << "removed" << true << 0;
    QTest::newRow("weight half") << "m_pSuitabilityFunctionTable" << "cell" << "2:0.5" << "1D.SuitabilityValue2"
                                 << "real" << "" << "0.5" << true << 1;
    // A weight of 1 is the default, so typing it over the preset 0.5 removes the key, and that
    // removal is still one undo step.
    QTest::newRow("weight 1 is the default") << "m_pSuitabilityFunctionTable" << "cell" << "2:1"
                                             << "1D.SuitabilityValue2" << "real" << "0.5" << "removed" << true << 1;
    QTest::newRow("weight row 0") << "m_pSuitabilityFunctionTable" << "cell" << "0:0.25" << "1D.SuitabilityValue0"
                                  << "real" << "" << "0.25" << true << 1;
}

void TestZoneDataDockEdits::edits()
{
    QFETCH(QString, widget);
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, before);
    QFETCH(QString, stored);
    QFETCH(bool, linked);
    QFETCH(int, undoSteps);

    // The group holds the wing and the two zones linked with it, but not the flap. It is preset
    // before Open(), so the dock is filled from these values.
    const QVector<qint64> group = m_bench->LinkWithTwoZones();
    for (const qint64 id : group)
        ZoneEditPreset(m_bench->Zone(id), key, type, before);
    // The hybrid model on, so that the shield rows take clicks too.
    CSolver &solver = m_bench->Simulation()->GetSolver();
    // QAbstractButton::click() does nothing on a disabled button, so these settings must be in
    // place before the click.
    solver.SetInt64(QStringLiteral("Numerical.EquationSet"), 2, -1);
    solver.SetInt64(QStringLiteral("Turb.HybridModel"), 1, 0);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // Taken after the presets and Open(), so that the difference at the end counts the steps of
    // the one action alone.
    const int undoBefore = m_bench->bench->UndoCount();

    // The byte array from toLatin1() lives until the end of this statement, which is long enough
    // for the lookup by name.
    QWidget *target = m_bench->Find<QWidget>(widget.toLatin1().constData());
    QVERIFY(target);
    if (action == QLatin1String("type")) {
        CZoneDockBench::Type(qobject_cast<QLineEdit *>(target), input);
    } else if (action == QLatin1String("index")) {
        // setCurrentIndex() signals a change only when the index differs from the current one, so
        // a row must name an entry that is not already shown.
        qobject_cast<QComboBox *>(target)->setCurrentIndex(input.toInt());
    } else if (action == QLatin1String("value")) {
        // QSpinBox does not derive from QDoubleSpinBox, so the cast gives null for it and the
        // whole-number branch takes over.
        if (auto *real = qobject_cast<QDoubleSpinBox *>(target))
            real->setValue(input.toDouble());
        else
            qobject_cast<QSpinBox *>(target)->setValue(input.toInt());
    } else if (action == QLatin1String("click")) {
        qobject_cast<QAbstractButton *>(target)->click();
    } else {
        // "2:0.5" becomes row 2 and the text "0.5"; the weights sit in column 1. Setting the text
        // of an item makes the table report a changed cell, just as typing would.
        const QStringList cell = input.split(QLatin1Char(':'));
        qobject_cast<QTableWidget *>(target)->item(cell.at(0).toInt(), 1)->setText(cell.at(1));
    }

    QCOMPARE(ZoneEditStored(m_bench->Zone(m_bench->Wing()), key, type), stored);
    // Zones reached only through the link keep what they held.
    const QString kept = before.isEmpty() ? QStringLiteral("removed") : before;
    // With "fK value emptied" the shown zone must read "removed" and these two still "0.5"; with
    // "tolerance emptied" all three must read "removed".
    for (const qint64 id : {group.at(1), group.at(2)})
        QCOMPARE(ZoneEditStored(m_bench->Zone(id), key, type), linked ? stored : kept);
    // The flap is neither shown nor linked, so it shows whether an edit reaches too far.
    QCOMPARE(ZoneEditStored(m_bench->Zone(m_bench->Flap()), key, type), QStringLiteral("removed"));
    // One step even when three zones were written, and none when the input was refused.
    QCOMPARE(m_bench->bench->UndoCount() - undoBefore, undoSteps);
}

void TestZoneDataDockEdits::partialBoxStoresTrueInLinkedZones()
{
    const QVector<qint64> group = m_bench->LinkWithTwoZones();
    // The wing holds nothing, which counts as false, and the flap true, so the two shown zones
    // disagree and the box opens half checked. The value is set directly and adds no undo step.
    m_bench->Zone(m_bench->Flap())->SetBool(QStringLiteral("1D.AllowInnerInterp"), true, false);
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    auto *box = m_bench->Find<QCheckBox>("m_pInnerInterpCB");
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    // A half checked box goes to checked on the next click, so the outcome for a mixed selection
    // is true and never false.
    box->click();
    QCOMPARE(box->checkState(), Qt::Checked);
    // The linked zones are not shown, yet they must receive the value through the wing, and all of
    // it is one step.
    for (const qint64 id : group + QVector<qint64>{m_bench->Flap()})
        QVERIFY(m_bench->Zone(id)->GetBool(QStringLiteral("1D.AllowInnerInterp"), false));
    QCOMPARE(m_bench->bench->UndoCount(), 1);
}

void TestZoneDataDockEdits::multigridCell()
{
    const QString coarse = QStringLiteral("1D.MultigridCoarse0_1");
    // A level of 2 gives the table its two rows, checked below.
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()})
        m_bench->Zone(id)->SetInt64(QStringLiteral("1D.MultigridLevel"), 2, 0);
    // Only the flap holds false. The wing has no value, which counts as true, so cell (0, 0) is
    // mixed and has no icon, while cell (1, 2), unset in both zones, shows the ok icon.
    m_bench->Zone(m_bench->Flap())->SetBool(coarse, false, true);
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    auto *table = m_bench->Find<QTableWidget>("m_pMultigridTable");
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(table->item(0, 0)->icon().isNull());
    QVERIFY(!table->item(1, 2)->icon().isNull());
    // QIcon has no comparison, so the icons are compared as images drawn at one size.
    const QImage ok = QIcon(QStringLiteral(":/Icons/ok.png")).pixmap(16).toImage();
    const QImage cancel = QIcon(QStringLiteral(":/Icons/cancel.png")).pixmap(16).toImage();
    // Guards the checks below: with missing or equal pictures they would pass whatever the cell
    // shows.
    QVERIFY(!ok.isNull() && ok != cancel);
    QCOMPARE(table->item(1, 2)->icon().pixmap(16).toImage(), ok);

    // Mixed: true everywhere, which removes the values.
    m_bench->dock->show();
    // The click goes to the viewport, because item rectangles are in its coordinates. The dock is
    // shown first so that the table is laid out and the centre of the rectangle falls on the cell.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QCOMPARE(table->item(0, 0)->icon().pixmap(16).toImage(), ok);
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()})
        QCOMPARE(ZoneEditStored(m_bench->Zone(id), coarse, QStringLiteral("bool")), QStringLiteral("removed"));
    QCOMPARE(m_bench->bench->UndoCount(), 1);

    // All true: false everywhere.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    // The same cell clicked again, now with both zones agreeing on true, so the click turns the
    // value over instead of evening it out.
    QCOMPARE(table->item(0, 0)->icon().pixmap(16).toImage(), cancel);
    // False is not the default here, so it is stored as a key in both zones, unlike the true
    // before it.
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()})
        QCOMPARE(ZoneEditStored(m_bench->Zone(id), coarse, QStringLiteral("bool")), QStringLiteral("false"));
    QCOMPARE(m_bench->bench->UndoCount(), 2);
}

void TestZoneDataDockEdits::namesAndPositions_data()
{
    // "both" opens wing and flap together. The expected name and position are the wing's; the
    // flap's expected name is worked out from them in the test.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QString>("wingName");
    QTest::addColumn<QString>("wingPosition");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("undoSteps");

    QTest::newRow("name") << "m_pNameE" << "Main" << false << "Main" << "" << "Zone: Main" << 1;
    QTest::newRow("same name") << "m_pNameE" << "Wing" << false << "Wing" << "" << "Zone: Wing" << 0;
    // An empty name is refused and the old one stays, without an undo step.
    QTest::newRow("empty name") << "m_pNameE" << "" << false << "Wing" << "" << "Zone: Wing" << 0;
    QTest::newRow("name with a line break") << "m_pNameE" << "Wi\nng" << false << "Wing" << "" << "Zone: Wing" << 0;
    // Two zones renamed by one edit make one step, and the title keeps its text for several zones
    // instead of the shared name.
    QTest::newRow("name of both") << "m_pNameE" << "Part" << true << "Part" << "" << "Zone: Multiple Selection"
                                  << 1;
    // This is the text that stands for differing names, so finishing the edit with it must not
    // rename the zones to it.
    QTest::newRow("multiple kept") << "m_pNameE" << "-Multiple-" << true << "Wing" << ""
                                   << "Zone: Multiple Selection" << 0;
    // The position joins the title behind " @ "; without one the title ends with the name.
    QTest::newRow("position") << "m_pPositionE" << "Left" << false << "Wing" << "Left" << "Zone: Wing @ Left" << 1;
    QTest::newRow("position with a tab") << "m_pPositionE" << "Le\tft" << false << "Wing" << "" << "Zone: Wing"
                                         << 0;
}

void TestZoneDataDockEdits::namesAndPositions()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, both);
    QFETCH(QString, wingName);
    QFETCH(QString, wingPosition);
    QFETCH(QString, title);
    QFETCH(int, undoSteps);

    const QVector<qint64> ids =
        both ? QVector<qint64>{m_bench->Wing(), m_bench->Flap()} : QVector<qint64>{m_bench->Wing()};
    QVERIFY(m_bench->Open(ids));
    auto *edit = m_bench->Find<QLineEdit>(field.toLatin1().constData());
    // setText() does not emit editingFinished(), so the test emits it itself in place of the
    // Return key or a loss of focus.
    edit->setText(text);
    emit edit->editingFinished();
    const CZone *wing = m_bench->Zone(m_bench->Wing());
    QCOMPARE(wing->GetNamePart(0), wingName);
    QCOMPARE(wing->GetNamePart(1), wingPosition);
    // An expected "Wing" means that the edit was refused, so the flap must still be "Flap"; with
    // "Part" both zones carry the new name.
    if (both)
        QCOMPARE(m_bench->Zone(m_bench->Flap())->GetNamePart(0), wingName == QLatin1String("Wing") ? "Flap" : wingName);
    QCOMPARE(m_bench->dock->windowTitle(), title);
    QCOMPARE(m_bench->bench->UndoCount(), undoSteps);
}

void TestZoneDataDockEdits::keptPerSimulation()
{
    CZoneDataDock *dock = m_bench->dock;
    SKelvoBenchItems other;
    // Fills "other" with the ids of the second simulation's items, so that its flap can be told
    // from the first one's.
    const qint64 second = m_bench->bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &other);
    const qint64 first = m_bench->bench->SimulationId();

    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    QVERIFY(m_bench->Open({other.flap}, second));
    QCOMPARE(dock->GetSimulationId(), second);
    // Switching back must bring up the two zones opened before, though the dock has shown another
    // simulation's zone since then.
    dock->SwitchSimulation(first);
    QCOMPARE(dock->GetZoneIds(), (QVector<qint64>{m_bench->Wing(), m_bench->Flap()}));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Multiple Selection"));

    // Close forgets the shown simulation only.
    dock->CloseDock();
    QVERIFY(!dock->isVisible());
    dock->SwitchSimulation(first);
    // The simulation itself still exists, so it counts as available although no zone is chosen in
    // it.
    QCOMPARE(dock->GetSimulationId(), qint64(-1));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Not Selected"));
    QVERIFY(dock->IsSimulationAvailable());
    dock->SwitchSimulation(second);
    QCOMPARE(dock->GetZoneIds(), (QVector<qint64>{other.flap}));

    // No simulation of that id: the dock closes.
    dock->show();
    // CloseDock() hid the dock earlier, so it is shown again just before; otherwise the visibility
    // check below would prove nothing.
    dock->SwitchSimulation(9999);
    QVERIFY(!dock->IsSimulationAvailable());
    QVERIFY(!dock->isVisible());
}

void TestZoneDataDockEdits::deletions()
{
    CZoneDataDock *dock = m_bench->dock;
    CKelvoSimulation *simulation = m_bench->Simulation();
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    // The dock is not told about the deletion by the test; it has to follow the simulation's
    // change by itself. Each Begin/End pair gives one undo step, hence the two counted at the end.
    simulation->BeginChange();
    simulation->RemoveItem(m_bench->Flap(), -1);
    simulation->EndChange(false);
    QCOMPARE(dock->GetZoneIds(), (QVector<qint64>{m_bench->Wing()}));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Wing"));

    simulation->BeginChange();
    simulation->RemoveItem(m_bench->Wing(), -1);
    simulation->EndChange(false);
    // With its last zone gone the dock shows no simulation either, the same state as after
    // closing.
    QCOMPARE(dock->GetSimulationId(), qint64(-1));
    QVERIFY(dock->GetZoneIds().isEmpty());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Zone: Not Selected"));
    // The deleting command's own steps, and no other.
    QCOMPARE(m_bench->bench->UndoCount(), 2);
}

void TestZoneDataDockEdits::doubleClicksOfOtherItems()
{
    CZoneDataDock *dock = m_bench->dock;
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // The double click reaches the bench, but a body is no zone, so the wing stays shown.
    QVERIFY(m_bench->bench->DoubleClick(m_bench->bench->Items().body));
    QCOMPARE(dock->GetZoneIds(), (QVector<qint64>{m_bench->Wing()}));

    // A list holding a body beside a zone changes nothing.
    CKelvoSimulation *simulation = m_bench->Simulation();
    const QVector<ISelectable *> mixed{
        simulation->GetItem(m_bench->Flap(), -1)->GetSelectable(CKelvoDocksBench::kFirstViewer),
        simulation->GetItem(m_bench->bench->Items().body, -1)->GetSelectable(CKelvoDocksBench::kFirstViewer)};
    dock->SlotSelectableDoubleClicked(mixed);
    QCOMPARE(dock->GetZoneIds(), (QVector<qint64>{m_bench->Wing()}));

    // The zone already shown: no refresh, but the dock shows and the name
    // field has the focus.
    auto *name = m_bench->Find<QLineEdit>("m_pNameE");
    // The text is set without finishing the edit, so the zone does not have it. A refresh would
    // put "Wing" back, and "typed" still standing afterwards shows that none took place.
    name->setText(QStringLiteral("typed"));
    dock->hide();
    QVERIFY(m_bench->bench->DoubleClick(m_bench->Wing()));
    QVERIFY(dock->isVisible());
    QCOMPARE(name->text(), QStringLiteral("typed"));
}

// Supplies main() with the application object that widgets need. The include below it is there
// because the Q_OBJECT class sits in a source file.
QTEST_MAIN(TestZoneDataDockEdits)
#include "tst_zonedatadockedits.moc"
