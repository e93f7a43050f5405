#pragma once
// CFenroSolver: the record of every solver setting of a Fenro simulation,
// owned by the simulation. Its keys and their defaults are listed in
// fenrosolverkeys.h. Besides them it holds four groups of entries, each a
// sub-record named by a decimal id, in creation order and addressed by
// position: "Material" (with the nested "AblationComponent" group),
// "Output", "Log" and "Table". Outputs, logs and tables request parameters,
// each with a scope (section, block item id, boundary id; recordscopes.h)
// that says where in the input file it applies.
//
// A position outside its group has the id -1: getters read the defaults,
// setters and removals write nothing.

#include "core/datapack.h"
#include "core/geometry.h"
#include "modules/solverfiles/model/recordscopes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QTextStream;

class CFenroSolver : public CDataPack
{
public:
    static constexpr qint64 kAnyScope = RecordScopes::kAnyScope;

    // One material "Material 1"; the output "plot" and the log
    // "convergence" (written to the screen) with no parameters and one scope
    // for each solver section; the table "table". Each gets the id after the
    // last one of its group (0 on a new record).
    void InitDefaults();

    // Named readers of scalar keys, each with the key's listed default. The
    // Krylov settings of the four solver systems: type and preconditioner
    // are free text, the iteration limit is stored as a double.
    QString GetDecompositionKspType() const;
    QString GetDecompositionPcType() const;
    double GetDecompositionRtol() const;
    double GetDecompositionMaxIter() const;
    QString GetEnergyEqKspType() const;
    QString GetEnergyEqPcType() const;
    double GetEnergyEqRtol() const;
    double GetEnergyEqMaxIter() const;
    QString GetGasKspType() const;
    QString GetGasPcType() const;
    double GetGasRtol() const;
    double GetGasMaxIter() const;
    QString GetGridMovementKspType() const;
    QString GetGridMovementPcType() const;
    double GetGridMovementRtol() const;
    double GetGridMovementMaxIter() const;
    bool GetSurfaceRecession() const;
    qint64 GetTimeMarching() const;
    double GetMach() const;
    double GetRefVelocity() const;
    double GetRefLength() const;
    double GetRefArea() const;
    DVector3D GetRefMomentLength() const;
    DVector3D GetRefMomentPoint() const;
    // Code 0 (steady) removes the key.
    void SetTimeMarching(qint64 code);
    // Any key of the record read with the default its table lists.
    qint64 ReadInt(const char *key) const;
    double ReadDouble(const char *key) const;
    bool ReadBool(const char *key) const;
    QString ReadString(const char *key) const;
    DVector3D ReadVector(const char *key) const;

    // Entries by position. Each adder makes an entry holding only its
    // placeholder, with the id after the group's last one (0 in an empty
    // group), and returns its position, the former count; a component of a
    // material position that names none is not made (-1).
    qint64 GetLogCount() const;
    qint64 GetOutputCount() const;
    qint64 GetTableCount() const;
    qint64 GetMaterialCount() const;
    qint64 GetMaterialAblationComponentCount(qint64 materialPosition) const;
    qint64 GetLogId(qint64 position) const;
    qint64 GetOutputId(qint64 position) const;
    qint64 GetTableId(qint64 position) const;
    qint64 GetMaterialId(qint64 position) const;
    qint64 GetMaterialAblationComponentId(qint64 materialPosition, qint64 componentPosition) const;
    qint64 AddLog();
    qint64 AddOutput();
    qint64 AddTable();
    qint64 AddMaterial();
    qint64 AddAblationComponent(qint64 materialPosition);

    // "NONAME" for an entry without a name.
    QString GetLogName(qint64 position) const;
    QString GetOutputName(qint64 position) const;
    QString GetTableName(qint64 position) const;
    QString GetMaterialName(qint64 position) const;
    // The empty name removes the key.
    void SetMaterialName(qint64 position, const QString &name);
    // The item ids of the blocks made of the material.
    QVector<qint64> GetMaterialBlockList(qint64 position) const;

    // The requested parameters and their scopes; an empty list removes the
    // key.
    QStringList GetLogParameterList(qint64 position) const;
    QStringList GetOutputParameterList(qint64 position) const;
    QStringList GetTableParameterList(qint64 position) const;
    QVector<IVector3D> GetLogScopeInfoList(qint64 position) const;
    QVector<IVector3D> GetOutputScopeInfoList(qint64 position) const;
    QVector<IVector3D> GetTableScopeInfoList(qint64 position) const;
    void SetLogParameterList(qint64 position, const QStringList &parameters);
    void SetOutputParameterList(qint64 position, const QStringList &parameters);
    void SetTableParameterList(qint64 position, const QStringList &parameters);
    void SetLogScopeInfoList(qint64 position, const QVector<IVector3D> &scopes);
    void SetOutputScopeInfoList(qint64 position, const QVector<IVector3D> &scopes);
    void SetTableScopeInfoList(qint64 position, const QVector<IVector3D> &scopes);

    // The entry's parameters whose scope matches scope (either side
    // kAnyScope, or equal, per component), in list order; parameters beyond
    // the shorter of the two lists are never in scope.
    QStringList GetLogParametersInScope(qint64 position, const IVector3D &scope) const;
    QStringList GetOutputParametersInScope(qint64 position, const IVector3D &scope) const;
    QStringList GetTableParametersInScope(qint64 position, const IVector3D &scope) const;
    // Removes the pairs whose scope matches pattern as the queries match it.
    // The longer of the two lists is first cut to the shorter's length; both
    // are stored back only when anything changed.
    void RemoveLogScope(qint64 position, const IVector3D &pattern);
    void RemoveOutputScope(qint64 position, const IVector3D &pattern);
    // A block item left the simulation: its own block and boundary requests
    // (its id exactly) leave every log and output. Requests for every block
    // stay; tables and the materials' block lists are not touched.
    void RemoveItemReferences(qint64 itemId);

    // The solver section of the input file: the equation of state, the
    // plot, log and table files, the ablation systems, the materials, the
    // solve settings and, for the implicit method, the Krylov options.
    // Writes nothing and returns false when the simulation of
    // "#SimulationId" is not open, when a stored value names no option or
    // when a text cannot stand inside one line; *error (when given) then
    // names the setting.
    bool WriteInputSection(QTextStream &stream, QString *error = nullptr) const;
    // The request lines of scope: the plot lines, the table lines, the log
    // lines, each kind followed by an empty line when it has any. Refuses as
    // WriteInputSection does, writing nothing.
    bool WriteScopeParameters(const IVector3D &scope, QTextStream &stream, QString *error = nullptr) const;
    // The table's start point and then its end point, each only when all
    // three of its flags are set, as "x y z ". No line break: the writer
    // frames the line.
    void WriteTablePoints(qint64 table, QTextStream &stream) const;

private:
    QString EntryName(const QString &group, qint64 position) const;
    QString AblationComponentGroup(qint64 materialPosition) const;
};
