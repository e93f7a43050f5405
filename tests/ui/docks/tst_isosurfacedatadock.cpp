// The ISO-surface dock on real ISO surfaces over a PLOT3D block whose node
// variables come from function files: the value range and the rules that fit
// the value into it, typed values and bounds, the slider, the variable
// choosers, the colormap, transparency and the not-selected state.
#include "docksfixture.h"
#include "variabledialogdouble.h"

#include "selectables/isosurfaceselectable.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace
{
const QString kIsoNotSelected = QStringLiteral("ISO Surface: Not Selected");
const QString kIsoSelected = QStringLiteral("Modify ISO Surface");
// A small block: every variable is read from 5 x 3 x 2 nodes.
const IVector3D kIsoBlock(5, 3, 2);

// Looks up the dock's widgets once, by type and object name, and reads their state on demand, so a
// form made before a change still shows the state after it. The pointers are borrowed from the
// dock and end with it. A widget that is not found is null; form() checks this with IsComplete(),
// while the other tests use the pointers directly.
struct SIsoForm
{
    explicit SIsoForm(const QWidget &dock)
        : m_pVariableE(Find<QLineEdit>(dock, "m_pVariableE")),
          m_pVariableB(Find<QPushButton>(dock, "m_pVariableB")),
          m_pColorVariableE(Find<QLineEdit>(dock, "m_pColorVariableE")),
          m_pColorVariableB(Find<QPushButton>(dock, "m_pColorVariableB")),
          m_pColormapB(Find<QPushButton>(dock, "m_pColormapB")),
          m_pValueSlider(Find<CSingleSlider>(dock, "m_pValueSlider")),
          m_pValueMinE(Find<QLineEdit>(dock, "m_pValueMinE")),
          m_pValueCurE(Find<QLineEdit>(dock, "m_pValueCurE")),
          m_pValueMaxE(Find<QLineEdit>(dock, "m_pValueMaxE")),
          m_pTransparencySlider(Find<QSlider>(dock, "m_pTransparencySlider")),
          m_pTransparencySpinBox(Find<QSpinBox>(dock, "m_pTransparencySpinBox")),
          m_pItemList(Find<CTableWidget>(dock, "m_pItemList")),
          m_pCloseB(Find<QPushButton>(dock, "m_pCloseB"))
    {
    }

    template <typename Widget>
    static Widget *Find(const QWidget &dock, const char *name)
    {
        // Searches the whole tree below the dock, and both the name and the widget type must
        // match; a line edit turned into another widget under the same name gives null.
        return dock.findChild<Widget *>(QLatin1String(name));
    }

    bool IsComplete() const
    {
        return m_pVariableE && m_pVariableB && m_pColorVariableE && m_pColorVariableB && m_pColormapB &&
               m_pValueSlider && m_pValueMinE && m_pValueCurE && m_pValueMaxE && m_pTransparencySlider &&
               m_pTransparencySpinBox && m_pItemList && m_pCloseB;
    }
    // In the order minimum, current value, maximum, which the expected lists in the tests follow.
    QStringList ValueTexts() const { return {m_pValueMinE->text(), m_pValueCurE->text(), m_pValueMaxE->text()}; }
    QPair<double, double> SliderRange() const
    {
        // Handle -1 is the lower end and 1 the upper end; the tests read the current value from
        // handle 0.
        return qMakePair(m_pValueSlider->GetHandleValue(-1), m_pValueSlider->GetHandleValue(1));
    }

    QLineEdit *m_pVariableE;
    QPushButton *m_pVariableB;
    QLineEdit *m_pColorVariableE;
    QPushButton *m_pColorVariableB;
    QPushButton *m_pColormapB;
    CSingleSlider *m_pValueSlider;
    QLineEdit *m_pValueMinE;
    QLineEdit *m_pValueCurE;
    QLineEdit *m_pValueMaxE;
    QSlider *m_pTransparencySlider;
    QSpinBox *m_pTransparencySpinBox;
    CTableWidget *m_pItemList;
    QPushButton *m_pCloseB;
};

// An ISO surface of the bench's block in the first viewer; its variable set
// before any dock shows it, its value left as made.
CISOSurfaceSelectable *MakeIso(CDocksBench &bench, qint64 variableId)
{
    // The caller gets a plain pointer and does not delete it; deletedSurfaceLeavesDockOpen()
    // removes its surface through CSelectableManager.
    auto *surface = new CISOSurfaceSelectable(CISOSurfaceSelectable::KIND_MASK, bench.SimulationId(),
                                              CDocksBench::kFirstViewer, -1, true);
    surface->SetSubjectItems({bench.Block().GetItemId()});
    if (variableId != -1)
        surface->SetIsoVariable(variableId);
    return surface;
}

// Types a whole new text (none: the old one deleted) and presses Return, as
// a user does.
void TypeAndReturn(QLineEdit *edit, const QString &text)
{
    // Selecting everything makes the first key replace the old text. An empty text has no keys to
    // send, so Backspace deletes the selection instead. Return then makes the edit report its
    // text, which setText() alone would not do.
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A refresh as the user meets one: away to the other pane and back.
void SwitchPanesBack(const CDocksBench &bench)
{
    // Nothing is bound in the second pane, so the dock empties there and has to fill itself again
    // from the surface on the way back. That second filling is the refresh the tests are after.
    bench.ActivatePane(1);
    bench.ActivatePane(0);
}
} // namespace

// Each test builds its own CDocksBench, so the settings directory is the one thing shared between
// them. The usual path is to make a surface with MakeIso(), open the dock with
// NotifyDoubleClicked() and then compare three places that must agree or differ in a known way:
// the value the surface holds, the texts of the form and the slider. A refresh takes the slider's
// range from the variable; typing may stretch it until the next refresh.
class TestISOSurfaceDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void form();
    void notSelected();
    void firstShow_data();
    void firstShow();
    void valueBeyondRangeAtRefresh();
    void typedValueBeyondRange();
    void typedHeldValueRunsNoRefresh();
    void typedTextThatIsNoNumber();
    void zeroStays_data();
    void zeroStays();
    void flatRangeKeepsSlider();
    void variableWithoutValues();
    void anyChangeRefreshes();
    void typedBounds_data();
    void typedBounds();
    void isoVariable_data();
    void isoVariable();
    void colorVariable();
    void colormap();
    void transparency();
    void deletedSurfaceLeavesDockOpen();
    void otherKindWithTheMaskOpensNothing();

private:
    QTemporaryDir m_settingsDir;
};

