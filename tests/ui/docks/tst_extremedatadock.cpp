// The extreme-point dock on real extreme points over surfaces of a PLOT3D
// block whose node variable comes from a function file: both results, the
// point settings, the colour dialog, the variable chooser, Add Point and the
// not-selected state.
#include "docksfixture.h"
#include "variabledialogdouble.h"

#include "selectables/extremepointselectable.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <limits>

namespace
{
// The two window titles double as the state marker in these tests. A dock showing a point has the
// "Modify" title, and a dock left without one goes back to "Not Selected".
const QString kExtremeNotSelected = QStringLiteral("Extreme Point: Not Selected");
const QString kExtremeSelected = QStringLiteral("Modify Extreme Point");
// 5 x 3 x 2 nodes, one apart from the origin: node (i, j, k) lies at
// (i - 1, j - 1, k - 1).
const IVector3D kExtremeBlock(5, 3, 2);

// Finds the dock's widgets by object name at the time of the call and caches nothing. It holds the
// dock by reference, so the dock has to outlive it.
struct SExtremeForm
{
    explicit SExtremeForm(const QWidget &dock) : m_dock(dock) {}

    // The lookup needs both the name and the widget type to match and gives null otherwise, so a
    // name passed here must be spelled exactly as in the form.
    template <typename Widget = QWidget>
    Widget *Get(const char *name) const
    {
        return m_dock.findChild<Widget *>(QLatin1String(name));
    }
    QLineEdit *Edit(const char *name) const { return Get<QLineEdit>(name); }
    // Item, X, Y, Z, I, J, K and value of the minimum (which 0) or maximum.
    QStringList ResultTexts(int which) const
    {
        // The object name is this prefix plus the field: which 0 with "XE" gives "m_pMinXE", which
        // 1 gives "m_pMaxXE".
        const QString p = which == 0 ? QStringLiteral("m_pMin") : QStringLiteral("m_pMax");
        QStringList texts;
        // This order is relied on elsewhere: the rows of results_data() list their cells in it,
        // and tests read the item at index 0 and the value at index 7.
        for (const char *field : {"ItemE", "XE", "YE", "ZE", "IE", "JE", "KE", "ValueE"})
            texts.append(m_dock.findChild<QLineEdit *>(p + QLatin1String(field))->text());
        return texts;
    }
    // Not the plain opposite of CellIndicesHidden(): if only some of the label and the three edits
    // are hidden, both return false. isHidden() reports a widget's own hidden state, so a closed
    // parent does not count as hidden.
    bool CellIndicesShown(int which) const
    {
        const QString p = which == 0 ? QStringLiteral("m_pMin") : QStringLiteral("m_pMax");
        bool shown = true;
        for (const char *field : {"IJKLabel", "IE", "JE", "KE"})
            shown = shown && !m_dock.findChild<QWidget *>(p + QLatin1String(field))->isHidden();
        return shown;
    }
    bool CellIndicesHidden(int which) const
    {
        const QString p = which == 0 ? QStringLiteral("m_pMin") : QStringLiteral("m_pMax");
        bool hidden = true;
        for (const char *field : {"IJKLabel", "IE", "JE", "KE"})
            hidden = hidden && m_dock.findChild<QWidget *>(p + QLatin1String(field))->isHidden();
        return hidden;
    }

private:
    const QWidget &m_dock;
};

// Eight empty result texts.
QStringList EmptyResult()
{
    // The length matches the eight fields read by ResultTexts(). A field added there has to be
    // counted here, or the comparisons fail on size alone.
    QStringList texts;
    for (int n = 0; n < 8; ++n)
        texts.append(QString());
    return texts;
}

// The names of the widgets enabled and disabled together.
const char *const kEnabledSet[] = {"m_pVariableT", "m_pVariableE", "m_pVariableB",  "m_pMinGroupBox",
                                   "m_pMaxGroupBox", "m_pItemList", "m_pSizeSB",     "m_pMinColorB",
                                   "m_pMaxColorB",   "m_pShowLabelCB", "m_pAddPointB"};
// These stay enabled with no point in the dock, so a click on a check box can still arrive then.
// notSelected() checks that such a click does not reach the point.
const char *const kAlwaysEnabled[] = {"m_pShowMinCB", "m_pShowMaxCB", "m_pSizeLabel", "m_pCloseB"};

// An extreme point of the first viewer made as the simulation's command
// makes one for the display state (nothing selected: no subjects).
CExtremePointSelectable *MakePoints(CDocksBench &bench)
{
    // Creation returns only an id, so the object is fetched from the manager by viewer, simulation
    // and id. The cast gives null if that id is not an extreme point.
    const qint64 id = bench.Simulation().CreateExtremePoints(CDocksBench::kFirstViewer, false);
    return dynamic_cast<CExtremePointSelectable *>(
        CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
}

// f = i at node (i, j, k).
qint64 AddIVariable(CDocksBench &bench)
{
    // The indices count from 1, so over five nodes in i the values run from 1 at x = 0 to 5 at x =
    // 4. Those are the minimum and maximum expected throughout. The returned id is what
    // SetExtremeVariable() takes.
    return bench.AddVariable(QStringLiteral("F"), [](qint64 i, qint64, qint64) { return double(i); });
}
} // namespace

// The test methods build their own bench, so points, surfaces and undo counts do not carry over
// from one to the next. A slot ending in _data fills the table whose rows Qt Test feeds one at a
// time to the slot of the same name.
class TestExtremeDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void form();
    void notSelected();
    void results_data();
    void results();
    void cellIndicesNeedStructuredItems_data();
    void cellIndicesNeedStructuredItems();
    void noResult_data();
    void noResult();
    void sizeZeroShowsDefault();
    void pointSettings();
    void pointColor_data();
    void pointColor();
    void variable_data();
    void variable();
    void addPoint();
    void otherSelectableChangeIgnored();
    void deletedSubject();
    void deletedPointLeavesDockOpen();

private:
    // A member rather than a local in initTestCase(), because the directory is removed when this
    // object is destroyed and has to last through all the tests.
    QTemporaryDir m_settingsDir;
};

