#pragma once
// IForceDataFilter: what a simulation presets on a new flux or force data
// filter: its type, the flux filter's scalar and velocity variables, a force
// filter's six input variables and the property sheet that holds
// "ProjectDirection". The data filters implement it.

#include "core/dataproperty.h"

#include <QVector>

class IForceDataFilter : public CDataPropertyPack
{
public:
    enum ForceFilterType_e
    {
        ForceFilter_Distribution = 4,
        ForceFilter_Integration = 5
    };

    // The data filter type; only 4 and 5 are force filters.
    virtual int GetDataFilterType() const = 0;
    // Pressure, u, v, w, temperature and factor, -1 for a missing one.
    virtual void SetInputVariables(const QVector<qint64> &variableIds) = 0;
    // Scalar, U, V and W, -1 for a missing one; only the flux filter takes
    // them.
    virtual void SetFluxVariables(const QVector<qint64> &variableIds) { Q_UNUSED(variableIds) }
};