void TestISOSurfaceDataDock::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestISOSurfaceDataDock::cleanup()
{
    // Runs after every test function and data row, failed ones included, so a runner that lived on
    // a test's stack is not left installed for the next one.
    DialogRunner::Install(nullptr);
}

void TestISOSurfaceDataDock::form()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceDataDock &dock = bench.IsoDock();
    const SIsoForm form(dock);
    QVERIFY(form.IsComplete());
    QCOMPARE(dock.objectName(), QStringLiteral("ISOSurfaceDataDock"));
    QCOMPARE(dock.windowTitle(), kIsoNotSelected);
    QVERIFY(dock.features() & QDockWidget::DockWidgetClosable);
    // The variable name and the two bounds are written by the program; the current value is the
    // one a user can type.
    QVERIFY(form.m_pVariableE->isReadOnly());
    QVERIFY(form.m_pValueMinE->isReadOnly());
    QVERIFY(!form.m_pValueCurE->isReadOnly());
    QVERIFY(form.m_pValueMaxE->isReadOnly());
    QVERIFY(!form.m_pValueSlider->IsFixedRange());
    QVERIFY(!form.m_pValueSlider->IsInverted());
    QCOMPARE(form.m_pTransparencySpinBox->suffix(), QStringLiteral("%"));
    QCOMPARE(form.m_pTransparencySlider->maximum(), 100);
    QCOMPARE(form.m_pItemList->columnCount(), 1);
    QCOMPARE(form.m_pItemList->horizontalHeaderItem(0)->text(), QStringLiteral("Items"));
    QCOMPARE(form.m_pColormapB->toolTip(), QStringLiteral("Colormap"));
    QVERIFY(dock.findChild<QAction *>(QStringLiteral("actionModify_Items")));
}