void TestExtremeDataDock::initTestCase()
{
    // Runs once, before the first bench is built.
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestExtremeDataDock::form()
{
    // No point is made here, so the checks below describe the dock as it stands before anything is
    // shown in it.
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremeDataDock &dock = bench.ExtremeDock();
    const SExtremeForm form(dock);
    QCOMPARE(dock.objectName(), QStringLiteral("ExtremeDataDock"));
    QCOMPARE(dock.windowTitle(), kExtremeNotSelected);
    // Both groups use the same field names behind their prefix. Only the item edit has "None" as
    // its placeholder; the seven others have "-".
    for (const char *prefix : {"m_pMin", "m_pMax"}) {
        const QString p = QLatin1String(prefix);
        QCOMPARE(dock.findChild<QLineEdit *>(p + "ItemE")->placeholderText(), QStringLiteral("None"));
        for (const char *field : {"XE", "YE", "ZE", "IE", "JE", "KE", "ValueE"}) {
            auto *edit = dock.findChild<QLineEdit *>(p + QLatin1String(field));
            // Checked before the edit is used, so a missing widget is reported by its field name.
            QVERIFY2(edit, field);
            QCOMPARE(edit->placeholderText(), QStringLiteral("-"));
            QVERIFY(edit->isReadOnly());
        }
    }
    QCOMPARE(form.Get<QGroupBox>("m_pMinGroupBox")->title(), QStringLiteral("Minimum Location"));
    QCOMPARE(form.Get<QGroupBox>("m_pMaxGroupBox")->title(), QStringLiteral("Maximum Location"));
    // The lower bound of 1 matters for a point whose size is 0: the box cannot show that value,
    // which sizeZeroShowsDefault() covers.
    auto *size = form.Get<QDoubleSpinBox>("m_pSizeSB");
    QCOMPARE(size->minimum(), 1.0);
    QCOMPARE(size->maximum(), 50.0);
    QCOMPARE(size->decimals(), 2);
    QCOMPARE(size->value(), 10.0);
    for (const char *box : {"m_pShowMinCB", "m_pShowMaxCB", "m_pShowLabelCB"})
        QVERIFY(form.Get<QCheckBox>(box)->isChecked());
    auto *table = form.Get<CTableWidget>("m_pItemList");
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Examined Items"));
    QCOMPARE(form.Get<QPushButton>("m_pAddPointB")->text(), QStringLiteral("Add Point"));
}

void TestExtremeDataDock::notSelected()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremeDataDock &dock = bench.ExtremeDock();
    const SExtremeForm form(dock);
    // The variable and the subject are set before the double click, so the dock has a complete
    // result to show and later to clear.
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetExtremeVariable(AddIVariable(bench));
    points->SetSubjects({bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2)->GetSelectableId()});
    // This is the step that brings the point into the dock; making the point is not enough.
    points->NotifyDoubleClicked();
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kExtremeSelected);
    for (const char *name : kEnabledSet)
        QVERIFY2(form.Get(name)->isEnabled(), name);
    QCOMPARE(form.Edit("m_pVariableE")->text(), QStringLiteral("F"));

    // The second pane has no extreme point of its own. The dock must stay open but drop to the
    // not-selected state.
    bench.ActivatePane(1);
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kExtremeNotSelected);
    for (const char *name : kEnabledSet)
        QVERIFY2(!form.Get(name)->isEnabled(), name);
    for (const char *name : kAlwaysEnabled)
        QVERIFY2(form.Get(name)->isEnabled(), name);
    QCOMPARE(form.Edit("m_pVariableE")->text(), QString());
    // With the point gone from view, the earlier results must not linger: the texts are emptied
    // and the index fields hidden, for minimum and maximum alike.
    for (int which = 0; which < 2; ++which) {
        QCOMPARE(form.ResultTexts(which), EmptyResult());
        QVERIFY(form.CellIndicesHidden(which));
    }
    QCOMPARE(form.Get<CTableWidget>("m_pItemList")->rowCount(), 0);
    // The check boxes still answer, and change nothing.
    form.Get<QCheckBox>("m_pShowMinCB")->click();
    QVERIFY(points->IsShowMin());

    // Going back restores the point without a second double click. Its one surface gives the one
    // table row.
    bench.ActivatePane(0);
    QCOMPARE(dock.windowTitle(), kExtremeSelected);
    QCOMPARE(form.Get<CTableWidget>("m_pItemList")->rowCount(), 1);
}

