// The boundary-condition dock in the real main window on the Kelvo docks
// bench: what one or several BCs show, the type, face, range, parameter,
// component and logical-interpolation edits as undo steps, transparency and
// colormap, results-only simulations and the refresh that writes nothing.

#include "../../../ui/docks/kelvodocksfixture.h"

#include "modules/kelvo/docks/bcdatadock.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "ui/dialogs/listdialog.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>

namespace
{
QStringList BCDockComboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int n = 0; n < combo->count(); ++n)
        texts.append(combo->itemText(n));
    return texts;
}

// Types as a user does and ends with Return, which finishes the edit. With an empty text the field
// is only cleared, which is how the "cleared" row of parameterEdits removes a value.
void BCDockType(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The zone's key for a field of one BC: id 12 and "WallFunc" give "BC.12.WallFunc".
QString BCDockKey(qint64 bcId, const QString &field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(field);
}

// Flow and tolerance values lie one level deeper and are doubles: id 12 and "Pressure" give
// "BC.12.Parameter.Pressure". 999999 is passed as their default throughout and stands for a value
// that is not set.
QString BCDockParameter(qint64 bcId, const QString &name)
{
    return QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name);
}
} // namespace

// Each test function, and each data row, works on a bench of its own. The usual course is to write
// BCs into a zone, open them in the dock, act on a widget, and then check the zone's record, the
// form and the undo count. Values written straight into the zone add no undo step, so the counts
// cover only what the dock did.
class TestBCDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void unsetWall();
    void typesThatDiffer();
    void multipleTexts_data();
    void multipleTexts();
    void symmetryDisablesFlow();

    void ranges();
    void faceChanges_data();
    void faceChanges();
    void sliderStoresWholeNumbers();
    void severalBCsKeepFaceAndRange();

    void parameterEdits_data();
    void parameterEdits();
    void thermalRadios();

    void components();
    void componentFractions_data();
    void componentFractions();
    void unknownComponentId();
    void resetFractions_data();
    void resetFractions();

    void logiZone();
    void wallFunctionWithoutChoice();
    void advancedRows();

    void transparency();
    void colormap();

    void resultsOnly();
    void anotherModuleCloses();
    void keptSelections();
    void doubleClickInTheView();
    void sameSelectionAgain();
    void deletedBCs();

    void refreshWritesNothing_data();
    void refreshWritesNothing();
    void clearedFormWritesNothing();
    void titleEscapesNames();
    void selectedItems();
    void linkedZonesFollow();

private:
    // Looks the zone up by id on each call, so a test does not hold a zone pointer over an undo.
    CZone *Zone(qint64 id) const { return m_bench->Item<CZone>(id); }
    CZone *Wing() const { return Zone(m_bench->Items().wing); }
    CZone *Flap() const { return Zone(m_bench->Items().flap); }
    // A BC of the zone with its selectables and no sub-type.
    qint64 AddBC(CZone *zone, int face, int type) const
    {
        const qint64 id = zone->AddBC(face, type, true);
        // Value and default are both -1, so no sub-type counts as stored, whatever AddBC chose.
        // unsetWall and typesThatDiffer rely on this.
        zone->SetInt64(BCDockKey(id, QStringLiteral("BCSubType")), -1, -1);
        return id;
    }
    // Double-clicks the BCs (zone, BC id) in the first viewer as one list.
    bool Open(const QVector<SBCReference> &references);
    template <typename T>
    T *Find(const char *name) const
    {
        return m_dock->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    QComboBox *Combo(const char *name) const { return Find<QComboBox>(name); }
    CTableWidget *Components() const { return Find<CTableWidget>("m_pComponentsTable"); }
    QString Cell(int row, int column) const
    {
        // A missing cell reads as an empty text, so a wrong table fails a comparison and does not
        // stop the program.
        const QTableWidgetItem *cell = Components()->item(row, column);
        return cell ? cell->text() : QString();
    }
    // Two components active, O2 first; returns the other id.
    qint64 ActivateComponents(qint64 dominant, qint64 *oxygen) const;
    void SetAdvanced(bool on, bool autoForce, bool autoLogi) const;
    // A new simulation starts with a preset's species active.
    void ClearActiveComponents() const
    {
        // Without this the preset's species would add rows, and the tests count rows and address
        // cells by number.
        CSolver &solver = m_bench->Simulation()->GetSolver();
        for (qint64 id : solver.GetSubPackIds(QStringLiteral("Zult.Active")))
            solver.SetComponentActive(id, false);
    }

    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // A plain pointer to the dock made by the bench; this class never deletes it.
    CBCDataDock *m_dock = nullptr;
};

void TestBCDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
    // The shipped species database, as the module's start-up loads it.
    LoadZultComponents();
    // ActivateComponents uses id 7 as its second component. The list must therefore reach that
    // far, and O2 must be another entry, or both ids would name the same component.
    QVERIFY(GetZultComponents().size() >= 8);
    QVERIFY(GetZultComponents().indexOf(QStringLiteral("O2")) >= 0);
    QVERIFY(GetZultComponents().indexOf(QStringLiteral("O2")) != 7);
}

void TestBCDataDock::init()
{
    // A new bench gives an undo count of zero, which the tests compare with fixed numbers.
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CBCDataDock>();
    QVERIFY(m_dock);
}

void TestBCDataDock::cleanup()
{
    // Cleared before the bench goes, so no pointer to a deleted dock remains.
    m_dock = nullptr;
    m_bench.reset();
}

// Finds the first viewer's selectable of each BC and hands them all to the dock in one call. It
// gives false for an unknown zone or BC, and also when the dock stays hidden or holds another
// selection; the order of the list counts.
bool TestBCDataDock::Open(const QVector<SBCReference> &references)
{
    QVector<ISelectable *> selectables;
    for (const SBCReference &reference : references) {
        CZone *zone = Zone(reference.zoneId);
        CKelvoBCSelectable *selectable =
            zone ? zone->GetBCSelectables(CKelvoDocksBench::kFirstViewer, reference.bcId).value(0) : nullptr;
        if (!selectable)
            return false;
        selectables.append(selectable);
    }
    m_dock->SlotSelectableDoubleClicked(selectables);
    return m_dock->isVisible() && m_dock->GetSelection() == references;
}

// Makes exactly two components active, O2 and id 7, and passes the id of O2 back through the
// pointer, which must not be null.
qint64 TestBCDataDock::ActivateComponents(qint64 dominant, qint64 *oxygen) const
{
    const QStringList &names = GetZultComponents();
    *oxygen = names.indexOf(QStringLiteral("O2"));
    const qint64 other = 7;
    CSolver &solver = m_bench->Simulation()->GetSolver();
    ClearActiveComponents();
    solver.SetComponentActive(*oxygen, true);
    solver.SetComponentActive(other, true);
    // -2 asks for the second component as the dominant one, whose id the caller does not know yet;
    // another number is stored as given.
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), dominant == -2 ? other : dominant, 0);
    return other;
}

// Sets the switch for the advanced rows and the two solver flags directly in the simulation. The
// dock is not told, so this has to come before the BCs are opened.
void TestBCDataDock::SetAdvanced(bool on, bool autoForce, bool autoLogi) const
{
    CKelvoSimulation *simulation = m_bench->Simulation();
    SetAdvanceButtonOn(*simulation, AdvanceButton_BoundaryCondition, on);
    simulation->GetSolver().SetBool(QStringLiteral("Chimera.AutoForce"), autoForce, false);
    simulation->GetSolver().SetBool(QStringLiteral("Chimera.AutoLogi"), autoLogi, false);
}

