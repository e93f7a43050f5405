#pragma once
// CDorvaSolver: the record of every solver setting of a Dorva simulation,
// owned by the simulation. Its scalar keys and their defaults are listed in
// dorvasolverkeys.h. Besides them it holds the solver output the user
// requested as groups of entries ("Log", "Output", "Table"): each entry is a
// sub-record named by a decimal id, in creation order, with a parameter list
// and one scope per parameter. A scope (section, block item id, boundary id)
// says where a parameter applies; kAnyScope in a component means that it
// does not apply, and it matches anything when scopes are compared.

#include "core/datapack.h"
#include "core/geometry.h"
#include "modules/solverfiles/model/recordscopes.h"

#include <QObject>
#include <QStringList>
#include <QVector>

class QTextStream;

class CDorvaSolver : public QObject, public CDataPack
{
    Q_OBJECT

public:
    static constexpr qint64 kAnyScope = RecordScopes::kAnyScope;
    // The sections a scope names first.
    enum Section_e
    {
        Section_Blocks = 0,
        Section_BoundaryConditions = 1,
        Section_Solve = 2,
        Section_MeanFlow = 3,
        Section_Turbulence = 4
    };

    CDorvaSolver();
    ~CDorvaSolver() override;

    CDorvaSolver(const CDorvaSolver &) = delete;
    CDorvaSolver &operator=(const CDorvaSolver &) = delete;

    // Whether scope lies in pattern: per component, either is kAnyScope or
    // both are equal.
    static bool ScopeMatches(const IVector3D &scope, const IVector3D &pattern);

    // Adds the default plot output, convergence log and table; their
    // parameters are those of the help lists' sections that list them.
    void InitDefaults();

    // Named readers of scalar keys, each with the key's listed default.
    double GetAlpha() const;
    double GetBeta() const;
    double GetMach() const;
    qint64 GetCFLPreset() const;
    qint64 GetEOS() const;
    qint64 GetExplicitMultiStage() const;
    qint64 GetLimiter() const;
    qint64 GetLimiterParameter() const;
    qint64 GetTimeMarching() const;
    double GetRefArea() const;
    double GetRefLength() const;
    double GetRefVelocity() const;
    DVector3D GetRefMomentLength() const;
    DVector3D GetRefMomentPoint() const;
    double GetResConverge() const;
    qint64 GetStepCount() const;
    double GetTimeStep() const;
    double GetSchmidtValue() const;
    double GetTurbSchmidtValue() const;
    qint64 GetThermodynamicsModel() const;
    qint64 GetTransportModel() const;
    QString GetThermoDatabase() const;
    QString GetTransportDatabase() const;
    QString GetReactionDatabase() const;
    QString GetCanteraDatabase() const;
    QString GetTablePath() const;

    // The CFL schedule in force: a preset's own values, or for the custom
    // preset (3) the stored keys. A preset outside 0 to 3 reads as the
    // balanced one (1).
    double GetMFInitialCFL() const;
    double GetMFFinalCFL() const;
    qint64 GetMFGrowthMethod() const;
    qint64 GetMFGrowthSteps() const;
    double GetTurbInitialCFL() const;
    double GetTurbFinalCFL() const;
    qint64 GetTurbGrowthMethod() const;
    qint64 GetTurbGrowthSteps() const;

    // The mole fraction of a species of the chemistry database's list; a
    // zero fraction is not stored.
    double GetComponentFraction(qint64 speciesId) const;
    void SetComponentFraction(qint64 speciesId, double fraction);
    // -1 removes the key.
    void SetExplicitMultiStage(qint64 value);

    // Entries by index (0 <= index < count, in creation order). An index
    // outside the group has the id -1 and empty lists.
    int GetLogCount() const;
    int GetOutputCount() const;
    int GetTableCount() const;
    qint64 GetLogId(int index) const;
    qint64 GetOutputId(int index) const;
    qint64 GetTableId(int index) const;
    // A new entry holding only its placeholder, with the id after the last
    // one (0 in an empty group); returns its index.
    int AddLog();
    int AddOutput();
    int AddTable();
    QStringList GetLogParameterList(int index) const;
    QStringList GetOutputParameterList(int index) const;
    QStringList GetTableParameterList(int index) const;
    QVector<IVector3D> GetLogScopeInfoList(int index) const;
    QVector<IVector3D> GetOutputScopeInfoList(int index) const;
    QVector<IVector3D> GetTableScopeInfoList(int index) const;
    // An entry's name, "NONAME" when it has none or the index is outside.
    QString GetLogName(int index) const;
    QString GetOutputName(int index) const;
    QString GetTableName(int index) const;
    // An empty list removes the key.
    void SetLogParameterList(int index, const QStringList &parameters);
    void SetOutputParameterList(int index, const QStringList &parameters);
    void SetTableParameterList(int index, const QStringList &parameters);
    void SetLogScopeInfoList(int index, const QVector<IVector3D> &scopes);
    void SetOutputScopeInfoList(int index, const QVector<IVector3D> &scopes);
    void SetTableScopeInfoList(int index, const QVector<IVector3D> &scopes);
    // The entry's parameters whose scope matches scope, in list order;
    // parameters beyond the shorter of the two lists are never in scope.
    QStringList GetLogParametersInScope(int index, const IVector3D &scope) const;
    QStringList GetOutputParametersInScope(int index, const IVector3D &scope) const;
    QStringList GetTableParametersInScope(int index, const IVector3D &scope) const;
    // Removes the (parameter, scope) pairs whose scope matches pattern. The
    // longer of the two lists is first cut to the shorter's length; both are
    // stored back when anything changed.
    void RemoveLogScopeEntries(int index, const IVector3D &pattern);
    void RemoveOutputScopeEntries(int index, const IVector3D &pattern);
    // Removes the block and boundary scopes of the item itself (its id, not
    // kAnyScope) from all log and output entries; table entries keep theirs.
    void RemoveItemFromScopes(qint64 itemId);

    // Writes the solver sections of the input file: the equation of state,
    // the gas model, the plot, log and table outputs, the mean-flow and
    // turbulence systems, the solve section and the Krylov options. Writes
    // nothing and returns false when the simulation of "#SimulationId" is
    // not open, when a stored value names no option, or when a text the
    // user gave cannot stand inside one line; *error (when given) then
    // names the setting.
    bool WriteInputSections(QTextStream &stream, QString *error = nullptr) const;
    // The request lines of the entries that have parameters in scope: the
    // plot lines, then the table lines and an empty line, then the log lines
    // and an empty line; nothing when nothing is requested there. Refuses
    // as WriteInputSections does, writing nothing.
    bool WriteScopeOutputs(const IVector3D &scope, QTextStream &stream, QString *error = nullptr) const;

    // Appends the table's start point and then its end point, each only when
    // all three of its flags are set, as "x y z " with six significant
    // digits. No line break: the input-file writer frames the line.
    void WriteTablePoints(int index, QTextStream &stream) const;

private:
    double ReadDouble(const char *key) const;
    qint64 ReadInt(const char *key) const;
    QString ReadString(const char *key) const;
    DVector3D ReadVector(const char *key) const;

    // The preset's value, or the custom key for the custom preset.
    double PresetDouble(double stable, double balanced, double fast, const char *customKey) const;
    qint64 PresetInt(qint64 preset, const char *customKey) const;
    QString EntryName(const QString &group, int index) const;

    int Count(const QString &group) const;
    qint64 EntryId(const QString &group, int index) const;
};
