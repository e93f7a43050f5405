// The colormap dialog's "Colormap" tab on fake selectables: its form, the
// filling from a view's selection, the range edits and menu, the live
// application, and how OK and every kind of rejection leave the drawables.

#include "colormapdialogdoubles.h"

#include "core/colormaps/colormapnames.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cfloat>
#include <memory>
#include <vector>

namespace
{
// Simulations and selectables of these tests are created in this one view, so comparing
// Updates(kViewer) with TotalUpdates() also shows that no other view was asked to redraw.
const qint64 kViewer = 11;
// Added to the expected span in rangeMenu(): a range of 0 to 100 must come with the span 100 - 0 +
// kEpsilon, a form that stays above zero even when both ends are equal.
const double kEpsilon = DBL_EPSILON;

// Looks a widget up by object name and type. findChild() searches the whole tree, so it also
// reaches controls inside the tab pages. It returns null when the name or the type does not match,
// so a widget renamed in the dialog has to be renamed in the accessors below as well.
template <typename Widget>
Widget *ColormapDialogChild(const QDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QLatin1String(name));
}

CLineEdit *MinEdit(const QDialog &d)
{
    return ColormapDialogChild<CLineEdit>(d, "m_pMinE");
}
CLineEdit *MaxEdit(const QDialog &d)
{
    return ColormapDialogChild<CLineEdit>(d, "m_pMaxE");
}
CRangeSlider *Slider(const QDialog &d)
{
    return ColormapDialogChild<CRangeSlider>(d, "m_pSlider");
}
QComboBox *MapCombo(const QDialog &d)
{
    return ColormapDialogChild<QComboBox>(d, "m_pColormapCB");
}
QComboBox *RangeMenu(const QDialog &d)
{
    return ColormapDialogChild<QComboBox>(d, "m_pRangeCB");
}
QSpinBox *Contours(const QDialog &d)
{
    return ColormapDialogChild<QSpinBox>(d, "m_pContourAmountE");
}
QTabWidget *Tabs(const QDialog &d)
{
    return ColormapDialogChild<QTabWidget>(d, "m_pTabWidget");
}

// (range minimum, handle 0, handle 1, range maximum).
QVector<double> SliderState(const CRangeSlider &slider)
{
    // The indices -1 and 2 lie one outside the two handles and read the ends of the slider's
    // range. {0, 20, 80, 100} therefore means a range of 0 to 100 with the handles at 20 and 80.
    return {slider.GetHandleValue(-1), slider.GetHandleValue(0), slider.GetHandleValue(1),
            slider.GetHandleValue(2)};
}

// What the user does after typing: the edit loses focus.
void ColormapDialogType(CLineEdit *edit, const QString &text)
{
    // setText() alone does not emit editingFinished(), which a line edit sends on Return or on
    // losing focus. Without the explicit signal the dialog would not take the text as finished
    // input.
    edit->setText(text);
    emit edit->editingFinished();
}

// A user's choice in the range menu.
void ChooseRange(QComboBox *menu, int index)
{
    // A combo box emits activated() for a user's choice but not for setCurrentIndex(), hence the
    // signal sent by hand. The index is set first so that a slot reading the current index sees
    // the chosen entry.
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

// The default local range is inverted, with its minimum above its maximum, and stands for "not
// known". Tests that bind a map to its local range pass both ends, except where the unknown range
// is the case under test.
SColormap Colormap(int index, double minimum, double maximum, bool bound, double localMinimum = DBL_MAX,
                   double localMaximum = -DBL_MAX)
{
    SColormap map;
    map.index = index;
    map.SetRange(qMakePair(minimum, maximum));
    map.bindToLocal = bound;
    map.localMinimum = localMinimum;
    map.localMaximum = localMaximum;
    return map;
}

bool SameColormap(const SColormap &a, const SColormap &b)
{
    // Exact comparison is intended: a restored colormap must be the saved one, not one recomputed
    // to nearly the same numbers. Span, binding and local range count too, because an application
    // that left index and range alone would still show in them.
    return a.index == b.index && a.minimum == b.minimum && a.maximum == b.maximum && a.span == b.span &&
           a.bindToLocal == b.bindToLocal && a.localMinimum == b.localMinimum && a.localMaximum == b.localMaximum;
}

// A variable whose full range at the shown time 0.5 is known in advance.
class CColormapDialogRangedVariable : public IVariable
{
public:
    // The object registers itself and the test keeps just its id, which it later hands to
    // RemoveVariable().
    CColormapDialogRangedVariable(qint64 simulationId, const ValueRange &range) : IVariable(simulationId, false)
    {
        Register();
        // Storing the range beforehand lets the dialog find it without any result data. The key's
        // time of 0.5 must equal what the test's shown-time query answers; with another time the
        // lookup would miss this entry.
        ValueRangeCache().insert(ValueRangeKey(simulationId, 0.5, -1), range);
    }
};
} // namespace

// Needed before SColormap can be a test data column, as in setColormapShowsTheRange_data(). The
// macro specialises a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SColormap)

class TestColormapDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these four slots by name: initTestCase() and cleanupTestCase() run once around
    // the whole class, init() and cleanup() around each test function and each of its data rows.
    // Every row thus starts with a new simulation and no selectables.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void nothingSelected_data();
    void nothingSelected();
    void fillsFromTheSelection();
    void partialSelectionTakesTheVariablesRange();
    void deselectWhileOpen_data();
    void deselectWhileOpen();
    void unknownSimulationChangesNothing();
    void contoursShown_data();
    void contoursShown();
    void rangeMenu_data();
    void rangeMenu();
    void selectedRangeWithoutValuesKeepsTheEdits();
    void typedValues_data();
    void typedValues();
    void sliderDragWritesTheEdit();
    void mapChangeWhileFillingAppliesNothing();
    void userMapChangeRecolours();
    void contourChangeReachesEveryDrawable();
    void setColormapShowsTheRange_data();
    void setColormapShowsTheRange();
    void setColormapAppliesAfterFilling();
    void rejectionRestoresOnce_data();
    void rejectionRestoresOnce();
    void okKeepsTheChanges();
    void refillSavesTheNewSelection();
    void deletedSelectableIsSkipped_data();
    void deletedSelectableIsSkipped();

private:
    // The returned pointer is borrowed from m_selectables and stays valid until that entry is
    // erased or cleanup() runs. Adding more does not invalidate it, since the vector moves its
    // unique_ptrs and not the objects.
    CColormapSelectable *Add(const QString &name, bool selected);
    // An unselected selectable with a shown drawable that has no variable:
    // part of what select-all takes, with no values.
    CColormapSelectable *AddIdle(const QString &name);
    // A shown drawable coloured by variable 3 with the colormap and the data range.
    CColormapDrawable *AddDrawable(CColormapSelectable *s, const SColormap &map,
                                   QPair<double, double> data = qMakePair(DBL_MAX, -DBL_MAX),
                                   qint64 contours = 16);

    // Stands in for the main window and records redraw requests per view. It stays registered for
    // the whole run, so a test that counts from a later point clears m_updates itself.
    CRedrawCounter m_window;
    qint64 m_simulationId = -1;
    // The order of adding matters: tests reach the last one through back() and erase by position.
    std::vector<std::unique_ptr<CColormapSelectable>> m_selectables;
};

void TestColormapDialog::initTestCase()
{
    InitializeUiResources();
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
}

void TestColormapDialog::cleanupTestCase()
{
    // Let deferred deletions of the dialogs' widgets run.
    QTest::qWait(50);
}

void TestColormapDialog::init()
{
    // The new simulation goes to the manager, and cleanup() closes it there through the returned
    // id.
    m_simulationId = CSimulationManager::Instance()->AddSimulation(
        new CBareSimulation(QStringLiteral("coloured"), 9), kViewer);
    // Cleared last, so that redraws requested while the simulation was being added do not count
    // for the test.
    m_window.m_updates.clear();
}

void TestColormapDialog::cleanup()
{
    // The selectables carry the simulation's id, so they go before the simulation is closed.
    m_selectables.clear();
    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, kViewer);
}

CColormapSelectable *TestColormapDialog::Add(const QString &name, bool selected)
{
    // Ids come from the vector's size and start at 1. After an erase a number could repeat: with
    // ids 1, 2 and 3, removing the second leaves size 2 and the next id would be 3 again. Tests
    // therefore add everything they need before they erase.
    m_selectables.push_back(
        std::make_unique<CColormapSelectable>(kViewer, m_simulationId, qint64(m_selectables.size() + 1), name));
    m_selectables.back()->m_selected = selected;
    return m_selectables.back().get();
}

// Adding one of these keeps a selection partial. That decides where the dialog takes its global
// range from: with everything selected it is the range in force, otherwise the range of the
// variables, or 0 to 100 when none is known.
CColormapSelectable *TestColormapDialog::AddIdle(const QString &name)
{
    CColormapSelectable *s = Add(name, false);
    // The id -1 means no scalar variable, so the drawable is shown but not coloured.
    s->AddDrawable(-1);
    return s;
}

CColormapDrawable *TestColormapDialog::AddDrawable(CColormapSelectable *s, const SColormap &map,
                                                   QPair<double, double> data, qint64 contours)
{
    // For variable 3 no range is known in these tests, which is why their partial selections start
    // with a slider from 0 to 100.
    CColormapDrawable *d = s->AddDrawable(3);
    d->m_colormap = map;
    d->m_dataRange = data;
    d->m_contours = contours;
    return d;
}