void TestISOSurfaceDataDock::notSelected()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceDataDock &dock = bench.IsoDock();
    const SIsoForm form(dock);
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    // The double click is what opens the dock and binds the surface to it in the active pane.
    surface->NotifyDoubleClicked();
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kIsoSelected);
    QVERIFY(dock.widget()->isEnabled());
    QCOMPARE(form.m_pVariableE->text(), QStringLiteral("F"));

    // The other pane has nothing bound.
    bench.ActivatePane(1);
    // A pane without a binding disables the dock's contents but does not close it. The bounds then
    // read 0 while the current value is blank, which tells this state from a surface whose value
    // is 0.
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kIsoNotSelected);
    QVERIFY(!dock.widget()->isEnabled());
    QCOMPARE(form.m_pVariableE->text(), QString());
    QCOMPARE(form.m_pColorVariableE->text(), QString());
    QCOMPARE(form.ValueTexts(), QStringList({"0", "", "0"}));
    QCOMPARE(form.m_pItemList->rowCount(), 0);
    QVERIFY(dock.GetSubjectList().GetRows().isEmpty());

    // The first pane's binding outlived the switch, so the form fills again without another double
    // click.
    bench.ActivatePane(0);
    QCOMPARE(dock.windowTitle(), kIsoSelected);
    QVERIFY(dock.widget()->isEnabled());
    QCOMPARE(form.m_pItemList->rowCount(), 1);
}

void TestISOSurfaceDataDock::firstShow_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("texts");

    // A surface never given a value holds 0 and is moved to the middle when first shown: (2 + 6) /
    // 2 = 4. The row from -10 to 2 gives (-10 + 2) / 2 = -4 although 0 lies inside that range,
    // while a range that starts at 0 keeps the 0.
    QTest::newRow("2 to 6: the middle") << 2.0 << 6.0 << 4.0 << QStringList({"2", "4", "6"});
    QTest::newRow("0 to 6: keeps 0") << 0.0 << 6.0 << 0.0 << QStringList({"0", "0", "6"});
    QTest::newRow("-10 to 2: the middle") << -10.0 << 2.0 << -4.0 << QStringList({"-10", "-4", "2"});
    // The middle is (0.125 + 1000000) / 2 = 500000.0625. The texts carry six significant digits,
    // hence 500000 and 1e+06, but the surface and the slider must hold the unrounded value.
    QTest::newRow("0.125 to 1e6") << 0.125 << 1.0e6 << 500000.0625 << QStringList({"0.125", "500000", "1e+06"});
}

void TestISOSurfaceDataDock::firstShow()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, value);
    QFETCH(QStringList, texts);

    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), low, high));
    // The starting point of each row: the 0 comes from construction, not from a call, and
    // IsIsoValueSet() is what tells the two apart.
    QCOMPARE(surface->GetIsoValue(), 0.0);
    QVERIFY(!surface->IsIsoValueSet());
    const int undo = bench.UndoCount();

    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QCOMPARE(surface->GetIsoValue(), value);
    QCOMPARE(form.ValueTexts(), texts);
    QCOMPARE(form.SliderRange(), qMakePair(low, high));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), value);
    // Filling the form is no undo step.
    QCOMPARE(bench.UndoCount(), undo);
}

void TestISOSurfaceDataDock::valueBeyondRangeAtRefresh()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    // Given before the dock opens, so this value counts as set: it is cut to the nearer end, 6,
    // and not replaced by the middle, 4.
    surface->SetIsoValue(9.0);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QCOMPARE(surface->GetIsoValue(), 6.0);
    QCOMPARE(form.ValueTexts(), QStringList({"2", "6", "6"}));

    // Below the range: the minimum.
    surface->SetIsoValue(-3.0);
    // The dock is bound by now, so setting the value is enough to make it refresh and correct the
    // surface in turn; no pane switch is needed.
    QCOMPARE(surface->GetIsoValue(), 2.0);
    QCOMPARE(form.m_pValueCurE->text(), QStringLiteral("2"));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 2.0);
}

