#pragma once
// The chemistry species lists read from the thermodynamic database. They are
// empty until the species loader fills them, once, when the Kelvo module
// starts and before any reader of them runs; they do not change afterwards.

#include <QStringList>
#include <QVector>

// Every species name the chemistry component knows. A species' position in
// this list is its id in records and simulation files, so the order is part
// of the file format.
const QStringList &GetZultComponents();
// Positions in GetZultComponents of the species of the 5- and 11-species
// presets; -1 for a species the list lacks.
const QVector<qint64> &GetMCG5SpeciesComponents();
const QVector<qint64> &GetMCG11SpeciesComponents();

// For the species loader only. The names are replaced; the preset positions
// are appended to what the presets hold.
void SetZultComponents(const QStringList &components);
void AppendMCG5SpeciesComponents(const QVector<qint64> &positions);
void AppendMCG11SpeciesComponents(const QVector<qint64> &positions);
