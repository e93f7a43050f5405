#pragma once
// CListDrawable: the base of the kinds that compile their pictures into
// legacy display lists; it opens a list in a picture's slot with the
// drawable's program present, and closes it.

#include "drawables/drawable.h"

class CShaderProgram;

class CListDrawable : public CDrawable
{
public:
    using CDrawable::CDrawable;

protected:
    // The program the drawable draws with; null when none is registered.
    CShaderProgram *ListProgram() const;
    // Without a program or GL functions null, with the slot untouched;
    // else a new list recorded in slot and opened for compiling.
    IGLFunctions *BeginList(int slot);
    void EndList(IGLFunctions &gl);
    // Replays the list in slot; nothing when the slot holds none.
    void CallList(int slot);
    // The simulation's current time in this drawable's viewer.
    double ViewerTime() const;
    // A new time, or a model still to be made, invalidates every stage and
    // keeps the time.
    void FollowTime(bool modelMissing);
};