void TestColormapDialog::form()
{
    CColormapDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("CColormapDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Colormap"));
    QVERIFY(!dialog.windowIcon().isNull());

    QStringList names;
    for (int i = 0; i < MapCombo(dialog)->count(); ++i)
        names.append(MapCombo(dialog)->itemText(i));
    // The order is compared as well as the names, because the position in the menu is the number
    // stored in SColormap::index. Choosing entry 12 must give a drawable the index 12.
    QCOMPARE(names, GetColormapNames());
    // With 18 names the last valid index is 17, the entry shown when the selection offers no
    // colormap.
    QCOMPARE(names.size(), 18);
    QCOMPARE(MapCombo(dialog)->currentIndex(), 0);

    QComboBox *menu = RangeMenu(dialog);
    QCOMPARE(menu->count(), 3);
    QCOMPARE(menu->itemText(0), QStringLiteral("Set Range ..."));
    QCOMPARE(menu->itemText(1), QStringLiteral("Global"));
    QCOMPARE(menu->itemText(2), QStringLiteral("Selected Item(s)"));
    QVERIFY(!menu->itemIcon(0).isNull());
    // Entry 0 is a caption more than a command: the menu returns to it after each choice, and
    // choosing it applies nothing, as rangeMenu() checks.
    QCOMPARE(menu->currentIndex(), 0);

    QCOMPARE(Contours(dialog)->minimum(), 2);
    QCOMPARE(Contours(dialog)->maximum(), 512);
    QCOMPARE(Contours(dialog)->value(), 16);

    QTabWidget *tabs = Tabs(dialog);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Colormap"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Legend"));
    QCOMPARE(tabs->currentIndex(), 0);

    QVERIFY(ColormapDialogChild<QPushButton>(dialog, "m_pOKB")->isDefault());
    QCOMPARE(ColormapDialogChild<QPushButton>(dialog, "m_pOKB")->text(), QStringLiteral("OK"));
    QCOMPARE(ColormapDialogChild<QPushButton>(dialog, "m_pCancelB")->text(), QStringLiteral("Cancel"));
    QCOMPARE(Slider(dialog)->orientation(), Qt::Vertical);
    QVERIFY(Slider(dialog)->IsInverted());

    // The tab order runs from the map through the edits to the slider.
    QWidget *next = MapCombo(dialog);
    QList<QWidget *> order;
    for (int i = 0; i < 3; ++i) {
        // The focus chain links all widgets of the window, including ones that Tab skips, so the
        // inner loop steps on until the focus policy has the Tab bit. As next keeps its place
        // between rounds, three rounds collect three successive stops. The chain is circular and
        // holds at least the starting combo box, so the search ends.
        do
            next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus));
        order.append(next);
    }
    QCOMPARE(order, (QList<QWidget *>{MaxEdit(dialog), MinEdit(dialog), Slider(dialog)}));

    // A fresh dialog asks no view to redraw.
    dialog.SetColormap(Colormap(4, 1.0, 2.0, false));
    // The dialog was never filled, so it knows neither a view nor drawables, and SetColormap() can
    // change no more than its own edits.
    QCOMPARE(m_window.TotalUpdates(), 0);
}

void TestColormapDialog::nothingSelected_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<Rejection_e>("how");
    // The rejection kind is a filler in this row; the test reads it only when accept is false.
    QTest::newRow("OK") << true << Reject_CancelButton;
    QTest::newRow("Cancel") << false << Reject_CancelButton;
    QTest::newRow("Escape") << false << Reject_Escape;
}

void TestColormapDialog::nothingSelected()
{
    QFETCH(bool, accept);
    QFETCH(Rejection_e, how);
    CColormapSelectable *idle = Add(QStringLiteral("idle"), false);
    // The map starts bound to a local range because applying a colormap clears bindToLocal. Even
    // an application that wrote the same index and numbers back would be noticed.
    const SColormap before = Colormap(3, 5.0, 6.0, true, 5.5, 5.8);
    CColormapDrawable *d = AddDrawable(idle, before, qMakePair(5.0, 6.0), 30);

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, true);
    // These are the values for an empty selection: the last map, 16 contours and 0 to 100. None of
    // them comes from the unselected drawable, which has map 3, 30 contours and 5 to 6.
    QCOMPARE(MapCombo(dialog)->currentIndex(), 17);
    QCOMPARE(Contours(dialog)->value(), 16);
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{0.0, 0.0, 100.0, 100.0}));
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("0"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("100"));
    QVERIFY(!ColormapDialogChild<QWidget>(dialog, "m_pLegendTab")->isEnabled());

    dialog.show();
    if (accept)
        QTest::mouseClick(ColormapDialogChild<QPushButton>(dialog, "m_pOKB"), Qt::LeftButton);
    else
        RejectDialog(dialog, how);
    // QCOMPARE needs both sides to have one type, hence the casts of the enum values to the int
    // that result() returns.
    QCOMPARE(dialog.result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(SameColormap(d->m_colormap, before));
    QCOMPARE(d->m_contours, qint64(30));
    QCOMPARE(idle->m_colormapCalls, 0);
    // Leaving the dialog gives back the selection saved at filling, and that one was empty.
    QVERIFY(!idle->m_selected);
}

