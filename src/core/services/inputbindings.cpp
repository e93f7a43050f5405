/*
 * Builds the flat table of default bindings and turns a single binding into the text shown for it.
 * Defaults writes one row per interaction with one binding per preset, then flattens the rows so
 * that Index gives an entry's position. Text depends only on the binding passed in; the two share
 * the motion numbers and the habit of holding modifiers as ordinary key codes. No state is kept
 * between calls, so Defaults builds its table afresh each time.
 */
#include "core/services/inputbindings.h"

#include <QKeySequence>

#include <array>

SInputBinding::SInputBinding(bool l, bool m, bool r, int mo)
    : left(l), middle(m), right(r), motion(mo)
{
}

// The braces around key1 matter: they make a list of one key, where parentheses would make a
// vector of key1 zeros. The longer constructors rely on the same form, and all of them leave
// optionalKeys empty.
SInputBinding::SInputBinding(bool l, bool m, bool r, int mo, int key1)
    : left(l), middle(m), right(r), motion(mo), keys{key1}
{
}

SInputBinding::SInputBinding(bool l, bool m, bool r, int mo, int key1, int key2)
    : left(l), middle(m), right(r), motion(mo), keys{key1, key2}
{
}

SInputBinding::SInputBinding(bool l, bool m, bool r, int mo, int key1, int key2, int key3)
    : left(l), middle(m), right(r), motion(mo), keys{key1, key2, key3}
{
}

// Key lists compare element by element, so order counts: Ctrl, Shift and Shift, Ctrl are unequal
// although both ask for the same keys. Optional keys count too, so two bindings can differ here
// and still read the same in Text.
bool SInputBinding::operator==(const SInputBinding &o) const
{
    return left == o.left && middle == o.middle && right == o.right && motion == o.motion
        && keys == o.keys && optionalKeys == o.optionalKeys;
}

namespace
{
// These numbers are stored as plain int in SInputBinding::motion, so they must stay in step with
// the values listed at that field.
enum Motion_e { NoMotion = 0, Drag = 1, DragUp = 2, DragDown = 3 };

// Key codes rather than modifier flags, so that modifiers fit in the same key lists as other keys;
// Text converts them when it needs the flags.
constexpr int Ctrl = Qt::Key_Control;
constexpr int Shift = Qt::Key_Shift;
constexpr int Alt = Qt::Key_Alt;
// The key that, with R, resets the view.
constexpr int ResetViewKey = 0x10000E1;

// Takes the binding by value, so shared ones such as left or rightDrag can be passed in without
// gaining optional keys themselves.
SInputBinding WithOptional(SInputBinding b, QVector<int> optional)
{
    b.optionalKeys = std::move(optional);
    return b;
}

// One binding per preset, in preset order.
using Row = std::array<SInputBinding, InputBindings::PresetCount>;

// Needs exactly PresetCount copies. With a larger PresetCount this would still compile and leave
// the added presets with blank bindings; with a smaller one it would not compile.
Row Same(const SInputBinding &b) { return Row{b, b, b, b, b}; }
} // namespace

