/*
 * Exercises the surface data dock through its own widgets and checks that the form, the bound
 * surface, the dock's bindings and the undo count stay in step. A test builds a fresh bench, makes
 * surfaces on its block, sends a double-click to bind one to the dock, and then finds the widgets
 * by name. Edits go in through spin boxes, sliders and combo boxes, and the result is read back
 * from the surface; other tests change the surface and read the form. Values such as range ends or
 * opacity must be set before the double-click if the first filling of the form is to show them.
 * The dialog runner and the preferences are shared by the whole process, so they are reset after
 * each test.
 */
#include "docksfixture.h"

#include "ui/dialogs/colormapdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace
{
// The title the dock carries while the active pane's pair has no bound surface.
const QString kNotSelected = QStringLiteral("Surface: Not Selected");
const QString kLineThicknessKey = QStringLiteral("Display.LineThickness");

// The edits of the undo table.
enum SurfaceEdit_e
{
    Edit_Direction,
    // Chooses the direction the surface already has, which must cost no undo step.
    Edit_SameDirection,
    Edit_ConstantIndex,
    // The second signal carries the value already set, so the pair must count as one step.
    Edit_ConstantIndexTwice,
    Edit_RangeStart,
    Edit_RangeEnd,
    // Repeats the same start through both the slider and the box, the two ways it can reach the
    // surface.
    Edit_RangeStartTwice,
    Edit_DisplayLocation,
    // Refreshing only reads the surface into the form, so it must not look like an edit.
    Edit_Refresh,
    // This and the next two edits change the surface but are expected to leave the undo stack
    // alone.
    Edit_LineThickness,
    Edit_Contours,
    Edit_Transparency
};

// The dock's form, found by the widgets' names.
struct SSurfaceForm
{
    // Holds plain pointers into the dock's widget tree without owning them, so a form must not be
    // used after its bench is gone. A name that isn't found, or belongs to a widget of another
    // class, leaves a null pointer.
    explicit SSurfaceForm(const QWidget &dock)
        : m_pDimensionE(Find<QLabel>(dock, "m_pDimensionE")),
          m_pDisplayOnCB(Find<QComboBox>(dock, "m_pDisplayOnCB")),
          m_pConstDirectionCB(Find<QComboBox>(dock, "m_pConstDirectionCB")),
          m_pConstValueE(Find<QSpinBox>(dock, "m_pConstValueE")),
          m_pConstValueSlider(Find<CSingleSlider>(dock, "m_pConstValueSlider")),
          m_pMDirectionT(Find<QLabel>(dock, "m_pMDirectionT")),
          m_pMDirectionStartE(Find<QSpinBox>(dock, "m_pMDirectionStartE")),
          m_pMDirectionSlider(Find<CRangeSlider>(dock, "m_pMDirectionSlider")),
          m_pMDirectionEndE(Find<QSpinBox>(dock, "m_pMDirectionEndE")),
          m_pNDirectionT(Find<QLabel>(dock, "m_pNDirectionT")),
          m_pNDirectionStartE(Find<QSpinBox>(dock, "m_pNDirectionStartE")),
          m_pNDirectionSlider(Find<CRangeSlider>(dock, "m_pNDirectionSlider")),
          m_pNDirectionEndE(Find<QSpinBox>(dock, "m_pNDirectionEndE")),
          m_pLineThicknessSurfaceE(Find<QDoubleSpinBox>(dock, "m_pLineThicknessSurfaceE")),
          m_pTransparencySlider(Find<QSlider>(dock, "m_pTransparencySlider")),
          m_pTransparencySpinBox(Find<QSpinBox>(dock, "m_pTransparencySpinBox")),
          m_pColormapB(Find<QPushButton>(dock, "m_pColormapB")),
          m_pContoursE(Find<QSpinBox>(dock, "m_pContoursE")),
          m_pCloseB(Find<QPushButton>(dock, "m_pCloseB"))
    {
    }

    // Searches all descendants, not just direct children, so a widget may move to another layout
    // or group box as long as it keeps its name and class.
    template <typename Widget>
    static Widget *Find(const QWidget &dock, const char *name)
    {
        return dock.findChild<Widget *>(QLatin1String(name));
    }

    QLabel *m_pDimensionE;
    QComboBox *m_pDisplayOnCB;
    QComboBox *m_pConstDirectionCB;
    QSpinBox *m_pConstValueE;
    CSingleSlider *m_pConstValueSlider;
    QLabel *m_pMDirectionT;
    QSpinBox *m_pMDirectionStartE;
    CRangeSlider *m_pMDirectionSlider;
    QSpinBox *m_pMDirectionEndE;
    QLabel *m_pNDirectionT;
    QSpinBox *m_pNDirectionStartE;
    CRangeSlider *m_pNDirectionSlider;
    QSpinBox *m_pNDirectionEndE;
    QDoubleSpinBox *m_pLineThicknessSurfaceE;
    QSlider *m_pTransparencySlider;
    QSpinBox *m_pTransparencySpinBox;
    QPushButton *m_pColormapB;
    QSpinBox *m_pContoursE;
    QPushButton *m_pCloseB;
};

// Looks the widgets up anew on each call. The dock keeps the same widgets when its surface
// changes, so a form taken before a double-click can still be read afterwards.
SSurfaceForm FormOf(const CDocksBench &bench)
{
    return SSurfaceForm(bench.Dock());
}

// Opacity is the complement of the percentage in the form: 40% transparency reads back as 0.6. The
// first drawable stands for the whole surface, so the list must not be empty.
double OpacityOf(const ISelectable &selectable)
{
    return selectable.GetDrawables(false).first()->GetAlphaValue();
}

// Renders at the 18 x 18 icon size and in a fixed format, because two QImages compare equal only
// if size and format match as well as the pixels.
QImage IconImage(const QPushButton &button)
{
    return button.icon().pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Builds the expected button picture from the colormap itself, with the same size and format as
// IconImage, so the two can be compared directly.
QImage BarImage(int colormapIndex)
{
    SColormap colormap;
    colormap.index = colormapIndex;
    return colormap.CreateBarPixmap(18)
        .scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Types a whole new value into a spin box, as a user does.
void TypeInto(QSpinBox *box, const QString &text)
{
    box->setFocus();
    // Ctrl+A selects the old text, so the first key replaces it. Without it the digits would be
    // added to those already in the box. Unlike setValue, this also leaves the box focused while
    // its value changes, which rows() relies on.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}
} // namespace

// QtTest runs the private slots in the order declared, calling initTestCase once at the start and
// cleanup after each test function, once per data row. A slot ending in _data fills the table for
// the test of the same name.
class TestSurfaceDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startsHiddenAndNotSelected();
    void form_data();
    void form();
    void dimensions_data();
    void dimensions();
    void rows();
    void sliderHandlesReachTheBoxes();
    void constantIndexWraps();
    void undoSteps_data();
    void undoSteps();
    void undoRestoresRange();
    void directionChange();
    void doubleClick_data();
    void doubleClick();
    void oneBindingPerPair();
    void followsActivePane();
    void closeForgetsOnlyCurrentPair();
    void deletion_data();
    void deletion();
    void noSimulationClosesEditors();
    void transparency();
    void transparencyShowsFirstDrawable();
    void displayLocationShowsNewExtentAtOnce();
    void colormap();
    void colormapWithoutRunner();
    void lineThickness();

private:
    // A member, so the directory lasts for the whole run; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir m_settingsDir;
};

// If this fails, QtTest skips the remaining test functions, so none of them runs on settings that
// were not prepared.
void TestSurfaceDataDock::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CPreferences::Instance()->SetDouble(kLineThicknessKey, 2.0, 2.0);
}

// Runs after a failed test too, where QVERIFY or QCOMPARE has returned early and code at the end
// of the test would be skipped. The runner that colormap installs is a local variable there, so
// its pointer must be cleared before another test opens a dialog.
void TestSurfaceDataDock::cleanup()
{
    DialogRunner::Install(nullptr);
    CPreferences::Instance()->SetDouble(kLineThicknessKey, 2.0, 2.0);
}

// Checks the state before any double-click: hidden, nothing current, and every widget the other
// tests need present under its name.
void TestSurfaceDataDock::startsHiddenAndNotSelected()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceDataDock &dock = bench.Dock();
    QCOMPARE(dock.objectName(), QStringLiteral("SurfaceDataDock"));
    QVERIFY(!dock.isVisible());
    QCOMPARE(dock.windowTitle(), kNotSelected);
    QCOMPARE(FormOf(bench).m_pDimensionE->text(), QString());
    QVERIFY(!dock.GetCurrent().IsSet());
    // Movable and floatable only: no title-bar close button.
    QCOMPARE(dock.features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(int(bench.Window().dockWidgetArea(&dock)), int(Qt::RightDockWidgetArea));
    const SSurfaceForm form = FormOf(bench);
    // A failed lookup gives null without any message, and the other tests use these pointers
    // unchecked, so a renamed or retyped widget should be caught here.
    QVERIFY(form.m_pDimensionE && form.m_pDisplayOnCB && form.m_pConstDirectionCB && form.m_pConstValueE &&
            form.m_pConstValueSlider && form.m_pMDirectionT && form.m_pMDirectionStartE && form.m_pMDirectionSlider &&
            form.m_pMDirectionEndE && form.m_pNDirectionT && form.m_pNDirectionStartE && form.m_pNDirectionSlider &&
            form.m_pNDirectionEndE && form.m_pLineThicknessSurfaceE && form.m_pTransparencySlider &&
            form.m_pTransparencySpinBox && form.m_pColormapB && form.m_pContoursE && form.m_pCloseB);
    const auto items = [](const QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    // The order matters because other tests work with the index: 0 is nodes and 1 is cell centers.
    QCOMPARE(items(form.m_pDisplayOnCB), QStringList({"Nodes", "Cell Centers"}));
    QVERIFY(!form.m_pDisplayOnCB->itemIcon(0).isNull());
    QVERIFY(!form.m_pDisplayOnCB->itemIcon(1).isNull());
    // The combo box index doubles as the surface's direction number: 0 for I, 1 for J, 2 for K.
    QCOMPARE(items(form.m_pConstDirectionCB), QStringList({"I Direction", "J Direction", "K Direction"}));
    // Whole numbers, the first index at the left, a range placing never widens.
    for (const CMultipleHandleSlider *slider :
         {static_cast<CMultipleHandleSlider *>(form.m_pConstValueSlider),
          static_cast<CMultipleHandleSlider *>(form.m_pMDirectionSlider),
          static_cast<CMultipleHandleSlider *>(form.m_pNDirectionSlider)}) {
        QVERIFY(slider->HasIntegerValues());
        QVERIFY(!slider->IsInverted());
        QVERIFY(slider->IsFixedRange());
    }
}

// Each row names a widget, one of its Qt properties and the value expected before any surface is
// bound. Reading through the property system lets one test body serve labels, boxes, sliders and
// buttons alike.
void TestSurfaceDataDock::form_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // Builds the row's name from widget and property, so a failure report points to the exact
    // pair.
    const auto row = [](const char *widget, const char *property, const QVariant &value) {
        QTest::addRow("%s %s", widget, property) << QString::fromLatin1(widget) << QByteArray(property) << value;
    };
    row("m_pDimensionT", "text", QStringLiteral("Zone Dimensions"));
    row("m_pDisplayOnT", "text", QStringLiteral("Display On"));
    row("m_pConstDirectionT", "text", QStringLiteral("Constant Direction"));
    row("m_pConstValueT", "text", QStringLiteral("Constant Value"));
    // constantIndexWraps depends on this: stepping past the last index must come round to the
    // first.
    row("m_pConstValueE", "wrapping", true);
    row("m_pClippingBox", "title", QStringLiteral("Clipping"));
    row("m_pStartT", "text", QStringLiteral("Start"));
    row("m_pEndT", "text", QStringLiteral("End"));
    // Without a surface the rows show bare letters; once one is bound the extent follows, as in "K
    // [30]".
    row("m_pMDirectionT", "text", QStringLiteral("J"));
    row("m_pNDirectionT", "text", QStringLiteral("K"));
    row("m_pMDirectionStartE", "accelerated", true);
    row("m_pNDirectionEndE", "accelerated", true);
    row("m_pLineThicknessSurfaceT", "text", QStringLiteral("Line Thickness"));
    row("m_pLineThicknessSurfaceE", "minimum", 0.1);
    row("m_pLineThicknessSurfaceE", "maximum", 10.0);
    row("m_pLineThicknessSurfaceE", "decimals", 1);
    row("m_pLineThicknessSurfaceE", "value", 2.0);
    row("m_pTransparencyT", "text", QStringLiteral("Transparency"));
    row("m_pTransparencySlider", "maximum", 100);
    row("m_pTransparencySpinBox", "maximum", 100);
    row("m_pTransparencySpinBox", "suffix", QStringLiteral("%"));
    row("m_pColormapB", "toolTip", QStringLiteral("Colormap"));
    row("m_pColormapB", "flat", true);
    row("m_pColormapB", "minimumSize", QSize(22, 22));
    row("m_pColormapB", "maximumSize", QSize(22, 22));
    row("m_pContoursT", "text", QStringLiteral("Contours"));
    row("m_pContoursE", "minimum", 2);
    row("m_pContoursE", "maximum", 512);
    // The same 16 appears for a bound surface whose stored contour count is below 1; see the rows
    // of dimensions_data.
    row("m_pContoursE", "value", 16);
    row("m_pCloseB", "text", QStringLiteral("Close"));
}

void TestSurfaceDataDock::form()
{
    QFETCH(QString, widget);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    CDocksBench bench;
    QVERIFY(bench.IsValid());
    // Searching for the base class is enough, since property() resolves names through the widget's
    // real class. An unknown property yields an invalid QVariant, which doesn't match the expected
    // value.
    const QWidget *found = bench.Dock().findChild<QWidget *>(widget);
    QVERIFY(found);
    QCOMPARE(found->property(property.constData()), value);
}

// Each row gives the block's node counts and the surface's stored state, followed by what the form
// must show for them. The later columns hold displayed values, which can differ from the stored
// ones.
void TestSurfaceDataDock::dimensions_data()
{
    QTest::addColumn<IVector3D>("nodes");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("onNodes");
    QTest::addColumn<qint64>("contours");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("constantMaximum");
    QTest::addColumn<int>("constantValue");
    QTest::addColumn<QString>("rowM");
    QTest::addColumn<QString>("rowN");
    QTest::addColumn<int>("contoursShown");

    const IVector3D block(10, 20, 30);
    QTest::newRow("J on nodes") << block << 1 << qint64(5) << true << qint64(0) << "10 x 20 x 30 [nodes]" << 20 << 5
                                << "K [30]"
                                << "I [10]" << 16;
    // On cell centers each extent is one less than the node count, so 10 x 20 x 30 becomes 9 x 19
    // x 29, and the constant box ends at 19.
    QTest::newRow("J on cell centres") << block << 1 << qint64(5) << false << qint64(0) << "9 x 19 x 29 [cells]" << 19
                                       << 5 << "K [29]"
                                       << "I [9]" << 16;
    // A direction with a single node keeps extent 1 instead of dropping to 0, so the constant box
    // still has one valid index. The contour count 24 is in range and is shown as stored.
    QTest::newRow("one node in I") << IVector3D(1, 20, 30) << 0 << qint64(1) << false << qint64(24)
                                   << "1 x 19 x 29 [cells]" << 1 << 1 << "J [19]"
                                   << "K [29]" << 24;
    // Index 45 lies beyond K's 30, so the box and slider show 30 while the surface itself keeps
    // 45.
    QTest::newRow("stored index above D") << block << 2 << qint64(45) << true << qint64(24) << "10 x 20 x 30 [nodes]"
                                          << 30 << 30 << "I [10]"
                                          << "J [20]" << 24;
    // A negative contour count gets the same displayed 16 as a count of 0.
    QTest::newRow("contours below 1") << block << 0 << qint64(3) << true << qint64(-1) << "10 x 20 x 30 [nodes]" << 10
                                      << 3 << "J [20]"
                                      << "K [30]" << 16;
}

// Prepares the surface fully before the double-click, then compares the whole form with the row
// and makes sure that showing the surface did not alter it.
void TestSurfaceDataDock::dimensions()
{
    QFETCH(IVector3D, nodes);
    QFETCH(int, direction);
    QFETCH(qint64, position);
    QFETCH(bool, onNodes);
    QFETCH(qint64, contours);
    QFETCH(QString, text);
    QFETCH(int, constantMaximum);
    QFETCH(int, constantValue);
    QFETCH(QString, rowM);
    QFETCH(QString, rowN);
    QFETCH(int, contoursShown);

    CDocksBench bench(nodes);
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, direction, position);
    surface->SetDisplayOnNodes(onNodes, false);
    surface->SetContourCount(contours, false);
    surface->NotifyDoubleClicked();

    const SSurfaceForm form = FormOf(bench);
    QVERIFY(bench.Dock().isVisible());
    QVERIFY(bench.Dock().widget()->isEnabled());
    QCOMPARE(bench.Dock().windowTitle(), QStringLiteral("Surface: [Zone %1]").arg(bench.Block().GetFullName()));
    QCOMPARE(form.m_pDimensionE->text(), text);
    QCOMPARE(form.m_pDisplayOnCB->currentIndex(), onNodes ? 0 : 1);
    QCOMPARE(form.m_pConstDirectionCB->currentIndex(), direction);
    QCOMPARE(form.m_pConstValueE->minimum(), 1);
    QCOMPARE(form.m_pConstValueE->maximum(), constantMaximum);
    QCOMPARE(form.m_pConstValueE->value(), constantValue);
    QCOMPARE(form.m_pConstValueSlider->GetHandleValue(0), double(constantValue));
    QCOMPARE(form.m_pMDirectionT->text(), rowM);
    QCOMPARE(form.m_pNDirectionT->text(), rowN);
    // The rows span the block: handle 1 at the row's extent.
    const int extentM = rowM.section(QLatin1Char('['), 1).chopped(1).toInt();
    QCOMPARE(form.m_pMDirectionEndE->value(), extentM);
    QCOMPARE(form.m_pMDirectionSlider->GetHandleValue(1), double(extentM));
    QCOMPARE(form.m_pContoursE->value(), contoursShown);
    // Filling the form wrote nothing back and made no undo step.
    QCOMPARE(surface->GetContourCount(), contours);
    // The row with stored index 45 is the telling one: its box is limited to 30, and a signal let
    // through while the form is filled would write that 30 into the surface.
    QCOMPARE(surface->GetPosition(direction), position);
    QCOMPARE(bench.UndoCount(), 0);
}

