#pragma once
// Compares two picking trees node by node: boxes, splits, flags, children
// and the items of every node in their order, by kind and content.

#include "view/picking/glpicknode.h"

#include <QString>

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
        const QString x = Describe(a->items[n], owners);
        const QString y = Describe(b->items[n], owners);
        if (x != y)
            return path + QStringLiteral(": item %1 is %2 against %3").arg(n).arg(x, y);
    }
    QString below = Difference(a->below, b->below, owners, path + QStringLiteral("/below"));
    if (below.isEmpty())
        below = Difference(a->on, b->on, owners, path + QStringLiteral("/on"));
    if (below.isEmpty())
        below = Difference(a->above, b->above, owners, path + QStringLiteral("/above"));
    return below;
}
} // namespace PickTreeCompare
