// The formation dock in the real main window on the Kelvo docks bench: the
// form, two formations at once, reference values shown, typed and picked
// through the window, motion stages addressed by position, items dropped in
// and chosen in the check list (children the list never offers survive
// OK), re-entrant refreshes, and refreshes that write nothing.

#include "containerdockfixture.h"

#include "modules/kelvo/docks/formationdatadock.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>

namespace
{
const QString kFormationDockArea = QStringLiteral("1D.RefArea");
const QString kFormationDockLength = QStringLiteral("1D.RefLength");
// Stands for no value: the dock shows this triple as an empty field. The tests also pass it as the
// fallback when they read a key, so a missing key and a stored unset triple read alike;
// FormationDockHoldsVector tells the two apart.
const DVector3D kFormationDockUnset(999999.0, 999999.0, 999999.0);

// Reads the key with a fallback that the tests store nowhere; getting the fallback back means the
// key is absent. An item that really held (-5, -5, -5) would count as not holding the key, so test
// data must stay clear of that triple.
bool FormationDockHoldsVector(const CItem &item, const QString &key)
{
    const DVector3D absent(-5.0, -5.0, -5.0);
    return !(item.GetDVector3D(key, absent) == absent);
}
} // namespace

// Each data row runs on a window and dock of its own, made in init and dropped in cleanup, so undo
// counts start from zero and no row sees another's edits. QObject has to stay the first base, as
// moc requires; the fixture is a private second base that supplies the bench, the dock and the
// helpers for opening, typing and finding widgets.
class TestFormationDataDock : public QObject, private CContainerDockFixture<CFormationDataDock>
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAtStart();
    void twoFormationsShareReferenceValues();
    void shownValues_data();
    void shownValues();
    void typedTriples_data();
    void typedTriples();
    void leavingAFieldKeepsTheStoredValue();
    void nameEditRefreshesInsideItsHandler();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();

    void picksThroughTheWindow_data();
    void picksThroughTheWindow();
    void pickWithoutFormationDoesNothing();

    void stages();
    void spansAddressTheStageByPosition();

    void drops_data();
    void drops();
    void modifyItemsInside_data();
    void modifyItemsInside();
    void deleteAndResultsOnly();
    void refreshWritesNothing();

private:
    qint64 AddFormation(const QString &name) const { return AddItem(CKelvoItem::kFormationKind, name); }
    CFormation *Formation(qint64 id) const { return m_bench->Item<CFormation>(id); }

    // Kept as a member because QTemporaryDir deletes its directory when it is destroyed; a local
    // in initTestCase would be gone before the first test ran.
    QTemporaryDir m_settingsDir;
};

void TestFormationDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

// Runs before each data row as well as before each plain test. When the bench cannot be made, the
// row's body is not run, so the tests use m_bench and m_dock without checking them.
void TestFormationDataDock::init()
{
    QVERIFY(MakeBench());
}

void TestFormationDataDock::cleanup()
{
    DropBench();
}

