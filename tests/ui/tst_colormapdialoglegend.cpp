// The colormap dialog's "Legend" tab on fake selectables whose drawables own
// real colour-bar legends: which legends it edits, the view legend's title
// rule, how each control changes every legend, the real colour and font
// pickers, the restoring on rejection, and the legend's edit operation.

#include "colormapdialogdoubles.h"

#include "core/simulation.h"
#include "frame/frameannotationcontext.h"
#include "frame/framedocumenthost.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/dialogs/colormapdialoghook.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Passed wherever a view is needed: for the simulation, the selectables, the filling of the dialog
// and the view's own legend.
const qint64 kColormapDialogLegendViewer = 12;

// Finds a widget by object name and type anywhere in the dialog. A miss ends the program through
// qFatal() with the name in the message, so callers may use the result without checking it.
template <typename Widget>
Widget *Child(const QDialog &dialog, const char *name)
{
    Widget *widget = dialog.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QPushButton *ColormapDialogLegendButton(const QDialog &dialog, const char *name)
{
    return Child<QPushButton>(dialog, name);
}

// Icons have no equality of their own, so they are drawn at 16 by 16 pixels and compared as
// images.
QImage ColormapDialogLegendIconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

bool ShowsIcon(const QPushButton *button, const QString &path)
{
    // Two missing icons would both give null images and count as equal, so legendForm() checks
    // separately that the novisible icon really loads.
    return ColormapDialogLegendIconImage(button->icon()) == ColormapDialogLegendIconImage(QIcon(path));
}

// A variable of a simulation known by its name only.
class CNamedVariable : public IVariable
{
public:
    // Registers itself under its name. The tests keep the id in m_variables, and cleanup() removes
    // the variable through it.
    CNamedVariable(qint64 simulationId, const QString &name) : IVariable(simulationId, false)
    {
        SetName(name);
        Register();
    }
};

// The frame's answers plus the fake drawables: lets the legends lay out and
// reach their selectables.
class CTestLegendContext : public CFrameAnnotationContext
{
public:
    // Installing returns the context that was active before, which the destructor puts back.
    // Instances must therefore be destroyed in the reverse order of their creation.
    CTestLegendContext() : m_previous(AnnotationContext::Install(this)) {}
    ~CTestLegendContext() override { AnnotationContext::Install(m_previous); }
    // A copy would put the previous context back a second time when destroyed, so copying is ruled
    // out.
    CTestLegendContext(const CTestLegendContext &) = delete;
    CTestLegendContext &operator=(const CTestLegendContext &) = delete;

    // Answers from the drawable manager at each call and keeps no pointers, so a drawable deleted
    // in the meantime is simply not found. In that case the output is left untouched and the
    // result is false.
    bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const override
    {
        IDrawable *d = CDrawableManager::Instance()->FindDrawable(drawableId);
        if (!d)
            return false;
        drawable.scalarVariableId = d->GetScalarVariable();
        // Any id but -1 counts as known, whether or not a variable is registered under it. For id
        // 3 the name becomes "v3".
        drawable.scalarVariableKnown = drawable.scalarVariableId != -1;
        drawable.scalarVariableName = QStringLiteral("v%1").arg(drawable.scalarVariableId);
        drawable.colormap = d->GetColormap();
        drawable.selectable = d->GetSelectable();
        return true;
    }
    SAnnotationSubject DescribeSelectable(const ISelectable &) const override { return SAnnotationSubject(); }
    // Counts the call and reports that nothing was accepted. editOpensTheLegendTab() requires the
    // count to stay 0, because there the installed hook has to open the dialog instead.
    bool RunColormapDialog(qint64, qint64) override
    {
        ++m_dialogRuns;
        return false;
    }

    int m_dialogRuns = 0;

private:
    // Not owned; kept just to be installed again.
    IAnnotationContext *m_previous;
};

// A legend change as a user makes it in the tab.
using Change = std::function<void(QDialog &)>;
// What every edited legend must read after a change.
using LegendCheck = std::function<bool(const CAnnotationColormap &)>;
using LegendFlagSetter = std::function<void(CAnnotationColormap &, bool)>;
// A setting of a legend as text.
using LegendReading = std::function<QString(const CAnnotationColormap &)>;

// Runs a step on the next modal dialog once it is open; closes the dialog
// when the step left it open.
void OnNextModal(const std::function<void(QDialog *)> &step)
{
    // A modal dialog blocks its caller in a nested event loop, so the step is queued first and
    // runs inside that loop. OnNextModal() must therefore be called before the click that opens
    // the dialog. The step is captured by copy because the argument may be gone by the time the
    // timer fires.
    QTimer::singleShot(0, [step] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With no dialog open only a warning is given; the test then fails at its own checks of
        // the result.
        if (!modal) {
            qWarning("no modal dialog open");
            return;
        }
        step(modal);
        // An open dialog would hold the test in its event loop for good. This also covers a
        // QVERIFY failing inside the step, which returns from the step alone and not from the
        // test.
        if (modal->isVisible())
            modal->reject();
    });
}
} // namespace