// Follows the coupling inside one row: the start box's maximum is the current end, and the end
// box's minimum is the current start, so start can't pass end from either side.
void TestSurfaceDataDock::rows()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    // J constant: row M clips K, row N clips I.
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    // Axis 2 is K, which is row M here. The end is lowered from 30 to 12 before binding, so the
    // row's limit can be told apart from the block's extent.
    surface->SetRangeEnd(2, 12);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);

    QCOMPARE(form.m_pMDirectionStartE->maximum(), 12);
    QCOMPARE(form.m_pMDirectionEndE->minimum(), 1);
    // The end box still reaches the full extent of 30 although the current end is 12; otherwise a
    // clipped range could not be widened again.
    QCOMPARE(form.m_pMDirectionEndE->maximum(), 30);
    QCOMPARE(form.m_pMDirectionEndE->value(), 12);
    QCOMPARE(form.m_pMDirectionSlider->GetHandleValue(0), 1.0);
    QCOMPARE(form.m_pMDirectionSlider->GetHandleValue(1), 12.0);
    // The start box stops at the end.
    form.m_pMDirectionStartE->setValue(20);
    // Asking for 20 gives 12, because the box's maximum follows the end of the range.
    QCOMPARE(form.m_pMDirectionStartE->value(), 12);
    form.m_pMDirectionStartE->setValue(1);
    // The edits just made to the start box may have left undo steps, so only the difference from
    // this count is checked below.
    const int stepsBefore = bench.UndoCount();

    TypeInto(form.m_pMDirectionStartE, QStringLiteral("7"));
    QCOMPARE(surface->GetRangeStart().z, qint64(7));
    QCOMPARE(form.m_pMDirectionSlider->GetHandleValue(0), 7.0);
    QCOMPARE(form.m_pMDirectionEndE->minimum(), 7);
    // The box being typed in keeps its range and what was typed.
    QCOMPARE(form.m_pMDirectionStartE->maximum(), 12);
    QCOMPARE(form.m_pMDirectionStartE->text(), QStringLiteral("7"));
    // A single key typed over the old value is one change, hence one step.
    QCOMPARE(bench.UndoCount(), stepsBefore + 1);
    // The end box cannot go below the start.
    form.m_pMDirectionEndE->setValue(3);
    // With the start at 7, a request for 3 is raised to 7. Start and end are then equal, which is
    // a valid range of one index, and the start box's maximum drops to 7 as well.
    QCOMPARE(form.m_pMDirectionEndE->value(), 7);
    QCOMPARE(surface->GetRangeEnd().z, qint64(7));
    QCOMPARE(form.m_pMDirectionStartE->maximum(), 7);
}

