/*
 * Scales 32-bit values from a replaceable source into keys.
 */
#include "analysis/randomkey.h"

#include <QRandomGenerator>

#include <utility>

namespace
{
RandomKeySource &InstalledKeySource()
{
    static RandomKeySource source;
    return source;
}
} // namespace

qint64 RandomKeyFromValue(quint32 v)
{
    // Widening to 64 bits keeps the product from overflowing: 0x80000000 gives 0x3FFFFFFF, and the
    // largest v gives 0x7FFFFFFE.
    return qint64((quint64(v) * 0x7FFFFFFFull) >> 32);
}

qint64 DrawRandomKey()
{
    const RandomKeySource &source = InstalledKeySource();
    return RandomKeyFromValue(source ? source() : QRandomGenerator::global()->generate());
}

void SetRandomKeySource(RandomKeySource source)
{
    InstalledKeySource() = std::move(source);
}
