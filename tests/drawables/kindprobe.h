#pragma once
// A drawable kind with its preparation and drawing left out, whose model
// matrix and arrays a test sets as the kind's preparation would.

#include "drawables/drawable.h"

#include <utility>

template <typename Kind>
class CKindProbe : public Kind
{
public:
    template <typename... Args>
    explicit CKindProbe(Args &&...args) : Kind(std::forward<Args>(args)...)
    {
    }

    void SetModel(const QMatrix4x4 &matrix) { this->m_itemMatrix = matrix; }
    void SetTimeCode(double time) { this->m_timeCode = time; }

    void Prepare() override {}
    void Draw(bool) override {}
    void ExtendProjectedBounds(DVector3D &, DVector3D &, const QMatrix4x4 &) const override {}
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}
};