void TestExtremeDataDock::results_data()
{
    // The first cell of the rows is a key, "J" or "K", not the final text. The surfaces do not
    // exist yet when this table is filled, so results() swaps in their status bar strings.
    QTest::addColumn<bool>("kFirst");
    // The cells follow ResultTexts(). In the J row the minimum is node (1, 2, 1), which lies at
    // (0, 1, 0) with f = 1. The maximum is node (5, 2, 1) at (4, 1, 0) with f = 5. Nodes with k =
    // 2 have the same values, and the one with the lower k is shown.
    QTest::addColumn<QStringList>("minimum");
    QTest::addColumn<QStringList>("maximum");

    // f = i: both surfaces reach 1 and 5; the first subject's places show.
    QTest::newRow("J surface first") << false << QStringList({"J", "0", "1", "0", "1", "2", "1", "1"})
                                     << QStringList({"J", "4", "1", "0", "5", "2", "1", "5"});
    // On the K surface the minimum is node (1, 1, 2), lying at (0, 0, 1). Three nodes share i = 1
    // there, j running from 1 to 3, and the one with the lowest j is shown.
    QTest::newRow("K surface first") << true << QStringList({"K", "0", "0", "1", "1", "1", "2", "1"})
                                     << QStringList({"K", "4", "0", "1", "5", "1", "2", "5"});
}

void TestExtremeDataDock::results()
{
    QFETCH(bool, kFirst);
    QFETCH(QStringList, minimum);
    QFETCH(QStringList, maximum);

    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    // Arguments 1, 2 give the plane j = 2, at y = 1. Arguments 2, 2 below give the plane k = 2, at
    // z = 1.
    CSurfaceSelectable *j = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    CSurfaceSelectable *k = bench.MakeSurface(CDocksBench::kFirstViewer, 2, 2);
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetExtremeVariable(AddIVariable(bench));
    // Both surfaces hold the same extreme values, so the order of the ids alone decides which one
    // is reported.
    points->SetSubjects(kFirst ? QVector<qint64>{k->GetSelectableId(), j->GetSelectableId()}
                               : QVector<qint64>{j->GetSelectableId(), k->GetSelectableId()});
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());

    const QHash<QString, QString> status{{"J", j->GetStatusbarString()}, {"K", k->GetStatusbarString()}};
    // If the two texts were equal, the item cells could not tell which surface had been picked.
    QVERIFY(status.value("J") != status.value("K"));
    minimum[0] = status.value(minimum.at(0));
    maximum[0] = status.value(maximum.at(0));
    QCOMPARE(form.ResultTexts(0), minimum);
    QCOMPARE(form.ResultTexts(1), maximum);
    QVERIFY(form.CellIndicesShown(0) && form.CellIndicesShown(1));
}

