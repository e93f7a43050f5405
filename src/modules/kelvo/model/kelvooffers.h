#pragma once
// What the Kelvo docks' combos offer of four settings whose tables hold
// values the program no longer lets a user choose. Each offer starts as a
// copy of its table's order list; the Kelvo module narrows the offers once
// when the main window starts. The tables themselves stay whole, so a value
// stored before still writes its keyword and the echo still reads back as
// it did. A dock reads an offer each time it fills its combo, never when it
// is built: a window built before the narrowing must offer the narrowed list.

#include <QVector>

namespace KelvoOffers
{
// "Numerical.ConvectionFlux".
const QVector<int> &ConvectionFlux();
// "Zult.TransportModel".
const QVector<int> &TransportModel();
// "Zult.ChemicalEquillibrium".
const QVector<int> &ChemicalEquillibrium();
// "Zult.NeqScheme".
const QVector<int> &NeqScheme();

// Drops the fluxes 4, 6 and 11, transport model and equilibrium constants 3,
// and every non-equilibrium scheme but 0. Running it again changes nothing.
// GUI thread only.
void Narrow();
// The whole order lists again (for tests).
void Restore();
} // namespace KelvoOffers