void TestSurfaceDataDock::sliderHandlesReachTheBoxes()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);

    // A dragged handle is truncated into its box, whose own edit follows.
    emit form.m_pMDirectionSlider->MaxValueChanged(9.8);
    // 9.8 becomes 9, not 10: the fraction is dropped, not rounded.
    QCOMPARE(form.m_pMDirectionEndE->value(), 9);
    QCOMPARE(surface->GetRangeEnd().z, qint64(9));
    emit form.m_pNDirectionSlider->MinValueChanged(3.0);
    QCOMPARE(surface->GetRangeStart().x, qint64(3));
    emit form.m_pNDirectionSlider->MaxValueChanged(8.0);
    QCOMPARE(surface->GetRangeEnd().x, qint64(8));
    emit form.m_pMDirectionSlider->MinValueChanged(2.0);
    QCOMPARE(surface->GetRangeStart().z, qint64(2));
    emit form.m_pConstValueSlider->Changed(11.0);
    QCOMPARE(surface->GetPosition(1), qint64(11));
    // Five handle signals make exactly five steps, so the box and slider updating each other must
    // not record an edit twice.
    QCOMPARE(bench.UndoCount(), 5);
}

// J has 20 indices here. Stepping up from 20 gives 1 and stepping down from 1 gives 20, and each
// step reaches the surface as an edit of its own.
void TestSurfaceDataDock::constantIndexWraps()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 20);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    QCOMPARE(form.m_pConstValueE->value(), 20);

    form.m_pConstValueE->stepUp();
    QCOMPARE(form.m_pConstValueE->value(), 1);
    QCOMPARE(surface->GetPosition(1), qint64(1));
    QCOMPARE(form.m_pConstValueSlider->GetHandleValue(0), 1.0);
    form.m_pConstValueE->stepDown();
    QCOMPARE(surface->GetPosition(1), qint64(20));
    QCOMPARE(bench.UndoCount(), 2);
}

