#pragma once
// "Unify item data": one item's settings copied into the other occurrences
// of its grid, asked for the way every module asks.

#include "core/prompt.h"

#include <QList>

class CItem;

namespace UnifyData
{
// The warning question for the item and its occurrences (the item among
// them), No by default so that nobody asked changes nothing.
SPromptMessage Question(const CItem &item, int occurrences);
// Copies the item's settings into each other occurrence whose settings
// differ, and makes that occurrence's selectables again in every viewer.
// An item without settings changes nothing.
void CopyToOccurrences(const CItem &item, const QList<CItem *> &occurrences);
} // namespace UnifyData