void TestFormationDataDock::formAtStart()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CFormationDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Formation: Not Selected"));
    QCOMPARE(m_dock->GetDockArea(), int(Qt::RightDockWidgetArea));
    QCOMPARE(m_dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *toolBox = Find<QToolBox>("m_pToolBox");
    QCOMPARE(toolBox->count(), 3);
    QCOMPARE(toolBox->currentIndex(), 0);
    QCOMPARE((QStringList{toolBox->itemText(0), toolBox->itemText(1), toolBox->itemText(2)}),
             (QStringList{"Description", "Items", "Motion"}));
    QVERIFY(qobject_cast<CRealLineEdit *>(Find<QLineEdit>("m_pRefAreaE")));
    QVERIFY(qobject_cast<CDVectorLineEdit *>(Find<QLineEdit>("m_pRefLengthE")));
    QVERIFY(qobject_cast<CDVectorLineEdit *>(Find<QLineEdit>("m_pRefPointE")));
    for (const char *name : {"m_pRefAreaE", "m_pRefLengthE", "m_pRefPointE", "m_pSpanStartE", "m_pSpanEndE"}) {
        QCOMPARE(Find<QLineEdit>(name)->placeholderText(), QStringLiteral("Default"));
        QVERIFY2(Find<QLineEdit>(name)->isClearButtonEnabled(), name);
    }
    for (const char *name : {"m_pRefLengthB", "m_pRefPointB"}) {
        QVERIFY(Find<QPushButton>(name)->isFlat());
        QVERIFY(Find<QPushButton>(name)->text().isEmpty());
        QCOMPARE(Find<QPushButton>(name)->maximumSize(), QSize(28, 28));
        QVERIFY2(!Find<QPushButton>(name)->isEnabled(), name);
    }
    QCOMPARE(Find<QLabel>("m_pRefValueT")->font().weight(), 75);
    auto *tabs = Find<QTabWidget>("m_pStageData");
    QCOMPARE(tabs->count(), 5);
    // A single ampersand in a tab text marks a shortcut letter, so the stored text has two and the
    // tab reads Motion & Locks.
    QCOMPARE(tabs->tabText(2), QStringLiteral("Motion && Locks"));
    QCOMPARE(tabs->tabPosition(), QTabWidget::East);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(Find<QGroupBox>("m_pDryRunBox")->title(), QStringLiteral("Dry Run"));
    QVERIFY(Find<QDoubleSpinBox>("m_pTimeStepE"));
    QCOMPARE(Table()->horizontalHeaderItem(0)->text(), QStringLiteral("Items Inside"));
    QVERIFY(Table()->isSortingEnabled());
    QVERIFY(!Table()->isEnabled());
    QCOMPARE(Find<QAction>("actionModify_Items_Inside")->text(), QStringLiteral("Modify Items Inside"));
}

// Gives the two formations different areas, equal lengths and no reference point, one case for
// each way a shared field can look: areas 2 and 3 show -Multiple-, the equal lengths show 1, 2, 3,
// and the point that neither has stays empty.
void TestFormationDataDock::twoFormationsShareReferenceValues()
{
    const qint64 first = m_bench->Items().formation;
    const qint64 second = AddFormation(QStringLiteral("Pair"));
    Formation(first)->SetRefArea(2.0);
    Formation(second)->SetRefArea(3.0);
    Formation(first)->SetRefLength(DVector3D(1, 2, 3));
    Formation(second)->SetRefLength(DVector3D(1, 2, 3));
    // The stage and the child go to the first formation only. With two selected, the table must
    // stay empty and the stage widgets disabled even though one of the two has something to show.
    Formation(first)->AddStage();
    Formation(first)->AddChild(m_bench->Items().wing, false);
    QVERIFY(Open({first, second}));

    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Formation: Multiple Selection"));
    for (const char *name : {"m_pNameE", "m_pPositionE"}) {
        QVERIFY2(Find<QLineEdit>(name)->text().isEmpty(), name);
        QVERIFY2(!Find<QLineEdit>(name)->isEnabled(), name);
    }
    QCOMPARE(Find<QLineEdit>("m_pRefAreaE")->text(), QStringLiteral("-Multiple-"));
    QCOMPARE(Find<QLineEdit>("m_pRefLengthE")->text(), QStringLiteral("1, 2, 3"));
    QVERIFY(Find<QLineEdit>("m_pRefPointE")->text().isEmpty());
    QVERIFY(Find<QLineEdit>("m_pRefAreaE")->isEnabled());
    QCOMPARE(Table()->rowCount(), 0);
    QVERIFY(!Table()->isEnabled());
    for (const char *name : {"m_pStagesT", "m_pStagesE", "m_pStageAddB", "m_pStageRemoveB", "m_pStageData"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);

    // The setters above left no undo step, so the count of 1 belongs to this edit alone: a single
    // step covers the write to both formations.
    Type(Find<QLineEdit>("m_pRefAreaE"), QStringLiteral("4.5"));
    QCOMPARE(Formation(first)->GetRefArea(), 4.5);
    QCOMPARE(Formation(second)->GetRefArea(), 4.5);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestFormationDataDock::shownValues_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<DVector3D>("length");
    QTest::addColumn<QString>("areaText");
    QTest::addColumn<QString>("lengthText");

    QTest::newRow("unset") << 999999.0 << kFormationDockUnset << "" << "";
    QTest::newRow("12.5 and 1, 2, 3") << 12.5 << DVector3D(1, 2, 3) << "12.5" << "1, 2, 3";
    // The area is shown to ten significant digits and each part of a triple to six, with trailing
    // zeros dropped: 1.234567890123 becomes 1.23456789, 0.1234567 becomes 0.123457, and 1e7 has
    // more than six digits before the point, so it turns into 1e+07.
    QTest::newRow("ten digits, six digits") << 1.234567890123 << DVector3D(0.1234567, -2e-9, 1e7) << "1.23456789"
                                            << "0.123457, -2e-09, 1e+07";
}

void TestFormationDataDock::shownValues()
{
    QFETCH(double, area);
    QFETCH(DVector3D, length);
    QFETCH(QString, areaText);
    QFETCH(QString, lengthText);

    Formation(m_bench->Items().formation)->SetRefArea(area);
    Formation(m_bench->Items().formation)->SetRefLength(length);
    QVERIFY(Open({m_bench->Items().formation}));
    QCOMPARE(Find<QLineEdit>("m_pRefAreaE")->text(), areaText);
    QCOMPARE(Find<QLineEdit>("m_pRefLengthE")->text(), lengthText);
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Group"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Formation: Group"));
}