// Direction, constant index, range and display location cost one step when they really change.
// Repeats and refreshes cost none, and neither do line thickness, contours and transparency.
void TestSurfaceDataDock::undoSteps_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("steps");

    QTest::newRow("direction") << int(Edit_Direction) << 1;
    QTest::newRow("same direction") << int(Edit_SameDirection) << 0;
    QTest::newRow("constant index") << int(Edit_ConstantIndex) << 1;
    QTest::newRow("constant index twice") << int(Edit_ConstantIndexTwice) << 1;
    QTest::newRow("range start") << int(Edit_RangeStart) << 1;
    QTest::newRow("range end") << int(Edit_RangeEnd) << 1;
    QTest::newRow("range start twice") << int(Edit_RangeStartTwice) << 1;
    QTest::newRow("display location") << int(Edit_DisplayLocation) << 1;
    QTest::newRow("refresh") << int(Edit_Refresh) << 0;
    QTest::newRow("line thickness") << int(Edit_LineThickness) << 0;
    QTest::newRow("contours") << int(Edit_Contours) << 0;
    QTest::newRow("transparency") << int(Edit_Transparency) << 0;
}

// Performs one edit per row on a fresh bench and first checks that the edit reached the surface.
// That keeps a step count of 0 from passing merely because nothing happened.
void TestSurfaceDataDock::undoSteps()
{
    QFETCH(int, edit);
    QFETCH(int, steps);

    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    // The final check compares the absolute count, so binding the surface must have left no step
    // behind.
    QCOMPARE(bench.UndoCount(), 0);

    switch (SurfaceEdit_e(edit)) {
    case Edit_Direction:
        form.m_pConstDirectionCB->setCurrentIndex(2);
        QCOMPARE(surface->GetDirection(), 2);
        break;
    case Edit_SameDirection:
        // Chosen again through the combo box's own signal.
        emit form.m_pConstDirectionCB->currentIndexChanged(1);
        // setCurrentIndex(1) would emit nothing, as index 1 is already current. Emitting the
        // signal by hand makes the dock handle a choice that changes nothing.
        QCOMPARE(surface->GetDirection(), 1);
        break;
    case Edit_ConstantIndex:
        form.m_pConstValueE->setValue(7);
        QCOMPARE(surface->GetPosition(1), qint64(7));
        break;
    case Edit_ConstantIndexTwice:
        form.m_pConstValueE->setValue(7);
        // A second setValue(7) would be silent, so the signal is repeated by hand to reach the
        // dock with an unchanged value.
        emit form.m_pConstValueE->valueChanged(7);
        QCOMPARE(surface->GetPosition(1), qint64(7));
        break;
    case Edit_RangeStart:
        form.m_pMDirectionStartE->setValue(3);
        QCOMPARE(surface->GetRangeStart().z, qint64(3));
        break;
    case Edit_RangeEnd:
        form.m_pNDirectionEndE->setValue(4);
        QCOMPARE(surface->GetRangeEnd().x, qint64(4));
        break;
    case Edit_RangeStartTwice:
        form.m_pMDirectionStartE->setValue(3);
        // The slider reports the 3 that the box has already applied, and the box then repeats it.
        // Neither may add a second step.
        emit form.m_pMDirectionSlider->MinValueChanged(3.0);
        emit form.m_pMDirectionStartE->valueChanged(3);
        QCOMPARE(surface->GetRangeStart().z, qint64(3));
        break;
    case Edit_DisplayLocation:
        form.m_pDisplayOnCB->setCurrentIndex(1);
        QVERIFY(!surface->IsDisplayOnNodes());
        break;
    case Edit_Refresh:
        // Covers both refresh paths, the window's signal and its slot for a changed simulation;
        // the surface must stay current through both.
        emit bench.Window().SignalRefreshDockWidgets();
        bench.Window().SlotActiveSimulationChanged();
        QCOMPARE(bench.Dock().GetCurrentSurface(), surface);
        break;
    case Edit_LineThickness:
        form.m_pLineThicknessSurfaceE->setValue(4.5);
        QCOMPARE(surface->GetLineThickness(), 4.5);
        break;
    case Edit_Contours:
        form.m_pContoursE->setValue(30);
        QCOMPARE(surface->GetContourCount(), qint64(30));
        break;
    case Edit_Transparency:
        form.m_pTransparencySpinBox->setValue(40);
        // 40% transparency leaves an opacity of 1 - 0.40 = 0.6.
        QCOMPARE(OpacityOf(*surface), 0.6);
        break;
    }
    QCOMPARE(bench.UndoCount(), steps);
}