void TestISOSurfaceDataDock::typedValueBeyondRange()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // Both counts are read after the dock has opened, so the redraws caused by opening it are not
    // taken for an effect of the typing.
    const int redraws = bench.Redraws(0);
    const int undo = bench.UndoCount();

    // The surface and the slider part ways here. The surface stays within the variable's range, so
    // 10 becomes 6 in it and in the text, while the slider stretches to 2..10 with its handle at
    // the typed 10. The maximum text goes with the slider.
    TypeAndReturn(form.m_pValueCurE, QStringLiteral("10"));
    QCOMPARE(surface->GetIsoValue(), 6.0);
    QCOMPARE(form.m_pValueCurE->text(), QStringLiteral("6"));
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 10.0));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 10.0);
    QCOMPARE(form.m_pValueMinE->text(), QStringLiteral("2"));
    QCOMPARE(form.m_pValueMaxE->text(), QStringLiteral("10"));
    QVERIFY(bench.Redraws(0) > redraws);
    QCOMPARE(bench.UndoCount(), undo);

    // The next refresh brings the variable's range back.
    SwitchPanesBack(bench);
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 6.0));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 6.0);
    QCOMPARE(form.ValueTexts(), QStringList({"2", "6", "6"}));
}

void TestISOSurfaceDataDock::typedHeldValueRunsNoRefresh()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // Brings the slider to 2..10 first. A refresh would put it back to 2..6, so the stretched
    // range is the mark by which the test sees that none ran.
    TypeAndReturn(form.m_pValueCurE, QStringLiteral("10"));
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 10.0));
    // Created after the first entry, so the announcement made for the typed 10 is not counted.
    QSignalSpy changes(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    // 6 is what the surface holds: nothing is announced, so nothing puts the
    // variable's range back; the slider follows the typed value.
    TypeAndReturn(form.m_pValueCurE, QStringLiteral("6"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(surface->GetIsoValue(), 6.0);
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 10.0));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 6.0);
    QCOMPARE(form.m_pValueMaxE->text(), QStringLiteral("10"));
}

void TestISOSurfaceDataDock::typedTextThatIsNoNumber()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QSignalSpy changes(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    // Neither a word nor an empty edit changes the middle value 4 or the slider, and the edit
    // keeps what was typed instead of going back to the old number. The second pass starts from
    // the "five" left by the first.
    for (const QString &text : {QStringLiteral("five"), QString()}) {
        TypeAndReturn(form.m_pValueCurE, text);
        QCOMPARE(surface->GetIsoValue(), 4.0);
        QCOMPARE(form.m_pValueCurE->text(), text);
        QCOMPARE(form.SliderRange(), qMakePair(2.0, 6.0));
    }
    QCOMPARE(changes.count(), 0);
}

void TestISOSurfaceDataDock::zeroStays_data()
{
    QTest::addColumn<bool>("slid");
    QTest::newRow("typed") << false;
    QTest::newRow("slid") << true;
}

void TestISOSurfaceDataDock::zeroStays()
{
    QFETCH(bool, slid);

    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), -10.0, 2.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // Zero is inside the range, yet the untouched surface was moved off it. This makes the 0
    // chosen below a real change, and one that a wrong refresh would turn back into -4.
    QCOMPARE(surface->GetIsoValue(), -4.0);

    // 0 chosen by the user is a value like any other: it is not taken for a
    // surface that was never given one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The signal is emitted by hand and does not move the handle, so the handle's position
        // checked below comes from the dock's answer to it.
        if (slid)
            emit form.m_pValueSlider->Changed(0.0);
        else
            TypeAndReturn(form.m_pValueCurE, QStringLiteral("0"));
        QCOMPARE(surface->GetIsoValue(), 0.0);
        QCOMPARE(form.m_pValueCurE->text(), QStringLiteral("0"));
        QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 0.0);
        // Nor by a later refresh.
        SwitchPanesBack(bench);
        QCOMPARE(surface->GetIsoValue(), 0.0);
        QCOMPARE(form.ValueTexts(), QStringList({"-10", "0", "2"}));
        // Moves the surface off 0 so that the second pass changes it again: the first goes from -4
        // to 0, the second from 1 to 0. Without this the second pass would choose a value already
        // held.
        if (attempt == 0)
            surface->SetIsoValue(1.0);
    }
}

