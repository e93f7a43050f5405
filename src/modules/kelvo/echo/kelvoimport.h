#pragma once
// The readers a Kelvo import runs over the echo of a run, step by step.
// Each section reader installs itself for its step where it is built; the
// readers of zones, bodies, formations, envelopes, legends, the solver
// settings (the Execution section, echoexecution.h), force directions,
// overlaps, vertices, placements, phantoms, run files, force files and the
// error file, and the loading of the log items' files, are built in. A step without a reader
// passes. Tests install recording readers in their place.

#include <QString>

#include <functional>

class CKelvoSimulation;
class ISelectable;

enum class EKelvoImportStep
{
    ZonesAndBoundaryConditions,
    ChimeraBodies,
    Formations,
    Envelopes,
    Overlaps,
    Vertices,
    Phantoms,
    LogTransforms,
    Legends,
    SolverSettings,
    ForceDirections,
    RunFiles,
    ForceFiles,
    ErrorFile,
    LogFiles,
    Count
};

// What every reader is told: the directory the run's relative paths are
// resolved against (the working directory is never changed) and the echo
// file. chosenFile marks the import of a chosen echo into existing items.
struct SKelvoImportContext
{
    QString directory;
    QString echoPath;
    bool chosenFile = false;
};

using KelvoImportReader = std::function<bool(CKelvoSimulation &, const SKelvoImportContext &)>;

namespace KelvoImportReaders
{
// Installs the reader of a step and returns the one it replaces (an empty
// function for the built-in or none).
KelvoImportReader Install(EKelvoImportStep step, KelvoImportReader reader);
// True when the step passed: its reader's answer, true without a reader.
bool Run(EKelvoImportStep step, CKelvoSimulation &simulation, const SKelvoImportContext &context);
} // namespace KelvoImportReaders

// A boundary-condition selectable tells which condition of its zone it shows.
class IKelvoBCSelectable
{
public:
    virtual ~IKelvoBCSelectable() = default;
    virtual qint64 GetBCId() const = 0;
};