// Undo and redo must restore the form as well as the surface, including the limits the two boxes
// put on each other, or the next edit would be clamped against an old value.
void TestSurfaceDataDock::undoRestoresRange()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    form.m_pMDirectionStartE->setValue(6);
    QCOMPARE(bench.UndoCount(), 1);

    bench.Window().SlotUndo();
    QCOMPARE(surface->GetRangeStart().z, qint64(1));
    QCOMPARE(form.m_pMDirectionStartE->value(), 1);
    // The edit had raised this minimum to 6. If it stayed there after the undo, the end could no
    // longer be set below 6.
    QCOMPARE(form.m_pMDirectionEndE->minimum(), 1);
    QCOMPARE(form.m_pMDirectionSlider->GetHandleValue(0), 1.0);
    QCOMPARE(bench.Dock().GetCurrentSurface(), surface);

    bench.Window().SlotRedo();
    QCOMPARE(surface->GetRangeStart().z, qint64(6));
    QCOMPARE(form.m_pMDirectionStartE->value(), 6);
    QCOMPARE(form.m_pMDirectionEndE->minimum(), 6);
}

// A change of direction touches several things together: the sweep bounds, the meaning of rows M
// and N, the constant box and the view.
void TestSurfaceDataDock::directionChange()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    // The surface keeps a position for each direction. K gets 8 while J holds 5, so the test can
    // tell whether the form shows the new direction's own index.
    surface->SetPosition(2, 8);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    // An upper bound of 12 matches neither J's extent of 20 nor K's of 30, so a reset is easy to
    // recognise.
    surface->Sweep().boundsSet = true;
    surface->Sweep().upperBound = 12;
    const int redraws = bench.Redraws(0);

    emit form.m_pConstDirectionCB->currentIndexChanged(1);
    // Choosing J again is no change and must leave the bounds set.
    QVERIFY(surface->Sweep().boundsSet);

    form.m_pConstDirectionCB->setCurrentIndex(2);
    QCOMPARE(surface->GetDirection(), 2);
    // The sweep bounds take K's whole extent at once.
    QVERIFY(surface->Sweep().boundsSet);
    QCOMPARE(surface->Sweep().lowerBound, qint64(1));
    QCOMPARE(surface->Sweep().upperBound, qint64(30));
    // K constant: row M clips I, row N clips J; the constant box shows K's index.
    QCOMPARE(form.m_pMDirectionT->text(), QStringLiteral("I [10]"));
    QCOMPARE(form.m_pNDirectionT->text(), QStringLiteral("J [20]"));
    QCOMPARE(form.m_pConstValueE->maximum(), 30);
    QCOMPARE(form.m_pConstValueE->value(), 8);
    QCOMPARE(form.m_pConstValueSlider->GetHandleValue(0), 8.0);
    // Asks only for at least one further redraw, as a change of direction may cause several.
    QVERIFY(bench.Redraws(0) > redraws);
    QCOMPARE(bench.UndoCount(), 1);
}