// ---------------------------------------------------------------- form

void TestBCDataDock::form()
{
    // A second dock outside the main window, so its size, features and title are those it is built
    // with. The bench's dock is used for the contents and for what a refresh changes.
    CBCDataDock alone;
    QCOMPARE(alone.objectName(), QStringLiteral("CBCDataDock"));
    QCOMPARE(alone.size(), QSize(356, 767));
    QCOMPARE(alone.minimumSize(), QSize(265, 113));
    QCOMPARE(alone.features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(alone.GetDockArea(), int(Qt::RightDockWidgetArea));
    QCOMPARE(alone.windowTitle(), QStringLiteral("Boundary: [Zone NONAME]"));
    QVERIFY(!alone.IsFormRefreshing());

    // The position is the type number and, in the next list, the face number: type 0 is Wall and 1
    // Farfield, face 0 is Imin and 4 Kmin. The tests below write these numbers.
    QCOMPARE(BCDockComboTexts(Combo("m_pTypeCB")),
             (QStringList{"Wall", "Farfield", "Symmetry", "Axis", "Periodic", "Omesh", "Emesh", "Intake", "None"}));
    QCOMPARE(BCDockComboTexts(Combo("m_pFaceCB")), (QStringList{"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"}));
    QCOMPARE(BCDockComboTexts(Combo("m_pWallFunctionCB")),
             (QStringList{"Default", "Automatic", "Nichols", "None"}));
    QCOMPARE(BCDockComboTexts(Combo("m_pSurfacePriorityCB")),
             (QStringList{"Distance", "Surface", "Index", "Priority", "Default"}));
    QCOMPARE(BCDockComboTexts(Combo("m_pIsDistanceCB")), (QStringList{"No", "Yes", "Default"}));
    QCOMPARE(Find<QLabel>("m_pSurfaceDistanceTolT")->text(), QStringLiteral("Surface Distance\nTolerance[deg]"));
    QCOMPARE(Find<QLabel>("m_pLogiZoneT")->text(), QStringLiteral("Logical Interpolation\nZone"));
    QCOMPARE(Edit("m_pPE")->placeholderText(), QStringLiteral("Not Set"));
    QCOMPARE(Edit("m_pSurfaceAngleTolE")->placeholderText(), QStringLiteral("Default"));

    const auto *toolBox = Find<QToolBox>("m_pToolBox");
    QCOMPARE(toolBox->count(), 3);
    QCOMPARE(toolBox->itemText(2), QStringLiteral("Flow Condition"));
    QCOMPARE(toolBox->currentIndex(), 0);
    // Only the emissivity button keeps the default exclusiveness.
    for (const char *name : {"m_pTRB", "m_pFRB", "m_pVTRB", "m_pVFRB"})
        QVERIFY2(!Find<QRadioButton>(name)->autoExclusive(), name);
    QVERIFY(Find<QRadioButton>("m_pERB")->autoExclusive());
    QCOMPARE(Components()->columnCount(), 2);
    QCOMPARE(Components()->horizontalHeaderItem(1)->text(), QStringLiteral("Fraction [%]"));
    QCOMPARE(Find<QSpinBox>("m_pTransparencySpinBox")->suffix(), QStringLiteral("%"));
    QVERIFY(Find<QCheckBox>("m_pUseComponentsCB")->isTristate());

    // A title label over the bar; the window title itself stays empty.
    m_dock->RefreshAll();
    QCOMPARE(m_dock->windowTitle(), QString());
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: Not Selected"));
    QCOMPARE(m_dock->TitleLabel()->textFormat(), Qt::RichText);
}

void TestBCDataDock::unsetWall()
{
    // Face 4 is Kmin and type 0 Wall; nothing else is stored, so the form shows how unset values
    // look.
    const qint64 bc = AddBC(Wing(), 4, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Combo("m_pTypeCB")->currentText(), QStringLiteral("Wall"));
    QCOMPARE(BCDockComboTexts(Combo("m_pSubTypeCB")), (QStringList{"Impermeable", "No Slip", "Default"}));
    // The sub-types of a wall are listed, but none is chosen, because a stored -1 must not be
    // shown as the first one.
    QCOMPARE(Combo("m_pSubTypeCB")->currentIndex(), -1);
    QVERIFY(Combo("m_pSubTypeCB")->isEnabled());
    QCOMPARE(Combo("m_pIsForceCB")->currentText(), QStringLiteral("Yes"));
    QCOMPARE(Combo("m_pIsEntityCB")->currentText(), QStringLiteral("Yes"));
    QCOMPARE(Combo("m_pIsDistanceCB")->currentText(), QStringLiteral("Default"));
    QCOMPARE(Combo("m_pWallFunctionCB")->currentText(), QStringLiteral("Default"));
    QCOMPARE(Find<QSpinBox>("m_pPriorityE")->value(), 0);
    for (const char *name : {"m_pUE", "m_pPE", "m_pMuTE", "m_pTE", "m_pFE", "m_pEE", "m_pVTE", "m_pVFE",
                             "m_pGasFractionE", "m_pSurfaceAngleTolE"})
        QVERIFY2(Edit(name)->text().isEmpty(), name);
    for (const char *name : {"m_pTRB", "m_pFRB", "m_pERB", "m_pVTRB", "m_pVFRB"})
        QVERIFY2(!Find<QRadioButton>(name)->isChecked(), name);
    // With none of the three thermal buttons checked, their fields are all off. The vibrational
    // fields below work the other way round and stay on until one of their buttons is chosen.
    for (const char *name : {"m_pTT", "m_pTE", "m_pFT", "m_pFE", "m_pET", "m_pEE"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
    for (const char *name : {"m_pVTT", "m_pVTE", "m_pVFT", "m_pVFE"})
        QVERIFY2(Find<QWidget>(name)->isEnabled(), name);
    QVERIFY(!Find<QCheckBox>("m_pUseComponentsCB")->isChecked());
    QVERIFY(!Components()->isEnabled());
    QVERIFY(!Find<QWidget>("m_pResetComponentsB")->isEnabled());
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: [Zone Wing]"));
    QCOMPARE(m_dock->windowTitle(), QString());
}

void TestBCDataDock::typesThatDiffer()
{
    const qint64 wall = AddBC(Wing(), 0, 0);
    const qint64 farfield = AddBC(Wing(), 1, 1);
    const qint64 wing = m_bench->Items().wing;
    QVERIFY(Open({{wing, wall}, {wing, farfield}}));
    // A wall and a farfield have no type in common. The type combo is then left without a choice,
    // the rows that depend on a wall are hidden, and there is no sub-type to offer.
    QCOMPARE(m_dock->GetCommonBCType(), CBCDataDock::kNoCommonType);
    QCOMPARE(Combo("m_pTypeCB")->currentIndex(), -1);
    QVERIFY(Combo("m_pIsForceCB")->isHidden());
    QVERIFY(Combo("m_pWallFunctionCB")->isHidden());
    QVERIFY(!Combo("m_pSubTypeCB")->isEnabled());
    QCOMPARE(Combo("m_pSubTypeCB")->count(), 0);
    QVERIFY(Find<QWidget>("m_pFlowConditionPage")->isEnabled());

    // Wall into both, with its first sub-type, in one step.
    const int undo = m_bench->UndoCount();
    // The combo stood at -1, so picking position 0 is a real change and reaches the dock.
    Combo("m_pTypeCB")->setCurrentIndex(0);
    // Two BCs change their type and their sub-type, which makes four values but a single undo
    // step.
    QCOMPARE(m_bench->UndoCount(), undo + 1);
    for (qint64 bc : {wall, farfield}) {
        QCOMPARE(Wing()->GetBCType(bc), qint64(0));
        QCOMPARE(Wing()->GetBCSubType(bc), qint64(0));
        // The drawing holds a type of its own and has to follow the zone's record.
        QCOMPARE(Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, bc).value(0)->GetBCType(), 0);
    }
    QVERIFY(!Combo("m_pIsForceCB")->isHidden());
    QCOMPARE(BCDockComboTexts(Combo("m_pSubTypeCB")), (QStringList{"Impermeable", "No Slip", "Default"}));

    // One undo takes type and sub-type back together.
    m_bench->Simulation()->Undo();
    QCOMPARE(m_bench->Item<CZone>(wing)->GetBCType(farfield), qint64(1));
    // Back to -1: undo removes the sub-type the change of type had brought along, not only the
    // type.
    QCOMPARE(m_bench->Item<CZone>(wing)->GetBCSubType(farfield), qint64(-1));
}

void TestBCDataDock::multipleTexts_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("shown");

    QTest::newRow("muT") << "MuT" << "m_pMuTE" << 1.0 << 2.0 << "-Multiple";
    QTest::newRow("pressure") << "Pressure" << "m_pPE" << 1.0 << 2.0 << "-Multiple-";
    // 999999 equals the default, so the first BC has no tolerance. One unset and one set value
    // count as different, whichever comes first.
    QTest::newRow("missing before set") << "SurfaceAngleTolerance" << "m_pSurfaceAngleTolE" << 999999.0 << 5.0
                                        << "-Multiple-";
    QTest::newRow("equal") << "Temperature" << "m_pTE" << 300.5 << 300.5 << "300.5";
    // The field shows six significant digits, so 1.23456789 appears as 1.23457, although both BCs
    // hold the full number.
    QTest::newRow("six digits") << "Vx" << "m_pUE" << 1.23456789 << 1.23456789 << "1.23457";
}

void TestBCDataDock::multipleTexts()
{
    QFETCH(QString, parameter);
    QFETCH(QString, field);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QString, shown);
    const qint64 a = AddBC(Wing(), 0, 0);
    const qint64 b = AddBC(Wing(), 2, 0);
    Wing()->SetDouble(BCDockParameter(a, parameter), first, 999999.0);
    Wing()->SetDouble(BCDockParameter(b, parameter), second, 999999.0);
    // Turned on before opening, because the surface angle tolerance belongs to the rows this
    // switch shows.
    SetAdvanced(true, true, true);
    QVERIFY(Open({{m_bench->Items().wing, a}, {m_bench->Items().wing, b}}));
    QCOMPARE(Edit(field.toLatin1().constData())->text(), shown);
}

