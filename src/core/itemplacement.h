#pragma once
// What follows when an item is placed anew (moved, or its placement undone).

class CItem;

// The item's selectables draw again, and the sections, extreme points and
// streamlines on it cut or trace it again where it now is.
void AnnouncePlacementChange(const CItem &item);
