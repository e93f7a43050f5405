#pragma once
// Compares two picking trees node by node: boxes, splits, flags, children
// and the items of every node in their order, by kind and content.

#include "view/picking/glpicknode.h"

#include <QString>

#include <cmath>

namespace PickTreeCompare
{
// Owners are left out when the trees belong to different drawables.
inline QString Describe(const CGLItem *item, bool owners)
{
    QString text = QStringLiteral("type %1 owner %2 hidden %3")
                       .arg(item->GetType())
                       .arg(owners ? item->GetOwnerKey() : 0)
                       .arg(item->IsHidden());
    const auto point = [&text](const DVector3D &p) {
        text += QStringLiteral(" (%1 %2 %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
    };
    const auto index = [&text](const IVector3D &p) { text += QStringLiteral(" [%1 %2 %3]").arg(p.x).arg(p.y).arg(p.z); };
    if (const auto *p = dynamic_cast<const CGLPoint *>(item)) {
        point(p->GetPosition());
        index(p->GetIJK());
        text += QStringLiteral(" value %1").arg(p->GetValue(), 0, 'g', 17);
    } else if (const auto *l = dynamic_cast<const CGLLine *>(item)) {
        point(l->GetA()), point(l->GetB());
        index(l->GetAttributeA()), index(l->GetAttributeB());
    } else if (const auto *t = dynamic_cast<const CGLTriangle *>(item)) {
        point(t->GetA()), point(t->GetB()), point(t->GetC());
        index(t->GetAttributeA()), index(t->GetAttributeB()), index(t->GetAttributeC());
    }
    return text;
}

// Whether two numbers would print alike at 17 digits: NaN matches NaN, 0
// does not match -0.
inline bool SameNumber(double a, double b)
{
    return std::isnan(a) ? std::isnan(b) : (a == b && std::signbit(a) == std::signbit(b));
}

inline bool SamePosition(const DVector3D &a, const DVector3D &b)
{
    return SameNumber(a.x, b.x) && SameNumber(a.y, b.y) && SameNumber(a.z, b.z);
}

// Whether Describe gives the two items the same text; it is only built for
// the first pair that differs, as printing every number of two large trees
// would take most of a comparison's time.
inline bool SameItem(const CGLItem *a, const CGLItem *b, bool owners)
{
    if (a->GetType() != b->GetType() || a->IsHidden() != b->IsHidden()
        || (owners && a->GetOwnerKey() != b->GetOwnerKey()))
        return false;
    if (const auto *p = dynamic_cast<const CGLPoint *>(a)) {
        const auto *q = dynamic_cast<const CGLPoint *>(b);
        return q && SamePosition(p->GetPosition(), q->GetPosition()) && p->GetIJK() == q->GetIJK()
               && SameNumber(p->GetValue(), q->GetValue());
    }
    if (const auto *l = dynamic_cast<const CGLLine *>(a)) {
        const auto *m = dynamic_cast<const CGLLine *>(b);
        return m && SamePosition(l->GetA(), m->GetA()) && SamePosition(l->GetB(), m->GetB())
               && l->GetAttributeA() == m->GetAttributeA() && l->GetAttributeB() == m->GetAttributeB();
    }
    if (const auto *t = dynamic_cast<const CGLTriangle *>(a)) {
        const auto *u = dynamic_cast<const CGLTriangle *>(b);
        return u && SamePosition(t->GetA(), u->GetA()) && SamePosition(t->GetB(), u->GetB())
               && SamePosition(t->GetC(), u->GetC()) && t->GetAttributeA() == u->GetAttributeA()
               && t->GetAttributeB() == u->GetAttributeB() && t->GetAttributeC() == u->GetAttributeC();
    }
    return Describe(a, owners) == Describe(b, owners);
}

// Empty when equal, else where the first difference lies.
inline QString Difference(const SGLPickNode *a, const SGLPickNode *b, bool owners = true,
                          const QString &path = QStringLiteral("root"))
{
    if (!a || !b)
        return (a == b) ? QString() : path + QStringLiteral(": present in one tree only");
    if (a->depth != b->depth || a->splitAxis != b->splitAxis || a->splitValue != b->splitValue
        || !(a->boxMin == b->boxMin) || !(a->boxMax == b->boxMax))
        return path + QStringLiteral(": box or split differs");
    for (int i = 0; i < 3; ++i) {
        if (a->maySplit[i] != b->maySplit[i])
            return path + QStringLiteral(": split permissions differ");
    }
    if (a->allHidden != b->allHidden || a->typeMask != b->typeMask)
        return path + QStringLiteral(": flags differ");
    if (a->itemCount != b->itemCount || a->items.size() != b->items.size())
        return path + QStringLiteral(": item counts %1 and %2").arg(a->items.size()).arg(b->items.size());
    for (int n = 0; n < a->items.size(); ++n) {
        if (!SameItem(a->items[n], b->items[n], owners))
            return path + QStringLiteral(": item %1 is %2 against %3")
                              .arg(n)
                              .arg(Describe(a->items[n], owners), Describe(b->items[n], owners));
    }
    QString below = Difference(a->below, b->below, owners, path + QStringLiteral("/below"));
    if (below.isEmpty())
        below = Difference(a->on, b->on, owners, path + QStringLiteral("/on"));
    if (below.isEmpty())
        below = Difference(a->above, b->above, owners, path + QStringLiteral("/above"));
    return below;
}
} // namespace PickTreeCompare