void TestBCDataDock::symmetryDisablesFlow()
{
    const qint64 bc = AddBC(Wing(), 0, 2);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    // Type 2 is Symmetry, which takes no flow values, so the whole page is off until the type
    // changes.
    QVERIFY(!Find<QWidget>("m_pFlowConditionPage")->isEnabled());
    Combo("m_pTypeCB")->setCurrentIndex(1);
    QVERIFY(Find<QWidget>("m_pFlowConditionPage")->isEnabled());
    // The -1 from AddBC has become 0: a new type brings its first sub-type with it.
    QCOMPARE(Wing()->GetBCSubType(bc), qint64(0));
}

// ---------------------------------------------------------------- ranges

void TestBCDataDock::ranges()
{
    // The zone is resized before the BCs are added, so that they cover the whole of the new faces.
    Wing()->SetDimensions(IVector3D(65, 33, 17));
    const qint64 kmin = AddBC(Wing(), 4, 0);
    const qint64 imax = AddBC(Wing(), 1, 0);
    QVERIFY(Open({{m_bench->Items().wing, kmin}}));
    QCOMPARE(Find<QLabel>("m_pDimensionE")->text(), QStringLiteral("65 x 33 x 17"));
    QCOMPARE(Find<QLabel>("m_pMDirectionT")->text(), QStringLiteral("I [65]"));
    QCOMPARE(Find<QLabel>("m_pNDirectionT")->text(), QStringLiteral("J [33]"));
    QCOMPARE(Find<QSpinBox>("m_pMDirectionEndE")->value(), 65);
    QCOMPARE(Find<QSpinBox>("m_pMDirectionEndE")->maximum(), 65);
    // Handle 0 is the start of the range and handle 1 its end.
    QCOMPARE(Find<CRangeSlider>("m_pNDirectionSlider")->GetHandleValue(1), 33.0);
    QVERIFY(Find<QGroupBox>("m_pClippingBox")->isEnabled());

    QVERIFY(Open({{m_bench->Items().wing, imax}}));
    QCOMPARE(Find<QLabel>("m_pMDirectionT")->text(), QStringLiteral("J [33]"));
    QCOMPARE(Find<QLabel>("m_pNDirectionT")->text(), QStringLiteral("K [17]"));

    // The spin box narrows its partner's range.
    const int undo = m_bench->UndoCount();
    Find<QSpinBox>("m_pMDirectionStartE")->setValue(10);
    QCOMPARE(Wing()->GetBCStart(imax), IVector3D(1, 10, 1));
    // The end can no longer go below 10, which keeps the start from passing the end. The slider
    // follows the spin box without a step of its own.
    QCOMPARE(Find<QSpinBox>("m_pMDirectionEndE")->minimum(), 10);
    QCOMPARE(Find<CRangeSlider>("m_pMDirectionSlider")->GetHandleValue(0), 10.0);
    QCOMPARE(m_bench->UndoCount(), undo + 1);
    Find<QSpinBox>("m_pNDirectionEndE")->setValue(12);
    // The second direction is K: only the last component of the end changes, from 17 to 12.
    QCOMPARE(Wing()->GetBCEnd(imax), IVector3D(65, 33, 12));
    QCOMPARE(Find<QSpinBox>("m_pNDirectionStartE")->maximum(), 12);
}

void TestBCDataDock::faceChanges_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("mLabel");
    QTest::addColumn<QString>("nLabel");
    QTest::addColumn<int>("mStart");

    // The same direction keeps the widgets as they were.
    QTest::newRow("Imin to Imax") << 1 << "J [4]" << "K [2]" << 2;
    QTest::newRow("Imin to Jmin") << 2 << "K [2]" << "I [3]" << 1;
}