void TestColormapDialog::fillsFromTheSelection()
{
    // Two of three selected: the global range is the variables' (none known
    // here, so 0 to 100) and the handles show the range in force within it.
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    AddDrawable(a, Colormap(5, 20.0, 60.0, false), qMakePair(2.5, 4.0), 24);
    CColormapSelectable *b = Add(QStringLiteral("b"), true);
    AddDrawable(b, Colormap(9, 30.0, 250.0, false), qMakePair(3.0, 7.0), 40);
    AddIdle(QStringLiteral("c"));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    // Map and contour count are those of the first selected item: 5 and 24 from "a", not 9 and 40
    // from "b".
    QCOMPARE(MapCombo(dialog)->currentIndex(), 5);
    QCOMPARE(Contours(dialog)->value(), 24);
    // The ranges in force are 20 to 60 and 30 to 250, together 20 to 250. The variables' range
    // ends at 100, so the upper handle stops there instead of at 250 and the slider reads 0, 20,
    // 100, 100.
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{0.0, 20.0, 100.0, 100.0}));
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("20"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("100"));
    QVERIFY(!ColormapDialogChild<QLabel>(dialog, "m_pColormapPic")->pixmap(Qt::ReturnByValue).isNull());
    // Filling applies nothing.
    QCOMPARE(a->m_colormapCalls + b->m_colormapCalls, 0);

    // Everything selected: the global range is the range in force.
    m_selectables.back()->m_selected = true;
    // Filling again is allowed on the same dialog and reads the selection afresh. The third item
    // has no values and adds nothing to the common range of 20 to 250.
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{20.0, 20.0, 250.0, 250.0}));
    ChooseRange(RangeMenu(dialog), 1);
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("20"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("250"));
}

void TestColormapDialog::partialSelectionTakesTheVariablesRange()
{
    CVariableManager *variables = CVariableManager::Instance();
    // Fixes the shown time at 0.5 for any simulation and view, matching the key under which the
    // variable's range was stored.
    variables->SetShownTimeQuery([](qint64, qint64) { return 0.5; });
    const qint64 variableId = (new CColormapDialogRangedVariable(m_simulationId, ValueRange(-10.0, 500.0)))->GetId();
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    // The map ends at 600, beyond the variable's 500, so that the clamping of the upper handle can
    // be seen.
    a->AddDrawable(variableId)->m_colormap = Colormap(5, 20.0, 600.0, false);
    AddIdle(QStringLiteral("b"));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    // The variable and the query are taken away before the first check, because a failing QCOMPARE
    // returns at once and would leave both to the following tests. This is possible since the
    // dialog has already read the range; the later "Global" choice still yields -10 to 500.
    variables->RemoveVariable(variableId);
    variables->SetShownTimeQuery(nullptr);
    // The handles keep to the variable's range.
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{-10.0, 20.0, 500.0, 500.0}));
    ChooseRange(RangeMenu(dialog), 1);
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("-10"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("500"));
}

void TestColormapDialog::deselectWhileOpen_data()
{
    QTest::addColumn<bool>("deselect");
    QTest::newRow("deselect") << true;
    QTest::newRow("keep selected") << false;
}

void TestColormapDialog::deselectWhileOpen()
{
    QFETCH(bool, deselect);
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    AddDrawable(a, Colormap(5, 0.0, 1.0, false));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, deselect);
    QCOMPARE(a->m_selected, !deselect);
    // Deselecting changes what the view shows and costs one redraw; filling alone asks for none.
    QCOMPARE(m_window.Updates(kViewer), deselect ? 1 : 0);
    QCOMPARE(m_window.TotalUpdates(), m_window.Updates(kViewer));
}

void TestColormapDialog::unknownSimulationChangesNothing()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    AddDrawable(a, Colormap(5, 20.0, 60.0, false));
    CColormapDialog dialog(nullptr);
    // An id no simulation has. The dialog must leave before it deselects anything or touches its
    // form: the map menu keeps its initial 0, whereas an empty selection in a known simulation
    // would show 17, and the edits stay empty.
    dialog.InitFromSelection(kViewer, m_simulationId + 100, true);
    QVERIFY(a->m_selected);
    QCOMPARE(MapCombo(dialog)->currentIndex(), 0);
    QCOMPARE(MinEdit(dialog)->text(), QString());
    QCOMPARE(m_window.TotalUpdates(), 0);
}

void TestColormapDialog::contoursShown_data()
{
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<int>("shown");
    QTest::newRow("shared") << QVector<qint64>{24, 24} << 24;
    // The expected 16 is both the first drawable's count and the value of a new dialog.
    QTest::newRow("differing") << QVector<qint64>{16, 20} << 16;
    QTest::newRow("no drawables") << QVector<qint64>{} << 16;
    // The spin box ends at 512, so a count of 600 is shown cut to that. The test also proves that
    // this cut is not written back to the second item's drawable.
    QTest::newRow("beyond the spin box") << QVector<qint64>{600} << 512;
}

void TestColormapDialog::contoursShown()
{
    QFETCH(QVector<qint64>, counts);
    QFETCH(int, shown);
    // The rows vary the drawables of the first item alone. The second one has 64 contours
    // throughout, a number no row expects, so a dialog that read it would fail.
    CColormapSelectable *first = Add(QStringLiteral("first"), true);
    for (const qint64 count : counts)
        AddDrawable(first, Colormap(2, 0.0, 1.0, false), qMakePair(DBL_MAX, -DBL_MAX), count);
    CColormapSelectable *second = Add(QStringLiteral("second"), true);
    AddDrawable(second, Colormap(2, 0.0, 1.0, false), qMakePair(DBL_MAX, -DBL_MAX), 64);

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    QCOMPARE(Contours(dialog)->value(), shown);
    // When the first selected item has no drawables, the map falls back to 17 although the second
    // item is coloured with map 2. The dialog does not go on searching.
    QCOMPARE(MapCombo(dialog)->currentIndex(), counts.isEmpty() ? 17 : 2);
    // Showing the count sets none.
    QCOMPARE(second->Drawable(0)->m_contours, qint64(64));
}

