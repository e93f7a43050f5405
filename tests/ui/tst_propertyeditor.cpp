/*
 * Exercises CCustomDataWidget from the outside: a CDataProperty record goes in through AddProperty
 * or RefreshValues, and the test reads back the widget's nested grid layouts and the signals it
 * emitted, both turned into text. InnerGrid, SubGrid and Editor walk the layouts to an editor,
 * Describe turns it into one line, and CSignalLog turns emissions into one string. User actions
 * are synthetic keys, mouse events on a shown window, or steps queued in a scripted dialog runner.
 * A log reports what is emitted after its construction, so where it is created decides what a test
 * covers. The installed dialog runner and the registered main window are process-wide state shared
 * between tests.
 */
#include "ui/widgets/propertyeditor.h"

#include "core/dataproperty.h"
#include "frame/widgetmanager.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <vector>

// Lets a QVariant hold the record, which addColumn and QFETCH need to carry it from a data table
// into a test.
Q_DECLARE_METATYPE(CDataProperty)

namespace
{

// The two coordinates differ, so a signal that swapped x and y would show up as (4,3).
const QPoint kCell(3, 4);
// Equals the cell a new widget reports before SetCell, as construction() checks. The tests also
// use it to mean that SetCell is not called at all.
const QPoint kNoCell(-1, -1);

// QString::number keeps six significant digits here, so 999999 prints in full while 1000000 would
// print as 1e+06. Integer points pass through the implicit conversion to QPointF and print without
// a fraction, for example (3,4).
QString PointText(const QPointF &p)
{
    return QStringLiteral("(%1,%2)").arg(QString::number(p.x()), QString::number(p.y()));
}

// Only family and point size take part, so two fonts that differ in weight or style give the same
// text. A font sized in pixels has a point size of -1.
QString FontText(const QFont &font)
{
    return QStringLiteral("%1,%2").arg(font.family()).arg(font.pointSize());
}

// Turns one signal argument into text by its run-time type. Strings get quotes so that an empty
// one or a trailing blank stays visible, as in 'a '. Colours print as #rrggbb, which leaves out
// alpha. Integers and doubles reach the default branch and use QVariant's own conversion.
QString ArgumentText(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::QPoint:
        return PointText(v.toPoint());
    case QMetaType::QPointF:
        return PointText(v.toPointF());
    case QMetaType::QString:
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QColor:
        return v.value<QColor>().name();
    case QMetaType::QFont:
        return FontText(v.value<QFont>());
    default:
        return v.toString();
    }
}

// Emissions compare as one text, so that a failure shows them.
QString Joined(const QStringList &emitted)
{
    // An empty list joins to an empty string, which is how the tests express that nothing was
    // emitted.
    return emitted.join(QStringLiteral("; "));
}

// Spies on every signal the widget declares, the reserved ones included, and
// hands out what was emitted as "Name(arg, ...)", grouped by signal in
// declaration order, and clears.
class CSignalLog
{
public:
    explicit CSignalLog(const CCustomDataWidget &widget)
    {
        // Starting at methodOffset() skips the methods inherited from QWidget and QObject, so
        // signals such as windowTitleChanged are neither spied on nor counted.
        const QMetaObject &meta = CCustomDataWidget::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // The meta-object lists slots and invokable methods beside the signals, and a spy can
            // attach only to a signal.
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            m_names.append(QString::fromLatin1(method.name()));
            // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds
            // pointers to it. Name and spy are appended together, which keeps both lists on the
            // same index.
            m_spies.push_back(std::make_unique<QSignalSpy>(&widget, method));
        }
    }

    int SignalCount() const { return int(m_spies.size()); }

    // The result does not show the order in time across different signals. In rowLineEdits the
    // text changes happen before the commit, yet SignalLineEdit_editingFinished comes first in the
    // text because its spy comes first. Emissions of one signal do keep their order.
    QString Take()
    {
        QStringList out;
        for (size_t s = 0; s < m_spies.size(); ++s) {
            // The spy is itself a list, and qAsConst keeps the range loop from detaching a copy of
            // it.
            for (const QList<QVariant> &arguments : qAsConst(*m_spies[s])) {
                QStringList texts;
                for (const QVariant &a : arguments)
                    texts.append(ArgumentText(a));
                // A typical entry reads SignalTextChanged((3,4), 'x'): the outer brackets belong
                // to the call, the inner ones to the point.
                out.append(m_names.at(int(s)) + QLatin1Char('(') + texts.join(QStringLiteral(", ")) +
                           QLatin1Char(')'));
            }
            // Emptying each spy makes the next call report only later emissions, so one log can
            // serve several steps of a test. Calling Take() and ignoring the result discards what
            // a preparatory step caused.
            m_spies[s]->clear();
        }
        return Joined(out);
    }

private:
    // Entry i names the signal watched by m_spies[i]; Take() relies on this pairing.
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// The expected emissions with "%c" standing for the cell.
QStringList WithCell(const QStringList &expected, const QPoint &cell)
{
    QStringList out;
    // The loop variable is a copy because replace() edits the string in place, and the caller's
    // list has to stay as it was.
    for (QString e : expected)
        out.append(e.replace(QStringLiteral("%c"), PointText(cell)));
    return out;
}

// The widget's own layout is an outer grid whose cell (0,0) holds a second grid, and that inner
// grid is where rows and properties are placed. Returns null if either level is missing or is
// another kind of layout.
QGridLayout *InnerGrid(const CCustomDataWidget &widget)
{
    auto *outer = qobject_cast<QGridLayout *>(widget.layout());
    if (!outer || !outer->itemAtPosition(0, 0))
        return nullptr;
    return qobject_cast<QGridLayout *>(outer->itemAtPosition(0, 0)->layout());
}

// A property takes two rows of the inner grid, its label and below it a grid with the editors. The
// row passed here is that second one: row 1 for a lone property, row 3 when two other rows come
// first. A row holding a plain widget, or no item, gives null.
QGridLayout *SubGrid(const CCustomDataWidget &widget, int row)
{
    QGridLayout *inner = InnerGrid(widget);
    QLayoutItem *item = inner ? inner->itemAtPosition(row, 0) : nullptr;
    return item ? qobject_cast<QGridLayout *>(item->layout()) : nullptr;
}

// The editor in a column of the property's sub-grid (row 1 of a widget that
// holds nothing but the property).
template <typename T>
T *Editor(const CCustomDataWidget &widget, int column, int subGridRow = 1)
{
    // A missing sub-grid, an empty column and a widget of another type all give null, so a caller
    // that sends events to the result needs the right type and column for the property's kind.
    QGridLayout *grid = SubGrid(widget, subGridRow);
    QLayoutItem *item = grid ? grid->itemAtPosition(0, column) : nullptr;
    return item ? qobject_cast<T *>(item->widget()) : nullptr;
}

// Reads the handle index one below the first and one past the last as the two ends of the range.
// For a pair at 10.5 and 60 within 0 to 100, indexes -1, 0, 1 and 2 give 0, 10.5, 60 and 100,
// printed as 0..100 =10.5,60. Six significant digits turn 5000000000 into 5e+09.
QString SliderText(const CMultipleHandleSlider *slider)
{
    QStringList values;
    for (int i = 0; i < slider->GetHandleCount(); ++i)
        values.append(QString::number(slider->GetHandleValue(i)));
    // The four-argument arg() fills %1 to %4 in one pass; each later call fills the lowest place
    // marker left, so the order of the last three calls matters.
    return QStringLiteral("%1 %2..%3 =%4 int=%5 inv=%6 %7")
        .arg(QString::fromLatin1(slider->metaObject()->className()), QString::number(slider->GetHandleValue(-1)),
             QString::number(slider->GetHandleValue(slider->GetHandleCount())), values.join(QLatin1Char(',')))
        .arg(int(slider->HasIntegerValues()))
        .arg(int(slider->IsInverted()))
        .arg(slider->orientation() == Qt::Horizontal ? QStringLiteral("h") : QStringLiteral("v"));
}