void TestISOSurfaceDataDock::flatRangeKeepsSlider()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 3.0, 3.0));
    const SIsoForm form(bench.IsoDock());
    // Read before any surface is shown, so this is the range the slider has from the start. It
    // must reach to both sides of 3, or the handle could not stand at 3 within it.
    const QPair<double, double> before = form.SliderRange();
    QVERIFY(before.first < 3.0 && before.second > 3.0);

    surface->NotifyDoubleClicked();
    QCOMPARE(surface->GetIsoValue(), 3.0);
    // A range of 3 to 3 has no width and is not handed to the slider, which keeps its old ends.
    // The value still becomes the middle, (3 + 3) / 2 = 3, and the texts show the variable's own
    // bounds, not the slider's.
    QCOMPARE(form.SliderRange(), before);
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 3.0);
    QCOMPARE(form.ValueTexts(), QStringList({"3", "3", "3"}));
}

void TestISOSurfaceDataDock::variableWithoutValues()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    // No item has values of this variable: its range is empty.
    auto *variable = new IVariable(bench.SimulationId(), true);
    // The variable gets a name but no data, unlike those from AddRangeVariable(). As it is made
    // here and not by the bench, it is also removed here at the end.
    variable->SetName(QStringLiteral("Unread"));
    const qint64 variableId = variable->GetId();
    CISOSurfaceSelectable *surface = MakeIso(bench, variableId);
    surface->SetIsoValue(2.5);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());

    // The value is kept, not driven to the largest double.
    QCOMPARE(surface->GetIsoValue(), 2.5);
    // An empty range leaves both bound texts blank instead of showing numbers that mean nothing,
    // and there is nothing to fit the value into.
    QCOMPARE(form.ValueTexts(), QStringList({"", "2.5", ""}));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), 2.5);
    QCOMPARE(form.m_pVariableE->text(), QStringLiteral("Unread"));
    CVariableManager::Instance()->RemoveVariable(variableId);
}

void TestISOSurfaceDataDock::anyChangeRefreshes()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    CSurfaceSelectable *other = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // Leaves the surface at 6 and the slider at 2..10, so that a refresh can be seen by the slider
    // going back.
    TypeAndReturn(form.m_pValueCurE, QStringLiteral("10"));
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 10.0));

    // A change of another selectable refreshes the dock: the variable's
    // range is back.
    CSelectableManager::Instance()->UpdateSelectable(other);
    QCOMPARE(form.SliderRange(), qMakePair(2.0, 6.0));
    QCOMPARE(form.ValueTexts(), QStringList({"2", "6", "6"}));
}

void TestISOSurfaceDataDock::typedBounds_data()
{
    QTest::addColumn<bool>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // The surface shows 4 on 2 to 6.
    QTest::newRow("maximum above the value") << true << "5" << 4.0 << 2.0 << 5.0;
    // A bound on the wrong side of the value moves the value to it: 4 becomes 3. That changes the
    // surface, the dock refreshes, and the slider is back on the variable's 2..6 instead of ending
    // at 3.
    QTest::newRow("maximum below the value") << true << "3" << 3.0 << 2.0 << 6.0;
    QTest::newRow("maximum unchanged") << true << "6" << 4.0 << 2.0 << 6.0;
    QTest::newRow("maximum no number") << true << "high" << 4.0 << 2.0 << 6.0;
    QTest::newRow("minimum below the value") << false << "3" << 4.0 << 3.0 << 6.0;
    // The mirrored case: a minimum of 5 lifts the value from 4 to 5, and the refresh that follows
    // puts the lower end back to 2.
    QTest::newRow("minimum above the value") << false << "5" << 5.0 << 2.0 << 6.0;
}

void TestISOSurfaceDataDock::typedBounds()
{
    QFETCH(bool, maximum);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);

    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QCOMPARE(surface->GetIsoValue(), 4.0);

    // The bound edits are read-only: the program puts the text there.
    QLineEdit *edit = maximum ? form.m_pValueMaxE : form.m_pValueMinE;
    edit->setText(typed);
    edit->setFocus();
    // A read-only edit still takes the Return key, and the dock reads the bound from the text
    // placed there.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(surface->GetIsoValue(), value);
    QCOMPARE(form.SliderRange(), qMakePair(low, high));
    QCOMPARE(form.m_pValueSlider->GetHandleValue(0), value);
}

