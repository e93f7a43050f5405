#pragma once
// What the frame uses of a drawable: its keys, whether it is shown, the
// variables it displays, its out-of-date mark and the selectables it stands
// for.

#include <QList>
#include <QtGlobal>

class ISelectable;

class IDrawable
{
public:
    virtual ~IDrawable() = default;

    // From a process-wide counter; never reused.
    virtual qint64 GetId() const = 0;
    virtual qint64 GetViewerId() const = 0;
    virtual void SetViewerId(qint64 viewerId) = 0;
    virtual qint64 GetSimulationId() const = 0;
    // Visible and not hidden by its second flag.
    virtual bool IsShown() const = 0;
    // The variables the drawable is coloured by, draws as arrows and
    // thresholds with (-1 for none).
    virtual qint64 GetScalarVariable() const = 0;
    virtual void SetScalarVariable(qint64 variableId) = 0;
    virtual qint64 GetVectorVariable() const = 0;
    virtual void SetVectorVariable(qint64 variableId) = 0;
    virtual qint64 GetThresholdVariable() const = 0;
    virtual void SetThresholdVariable(qint64 variableId) = 0;
    // Marks all prepared data out of date, so the next paint prepares again.
    virtual void InvalidateAll() = 0;
    // Appends the drawable's selectables that pass mask.
    virtual void CollectSelectables(QList<ISelectable *> &out, qint64 mask, bool flag) const = 0;
};

using DrawableList = QList<IDrawable *>;