void TestBCDataDock::faceChanges()
{
    QFETCH(int, face);
    QFETCH(QString, mLabel);
    QFETCH(QString, nLabel);
    QFETCH(int, mStart);
    const qint64 bc = AddBC(Wing(), 0, 0);
    // J starts at 2 and not at 1, so a range that was kept can be told from one that was reset.
    Wing()->SetBCRange(bc, IVector3D(1, 2, 1), IVector3D(3, 4, 2));
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Find<QSpinBox>("m_pMDirectionStartE")->value(), 2);
    const int undo = m_bench->UndoCount();
    Combo("m_pFaceCB")->setCurrentIndex(face);
    QCOMPARE(Wing()->GetBCFaceIndex(bc), qint64(face));
    // The drawing has its own face number, which must change together with the zone's.
    QCOMPARE(Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, bc).value(0)->GetFaceNumber(), qint64(face));
    QCOMPARE(m_bench->UndoCount(), undo + 1);
    QCOMPARE(Find<QLabel>("m_pMDirectionT")->text(), mLabel);
    QCOMPARE(Find<QLabel>("m_pNDirectionT")->text(), nLabel);
    QCOMPARE(Find<QSpinBox>("m_pMDirectionStartE")->value(), mStart);
}

void TestBCDataDock::sliderStoresWholeNumbers()
{
    Wing()->SetDimensions(IVector3D(65, 33, 17));
    const qint64 bc = AddBC(Wing(), 4, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    auto *slider = Find<CRangeSlider>("m_pMDirectionSlider");
    QVERIFY(slider->HasIntegerValues());
    QVERIFY(slider->IsFixedRange());
    QVERIFY(!slider->IsInverted());
    // Emitted directly with a fraction a handle can pass through. 3.7 is stored as 3, which shows
    // that the fraction is cut off and not rounded; 20.2 below gives 20 either way.
    emit slider->MinValueChanged(3.7);
    QCOMPARE(Wing()->GetBCStart(bc), IVector3D(3, 1, 1));
    emit Find<CRangeSlider>("m_pNDirectionSlider")->MaxValueChanged(20.2);
    QCOMPARE(Wing()->GetBCEnd(bc), IVector3D(65, 20, 17));
}

void TestBCDataDock::severalBCsKeepFaceAndRange()
{
    // Two zones and two faces, Imin and Jmax, so no face, range or zone size holds for both.
    const qint64 a = AddBC(Wing(), 0, 0);
    const qint64 b = AddBC(Flap(), 3, 0);
    Wing()->SetBCPriority(a, 4);
    QVERIFY(Open({{m_bench->Items().wing, a}, {m_bench->Items().flap, b}}));
    // The face of neither is claimed for both.
    QCOMPARE(Combo("m_pFaceCB")->currentIndex(), -1);
    QVERIFY(!Combo("m_pFaceCB")->isEnabled());
    QVERIFY(!Find<QSpinBox>("m_pPriorityE")->isEnabled());
    QVERIFY(!Find<QGroupBox>("m_pClippingBox")->isEnabled());
    QCOMPARE(Find<QLabel>("m_pDimensionE")->text(), QString());
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: <a href='show'>Multiple Selection</a>"));

    // What reaches the handlers anyway writes nothing.
    const QByteArray before = m_bench->SavedBytes();
    // A disabled combo can still be changed by code and still emits its signal, so the handlers
    // have to refuse several BCs themselves; the disabled state alone would not protect the zones.
    Combo("m_pFaceCB")->setCurrentIndex(5);
    Find<QSpinBox>("m_pPriorityE")->setValue(9);
    QTest::keyClick(Find<QSpinBox>("m_pMDirectionStartE"), Qt::Key_Up);
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// ---------------------------------------------------------------- parameters

void TestBCDataDock::parameterEdits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("steps");

    QTest::newRow("number") << "101325" << 101325.0 << 1;
    // Refused text leaves the stored 5 and adds no undo step, and so does the infinity in the next
    // row.
    QTest::newRow("letters") << "abc" << 5.0 << 0;
    QTest::newRow("infinity") << "inf" << 5.0 << 0;
    // Both BCs already hold 5, so finishing the edit with the same number is no change.
    QTest::newRow("common value again") << "5" << 5.0 << 0;
    // An empty field means unset and is a real edit, so it counts as one step.
    QTest::newRow("cleared") << "" << 999999.0 << 1;
}

void TestBCDataDock::parameterEdits()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(int, steps);
    const qint64 a = AddBC(Wing(), 0, 0);
    const qint64 b = AddBC(Flap(), 0, 0);
    // Both BCs start with the same pressure, so the field shows 5 and not the text for several
    // values.
    Wing()->SetDouble(BCDockParameter(a, QStringLiteral("Pressure")), 5.0, 999999.0);
    Flap()->SetDouble(BCDockParameter(b, QStringLiteral("Pressure")), 5.0, 999999.0);
    QVERIFY(Open({{m_bench->Items().wing, a}, {m_bench->Items().flap, b}}));
    QCOMPARE(Edit("m_pPE")->text(), QStringLiteral("5"));
    BCDockType(Edit("m_pPE"), typed);
    QCOMPARE(Wing()->GetDouble(BCDockParameter(a, QStringLiteral("Pressure")), 999999.0), stored);
    QCOMPARE(Flap()->GetDouble(BCDockParameter(b, QStringLiteral("Pressure")), 999999.0), stored);
    // One step at most, although the edit goes into two zones.
    QCOMPARE(m_bench->UndoCount(), steps);
    // Cleared, the key is gone, not stored as the unset value.
    QCOMPARE(Wing()->GetDoubleKeys(QStringLiteral("BC.%1.Parameter").arg(a)).isEmpty(), stored == 999999.0);
}