// The held column says whether the key is still stored afterwards, stored is what a read with the
// unset fallback then gives, and undo is the number of steps. A refused text leaves the old triple
// and adds no step.
void TestFormationDataDock::typedTriples_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");
    QTest::addColumn<DVector3D>("stored");
    QTest::addColumn<int>("undo");

    // Must equal the triple that typedTriples stores before typing, since the refused rows expect
    // to find it unchanged.
    const DVector3D before(4, 5, 6);
    // A missing third number counts as zero, so 1,2 is stored as (1, 2, 0). A fourth number is not
    // cut off: that text is refused as a whole.
    QTest::newRow("two numbers with a comma") << "m_pRefLengthE" << "1,2" << true << DVector3D(1, 2, 0) << 1;
    QTest::newRow("blanks") << "m_pRefPointE" << "0.5 1 2" << true << DVector3D(0.5, 1, 2) << 1;
    QTest::newRow("as the dock shows") << "m_pRefLengthE" << "7, 8, 9" << true << DVector3D(7, 8, 9) << 1;
    QTest::newRow("letters") << "m_pRefLengthE" << "abc" << true << before << 0;
    QTest::newRow("four numbers") << "m_pRefLengthE" << "1,2,3,4" << true << before << 0;
    QTest::newRow("not finite") << "m_pRefPointE" << "1,inf,2" << true << before << 0;
    // Emptying the field is an edit, not a refusal: the key is removed and one step is added. The
    // stored column is then just the fallback coming back from the read.
    QTest::newRow("emptied") << "m_pRefLengthE" << "" << false << kFormationDockUnset << 1;
}

void TestFormationDataDock::typedTriples()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, held);
    QFETCH(DVector3D, stored);
    QFETCH(int, undo);

    const QString key = field == QLatin1String("m_pRefLengthE") ? kFormationDockLength : QStringLiteral("1D.RefPoint");
    CFormation *formation = Formation(m_bench->Items().formation);
    formation->SetDVector3D(key, DVector3D(4, 5, 6), kFormationDockUnset);
    QVERIFY(Open({m_bench->Items().formation}));
    Type(Find<QLineEdit>(field.toLatin1().constData()), text);
    // A read with the unset fallback gives 999999 both for a removed key and for one that holds
    // the unset triple. Only this check proves that the emptied row removed the key.
    QCOMPARE(FormationDockHoldsVector(*formation, key), held);
    QCOMPARE(formation->GetDVector3D(key, kFormationDockUnset), stored);
    QCOMPARE(m_bench->UndoCount(), undo);
}