void TestColormapDialog::rangeMenu_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    // The ranges in force are 20 to 80, from the local range of "a", and 30 to 50, together 20 to
    // 80.
    QTest::newRow("Set Range ...") << 0 << QStringLiteral("20") << QStringLiteral("80");
    QTest::newRow("Global") << 1 << QStringLiteral("0") << QStringLiteral("100");
    // The data ranges 2.5 to 4 and 3 to 7 joined give 2.5 to 7, whatever the colormaps say.
    QTest::newRow("Selected Item(s)") << 2 << QStringLiteral("2.5") << QStringLiteral("7");
}

void TestColormapDialog::rangeMenu()
{
    QFETCH(int, item);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *da = AddDrawable(a, Colormap(5, 20.0, 80.0, true, 20.0, 80.0), qMakePair(2.5, 4.0));
    CColormapSelectable *b = Add(QStringLiteral("b"), true);
    CColormapDrawable *db = AddDrawable(b, Colormap(5, 30.0, 50.0, false), qMakePair(3.0, 7.0));
    AddIdle(QStringLiteral("c"));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    ChooseRange(RangeMenu(dialog), item);
    QCOMPARE(MinEdit(dialog)->text(), minimum);
    QCOMPARE(MaxEdit(dialog)->text(), maximum);
    QCOMPARE(RangeMenu(dialog)->currentIndex(), 0);
    QCOMPARE(Slider(dialog)->GetHandleValue(0), minimum.toDouble());
    QCOMPARE(Slider(dialog)->GetHandleValue(1), maximum.toDouble());
    // Choosing the caption leaves the drawables alone, so the checks of an applied range below do
    // not hold for it.
    if (item == 0) {
        QCOMPARE(a->m_colormapCalls, 0);
        return;
    }
    for (const CColormapDrawable *d : {da, db}) {
        QCOMPARE(d->m_colormap.minimum, minimum.toDouble());
        QCOMPARE(d->m_colormap.maximum, maximum.toDouble());
        QCOMPARE(d->m_colormap.span, maximum.toDouble() - minimum.toDouble() + kEpsilon);
        // The first drawable was bound to its local range. A range chosen for all drawables must
        // end that binding, or the local one would stay in force.
        QVERIFY(!d->m_colormap.bindToLocal);
    }
    // Two drawables and two range ends changed, yet the view is redrawn once for the whole choice.
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::selectedRangeWithoutValuesKeepsTheEdits()
{
    // Shown drawables without values: the selected range is empty.
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    // Without a data range argument the drawable gets the inverted pair DBL_MAX and -DBL_MAX, so
    // joining the data ranges yields no usable minimum or maximum.
    AddDrawable(a, Colormap(5, 20.0, 80.0, false));
    AddIdle(QStringLiteral("b"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    const QVector<double> before = SliderState(*Slider(dialog));

    ChooseRange(RangeMenu(dialog), 2);
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("20"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("80"));
    QCOMPARE(SliderState(*Slider(dialog)), before);
    QCOMPARE(RangeMenu(dialog)->currentIndex(), 0);
    // An empty range must not reach the drawables either: no colormap call at all, not even with
    // the old numbers.
    QCOMPARE(a->m_colormapCalls, 0);
}

void TestColormapDialog::typedValues_data()
{
    QTest::addColumn<bool>("maximumEdit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // (range minimum, handle 0, handle 1, range maximum) afterwards.
    QTest::addColumn<QVector<double>>("slider");

    // The slider starts at 0 to 100 with handles 20 and 80.
    QTest::newRow("maximum inside") << true << "55.5" << "55.5" << QVector<double>{0, 20, 55.5, 100};
    // The handles may meet but not cross. Typing 10 as the maximum with the minimum at 20 gives
    // 20, and the edit is rewritten to show it.
    QTest::newRow("maximum below the minimum handle") << true << "10" << "20" << QVector<double>{0, 20, 20, 100};
    // A value outside widens the slider's range instead of being cut, so handle and range end both
    // become 1000000. The text is written out in full, not as an exponent.
    QTest::newRow("maximum beyond the range") << true << "1e6" << "1000000" << QVector<double>{0, 20, 1e6, 1e6};
    // Empty text means the end of the range, here 100, and not the previous value.
    QTest::newRow("maximum empty") << true << "" << "100" << QVector<double>{0, 20, 100, 100};
    // Unreadable text brings the handle's current value back.
    QTest::newRow("maximum not a number") << true << "abc" << "80" << QVector<double>{0, 20, 80, 100};
    // An infinite value would make the range useless, so it is refused like text that is not a
    // number; the "nan" row is the same case for the minimum.
    QTest::newRow("maximum infinite") << true << "inf" << "80" << QVector<double>{0, 20, 80, 100};
    QTest::newRow("minimum inside") << false << "33" << "33" << QVector<double>{0, 33, 80, 100};
    QTest::newRow("minimum above the maximum handle") << false << "90" << "80" << QVector<double>{0, 80, 80, 100};
    QTest::newRow("minimum beyond the range") << false << "-2.5e3" << "-2500"
                                              << QVector<double>{-2500, -2500, 80, 100};
    // Blanks count as empty, so the minimum goes to the start of the range, 0.
    QTest::newRow("minimum empty") << false << "  " << "0" << QVector<double>{0, 0, 80, 100};
    // A comma is not taken as a decimal separator; the text is neither read as 1.5 nor cut to 1.
    QTest::newRow("minimum not a number") << false << "1,5" << "20" << QVector<double>{0, 20, 80, 100};
    QTest::newRow("minimum nan") << false << "nan" << "20" << QVector<double>{0, 20, 80, 100};
}

void TestColormapDialog::typedValues()
{
    QFETCH(bool, maximumEdit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QVector<double>, slider);
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *d = AddDrawable(a, Colormap(5, 20.0, 80.0, true, 20.0, 80.0));
    AddIdle(QStringLiteral("b"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    // Confirms the starting point that the rows assume; the idle item is what keeps the range at 0
    // to 100.
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{0, 20, 80, 100}));

    CLineEdit *edit = maximumEdit ? MaxEdit(dialog) : MinEdit(dialog);
    ColormapDialogType(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(SliderState(*Slider(dialog)), slider);
    // The typed value is applied at once.
    QCOMPARE(d->m_colormap.minimum, slider.at(1));
    QCOMPARE(d->m_colormap.maximum, slider.at(2));
    QVERIFY(!d->m_colormap.bindToLocal);
    // Refused text follows the same path. "abc" leaves the range at 20 to 80 but still applies it
    // once, which clears the binding and costs this one redraw.
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::sliderDragWritesTheEdit()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *d = AddDrawable(a, Colormap(5, 20.0, 80.0, false));
    AddIdle(QStringLiteral("b"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);

    // A drag reports every step through the slider's signals.
    emit Slider(dialog)->MaxValueChanged(64.25);
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("64.25"));
    // A third has no finite decimal form, so this value shows the edit's precision of seven
    // significant digits.
    emit Slider(dialog)->MinValueChanged(1.0 / 3.0);
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("0.3333333"));
    // Each signal is applied by itself and redraws the view, which makes a drag visible while it
    // goes on.
    QCOMPARE(m_window.Updates(kViewer), 2);
    QCOMPARE(d->m_colormap.index, 5);
}

void TestColormapDialog::mapChangeWhileFillingAppliesNothing()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *d = AddDrawable(a, Colormap(7, 20.0, 80.0, true, 30.0, 40.0));
    const SColormap before = d->m_colormap;
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    // Filling moves the menu from 0 to 7, which makes the combo box report a change just as a user
    // would. If the dialog took that for a choice, it would recolour the drawable and drop its
    // binding to 30 to 40, so the checks below would fail.
    QCOMPARE(MapCombo(dialog)->currentIndex(), 7);
    QCOMPARE(a->m_colormapCalls, 0);
    QVERIFY(SameColormap(d->m_colormap, before));
    QCOMPARE(m_window.TotalUpdates(), 0);
}

void TestColormapDialog::userMapChangeRecolours()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 20.0, 80.0, true, 30.0, 40.0));
    CColormapDrawable *a2 = AddDrawable(a, Colormap(1, 25.0, 70.0, false));
    CColormapSelectable *b = Add(QStringLiteral("b"), true);
    CColormapDrawable *b1 = AddDrawable(b, Colormap(2, 20.0, 80.0, true, 21.0, 22.0));
    CColormapSelectable *idle = Add(QStringLiteral("idle"), false);
    const SColormap idleMap = Colormap(4, 1.0, 2.0, true, 1.0, 1.5);
    CColormapDrawable *i1 = AddDrawable(idle, idleMap);

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    // Read before the change, because the new map is applied with the handles' range and not with
    // each drawable's own. The ranges in force differ here: 30 to 40, 25 to 70 and 21 to 22.
    const double low = Slider(dialog)->GetHandleValue(0);
    const double high = Slider(dialog)->GetHandleValue(1);
    MapCombo(dialog)->setCurrentIndex(12);

    for (const CColormapDrawable *d : {a1, a2, b1}) {
        QCOMPARE(d->m_colormap.index, 12);
        QCOMPARE(d->m_colormap.minimum, low);
        QCOMPARE(d->m_colormap.maximum, high);
        QVERIFY(!d->m_colormap.bindToLocal);
    }
    // Live changes are limited to the items selected at filling; this one keeps its index, its
    // range and its binding.
    QVERIFY(SameColormap(i1->m_colormap, idleMap));
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::contourChangeReachesEveryDrawable()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 0.0, 1.0, false), qMakePair(DBL_MAX, -DBL_MAX), 10);
    CColormapDrawable *a2 = AddDrawable(a, Colormap(7, 0.0, 1.0, false), qMakePair(DBL_MAX, -DBL_MAX), 10);
    CColormapSelectable *idle = Add(QStringLiteral("idle"), false);
    CColormapDrawable *i1 = AddDrawable(idle, Colormap(7, 0.0, 1.0, false), qMakePair(DBL_MAX, -DBL_MAX), 10);
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    QCOMPARE(Contours(dialog)->value(), 10);

    // The spin box cuts 1000 to its maximum of 512 before it reports the change, so the drawables
    // receive 512.
    Contours(dialog)->setValue(1000);
    QCOMPARE(a1->m_contours, qint64(512));
    QCOMPARE(a2->m_contours, qint64(512));
    QCOMPARE(i1->m_contours, qint64(10));
    QCOMPARE(m_window.Updates(kViewer), 1);
    // The contour count has its own way to the drawables and must not reapply the colormap, which
    // would end a binding to the local range.
    QCOMPARE(a->m_colormapCalls, 0);
}

