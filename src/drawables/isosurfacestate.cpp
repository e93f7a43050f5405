// The ISO surface's state record and display-state JSON: the base, then the
// ISO variable and value.

#include "drawables/drawablesources.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/kindrecords.h"
#include "drawables/statevariables.h"
#include "frame/selectablemanager.h"

QByteArray CISOSurface::SaveState() const
{
    return SaveIsoSurfaceRecord(CDrawable::SaveState(), VariableDescription(m_isoVariableId), m_isoValue);
}

bool CISOSurface::LoadState(const QByteArray &state, double version)
{
    // The record is parsed into locals and the base state is loaded before either ISO member
    // changes, so a failure in either step leaves the ISO variable and value as they were.
    QByteArray base, isoVariable;
    double isoValue = 0.0;
    if (!ReadIsoSurfaceRecord(state, base, isoVariable, isoValue) || !CDrawable::LoadState(base, version))
        return false;
    // The record stores the variable's description, not its id, so the id has to be looked up
    // again here.
    m_isoVariableId = VariableIdOfDescription(isoVariable);
    m_isoValue = isoValue;
    // Told only once both members are set, since it is given the pair. Without a subjects object
    // the step is skipped.
    if (m_subjects)
        m_subjects->IsoStateRestored(m_isoVariableId, m_isoValue);
    CSelectableManager::Instance()->UpdateSelectable(GetSelectable());
    InvalidateAll();
    return true;
}

QJsonObject CISOSurface::ToJson(QJsonObject &object) const
{
    CDrawable::ToJson(object);
    object.insert(QStringLiteral("isoVariable"), VariableName(m_isoVariableId));
    object.insert(QStringLiteral("isoValue"), m_isoValue);
    return object;
}

bool CISOSurface::FromJson(const QJsonObject &object, double version)
{
    if (!CDrawable::FromJson(object, version))
        return false;
    m_isoVariableId = VariableIdOfName(GetSimulationId(), object.value(QStringLiteral("isoVariable")).toString());
    m_isoValue = object.value(QStringLiteral("isoValue")).toDouble(m_isoValue);
    if (m_subjects)
        m_subjects->IsoStateRestored(m_isoVariableId, m_isoValue);
    CSelectableManager::Instance()->UpdateSelectable(GetSelectable());
    InvalidateAll();
    return true;
}