void TestBCDataDock::thermalRadios()
{
    const qint64 bc = AddBC(Wing(), 0, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QTest::mouseClick(Find<QRadioButton>("m_pFRB"), Qt::LeftButton);
    // UseFlux keeps which of the three buttons is chosen: 0 for m_pTRB, 1 for m_pFRB and 2 for
    // m_pERB. Only the chosen button's field is enabled.
    QCOMPARE(Wing()->GetDouble(BCDockParameter(bc, QStringLiteral("UseFlux")), 999999.0), 1.0);
    QVERIFY(Find<QWidget>("m_pFE")->isEnabled());
    QVERIFY(!Find<QWidget>("m_pTE")->isEnabled());
    QTest::mouseClick(Find<QRadioButton>("m_pERB"), Qt::LeftButton);
    QVERIFY(Find<QRadioButton>("m_pERB")->isChecked());
    // Checked on its own because m_pFRB is not auto-exclusive: the dock has to uncheck it when
    // another button of the group is chosen.
    QVERIFY(!Find<QRadioButton>("m_pFRB")->isChecked());
    QVERIFY(!Find<QWidget>("m_pFE")->isEnabled());
    QCOMPARE(Wing()->GetDouble(BCDockParameter(bc, QStringLiteral("UseFlux")), 999999.0), 2.0);
    // A refresh shows what was stored; emissivity is unchecked on the way.
    Wing()->SetDouble(BCDockParameter(bc, QStringLiteral("UseFlux")), 0.0, 999999.0);
    m_dock->RefreshAll();
    QVERIFY(Find<QRadioButton>("m_pTRB")->isChecked());
    QVERIFY(!Find<QRadioButton>("m_pERB")->isChecked());

    // The vibrational pair has a key of its own, UseVibFlux, and leaves the choice above alone.
    QTest::mouseClick(Find<QRadioButton>("m_pVFRB"), Qt::LeftButton);
    QCOMPARE(Wing()->GetDouble(BCDockParameter(bc, QStringLiteral("UseVibFlux")), 999999.0), 1.0);
    QVERIFY(!Find<QWidget>("m_pVTE")->isEnabled());
    QVERIFY(Find<QWidget>("m_pVFE")->isEnabled());
    // One step for each of the three clicks; the value written directly and the refresh add none.
    QCOMPARE(m_bench->UndoCount(), 3);
}

// ---------------------------------------------------------------- components

void TestBCDataDock::components()
{
    qint64 oxygen = -1;
    // With -2 the second component is the dominant one, so row 1 becomes the inert row and O2
    // keeps a fraction.
    const qint64 other = ActivateComponents(-2, &oxygen);
    QVERIFY(oxygen >= 0);
    const qint64 bc = AddBC(Wing(), 0, 0);
    Wing()->SetBool(BCDockKey(bc, QStringLiteral("UseComponents")), true, false);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Components()->rowCount(), 2);
    QCOMPARE(Cell(0, 0), QStringLiteral("O2"));
    // No fraction is stored for this BC, so the 22 is the value the dock falls back to.
    // componentFractions shows the same 22 while the key is still missing.
    QCOMPARE(Cell(0, 1), QStringLiteral("22"));
    QCOMPARE(Cell(1, 0), GetZultComponents().at(int(other)));
    QCOMPARE(Cell(1, 1), QStringLiteral("Inert"));
    QCOMPARE(Components()->item(1, 0)->background().color(), QColor(Qt::lightGray));
    // The inert component has no fraction to enter, so its cell is grey and locked, while the O2
    // cell next to it can be edited.
    QVERIFY(!(Components()->item(1, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(Components()->item(0, 1)->flags() & Qt::ItemIsEditable);
    QVERIFY(Components()->isEnabled());

    // A further component without a fraction, dominant 0 (not active).
    CSolver &solver = m_bench->Simulation()->GetSolver();
    // Picks an id that is neither O2 nor the second component: 5, or 6 when O2 itself is 5. Either
    // way three different ids are active.
    const qint64 third = oxygen == 5 ? 6 : 5;
    solver.SetComponentActive(third, true);
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), 0, 0);
    m_dock->RefreshComponentsTable();
    QCOMPARE(Components()->rowCount(), 3);
    // No active component has the dominant id 0, so the first row takes the inert part and no
    // longer shows 22.
    QCOMPARE(Cell(0, 1), QStringLiteral("Inert"));
    // A component without a known fraction shows this small number and not zero, in line with
    // componentFractions, where zero is refused.
    QCOMPARE(Cell(2, 1), QStringLiteral("1e-05"));
    QCOMPARE(m_bench->UndoCount(), 0);

    // Unchecked, the table and the reset button go off in one step.
    QTest::mouseClick(Find<QCheckBox>("m_pUseComponentsCB"), Qt::LeftButton);
    QVERIFY(!Wing()->GetBool(BCDockKey(bc, QStringLiteral("UseComponents")), false));
    QVERIFY(!Components()->isEnabled());
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestBCDataDock::componentFractions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    // Refused input leaves the key unset and the cell goes back to 22. Accepted are numbers above
    // 0 and up to 100, with 100 itself included.
    QTest::newRow("zero refused") << "0" << 999999.0 << "22";
    QTest::newRow("above 100 refused") << "150" << 999999.0 << "22";
    QTest::newRow("letters refused") << "x" << 999999.0 << "22";
    QTest::newRow("100 accepted") << "100" << 100.0 << "100";
    QTest::newRow("fraction accepted") << "0.5" << 0.5 << "0.5";
}

void TestBCDataDock::componentFractions()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    qint64 oxygen = -1;
    ActivateComponents(-2, &oxygen);
    const qint64 bc = AddBC(Wing(), 0, 0);
    Wing()->SetBool(BCDockKey(bc, QStringLiteral("UseComponents")), true, false);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    // Changing the item's text makes the table report a changed cell, as it does when a user
    // finishes editing one.
    Components()->item(0, 1)->setText(typed);
    QCOMPARE(Wing()->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(bc).arg(oxygen), 999999.0), stored);
    QCOMPARE(Cell(0, 1), shown);
    QCOMPARE(m_bench->UndoCount(), stored == 999999.0 ? 0 : 1);
}

void TestBCDataDock::unknownComponentId()
{
    // Five past the end of the species list, so the id has no name there and the table has to show
    // the number.
    const qint64 beyond = GetZultComponents().size() + 5;
    CSolver &solver = m_bench->Simulation()->GetSolver();
    ClearActiveComponents();
    solver.SetComponentActive(0, true);
    solver.SetComponentActive(beyond, true);
    // One more than the unknown id and not active itself, so the dominant component is not found
    // among the rows.
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), beyond + 1, 0);
    const qint64 bc = AddBC(Wing(), 0, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Components()->rowCount(), 2);
    QCOMPARE(Cell(1, 0), QString::number(beyond));
    QCOMPARE(Cell(1, 1), QStringLiteral("1e-05"));
    // An unknown component is locked although it is not the inert one.
    QVERIFY(!(Components()->item(1, 1)->flags() & Qt::ItemIsEditable));
    // The dominant id is no active one: row 0 is the inert one.
    QCOMPARE(Cell(0, 1), QStringLiteral("Inert"));
}

void TestBCDataDock::resetFractions_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reset");

    QTest::newRow("no") << int(PromptButton_No) << false;
    QTest::newRow("yes") << int(PromptButton_Yes) << true;
}

void TestBCDataDock::resetFractions()
{
    QFETCH(int, answer);
    QFETCH(bool, reset);
    qint64 oxygen = -1;
    const qint64 other = ActivateComponents(-2, &oxygen);
    const qint64 bc = AddBC(Wing(), 0, 0);
    Wing()->SetBool(BCDockKey(bc, QStringLiteral("UseComponents")), true, false);
    // 40 differs from the 22 a reset gives, so both answers have a visible result.
    Wing()->SetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(bc).arg(oxygen), 40.0, 999999.0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Cell(0, 1), QStringLiteral("40"));
    const QByteArray before = m_bench->SavedBytes();
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    m_bench->Prompts().QueueButton(PromptButton_e(answer));
    QTest::mouseClick(Find<QPushButton>("m_pResetComponentsB"), Qt::LeftButton);
    const auto &asked = m_bench->Prompts().Transcript();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last().title, QStringLiteral("Reset Fractions"));
    QCOMPARE(asked.last().text, QStringLiteral("Would you like to reset the components' fraction to be as free-stream?"));
    if (!reset) {
        // After a No the whole saved simulation is compared, so a write to some other key would
        // show too.
        QCOMPARE(m_bench->SavedBytes(), before);
        QCOMPARE(m_bench->UndoCount(), 0);
        return;
    }
    QCOMPARE(Wing()->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(bc).arg(oxygen), 0.0), 22.0);
    // The inert component gets a stored fraction as well, although its cell shows "Inert". Both
    // values go into one undo step.
    QCOMPARE(Wing()->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(bc).arg(other), 0.0), 1e-05);
    QCOMPARE(Cell(0, 1), QStringLiteral("22"));
    QCOMPARE(m_bench->UndoCount(), 1);
}

// ---------------------------------------------------------------- solver page