// One line per editor with what the user sees of it.
QString Describe(QLayoutItem *item)
{
    // A null item becomes an empty string, and the data tables use an empty string for a column
    // that has to stay unoccupied.
    if (!item)
        return QString();
    // Tested before the widget casts because a spacer has no widget and would otherwise end up as
    // "item" at the bottom.
    if (item->spacerItem())
        return QStringLiteral("spacer");
    QWidget *w = item->widget();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return QStringLiteral("QLineEdit '%1' ro=%2 ph='%3'").arg(e->text()).arg(int(e->isReadOnly())).arg(
            e->placeholderText());
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        // The two numbers are the minimum width and the maximum height, not the current size. The
        // icon test renders a pixmap because a QIcon made from a path that does not exist is still
        // not null, while the pixmap it gives is.
        QString text = QStringLiteral("QPushButton '%1' %2x%3 flat=%4 icon=%5")
                           .arg(b->text())
                           .arg(b->minimumWidth())
                           .arg(b->maximumHeight())
                           .arg(int(b->isFlat()))
                           .arg(int(!b->icon().pixmap(20, 20).isNull()));
        // Added only when a style sheet is set, so the expected text of an unstyled button has no
        // css part.
        if (!b->styleSheet().isEmpty())
            text += QStringLiteral(" css='%1'").arg(b->styleSheet());
        return text;
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items.append(c->itemText(i));
        // An index of -1 means that no item is current, which is the state of an empty combo box.
        return QStringLiteral("QComboBox [%1] @%2").arg(items.join(QLatin1Char('|'))).arg(c->currentIndex());
    }
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return QStringLiteral("QCheckBox checked=%1").arg(int(c->isChecked()));
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QStringLiteral("QSpinBox %1..%2 =%3 special='%4'")
            .arg(s->minimum())
            .arg(s->maximum())
            .arg(s->value())
            .arg(s->specialValueText());
    // The cast is to the common base, so single and range sliders both come here and are told
    // apart by the class name that SliderText prints.
    if (auto *s = qobject_cast<CMultipleHandleSlider *>(w))
        return SliderText(s);
    // Editors with no format of their own show their class name, such as QLabel. An item that
    // holds a layout instead of a widget reads "item".
    return QString::fromLatin1(w ? w->metaObject()->className() : "item");
}

// Sets just the kind, under the key "Property", and leaves every other hint absent. A widget built
// from it therefore shows the fallback for each hint.
CDataProperty Property(int kind)
{
    CDataProperty p;
    p.SetInt64(QStringLiteral("Property"), kind, DataPropertyDefault);
    return p;
}

// The record is taken by value, so one base record can feed several table rows without the rows
// affecting each other.
CDataProperty With(CDataProperty p, const QString &key, const QString &text)
{
    p.SetString(key, text, QString());
    return p;
}

// A shown widget in a window of a known size, for drags and dialogs.
class CShownWidget
{
public:
    CShownWidget()
    {
        m_window.setGeometry(50, 50, 420, 120);
        // The widget is a child of m_window and is deleted with it, so the pointer is valid for as
        // long as this object lives and must not be deleted by a test.
        widget = new CCustomDataWidget(&m_window);
        widget->setGeometry(0, 0, 420, 120);
    }
    // Returns as soon as the window is exposed; the minute is only the upper limit, after which
    // the result is false. Call it before Drag, which needs the native window handle that showing
    // creates.
    bool Show()
    {
        m_window.show();
        return QTest::qWaitForWindowExposed(&m_window, 60000);
    }

    // Presses handle i of the slider, moves to the left or right edge of the
    // window and releases, the way the platform delivers mouse events.
    void Drag(CMultipleHandleSlider *slider, int index, bool toRight)
    {
        // Handles are the slider's direct QLabel children, and index counts them in the order in
        // which they were added to the slider.
        const QList<QLabel *> handles = slider->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QWindow *window = m_window.windowHandle();
        // The press goes to the point 8 pixels right of and below the handle's corner, converted
        // to window coordinates because the events are sent to the window.
        const QPoint start = handles.at(index)->mapTo(&m_window, QPoint(8, 8));
        // The window is 420 wide, so a drag to the right ends at x 419 and one to the left at x 1.
        // The height stays that of the press.
        const QPoint end(toRight ? m_window.width() - 1 : 1, start.y());
        // Sending to the QWindow lets Qt find the pressed widget itself and keep the mouse grabbed
        // for it, so the move still reaches the handle when the pointer is far outside it.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(window, end);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    }

    // Set in the constructor body, by which time m_window is fully built although it is declared
    // later.
    CCustomDataWidget *widget;

private:
    QWidget m_window;
};

// Installs a scripted dialog runner for one test.
class CScriptedRunnerScope
{
public:
    // Install() returns the runner that was active before, which is kept for the destructor.
    // Members are initialised in declaration order, so runner has to stay declared above
    // m_previous; otherwise the address of an object not yet constructed would be installed.
    CScriptedRunnerScope() : m_previous(DialogRunner::Install(&runner)) {}
    // A destructor body runs before the members are destroyed, so the old runner is back in place
    // before this one goes away.
    ~CScriptedRunnerScope() { DialogRunner::Install(m_previous); }
    CScriptedDialogRunner runner;

private:
    IDialogRunner *m_previous;
};

} // namespace

// Qt Test runs the private slots in declaration order and calls the slot of the same name ending
// in _data first to get the rows. The order matters for dialogParent, which leaves a main window
// registered for the tests declared after it.
class TestPropertyEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void construction();
    void editors_data();
    void editors();
    void propertyRows();
    void signalsCarryCell_data();
    void signalsCarryCell();
    void textValidation_data();
    void textValidation();
    void invalidThenValid();
    void colourDialog_data();
    void colourDialog();
    void fontDialog_data();
    void fontDialog();
    void dialogParent();
    void refreshColourAndFont();
    void refreshEchoes_data();
    void refreshEchoes();
    void refreshChoice_data();
    void refreshChoice();
    void minMaxSpinBoxes();
    void sliderDrags_data();
    void sliderDrags();
    void rowPlacement();
    void rowLineEdits_data();
    void rowLineEdits();
    void rowPushButtons();
    void rowsSilentWhileRefreshing();

private:
    // Registered as the main window by dialogParent; the process keeps the
    // first one registered.
    QWidget m_mainWindow;
};

// A line edit's clear button fades in and out with an animation that no one
// owns and that deletes itself when it stops; give the ones started by the
// tests the event-loop turns they need to stop.
void TestPropertyEditor::cleanupTestCase()
{
    // qWait keeps processing events while it waits; a plain sleep would leave the animations where
    // they are.
    QTest::qWait(300);
}

// Pins the state that the helpers and the other tests build on: an inner grid in cell (0,0) of the
// outer one with nothing in it, so the first property added takes rows 0 and 1, and a cell of
// (-1,-1) until one is set.
void TestPropertyEditor::construction()
{
    CCustomDataWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("CCustomDataWidget"));
    QCOMPARE(widget.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(widget.size(), QSize(400, 300));
    QCOMPARE(widget.GetCell(), kNoCell);
    auto *outer = qobject_cast<QGridLayout *>(widget.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("gridLayout"));
    QCOMPARE(outer->contentsMargins(), QMargins(0, 0, 0, 0));
    QVERIFY(InnerGrid(widget));
    QCOMPARE(InnerGrid(widget)->count(), 0);
    // Fifteen signals, the three reserved ones included.
    QCOMPARE(CSignalLog(widget).SignalCount(), 15);
}