// Lets functions be test data columns, so each row brings its own action or check. The macro
// specialises a template per type: two aliases of the same function signature would collide,
// whereas these four signatures differ.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(LegendCheck)
Q_DECLARE_METATYPE(LegendFlagSetter)
Q_DECLARE_METATYPE(LegendReading)

class TestColormapDialogLegend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void legendForm();
    void selectedLegendsChangeTogether_data();
    void selectedLegendsChangeTogether();
    void unsupportedSelectionDisablesTheTab();
    void viewLegendTitle_data();
    void viewLegendTitle();
    void viewLegendDescribesTheFirstColouredDrawable();
    void controls_data();
    void controls();
    void visibilityButtonsFollowTheFirst_data();
    void visibilityButtonsFollowTheFirst();
    void backgroundColourKeepsTheStyle();
    void pickers_data();
    void pickers();
    void legendOfDeletedDrawableIsSkipped();
    void editOpensTheLegendTab_data();
    void editOpensTheLegendTab();

private:
    // Creates an item with one drawable coloured by the given variable; -1 stands for none. The
    // pointer is borrowed from m_selectables.
    CColormapSelectable *Add(const QString &name, bool selected, qint64 scalarId = 3);
    // The index is the position in m_selectables, so it shifts for later items once an earlier one
    // is erased.
    CAnnotationColormap &Legend(int index) { return m_selectables.at(size_t(index))->Drawable(0)->m_legend; }
    // Two selected of five; legend 0 has its own settings.
    void AddFiveSurfaces();

    CRedrawCounter m_window;
    // Lets the variables find their simulation.
    CFrameDocumentHost m_host;
    // Opens pickers as real widgets while a CDialogRunnerScope is alive; tests that click a colour
    // or font button, or call Edit(), need such a scope.
    CWidgetDialogRunner m_widgetRunner;
    // Made new in init() for each row, so its counter starts at 0 each time.
    std::unique_ptr<CTestLegendContext> m_context;
    qint64 m_simulationId = -1;
    std::vector<std::unique_ptr<CColormapSelectable>> m_selectables;
    // Ids of the variables a test has registered, for cleanup() to remove.
    QVector<qint64> m_variables;
};

void TestColormapDialogLegend::initTestCase()
{
    InitializeUiResources();
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
    DocumentHost::Install(&m_host);
}

void TestColormapDialogLegend::init()
{
    m_simulationId = CSimulationManager::Instance()->AddSimulation(
        new CBareSimulation(QStringLiteral("legends"), 9), kColormapDialogLegendViewer);
    // From here until cleanup() the legends get their answers about drawables from this context.
    m_context = std::make_unique<CTestLegendContext>();
    m_window.m_updates.clear();
}

void TestColormapDialogLegend::cleanup()
{
    // Taken down from the users to the providers: first the drawables with their legends, then the
    // simulation and its variables, and last the context that the legends ask.
    m_selectables.clear();
    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, kColormapDialogLegendViewer);
    for (const qint64 id : qAsConst(m_variables))
        CVariableManager::Instance()->RemoveVariable(id);
    m_variables.clear();
    m_context.reset();
}

CColormapSelectable *TestColormapDialogLegend::Add(const QString &name, bool selected, qint64 scalarId)
{
    m_selectables.push_back(
        std::make_unique<CColormapSelectable>(kColormapDialogLegendViewer, m_simulationId, qint64(m_selectables.size() + 1), name));
    CColormapSelectable *s = m_selectables.back().get();
    s->m_selected = selected;
    CColormapDrawable *d = s->AddDrawable(scalarId);
    // Ties the legend to its drawable. Through this id the context finds the variable, the
    // colormap and the selectable the legend describes.
    d->m_legend.SetDrawableId(d->GetId());
    d->m_legend.SetPosition(QPoint(10, 10));
    return s;
}

void TestColormapDialogLegend::AddFiveSurfaces()
{
    // Items 1 and 3 are selected, neither the first nor neighbours, so a dialog that went by
    // position instead of selection would edit the wrong legends.
    for (int i = 0; i < 5; ++i)
        Add(QStringLiteral("surface %1").arg(i), i == 1 || i == 3);
    // These settings are what the tab must show after filling, since it reads the first selected
    // legend. The border corresponds to entry 2, "Outline", of the background menu.
    CAnnotationColormap &first = Legend(1);
    first.SetTitleText(QStringLiteral("First"));
    first.SetSubtitleText(QStringLiteral("Wing"));
    first.SetLabelCount(5);
    first.SetExponential(1);
    first.SetDecimals(7);
    first.SetBarWidth(33);
    first.SetBarHeight(222);
    first.SetBorder(true);
    first.SetVisible(true);
    // The second legend gets another title and label count but keeps the default bar of 40 by 200.
    // controls() uses both: the title tells the legends apart and the bar size shows what was left
    // alone.
    Legend(3).SetTitleText(QStringLiteral("Second"));
    Legend(3).SetLabelCount(9);
}

