#pragma once
// The surface kinds made concrete for the tests: the operations other parts
// of the selectables give them (their texts, copies for other views, state
// records and the display forwarding) answer nothing here.

#include "selectables/faceselectable.h"
#include "selectables/surfaceselectable.h"

template <typename Kind>
class CTestSurface : public Kind
{
public:
    using Kind::Kind;

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
    void SetDisplayType(int, bool) override {}
    void GetBoundingBoxMin(DVector3D &) const override {}
    void GetBoundingBoxMax(DVector3D &) const override {}
    void GetValueRange(QPair<double, double> &, bool) const override {}
    void GetVariableIds(QVector<qint64> &) const override {}
};

using CTestSurfaceSelectable = CTestSurface<CSurfaceSelectable>;
using CTestFaceSelectable = CTestSurface<CFaceSelectable>;
