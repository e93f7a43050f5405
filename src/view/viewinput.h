#pragma once
// The interactions of a 3D view and whether one is triggered: the buttons,
// keys and drag held over the view matched against the user's binding.

#include "core/services/inputbindings.h"

#include <QVector>
#include <Qt>

// Interaction ids: the row of each interaction's bindings in the preferences.
enum Interaction_e
{
    Interaction_ToggleHover = 0,
    Interaction_ZoomIn = 1,
    Interaction_ZoomOut = 2,
    Interaction_Panning = 3,
    Interaction_Rotate = 4,
    Interaction_ChangeAxis = 5,
    Interaction_SelectOnBox = 6,
    Interaction_SelectInBox = 7,
    Interaction_ZoomBox1 = 8,
    Interaction_ZoomBox2 = 9,
    Interaction_Select = 10,
    Interaction_PopupMenu = 11,
    Interaction_ZoomToFit = 12,
    Interaction_ZoomToSelection = 13,
    Interaction_ResetView = 14,
    Interaction_PointInformation = 15,
    Interaction_RotateAroundScreen = 16,
    Interaction_RotateScreenX = 17,
    Interaction_RotateScreenY = 18,
    Interaction_RotateScreenZ = 19,
    Interaction_PanningLeft = 20,
    Interaction_PanningRight = 21,
    Interaction_PanningUp = 22,
    Interaction_PanningDown = 23,
    Interaction_RotateLeft = 24,
    Interaction_RotateRight = 25,
    Interaction_RotateUp = 26,
    Interaction_RotateDown = 27,
    Interaction_MeasureDistance = 28,
    Interaction_FocusRotation = 29
};

// What a view knows of the input held over it.
struct SViewInputState
{
    // The buttons held, as last reported by a mouse event.
    bool left = false;
    bool middle = false;
    bool right = false;
    // Keys held, each once; Shift, Control, Alt and Escape are never kept.
    QVector<int> heldKeys;
    // The modifiers the last mouse or key event over the view carried: a
    // modifier pressed while another widget had the focus counts too.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Drag since the press in eye units, from the last move with a button
    // held.
    double dx = 0.0;
    double dy = 0.0;

    bool AnyButtonHeld() const { return left || middle || right; }
    // 3 dragging down, 2 dragging up, 0 not dragging.
    int DragCode() const;
};

namespace ViewInput
{
// Whether binding fires for state while modifiers are down: exactly its
// buttons, its drag, all its keys held, each modifier down exactly when the
// binding names it (or tolerates it), and no other key held unless
// tolerated or none is held at all.
bool IsTriggered(const SInputBinding &binding, const SViewInputState &state, Qt::KeyboardModifiers modifiers);
} // namespace ViewInput
