#pragma once
// The least drawable kind: draws and picks nothing. It can take the contour
// and vector display types, and it marks every stage up to date on demand,
// as a kind's drawing does, so that a test sees which stages a change clears.

#include "drawables/drawable.h"

class CTestDrawable : public CDrawable
{
public:
    explicit CTestDrawable(bool valueTypes = true, qint64 simulationId = 1) : CDrawable(simulationId, 2, 3, 0)
    {
        if (valueTypes)
            AllowValueDisplayTypes();
    }

    void MarkUpToDate()
    {
        m_geometryUpToDate = true;
        m_valuesUpToDate = true;
        m_thresholdUpToDate = true;
        m_vectorsUpToDate = true;
        m_colorsUpToDate = true;
    }

    // Bit 0 geometry, 1 values, 2 threshold, 3 vectors, 4 contours.
    int ClearedStages() const
    {
        return (IsGeometryUpToDate() ? 0 : 1) | (IsValuesUpToDate() ? 0 : 2) | (IsThresholdUpToDate() ? 0 : 4)
               | (IsVectorsUpToDate() ? 0 : 8) | (IsContoursUpToDate() ? 0 : 16);
    }

    void SetValueRange(double minValue, const DVector3D &minPoint, double maxValue, const DVector3D &maxPoint)
    {
        m_minValue = minValue;
        m_minPoint = minPoint;
        m_maxValue = maxValue;
        m_maxPoint = maxPoint;
    }
    void SetLocalRange(double minimum, double maximum) { SetColormapLocalRange(minimum, maximum); }
    void SetTimeCode(double timeCode) { m_timeCode = timeCode; }
    void SetRevision(qint64 revision) { m_stateVersion = revision; }
    void SetBounds(const DVector3D &min, const DVector3D &max)
    {
        m_boundsMin = min;
        m_boundsMax = max;
    }
    // As a kind does once it compiled a list.
    void HoldDisplayList(int slot, quint32 list) { SetDisplayList(slot, list); }

    int m_prepareCount = 0;

    // Counts the preparations; like a kind's, it sets no stage flag.
    void Prepare() override { ++m_prepareCount; }
    void Draw(bool) override {}
    void ExtendProjectedBounds(DVector3D &, DVector3D &, const QMatrix4x4 &) const override {}
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}
};