// Each row pairs a record with the label and the Describe() text of columns 0 and 1, where an
// empty text means no item. The "no hints" rows pin the fallback values, the others show that
// hints are used.
void TestPropertyEditor::editors_data()
{
    QTest::addColumn<CDataProperty>("property");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("column0");
    QTest::addColumn<QString>("column1");

    // A null QString compares equal to an empty one, so this also matches a column without an
    // item.
    const QString noSlider;
    // Expected both for a record with no colour and for one whose colour name cannot be parsed.
    const QString black = QStringLiteral("QLineEdit '#000000' ro=1 ph='Choose Color'");
    const QString iconButton = QStringLiteral("QPushButton '' 20x20 flat=1 icon=1");

    // Without a read-only hint the field is read-only. A test that types into it has to turn the
    // hint off, as CreateText does with its false argument.
    QTest::newRow("0 text, no hints") << Property(0) << "" << "QLineEdit '' ro=1 ph=''" << "";
    QTest::newRow("0 text") << CDataProperty::CreateText("C", "N", "Label", false, "Type here", "abc", 2) << "Label"
                            << "QLineEdit 'abc' ro=0 ph='Type here'" << "";
    QTest::newRow("0 text, read-only as text \"1\"")
        << With(Property(0), "IsReadOnly", "1") << "" << "QLineEdit '' ro=1 ph=''" << "";
    // The button doubles as a colour swatch: its background in the style sheet is the same colour
    // that the line edit names.
    QTest::newRow("2 colour, no hints") << Property(2) << "" << black
                                        << "QPushButton '' 20x20 flat=0 icon=0 css='background-color: #000000; border: 0'";
    QTest::newRow("2 colour") << CDataProperty("C", "N", "Colour", 2, "#ff8000") << "Colour"
                              << "QLineEdit '#ff8000' ro=1 ph='Choose Color'"
                              << "QPushButton '' 20x20 flat=0 icon=0 css='background-color: #ff8000; border: 0'";
    QTest::newRow("2 colour, unreadable name") << CDataProperty("C", "N", "", 2, "not a colour") << "" << black
                                               << "QPushButton '' 20x20 flat=0 icon=0 css='background-color: #000000; border: 0'";
    {
        CDataProperty font = Property(3);
        font.SetFont(QStringLiteral("Value"), QFont(QStringLiteral("Sans"), 14), QFont());
        // The fallback is the application's default font, which differs between systems, so the
        // expected text is computed from QFont(). QWIDGETSIZE_MAX in the height position means
        // that no maximum height was set.
        QTest::newRow("3 font, no hints") << Property(3) << ""
                                          << QStringLiteral("QPushButton '%1' 1x%2 flat=0 icon=0")
                                                 .arg(FontText(QFont()))
                                                 .arg(QWIDGETSIZE_MAX)
                                          << "";
        QTest::newRow("3 font") << font << ""
                                << QStringLiteral("QPushButton 'Sans,14' 1x%1 flat=0 icon=0").arg(QWIDGETSIZE_MAX)
                                << "";
    }
    // With no choices the box is empty and its index is -1. A filled box without an index hint
    // shows item 0, since Qt selects the first item put into an empty combo box.
    QTest::newRow("4 choice, no hints") << Property(4) << "" << "QComboBox [] @-1" << "";
    {
        CDataProperty choice = CDataProperty::CreateChoice("C", "N", "Pick", {"a", "b", "c"}, "2");
        QTest::newRow("4 choice") << choice << "Pick" << "QComboBox [a|b|c] @2" << "";
        QTest::newRow("4 choice, no index") << With(choice, "Value", "") << "Pick" << "QComboBox [a|b|c] @0" << "";
    }
    // An absent icon hint still gives a button with a picture, whereas a path that cannot be
    // loaded gives one without.
    QTest::newRow("5 text with button, no hints") << Property(5) << "" << "QLineEdit '' ro=1 ph=''" << iconButton;
    QTest::newRow("5 text with button")
        << CDataProperty::CreateTextWithButton("C", "N", "File", "Path", ":/Icons/handle.png", "/tmp/x", false, 0)
        << "File" << "QLineEdit '/tmp/x' ro=0 ph='Path'" << iconButton;
    QTest::newRow("5 text with button, missing icon")
        << With(Property(5), "Icon", ":/no/such.png") << "" << "QLineEdit '' ro=1 ph=''"
        << "QPushButton '' 20x20 flat=1 icon=0";
    // The spacer takes column 0, so the button is in column 1 here just as for kind 5, and the
    // tests can fetch both in the same way.
    QTest::newRow("6 icon button, no hints") << Property(6) << "" << "spacer" << iconButton;
    QTest::newRow("6 icon button") << CDataProperty("C", "N", "Go", 6, ":/no/such.png") << "Go" << "spacer"
                                   << "QPushButton '' 20x20 flat=1 icon=0";
    // No value and the unreadable value "yes" both leave the box checked; the value "0" unchecks
    // it.
    QTest::newRow("7 check box, no hints") << Property(7) << "" << "QCheckBox checked=1" << "";
    QTest::newRow("7 check box") << CDataProperty("C", "N", "On", 7, "0") << "On" << "QCheckBox checked=0" << "";
    QTest::newRow("7 check box, unreadable") << CDataProperty("C", "N", "On", 7, "yes") << "On"
                                             << "QCheckBox checked=1" << "";
    // The slider takes the unset value as asked and widens its range to it.
    QTest::newRow("8 spin box, no hints") << Property(8) << "" << "QSpinBox 0..1 =1 special=''"
                                          << "CSingleSlider 0..999999 =999999 int=1 inv=0 h";
    QTest::newRow("8 spin box") << CDataProperty::CreateSpinBox("C", "N", "Steps", {2, 20}, "auto", "5", true)
                                << "Steps" << "QSpinBox 2..20 =5 special='auto'"
                                << "CSingleSlider 2..20 =5 int=1 inv=0 h";
    // The last argument of CreateSpinBox decides whether a slider accompanies the spin box; with
    // false, column 1 stays empty.
    QTest::newRow("8 spin box without slider")
        << CDataProperty::CreateSpinBox("C", "N", "", {-3, 3}, "", "-2", false) << ""
        << "QSpinBox -3..3 =-2 special=''" << noSlider;
    QTest::newRow("9 slider, no hints") << Property(9) << "" << "CSingleSlider 0..999999 =999999 int=1 inv=0 h"
                                        << "";
    QTest::newRow("9 slider") << CDataProperty::CreateSlider("C", "N", "Level", {-1, 3}, 0.25, false) << "Level"
                              << "CSingleSlider -1..3 =0.25 int=0 inv=0 h" << "";
    // Building does not use a range whose minimum is above its maximum. With {5, 2} the slider
    // shows 0..1, and the value 0.5 fits into it.
    QTest::newRow("9 slider, reversed range")
        << CDataProperty::CreateSlider("C", "N", "", {5, 2}, 0.5, true) << ""
        << "CSingleSlider 0..1 =0.5 int=1 inv=0 h" << "";
    // The hint is a number read as a flag: 2 is not zero, so it counts as true and overrides the
    // false given to CreateSlider.
    QTest::newRow("9 slider, IsInt 2") << With(CDataProperty::CreateSlider("C", "N", "", {0, 4}, 1, false), "IsInt", "2")
                                       << "" << "CSingleSlider 0..4 =1 int=1 inv=0 h" << "";
    // Each box limits the other already when built. The minimum box ends at the maximum's value,
    // and the maximum box starts at the minimum's value, here 999999, so it has a single possible
    // value.
    QTest::newRow("10 pair, no hints") << Property(10) << "" << "QSpinBox 0..999999 =999999 special=''"
                                       << "QSpinBox 999999..999999 =999999 special=''";
    // Spin boxes drop the fraction, so 10.7 and 60.2 become 10 and 60. These values also form the
    // inner limits: the first box runs 0..60 and the second 10..100.
    QTest::newRow("10 pair, spin boxes")
        << CDataProperty::CreateRange("C", "N", "Span", {0, 100}, {10.7, 60.2}, true, true) << "Span"
        << "QSpinBox 0..60 =10 special=''" << "QSpinBox 10..100 =60 special=''";
    // The same property shown as a slider is one editor with two handles in column 0, and it keeps
    // the fraction 10.5. The fifth value argument of CreateRange asks for integers, the last one
    // for spin boxes.
    QTest::newRow("10 pair, range slider")
        << CDataProperty::CreateRange("C", "N", "", {0, 100}, {10.5, 60}, false, false) << ""
        << "CRangeSlider 0..100 =10.5,60 int=0 inv=0 h" << "";
    QTest::newRow("10 pair, range slider, reversed range")
        << CDataProperty::CreateRange("C", "N", "", {9, 1}, {0.2, 0.8}, true, false) << ""
        << "CRangeSlider 0..1 =0.2,0.8 int=1 inv=0 h" << "";
    // Spin boxes hold ints: values beyond them are pinned to int's ends.
    QTest::newRow("8 spin box, value beyond int")
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 10}, "", "5000000000", true) << ""
        << "QSpinBox 0..10 =10 special=''" << "CSingleSlider 0..5e+09 =5e+09 int=1 inv=0 h";
    // The limits are pinned just like the values, so both boxes span the whole int range while the
    // record holds plus and minus 1e12.
    QTest::newRow("10 pair, values beyond int")
        << CDataProperty::CreateRange("C", "N", "", {-1e12, 1e12}, {-1e12, 1e12}, true, true) << ""
        << "QSpinBox -2147483648..2147483647 =-2147483648 special=''"
        << "QSpinBox -2147483648..2147483647 =2147483647 special=''";
    // Kinds without an editor still get their label and a sub-grid, but the sub-grid stays empty.
    // A record with no kind at all and an unknown kind such as 42 end the same way.
    QTest::newRow("1 none") << CDataProperty("C", "N", "One", 1, "x") << "One" << "" << "";
    QTest::newRow("11 none") << Property(11) << "" << "" << "";
    QTest::newRow("12 none (kind absent)") << With(CDataProperty(), "Text", "Plain") << "Plain" << "" << "";
    QTest::newRow("unknown kind") << Property(42) << "" << "" << "";
}