void TestISOSurfaceDataDock::isoVariable_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("changes");

    QTest::newRow("chosen") << int(QDialog::Accepted) << true << true;
    QTest::newRow("cancelled") << int(QDialog::Rejected) << true << false;
    QTest::newRow("no chooser") << int(QDialog::Accepted) << false << false;
    // Here -1 is not a dialog result but a mark: isoVariable() installs no runner for it, so no
    // dialog can be run.
    QTest::newRow("batch: no runner") << -1 << true << false;
}

void TestISOSurfaceDataDock::isoVariable()
{
    QFETCH(int, result);
    QFETCH(bool, registered);
    QFETCH(bool, changes);

    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    const qint64 flat = bench.AddRangeVariable(QStringLiteral("Flat"), 0.0, 1.0);
    const qint64 chosen = bench.AddRangeVariable(QStringLiteral("Chosen"), 2.0, 6.0);
    CISOSurfaceSelectable *surface = MakeIso(bench, flat);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // The first variable starts at 0, so the untouched value stays 0 and still counts as never
    // given. The middle expected after the choice depends on that.
    QCOMPARE(surface->GetIsoValue(), 0.0);

    QStringList setUp;
    const CVariableDialogScope chooser(registered ? chosen : -2, &setUp);
    CScriptedDialogRunner runner;
    const CDialogRunnerScope runnerScope(result == -1 ? nullptr : &runner);
    runner.QueueDialog([result](QDialog &) { return result; });
    QTest::mouseClick(form.m_pVariableB, Qt::LeftButton);
    // The queued step is used up when a dialog really runs, which takes both a chooser and a
    // runner. In every other row it is still waiting, so 1 is expected.
    QCOMPARE(runner.PendingSteps(), registered && result != -1 ? 0 : 1);
    // This includes the batch row: the chooser is set up even when no runner is there to show it.
    if (registered) {
        // Scalars only; the shape before the simulation, which fills the list.
        QCOMPARE(setUp, QStringList({"shape 0", QStringLiteral("simulation %1").arg(bench.SimulationId()),
                                     "manage 0"}));
    }
    QCOMPARE(surface->GetIsoVariable(), changes ? chosen : flat);
    QCOMPARE(form.m_pVariableE->text(), changes ? QStringLiteral("Chosen") : QStringLiteral("Flat"));
    // A surface never given a value starts in the middle of its new range.
    QCOMPARE(surface->GetIsoValue(), changes ? 4.0 : 0.0);
    QCOMPARE(form.ValueTexts(), changes ? QStringList({"2", "4", "6"}) : QStringList({"0", "0", "1"}));
}

void TestISOSurfaceDataDock::colorVariable()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    const qint64 color = bench.AddRangeVariable(QStringLiteral("Shade"), 0.0, 1.0);
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QCOMPARE(form.m_pColorVariableE->text(), QString());
    const double value = surface->GetIsoValue();

    QStringList setUp;
    const CVariableDialogScope chooser(color, &setUp);
    CScriptedDialogRunner runner;
    const CDialogRunnerScope runnerScope(&runner);
    // Cancelled first, while the surface still has no colour variable: the id must remain -1
    // although the chooser offers a valid one.
    runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    QTest::mouseClick(form.m_pColorVariableB, Qt::LeftButton);
    QCOMPARE(surface->GetScalarVariableId(), qint64(-1));

    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    QTest::mouseClick(form.m_pColorVariableB, Qt::LeftButton);
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(setUp.first(), QStringLiteral("shape 0"));
    QCOMPARE(surface->GetScalarVariableId(), color);
    QCOMPARE(form.m_pColorVariableE->text(), QStringLiteral("Shade"));
    // The ISO variable and value are left alone.
    QCOMPARE(form.m_pVariableE->text(), QStringLiteral("F"));
    QCOMPARE(surface->GetIsoValue(), value);
}