void TestColormapDialogLegend::legendForm()
{
    CColormapDialog dialog(nullptr);
    QCOMPARE(Child<QTabWidget>(dialog, "m_pTabWidget")->tabText(1), QStringLiteral("Legend"));
    QCOMPARE(Child<QGroupBox>(dialog, "m_pShowLegendCB")->title(), QStringLiteral("Show Legend"));
    QVERIFY(Child<QGroupBox>(dialog, "m_pShowLegendCB")->isCheckable());
    QCOMPARE(Child<QLineEdit>(dialog, "m_pTitleE")->placeholderText(), QStringLiteral("Variable Name"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_pSubTitleE")->placeholderText(), QStringLiteral("Object Name"));
    // Object name of each spin box with its smallest and largest value.
    const QList<QPair<const char *, QPair<int, int>>> spins{
        {"m_pLabelE", {1, 100}}, {"m_pFloatingPointE", {0, 99}}, {"m_pColorbarWidthE", {1, 5000}},
        {"m_pColorbarHeightE", {1, 5000}}};
    for (const auto &spin : spins) {
        QCOMPARE(Child<QSpinBox>(dialog, spin.first)->minimum(), spin.second.first);
        QCOMPARE(Child<QSpinBox>(dialog, spin.first)->maximum(), spin.second.second);
    }
    QCOMPARE(Child<QComboBox>(dialog, "m_pNumericalFormatCB")->itemText(1), QStringLiteral("Exponential"));
    QCOMPARE(Child<QComboBox>(dialog, "m_pBackgroundCB")->itemText(2), QStringLiteral("Outline"));
    QVERIFY(ShowsIcon(ColormapDialogLegendButton(dialog, "m_pTitleColorB"), QStringLiteral(":/Icons/color.png")));
    QVERIFY(ShowsIcon(ColormapDialogLegendButton(dialog, "m_pLabelFontB"), QStringLiteral(":/Icons/font.png")));
    // A missing file would give a null image here, and a comparison of two such images in
    // ShowsIcon() would succeed without proving anything.
    QVERIFY(!ColormapDialogLegendIconImage(QIcon(QStringLiteral(":/Icons/novisible.ico"))).isNull());
    QCOMPARE(ColormapDialogLegendButton(dialog, "m_pSubTitleFontB")->size(), QSize(28, 28));
    QCOMPARE(ColormapDialogLegendButton(dialog, "m_pLabelVisibleB")->toolTip(), QStringLiteral("Show / hide label"));

    dialog.ShowLegendTab();
    QCOMPARE(Child<QTabWidget>(dialog, "m_pTabWidget")->currentIndex(), 1);
}

void TestColormapDialogLegend::selectedLegendsChangeTogether_data()
{
    AddRejectionRows();
}

void TestColormapDialogLegend::selectedLegendsChangeTogether()
{
    QFETCH(Rejection_e, how);
    AddFiveSurfaces();
    // The saved bytes cover a legend's stored settings in a single comparison, so a change to a
    // setting that this test does not name would be found too.
    QVector<QByteArray> before;
    for (int i = 0; i < 5; ++i)
        before.append(Legend(i).Save());

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QVERIFY(Child<QWidget>(dialog, "m_pLegendTab")->isEnabled());
    // The tab shows the first legend and filling changes none.
    QCOMPARE(Child<QLineEdit>(dialog, "m_pTitleE")->text(), QStringLiteral("First"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_pSubTitleE")->text(), QStringLiteral("Wing"));
    QCOMPARE(Child<QSpinBox>(dialog, "m_pLabelE")->value(), 5);
    QCOMPARE(Child<QComboBox>(dialog, "m_pNumericalFormatCB")->currentIndex(), 1);
    QCOMPARE(Child<QSpinBox>(dialog, "m_pFloatingPointE")->value(), 7);
    QCOMPARE(Child<QSpinBox>(dialog, "m_pColorbarWidthE")->value(), 33);
    QCOMPARE(Child<QSpinBox>(dialog, "m_pColorbarHeightE")->value(), 222);
    QCOMPARE(Child<QComboBox>(dialog, "m_pBackgroundCB")->currentIndex(), 2);
    QVERIFY(Child<QGroupBox>(dialog, "m_pShowLegendCB")->isChecked());
    // Writing values into the controls makes them report changes. If these were applied during
    // filling, the first legend's settings would be copied into the second one.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Legend(i).Save(), before.at(i));
    QCOMPARE(m_window.TotalUpdates(), 0);

    dialog.show();
    // Three kinds of control are used: a text, a number and a menu. Each must reach both selected
    // legends at once.
    Child<QLineEdit>(dialog, "m_pTitleE")->setText(QStringLiteral("Mach"));
    Child<QSpinBox>(dialog, "m_pLabelE")->setValue(12);
    Child<QComboBox>(dialog, "m_pBackgroundCB")->setCurrentIndex(1);
    for (const int i : {1, 3}) {
        QCOMPARE(Legend(i).GetTitleText(), QStringLiteral("Mach"));
        QCOMPARE(Legend(i).GetLabelCount(), qint64(12));
        QVERIFY(Legend(i).HasBackground());
    }
    // Unselected legends must stay the same byte for byte while the edits are live.
    for (const int i : {0, 2, 4})
        QCOMPARE(Legend(i).Save(), before.at(i));

    RejectDialog(dialog, how);
    // Both edited legends return to their own earlier state. They had different titles and label
    // counts, so giving the first one's copy to both would fail.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Legend(i).Save(), before.at(i));
}

void TestColormapDialogLegend::unsupportedSelectionDisablesTheTab()
{
    // Selected items without legend support leave the tab nothing to edit. The third item supports
    // legends but is not selected, so it does not help.
    Add(QStringLiteral("a"), true)->m_supportsLegend = false;
    Add(QStringLiteral("b"), true)->m_supportsLegend = false;
    Add(QStringLiteral("idle"), false);
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QVERIFY(!Child<QWidget>(dialog, "m_pLegendTab")->isEnabled());

    // A selection that supports legends enables it again.
    m_selectables.back()->m_selected = true;
    // "b" stays selected and still has no legend support. One supporting item in the selection is
    // thus enough to enable the tab.
    m_selectables.front()->m_selected = false;
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QVERIFY(Child<QWidget>(dialog, "m_pLegendTab")->isEnabled());
}

void TestColormapDialogLegend::viewLegendTitle_data()
{
    // Variables by index: 0 "Pressure", 1 "Density", -1 none, 9 unknown.
    QTest::addColumn<QVector<int>>("variables");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    const QString various = QStringLiteral("various variables");
    // The drawable without a variable is passed over, so the two others still count as sharing
    // "Pressure".
    QTest::newRow("shared, untitled") << QVector<int>{0, -1, 0} << QString() << "Pressure";
    // The placeholder from an earlier, mixed selection is not taken for a title of the user and
    // gives way to the shared name.
    QTest::newRow("shared, placeholder") << QVector<int>{0, 0} << various << "Pressure";
    // A title equal to the name of some variable counts as set automatically and is replaced. The
    // next row shows the opposite: a text that names no variable is kept.
    QTest::newRow("shared, another variable's name") << QVector<int>{0, 0} << "Density" << "Pressure";
    QTest::newRow("shared, the user's title") << QVector<int>{0, 0} << "My own" << "My own";
    QTest::newRow("two variables") << QVector<int>{0, 1} << QString() << various;
    QTest::newRow("two variables, a variable's name") << QVector<int>{1, 0} << "Density" << various;
    // "Pressure" is a variable's name but no drawable is coloured by it, so the title must not
    // survive.
    QTest::newRow("none") << QVector<int>{-1, -1} << "Pressure" << various;
    // The drawables agree on an id, but no variable can be found for it, and without a name there
    // is nothing to show.
    QTest::newRow("variable gone") << QVector<int>{9, 9} << QString() << various;
}

void TestColormapDialogLegend::viewLegendTitle()
{
    QFETCH(QVector<int>, variables);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    m_variables.append((new CNamedVariable(m_simulationId, QStringLiteral("Pressure")))->GetId());
    m_variables.append((new CNamedVariable(m_simulationId, QStringLiteral("Density")))->GetId());
    for (int i = 0; i < variables.size(); ++i) {
        const int v = variables.at(i);
        // Turns the row's index into an id: negative stays -1, 0 and 1 give the two registered
        // variables, and 9 becomes 100009, an id meant to belong to none.
        const qint64 id = v < 0 ? -1 : v < m_variables.size() ? m_variables.at(v) : 100000 + v;
        Add(QStringLiteral("s%1").arg(i), true, id);
    }
    // As every item is selected, the dialog edits the legend of the view instead of the legends of
    // the drawables. It is fetched before filling so that a title can be put in place first.
    CAnnotationColormap *legend =
        CSimulationManager::Instance()->GetSimulation(m_simulationId)->GetColormapAnnotation(kColormapDialogLegendViewer, true);
    legend->SetTitleText(title);
    // Switched on so that the check below sees filling switch it off.
    legend->SetSubtitleShown(true);

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QCOMPARE(legend->GetTitleText(), expected);
    QVERIFY(!legend->IsSubtitleShown());
    QCOMPARE(Child<QLineEdit>(dialog, "m_pTitleE")->text(), expected);
    // Only the view's legend is edited.
    Child<QSpinBox>(dialog, "m_pLabelE")->setValue(17);
    QCOMPARE(legend->GetLabelCount(), qint64(17));
    // The drawables' own legends keep the count of a newly made legend, which differs from the 17
    // given to the view's legend.
    QCOMPARE(Legend(0).GetLabelCount(), CAnnotationColormap().GetLabelCount());
}

void TestColormapDialogLegend::viewLegendDescribesTheFirstColouredDrawable()
{
    // The item without a variable comes first, so taking simply the first drawable would give a
    // different result from taking the first coloured one.
    Add(QStringLiteral("plain"), true, -1);
    Add(QStringLiteral("coloured"), true, 4);
    CAnnotationColormap *legend =
        CSimulationManager::Instance()->GetSimulation(m_simulationId)->GetColormapAnnotation(kColormapDialogLegendViewer, true);
    legend->SetTitleText(QStringLiteral("Kept"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QCOMPARE(legend->GetDrawableId(), m_selectables.at(1)->Drawable(0)->GetId());
    // Filling gave the legend another drawable to describe and must also lay it out again, so that
    // no outdated layout is left to paint.
    QVERIFY(!legend->IsLayoutDirty());
    // Changed directly and not through the tab: "Cancel" must put the whole saved copy back, not
    // only the settings its controls have touched.
    legend->SetTitleText(QStringLiteral("Changed"));
    legend->SetSubtitleShown(true);

    // "Cancel" gives the copy taken at filling back.
    QTest::mouseClick(ColormapDialogLegendButton(dialog, "m_pCancelB"), Qt::LeftButton);
    QCOMPARE(legend->GetTitleText(), QStringLiteral("Kept"));
    QVERIFY(!legend->IsSubtitleShown());

    // Without a coloured drawable it describes the first one.
    m_selectables.pop_back();
    // The last item was the coloured one. With just the plain item left the legend still needs a
    // drawable to describe, so it takes the first there is.
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QCOMPARE(legend->GetDrawableId(), m_selectables.at(0)->Drawable(0)->GetId());
}

void TestColormapDialogLegend::controls_data()
{
    QTest::addColumn<Change>("change");
    // Whether the change must lay the legend out again. Texts, counts, formats and bar sizes do;
    // background and visibility do not.
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<LegendCheck>("holds");
    using Check = LegendCheck;

    // Each row sets a value other than the one the first legend shows, because a control that is
    // given its present value reports no change. The labels go from 5 to 4, for example.
    QTest::newRow("title") << Change([](QDialog &d) { Child<QLineEdit>(d, "m_pTitleE")->setText("T"); }) << true
                           << Check([](const CAnnotationColormap &l) { return l.GetTitleText() == "T"; });
    QTest::newRow("subtitle") << Change([](QDialog &d) { Child<QLineEdit>(d, "m_pSubTitleE")->setText("S"); })
                              << true
                              << Check([](const CAnnotationColormap &l) { return l.GetSubtitleText() == "S"; });
    QTest::newRow("labels") << Change([](QDialog &d) { Child<QSpinBox>(d, "m_pLabelE")->setValue(4); }) << true
                            << Check([](const CAnnotationColormap &l) { return l.GetLabelCount() == 4; });
    QTest::newRow("format") << Change([](QDialog &d) {
        Child<QComboBox>(d, "m_pNumericalFormatCB")->setCurrentIndex(0);
    }) << true << Check([](const CAnnotationColormap &l) { return l.GetExponential() == 0; });
    QTest::newRow("decimals") << Change([](QDialog &d) { Child<QSpinBox>(d, "m_pFloatingPointE")->setValue(2); })
                              << true << Check([](const CAnnotationColormap &l) { return l.GetDecimals() == 2; });
    // Each bar extent keeps the other one of each legend.
    QTest::newRow("bar width") << Change([](QDialog &d) { Child<QSpinBox>(d, "m_pColorbarWidthE")->setValue(80); })
                               << true << Check([](const CAnnotationColormap &l) {
                                      // The first legend keeps its height of 222 and the second
                                      // its 200. Writing the size shown in the tab to both would
                                      // give the second one a height of 222.
                                      return l.GetBarSize().width() == 80 &&
                                             l.GetBarSize().height() == (l.GetTitleText() == "First" ? 222 : 200);
                                  });
    QTest::newRow("bar height") << Change([](QDialog &d) {
        Child<QSpinBox>(d, "m_pColorbarHeightE")->setValue(90);
    }) << true << Check([](const CAnnotationColormap &l) {
        // The same rule the other way round: the widths stay 33 and 40 while both heights become
        // 90.
        return l.GetBarSize().height() == 90 && l.GetBarSize().width() == (l.GetTitleText() == "First" ? 33 : 40);
    });
    QTest::newRow("no background") << Change([](QDialog &d) {
        Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(0);
    }) << false << Check([](const CAnnotationColormap &l) { return !l.HasBackground() && !l.HasBorder(); });
    QTest::newRow("solid") << Change([](QDialog &d) { Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(1); })
                           << false
                           << Check([](const CAnnotationColormap &l) { return l.HasBackground() && !l.HasBorder(); });
    QTest::newRow("outline") << Change([](QDialog &d) {
        // From solid, so that the change is seen.
        Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(1);
        // The tab starts at "Outline" because the first legend has a border, so choosing it
        // directly would not be reported as a change.
        Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(2);
    }) << false << Check([](const CAnnotationColormap &l) { return !l.HasBackground() && l.HasBorder(); });
    QTest::newRow("hide legend") << Change([](QDialog &d) {
        QGroupBox *box = Child<QGroupBox>(d, "m_pShowLegendCB");
        // setChecked() does not emit clicked(), which a group box sends when the user clicks its
        // check mark, so the signal follows by hand with the new state.
        box->setChecked(false);
        emit box->clicked(false);
    }) << false << Check([](const CAnnotationColormap &l) { return !l.IsVisible(); });
}

void TestColormapDialogLegend::controls()
{
    QFETCH(Change, change);
    QFETCH(bool, laidOut);
    QFETCH(LegendCheck, holds);
    AddFiveSurfaces();
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    for (const int i : {1, 3}) {
        // Dirty again, so that a layout shows.
        Legend(i).SetDrawableId(Legend(i).GetDrawableId());
        // Filling may have left the layout up to date. The check makes sure that a clean layout
        // after the change really results from the change.
        QVERIFY(Legend(i).IsLayoutDirty());
    }
    // The outline row passes through "Solid" first: one redraw more.
    const bool twoSteps = QByteArray(QTest::currentDataTag()) == "outline";

    change(dialog);
    for (const int i : {1, 3}) {
        QVERIFY2(holds(Legend(i)), qPrintable(QString::number(i)));
        // Read both ways: rows with laidOut must have cleaned the layout, and the others must have
        // left it dirty, which shows that no needless layout was made.
        QCOMPARE(!Legend(i).IsLayoutDirty(), laidOut);
    }
    // One redraw per change, not one per legend, although two legends are edited.
    QCOMPARE(m_window.Updates(kColormapDialogLegendViewer), twoSteps ? 2 : 1);
    QCOMPARE(m_window.TotalUpdates(), m_window.Updates(kColormapDialogLegendViewer));
}

void TestColormapDialogLegend::visibilityButtonsFollowTheFirst_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<LegendCheck>("shown");
    QTest::addColumn<LegendFlagSetter>("show");
    using Get = LegendCheck;
    using Set = LegendFlagSetter;
    // A pointer to a member function fits these types because std::function passes the first
    // argument as the object: the check calls IsTitleShown() on the legend, and the setter calls
    // SetTitleShown() on it with the flag.
    QTest::newRow("title") << QByteArray("m_pTitleVisibleB") << Get(&CAnnotationColormap::IsTitleShown)
                           << Set(&CAnnotationColormap::SetTitleShown);
    QTest::newRow("subtitle") << QByteArray("m_pSubTitleVisibleB") << Get(&CAnnotationColormap::IsSubtitleShown)
                              << Set(&CAnnotationColormap::SetSubtitleShown);
    QTest::newRow("labels") << QByteArray("m_pLabelVisibleB") << Get(&CAnnotationColormap::AreLabelsShown)
                            << Set(&CAnnotationColormap::SetLabelsShown);
}

void TestColormapDialogLegend::visibilityButtonsFollowTheFirst()
{
    QFETCH(QByteArray, button);
    QFETCH(LegendCheck, shown);
    QFETCH(LegendFlagSetter, show);
    AddFiveSurfaces();
    // The legends disagree: the first shows it, the second does not.
    show(Legend(1), true);
    // The button shows the state of the first legend. The first click must therefore hide the part
    // in both and the second show it in both; toggling each legend by itself would keep them
    // different.
    show(Legend(3), false);
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    QPushButton *toggle = ColormapDialogLegendButton(dialog, button.constData());
    QVERIFY(ShowsIcon(toggle, QStringLiteral(":/Icons/visible.png")));
    // Marks the layout as outdated so that the click can be seen to renew it.
    Legend(1).SetDrawableId(Legend(1).GetDrawableId());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!shown(Legend(1)) && !shown(Legend(3)));
    QVERIFY(ShowsIcon(toggle, QStringLiteral(":/Icons/novisible.ico")));
    QVERIFY(!Legend(1).IsLayoutDirty());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(shown(Legend(1)) && shown(Legend(3)));
    QVERIFY(ShowsIcon(toggle, QStringLiteral(":/Icons/visible.png")));
    // Two clicks, two redraws, with both legends changed each time.
    QCOMPARE(m_window.Updates(kColormapDialogLegendViewer), 2);
}

void TestColormapDialogLegend::backgroundColourKeepsTheStyle()
{
    CDialogRunnerScope runner(&m_widgetRunner);
    AddFiveSurfaces();
    // Colour and pattern differ between the two legends, so the result tells which legend supplied
    // each of them.
    Legend(1).SetBackgroundBrush(QBrush(Qt::red, Qt::Dense4Pattern));
    Legend(3).SetBackgroundBrush(QBrush(Qt::green, Qt::SolidPattern));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);

    QColor offered;
    // Queued before the click below, which does not return until the picker is closed. The
    // reference to offered is good for the same reason: the step runs while this function is
    // waiting.
    OnNextModal([&offered](QDialog *modal) {
        auto *picker = qobject_cast<QColorDialog *>(modal);
        QVERIFY(picker);
        offered = picker->currentColor();
        picker->setCurrentColor(Qt::blue);
        picker->accept();
    });
    QTest::mouseClick(ColormapDialogLegendButton(dialog, "m_pBackgroundColorB"), Qt::LeftButton);
    // The picker opens with the first legend's colour.
    QCOMPARE(offered, QColor(Qt::red));
    // Both legends end up blue with the first one's Dense4 pattern. The picker supplies only a
    // colour, the pattern comes from the legend shown in the tab, and the second one's solid
    // pattern is replaced.
    for (const int i : {1, 3})
        QCOMPARE(Legend(i).GetBackgroundBrush(), QBrush(Qt::blue, Qt::Dense4Pattern));
    QCOMPARE(m_window.Updates(kColormapDialogLegendViewer), 1);
}

void TestColormapDialogLegend::pickers_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("font");
    QTest::addColumn<bool>("accept");
    // What a legend reads of the kind the button edits.
    QTest::addColumn<LegendReading>("read");
    using Read = LegendReading;
    // Each reading turns one property into text, so a single test body can compare colours and
    // fonts alike. A colour's name has the form #rrggbb.
    const Read titleColor = [](const CAnnotationColormap &l) { return l.GetTitleColor().name(); };
    const Read subtitleColor = [](const CAnnotationColormap &l) { return l.GetSubtitleColor().name(); };
    const Read labelColor = [](const CAnnotationColormap &l) { return l.GetLabelColor().name(); };
    const Read titleFont = [](const CAnnotationColormap &l) { return l.GetTitleFont().toString(); };
    const Read subtitleFont = [](const CAnnotationColormap &l) { return l.GetSubtitleFont().toString(); };
    const Read labelFont = [](const CAnnotationColormap &l) { return l.GetLabelFont().toString(); };
    // Six buttons, each accepted and cancelled, give twelve rows.
    for (const bool accept : {true, false}) {
        const char *how = accept ? "accepted" : "cancelled";
        QTest::addRow("title colour %s", how) << QByteArray("m_pTitleColorB") << false << accept << titleColor;
        QTest::addRow("subtitle colour %s", how) << QByteArray("m_pSubTitleColorB") << false << accept
                                                 << subtitleColor;
        QTest::addRow("label colour %s", how) << QByteArray("m_pLabelColorB") << false << accept << labelColor;
        QTest::addRow("title font %s", how) << QByteArray("m_pTitleFontB") << true << accept << titleFont;
        QTest::addRow("subtitle font %s", how) << QByteArray("m_pSubTitleFontB") << true << accept << subtitleFont;
        QTest::addRow("label font %s", how) << QByteArray("m_pLabelFontB") << true << accept << labelFont;
    }
}

void TestColormapDialogLegend::pickers()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, font);
    QFETCH(bool, accept);
    QFETCH(LegendReading, read);
    CDialogRunnerScope runner(&m_widgetRunner);
    AddFiveSurfaces();
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    for (const int i : {1, 3})
        Legend(i).SetDrawableId(Legend(i).GetDrawableId());
    // Read before the picker opens; the cancelled rows must find exactly these texts again.
    const QString before1 = read(Legend(1));
    const QString before3 = read(Legend(3));

    QFont chosenFont(QStringLiteral("Sans Serif"), 23);
    chosenFont.setItalic(true);
    OnNextModal([font, accept, &chosenFont](QDialog *modal) {
        if (font) {
            auto *picker = qobject_cast<QFontDialog *>(modal);
            QVERIFY(picker);
            QVERIFY(picker->testOption(QFontDialog::DontUseNativeDialog));
            picker->setCurrentFont(chosenFont);
            // The dialog may settle on a font that differs from the requested one, for instance
            // when the family is not installed. The font it really holds is read back, and the
            // legends are compared with that.
            chosenFont = picker->currentFont();
        } else {
            auto *picker = qobject_cast<QColorDialog *>(modal);
            QVERIFY(picker);
            // The test drives Qt's own picker, so the dialog has to ask for it instead of the
            // platform's.
            QVERIFY(picker->testOption(QColorDialog::DontUseNativeDialog));
            picker->setCurrentColor(QColor(12, 34, 56));
        }
        // In the cancelled rows the picker is simply left open, and OnNextModal() rejects it after
        // the step.
        if (accept)
            modal->accept();
    });
    QTest::mouseClick(ColormapDialogLegendButton(dialog, button.constData()), Qt::LeftButton);

    if (!accept) {
        QCOMPARE(read(Legend(1)), before1);
        QCOMPARE(read(Legend(3)), before3);
        // A cancelled picker must not even ask for a redraw, although a value had been set in it.
        QCOMPARE(m_window.TotalUpdates(), 0);
        return;
    }
    // The colour 12, 34, 56 is expected as #0c2238.
    const QString expected = font ? chosenFont.toString() : QColor(12, 34, 56).name();
    QCOMPARE(read(Legend(1)), expected);
    QCOMPARE(read(Legend(3)), expected);
    // Fonts change the layout, colours only the painting.
    QCOMPARE(!Legend(1).IsLayoutDirty(), font);
    QCOMPARE(m_window.Updates(kColormapDialogLegendViewer), 1);
}