void TestPropertyEditor::editors()
{
    QFETCH(CDataProperty, property);
    QFETCH(QString, label);
    QFETCH(QString, column0);
    QFETCH(QString, column1);

    CCustomDataWidget widget;
    // Created before AddProperty, unlike in most tests below, because the silence of the building
    // step is itself checked at the end.
    CSignalLog log(widget);
    widget.AddProperty(property);

    QGridLayout *inner = InnerGrid(widget);
    // One label and one sub-grid for a single property, whatever its kind.
    QCOMPARE(inner->count(), 2);
    auto *labelWidget = qobject_cast<QLabel *>(inner->itemAtPosition(0, 0)->widget());
    QVERIFY(labelWidget);
    QCOMPARE(labelWidget->text(), label);
    QGridLayout *grid = SubGrid(widget, 1);
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 0);
    QCOMPARE(Describe(grid->itemAtPosition(0, 0)), column0);
    QCOMPARE(Describe(grid->itemAtPosition(0, 1)), column1);
    // Counts the non-empty descriptions, which catches an extra item in a third column or a second
    // item in an occupied cell; the two lookups above would see neither.
    QCOMPARE(grid->count(), int(!column0.isEmpty()) + int(!column1.isEmpty()));
    // Building reports nothing.
    QCOMPARE(log.Take(), Joined(QStringList()));
}

void TestPropertyEditor::propertyRows()
{
    CCustomDataWidget widget;
    widget.AddProperty(CDataProperty::CreateSpinBox("C", "N", "Steps", {0, 9}, "", "3", true));
    QGridLayout *inner = InnerGrid(widget);
    QCOMPARE(inner->rowCount(), 2);
    QCOMPARE(inner->columnCount(), 1);
    QCOMPARE(inner->columnStretch(0), 1);
    QCOMPARE(inner->columnMinimumWidth(0), 1);
    auto *label = qobject_cast<QLabel *>(inner->itemAtPosition(0, 0)->widget());
    QCOMPARE(label->alignment(), Qt::Alignment(Qt::AlignLeft));
    // An explicit minimum width takes the place of the one derived from the label's text, so a
    // long label cannot force the form wider. Zero would count as not set.
    QCOMPARE(label->minimumWidth(), 1);
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    // The spin box takes the room the slider leaves.
    QCOMPARE(SubGrid(widget, 1)->columnStretch(0), 1);
}

// Each row is one user action on a freshly built editor; "%c" in the
// expected emissions stands for the cell the row assigns.
void TestPropertyEditor::signalsCarryCell_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QStringList>("expected");

    // Pairs an action name, which signalsCarryCell() interprets, with the signals it has to cause.
    // In SignalMinMaxChanged the side that was not edited carries 999999: raising the minimum from
    // 10 gives (11,999999), raising the maximum from 60 gives (999999,61).
    const QList<QPair<QString, QStringList>> actions = {
        {"text committed", {"SignalTextChanged(%c, 'x')"}},
        {"choice stepped", {"SignalComboBoxChanged(%c, 2)"}},
        {"check box clicked", {"SignalCheckboxChanged(%c, false)"}},
        {"spin box stepped", {"SignalSpinBoxChanged(%c, 6)"}},
        // Return makes the spin box announce its value again, then finish.
        {"spin box committed", {"SignalSpinBoxChanged(%c, 5)", "SignalSpinBoxChanged(%c, 5)"}},
        {"pair minimum stepped", {"SignalMinMaxChanged(%c, (11,999999))"}},
        {"pair maximum stepped", {"SignalMinMaxChanged(%c, (999999,61))"}},
        {"icon button", {"SignalButtonPressed(%c)"}},
        {"text with button", {"SignalButtonPressed(%c)"}},
        {"row line edit typed", {"SignalLineEdit_textChanged(%c, 1, 'x')"}},
        {"row line edit committed", {"SignalLineEdit_editingFinished(%c, 1)"}},
        {"row push button", {"SignalPushButton_clicked(%c, 1)"}},
    };
    // Each of the twelve actions runs twice, giving 24 rows. The second run shows that a signal
    // also goes out before a cell is known and then carries (-1,-1).
    for (const auto &action : actions) {
        QTest::addRow("%s, cell set", qPrintable(action.first)) << action.first << kCell << action.second;
        QTest::addRow("%s, cell never set", qPrintable(action.first)) << action.first << kNoCell << action.second;
    }
}

void TestPropertyEditor::signalsCarryCell()
{
    QFETCH(QString, action);
    QFETCH(QPoint, cell);
    QFETCH(QStringList, expected);

    CCustomDataWidget widget;
    // The prefix of the action name picks the widget to build, so a renamed or new action has to
    // keep its prefix in step with this chain. Names that match no branch get the kind 5 editor.
    const bool rowMode = action.startsWith(QStringLiteral("row"));
    if (rowMode) {
        // Two editors of each type make the reported index meaningful. The second button is in
        // grid row 3 but reports 1, because line edits and push buttons are numbered separately.
        widget.AddLineEdit(QString(), QString());
        widget.AddLineEdit(QString(), QString());
        widget.AddPushButton(QStringLiteral("a"), QIcon());
        widget.AddPushButton(QStringLiteral("b"), QIcon());
    } else if (action.startsWith(QStringLiteral("text committed"))) {
        widget.AddProperty(CDataProperty::CreateText("C", "N", "", false, "", "", 0));
    } else if (action.startsWith(QStringLiteral("choice"))) {
        widget.AddProperty(CDataProperty::CreateChoice("C", "N", "", {"a", "b", "c"}, "1"));
    } else if (action.startsWith(QStringLiteral("check box"))) {
        widget.AddProperty(Property(7));
    } else if (action.startsWith(QStringLiteral("spin box"))) {
        widget.AddProperty(CDataProperty::CreateSpinBox("C", "N", "", {0, 10}, "", "5", true));
    } else if (action.startsWith(QStringLiteral("pair"))) {
        widget.AddProperty(CDataProperty::CreateRange("C", "N", "", {0, 100}, {10, 60}, true, true));
    } else if (action == QStringLiteral("icon button")) {
        widget.AddProperty(Property(6));
    } else {
        widget.AddProperty(Property(5));
    }
    // For kNoCell the call is left out instead of setting (-1,-1), so that the widget's own
    // initial value is what gets reported.
    if (cell != kNoCell)
        widget.SetCell(cell);
    // Created after building and after SetCell, so only the action itself is recorded.
    CSignalLog log(widget);

    if (action == QStringLiteral("text committed")) {
        auto *edit = Editor<QLineEdit>(widget, 0);
        // Keys are delivered straight to the editor, so the widget need not be shown. Typing
        // reports nothing for a property's text; the Return that follows commits it and causes the
        // single expected signal.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (action == QStringLiteral("choice stepped")) {
        // The box was built at index 1 of three, so one step down gives the expected 2.
        QTest::keyClick(Editor<QComboBox>(widget, 0), Qt::Key_Down);
    } else if (action == QStringLiteral("check box clicked")) {
        // A record without a value builds a checked box, so pressing Space unchecks it and the
        // signal carries false.
        QTest::keyClick(Editor<QCheckBox>(widget, 0), Qt::Key_Space);
    } else if (action == QStringLiteral("spin box stepped")) {
        QTest::keyClick(Editor<QSpinBox>(widget, 0), Qt::Key_Up);
    } else if (action == QStringLiteral("spin box committed")) {
        QTest::keyClick(Editor<QSpinBox>(widget, 0), Qt::Key_Return);
    } else if (action == QStringLiteral("pair minimum stepped")) {
        QTest::keyClick(Editor<QSpinBox>(widget, 0), Qt::Key_Up);
    } else if (action == QStringLiteral("pair maximum stepped")) {
        QTest::keyClick(Editor<QSpinBox>(widget, 1), Qt::Key_Up);
    } else if (action == QStringLiteral("icon button") || action == QStringLiteral("text with button")) {
        QTest::keyClick(Editor<QPushButton>(widget, 1), Qt::Key_Space);
    } else {
        QGridLayout *inner = InnerGrid(widget);
        if (action == QStringLiteral("row push button")) {
            // Rows 0 and 1 hold the line edits and rows 2 and 3 the buttons, so this is the second
            // button.
            QTest::keyClick(inner->itemAtPosition(3, 0)->widget(), Qt::Key_Space);
        } else {
            auto *edit = qobject_cast<QLineEdit *>(inner->itemAtPosition(1, 0)->widget());
            if (action == QStringLiteral("row line edit typed"))
                QTest::keyClicks(edit, QStringLiteral("x"));
            else
                QTest::keyClick(edit, Qt::Key_Return);
        }
    }
    QCOMPARE(log.Take(), Joined(WithCell(expected, cell)));
}

