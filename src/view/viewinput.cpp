/*
 * Decides whether the buttons, drag, keys and modifiers held over a view satisfy a binding.
 * IsTriggered tests them in that order and stops at the first mismatch; it changes no state.
 */
#include "view/viewinput.h"

#include <array>
#include <utility>

int SViewInputState::DragCode() const
{
    if (dy > 0.0)
        return 3;
    if (dy < 0.0)
        return 2;
    return 0;
}

namespace
{
bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
}
} // namespace

bool ViewInput::IsTriggered(const SInputBinding &binding, const SViewInputState &state,
                            Qt::KeyboardModifiers modifiers)
{
    if (binding.left != state.left || binding.middle != state.middle || binding.right != state.right)
        return false;
    const int drag = state.DragCode();
    // "Any drag" counts a sideways one too: a horizontal drag rotates and
    // pans as a vertical one does.
    const bool dragged = drag != 0 || state.dx != 0.0;
    // Motion 1 accepts any drag, the other values must equal DragCode. With dx 5 and dy 0 the code
    // is 0, so motion 1 fires but 2 and 3 do not.
    if (binding.motion != drag && !(binding.motion == 1 && dragged))
        return false;
    for (const int key : binding.keys) {
        // Modifiers are never in heldKeys, so looking for them here would fail every binding that
        // names one; the flags below settle them.
        if (!IsModifierKey(key) && !state.heldKeys.contains(key))
            return false;
    }
    static const std::array<std::pair<Qt::KeyboardModifier, int>, 3> kModifiers = {{
        {Qt::AltModifier, Qt::Key_Alt},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::ShiftModifier, Qt::Key_Shift},
    }};
    for (const auto &modifier : kModifiers) {
        const bool named = binding.keys.contains(modifier.second);
        if (modifiers.testFlag(modifier.first)) {
            // An optional modifier passes whether it is down or not.
            if (!named && !binding.optionalKeys.contains(modifier.second))
                return false;
        } else if (named) {
            return false;
        }
    }
    if (state.heldKeys.size() != binding.keys.size() && !state.heldKeys.isEmpty()) {
        for (const int key : state.heldKeys) {
            if (!binding.keys.contains(key) && !binding.optionalKeys.contains(key))
                return false;
        }
    }
    return true;
}