void TestExtremeDataDock::cellIndicesNeedStructuredItems_data()
{
    // Type 1 keeps the block structured and is the case where I, J and K have a meaning; with type
    // 2 the dock has to hide them.
    QTest::addColumn<qint64>("gridType");
    QTest::newRow("structured block") << qint64(1);
    QTest::newRow("no structured block") << qint64(2);
}

void TestExtremeDataDock::cellIndicesNeedStructuredItems()
{
    QFETCH(qint64, gridType);

    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *j = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetExtremeVariable(AddIVariable(bench));
    points->SetSubjects({j->GetSelectableId()});
    // Changed before the double click, so the dock already meets the new type when it first shows
    // the point.
    bench.Block().SetGridType(gridType);
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());
    const bool structured = gridType == 1;
    for (int which = 0; which < 2; ++which) {
        // Both questions are asked because a mixture of shown and hidden fields would answer false
        // to each.
        QCOMPARE(form.CellIndicesShown(which), structured);
        QCOMPARE(form.CellIndicesHidden(which), !structured);
        // The position and value show either way.
        QCOMPARE(form.ResultTexts(which).at(7), which == 0 ? QStringLiteral("1") : QStringLiteral("5"));
    }
    // The second row leaves the type at 2, so it is put back before the bench goes out of scope.
    bench.Block().SetGridType(1);
}

void TestExtremeDataDock::noResult_data()
{
    // A result needs both a variable and a subject; each row leaves out one of them.
    QTest::addColumn<bool>("withVariable");
    QTest::addColumn<bool>("withSubjects");

    QTest::newRow("no subjects") << true << false;
    QTest::newRow("no variable") << false << true;
}

void TestExtremeDataDock::noResult()
{
    QFETCH(bool, withVariable);
    QFETCH(bool, withSubjects);

    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    if (withVariable)
        points->SetExtremeVariable(AddIVariable(bench));
    if (withSubjects)
        points->SetSubjects({bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2)->GetSelectableId()});
    points->NotifyDoubleClicked();
    CExtremeDataDock &dock = bench.ExtremeDock();
    const SExtremeForm form(dock);
    QCOMPARE(dock.windowTitle(), kExtremeSelected);
    // Empty edits: their placeholders "None" and "-" show.
    for (int which = 0; which < 2; ++which)
        QCOMPARE(form.ResultTexts(which), EmptyResult());
    // Without a result the minimum is the largest double and the maximum its negative, a pair no
    // examined node can give. The dock has to turn these into empty texts rather than print them.
    QCOMPARE(points->GetExtremeValue(0), std::numeric_limits<double>::max());
    QCOMPARE(points->GetExtremeValue(1), -std::numeric_limits<double>::max());
    // The table follows the subjects alone: a surface is listed even when no variable has been set
    // for it.
    QCOMPARE(form.Get<CTableWidget>("m_pItemList")->rowCount(), withSubjects ? 1 : 0);
}

void TestExtremeDataDock::sizeZeroShowsDefault()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    // Zero lies below the spin box range of 1 to 50, so the dock shows 10 in its place.
    points->SetPointSize(0.0);
    points->NotifyDoubleClicked();
    auto *size = SExtremeForm(bench.ExtremeDock()).Get<QDoubleSpinBox>("m_pSizeSB");
    QCOMPARE(size->value(), 10.0);
    QCOMPARE(size->text(), QStringLiteral("10.00"));
    // Showing the default must not write it back: the point keeps its 0 until the user changes the
    // size.
    QCOMPARE(points->GetPointSize(), 0.0);

    // A set size shows as it is.
    points->SetPointSize(7.5);
    // The open dock picks up the new size without another double click.
    QCOMPARE(size->value(), 7.5);
}