// Covers the Validator hint for typed text: by these rows 1 takes an integer, 2 a decimal, 3 three
// numbers and 4 three integers. Empty text passes under 2 as well, and a mode that is not known,
// such as 77, accepts any word tried here.
void TestPropertyEditor::textValidation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no validator, word") << 0 << "" << "hello world" << true;
    QTest::newRow("no validator, empty") << 0 << "" << "" << true;
    QTest::newRow("1, integer") << 0 << "1" << "-42" << true;
    QTest::newRow("1, decimal") << 0 << "1" << "2.5" << false;
    QTest::newRow("2, word") << 0 << "2" << "abc" << false;
    QTest::newRow("2, decimal") << 0 << "2" << "2.5" << true;
    QTest::newRow("2, empty") << 0 << "2" << "" << true;
    QTest::newRow("3, three numbers") << 0 << "3" << "1,2.5,-3" << true;
    // Blanks separate the numbers as well as commas do.
    QTest::newRow("3, three numbers by blanks") << 0 << "3" << "1 2.5 -3" << true;
    QTest::newRow("3, two numbers") << 0 << "3" << "1,2" << false;
    QTest::newRow("4, three integers") << 0 << "4" << "1,2,3" << true;
    QTest::newRow("4, a decimal among three") << 0 << "4" << "1,2.5,3" << false;
    QTest::newRow("unknown mode, word") << 0 << "77" << "abc" << true;
    // Stored as text, the hint reads as the record reads any integer.
    QTest::newRow("validator as unreadable text") << 0 << "two" << "abc" << true;
    // The text field of kind 5 follows the same hint, and a decimal may have an exponent.
    QTest::newRow("5, word") << 5 << "2" << "abc" << false;
    QTest::newRow("5, decimal") << 5 << "2" << "1e3" << true;
}

void TestPropertyEditor::textValidation()
{
    QFETCH(int, kind);
    QFETCH(QString, validator);
    QFETCH(QString, typed);
    QFETCH(bool, valid);

    CDataProperty property = Property(kind);
    // Both kinds are read-only by default, and a read-only field would ignore the keys typed
    // below.
    property.SetBool(QStringLiteral("IsReadOnly"), false, true);
    if (!validator.isEmpty())
        property.SetString(QStringLiteral("Validator"), validator, QString());
    CCustomDataWidget widget;
    widget.AddProperty(property);
    widget.SetCell(kCell);
    auto *edit = Editor<QLineEdit>(widget, 0);
    // Taken before any input as the reference for the colours that must not change.
    const QPalette normal = edit->palette();
    CSignalLog log(widget);

    QTest::keyClicks(edit, typed);
    // Return commits the text, and this is when it is judged. A rejected text causes no signal,
    // stays in the field and turns red.
    QTest::keyClick(edit, Qt::Key_Return);

    const QStringList expected = valid ? QStringList{QStringLiteral("SignalTextChanged((3,4), '%1')").arg(typed)}
                                       : QStringList();
    QCOMPARE(log.Take(), Joined(expected));
    QCOMPARE(edit->text(), typed);
    // A palette has separate colours for active, inactive and disabled widgets. Checking each
    // group makes sure that the mark does not vanish when the field loses focus.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto g = QPalette::ColorGroup(group);
        // Compares two truth values: the text is red exactly when the input is invalid.
        QCOMPARE(edit->palette().color(g, QPalette::Text) == QColor(Qt::red), !valid);
        // Only the text colour changes.
        QCOMPARE(edit->palette().color(g, QPalette::Base), normal.color(g, QPalette::Base));
    }
}

void TestPropertyEditor::invalidThenValid()
{
    CCustomDataWidget widget;
    widget.AddProperty(CDataProperty::CreateText("C", "N", "", false, "", "", 2));
    auto *edit = Editor<QLineEdit>(widget, 0);
    const QPalette normal = edit->palette();
    CSignalLog log(widget);

    QTest::keyClicks(edit, QStringLiteral("word"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(log.Take(), Joined(QStringList()));
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));

    // With the old text selected, typing replaces it; otherwise the field would hold word2.5 and
    // be rejected again.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(log.Take(), Joined(QStringList{"SignalTextChanged((-1,-1), '2.5')"}));
    // The whole palette is compared, so accepting a value has to undo the red completely and not
    // merely recolour the text.
    QCOMPARE(edit->palette(), normal);
}

void TestPropertyEditor::colourDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestPropertyEditor::colourDialog()
{
    QFETCH(bool, accept);
    CScriptedRunnerScope scope;
    CCustomDataWidget widget;
    widget.AddProperty(CDataProperty("C", "N", "", 2, "#102030"));
    widget.SetCell(kCell);
    CSignalLog log(widget);

    QList<QColor> presets;
    // Stands in for the user: the runner passes it the dialog, and its result becomes the dialog's
    // result. For any other type of dialog it cancels without recording a preset, so the
    // comparison of presets below fails.
    const auto step = [&presets, accept](QDialog &dialog) {
        auto *colours = qobject_cast<QColorDialog *>(&dialog);
        if (!colours)
            return int(QDialog::Rejected);
        presets.append(colours->currentColor());
        // The colour is changed in the cancelled case too, which shows that a choice made before
        // cancelling is dropped.
        colours->setCurrentColor(QColor(0xff, 0x80, 0x00));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    // One step is queued for each dialog that will open, and the button is pressed twice. The
    // second opening reveals whether accepting the first changed the widget's own colour.
    scope.runner.QueueDialog(step);
    scope.runner.QueueDialog(step);
    auto *button = Editor<QPushButton>(widget, 1);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Space);

    QCOMPARE(scope.runner.Transcript(), QStringList({"dialog: Select Color", "dialog: Select Color"}));
    const QStringList once{"SignalColorChanged((3,4), #ff8000)"};
    QCOMPARE(log.Take(), Joined(accept ? once + once : QStringList()));
    // The widget keeps the colour it was given: the owner decides.
    const QColor given(0x10, 0x20, 0x30);
    // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(presets, (QList<QColor>{given, given}));
    QCOMPARE(Editor<QLineEdit>(widget, 0)->text(), QStringLiteral("#102030"));
    QCOMPARE(button->styleSheet(), QStringLiteral("background-color: #102030; border: 0"));
}

void TestPropertyEditor::fontDialog_data()
{
    colourDialog_data();
}

void TestPropertyEditor::fontDialog()
{
    QFETCH(bool, accept);
    CScriptedRunnerScope scope;
    const QFont initial(QStringLiteral("Sans"), 11);
    CDataProperty property = Property(3);
    property.SetFont(QStringLiteral("Value"), initial, QFont());
    CCustomDataWidget widget;
    widget.AddProperty(property);
    widget.SetCell(kCell);
    auto *button = Editor<QPushButton>(widget, 0);
    const QString shown = button->text();
    CSignalLog log(widget);

    QList<QFont> presets;
    QFont chosen;
    // Records the preset font, then picks size 23 whether or not the dialog is going to be
    // accepted.
    const auto step = [&](QDialog &dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(&dialog);
        if (!fonts)
            return int(QDialog::Rejected);
        presets.append(fonts->currentFont());
        QFont bigger = fonts->currentFont();
        bigger.setPointSize(23);
        fonts->setCurrentFont(bigger);
        // Read back from the dialog because it may settle on another installed family than the one
        // asked for. The expected signal is built from this font, not from the requested one.
        chosen = fonts->currentFont();
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    scope.runner.QueueDialog(step);
    scope.runner.QueueDialog(step);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Space);

    QCOMPARE(scope.runner.Transcript(), QStringList({"dialog: Select Font", "dialog: Select Font"}));
    QCOMPARE(chosen.pointSize(), 23);
    const QString once = QStringLiteral("SignalFontChanged((3,4), %1)").arg(FontText(chosen));
    QCOMPARE(log.Take(), Joined((accept ? QStringList{once, once} : QStringList())));
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets.at(1), presets.at(0));
    // Only the size is compared with the font that was given, since the family "Sans" may resolve
    // to another name in the dialog. The line before shows that both openings started from the
    // same font.
    QCOMPARE(presets.at(0).pointSize(), 11);
    QCOMPARE(button->text(), shown);
    QCOMPARE(shown, FontText(initial));
}

