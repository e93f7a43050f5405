#pragma once
// CFenroUnsBlock: one grid block of a Fenro simulation with its boundary
// conditions ("BC.%1.Name", "BC.%1.BCType" of the Fenro boundary types,
// "BC.%1.BCSubType" of the thermal sub-types, default 1). It is the
// unstructured block in everything but the selectables of its boundary
// conditions, which show the Fenro types.

#include "modules/unstructured/unsblock.h"

class CFenroSimulation;
class QTextStream;

class CFenroUnsBlock : public CUnsBlock
{
public:
    // The block's "--uns" section (name, grid folder, material, requests,
    // scale) followed by the sections of its boundary conditions in group
    // order. Nothing, and true, when the block's simulation is not an open
    // Fenro simulation; false, nothing written and *error (when given)
    // naming the item, when a name or path cannot stand inside one line.
    bool WriteInputSection(QTextStream &stream, QString *error = nullptr) const;
    // One boundary condition's "--bc" section with its thermal parameters;
    // nothing, and true, for a type outside the Fenro types.
    bool WriteBCSection(qint64 bcId, QTextStream &stream, QString *error = nullptr) const;
    // The names of the boundary conditions the input file leaves out, their
    // type being none of the Fenro types (the untyped among them), in group
    // order.
    QStringList LeftOutBCNames() const;

protected:
    CUnstructuredBCSelectable *NewBCSelectable(qint64 viewerId, qint64 bcId) const override;

private:
    const CFenroSimulation *Simulation() const;
};
