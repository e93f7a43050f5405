#include "ui/dock/fieldinput.h"

#include "ui/dock/dockwidget.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace
{
// Widgets whose value the wheel steps; a scroll bar's value is the scrolling.
bool TakesWheelAsEdit(const QWidget &widget)
{
    if (qobject_cast<const QScrollBar *>(&widget))
        return false;
    return qobject_cast<const QAbstractSpinBox *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
           qobject_cast<const QAbstractSlider *>(&widget);
}

// Whether the widget stands in a dock (or, with dialogsToo, a dialog).
// Popups and the dock's own dialogs are windows of their own: the walk stops
// at the field's window.
bool InDock(const QWidget *widget, bool dialogsToo = false)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const CDockWidget *>(widget) || (dialogsToo && qobject_cast<const QDialog *>(widget)))
            return true;
        if (widget->isWindow())
            return false;
    }
    return false;
}

// The text a field shows and the user types: a line edit, or the one inside
// a spin box or an editable combo box, which forward their keys to it.
QLineEdit *TextOf(QWidget &widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(&widget))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(&widget))
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox *>(&widget))
        return widget.findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Turned over a field that has not the focus, the wheel scrolls the form the
// field stands in, or does nothing where nothing scrolls.
class CFieldWheelRule : public QObject
{
public:
    explicit CFieldWheelRule(QObject *parent) : QObject(parent)
    {
        // Widgets polished before the rule was installed.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (TakesWheelAsEdit(*widget))
                KeepWheelFromFocusing(*widget);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
            return false;
        auto *field = qobject_cast<QWidget *>(watched);
        if (!field || !TakesWheelAsEdit(*field))
            return false;
        KeepWheelFromFocusing(*field);
        if (event->type() == QEvent::Polish || field->hasFocus() || !InDock(field, true))
            return false;
        // Left ignored, a wheel the user turned goes on to the field's
        // parents, up to the scroll area of the form. An open combo box list
        // is a popup of its own, which Qt gives every wheel.
        event->ignore();
        return true;
    }

private:
    // Spin and combo boxes take the focus from the wheel by default, and the
    // wheel would then step the field it gave the focus to.
    static void KeepWheelFromFocusing(QWidget &field)
    {
        if (field.focusPolicy() == Qt::WheelFocus)
            field.setFocusPolicy(Qt::StrongFocus);
    }
};

// Ctrl+Z and Ctrl+Y in a text field of a dock: the typing's while the text
// differs from the applied value, the simulation's once it is applied. A
// field's modified flag tells them apart: setting the text clears it, typing
// sets it, undoing the typing clears it again, and a recorded change clears
// it for the field whose edit made it.
class CFieldUndoKeys : public QObject
{
public:
    explicit CFieldUndoKeys(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::FocusOut)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        QLineEdit *text = widget ? TextOf(*widget) : nullptr;
        if (!text || !InDock(widget))
            return false;
        if (type == QEvent::FocusOut) {
            NoteEnding(text);
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        const FieldInput::HistoryKey_e step = FieldInput::HistoryKeyOf(*key);
        if (step == FieldInput::HistoryKey_None) {
            if (type == QEvent::KeyPress)
                NoteEnding(text);
            return false;
        }
        if (text->isModified()) {
            // Accepted, the override brings the key to the field as a press.
            if (type == QEvent::KeyPress) {
                if (step == FieldInput::HistoryKey_Undo)
                    text->undo();
                else
                    text->redo();
            }
            key->accept();
            return true;
        }
        // The override, left ignored, goes on to the dock and the window,
        // whose Undo and Redo take the key. A press comes only when they do
        // not (nothing to step): the field keeps its applied text.
        if (type == QEvent::ShortcutOverride)
            key->ignore();
        else
            key->accept();
        return true;
    }

    void NoteRecordedChange()
    {
        if (m_ending)
            ShowAsApplied(*m_ending);
    }

private:
    // Setting the text clears the modified flag and the typing's undo steps:
    // undoing later typing stops at the applied text. The cursor and the
    // selection stay where the user left them.
    static void ShowAsApplied(QLineEdit &text)
    {
        const int cursor = text.cursorPosition();
        const int selectionStart = text.selectionStart();
        const int selectionLength = text.selectedText().length();
        text.setText(text.text());
        if (selectionStart >= 0)
            text.setSelection(selectionStart, selectionLength);
        else
            text.setCursorPosition(cursor);
    }

    // Until the event loop comes round again.
    void NoteEnding(QLineEdit *text)
    {
        m_ending = text;
        if (m_endQueued)
            return;
        m_endQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_endQueued = false;
            m_ending = nullptr;
        });
    }

    QPointer<QLineEdit> m_ending;
    bool m_endQueued = false;
};

QPointer<CFieldWheelRule> g_wheelRule;
QPointer<CFieldUndoKeys> g_undoKeys;
} // namespace

namespace FieldInput
{
void Watch()
{
    if (!qApp)
        return;
    if (!g_wheelRule) {
        g_wheelRule = new CFieldWheelRule(qApp);
        qApp->installEventFilter(g_wheelRule);
    }
    if (!g_undoKeys) {
        g_undoKeys = new CFieldUndoKeys(qApp);
        qApp->installEventFilter(g_undoKeys);
    }
}

HistoryKey_e HistoryKeyOf(const QKeyEvent &key)
{
    const int pressed = int(key.modifiers() & ~Qt::KeypadModifier) | key.key();
    if (key.matches(QKeySequence::Undo) || pressed == Qt::CTRL + Qt::Key_Z)
        return HistoryKey_Undo;
    if (key.matches(QKeySequence::Redo) || pressed == Qt::CTRL + Qt::Key_Y ||
        pressed == Qt::CTRL + Qt::SHIFT + Qt::Key_Z)
        return HistoryKey_Redo;
    return HistoryKey_None;
}

void NoteRecordedChange()
{
    if (g_undoKeys)
        g_undoKeys->NoteRecordedChange();
}
} // namespace FieldInput