// Runs last of the dialog tests: once a main window is registered the
// process keeps it.
void TestPropertyEditor::dialogParent()
{
    CScriptedRunnerScope scope;
    CCustomDataWidget widget;
    widget.AddProperty(Property(2));
    QList<QWidget *> parents;
    const auto step = [&parents](QDialog &dialog) {
        parents.append(dialog.parentWidget());
        return int(QDialog::Rejected);
    };
    scope.runner.QueueDialog(step);
    scope.runner.QueueDialog(step);
    auto *button = Editor<QPushButton>(widget, 1);

    // When a main window is already known, the case without a parent cannot be produced and is
    // left out, both here and in the checks below.
    const bool registered = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow) != nullptr;
    if (!registered)
        QTest::keyClick(button, Qt::Key_Space);
    // The registered window is a member of the test object, not a local, so it outlives this test
    // and the pointer stays valid for the tests that follow.
    CWidgetManager::Instance()->RegisterWidget(&m_mainWindow, CWidgetManager::Widget_MainWindow);
    QTest::keyClick(button, Qt::Key_Space);

    if (!registered) {
        QCOMPARE(parents.size(), 2);
        // Removes the entry of the first dialog, so the list holds just the second parent in both
        // cases and the checks below can be shared.
        QCOMPARE(parents.takeFirst(), nullptr);
    }
    QCOMPARE(parents, QList<QWidget *>{CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)});
    QCOMPARE(parents.first(), &m_mainWindow);
}

void TestPropertyEditor::refreshColourAndFont()
{
    CCustomDataWidget colour;
    colour.AddProperty(CDataProperty("C", "N", "", 2, "#102030"));
    CSignalLog colourLog(colour);
    colour.RefreshValues(CDataProperty("C", "N", "", 2, "#a0b0c0"));
    QCOMPARE(Editor<QLineEdit>(colour, 0)->text(), QStringLiteral("#a0b0c0"));
    // After a refresh the style sheet holds the background colour alone, without the border part
    // that it has after building.
    QCOMPARE(Editor<QPushButton>(colour, 1)->styleSheet(), QStringLiteral("background-color: #a0b0c0"));
    // A record without a colour sets the editor back to black instead of keeping the last colour.
    colour.RefreshValues(Property(2));
    QCOMPARE(Editor<QLineEdit>(colour, 0)->text(), QStringLiteral("#000000"));
    QCOMPARE(Editor<QPushButton>(colour, 1)->styleSheet(), QStringLiteral("background-color: #000000"));
    QCOMPARE(colourLog.Take(), Joined(QStringList()));

    // The refreshed colour presets the next dialog.
    CScriptedRunnerScope scope;
    QColor preset;
    scope.runner.QueueDialog([&preset](QDialog &dialog) {
        preset = static_cast<QColorDialog &>(dialog).currentColor();
        return int(QDialog::Rejected);
    });
    // The previous refresh left the colour black, so it is set again to give the dialog a preset
    // that can be told apart.
    colour.RefreshValues(CDataProperty("C", "N", "", 2, "#a0b0c0"));
    QTest::keyClick(Editor<QPushButton>(colour, 1), Qt::Key_Space);
    QCOMPARE(preset, QColor(0xa0, 0xb0, 0xc0));

    CCustomDataWidget font;
    font.AddProperty(Property(3));
    CDataProperty next = Property(3);
    next.SetFont(QStringLiteral("Value"), QFont(QStringLiteral("Serif"), 17), QFont());
    font.RefreshValues(next);
    QCOMPARE(Editor<QPushButton>(font, 0)->text(), QStringLiteral("Serif,17"));
}

// A refresh goes through the editors' ordinary setters: a changed value comes
// back as the editor's usual signal; setters that report nothing stay silent.
void TestPropertyEditor::refreshEchoes_data()
{
    QTest::addColumn<CDataProperty>("built");
    QTest::addColumn<CDataProperty>("refreshed");
    QTest::addColumn<QString>("column0");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<QStringList>("expected");

    // Refreshing sets the text without committing it, so "word" is shown although validator 2
    // would reject it on commit, and no signal is sent.
    QTest::newRow("text") << CDataProperty::CreateText("C", "N", "", false, "", "a", 2)
                          << CDataProperty::CreateText("C", "N", "", false, "", "word", 2)
                          << "QLineEdit 'word' ro=0 ph=''" << "" << QStringList();
    QTest::newRow("text with button") << CDataProperty("C", "N", "", 5, "a") << CDataProperty("C", "N", "", 5, "b")
                                      << "QLineEdit 'b' ro=1 ph=''" << "QPushButton '' 20x20 flat=1 icon=1"
                                      << QStringList();
    // Changing the check from code reports nothing, whereas the key press in signalsCarryCell
    // does.
    QTest::newRow("check box") << CDataProperty("C", "N", "", 7, "1") << CDataProperty("C", "N", "", 7, "0")
                               << "QCheckBox checked=0" << "" << QStringList();
    // The new range has to be applied before the new value. In the old range 0..10 the value 15
    // would be cut to 10 and reported as 10, instead of the single signal with 15.
    QTest::newRow("spin box, new value")
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 10}, "", "5", true)
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 20}, "none", "15", true)
        << "QSpinBox 0..20 =15 special='none'" << "CSingleSlider 0..20 =15 int=1 inv=0 h"
        << QStringList{"SignalSpinBoxChanged((3,4), 15)"};
    // The range changes but 5 fits both the old and the new one, so the spin box has no change to
    // report.
    QTest::newRow("spin box, same value")
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 10}, "", "5", true)
        << CDataProperty::CreateSpinBox("C", "N", "", {-5, 10}, "", "5", true)
        << "QSpinBox -5..10 =5 special=''" << "CSingleSlider -5..10 =5 int=1 inv=0 h" << QStringList();
    // Narrowing the range to 0..3 moves the value from 5 to 3 and reports it. The requested 9 is
    // then cut to 3 as well, which is no further change, so one signal remains.
    QTest::newRow("spin box, range clamps the value")
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 10}, "", "5", false)
        << CDataProperty::CreateSpinBox("C", "N", "", {0, 3}, "", "9", false) << "QSpinBox 0..3 =3 special=''"
        << "" << QStringList{"SignalSpinBoxChanged((3,4), 3)"};
    QTest::newRow("slider") << CDataProperty::CreateSlider("C", "N", "", {0, 1}, 0.5, false)
                            << CDataProperty::CreateSlider("C", "N", "", {0, 2}, 1.5, false)
                            << "CSingleSlider 0..2 =1.5 int=0 inv=0 h" << "" << QStringList();
    // Unlike building, a refresh hands a reversed range to the slider, which
    // ignores it.
    QTest::newRow("slider, reversed range") << CDataProperty::CreateSlider("C", "N", "", {0, 4}, 1, true)
                                            << CDataProperty::CreateSlider("C", "N", "", {5, 2}, 3, true)
                                            << "CSingleSlider 0..4 =3 int=1 inv=0 h" << "" << QStringList();
    // Only the minimum moves, from 10 to 20, and is reported. The maximum keeps 60 and stays
    // silent, though its lower limit follows to 20.
    QTest::newRow("pair, spin boxes")
        << CDataProperty::CreateRange("C", "N", "", {0, 100}, {10, 60}, true, true)
        << CDataProperty::CreateRange("C", "N", "", {0, 100}, {20, 60}, true, true)
        << "QSpinBox 0..60 =20 special=''" << "QSpinBox 20..100 =60 special=''"
        << QStringList{"SignalMinMaxChanged((3,4), (20,999999))"};
    QTest::newRow("pair, range slider")
        << CDataProperty::CreateRange("C", "N", "", {0, 100}, {10, 60}, false, false)
        << CDataProperty::CreateRange("C", "N", "", {0, 50}, {5, 40}, false, false)
        << "CRangeSlider 0..50 =5,40 int=0 inv=0 h" << "" << QStringList();
    // The minimum handle cannot widen the range upwards: it clamps and says so.
    QTest::newRow("pair, range slider clamps")
        << CDataProperty::CreateRange("C", "N", "", {0, 1}, {0.2, 0.8}, false, false)
        << CDataProperty::CreateRange("C", "N", "", {0, 1}, {5, 0.9}, false, false)
        << "CRangeSlider 0..1 =1,0.9 int=0 inv=0 h" << "" << QStringList{"SignalMinMaxChanged((3,4), (5,999999))"};
    // The refreshed record names an icon that cannot be loaded, yet the button still has its
    // picture: a refresh leaves the icon of this kind as it was built.
    QTest::newRow("icon button") << Property(6) << CDataProperty("C", "N", "", 6, ":/no/such.png") << "spacer"
                                 << "QPushButton '' 20x20 flat=1 icon=1" << QStringList();
    // A refresh with another kind than the one built leaves the editors alone.
    QTest::newRow("other kind") << CDataProperty("C", "N", "", 7, "1")
                                << CDataProperty::CreateRange("C", "N", "", {0, 1}, {0, 1}, true, true)
                                << "QCheckBox checked=1" << "" << QStringList();
}

