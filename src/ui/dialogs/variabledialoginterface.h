#pragma once
// What the commands that let the user choose a variable ask of the variable
// chooser, which is made through the dialog factories under
// kVariableDialogName.

#include <QtGlobal>

inline constexpr char kVariableDialogName[] = "CVariableDialog";

class IVariableDialog
{
public:
    virtual ~IVariableDialog() = default;

    // -1 every shape, 0 scalars, 1 vectors; set before the simulation.
    virtual void SetShapeFilter(qint64 shape) = 0;
    // Lists the simulation's variables.
    virtual void SetSimulationId(qint64 simulationId) = 0;
    // False: "OK" and "Cancel" choose; true: "Close" only.
    virtual void SetManageMode(bool manage) = 0;
    // The "None" button, which chooses no variable (-1).
    virtual void SetNoneButtonVisible(bool visible) = 0;
    // The chosen variable once the dialog closed; -1 for none.
    virtual qint64 GetSelectedVariableId() const = 0;
};