void TestFormationDataDock::leavingAFieldKeepsTheStoredValue()
{
    CFormation *formation = Formation(m_bench->Items().formation);
    const DVector3D exact(1.23456789, 2.0, 3.0);
    formation->SetRefLength(exact);
    formation->SetRefArea(1.0 / 3.0);
    QVERIFY(Open({m_bench->Items().formation}));
    QCOMPARE(Find<QLineEdit>("m_pRefLengthE")->text(), QStringLiteral("1.23457, 2, 3"));
    for (const char *name : {"m_pRefLengthE", "m_pRefAreaE"}) {
        auto *edit = Find<QLineEdit>(name);
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(formation->GetRefLength(), exact);
    QCOMPARE(formation->GetRefArea(), 1.0 / 3.0);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// A name edit makes the window emit its refresh signal while the dock's own handler is still
// running. The test counts those signals, one for each edit, and checks that the refreshing flag
// is down again afterwards.
void TestFormationDataDock::nameEditRefreshesInsideItsHandler()
{
    CFormation *formation = Formation(m_bench->Items().formation);
    formation->SetPosition(QStringLiteral("Aft"));
    QVERIFY(Open({m_bench->Items().formation}));
    int refreshes = 0;
    connect(&m_bench->Window(), &CMainWindow::SignalRefreshDockWidgets, this, [&refreshes] { ++refreshes; });

    Type(Find<QLineEdit>("m_pNameE"), QStringLiteral("Wingman"));
    QCOMPARE(refreshes, 1);
    QCOMPARE(formation->GetNamePart(0), QStringLiteral("Wingman"));
    QCOMPARE(m_bench->UndoCount(), 1);
    QVERIFY(!m_dock->IsRefreshing());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Formation: Wingman @ Aft"));

    // Unlike the name, the position may be emptied: this counts as an undo step and the title
    // loses its @ part.
    Type(Find<QLineEdit>("m_pPositionE"), QString());
    QCOMPARE(refreshes, 2);
    QVERIFY(formation->GetPosition().isEmpty());
    QCOMPARE(m_bench->UndoCount(), 2);
    QVERIFY(!m_dock->IsRefreshing());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Formation: Wingman"));
    // The field works as before.
    Type(Find<QLineEdit>("m_pRefAreaE"), QStringLiteral("8"));
    QCOMPARE(formation->GetRefArea(), 8.0);
}

void TestFormationDataDock::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("name with line feed") << "m_pNameE" << "Group\n-formation clear";
    QTest::newRow("position with tab") << "m_pPositionE" << "Aft\tside";
    QTest::newRow("empty name") << "m_pNameE" << "";
}

void TestFormationDataDock::unsafeNamesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    QVERIFY(Open({m_bench->Items().formation}));
    const QByteArray before = m_bench->SavedBytes();
    auto *edit = Find<QLineEdit>(field.toLatin1().constData());
    // The text is set directly because pressing Tab or Return would not put these characters into
    // the field. setText emits no editingFinished, so the signal is emitted by hand to run the
    // dock's handler.
    edit->setText(text);
    emit edit->editingFinished();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(Formation(m_bench->Items().formation)->GetFullName(), QStringLiteral("Group"));
}

void TestFormationDataDock::picksThroughTheWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");

    QTest::newRow("length") << "m_pRefLengthB" << "m_pRefLengthE" << "1D.RefLength";
    QTest::newRow("point") << "m_pRefPointB" << "m_pRefPointE" << "1D.RefPoint";
}

