#pragma once
// How the Dorva docks offer, store and show an option-table setting:
//   fill    OfferedTexts(names, codes): entry i shows the text of code i;
//   pick    DorvaOfferedValue(codes, i): entry i stores code i;
//   show    DorvaOfferedPosition(codes, value): the entry whose code is the
//           stored value, or none.
// A stored value that no entry offers is shown with no selection, where the
// Kelvo docks would show their first entry.
//
// The convection settings store a position instead of a code: they are
// offered as IndexOrder(codes.size()) of the current equation of state's
// lists (dorvaoptiontables.h), through the same pair.

#include "modules/kelvo/model/optiontable.h"

#include <QVector>

// The code of entry position; -1, and *found false, for a position outside
// the list (a cleared combo reports -1): nothing to store.
qint64 DorvaOfferedValue(const QVector<int> &codes, int position, bool *found = nullptr);

// The first entry whose code equals value; -1 (no selection) when none does.
int DorvaOfferedPosition(const QVector<int> &codes, qint64 value);
