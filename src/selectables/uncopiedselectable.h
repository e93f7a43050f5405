#pragma once
// TUncopiedSelectable: the answers of a selectable kind whose copies into
// other views and identity records are not made yet: no copy, no bytes, no
// match. A kind drops it once it makes its own.

#include "selectables/selectable.h"

template <typename Base>
class TUncopiedSelectable : public Base
{
public:
    using Base::Base;

    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override
    {
        Q_UNUSED(viewerId)
        Q_UNUSED(itemId)
        return nullptr;
    }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &bytes) const override
    {
        Q_UNUSED(bytes)
        return false;
    }
};
