#pragma once
// The Kelvo solver record: every solver setting of one simulation, held as
// keys of the record itself. An absent key reads as its default and storing
// the default removes the key, so the defaults below are part of what a
// simulation file means: a changed default changes stored cases.
//
// The record keeps no pointer to its simulation. "#SimulationId" (default
// -1) names it, and the operations that resolve item ids find it through
// the document host; without one they change nothing.

#include "core/datapack.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

// One segment of a CFL schedule: the CFL number grows by the law growth
// (0 linear, 1 exponential, 2 tanh) to cfl over iterations iterations.
struct SCFLSegment
{
    qint32 growth = 0;
    qint64 iterations = 100;
    double cfl = 1.0;
};

class CSolver : public CDataPack
{
public:
    // The three CFL schedules.
    enum CFLSchedule_e
    {
        CFLSchedule_MeanFlow = 0,
        CFLSchedule_Turbulence = 1,
        CFLSchedule_NonEquilibrium = 2
    };

    // The settings of a new simulation: the 5-species preset, the outputs
    // "global_c" (cell values of "VORNA.ERR") and "global_n" (node values of
    // "xyzb"), each with one global data entry, and the log "global" with
    // the columns "default", "ITIME" and "STIME" at global scope.
    void InitDefaults();

    // As the record's own load; false, and the record unchanged, for bytes
    // that cannot be read. The version changes nothing else.
    bool Load(const QByteArray &bytes, double version) override;

    // Brings the index ranges of the output data entries into the
    // dimensions of their scope items: -1 treats every entry, another id
    // only the entries of that scope. Unset components become 1, and a
    // range that ends up (1, 1, 1) is removed. Scopes that name no item of
    // the simulation, or an item without points yet, are skipped.
    virtual void ClampOutputRanges(qint64 scopeId);

    // Mirrors along the axis (0, 1, 2 for I, J, K) the index ranges of the
    // output data entries scoped to the zone, whose index direction was
    // reversed. Nothing for a zone that is not an item of the simulation.
    void MirrorOutputRanges(qint64 zoneId, qint64 axis);

    // Drops every output data entry and every log column whose scope is the
    // id of a removed item. Outputs and logs themselves stay.
    void RemoveScopeReferences(qint64 scopeId);

    // Output and log entries, by 0-based position in the order of their
    // sub-records. A position that names no entry reads as absent and is
    // ignored by the setters.
    qint64 GetOutputCount() const;
    qint64 GetOutputId(qint64 position) const;
    qint64 GetOutputDataCount(qint64 position) const;
    qint64 GetOutputDataId(qint64 position, qint64 dataPosition) const;
    qint64 GetLogCount() const;
    qint64 GetLogId(qint64 position) const;
    QStringList GetLogParameterList(qint64 position) const;
    void SetLogParameterList(qint64 position, const QStringList &parameters);
    QVector<qint64> GetLogScopeIdList(qint64 position) const;
    void SetLogScopeIdList(qint64 position, const QVector<qint64> &scopeIds);
    void SetOutputParameterList(qint64 position, const QStringList &parameters);
    // An empty name removes the key.
    void SetOutputName(qint64 position, const QString &name);
    // Appends an output (and, withData, its first data entry) and returns
    // its position.
    qint64 AddOutput(bool withData);
    // Appends a data entry to the output at position and returns the
    // entry's position; -1 and nothing stored when there is no such output.
    qint64 AddOutputData(qint64 position);
    // What the output at position writes; the defaults for a position that
    // names no output.
    qint64 GetOutputWriteEvery(qint64 position) const;
    qint64 GetOutputWriteEveryAmount(qint64 position) const;
    bool GetOutputWriteOnNodes(qint64 position) const;
    // The name of the log at position; empty for one without a name.
    QString GetLogName(qint64 position) const;
    // Appends a log without name, parameters or scopes and returns its
    // position.
    qint64 AddLog();
    // The output's name, "NONAME" when none is stored.
    QString GetOutputName(qint64 position) const;
    QStringList GetOutputParameterList(qint64 position) const;
    // Keys of the data entry at dataPosition of the output at position;
    // nothing is stored when either names no entry.
    void SetOutputDataScopeId(qint64 position, qint64 dataPosition, qint64 scopeId);
    void SetOutputDataType(qint64 position, qint64 dataPosition, qint64 type);
    void SetOutputDataBCType(qint64 position, qint64 dataPosition, qint64 bcType);

    // CFL schedules: the segments of schedule k in their stored order, and
    // their replacement. Values of 999999 are not stored, and absent keys
    // read as growth 0, 100 iterations and CFL 1.0.
    QList<SCFLSegment> GetCFLSegments(qint64 schedule) const;
    void SetCFLSegments(qint64 schedule, const QList<SCFLSegment> &segments);

    // Chemistry components, by position in GetZultComponents. While any
    // component is active the dominant one is active too. A negative index
    // changes nothing.
    void SetComponentActive(qint64 index, bool active);
    // The dominant (inert) component; -1 for none. Kept on an active one by
    // its callers.
    void SetDominantComponent(qint64 index);
    // Stores the preset; the species presets (all but Custom and the two
    // reaction-mechanism presets) replace the active components by their
    // species, the first of them dominant. Species the database lacks are
    // left out; with empty preset lists (the species database did not load)
    // no component stays active and the dominant component is -1.
    void SetMCGPreset(qint64 preset);