// Follows one pick from start to end: the button makes the dock the window's click receiver, the
// point reaches the dock through the window, the dock stores it under the key as one undo step,
// and the window is left with no receiver.
void TestFormationDataDock::picksThroughTheWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, key);

    QVERIFY(Open({m_bench->Items().formation}));
    CMainWindow &window = m_bench->Window();
    QTest::mouseClick(Find<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));

    window.SlotPointSelected(DVector3D(0.5, 1, 2), IVector3D(1, 1, 1));
    QVERIFY(!window.GetMouseClickReceiver());
    QVERIFY(!m_dock->IsRefreshing());
    // A picked point is put into the field with blanks between the numbers, whereas a value read
    // from the formation is shown with commas.
    QCOMPARE(Find<QLineEdit>(field.toLatin1().constData())->text(), QStringLiteral("0.5 1 2"));
    const CFormation *formation = Formation(m_bench->Items().formation);
    QCOMPARE(formation->GetDVector3D(key, kFormationDockUnset), DVector3D(0.5, 1, 2));
    QCOMPARE(m_bench->UndoCount(), 1);
    // A point that no pick asked for goes nowhere.
    window.SlotPointSelected(DVector3D(9, 9, 9), IVector3D(1, 1, 1));
    QCOMPARE(formation->GetDVector3D(key, kFormationDockUnset), DVector3D(0.5, 1, 2));
}

// Removes the only shown formation between the click on the button and the arrival of the point.
// The dock drops its simulation id to -1, and the late point must still release the window's
// receiver but write nothing.
void TestFormationDataDock::pickWithoutFormationDoesNothing()
{
    QVERIFY(Open({m_bench->Items().formation}));
    CMainWindow &window = m_bench->Window();
    QTest::mouseClick(Find<QPushButton>("m_pRefLengthB"), Qt::LeftButton);
    // The formation goes while the pick is armed.
    m_bench->Simulation()->RemoveItem(m_bench->Items().formation, -1);
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    const QByteArray before = m_bench->SavedBytes();
    window.SlotPointSelected(DVector3D(0.5, 1, 2), IVector3D(1, 1, 1));
    QVERIFY(!window.GetMouseClickReceiver());
    QVERIFY(!m_dock->IsRefreshing());
    QCOMPARE(m_bench->SavedBytes(), before);

    // Later edits still work.
    const qint64 other = AddFormation(QStringLiteral("Next"));
    QVERIFY(Open({other}));
    Type(Find<QLineEdit>("m_pRefLengthE"), QStringLiteral("1 2 3"));
    QCOMPARE(Formation(other)->GetRefLength(), DVector3D(1, 2, 3));
}

// The spin box holds a position among the stages, counted from 1, with 0 for none. The test goes
// through add, span edit and remove, each one undo step, and checks that the widgets follow the
// number of stages.
void TestFormationDataDock::stages()
{
    CFormation *formation = Formation(m_bench->Items().formation);
    QVERIFY(Open({m_bench->Items().formation}));
    auto *stages = Find<QSpinBox>("m_pStagesE");
    QVERIFY(!stages->isEnabled());
    QVERIFY(Find<QWidget>("m_pStageAddB")->isEnabled());

    QTest::mouseClick(Find<QPushButton>("m_pStageAddB"), Qt::LeftButton);
    QCOMPARE(formation->GetStageIds(), QVector<qint64>{1});
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(stages->value(), 1);
    QCOMPARE(stages->maximum(), 1);
    QVERIFY(stages->isEnabled());
    for (const char *name : {"m_pStageData", "m_pStageRemoveB"})
        QVERIFY2(Find<QWidget>(name)->isEnabled(), name);
    QVERIFY(Find<QLineEdit>("m_pSpanStartE")->text().isEmpty());
    QVERIFY(Find<QLineEdit>("m_pSpanEndE")->text().isEmpty());

    Type(Find<QLineEdit>("m_pSpanStartE"), QStringLiteral("0.25"));
    QCOMPARE(formation->GetStageSpanMin(1), 0.25);
    QCOMPARE(m_bench->UndoCount(), 2);

    QTest::mouseClick(Find<QPushButton>("m_pStageRemoveB"), Qt::LeftButton);
    QCOMPARE(formation->GetStageCount(), qint64(0));
    QCOMPARE(m_bench->UndoCount(), 3);
    QCOMPARE(stages->value(), 0);
    QCOMPARE(stages->maximum(), 0);
    QVERIFY(!stages->isEnabled());
    // A click on a disabled button does nothing, so the slot is called by name further down to
    // check that it copes with an empty stage list itself.
    QVERIFY(!Find<QWidget>("m_pStageRemoveB")->isEnabled());
    // The span fields keep what they showed.
    QCOMPARE(Find<QLineEdit>("m_pSpanStartE")->text(), QStringLiteral("0.25"));
    // Nothing left to remove.
    QMetaObject::invokeMethod(m_dock, "on_m_pStageRemoveB_clicked");
    QCOMPARE(m_bench->UndoCount(), 3);
}

