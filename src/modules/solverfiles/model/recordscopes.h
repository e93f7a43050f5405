#pragma once
// The requested parameters of an unstructured solver record's output, table
// and log entries (recordentries.h): each entry holds a parameter list and,
// parallel to it, one scope per parameter. A scope (section, block item id,
// boundary id) says where in the input file a parameter applies; kAnyScope
// in a component means that it does not apply, and it matches anything when
// scopes are compared. Entries are addressed by position in their group.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

class CDataPack;

namespace RecordScopes
{
constexpr qint64 kAnyScope = 999999;
// The sections of a scope that name a block, and a boundary of a block.
constexpr qint64 kBlockSection = 0;
constexpr qint64 kBoundarySection = 1;

// Whether scope lies in pattern: per component, either is kAnyScope or both
// are equal.
bool Matches(const IVector3D &scope, const IVector3D &pattern);

// "<group>.<id>.ParameterList" and "<group>.<id>.ScopeInfoList" of the entry
// at position; empty for a position outside the group. A stored scope list
// whose length is no multiple of three loses its incomplete tail.
QStringList ParameterList(const CDataPack &record, const QString &group, qint64 position);
QVector<IVector3D> ScopeInfoList(const CDataPack &record, const QString &group, qint64 position);
// An empty list removes the key; a position outside the group writes
// nothing.
void SetParameterList(CDataPack &record, const QString &group, qint64 position, const QStringList &parameters);
void SetScopeInfoList(CDataPack &record, const QString &group, qint64 position, const QVector<IVector3D> &scopes);

// The entry's parameters whose scope matches scope, in list order;
// parameters beyond the shorter of the two lists are never in scope.
QStringList ParametersInScope(const CDataPack &record, const QString &group, qint64 position,
                              const IVector3D &scope);
// Removes the (parameter, scope) pairs whose scope matches pattern. The
// longer of the two lists is first cut to the shorter's length; both are
// stored back only when anything changed.
void RemoveMatching(CDataPack &record, const QString &group, qint64 position, const IVector3D &pattern);
// Removes, from every "Log" and then every "Output" entry, the pairs whose
// scope is a block or boundary scope of the item itself: its item id equals
// itemId exactly. A request for every block (kAnyScope as item id) stays,
// whichever block goes; table entries keep theirs.
void RemoveItemRequests(CDataPack &record, qint64 itemId);
} // namespace RecordScopes
