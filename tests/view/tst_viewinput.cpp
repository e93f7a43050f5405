// Matching the input held over a view against an interaction's binding.

#include "view/viewinput.h"

#include <QtTest>

// addColumn and QFETCH pass values through QVariant, so both structs must be known as metatypes
// before the table below can hold them.
Q_DECLARE_METATYPE(SInputBinding)
Q_DECLARE_METATYPE(SViewInputState)

class TestViewInput : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void TestViewInput::matches_data()
{
    // The column names must match the QFETCH names in matches(), and each row must stream its
    // values in this order.
    QTest::addColumn<SInputBinding>("binding");
    QTest::addColumn<SViewInputState>("state");
    // The modifiers travel as a plain int, which needs no metatype declaration, and are turned
    // back into Qt::KeyboardModifiers at the call.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("triggered");

    const SInputBinding left(true, false, false, 0);
    // The fourth argument states the drag wanted. By the rows below, 0 refuses a drag, 1 takes a
    // vertical drag and 2 takes only an upward one.
    const SInputBinding leftDrag(true, false, false, 1);
    const SInputBinding middleDragUp(false, true, false, 2);
    const SInputBinding ctrlLeft(true, false, false, 0, Qt::Key_Control);
    SInputBinding ctrlLeftShiftTolerated = ctrlLeft;
    ctrlLeftShiftTolerated.optionalKeys = {Qt::Key_Shift};
    const SInputBinding keyF(false, false, false, 0, Qt::Key_F);
    SInputBinding keyFToleratingG = keyF;
    keyFToleratingG.optionalKeys = {Qt::Key_G};
    const SInputBinding ctrlLeftArrow(false, false, false, 0, Qt::Key_Control, Qt::Key_Left);

    SViewInputState none;
    SViewInputState leftHeld;
    leftHeld.left = true;
    SViewInputState leftAndRight = leftHeld;
    leftAndRight.right = true;
    SViewInputState leftDown = leftHeld;
    leftDown.dy = 0.3;
    SViewInputState middleUp;
    middleUp.middle = true;
    // Negative dy is upward: -0.3 satisfies middleDragUp, while +0.3 with the same button does
    // not.
    middleUp.dy = -0.3;
    SViewInputState middleDown = middleUp;
    middleDown.dy = 0.3;
    SViewInputState holdingF;
    holdingF.heldKeys = {Qt::Key_F};
    SViewInputState holdingFG = holdingF;
    holdingFG.heldKeys << Qt::Key_G;
    SViewInputState holdingArrow;
    holdingArrow.heldKeys = {Qt::Key_Left};
    SViewInputState leftHoldingG = leftHeld;
    leftHoldingG.heldKeys = {Qt::Key_G};

    const int noModifier = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

    QTest::newRow("its button") << left << leftHeld << noModifier << true;
    // The match is exact: a binding fails on an extra button, key or modifier just as it does on a
    // missing one, unless optionalKeys lists the extra key.
    QTest::newRow("another button too") << left << leftAndRight << noModifier << false;
    QTest::newRow("no button") << left << none << noModifier << false;
    QTest::newRow("a drag where none is wanted") << left << leftDown << noModifier << false;
    QTest::newRow("any vertical drag") << leftDrag << leftDown << noModifier << true;
    QTest::newRow("any vertical drag, not dragging") << leftDrag << leftHeld << noModifier << false;
    QTest::newRow("drag up") << middleDragUp << middleUp << noModifier << true;
    QTest::newRow("drag up, dragging down") << middleDragUp << middleDown << noModifier << false;
    QTest::newRow("Ctrl and button") << ctrlLeft << leftHeld << ctrl << true;
    QTest::newRow("Ctrl missing") << ctrlLeft << leftHeld << noModifier << false;
    QTest::newRow("Ctrl not wanted") << left << leftHeld << ctrl << false;
    QTest::newRow("Shift down as well") << ctrlLeft << leftHeld << ctrlShift << false;
    // Shift arrives as a modifier flag but is tolerated through Qt::Key_Shift in optionalKeys, so
    // the two forms have to be matched to each other.
    QTest::newRow("Shift down as well, tolerated") << ctrlLeftShiftTolerated << leftHeld << ctrlShift << true;
    QTest::newRow("its key") << keyF << holdingF << noModifier << true;
    QTest::newRow("its key not held") << keyF << none << noModifier << false;
    QTest::newRow("another key held too") << keyF << holdingFG << noModifier << false;
    QTest::newRow("another key held too, tolerated") << keyFToleratingG << holdingFG << noModifier << true;
    QTest::newRow("a stray key spoils a button binding") << left << leftHoldingG << noModifier << false;
    // The binding names Key_Control and Key_Left, yet heldKeys holds only the arrow. Ctrl has to
    // be looked for in the modifiers; searching heldKeys for it would make this row fail.
    QTest::newRow("a modifier in the key list is not a held key") << ctrlLeftArrow << holdingArrow << ctrl << true;
}

void TestViewInput::matches()
{
    QFETCH(SInputBinding, binding);
    QFETCH(SViewInputState, state);
    QFETCH(int, modifiers);
    QFETCH(bool, triggered);

    QCOMPARE(ViewInput::IsTriggered(binding, state, Qt::KeyboardModifiers(modifiers)), triggered);
}

// Only values are compared, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestViewInput)
#include "tst_viewinput.moc"