void TestExtremeDataDock::pointSettings()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());
    // Both counts are taken after the dock is filled, so only the edits below are measured.
    const int undo = bench.UndoCount();
    const int redraws = bench.Redraws(0);

    // Setting the value in code sends the same change signal as typing it, so this takes the path
    // of a user's edit.
    form.Get<QDoubleSpinBox>("m_pSizeSB")->setValue(20.0);
    QCOMPARE(points->GetPointSize(), 20.0);
    form.Get<QCheckBox>("m_pShowMinCB")->click();
    QVERIFY(!points->IsShowMin());
    form.Get<QCheckBox>("m_pShowMaxCB")->click();
    QVERIFY(!points->IsShowMax());
    form.Get<QCheckBox>("m_pShowLabelCB")->click();
    QVERIFY(!points->IsShowLabel());
    // Four settings were changed, so at least four redraws are due. More are accepted, since the
    // exact number is not part of the rule.
    QVERIFY(bench.Redraws(0) >= redraws + 4);
    // These settings leave no undo entry, unlike Add Point, which makes one.
    QCOMPARE(bench.UndoCount(), undo);

    // The model's own changes come back to the form without being written again.
    points->SetShowLabel(true);
    // The click above had cleared this box, so its being checked again can only come from the
    // point's own change.
    QVERIFY(form.Get<QCheckBox>("m_pShowLabelCB")->isChecked());
    QVERIFY(points->IsShowLabel());
}

void TestExtremeDataDock::pointColor_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("accept");

    QTest::newRow("minimum, red") << 0 << true;
    QTest::newRow("minimum, cancelled") << 0 << false;
    QTest::newRow("maximum, red") << 1 << true;
    QTest::newRow("maximum, cancelled") << 1 << false;
}

void TestExtremeDataDock::pointColor()
{
    QFETCH(int, which);
    QFETCH(bool, accept);

    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    // The two colours differ, so a mix-up of minimum and maximum would show. In the style sheets
    // below, green 128 becomes 80 and blue 200 becomes c8 in hexadecimal.
    points->SetMinPointColor(QColor(0, 128, 0));
    points->SetMaxPointColor(QColor(0, 0, 200));
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());
    auto *button = form.Get<QPushButton>(which == 0 ? "m_pMinColorB" : "m_pMaxColorB");
    const QString before = button->styleSheet();
    QCOMPARE(before, which == 0 ? QStringLiteral("background-color: #008000; border: 1px solid gray;")
                                : QStringLiteral("background-color: #0000c8; border: 1px solid gray;"));

    // The runner answers the dialog in place of a user. The step has to be queued before the
    // click, because the dialog is run and closed while the click is being handled.
    CScriptedDialogRunner runner;
    const CDialogRunnerScope runnerScope(&runner);
    QString title;
    QColor offered;
    runner.QueueDialog([&](QDialog &dialog) {
        // Any other dialog is rejected with the title left empty, so the title check after the
        // click fails.
        auto *colors = qobject_cast<QColorDialog *>(&dialog);
        if (!colors)
            return int(QDialog::Rejected);
        title = dialog.windowTitle();
        offered = colors->currentColor();
        if (!accept)
            return int(QDialog::Rejected);
        colors->setCurrentColor(Qt::red);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Zero steps left proves that the click did open a dialog; otherwise the cancelled rows could
    // pass without one.
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(title, which == 0 ? QStringLiteral("Min Point Color") : QStringLiteral("Max Point Color"));
    QCOMPARE(offered, which == 0 ? QColor(0, 128, 0) : QColor(0, 0, 200));
    // On cancel the point must keep the colour it offered, which is the one set at the start.
    const QColor expected = accept ? QColor(Qt::red) : offered;
    QCOMPARE(which == 0 ? points->GetMinPointColor() : points->GetMaxPointColor(), expected);
    QCOMPARE(button->styleSheet(),
             accept ? QStringLiteral("background-color: #ff0000; border: 1px solid gray;") : before);
    // The other colour is left alone.
    QCOMPARE(which == 0 ? points->GetMaxPointColor() : points->GetMinPointColor(),
             which == 0 ? QColor(0, 0, 200) : QColor(0, 128, 0));
}

void TestExtremeDataDock::variable_data()
{
    // Accepted and Rejected are 1 and 0, so -1 is free to mark the row that runs without a dialog
    // runner.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("changes");

    // The variable changes only when a chooser is registered, a runner is present and the dialog
    // is accepted. The other three rows each break one of these conditions.
    QTest::newRow("chosen") << int(QDialog::Accepted) << true << true;
    QTest::newRow("cancelled") << int(QDialog::Rejected) << true << false;
    QTest::newRow("no chooser") << int(QDialog::Accepted) << false << false;
    QTest::newRow("batch: no runner") << -1 << true << false;
}

void TestExtremeDataDock::variable()
{
    QFETCH(int, result);
    QFETCH(bool, registered);
    QFETCH(bool, changes);

    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    const qint64 chosen = AddIVariable(bench);
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetSubjects({bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2)->GetSelectableId()});
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());

    QStringList setUp;
    // A real id makes the chooser offer the variable F; -2 is passed for the row without a
    // chooser. The scope also records in setUp how the chooser was prepared.
    const CVariableDialogScope chooser(registered ? chosen : -2, &setUp);
    CScriptedDialogRunner runner;
    // The batch row installs a null runner. The step queued next then stays in the local runner,
    // as nothing asks for it.
    const CDialogRunnerScope runnerScope(result == -1 ? nullptr : &runner);
    runner.QueueDialog([result](QDialog &) { return result; });
    const int undo = bench.UndoCount();
    QTest::mouseClick(form.Get<QPushButton>("m_pVariableB"), Qt::LeftButton);
    // The step is used up only if a dialog was run: 0 left for "chosen" and "cancelled", 1 left
    // for "no chooser" and "batch".
    QCOMPARE(runner.PendingSteps(), registered && result != -1 ? 0 : 1);
    // This covers the batch row as well: the chooser is set up even though no runner is there to
    // show it.
    if (registered) {
        QCOMPARE(setUp, QStringList({"shape 0", QStringLiteral("simulation %1").arg(bench.SimulationId()),
                                     "manage 0"}));
    }
    // The point starts with no variable, which reads as -1, and must still read so whenever the
    // choice does not go through.
    QCOMPARE(points->GetExtremeVariable(), changes ? chosen : qint64(-1));
    QCOMPARE(form.Edit("m_pVariableE")->text(), changes ? QStringLiteral("F") : QString());
    QCOMPARE(form.ResultTexts(0).at(7), changes ? QStringLiteral("1") : QString());
    QCOMPARE(form.ResultTexts(1).at(7), changes ? QStringLiteral("5") : QString());
    // Choosing a variable leaves no undo entry, even in the row where it changes the point.
    QCOMPARE(bench.UndoCount(), undo);
}

