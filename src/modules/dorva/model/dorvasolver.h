#pragma once
// CDorvaSolver: the record of every solver setting of a Dorva simulation,
// owned by the simulation. Besides its scalar keys it holds the solver output
// the user requested as groups of entries ("Log", "Output", "Table"): each
// entry is a sub-record named by a decimal id, in creation order, with a
// parameter list and one scope per parameter. A scope (section, block item
// id, boundary id) says where a parameter applies; kAnyScope in a component
// means that it does not apply, and it matches anything when scopes are
// compared.

#include "core/datapack.h"
#include "core/geometry.h"

#include <QObject>
#include <QStringList>
#include <QVector>

class CDorvaSolver : public QObject, public CDataPack
{
    Q_OBJECT

public:
    static constexpr qint64 kAnyScope = 999999;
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

    // "Flow.Mach", 0.4 when not stored.
    double GetMach() const;

    // Log and output entries by index (0 <= index < count, in creation
    // order). An index outside the group has the id -1 and empty lists.
    int GetLogCount() const;
    int GetOutputCount() const;
    qint64 GetLogId(int index) const;
    qint64 GetOutputId(int index) const;
    QStringList GetLogParameterList(int index) const;
    QStringList GetOutputParameterList(int index) const;
    QVector<IVector3D> GetLogScopeInfoList(int index) const;
    QVector<IVector3D> GetOutputScopeInfoList(int index) const;
    // An empty list removes the key.
    void SetLogParameterList(int index, const QStringList &parameters);
    void SetOutputParameterList(int index, const QStringList &parameters);
    void SetLogScopeInfoList(int index, const QVector<IVector3D> &scopes);
    void SetOutputScopeInfoList(int index, const QVector<IVector3D> &scopes);
    // Removes the (parameter, scope) pairs whose scope matches pattern. The
    // longer of the two lists is first cut to the shorter's length; both are
    // stored back when anything changed.
    void RemoveLogScopeEntries(int index, const IVector3D &pattern);
    void RemoveOutputScopeEntries(int index, const IVector3D &pattern);
    // Removes every block and boundary scope of the item from all log and
    // output entries; table entries keep theirs.
    void RemoveItemFromScopes(qint64 itemId);

private:
    qint64 EntryId(const QString &group, int index) const;
    QStringList ParameterList(const QString &group, int index) const;
    QVector<IVector3D> ScopeInfoList(const QString &group, int index) const;
    void SetParameterList(const QString &group, int index, const QStringList &parameters);
    void SetScopeInfoList(const QString &group, int index, const QVector<IVector3D> &scopes);
    void RemoveScopeEntries(const QString &group, int index, const IVector3D &pattern);
};