void TestColormapDialog::setColormapShowsTheRange_data()
{
    QTest::addColumn<SColormap>("colormap");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    // Not bound, so the local range of 0 to 9 is present but must be ignored.
    QTest::newRow("own range") << Colormap(4, 1.5, 2.25, false, 0.0, 9.0) << "1.5" << "2.25";
    QTest::newRow("bound to its local range") << Colormap(4, 1.5, 2.25, true, -3.0, 9.0) << "-3" << "9";
    // Bound, but with the inverted default pair as local range. The dialog falls back to the map's
    // own 1.5 to 2.25 rather than showing the two huge sentinels.
    QTest::newRow("bound, local range not known") << Colormap(4, 1.5, 2.25, true) << "1.5" << "2.25";
}

void TestColormapDialog::setColormapShowsTheRange()
{
    QFETCH(SColormap, colormap);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    CColormapDialog dialog(nullptr);
    dialog.SetColormap(colormap);
    QCOMPARE(MinEdit(dialog)->text(), minimum);
    QCOMPARE(MaxEdit(dialog)->text(), maximum);
    // Neither the map menu nor the slider follow.
    QCOMPARE(MapCombo(dialog)->currentIndex(), 0);
    QCOMPARE(SliderState(*Slider(dialog)), (QVector<double>{0.0, 0.0, 100.0, 100.0}));
}