void TestISOSurfaceDataDock::colormap()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    CSurfaceSelectable *other = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    // Puts the other surface in the selection, so the dialog would edit the wrong one if the dock
    // did not change the selection before opening it.
    bench.Fixture().Select(CDocksBench::kFirstViewer, {other});
    const int otherColormap = other->GetColormapIndex();
    // Has to differ from the surface's present index, or the change would not show: 3 normally, 4
    // if it already is 3. The check below asks the same against the other surface, whose index
    // must be seen to stay.
    const int chosen = surface->GetColormapIndex() == 3 ? 4 : 3;
    QVERIFY(chosen != otherColormap);

    CScriptedDialogRunner runner;
    const CDialogRunnerScope runnerScope(&runner);
    bool sawDialog = false;
    runner.QueueDialog([&](QDialog &dialog) {
        sawDialog = qobject_cast<CColormapDialog *>(&dialog) != nullptr;
        // If the combo box is not found the index stays as it was, and the comparison after the
        // click fails.
        if (auto *maps = dialog.findChild<QComboBox *>(QStringLiteral("m_pColormapCB")))
            maps->setCurrentIndex(chosen);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.m_pColormapB, Qt::LeftButton);
    QVERIFY(sawDialog);
    // The dialog edited the selection, which the dock made this surface alone.
    QCOMPARE(surface->GetColormapIndex(), chosen);
    QCOMPARE(other->GetColormapIndex(), otherColormap);
    SColormap bar;
    bar.index = chosen;
    // Builds the icon the button should carry from the chosen map, at the same 18 x 18 size. Both
    // images are converted to one format because QImage compares unequal when the formats differ.
    const QImage expected = bar.CreateBarPixmap(18)
                                .scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(form.m_pColormapB->icon().pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32),
             expected);
}

void TestISOSurfaceDataDock::transparency()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    // The surface stores opacity and the dock shows its complement: 70 percent opaque reads as 100
    // - 70 = 30 percent transparent.
    surface->SetAlphaPercent(70, false);
    surface->NotifyDoubleClicked();
    const SIsoForm form(bench.IsoDock());
    QCOMPARE(form.m_pTransparencySlider->value(), 30);
    QCOMPARE(form.m_pTransparencySpinBox->value(), 30);

    const int undo = bench.UndoCount();
    form.m_pTransparencySpinBox->setValue(55);
    QCOMPARE(form.m_pTransparencySlider->value(), 55);
    // The spin box moves the slider and also reaches what is drawn: 55 percent transparent gives
    // an alpha of (100 - 55) / 100 = 0.45.
    QCOMPARE(surface->GetDrawables(false).first()->GetAlphaValue(), 0.45);
    QCOMPARE(bench.UndoCount(), undo);
}

void TestISOSurfaceDataDock::deletedSurfaceLeavesDockOpen()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CISOSurfaceSelectable *surface = MakeIso(bench, bench.AddRangeVariable(QStringLiteral("F"), 2.0, 6.0));
    surface->NotifyDoubleClicked();
    CISOSurfaceDataDock &dock = bench.IsoDock();
    const SIsoForm form(dock);
    QCOMPARE(form.m_pItemList->rowCount(), 1);

    CSelectableManager::Instance()->DeleteSelectable(surface, true);
    // No event loop runs inside the test, so objects waiting for deleteLater() are destroyed here
    // by hand. The surface pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kIsoNotSelected);
    QVERIFY(!dock.widget()->isEnabled());
    // The dock lets go of the deleted surface but stays open, in the same empty state as in a pane
    // that never had a binding.
    QVERIFY(dock.GetBindings().isEmpty());
    QCOMPARE(form.m_pItemList->rowCount(), 0);
    QCOMPARE(form.ValueTexts(), QStringList({"0", "", "0"}));
}

void TestISOSurfaceDataDock::otherKindWithTheMaskOpensNothing()
{
    CDocksBench bench(kIsoBlock);
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    // This is an ordinary surface that is merely given a dock mask. The mask does not suffice: the
    // double click neither shows the ISO dock nor binds the surface to it.
    surface->SetBaseDataDockMask(3);
    surface->NotifyDoubleClicked();
    QVERIFY(!bench.IsoDock().isVisible());
    QVERIFY(bench.IsoDock().GetBindings().isEmpty());
}

QTEST_MAIN(TestISOSurfaceDataDock)
#include "tst_isosurfacedatadock.moc"
