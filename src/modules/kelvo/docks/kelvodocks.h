#pragma once
// The sixteen docks of the Kelvo module, made by one function, each slot as
// its own dock class.

#include <memory>

class CDockWidget;

// In the order the module makes and lists them.
enum KelvoDock_e : int
{
    KelvoDock_BC,
    KelvoDock_Body,
    KelvoDock_Cylinder,
    KelvoDock_Ellipse,
    KelvoDock_Ellipsoid,
    KelvoDock_Envelope,
    KelvoDock_Fan,
    KelvoDock_Forcing,
    KelvoDock_Formation,
    KelvoDock_Integrator,
    KelvoDock_Log,
    KelvoDock_PossibleForceOverlap,
    KelvoDock_Region,
    KelvoDock_Vertex,
    KelvoDock_Zone,
    KelvoDock_Solver,
    KelvoDock_Count
};

// The class name of the dock of the slot ("CBCDataDock"), which is also the
// object name the main window stores its place under; empty outside the
// slots.
const char *KelvoDockClassName(KelvoDock_e dock);

// A new parentless dock for the slot; null outside the slots.
std::unique_ptr<CDockWidget> MakeKelvoDock(KelvoDock_e dock);