// Mask 1 opens the dock, but 3 does not although its lowest bit is set too, so testing that bit
// alone would be wrong.
void TestSurfaceDataDock::doubleClick_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<bool>("opens");

    QTest::newRow("surface") << qint64(1) << true;
    QTest::newRow("no dock") << qint64(0) << false;
    QTest::newRow("ISO surface") << qint64(3) << false;
}

// Opening the surface dock closes the coordinate surface editor but leaves the time dock open.
// When the mask doesn't match, nothing is closed and no binding is made.
void TestSurfaceDataDock::doubleClick()
{
    QFETCH(qint64, mask);
    QFETCH(bool, opens);

    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->SetBaseDataDockMask(mask);
    CDockWidget &coordinate = bench.MainDock(CMainWindow::Dock_CoordinateSurface);
    CDockWidget &time = bench.MainDock(CMainWindow::Dock_Time);
    // Shown first, so that the check below can tell being closed by the double-click from never
    // having been open.
    coordinate.show();
    time.show();

    surface->NotifyDoubleClicked();
    QCOMPARE(bench.Dock().isVisible(), opens);
    QCOMPARE(coordinate.isVisible(), !opens);
    QVERIFY(time.isVisible());
    QCOMPARE(bench.Dock().GetBindings().size(), opens ? 1 : 0);
    QCOMPARE(bench.Dock().GetCurrentSurface(), opens ? surface : nullptr);
}

// A binding is keyed by viewer and simulation. Two surfaces in the same pair share one entry, and
// the later double-click replaces the earlier surface.
void TestSurfaceDataDock::oneBindingPerPair()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *first = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    CSurfaceSelectable *second = bench.MakeSurface(CDocksBench::kFirstViewer, 2, 7);
    first->NotifyDoubleClicked();
    second->NotifyDoubleClicked();

    const QVector<SDockBinding> &bindings = bench.Dock().GetBindings();
    QCOMPARE(bindings.size(), 1);
    // The binding stores an ISelectable pointer, and QCOMPARE needs both sides to have the same
    // type, hence the cast.
    QCOMPARE(bindings.first().object, static_cast<ISelectable *>(second));
    QCOMPARE(bindings.first().viewerId, CDocksBench::kFirstViewer);
    QCOMPARE(bindings.first().simulationId, bench.SimulationId());
    QCOMPARE(bench.Dock().GetCurrentSurface(), second);
    QCOMPARE(FormOf(bench).m_pConstDirectionCB->currentIndex(), 2);
    QCOMPARE(FormOf(bench).m_pConstValueE->value(), 7);
}

// Each pane's pair remembers its own surface, and changing the active pane switches the form
// between them without a new double-click.
void TestSurfaceDataDock::followsActivePane()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *first = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    CSurfaceSelectable *second = bench.MakeSurface(CDocksBench::kSecondViewer, 2, 7);
    CSurfaceDataDock &dock = bench.Dock();
    const SSurfaceForm form = FormOf(bench);
    first->NotifyDoubleClicked();

    // A pane whose pair has no binding: not selected, disabled, still shown.
    bench.ActivatePane(1);
    QCOMPARE(dock.windowTitle(), kNotSelected);
    QVERIFY(!dock.widget()->isEnabled());
    QVERIFY(dock.isVisible());
    // The old dimensions must go too, or the disabled form would still describe the other pane's
    // surface.
    QCOMPARE(form.m_pDimensionE->text(), QString());

    second->NotifyDoubleClicked();
    // The second pane has another viewer, so its surface adds a binding instead of replacing the
    // first.
    QCOMPARE(dock.GetBindings().size(), 2);
    QCOMPARE(dock.GetCurrentSurface(), second);
    QVERIFY(dock.widget()->isEnabled());

    bench.ActivatePane(0);
    QCOMPARE(dock.GetCurrentSurface(), first);
    QCOMPARE(form.m_pConstDirectionCB->currentIndex(), 1);
    QCOMPARE(form.m_pConstValueE->value(), 5);
    QVERIFY(dock.isVisible());
    bench.ActivatePane(1);
    QCOMPARE(dock.GetCurrentSurface(), second);
    QCOMPARE(form.m_pConstDirectionCB->currentIndex(), 2);
    QCOMPARE(form.m_pConstValueE->value(), 7);
    // Switching panes refills the boxes with other values, and none of those changes may be taken
    // for a user's edit.
    QCOMPARE(bench.UndoCount(), 0);
}

// Close drops the binding of the active pair and hides the dock; bindings of other pairs survive.
void TestSurfaceDataDock::closeForgetsOnlyCurrentPair()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *first = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    CSurfaceSelectable *second = bench.MakeSurface(CDocksBench::kSecondViewer, 2, 7);
    CSurfaceDataDock &dock = bench.Dock();
    first->NotifyDoubleClicked();
    bench.ActivatePane(1);
    second->NotifyDoubleClicked();

    QTest::mouseClick(FormOf(bench).m_pCloseB, Qt::LeftButton);
    QVERIFY(!dock.isVisible());
    QVERIFY(!dock.GetCurrent().IsSet());
    QCOMPARE(dock.GetBindings().size(), 1);
    QCOMPARE(dock.GetBindings().first().object, static_cast<ISelectable *>(first));

    // Going back to the first pane makes its surface current again but doesn't reopen the dock,
    // which the user closed.
    bench.ActivatePane(0);
    QVERIFY(!dock.isVisible());
    QCOMPARE(dock.GetCurrentSurface(), first);
    bench.ActivatePane(1);
    QVERIFY(!dock.isVisible());
    QVERIFY(!dock.GetCurrent().IsSet());
}

void TestSurfaceDataDock::deletion_data()
{
    QTest::addColumn<bool>("deleteShown");

    QTest::newRow("the shown surface") << true;
    QTest::newRow("a surface bound in another pane") << false;
}

