#pragma once
// The advanced-options switches of the Kelvo docks: one bool per toggle in
// the simulation's own record, saved with it. A switch is a view setting, so
// storing it is never an undo step.

#include <QtGlobal>

class CDataPack;

// Toggle numbers of "AdvanceButton.%1".
enum AdvanceButton_e
{
    AdvanceButton_Chimera = 0,
    AdvanceButton_Numerical = 1,
    AdvanceButton_Turbulence = 2,
    AdvanceButton_Zone = 3,
    AdvanceButton_BoundaryCondition = 4
};

// Whether the toggle is on in record; false when never stored.
bool IsAdvanceButtonOn(const CDataPack &record, qint64 toggle);
// Stores the state into record (false removes the key). Callers pass the
// simulation's own record and open no undo step around it.
void SetAdvanceButtonOn(CDataPack &record, qint64 toggle, bool on);
