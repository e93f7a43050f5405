#pragma once
// Mouse and keyboard bindings of the 3-D view's interactions: the binding
// record, the built-in table of every preset and the text shown for a binding.

#include <QString>
#include <QVector>

struct SInputBinding
{
    SInputBinding() = default;
    SInputBinding(bool left, bool middle, bool right, int motion);
    SInputBinding(bool left, bool middle, bool right, int motion, int key1);
    SInputBinding(bool left, bool middle, bool right, int motion, int key1, int key2);
    SInputBinding(bool left, bool middle, bool right, int motion, int key1, int key2, int key3);

    bool operator==(const SInputBinding &other) const;
    bool operator!=(const SInputBinding &other) const { return !(*this == other); }

    bool left = false;
    bool middle = false;
    bool right = false;
    // 0 none, 1 vertical drag either way, 2 drag up, 3 drag down.
    int motion = 0;
    // Qt key codes that must all be held; Shift, Control and Alt here are
    // required modifiers.
    QVector<int> keys;
    // Qt key codes that may be held as well.
    QVector<int> optionalKeys;
};

namespace InputBindings
{
constexpr int InteractionCount = 30;
constexpr int PresetCount = 5;
constexpr int BindingCount = InteractionCount * PresetCount;

// Index of the binding of an interaction in a preset.
constexpr int Index(int interaction, int preset) { return interaction * PresetCount + preset; }

// The built-in bindings of every interaction in every preset, in Index order.
QVector<SInputBinding> Defaults();

// The text the user sees for a binding, e.g. "Ctrl+ Right Mouse Button + Drag".
QString Text(const SInputBinding &binding);
} // namespace InputBindings
