#pragma once
// Which widgets of the solver dock's Numerical Scheme and Turbulence Model
// pages, and of the pages those reach, are enabled or shown for a state of
// the record. One function per rule; the edit slots call the rules they
// drive, and the refill calls them all with the stored state.

#include <QtGlobal>

class CSolver;
class Ui_CSolverDataDock;

namespace SolverDockRules
{
// What the turbulence rules decide on, read from the record.
struct STurbulenceState
{
    qint64 equationSet = 2;
    qint64 turbModel = 0;
    qint64 hybridModel = 0;
    qint64 fkMethod = 1;
    qint64 gisShield = 0;
    bool gisWallDistance = false;
    qint64 turbOrder = 0;
    qint64 turbScheme = 0;

    static STurbulenceState Read(const CSolver &solver);
};

// What the physical-model rules decide on, read from the record; the mass
// diffusion is passed in as read before the edit.
struct SPhysicalModelState
{
    qint64 physicalModel = 0;
    qint64 massDiffusion = 0;
    qint64 chemicalKinetics = 0;
    qint64 thermalRelaxation = 0;
    qint64 mcgPreset = 3;
    qint64 transportModel = 0;
    bool createDravin = false;
    bool solveGas = false;
    bool solveVapor = false;
    qint64 method = 1;

    static SPhysicalModelState Read(const CSolver &solver, qint64 massDiffusion);
};

// Numerical Scheme page.
void SubIterationsRow(Ui_CSolverDataDock &f, qint64 method, qint64 implicitScheme);
void MeanFlowRelaxationRow(Ui_CSolverDataDock &f, qint64 method);
void TurbulenceRelaxationRow(Ui_CSolverDataDock &f, qint64 method, qint64 equationSet);
void NonEquilibriumRelaxationRow(Ui_CSolverDataDock &f, qint64 method, qint64 physicalModel);
void SpatialOrderSubTypeRow(Ui_CSolverDataDock &f, qint64 spatialOrder);
void FluxDeltaRow(Ui_CSolverDataDock &f, qint64 convectionFlux);
void JacobianDeltaRow(Ui_CSolverDataDock &f, qint64 convectionJacobian);
void HybridCentralRow(Ui_CSolverDataDock &f, qint64 blendFunction);
void TemporalOrderRow(Ui_CSolverDataDock &f, qint64 timeMarching);
void LowMachRow(Ui_CSolverDataDock &f, qint64 physicalModel);
void AxisymmetricRow(Ui_CSolverDataDock &f, bool axisymmetric);
// The gradient-estimation heading needs the turbulent equations; its fields
// need any viscous set, or the turbulent one when turbulentOnly.
void GradientEstimationRow(Ui_CSolverDataDock &f, qint64 equationSet, bool turbulentOnly);

// The physical model's reach into the gas, chemistry, flow, cutoff and
// reference pages.
void PhysicalModelRows(Ui_CSolverDataDock &f, const SPhysicalModelState &state);
// The time marching's reach into the steps, output, CFL and scheme pages.
void TimeMarchingRows(Ui_CSolverDataDock &f, qint64 timeMarching);

// Turbulence Model page.
void TurbulenceModelRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void FkMethodRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void FkValueRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void CompressibilityRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void MixLayerRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void TurbulentEquationRows(Ui_CSolverDataDock &f, const STurbulenceState &s);
void TurbulenceLimiterRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void TurbulenceSubIterationsRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void TurbulenceViscosityRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void HybridFilterRows(Ui_CSolverDataDock &f, const STurbulenceState &s);
void GISWallDistanceRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void GISWallDistanceValueRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void RealizeRSMRow(Ui_CSolverDataDock &f, const STurbulenceState &s);
void ExactWallDistanceRow(Ui_CSolverDataDock &f, const STurbulenceState &s);

// The rows each turbulence edit applies.
void EquationSetTurbulenceRows(Ui_CSolverDataDock &f, const STurbulenceState &s);
void TurbulenceModelRows(Ui_CSolverDataDock &f, const STurbulenceState &s);
void HybridModelRows(Ui_CSolverDataDock &f, const STurbulenceState &s);
} // namespace SolverDockRules