void TestPropertyEditor::refreshEchoes()
{
    QFETCH(CDataProperty, built);
    QFETCH(CDataProperty, refreshed);
    QFETCH(QString, column0);
    QFETCH(QString, column1);
    QFETCH(QStringList, expected);

    CCustomDataWidget widget;
    widget.AddProperty(built);
    widget.SetCell(kCell);
    CSignalLog log(widget);
    widget.RefreshValues(refreshed);
    QGridLayout *grid = SubGrid(widget, 1);
    QCOMPARE(Describe(grid->itemAtPosition(0, 0)), column0);
    QCOMPARE(Describe(grid->itemAtPosition(0, 1)), column1);
    QCOMPARE(log.Take(), Joined(expected));
}

void TestPropertyEditor::refreshChoice_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");

    // Built with a, b, c at index 1.
    QTest::newRow("grown, index 2") << QStringList{"a", "b", "c", "d"} << "2" << "QComboBox [a|b|c|d] @2"
                                    << QStringList{"SignalComboBoxChanged((3,4), 2)"};
    // A list of another length makes the box refill. It passes through index 0 without a signal,
    // so going to index 1 counts as a change although 1 was also the index before.
    QTest::newRow("grown, index 1") << QStringList{"a", "b", "c", "d"} << "1" << "QComboBox [a|b|c|d] @1"
                                    << QStringList{"SignalComboBoxChanged((3,4), 1)"};
    // After the refill the box is already at index 0, so there is no change left to report.
    QTest::newRow("grown, index 0") << QStringList{"a", "b", "c", "d"} << "0" << "QComboBox [a|b|c|d] @0"
                                    << QStringList();
    QTest::newRow("shrunk, no index") << QStringList{"x", "y"} << "" << "QComboBox [x|y] @0" << QStringList();
    // With an equal number of choices the items are renamed where they are and the current index
    // survives, so an unchanged index stays silent.
    QTest::newRow("renamed, same index") << QStringList{"p", "q", "r"} << "1" << "QComboBox [p|q|r] @1"
                                         << QStringList();
    // No refill takes place here, so the step from the old index 1 to 0 is an ordinary change and
    // is reported.
    QTest::newRow("renamed, new index") << QStringList{"p", "q", "r"} << "0" << "QComboBox [p|q|r] @0"
                                        << QStringList{"SignalComboBoxChanged((3,4), 0)"};
    QTest::newRow("emptied") << QStringList() << "" << "QComboBox [] @-1" << QStringList();
}

void TestPropertyEditor::refreshChoice()
{
    QFETCH(QStringList, values);
    QFETCH(QString, index);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);

    CCustomDataWidget widget;
    widget.AddProperty(CDataProperty::CreateChoice("C", "N", "", {"a", "b", "c"}, "1"));
    widget.SetCell(kCell);
    auto *combo = Editor<QComboBox>(widget, 0);
    QCOMPARE(combo->currentIndex(), 1);
    CSignalLog log(widget);
    widget.RefreshValues(CDataProperty::CreateChoice("C", "N", "", values, index));
    QCOMPARE(Describe(SubGrid(widget, 1)->itemAtPosition(0, 0)), shown);
    QCOMPARE(log.Take(), Joined(expected));
    // The same editor, refilled in place.
    QCOMPARE(Editor<QComboBox>(widget, 0), combo);
}

void TestPropertyEditor::minMaxSpinBoxes()
{
    CCustomDataWidget widget;
    widget.AddProperty(CDataProperty::CreateRange("C", "N", "", {0, 100}, {10, 60}, true, true));
    widget.SetCell(kCell);
    auto *minimum = Editor<QSpinBox>(widget, 0);
    auto *maximum = Editor<QSpinBox>(widget, 1);
    CSignalLog log(widget);

    QTest::keyClick(minimum, Qt::Key_Up);
    QTest::keyClick(maximum, Qt::Key_Down);
    QTest::keyClick(maximum, Qt::Key_Down);
    QCOMPARE(log.Take(), Joined(QStringList({"SignalMinMaxChanged((3,4), (11,999999))",
                                      "SignalMinMaxChanged((3,4), (999999,59))",
                                      "SignalMinMaxChanged((3,4), (999999,58))"})));
    // The limits stay those of the last refresh: the boxes do not follow each
    // other until the owner refreshes.
    QCOMPARE(minimum->maximum(), 60);
    QCOMPARE(maximum->minimum(), 10);
    // Puts the minimum at its upper limit, so the next key press has nowhere to go. Both this jump
    // and the key press are kept out of later checks by the Take() below.
    minimum->setValue(60);
    QTest::keyClick(minimum, Qt::Key_Up);
    QCOMPARE(minimum->value(), 60);
    log.Take();

    // The maximum already stands at 58 after two steps down from 60, so its refresh is silent. The
    // minimum goes from 60 to 58 when its limit shrinks and then to 11, which makes two signals.
    widget.RefreshValues(CDataProperty::CreateRange("C", "N", "", {0, 100}, {11, 58}, true, true));
    QCOMPARE(minimum->maximum(), 58);
    QCOMPARE(minimum->value(), 11);
    QCOMPARE(maximum->minimum(), 11);
    QCOMPARE(maximum->value(), 58);
    // The minimum box stood at 60: the new limit and value come back as edits.
    QCOMPARE(log.Take(), Joined(QStringList({"SignalMinMaxChanged((3,4), (58,999999))",
                                      "SignalMinMaxChanged((3,4), (11,999999))"})));
}

// Drags of the real handles in a shown widget. Dragged to the window's edge a
// handle stops at the range or at its neighbour, so no value hangs on pixels.
void TestPropertyEditor::sliderDrags_data()
{
    QTest::addColumn<CDataProperty>("property");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("toRight");
    QTest::addColumn<QStringList>("expected");

    // Integer values shown as a slider with two handles, at 10 and 60; handle 0 is the minimum and
    // handle 1 the maximum.
    const CDataProperty pair = CDataProperty::CreateRange("C", "N", "", {0, 100}, {10, 60}, true, false);
    QTest::newRow("pair minimum to the left end") << pair << 0 << 0 << false
                                                  << QStringList{"SignalMinMaxChanged((3,4), (0,999999))"};
    // The minimum handle may touch its neighbour but not pass it, so the drag ends at 60 and not
    // at 100.
    QTest::newRow("pair minimum onto the maximum") << pair << 0 << 0 << true
                                                   << QStringList{"SignalMinMaxChanged((3,4), (60,999999))"};
    QTest::newRow("pair maximum to the right end") << pair << 0 << 1 << true
                                                   << QStringList{"SignalMinMaxChanged((3,4), (999999,100))"};
    QTest::newRow("slider to the right end") << CDataProperty::CreateSlider("C", "N", "", {-2, 2}, 0.5, false) << 0
                                             << 0 << true << QStringList{"SignalSliderChanged((3,4), 2)"};
    // The slider beside a spin box sits in column 1 and reports through SignalSliderChanged, not
    // through the spin box's signal.
    QTest::newRow("spin box slider to the left end")
        << CDataProperty::CreateSpinBox("C", "N", "", {3, 9}, "", "5", true) << 1 << 0 << false
        << QStringList{"SignalSliderChanged((3,4), 3)"};
}

void TestPropertyEditor::sliderDrags()
{
    QFETCH(CDataProperty, property);
    QFETCH(int, column);
    QFETCH(int, handle);
    QFETCH(bool, toRight);
    QFETCH(QStringList, expected);

    CShownWidget shown;
    shown.widget->AddProperty(property);
    shown.widget->SetCell(kCell);
    QVERIFY(shown.Show());
    auto *slider = Editor<CMultipleHandleSlider>(*shown.widget, column);
    QVERIFY(slider);
    // With less room the handles could not travel, and a drag would cause no change of value.
    QVERIFY(slider->width() > 2 * CMultipleHandleSlider::HandleSize);
    // A spin box that held the focus would commit when the drag takes it.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // Created after the focus is cleared, because a spin box losing focus commits its value and
    // that signal must not be counted.
    CSignalLog log(*shown.widget);
    shown.Drag(slider, handle, toRight);
    QCOMPARE(log.Take(), Joined(expected));
}