void TestColormapDialog::setColormapAppliesAfterFilling()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    // Bound to 30 to 40, so the handles start there and not at 20 to 80. The colormap passed below
    // uses other numbers throughout, which shows where each applied value comes from.
    CColormapDrawable *d = AddDrawable(a, Colormap(7, 20.0, 80.0, true, 30.0, 40.0));
    AddIdle(QStringLiteral("b"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);

    dialog.SetColormap(Colormap(3, -1.0, 1.0, false));
    // The map is applied with the handles' range; the edits show the given one.
    QCOMPARE(d->m_colormap.index, 3);
    QCOMPARE(d->m_colormap.minimum, 30.0);
    QCOMPARE(d->m_colormap.maximum, 40.0);
    QCOMPARE(MinEdit(dialog)->text(), QStringLiteral("-1"));
    QCOMPARE(MaxEdit(dialog)->text(), QStringLiteral("1"));
    QCOMPARE(MapCombo(dialog)->currentIndex(), 7);
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::rejectionRestoresOnce_data()
{
    // The rows come from the shared doubles header, so the legend tab's tests cover the same ways
    // of leaving the dialog.
    AddRejectionRows();
}

void TestColormapDialog::rejectionRestoresOnce()
{
    QFETCH(Rejection_e, how);
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    // The three drawables differ in index, range and binding, and the items in contour count. A
    // restoring that mixed them up, or gave the first one's state to all, would be caught.
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 20.0, 80.0, true, 30.0, 40.0), qMakePair(1.0, 2.0), 12);
    CColormapDrawable *a2 = AddDrawable(a, Colormap(1, 25.0, 70.0, false), qMakePair(1.0, 2.0), 12);
    CColormapSelectable *b = Add(QStringLiteral("b"), true);
    CColormapDrawable *b1 = AddDrawable(b, Colormap(2, 10.0, 90.0, true, 21.0, 22.0), qMakePair(1.0, 2.0), 30);
    AddIdle(QStringLiteral("c"));
    // Copied by value before the dialog sees the drawables, since the live changes below overwrite
    // the originals.
    const QList<SColormap> maps{a1->m_colormap, a2->m_colormap, b1->m_colormap};

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, true);
    QVERIFY(!a->m_selected && !b->m_selected);
    dialog.show();
    // Four kinds of change follow, each applied at once. Rejection must return to the state at
    // filling and not merely undo the last step.
    MapCombo(dialog)->setCurrentIndex(12);
    ColormapDialogType(MaxEdit(dialog), QStringLiteral("1e6"));
    ChooseRange(RangeMenu(dialog), 2);
    Contours(dialog)->setValue(99);
    // Proves that the changes really arrived; otherwise the restoring below would pass without
    // having done anything.
    QCOMPARE(a1->m_contours, qint64(99));
    QVERIFY(!b1->m_colormap.bindToLocal);

    // From here on only the redraws caused by the rejection count.
    m_window.m_updates.clear();
    RejectDialog(dialog, how);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(SameColormap(a1->m_colormap, maps.at(0)));
    QVERIFY(SameColormap(a2->m_colormap, maps.at(1)));
    QVERIFY(SameColormap(b1->m_colormap, maps.at(2)));
    QCOMPARE(a1->m_contours, qint64(12));
    QCOMPARE(a2->m_contours, qint64(12));
    QCOMPARE(b1->m_contours, qint64(30));
    // The items were deselected while the dialog was open, so rejection restores the selection
    // too. The idle item was not part of it and stays unselected.
    QVERIFY(a->m_selected && b->m_selected);
    QVERIFY(!m_selectables.back()->m_selected);
    // Closing a dialog can pass through more than one handler. A second restoring would show up
    // here as a second redraw.
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::okKeepsTheChanges()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 20.0, 80.0, true, 30.0, 40.0), qMakePair(1.0, 2.0), 12);
    AddIdle(QStringLiteral("b"));
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, true);
    dialog.show();
    MapCombo(dialog)->setCurrentIndex(12);
    Contours(dialog)->setValue(99);
    // The handles stand at 30 and 40, the drawable's former local range, so 35 is accepted
    // unchanged and the applied range becomes 35 to 40.
    ColormapDialogType(MinEdit(dialog), QStringLiteral("35"));

    m_window.m_updates.clear();
    QTest::mouseClick(ColormapDialogChild<QPushButton>(dialog, "m_pOKB"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Accepting also selects the items again that filling had deselected; it is just the drawables
    // that keep their changes.
    QVERIFY(a->m_selected);
    QCOMPARE(a1->m_colormap.index, 12);
    QCOMPARE(a1->m_colormap.minimum, 35.0);
    QCOMPARE(a1->m_colormap.maximum, 40.0);
    QVERIFY(!a1->m_colormap.bindToLocal);
    QCOMPARE(a1->m_contours, qint64(99));
    QCOMPARE(m_window.Updates(kViewer), 1);
}

void TestColormapDialog::refillSavesTheNewSelection()
{
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 20.0, 80.0, false));
    CColormapSelectable *b = Add(QStringLiteral("b"), false);
    CColormapDrawable *b1 = AddDrawable(b, Colormap(2, 10.0, 90.0, true, 21.0, 22.0));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    dialog.show();
    MapCombo(dialog)->setCurrentIndex(12);
    QCOMPARE(a1->m_colormap.index, 12);

    // The modeless dialog follows the selection: now b alone.
    a->m_selected = false;
    b->m_selected = true;
    // Changed between the two fillings, so that the state saved by the refill, index 4, differs
    // from what the drawable had when the dialog was first filled.
    b1->m_colormap.index = 4;
    const SColormap atRefill = b1->m_colormap;
    dialog.InitFromSelection(kViewer, m_simulationId, false);
    QCOMPARE(MapCombo(dialog)->currentIndex(), 4);
    MapCombo(dialog)->setCurrentIndex(15);
    QCOMPARE(b1->m_colormap.index, 15);
    QCOMPARE(a1->m_colormap.index, 12);

    // Restores what the latest filling saved, so "b" returns to index 4. The refill discarded the
    // saved state of "a", which makes its change to index 12 permanent.
    RejectDialog(dialog, Reject_CancelButton);
    QVERIFY(SameColormap(b1->m_colormap, atRefill));
    // a left the selection with its change kept.
    QCOMPARE(a1->m_colormap.index, 12);
    QVERIFY(!a->m_selected);
}