void TestBCDataDock::logiZone()
{
    // The button for the zone shows with AutoLogi on and AutoForce off. advancedRows has the two
    // the other way round and finds it hidden.
    SetAdvanced(true, false, true);
    const qint64 bc = AddBC(Wing(), 0, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    auto *button = Find<QPushButton>("m_pLogiZoneB");
    QVERIFY(!button->isHidden());
    QCOMPARE(button->text(), QStringLiteral("None"));

    // Only queues the answer, so it is called before each click. A row the table does not have
    // cancels the dialog, which then shows up as a value that did not change.
    const auto choose = [this](int row) {
        m_bench->Runner().QueueDialog([row](QDialog &dialog) {
            auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
            if (!table || row >= table->rowCount())
                return int(QDialog::Rejected);
            table->selectRow(row);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
            return dialog.result();
        });
    };
    // Rows: "No Display", then the zones in item order (Wing, Flap).
    choose(2);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_bench->Runner().Transcript().last(), QStringLiteral("dialog: Choose preffered logi zone"));
    const QString key = BCDockParameter(bc, QStringLiteral("LogiInterpZone"));
    // The zone id is stored as a double, like the other BC parameters, hence the cast.
    QCOMPARE(Wing()->GetDouble(key, 999999.0), double(m_bench->Items().flap));
    QCOMPARE(button->text(), QStringLiteral("Flap"));
    QCOMPARE(m_dock->GetLogiZoneId(), m_bench->Items().flap);

    // Deleting the zone's drawing shows "None" and keeps what was stored.
    ISelectable *flap = Flap()->GetSelectable(CKelvoDocksBench::kFirstViewer);
    QVERIFY(flap);
    // Calls the slot directly: only the drawing is reported as deleted, the zone itself is still
    // there.
    m_dock->SlotSelectableDeleted(flap);
    QCOMPARE(button->text(), QStringLiteral("None"));
    QCOMPARE(m_dock->GetLogiZoneId(), qint64(-1));
    QCOMPARE(Wing()->GetDouble(key, 999999.0), double(m_bench->Items().flap));

    // "No Display" stores -1, not the unset value.
    choose(0);
    QTest::mouseClick(button, Qt::LeftButton);
    // -1 is a choice the user made and is kept as a value. Reading 999999 here would mean that the
    // key had been removed.
    QCOMPARE(Wing()->GetDouble(key, 999999.0), -1.0);
    QCOMPARE(button->text(), QStringLiteral("None"));
    m_dock->RefreshAll();
    QCOMPARE(button->text(), QStringLiteral("None"));
    // One step for choosing Flap and one for "No Display"; the deleted drawing and the refresh
    // count for nothing.
    QCOMPARE(m_bench->UndoCount(), 2);

    // Cancelled: nothing.
    m_bench->Runner().QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestBCDataDock::wallFunctionWithoutChoice()
{
    const qint64 bc = AddBC(Wing(), 0, 0);
    // The stored number is not the position in the combo: 3 is shown as Nichols, which is the
    // third entry, at position 2.
    Wing()->SetInt64(BCDockKey(bc, QStringLiteral("WallFunc")), 3, 2);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Combo("m_pWallFunctionCB")->currentText(), QStringLiteral("Nichols"));
    Combo("m_pWallFunctionCB")->setCurrentIndex(1);
    QCOMPARE(Wing()->GetInt64(BCDockKey(bc, QStringLiteral("WallFunc")), -5), qint64(1));
    // No choice stands for the default, which removes the key.
    Combo("m_pWallFunctionCB")->setCurrentIndex(-1);
    // -5 is a default the test brings along and never stores, so getting it back proves that the
    // key is gone.
    QCOMPARE(Wing()->GetInt64(BCDockKey(bc, QStringLiteral("WallFunc")), -5), qint64(-5));
    QCOMPARE(m_bench->UndoCount(), 2);
    // The same index again still brackets an edit, without an entry.
    Combo("m_pIsDistanceCB")->setCurrentIndex(2);
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestBCDataDock::advancedRows()
{
    const qint64 bc = AddBC(Wing(), 0, 0);
    // Starts with the switch off, so the rows are hidden although the BC is a wall.
    SetAdvanced(false, true, false);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QVERIFY(Edit("m_pSurfaceAngleTolE")->isHidden());
    QVERIFY(Combo("m_pSurfacePriorityCB")->isHidden());
    const QByteArray before = m_bench->SavedBytes();
    // Turns the switch on through its button, which has to show the rows at once, without the BC
    // being opened again.
    QTest::mouseClick(Find<QPushButton>("m_pAdvanceBCCB"), Qt::LeftButton);
    QVERIFY(!Edit("m_pSurfaceAngleTolE")->isHidden());
    QVERIFY(!Combo("m_pSurfacePriorityCB")->isHidden());
    QVERIFY(Find<QPushButton>("m_pLogiZoneB")->isHidden());
    // Stored with the simulation, never an undo step.
    QVERIFY(IsAdvanceButtonOn(*m_bench->Simulation(), AdvanceButton_BoundaryCondition));
    // The switch is part of what is saved, so the bytes change although the undo count does not.
    QVERIFY(m_bench->SavedBytes() != before);
    QCOMPARE(m_bench->UndoCount(), 0);
    // A Farfield hides them whatever the switch says.
    Combo("m_pTypeCB")->setCurrentIndex(1);
    // The switch is still on here; the type alone hides the rows.
    QVERIFY(Edit("m_pSurfaceAngleTolE")->isHidden());
    QVERIFY(Combo("m_pWallFunctionCB")->isHidden());
}

// ---------------------------------------------------------------- look

void TestBCDataDock::transparency()
{
    const qint64 bc = m_bench->Items().bc;
    CKelvoBCSelectable *selectable = Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, bc).value(0);
    QVERIFY(selectable);
    QVERIFY(!selectable->GetDrawables(false).isEmpty());
    // The drawing holds opacity and the dock shows transparency, so 25 percent alpha appears as
    // 75.
    selectable->SetAlphaPercent(25, false);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    auto *slider = Find<QSlider>("m_pTransparencySlider");
    QCOMPARE(slider->value(), 75);
    QCOMPARE(Find<QSpinBox>("m_pTransparencySpinBox")->value(), 75);

    const QByteArray before = m_bench->SavedBytes();
    // While the slider is held, only the spin box follows and the drawing keeps its 0.25. Letting
    // go applies the value: 40 percent transparency gives an alpha of 0.6.
    slider->setSliderDown(true);
    slider->setValue(40);
    QCOMPARE(Find<QSpinBox>("m_pTransparencySpinBox")->value(), 40);
    QCOMPARE(selectable->GetDrawables(false).first()->GetAlphaValue(), 0.25);
    slider->setSliderDown(false);
    QCOMPARE(selectable->GetDrawables(false).first()->GetAlphaValue(), 0.6);
    // The spin box has no held state and applies at once: 10 percent gives 0.9.
    Find<QSpinBox>("m_pTransparencySpinBox")->setValue(10);
    QCOMPARE(selectable->GetDrawables(false).first()->GetAlphaValue(), 0.9);
    // The other viewer's drawing is not this dock's.
    QCOMPARE(Wing()->GetBCSelectables(CKelvoDocksBench::kSecondViewer, bc).value(0)->GetDrawables(false).first()
                 ->GetAlphaValue(),
             1.0);
    QCOMPARE(m_bench->UndoCount(), 0);
    // Transparency belongs to the view: it is neither saved with the simulation nor undone.
    QCOMPARE(m_bench->SavedBytes(), before);
}

