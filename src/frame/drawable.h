#pragma once
// What the frame uses of a drawable: its keys, whether it is shown, the
// variables it displays and the selectables it stands for.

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
    // The two variables the drawable displays (-1 for none).
    virtual qint64 GetFirstVariableId() const = 0;
    virtual qint64 GetSecondVariableId() const = 0;
    // Appends the drawable's selectables that pass mask.
    virtual void CollectSelectables(QList<ISelectable *> &out, qint64 mask, bool flag) const = 0;
};

using DrawableList = QList<IDrawable *>;