    // Execution.
    double GetDetectTolerance() const;
    double GetChimeraTolerance() const;
    qint64 GetThreadLimit() const;
    qint64 GetWallFunction() const;

    // Flow.
    double GetVelocity() const;
    // component 0, 1, 2 for U, V, W.
    double GetFlowUVW(qint64 component) const;
    void SetFlowUVW(qint64 component, double value);
    double GetFlowAlpha() const;
    double GetFlowBeta() const;
    qint64 GetISA() const;
    double GetHeight() const;
    double GetGamma() const;
    double GetR() const;
    double GetGasFraction() const;
    double GetVaporFraction() const;

    // Numerical scheme.
    bool IsRunningPexal() const;
    // The default is the last entry of the equation-set order (turbulent).
    qint64 GetEquationSet() const;
    qint64 GetMultigridLevel() const;
    qint64 GetSweepOrder() const;
    double GetSpatialOrderEpsilon() const;
    void SetSpatialOrderEpsilon(double epsilon);
    // The time integration: 0 explicit, 1 implicit, 2 implicit with b2;
    // 1 by default when its order list holds it.
    qint64 GetMethod() const;
    void SetMethod(qint64 method);
    void SetSubIterAmount(qint64 amount);
    void SetTurbScheme(qint64 scheme);
    // Defaults from the option tables, read at each call: the first listed
    // value, or a preferred value when listed.
    qint64 GetImplicitNumericalScheme() const;
    qint64 GetLimiter() const;
    qint64 GetPhysicalModel() const;
    qint64 GetSpatialOrderSubType() const;
    qint64 GetTimeMarching() const;
    double GetLimiterParameter() const;
    double GetHybridSigma0() const;
    double GetDeltaQMass() const;
    double GetDeltaQMom() const;
    double GetDeltaQEnergy() const;
    double GetDeltaQTurb() const;
    double GetDeltaQPhi() const;

    // Turbulence.
    qint64 GetTurbRHS() const;
    qint64 GetTurbOrder() const;
    qint64 GetTurbConvectionJacobian() const;
    qint64 GetRealizeRSM() const;
    qint64 GetFkMethod() const;
    qint64 GetGISShield() const;
    double GetGISWallDistanceValue() const;
    double GetFkValue() const;
    double GetTurbIntensity() const;
    double GetTurbViscousity() const;
    qint64 GetHybridModel() const;
    qint64 GetSGSLength() const;
    qint64 GetTurbModel() const;
    qint64 GetTurbScheme() const;
    bool GetGISWallDistanceShield() const;
    qint64 GetTurbSubIterAmount() const;

    // Chemistry component.
    qint64 GetDominantComponent() const;
    // The default is the first entry of the order list, not checked.
    qint64 GetChemicalKinetics() const;
    // The free-stream amount of a component: 22.0 for "O2" unless stored,
    // 1e-05 for every other index.
    double GetComponentFraction(qint64 index) const;
    bool GetCreateDravin() const;
    QString GetDravinDBPath() const;
    QString GetCanteraDBFile() const;
    // An empty file removes the key.
    void SetCanteraDBFile(const QString &file);
    // The mass-diffusion choice, with its order list's first entry as the
    // default.
    void SetMassDiffusion(qint64 diffusion);
    double GetVibTemperature() const;
    double GetTurbSchmidtValue() const;
    qint64 GetMCGPreset() const;
    qint64 GetMassDiffusion() const;
    qint64 GetNeqLimiter() const;
    qint64 GetNeqScheme() const;
    qint64 GetThermalRelaxation() const;
    qint64 GetTransportModel() const;

    // Steps and CFL.
    qint64 GetIterations() const;
    qint64 GetSteps() const;
    double GetTimeStep() const;
    qint64 GetSaveEvery() const;
    qint64 GetBackupAmount() const;
    qint64 GetTurbCFL() const;
    qint64 GetNeqCFL() const;
    double GetInitialMFCFL() const;
    double GetInitialTurbCFL() const;
    double GetInitialNeqCFL() const;
    bool GetUseNSResDrop() const;
    // The limits of cut-off variable 0-5: x the minimum, y the maximum,
    // 999999.0 where a limit is not set.
    QPointF GetCutoff(qint64 variable) const;

    // Reference values.
    double GetRefArea() const;
    double GetReynoldsLength() const;
    double GetTurbVelocity() const;
    double GetForceSummationPressure() const;
    void SetRefPoint(const DVector3D &point);

    // Chimera.
    qint64 GetLayers() const;
    qint64 GetMinInterpPoints() const;
    double GetSurfaceAngleTolerance() const;
    double GetSurfaceDistanceTolerance() const;
    bool GetAutoForce() const;
    bool GetAutoLogi() const;
    bool GetAutoOverlap() const;
    qint64 GetMinimizationPriority() const;
    QString GetChimeraLoad() const;
    QString GetChimeraSave() const;
    QString GetWallDistanceLoad() const;
    QString GetWallDistanceSave() const;
    qint64 GetCuttingAlgorithm() const;
    qint64 GetInterpolation() const;
    qint64 GetTrilinear() const;
    qint64 GetSurfacePriority() const;

private:
    // The key of name in the output, log or data entry at the position;
    // empty when the position names no entry.
    QString OutputKey(qint64 position, const QString &name) const;
    QString OutputDataGroup(qint64 position) const;
    QString OutputDataKey(qint64 position, qint64 dataPosition, const QString &name) const;
    QString LogKey(qint64 position, const QString &name) const;
};