// Deleting a bound surface must remove its binding whether or not it is on show, since the dock
// would otherwise keep a pointer to a destroyed object. Only losing the shown surface hides the
// dock.
void TestSurfaceDataDock::deletion()
{
    QFETCH(bool, deleteShown);

    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *first = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    CSurfaceSelectable *second = bench.MakeSurface(CDocksBench::kSecondViewer, 2, 7);
    CSurfaceDataDock &dock = bench.Dock();
    // The first viewer's surface is bound last, with its pane active, so it is the one on show
    // when the deletion happens.
    bench.ActivatePane(1);
    second->NotifyDoubleClicked();
    bench.ActivatePane(0);
    first->NotifyDoubleClicked();

    CSelectableManager::Instance()->DeleteSelectable(deleteShown ? first : second, true);
    // No event loop runs here, so objects handed to deleteLater would still exist. Sending the
    // deferred deletes now lets the checks see the state after destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(dock.isVisible(), !deleteShown);
    QCOMPARE(dock.GetBindings().size(), 1);
    QCOMPARE(dock.GetBindings().first().object, static_cast<ISelectable *>(deleteShown ? second : first));
    if (deleteShown) {
        QVERIFY(!dock.GetCurrent().IsSet());
        QCOMPARE(dock.windowTitle(), kNotSelected);
    } else {
        QCOMPARE(dock.GetCurrentSurface(), first);
    }
}

// Losing the active simulation closes the editor docks but keeps the bindings, so the surface is
// current again once the simulation returns.
void TestSurfaceDataDock::noSimulationClosesEditors()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const QVector<CMainWindow::MainDock_e> editors{CMainWindow::Dock_Surface, CMainWindow::Dock_CoordinateSurface,
                                                   CMainWindow::Dock_Streamline, CMainWindow::Dock_Extreme,
                                                   CMainWindow::Dock_ISOSurface};
    // The docks are shown directly, without a double-click, so all five can be open together
    // before the simulation goes away.
    for (const CMainWindow::MainDock_e which : editors)
        bench.MainDock(which).show();

    // An id of -1 leaves the viewer without an active simulation. The window's slot is then called
    // directly to make it react.
    CSimulationManager::Instance()->SetActiveSimulation(CDocksBench::kFirstViewer, -1);
    bench.Window().SlotActiveSimulationChanged();
    // Naming the dock in the message tells which of them stayed open, as the line of the check is
    // the same for all.
    for (const CMainWindow::MainDock_e which : editors)
        QVERIFY2(!bench.MainDock(which).isVisible(), qPrintable(bench.MainDock(which).objectName()));
    QVERIFY(!bench.Dock().IsSimulationAvailable());
    QVERIFY(!bench.Dock().GetCurrent().IsSet());
    // The pair that lost its active simulation keeps its surface.
    QCOMPARE(bench.Dock().GetBindings().size(), 1);
    // Without a simulation a double-click opens nothing.
    surface->NotifyDoubleClicked();
    QVERIFY(!bench.Dock().isVisible());
    QVERIFY(!bench.Dock().GetCurrent().IsSet());

    // Back to the simulation: its surface again, the dock still hidden.
    CSimulationManager::Instance()->SetActiveSimulation(CDocksBench::kFirstViewer, bench.SimulationId());
    bench.Window().SlotActiveSimulationChanged();
    QVERIFY(bench.Dock().IsSimulationAvailable());
    QVERIFY(!bench.Dock().isVisible());
    // The binding kept earlier is used again without another double-click, but only the
    // double-click below shows the dock.
    QCOMPARE(bench.Dock().GetCurrentSurface(), surface);
    surface->NotifyDoubleClicked();
    QVERIFY(bench.Dock().isVisible());
}

// Dragging must not redraw the view at every step, so the value is applied on release. Redraws are
// counted from a baseline to show that it is applied exactly once.
void TestSurfaceDataDock::transparency()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    QSlider *slider = form.m_pTransparencySlider;
    QCOMPARE(slider->value(), 0);
    const int redraws = bench.Redraws(0);

    // Held: the spin box follows, the surface and the view do not.
    slider->setSliderDown(true);
    slider->setSliderPosition(30);
    slider->setSliderPosition(40);
    // The box shows the last of the two positions, 40, though nothing has been applied yet.
    QCOMPARE(form.m_pTransparencySpinBox->value(), 40);
    QCOMPARE(OpacityOf(*surface), 1.0);
    QCOMPARE(bench.Redraws(0), redraws);

    // Released: the last value, once.
    slider->setSliderDown(false);
    QCOMPARE(OpacityOf(*surface), 0.6);
    QCOMPARE(bench.Redraws(0), redraws + 1);
    // A release without a move applies nothing more.
    slider->setSliderDown(true);
    slider->setSliderDown(false);
    QCOMPARE(bench.Redraws(0), redraws + 1);

    // The spin box drives the slider, which applies at once.
    form.m_pTransparencySpinBox->setValue(25);
    QCOMPARE(slider->value(), 25);
    QCOMPARE(OpacityOf(*surface), 0.75);
    // Box and slider both change here, yet the view is redrawn only once more.
    QCOMPARE(bench.Redraws(0), redraws + 2);
    QCOMPARE(bench.UndoCount(), 0);
}

// Shows how an opacity set on the drawable itself reaches the form, first on binding and then on a
// refresh.
void TestSurfaceDataDock::transparencyShowsFirstDrawable()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->GetDrawables(false).first()->SetAlphaValue(0.125);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    // 1 - 0.125 is 87.5%, which is shown as 88.
    QCOMPARE(form.m_pTransparencySlider->value(), 88);
    QCOMPARE(form.m_pTransparencySpinBox->value(), 88);
    // Showing it wrote nothing back.
    QCOMPARE(OpacityOf(*surface), 0.125);

    surface->GetDrawables(false).first()->SetAlphaValue(0.5);
    emit bench.Window().SignalRefreshDockWidgets();
    QCOMPARE(form.m_pTransparencySlider->value(), 50);
    QCOMPARE(form.m_pTransparencySpinBox->value(), 50);
}