// Stage ids stay with their stages while positions close up: after stage 1 is removed, position 1
// is stage 2 and position 2 is stage 3. The dock has to turn the spin box's position into an id
// before it reads or writes a span.
void TestFormationDataDock::spansAddressTheStageByPosition()
{
    CFormation *formation = Formation(m_bench->Items().formation);
    for (int n = 0; n < 3; ++n)
        formation->AddStage();
    formation->SetStageSpan(3, 5.0, 6.0);
    formation->RemoveStage(1);
    QVERIFY(Open({m_bench->Items().formation}));
    auto *stages = Find<QSpinBox>("m_pStagesE");
    // Stages 2 and 3 left: the last is shown.
    QCOMPARE(stages->maximum(), 2);
    QCOMPARE(stages->value(), 2);
    QCOMPARE(Find<QLineEdit>("m_pSpanStartE")->text(), QStringLiteral("5"));
    QCOMPARE(Find<QLineEdit>("m_pSpanEndE")->text(), QStringLiteral("6"));

    // Position 1 is stage 2 here. Taking the spin box's number as an id would address stage 1,
    // which is gone, so the end of stage 2 must become 1.5 while stage 3 keeps 6.
    stages->setValue(1);
    QVERIFY(Find<QLineEdit>("m_pSpanStartE")->text().isEmpty());
    Type(Find<QLineEdit>("m_pSpanEndE"), QStringLiteral("1.5"));
    QCOMPARE(formation->GetStageSpanMax(2), 1.5);
    QCOMPARE(formation->GetStageSpanMax(3), 6.0);
    // A span that is no number writes nothing.
    Type(Find<QLineEdit>("m_pSpanStartE"), QStringLiteral("x"));
    QCOMPARE(formation->GetStageSpanMin(2), 999999.0);
    QCOMPARE(m_bench->UndoCount(), 1);

    // Removing the first of two shows the one now first.
    QTest::mouseClick(Find<QPushButton>("m_pStageRemoveB"), Qt::LeftButton);
    QCOMPARE(formation->GetStageIds(), QVector<qint64>{3});
    // The number is 1 before and after the removal, yet the stage behind it changes from 2 to 3,
    // so the span fields must be filled again although the spin box shows the same value.
    QCOMPARE(stages->value(), 1);
    QCOMPARE(Find<QLineEdit>("m_pSpanEndE")->text(), QStringLiteral("6"));
}

// The added column counts the children gained on top of the wing, which is inside from the start.
// Rows with 0 are refusals and must add no undo step either.
void TestFormationDataDock::drops_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("added");

    QTest::newRow("zone already inside") << "wing" << 0;
    QTest::newRow("a forcing") << "forcing" << 0;
    QTest::newRow("another simulation's body") << "foreign" << 0;
    QTest::newRow("a formation holding this one") << "outer" << 0;
    QTest::newRow("two new bodies") << "bodies" << 2;
    // A drop accepts a vertex although the check list does not offer one; modifyItemsInside checks
    // that such a child stays when the list is confirmed.
    QTest::newRow("a vertex and a phantom") << "vertex" << 2;
}

