#pragma once
// The sixteen docks of the Kelvo module, made by one function. A dock whose
// class exists is made as that class; every other slot gets a placeholder
// dock that shows nothing, so that the module's dock list, its order and the
// main window's placement stay the same as the real docks arrive. To add a
// dock, give its slot a case in MakeKelvoDock.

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