void TestBCDataDock::colormap()
{
    const qint64 bc = m_bench->Items().bc;
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QString title;
    m_bench->Runner().QueueDialog([&title](QDialog &dialog) {
        // The class name comes from the meta object, so the test knows which dialog opened without
        // including its header.
        title = dialog.metaObject()->className();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>("m_pColormapB"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("CColormapDialog"));
    // No step is left over, so the dialog was run once through the scripted runner.
    QCOMPARE(m_bench->Runner().PendingSteps(), 0);
    // The BC's drawing became the selection the dialog edits.
    const auto selected = CSelectableManager::Instance()->GetSelectedSelectables(
        CKelvoDocksBench::kFirstViewer, m_bench->SimulationId(), CZone::kBCType);
    QCOMPARE(selected.size(), 1);
    QVERIFY(!Find<QPushButton>("m_pColormapB")->icon().isNull());

    // Without a runner (batch) the dialog is refused at once.
    const CDialogRunnerScope none(nullptr);
    QTest::mouseClick(Find<QPushButton>("m_pColormapB"), Qt::LeftButton);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// ---------------------------------------------------------------- simulations

void TestBCDataDock::resultsOnly()
{
    // Mode 2 makes this a simulation with results only: what describes the BC's type and range is
    // locked, while the look and the flow values stay in reach.
    m_bench->Simulation()->SetMode(2);
    const qint64 bc = AddBC(Wing(), 0, 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QVERIFY(Find<QWidget>("m_pFlowConditionPage")->isEnabled());
    for (const char *name : {"m_pTypeCB", "m_pFaceCB", "m_pSubTypeCB", "m_pIsForceCB", "m_pWallFunctionCB",
                             "m_pClippingBox"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
    QVERIFY(Find<QWidget>("m_pPriorityE")->isHidden());
    QVERIFY(Find<QWidget>("m_pAdvanceBCCB")->isEnabled());
    QVERIFY(Find<QWidget>("m_pTransparencySlider")->isEnabled());
    // Flow values stay editable.
    BCDockType(Edit("m_pPE"), QStringLiteral("7"));
    QCOMPARE(Wing()->GetDouble(BCDockParameter(bc, QStringLiteral("Pressure")), 0.0), 7.0);
}

void TestBCDataDock::anotherModuleCloses()
{
    QVERIFY(Open({{m_bench->Items().wing, m_bench->Items().bc}}));
    auto *foreign = new CTestKelvoSimulation;
    // The module id is what makes this simulation foreign to the dock, although its class is the
    // one used for Kelvo tests.
    foreign->SetModuleId(3);
    const qint64 foreignId = m_bench->AddSimulation(foreign, {CKelvoDocksBench::kSecondViewer});
    m_bench->Activate(1, foreignId);
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // -1 means that the dock points at no simulation.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    // Not available: a double-click is ignored.
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{
        Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, m_bench->Items().bc).value(0)});
    QVERIFY(!m_dock->isVisible());
}

void TestBCDataDock::keptSelections()
{
    const qint64 wing = m_bench->Items().wing;
    const qint64 bc = m_bench->Items().bc;
    SKelvoBenchItems second;
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    QVERIFY(Open({{wing, bc}}));

    // A zone beside the BCs: the list is ignored.
    QVector<ISelectable *> mixed{Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, bc).value(0),
                                 Wing()->GetSelectable(CKelvoDocksBench::kFirstViewer)};
    // One selectable of another kind spoils the whole list: the BC in it is not picked out, and
    // the earlier selection stays.
    m_dock->SlotSelectableDoubleClicked(mixed);
    QCOMPARE(m_dock->GetSelection(), (QVector<SBCReference>{{wing, bc}}));

    // A simulation never selected here shows the cleared form.
    m_bench->Activate(1, secondId);
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: Not Selected"));
    // The dock stays open on the second Kelvo simulation, but with nothing selected its widgets
    // are off.
    QVERIFY(!Combo("m_pTypeCB")->isEnabled());
    // Coming back brings the kept selection.
    m_bench->Activate(0, m_bench->SimulationId());
    // The selection is kept per simulation, so activating the first one again restores it without
    // a double-click.
    QCOMPARE(m_dock->GetSimulationId(), m_bench->SimulationId());
    QCOMPARE(m_dock->GetSelection(), (QVector<SBCReference>{{wing, bc}}));
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: [Zone Wing]"));

    // Closing forgets it.
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    QVERIFY(!m_dock->isVisible());
    // Hiding through the close button also drops the kept selection, so a later activation would
    // have nothing to bring back.
    QVERIFY(m_dock->GetKeptSelection(m_bench->SimulationId()).isEmpty());
}

void TestBCDataDock::doubleClickInTheView()
{
    // The user's selection in the view, then a double-click on one of them:
    // the window hands it to the dock, which takes every selected BC.
    const qint64 wing = m_bench->Items().wing;
    const qint64 second = AddBC(Wing(), 1, 1);
    CSelectableManager *manager = CSelectableManager::Instance();
    const qint64 simulationId = m_bench->SimulationId();
    ISelectable *first = Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, m_bench->Items().bc).value(0);
    ISelectable *other = Wing()->GetBCSelectables(CKelvoDocksBench::kFirstViewer, second).value(0);
    QVERIFY(first && other);
    // The selection must be in place before the double-click is reported, because the click names
    // one BC while the dock receives every selected one.
    manager->SetSelected(CKelvoDocksBench::kFirstViewer, simulationId, {first, other});
    other->NotifyDoubleClicked();
    QVERIFY(m_dock->isVisible());
    QCOMPARE(m_dock->GetSelection().size(), 2);
    // Tested with contains, as the order in which the manager hands over the BCs is left open.
    QVERIFY(m_dock->GetSelection().contains(SBCReference{wing, second}));
    QCOMPARE(m_dock->GetViewerId(), CKelvoDocksBench::kFirstViewer);
}

void TestBCDataDock::sameSelectionAgain()
{
    qint64 oxygen = -1;
    ActivateComponents(-2, &oxygen);
    const qint64 bc = m_bench->Items().bc;
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    // Written behind the dock's back. These two values show which part of the form is read again
    // when the same list comes once more.
    Wing()->SetDouble(BCDockParameter(bc, QStringLiteral("Pressure")), 8.0, 999999.0);
    Wing()->SetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(bc).arg(oxygen), 30.0, 999999.0);
    // The same list: only the component table is read again.
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    QCOMPARE(Cell(0, 1), QStringLiteral("30"));
    // Still empty although the zone holds 8, since the same selection does not refill the fields.
    QCOMPARE(Edit("m_pPE")->text(), QString());
    // Hidden first, to show that the slot refills the form even when the dock is not visible.
    m_dock->hide();
    m_dock->SlotRefreshAll();
    QCOMPARE(Edit("m_pPE")->text(), QStringLiteral("8"));
}

void TestBCDataDock::deletedBCs()
{
    const qint64 wing = m_bench->Items().wing;
    const qint64 a = m_bench->Items().bc;
    const qint64 b = AddBC(Wing(), 1, 1);
    QVERIFY(Open({{wing, a}, {wing, b}}));
    // The dock learns of the removal by itself and keeps the BC that is left, so its selection
    // never names one that is gone.
    Wing()->RemoveBC(b);
    QCOMPARE(m_dock->GetSelection(), (QVector<SBCReference>{{wing, a}}));
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: [Zone Wing]"));
    Wing()->RemoveBC(a);
    QVERIFY(m_dock->GetSelection().isEmpty());
    // With the last BC removed the dock lets go of the simulation too and shows the cleared form.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: Not Selected"));
}

// ---------------------------------------------------------------- no writes

void TestBCDataDock::refreshWritesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");

    // Differing values: combos without a choice must not write a default.
    QTest::newRow("wall functions differ") << "WallFunc" << qint64(3) << qint64(0);
    QTest::newRow("distance differs") << "IsDistance" << qint64(0) << qint64(1);
    QTest::newRow("sub-types differ") << "BCSubType" << qint64(1) << qint64(2);
    QTest::newRow("same sub-type") << "BCSubType" << qint64(1) << qint64(1);
    QTest::newRow("priorities") << "Priority" << qint64(7) << qint64(0);
    // Far more than the 3 points the wing has along I. A spin box has to limit what it shows, and
    // the limited value must not go back into the zone.
    QTest::newRow("range past the zone") << "IEnd" << qint64(99) << qint64(2);
}