void TestPropertyEditor::rowPlacement()
{
    CCustomDataWidget widget;
    // The add methods return an index that runs separately for labels, line edits and push
    // buttons, so the first three calls all give 0.
    QCOMPARE(widget.AddLabel(QStringLiteral("first")), 0);
    QCOMPARE(widget.AddLineEdit(QStringLiteral("text"), QStringLiteral("hint")), 0);
    QCOMPARE(widget.AddPushButton(QStringLiteral("Go"), QIcon(QStringLiteral(":/Icons/handle.png"))), 0);
    // Takes two grid rows and uses up one line edit index and one button index. That is why the
    // next line edit and the next button get 2 and not 1.
    widget.AddLineEditWithButton(QStringLiteral("path"), QStringLiteral("file"), true,
                                 QIcon(QStringLiteral(":/Icons/handle.png")), QStringLiteral("Browse"));
    auto *own = new QLabel(QStringLiteral("own"));
    // The widget passed in counts on from the label added first, so it gets 1.
    QCOMPARE(widget.AddWidget(own), 1);
    QCOMPARE(widget.AddLineEditWidget(new QLineEdit, QStringLiteral("n"), 1), 2);
    QCOMPARE(widget.AddPushButtonWidget(new QPushButton(QStringLiteral("x"))), 2);

    QGridLayout *inner = InnerGrid(widget);
    // Eight rows come from seven calls, since the line edit with a button occupies rows 3 and 4.
    QCOMPARE(inner->rowCount(), 8);
    QCOMPARE(inner->columnCount(), 1);
    QStringList rows;
    for (int row = 0; row < inner->rowCount(); ++row)
        rows.append(Describe(inner->itemAtPosition(row, 0)));
    QCOMPARE(rows, QStringList({"QLabel", "QLineEdit 'text' ro=0 ph='hint'", "QPushButton 'Go' 28x28 flat=1 icon=1",
                                "QLineEdit 'path' ro=1 ph='file'", "QPushButton '' 28x28 flat=1 icon=1",
                                "QLabel", "QLineEdit '' ro=0 ph='n'", "QPushButton 'x' 28x28 flat=1 icon=0"}));
    QCOMPARE(inner->itemAtPosition(4, 0)->widget()->toolTip(), QStringLiteral("Browse"));
    QCOMPARE(inner->itemAtPosition(5, 0)->widget(), own);
    QCOMPARE(own->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // These are the rows with line edits, whichever of the three ways they were added.
    for (int row : {1, 3, 6})
        QVERIFY(qobject_cast<QLineEdit *>(inner->itemAtPosition(row, 0)->widget())->isClearButtonEnabled());

    // A property after rows goes below them: its label, then its sub-grid.
    widget.AddProperty(Property(7));
    QCOMPARE(Describe(inner->itemAtPosition(8, 0)), QStringLiteral("QLabel"));
    QVERIFY(qobject_cast<QGridLayout *>(inner->itemAtPosition(9, 0)->layout()));
    // The property's own label took index 2, after "first" and "own", so this one gets 3.
    QCOMPARE(widget.AddLabel(QStringLiteral("after")), 3);
    QCOMPARE(Describe(inner->itemAtPosition(10, 0)), QStringLiteral("QLabel"));
}

void TestPropertyEditor::rowLineEdits_data()
{
    QTest::addColumn<qlonglong>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("red");

    // Mode 999999 lets any of these texts through. Three typed characters give three text changes
    // and Return gives one commit, which is listed first because the log groups by signal.
    QTest::newRow("free text") << qlonglong(999999) << "a b"
                               << QStringList{"SignalLineEdit_editingFinished((3,4), 1)",
                                              "SignalLineEdit_textChanged((3,4), 1, 'a')",
                                              "SignalLineEdit_textChanged((3,4), 1, 'a ')",
                                              "SignalLineEdit_textChanged((3,4), 1, 'a b')"}
                               << false;
    // "1" is a valid integer, "1x" is not; the commit of "1x" is held back.
    QTest::newRow("integers") << qlonglong(1) << "1x" << QStringList{"SignalLineEdit_textChanged((3,4), 1, '1')"}
                              << true;
    QTest::newRow("three doubles") << qlonglong(3) << "1,2,3"
                                   << QStringList{"SignalLineEdit_editingFinished((3,4), 1)",
                                                  "SignalLineEdit_textChanged((3,4), 1, '1,2,3')"}
                                   << false;
}

void TestPropertyEditor::rowLineEdits()
{
    QFETCH(qlonglong, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(bool, red);

    CCustomDataWidget widget;
    // Takes index 0, so the signals of the field under test have to carry 1.
    widget.AddLineEdit(QString(), QString());
    auto *edit = new QLineEdit;
    QCOMPARE(widget.AddLineEditWidget(edit, QString(), mode), 1);
    widget.SetCell(kCell);
    CSignalLog log(widget);
    if (mode == 3) {
        // Set at once: the partial triples on the way are not what is tested.
        edit->setText(typed);
    } else {
        QTest::keyClicks(edit, typed);
    }
    // Commits the text; while it is invalid for the mode, no SignalLineEdit_editingFinished goes
    // out and the field stays red.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(log.Take(), Joined(expected));
    QCOMPARE(edit->palette().color(QPalette::Inactive, QPalette::Text) == QColor(Qt::red), red);
}

void TestPropertyEditor::rowPushButtons()
{
    CCustomDataWidget widget;
    widget.AddPushButton(QStringLiteral("a"), QIcon());
    widget.AddLabel(QStringLiteral("between"));
    widget.AddPushButton(QStringLiteral("b"), QIcon());
    CSignalLog log(widget);
    QGridLayout *inner = InnerGrid(widget);
    // The second button is in grid row 2 but reports 1: the label between the buttons does not
    // count. Pressing them in reverse order shows that the index belongs to the button and not to
    // the order of the clicks.
    QTest::keyClick(inner->itemAtPosition(2, 0)->widget(), Qt::Key_Space);
    QTest::keyClick(inner->itemAtPosition(0, 0)->widget(), Qt::Key_Space);

    // A button that is not one of the rows reports -1.
    QPushButton stranger;
    // A connection by name is resolved at run time and returns false if the signal or slot does
    // not exist, which the check turns into a failure.
    QVERIFY(connect(&stranger, SIGNAL(clicked(bool)), &widget, SLOT(SlotPushButton_clicked())));
    stranger.click();
    QCOMPARE(log.Take(), Joined(QStringList({"SignalPushButton_clicked((-1,-1), 1)", "SignalPushButton_clicked((-1,-1), 0)",
                                      "SignalPushButton_clicked((-1,-1), -1)"})));
}

// Row slots stay quiet while a refresh rebuilds a choice: here the owner's
// reaction to the combo box touches the rows during the rebuild.
void TestPropertyEditor::rowsSilentWhileRefreshing()
{
    CCustomDataWidget widget;
    widget.AddLineEdit(QString(), QString());
    widget.AddPushButton(QStringLiteral("b"), QIcon());
    widget.AddProperty(CDataProperty::CreateChoice("C", "N", "", {"a", "b"}, "1"));
    auto *edit = qobject_cast<QLineEdit *>(InnerGrid(widget)->itemAtPosition(0, 0)->widget());
    auto *button = qobject_cast<QPushButton *>(InnerGrid(widget)->itemAtPosition(1, 0)->widget());
    // The two rows occupy grid rows 0 and 1 and the property's label row 2, which puts its
    // sub-grid in row 3.
    auto *combo = Editor<QComboBox>(widget, 0, 3);
    QVERIFY(combo);
    // Plays the part of an owner that touches the rows whenever the combo box moves, including the
    // moves that happen inside RefreshValues.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), edit, [edit, button](int index) {
        edit->setText(QString::number(index));
        // setText() does not finish an edit, so the signal is emitted by name to run the commit
        // path as well.
        QMetaObject::invokeMethod(edit, "editingFinished");
        button->click();
    });
    CSignalLog log(widget);

    // Three choices in place of two force a refill, and the empty index leaves the box at item 0.
    widget.RefreshValues(CDataProperty::CreateChoice("C", "N", "", {"a", "b", "c"}, ""));
    QCOMPARE(combo->currentIndex(), 0);
    // Shows that the handler did run during the refresh; without this, the empty log below would
    // prove nothing.
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QCOMPARE(log.Take(), Joined(QStringList()));

    // The same handler now runs outside a refresh, and each row reports. This shows that the
    // silence ends with the refresh.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(log.Take(), Joined(QStringList({"SignalLineEdit_editingFinished((-1,-1), 0)",
                                      "SignalLineEdit_textChanged((-1,-1), 0, '1')",
                                      "SignalPushButton_clicked((-1,-1), 0)", "SignalComboBoxChanged((-1,-1), 1)"})));
}

// Supplies a main() that creates the QApplication before the test object, whose m_mainWindow
// member is a widget and needs one.
QTEST_MAIN(TestPropertyEditor)
#include "tst_propertyeditor.moc"
