#pragma once
// How the fields of docks and dialogs take the mouse wheel and the undo keys:
// one rule for all of them, kept by application-wide event filters. The first
// dock installs them; the main window makes its docks while it is built,
// before any dialog with fields can open, so every dock and dialog follows.
//
// The wheel: a spin box, combo box or slider of a dock or dialog changes by
// the wheel only while it has the keyboard focus (clicked or tabbed into);
// otherwise the wheel goes on to what encloses it, and the form scrolls. The
// wheel never gives such a field the focus.
//
// The undo keys: in a text field of a dock whose shown text is its applied
// value (set by the dock, or typed and recorded as a change of the
// simulation), Ctrl+Z and Ctrl+Y step the simulation, as they do with the
// focus elsewhere. While the text was typed and not yet applied, they undo
// and redo the typing.

class QKeyEvent;

namespace FieldInput
{
enum HistoryKey_e
{
    HistoryKey_None = 0,
    HistoryKey_Undo = 1,
    HistoryKey_Redo = 2
};

// Installs the filters on the application, once; nothing without one.
void Watch();

// Whether the key is one of the window's Undo or Redo keys: the platform's
// own, and Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, which the window gives its
// actions on every platform.
HistoryKey_e HistoryKeyOf(const QKeyEvent &key);

// A simulation recorded a change: the text field whose edit was ending (a
// key pressed in it, or its focus leaving, while the program handles that
// input) now shows an applied value.
void NoteRecordedChange();
} // namespace FieldInput