void TestColormapDialogLegend::legendOfDeletedDrawableIsSkipped()
{
    AddFiveSurfaces();
    // Saved before filling, for the comparison after "Cancel".
    const QByteArray before = Legend(1).Save();
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    dialog.show();
    // The second edited legend goes with its item.
    m_selectables.erase(m_selectables.begin() + 3);

    // The change must reach the remaining legend and step over the deleted one, which can no
    // longer be looked up.
    Child<QLineEdit>(dialog, "m_pTitleE")->setText(QStringLiteral("Left"));
    QCOMPARE(Legend(1).GetTitleText(), QStringLiteral("Left"));
    // Restoring meets the same gap: a saved copy exists for a legend that is gone, and it has to
    // be skipped.
    QTest::mouseClick(ColormapDialogLegendButton(dialog, "m_pCancelB"), Qt::LeftButton);
    QCOMPARE(Legend(1).Save(), before);

    // The first one gone too: the tab's buttons act on nothing.
    dialog.InitFromSelection(kColormapDialogLegendViewer, m_simulationId, false);
    dialog.show();
    // This was the only item still selected, so no legend is left for the tab to edit, and the
    // button has no first legend to take its state from.
    m_selectables.erase(m_selectables.begin() + 1);
    m_window.m_updates.clear();
    QTest::mouseClick(ColormapDialogLegendButton(dialog, "m_pTitleVisibleB"), Qt::LeftButton);
    // With nothing changed there is no view to redraw.
    QCOMPARE(m_window.TotalUpdates(), 0);
}

