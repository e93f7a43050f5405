#pragma once
// A drawable with nothing to draw, for the fuzz targets of the state
// records: only its display state and its record readers run.

#include "drawables/drawable.h"

class CFuzzDrawable : public CDrawable
{
public:
    CFuzzDrawable() : CDrawable(1, 1, 1, 0) {}
    QList<ISelectable *> GetSelectables(qint64, bool) const override { return {}; }
    void Draw(bool) override {}
    void ExtendProjectedBounds(DVector3D &, DVector3D &, const QMatrix4x4 &) const override {}
    bool IsSelected(bool) const override { return false; }
    bool IsHighlighted(bool) const override { return false; }
    SGLPickNode *GetPickTree() override { return nullptr; }
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}
};