void TestExtremeDataDock::addPoint()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *j = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    CExtremePointSelectable *points = MakePoints(bench);
    points->NotifyDoubleClicked();
    CExtremeDataDock &dock = bench.ExtremeDock();
    const SExtremeForm form(dock);
    // Add Point takes its subjects from the selection in the viewer, so the surface has to be
    // selected before the click.
    bench.Fixture().Select(CDocksBench::kFirstViewer, {j});
    // Read after the selection is made, so the comparison below counts the click alone.
    const int undo = bench.UndoCount();
    const SelectableList before =
        CSelectableManager::Instance()->GetSelectables(CDocksBench::kFirstViewer, bench.SimulationId(), 32, false);

    QTest::mouseClick(form.Get<QPushButton>("m_pAddPointB"), Qt::LeftButton);

    const SelectableList after =
        CSelectableManager::Instance()->GetSelectables(CDocksBench::kFirstViewer, bench.SimulationId(), 32, false);
    QCOMPARE(after.size(), before.size() + 1);
    // The new point is expected at the end of the manager's list. It must also be a different
    // object from the one in the dock.
    auto *added = dynamic_cast<CExtremePointSelectable *>(after.last());
    QVERIFY(added && added != points);
    // Over the selected surface, and made the selection.
    QCOMPARE(added->GetSubjects(), QVector<qint64>({j->GetSelectableId()}));
    QCOMPARE(bench.Fixture().Selected(CDocksBench::kFirstViewer), SelectableList({static_cast<ISelectable *>(added)}));
    // Making the point and selecting it count as a single undo step.
    QCOMPARE(bench.UndoCount(), undo + 1);
    // The dock goes on with its own point.
    QVERIFY(dock.isVisible());
    // The new point is now the selection, yet the dock's current entry and its only binding still
    // name the old one.
    QCOMPARE(dock.GetCurrent().selectableId, points->GetSelectableId());
    QCOMPARE(dock.GetBindings().size(), 1);
    QCOMPARE(dock.GetBindings().first().selectableId, points->GetSelectableId());
    QCOMPARE(dock.windowTitle(), kExtremeSelected);
    // The old point has no subjects. One row here would mean that the dock had switched to the new
    // point, which has the surface.
    QCOMPARE(form.Get<CTableWidget>("m_pItemList")->rowCount(), 0);
}