QVector<SInputBinding> InputBindings::Defaults()
{
    const SInputBinding left(true, false, false, NoMotion);
    const SInputBinding middle(false, true, false, NoMotion);
    const SInputBinding right(false, false, true, NoMotion);
    const SInputBinding leftDrag(true, false, false, Drag);
    const SInputBinding middleDrag(false, true, false, Drag);
    const SInputBinding rightDrag(false, false, true, Drag);
    const QVector<int> withCtrl{Ctrl};
    const QVector<int> screenRotation{Qt::Key_PageUp, Ctrl, Qt::Key_PageDown};

    // A row's position is its interaction number, so inserting or moving a row renumbers those
    // after it. A row too many fails to compile, but a missing one does not: the array is filled
    // up at the end with blank bindings.
    const std::array<Row, InteractionCount> rows = {{
        // Toggle Hover
        Same(SInputBinding(false, false, false, NoMotion, Qt::Key_Space)),
        // Zoom In
        Row{SInputBinding(false, false, false, NoMotion, Qt::Key_Plus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Plus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Plus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Plus),
            SInputBinding(false, true, false, DragUp)},
        // Zoom Out
        Row{SInputBinding(false, false, false, NoMotion, Qt::Key_Minus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Minus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Minus),
            SInputBinding(false, false, false, NoMotion, Qt::Key_Minus),
            SInputBinding(false, true, false, DragDown)},
        // Panning
        Row{SInputBinding(false, false, true, Drag, Shift), leftDrag, leftDrag, rightDrag, rightDrag},
        // Rotate
        Row{SInputBinding(false, false, true, Drag, Ctrl), middleDrag,
            SInputBinding(true, false, false, Drag, Ctrl), leftDrag, leftDrag},
        // Change Axis
        Row{SInputBinding(false, false, true, NoMotion, Ctrl, Shift),
            SInputBinding(false, false, true, NoMotion, Ctrl, Shift),
            SInputBinding(true, false, false, NoMotion, Ctrl),
            SInputBinding(true, false, false, NoMotion, Ctrl),
            SInputBinding(false, false, false, NoMotion, Qt::Key_O)},
        // Select On Box
        Row{WithOptional(leftDrag, withCtrl),
            WithOptional(SInputBinding(true, false, false, Drag, Alt), withCtrl),
            WithOptional(rightDrag, withCtrl),
            WithOptional(SInputBinding(false, false, true, Drag, Alt), withCtrl),
            WithOptional(leftDrag, withCtrl)},
        // Select In Box
        Row{WithOptional(SInputBinding(true, false, false, Drag, Shift), withCtrl),
            WithOptional(SInputBinding(true, false, false, Drag, Alt, Shift), withCtrl),
            WithOptional(SInputBinding(false, false, true, Drag, Shift), withCtrl),
            WithOptional(SInputBinding(false, false, true, Drag, Alt, Shift), withCtrl),
            WithOptional(SInputBinding(true, false, false, Drag, Shift), withCtrl)},
        // Zoom Box (1)
        Row{SInputBinding(false, true, false, Drag, Shift),
            SInputBinding(false, false, true, Drag, Shift),
            SInputBinding(false, true, false, Drag, Shift),
            SInputBinding(false, true, false, Drag, Shift),
            SInputBinding(false, true, false, Drag, Shift)},
        // Zoom Box (2)
        Same(SInputBinding(true, false, false, Drag, Ctrl, Alt)),
        // Select
        Row{WithOptional(left, withCtrl), WithOptional(left, withCtrl), WithOptional(right, withCtrl),
            WithOptional(left, withCtrl), WithOptional(left, withCtrl)},
        // Popup Menu
        Row{right, right, SInputBinding(false, false, true, NoMotion, Alt), right, right},
        // Zoom To Fit
        Row{middle, middle, middle, middle, SInputBinding(false, false, false, NoMotion, Ctrl, Qt::Key_F)},
        // Zoom To Selection
        Same(SInputBinding(false, false, false, NoMotion, Shift, Qt::Key_F2)),
        // Reset View
        Same(SInputBinding(false, false, false, NoMotion, ResetViewKey, Qt::Key_R)),
        // Point Information
        Same(SInputBinding(false, false, false, NoMotion, Alt)),
        // Rotate Around Screen
        Row{SInputBinding(false, true, false, Drag, Ctrl), SInputBinding(false, true, false, Drag, Ctrl),
            SInputBinding(false, true, false, Drag, Ctrl), SInputBinding(true, false, false, NoMotion, Ctrl),
            SInputBinding(false, true, false, Drag, Ctrl)},
        // Rotate Screen X, Y, Z
        Same(WithOptional(SInputBinding(false, false, false, NoMotion, Qt::Key_7), screenRotation)),
        Same(WithOptional(SInputBinding(false, false, false, NoMotion, Qt::Key_8), screenRotation)),
        Same(WithOptional(SInputBinding(false, false, false, NoMotion, Qt::Key_9), screenRotation)),
        // Panning Left, Right, Up, Down
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Qt::Key_Left)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Qt::Key_Right)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Qt::Key_Up)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Qt::Key_Down)),
        // Rotate Left, Right, Up, Down
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Shift, Qt::Key_Left)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Shift, Qt::Key_Right)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Shift, Qt::Key_Up)),
        Same(SInputBinding(false, false, false, NoMotion, Ctrl, Shift, Qt::Key_Down)),
        // Measure Distance
        Same(SInputBinding(true, false, false, NoMotion, Alt)),
        // Focus Rotation
        Same(SInputBinding(false, false, false, NoMotion, Qt::Key_F)),
    }};

    QVector<SInputBinding> table;
    table.reserve(BindingCount);
    // Interactions outside, presets inside, which is the order Index assumes. Rotate is row 4, so
    // its binding in preset 2 lands at 4 * 5 + 2 = 22: left drag with Ctrl.
    for (const Row &row : rows)
        for (const SInputBinding &b : row)
            table.append(b);
    return table;
}