void TestColormapDialog::deletedSelectableIsSkipped_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void TestColormapDialog::deletedSelectableIsSkipped()
{
    QFETCH(bool, accept);
    CColormapSelectable *a = Add(QStringLiteral("a"), true);
    CColormapDrawable *a1 = AddDrawable(a, Colormap(7, 20.0, 80.0, false));
    // Stands between two items that survive. Code that stopped at the missing item instead of
    // stepping over it would never reach "c".
    Add(QStringLiteral("doomed"), true);
    AddDrawable(m_selectables.back().get(), Colormap(7, 20.0, 80.0, false));
    CColormapSelectable *c = Add(QStringLiteral("c"), true);
    CColormapDrawable *c1 = AddDrawable(c, Colormap(3, 20.0, 80.0, false));
    AddIdle(QStringLiteral("idle"));

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(kViewer, m_simulationId, true);
    dialog.show();
    MapCombo(dialog)->setCurrentIndex(12);
    // The item is deleted while the dialog is open.
    m_selectables.erase(m_selectables.begin() + 1);
    // A live change after the deletion has to look its targets up again; a pointer kept from
    // filling would dangle by now.
    Contours(dialog)->setValue(40);
    QCOMPARE(c1->m_contours, qint64(40));

    if (accept) {
        QTest::mouseClick(ColormapDialogChild<QPushButton>(dialog, "m_pOKB"), Qt::LeftButton);
        QCOMPARE(a1->m_colormap.index, 12);
        QCOMPARE(c1->m_contours, qint64(40));
    } else {
        RejectDialog(dialog, Reject_CancelButton);
        // Changes made before and after the deletion are both undone: the maps return to 7 and 3,
        // and the contours to 16, the default of AddDrawable().
        QCOMPARE(a1->m_colormap.index, 7);
        QCOMPARE(c1->m_colormap.index, 3);
        QCOMPARE(c1->m_contours, qint64(16));
    }
    // With either button the surviving items are selected again.
    QVERIFY(a->m_selected && c->m_selected);
}

QTEST_MAIN(TestColormapDialog)
#include "tst_colormapdialog.moc"
