#pragma once
// What the phantom tests share: the shapes by name with the detail
// preference set, and a kind that records the vertices it files for
// picking.

#include "drawables/phantomdrawable.h"

#include "core/services/preferences.h"

#include <QString>

#include <cmath>
#include <memory>

inline void SetPhantomDetail(qint64 detail)
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Kelvo.PhantomDetail"), detail, 0);
}

// One vertex filed for picking: where, and as which primitive mode.
struct SPickVertex
{
    DVector3D point;
    qint64 mode;
};

template <typename Shape>
class CPickRecorder : public Shape
{
public:
    using Shape::Shape;

    void AddPickVertex(const DVector3D &point, const IVector3D &ijk, qint64 mode, const STransform &transform,
                       bool hidden) override
    {
        m_picks.append({point, mode});
        Shape::AddPickVertex(point, ijk, mode, transform, hidden);
    }
    // The arrays of a part as built.
    const SPhantomPart &Part(int part) const { return this->GetParts()[part]; }

    QVector<SPickVertex> m_picks;
};

// A shape of each kind by name, of plain sizes: cylinder R0 (0, 1), R1 (0,
// 1), length 2; ellipse A 2, B 1, span 3; ellipsoid A 2, B 1; fan of three
// corners with span 2.
inline std::unique_ptr<CPhantomDrawable> MakeShape(const QString &name)
{
    if (name == QLatin1String("cylinder"))
        return std::make_unique<CPickRecorder<CCylinderDrawable>>(1, 2, 3, qMakePair(0.0, 1.0), qMakePair(0.0, 1.0),
                                                                  2.0);
    if (name == QLatin1String("ellipse"))
        return std::make_unique<CPickRecorder<CEllipseDrawable>>(1, 2, 3, 2.0, 1.0, 3.0);
    if (name == QLatin1String("ellipsoid"))
        return std::make_unique<CPickRecorder<CEllipsoidDrawable>>(1, 2, 3, 2.0, 1.0);
    return std::make_unique<CPickRecorder<CFanDrawable>>(
        1, 2, 3, QVector<DVector3D>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2.0);
}

inline bool IsFinite(const DVector3D &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool IsNear(const DVector3D &a, const DVector3D &b, double tolerance = 1e-12)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