// Joins keys, then buttons, then motion. Optional keys are left out, and a blank binding gives an
// empty string.
QString InputBindings::Text(const SInputBinding &binding)
{
    QString text;
    // Chooses the separator. Once a modifier has appeared it stays false, and later keys and
    // buttons are joined by a space alone.
    bool noModifierSeen = true;

    for (int key : binding.keys) {
        // A modifier's key code is swapped for its flag, because QKeySequence writes a lone flag
        // as a prefix such as "Ctrl+". That trailing plus serves as the separator: Ctrl, Shift and
        // Left give "Ctrl+ Shift+ Left".
        int code = key;
        if (key == Qt::Key_Control)
            code = Qt::ControlModifier;
        else if (key == Qt::Key_Alt)
            code = Qt::AltModifier;
        else if (key == Qt::Key_Shift)
            code = Qt::ShiftModifier;
        if (code == int(Qt::ControlModifier) || code == int(Qt::AltModifier) || code == int(Qt::ShiftModifier))
            noModifierSeen = false;

        const QString part = QKeySequence(code).toString(QKeySequence::NativeText);
        if (text.isEmpty())
            text = part;
        else if (noModifierSeen)
            text = QStringLiteral("%1 + %2").arg(text, part);
        else
            text = QStringLiteral("%1 %2").arg(text, part);
    }

    // Runs after the key loop, so it sees the final noModifierSeen: Alt with the left button gives
    // "Alt+ Left Mouse Button", while two buttons without a modifier are joined by " + ".
    const auto addButton = [&](bool held, const QString &name) {
        if (!held)
            return;
        if (text.isEmpty())
            text = name;
        else if (noModifierSeen)
            text = QStringLiteral("%1 + %2").arg(text, name);
        else
            text = QStringLiteral("%1 %2").arg(text, name);
    };
    addButton(binding.left, QStringLiteral("Left Mouse Button"));
    addButton(binding.middle, QStringLiteral("Middle Mouse Button"));
    addButton(binding.right, QStringLiteral("Right Mouse Button"));

    QString motion;
    if (binding.motion == DragUp)
        motion = QStringLiteral("Drag Up");
    else if (binding.motion == DragDown)
        motion = QStringLiteral("Drag Down");
    else if (binding.motion == Drag)
        motion = QStringLiteral("Drag");
    // The motion takes " + " even after a modifier, since in the built-in table every drag has a
    // button and the text so far ends in that button's name: "Ctrl+ Right Mouse Button + Drag".
    if (!motion.isEmpty())
        text = text.isEmpty() ? QStringLiteral("Drag") : QStringLiteral("%1 + %2").arg(text, motion);

    // Drops the plus left hanging when a modifier comes last, so Alt alone reads "Alt". The size
    // test spares the plus key, whose whole text is "+".
    if (text.size() > 1 && text.endsWith(QLatin1Char('+')))
        text.chop(1);
    return text;
}
