#pragma once
// The surface kinds made concrete for the tests: the operations other parts
// of the selectables give them (copies for other views and state records)
// answer nothing here.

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
};

using CTestSurfaceSelectable = CTestSurface<CSurfaceSelectable>;
using CTestFaceSelectable = CTestSurface<CFaceSelectable>;