void TestFormationDataDock::drops()
{
    QFETCH(QString, dropped);
    QFETCH(int, added);

    const SKelvoBenchItems &items = m_bench->Items();
    CFormation *formation = Formation(items.formation);
    formation->AddChild(items.wing, false);
    const qint64 outer = AddFormation(QStringLiteral("Outer"));
    // The outer formation already holds the one shown in the dock, so taking it in would close a
    // loop. At the end of each row it must still hold just that one child.
    Formation(outer)->AddChild(items.formation, false);
    const qint64 second = m_bench->Simulation()->CreateItem(CKelvoItem::kBodyKind, -1, true, -1, -1, 0);
    QVERIFY(Open({items.formation}));

    QByteArray bytes;
    if (dropped == QLatin1String("wing")) {
        bytes = m_bench->ItemPanelBytes({items.wing});
    } else if (dropped == QLatin1String("forcing")) {
        bytes = m_bench->ItemPanelBytes({items.forcing});
    } else if (dropped == QLatin1String("foreign")) {
        SKelvoBenchItems other;
        const qint64 otherId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &other);
        bytes = m_bench->ItemPanelBytes({other.body}, CKelvoDocksBench::kSecondViewer, otherId);
    } else if (dropped == QLatin1String("outer")) {
        bytes = m_bench->ItemPanelBytes({outer});
    } else if (dropped == QLatin1String("bodies")) {
        bytes = m_bench->ItemPanelBytes({items.body, second});
    } else {
        bytes = m_bench->ItemPanelBytes({items.vertex, items.phantoms[0]});
    }
    CKelvoDocksBench::Drop(*Table(), bytes);
    QCOMPARE(formation->GetChildIds(-1, false).size(), 1 + added);
    QCOMPARE(Table()->rowCount(), 1 + added);
    QCOMPARE(m_bench->UndoCount(), added > 0 ? 1 : 0);
    QCOMPARE(Formation(outer)->GetChildIds(-1, false), QVector<qint64>{items.formation});
    if (dropped == QLatin1String("bodies"))
        QCOMPARE(formation->GetChildIds(-1, false), (QVector<qint64>{items.wing, items.body, second}));
}

void TestFormationDataDock::modifyItemsInside_data()
{
    // Compared with the first word of a row's text. An empty string matches no row, so the dialog
    // is then accepted as it opened.
    QTest::addColumn<QString>("untick");

    QTest::newRow("OK as ticked") << "";
    QTest::newRow("body unticked") << "Fuselage";
}