void TestBCDataDock::refreshWritesNothing()
{
    QFETCH(QString, key);
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    const qint64 a = AddBC(Wing(), 0, 0);
    const qint64 b = AddBC(Flap(), 0, 0);
    // The default is -99, which no row uses, so each value is really stored, even one equal to the
    // dock's own default.
    Wing()->SetInt64(BCDockKey(a, key), first, -99);
    Flap()->SetInt64(BCDockKey(b, key), second, -99);
    Wing()->SetDouble(BCDockParameter(a, QStringLiteral("SurfacePriority")), 2.0, 999999.0);
    SetAdvanced(true, true, true);
    const QByteArray before = m_bench->SavedBytes();
    // Several BCs, one BC, a full refresh and the two in the other order: each fills the widgets
    // in a different way, and none of it may reach the handlers as an edit.
    QVERIFY(Open({{m_bench->Items().wing, a}, {m_bench->Items().flap, b}}));
    QVERIFY(Open({{m_bench->Items().wing, a}}));
    m_dock->RefreshAll();
    QVERIFY(Open({{m_bench->Items().flap, b}, {m_bench->Items().wing, a}}));
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    // The flag has to be down again after the last refill, or the dock would ignore the user's
    // next edit.
    QVERIFY(!m_dock->IsFormRefreshing());
}

void TestBCDataDock::clearedFormWritesNothing()
{
    QVERIFY(Open({{m_bench->Items().wing, m_bench->Items().bc}}));
    m_bench->Activate(1, m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer));
    // The cleared form leaves the refresh flag raised, and this is what turns away the changes
    // below.
    QVERIFY(m_dock->IsFormRefreshing());
    const QByteArray before = m_bench->SavedBytes();
    Combo("m_pTypeCB")->setCurrentIndex(3);
    Combo("m_pIsDistanceCB")->setCurrentIndex(0);
    // Goes past the widgets and calls the setter itself, which must refuse as well.
    m_dock->SetBCParameter(QStringLiteral("Pressure"), QStringLiteral("3"));
    QCOMPARE(m_bench->SavedBytes(), before);
}

void TestBCDataDock::titleEscapesNames()
{
    Wing()->SetNamePart(QStringLiteral("<b>A&B</b>"), 0);
    QVERIFY(Open({{m_bench->Items().wing, m_bench->Items().bc}}));
    // The title is rich text, so a zone name with markup would otherwise be drawn as markup. Each
    // special character is replaced: < becomes &lt; and & becomes &amp;.
    QCOMPARE(m_dock->TitleLabel()->text(), QStringLiteral("Boundary: [Zone &lt;b&gt;A&amp;B&lt;/b&gt;]"));
}

void TestBCDataDock::selectedItems()
{
    const qint64 wing = m_bench->Items().wing;
    const qint64 b = AddBC(Wing(), 1, 1);
    const qint64 c = AddBC(Flap(), 1, 1);
    QVERIFY(Open({{wing, m_bench->Items().bc}, {wing, b}, {m_bench->Items().flap, c}}));
    // Stands for a click on the link that the title shows for several BCs.
    emit m_dock->TitleLabel()->linkActivated(QStringLiteral("show"));
    const auto &asked = m_bench->Prompts().Transcript();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last().title, QStringLiteral("Selected Items"));
    // One line for each BC, in the order of the selection, so Wing appears twice and is not merged
    // into one line.
    QCOMPARE(asked.last().text, QStringLiteral("Selected Boundary Conditions:\nWing\nWing\nFlap"));
}

void TestBCDataDock::linkedZonesFollow()
{
    // A copy of the wing on the same block, linked with it.
    CKelvoSimulation *simulation = m_bench->Simulation();
    CZone *copy = KelvoFixture::AddGridZone(*simulation, QStringLiteral("Copy"), IVector3D(3, 4, 2),
                                            Wing()->GetGridAbsoluteFileName(), 0);
    QVERIFY(copy);
    Wing()->ResolveGrid();
    copy->ResolveGrid();
    copy->CreateSelectables(-1);
    // Takes the wing's BCs over with their ids. The shared id is how an edit finds its counterpart
    // in the copy, and the check further down makes sure that it exists.
    QVERIFY(copy->LoadExtraData(Wing()));
    Wing()->SetLinked(true);
    copy->SetLinked(true);
    // The signatures must be equal, and not just both empty, or the test would not show that the
    // two zones have the same shape.
    QVERIFY(!Wing()->GetShapeSignature().isEmpty());
    QCOMPARE(copy->GetShapeSignature(), Wing()->GetShapeSignature());
    const qint64 bc = m_bench->Items().bc;
    QVERIFY(copy->FindBCIndex(bc) >= 0);
    QVERIFY(Open({{m_bench->Items().wing, bc}}));
    BCDockType(Edit("m_pPE"), QStringLiteral("280"));
    // The copy is not selected in the dock and gets the value only through the link.
    QCOMPARE(copy->GetDouble(BCDockParameter(bc, QStringLiteral("Pressure")), 0.0), 280.0);
    QCOMPARE(Wing()->GetDouble(BCDockParameter(bc, QStringLiteral("Pressure")), 0.0), 280.0);
    // A BC only the wing has leaves the copy as it was.
    const qint64 own = AddBC(Wing(), 1, 0);
    QVERIFY(Open({{m_bench->Items().wing, own}}));
    BCDockType(Edit("m_pUE"), QStringLiteral("3"));
    QCOMPARE(Wing()->GetDouble(BCDockParameter(own, QStringLiteral("Vx")), 0.0), 3.0);
    // The new BC was not added to the copy, so the edit has no counterpart there and must not
    // create one.
    QVERIFY(copy->FindBCIndex(own) < 0);
    // Two edits, two steps: the change in the linked copy belongs to the step of the first edit.
    QCOMPARE(m_bench->UndoCount(), 2);
}

QTEST_MAIN(TestBCDataDock)
#include "tst_bcdatadock.moc"