void TestColormapDialogLegend::editOpensTheLegendTab_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestColormapDialogLegend::editOpensTheLegendTab()
{
    QFETCH(bool, accept);
    CDialogRunnerScope runner(&m_widgetRunner);
    // As long as it lives, a legend's Edit() opens the real dialog through it.
    CColormapDialogHook hook;
    AddFiveSurfaces();
    // Not one of the two items selected by AddFiveSurfaces(), so the selection has to change for
    // this legend to be the one edited.
    CColormapSelectable *target = m_selectables.at(2).get();
    CAnnotationColormap &legend = target->Drawable(0)->m_legend;

    bool sawLegendTab = false;
    QStringList selected;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    QVERIFY(simulation);
    qint64 depthInDialog = -1;
    // Capturing by reference is fine here, because the step runs inside legend.Edit() below, while
    // all these locals still exist.
    OnNextModal([&](QDialog *modal) {
        auto *dialog = qobject_cast<CColormapDialog *>(modal);
        QVERIFY(dialog);
        // Read while the dialog is open: an enclosing change must already have begun, so that
        // everything the dialog applies falls into it.
        depthInDialog = simulation->GetChangeDepth();
        sawLegendTab = Child<QTabWidget>(*dialog, "m_pTabWidget")->currentIndex() == 1;
        for (const auto &s : m_selectables) {
            if (s->m_selected)
                selected.append(s->m_columns.value(0));
        }
        // Filled without deselecting: the legend of the selected one is edited.
        Child<QLineEdit>(*dialog, "m_pTitleE")->setText(QStringLiteral("Edited"));
        // Ends the dialog, which lets legend.Edit() return with true for OK and false for Cancel.
        QTest::mouseClick(ColormapDialogLegendButton(*dialog, accept ? "m_pOKB" : "m_pCancelB"), Qt::LeftButton);
    });
    QCOMPARE(legend.Edit(), accept);
    QVERIFY(sawLegendTab);
    // Edit() has selected its own item and deselected items 1 and 3, so the dialog's normal
    // filling finds just this legend.
    QCOMPARE(selected, QStringList{QStringLiteral("surface 2")});
    // The legend had no title before, so after "Cancel" the text is empty again.
    QCOMPARE(legend.GetTitleText(), accept ? QStringLiteral("Edited") : QString());
    QCOMPARE(m_context->m_dialogRuns, 0);
    // What the dialog applies is one undo step, as from the main window.
    QCOMPARE(depthInDialog, qint64(1));
    // The change is closed again with either button; a depth left at 1 would draw later changes
    // into the same undo step.
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
}

QTEST_MAIN(TestColormapDialogLegend)
#include "tst_colormapdialoglegend.moc"