void TestFormationDataDock::modifyItemsInside()
{
    QFETCH(QString, untick);

    const SKelvoBenchItems &items = m_bench->Items();
    CFormation *formation = Formation(items.formation);
    const qint64 inner = AddFormation(QStringLiteral("Inner"));
    // Three of these are offered in the list, while the vertex and the inner formation are not.
    // Their order matters: the final comparison expects the remaining children in the order given
    // here.
    const QVector<qint64> children{items.wing, items.body, items.phantoms[1], items.vertex, inner};
    for (qint64 id : children)
        formation->AddChild(id, false);
    QVERIFY(Open({items.formation}));
    const QByteArray before = m_bench->SavedBytes();

    CScriptedDialogRunner &runner = m_bench->Runner();
    // The steps are queued first because the right click opens the menu and then the dialog, and
    // does not return until both are done.
    runner.QueueMenuEntry(QStringLiteral("Modify Items Inside"));
    QStringList ticked;
    runner.QueueDialog([&](QDialog &dialog) {
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        // Rows with children are headings, so only the leaves are read. The tick is taken away
        // before the state is read, so an unticked item is missing from the list of ticked names.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->childCount() != 0)
                continue;
            // A row reads the item's name, then its kind.
            const QString name = (*it)->text(0).section(QLatin1Char(' '), 0, 0);
            if (name == untick)
                (*it)->setCheckState(0, Qt::Unchecked);
            if ((*it)->checkState(0) == Qt::Checked)
                ticked.append(name);
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RightClickTable();
    // No step left over means that both the menu and the dialog came up. The transcript has the
    // menu at 0 and the dialog at 1; value gives an empty string for a missing entry instead of
    // stopping the program.
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(runner.Transcript().value(1), QStringLiteral("dialog: Formation: Group"));
    ticked.sort();
    QStringList expectedTicked{"Disc", "Fuselage", "Wing"};
    expectedTicked.removeAll(untick);
    QCOMPARE(ticked, expectedTicked);

    // The vertex and the inner formation were never offered: they stay.
    QVector<qint64> expected = children;
    // OK with the ticks as they came must not store the same list again.
    if (untick.isEmpty()) {
        QCOMPARE(m_bench->SavedBytes(), before);
        QCOMPARE(m_bench->UndoCount(), 0);
    } else {
        expected.removeAll(items.body);
        QCOMPARE(m_bench->UndoCount(), 1);
    }
    QCOMPARE(formation->GetChildIds(-1, false), expected);
    QCOMPARE(Table()->rowCount(), expected.size());
}

void TestFormationDataDock::deleteAndResultsOnly()
{
    const SKelvoBenchItems &items = m_bench->Items();
    CFormation *formation = Formation(items.formation);
    formation->AddChild(items.wing, false);
    formation->AddChild(items.body, false);
    QVERIFY(Open({items.formation}));
    QVERIFY(SelectRow(QStringLiteral("Wing")));
    QTest::keyClick(Table(), Qt::Key_Backspace);
    QCOMPARE(formation->GetChildIds(-1, false), QVector<qint64>{items.body});
    QCOMPARE(Rows(), QStringList{"Fuselage"});
    QCOMPARE(m_bench->UndoCount(), 1);

    // A run's results: the items stay and no menu opens.
    m_bench->Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(SelectRow(QStringLiteral("Fuselage")));
    QTest::keyClick(Table(), Qt::Key_Delete);
    RightClickTable();
    QCOMPARE(formation->GetChildIds(-1, false), QVector<qint64>{items.body});
    // The runner notes menus and dialogs in its transcript, so an empty one shows that the right
    // click opened none.
    QVERIFY(m_bench->Runner().Transcript().isEmpty());
}

// Some of these numbers would not survive a trip through their shown text: 1/3 shows as 0.333333.
// A refresh that set off the edit handlers, or a handler that stored the text unasked, would
// change the saved bytes.
void TestFormationDataDock::refreshWritesNothing()
{
    const SKelvoBenchItems &items = m_bench->Items();
    CFormation *formation = Formation(items.formation);
    formation->SetRefArea(0.1);
    formation->SetRefLength(DVector3D(1.0 / 3.0, 2, 3));
    formation->SetRefPoint(DVector3D(-1, 0, 1e-12));
    formation->AddStage();
    formation->SetStageSpan(1, 0.1, 0.7);
    formation->AddChild(items.wing, false);
    formation->SetPosition(QStringLiteral("Aft"));
    const qint64 second = AddFormation(QStringLiteral("Pair"));
    // Taken before the first Open, so that opening, refreshing, the change of active simulation
    // and leaving the fields are all covered by the comparison at the end.
    const QByteArray before = m_bench->SavedBytes();
    for (const QVector<qint64> &shown : {QVector<qint64>{items.formation}, QVector<qint64>{items.formation, second}}) {
        QVERIFY(Open(shown));
        m_dock->SlotRefreshAll();
        m_bench->Window().SlotActiveSimulationChanged();
        // Leaving every field as shown stores nothing either.
        for (const char *name : {"m_pRefAreaE", "m_pRefLengthE", "m_pRefPointE", "m_pSpanStartE", "m_pSpanEndE"})
            emit Find<QLineEdit>(name)->editingFinished();
    }
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// Supplies a main with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFormationDataDock)
#include "tst_formationdatadock.moc"