// Changes the display location on the surface, behind the dock's back, and expects the form to
// follow without a refresh signal.
void TestSurfaceDataDock::displayLocationShowsNewExtentAtOnce()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);

    // As the window's display commands switch it.
    surface->SetDisplayOnNodes(false, false);
    QCOMPARE(form.m_pDimensionE->text(), QStringLiteral("9 x 19 x 29 [cells]"));
    QCOMPARE(form.m_pDisplayOnCB->currentIndex(), 1);
    QCOMPARE(form.m_pConstValueE->maximum(), 19);
    QCOMPARE(form.m_pMDirectionT->text(), QStringLiteral("K [29]"));
    // The end of the clip range follows the extent down from 30 nodes to 29 cells.
    QCOMPARE(form.m_pMDirectionEndE->value(), 29);
    QCOMPARE(bench.UndoCount(), 0);

    // And through the dock, one undo step.
    form.m_pDisplayOnCB->setCurrentIndex(0);
    QVERIFY(surface->IsDisplayOnNodes());
    QCOMPARE(form.m_pDimensionE->text(), QStringLiteral("10 x 20 x 30 [nodes]"));
    QCOMPARE(form.m_pNDirectionT->text(), QStringLiteral("I [10]"));
    QCOMPARE(bench.UndoCount(), 1);
}

// The colormap dialog must work on the dock's surface, not on the selection. To show this, a face
// is selected in its place, and its colormap has to stay the same.
void TestSurfaceDataDock::colormap()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CScriptedDialogRunner runner;
    DialogRunner::Install(&runner);
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    CSurfaceSelectable *face = bench.Fixture().Face(CDocksBench::kFirstViewer, bench.Block().GetItemId(), 0);
    QVERIFY(face);
    surface->NotifyDoubleClicked();
    const SSurfaceForm form = FormOf(bench);
    // Something else is selected when the button is pressed.
    bench.Fixture().Select(CDocksBench::kFirstViewer, {face});
    const int faceColormap = face->GetColormapIndex();
    const int surfaceColormap = surface->GetColormapIndex();
    // Picks an index the surface doesn't have yet: 4 if it has 3, otherwise 3. The two checks
    // below make sure that the face doesn't have it and the button doesn't show it, or the later
    // comparisons would prove nothing.
    const int chosen = surfaceColormap == 3 ? 4 : 3;
    QVERIFY(chosen != faceColormap);
    QVERIFY(IconImage(*form.m_pColormapB) != BarImage(chosen));

    bool sawDialog = false;
    // Queued before the click, because the dialog is opened and finished while the click is being
    // handled. The lambda's references to local variables are therefore still valid when it runs.
    runner.QueueDialog([&](QDialog &dialog) {
        sawDialog = qobject_cast<CColormapDialog *>(&dialog) != nullptr;
        auto *maps = dialog.findChild<QComboBox *>(QStringLiteral("m_pColormapCB"));
        if (maps)
            maps->setCurrentIndex(chosen);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.m_pColormapB, Qt::LeftButton);
    QVERIFY(sawDialog);
    // An empty queue confirms that the scripted step was used up by this click.
    QCOMPARE(runner.PendingSteps(), 0);
    // The dialog edited the surface alone, and the button shows its new bar.
    QCOMPARE(surface->GetColormapIndex(), chosen);
    QCOMPARE(face->GetColormapIndex(), faceColormap);
    QCOMPARE(IconImage(*form.m_pColormapB), BarImage(chosen));
    QCOMPARE(form.m_pColormapB->iconSize(), QSize(18, 18));
    // The dialog's session is one undo step, which Undo takes back.
    QCOMPARE(bench.UndoCount(), 1);
    // The surface is fetched again by its id after the undo, so the check doesn't rely on the old
    // pointer still being the live object.
    const qint64 surfaceId = surface->GetSelectableId();
    bench.Window().SlotUndo();
    const ISelectable *restored =
        CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), surfaceId);
    QVERIFY(restored);
    QCOMPARE(restored->GetColormapIndex(), surfaceColormap);
}

// With no runner installed the dialog counts as rejected, so the click must leave the colormap,
// the dock and its current surface as they were.
void TestSurfaceDataDock::colormapWithoutRunner()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    DialogRunner::Install(nullptr);
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    surface->NotifyDoubleClicked();
    const int before = surface->GetColormapIndex();
    // Returns at once: the dialog is rejected without a loop.
    QTest::mouseClick(FormOf(bench).m_pColormapB, Qt::LeftButton);
    QCOMPARE(surface->GetColormapIndex(), before);
    QVERIFY(bench.Dock().isVisible());
    QCOMPARE(bench.Dock().GetCurrentSurface(), surface);
}

// Follows the thickness in three cases: nothing bound, a surface with its own value, and a changed
// preference.
void TestSurfaceDataDock::lineThickness()
{
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    // Taken before the double-click, so the dock still has no current surface for the first check.
    const SSurfaceForm form = FormOf(bench);
    // With nothing current the box is left as it is.
    form.m_pLineThicknessSurfaceE->setValue(1.5);
    bench.Dock().RefreshLineThickness();
    QCOMPARE(form.m_pLineThicknessSurfaceE->value(), 1.5);

    // Set before binding and different from both the box's 1.5 and the preference's 2.0, so the
    // 3.5 in the form can only come from the surface.
    surface->SetLineThickness(3.5, false);
    surface->NotifyDoubleClicked();
    QCOMPARE(form.m_pLineThicknessSurfaceE->value(), 3.5);
    QCOMPARE(surface->GetLineThickness(), 3.5);

    // A new preference reaches the active simulation's selectables, and the
    // dock shows what its surface now has.
    bench.Window().SlotUpdatePreferences();
    // The slot has just run with the preference still at 2.0, so the second call meets a value
    // that has really changed. The surface's own 3.5 gives way to 5.0.
    CPreferences::Instance()->SetDouble(kLineThicknessKey, 5.0, 2.0);
    bench.Window().SlotUpdatePreferences();
    QCOMPARE(surface->GetLineThickness(), 5.0);
    QCOMPARE(form.m_pLineThicknessSurfaceE->value(), 5.0);
}

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included below
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestSurfaceDataDock)
#include "tst_surfacedatadock.moc"