void TestExtremeDataDock::otherSelectableChangeIgnored()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    // A second point in the same viewer that is never double-clicked, so the dock has no reason to
    // follow it.
    CExtremePointSelectable *other = MakePoints(bench);
    points->SetExtremeVariable(AddIVariable(bench));
    points->NotifyDoubleClicked();
    const SExtremeForm form(bench.ExtremeDock());
    QLineEdit *variable = form.Edit("m_pVariableE");
    QCOMPARE(variable->text(), QStringLiteral("F"));

    // A mark that only a refresh would overwrite.
    variable->setText(QStringLiteral("mark"));
    CSelectableManager::Instance()->UpdateSelectable(other);
    // The block's own selectable is tried too, so the check covers a change to something other
    // than an extreme point.
    CSelectableManager::Instance()->UpdateSelectable(bench.Block().GetSelectable(CDocksBench::kFirstViewer));
    QCOMPARE(variable->text(), QStringLiteral("mark"));
    // Shows that the mark was a fair test: the same call for the dock's own point does overwrite
    // it with F.
    CSelectableManager::Instance()->UpdateSelectable(points);
    QCOMPARE(variable->text(), QStringLiteral("F"));
}

void TestExtremeDataDock::deletedSubject()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *j = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2);
    CSurfaceSelectable *k = bench.MakeSurface(CDocksBench::kFirstViewer, 2, 2);
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetExtremeVariable(AddIVariable(bench));
    points->SetSubjects({j->GetSelectableId(), k->GetSelectableId()});
    points->NotifyDoubleClicked();
    CExtremeDataDock &dock = bench.ExtremeDock();
    const SExtremeForm form(dock);
    auto *table = form.Get<CTableWidget>("m_pItemList");
    QCOMPARE(table->rowCount(), 2);
    // Both surfaces reach the minimum of 1, and j comes first among the subjects, so j is named.
    QCOMPARE(form.ResultTexts(0).at(0), j->GetStatusbarString());
    const QString kStatus = k->GetStatusbarString();

    CSelectableManager::Instance()->DeleteSelectable(j, true);
    // Deferred deletions normally wait for the event loop, which does not run between these lines.
    // Sending them now makes the removal complete before the checks; j must not be used from here
    // on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(points->GetSubjects(), QVector<qint64>({k->GetSelectableId()}));
    // The table's row ids have to stay in step with the point's subjects, since a leftover row
    // would refer to a deleted surface.
    QCOMPARE(dock.GetSubjectList().GetRowSubjectIds(), points->GetSubjects());
    // With j gone the result moves to the K surface: node (1, 1, 2) at (0, 0, 1), still with value
    // 1, as in the K row of results_data().
    QCOMPARE(form.ResultTexts(0), QStringList({kStatus, "0", "0", "1", "1", "1", "2", "1"}));
    QCOMPARE(form.ResultTexts(1).at(0), kStatus);
    QCOMPARE(dock.windowTitle(), kExtremeSelected);
}

void TestExtremeDataDock::deletedPointLeavesDockOpen()
{
    CDocksBench bench(kExtremeBlock);
    QVERIFY(bench.IsValid());
    CExtremePointSelectable *points = MakePoints(bench);
    points->SetSubjects({bench.MakeSurface(CDocksBench::kFirstViewer, 1, 2)->GetSelectableId()});
    points->NotifyDoubleClicked();
    CExtremeDataDock &dock = bench.ExtremeDock();

    CSelectableManager::Instance()->DeleteSelectable(points, true);
    // After this the pointer to the point must not be used, so the checks below read only the
    // dock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), kExtremeNotSelected);
    // A binding left behind would still name the deleted point when the dock next looks for its
    // current one.
    QVERIFY(dock.GetBindings().isEmpty());
    QCOMPARE(SExtremeForm(dock).Get<CTableWidget>("m_pItemList")->rowCount(), 0);
    // Add Point belongs to the set enabled together, so it goes off with the point although the
    // dock itself stays open.
    QVERIFY(!SExtremeForm(dock).Get("m_pAddPointB")->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestExtremeDataDock)
#include "tst_extremedatadock.moc"
