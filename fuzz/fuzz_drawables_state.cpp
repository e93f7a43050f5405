// Fuzzes the drawable's state record readers: a record that does not load
// leaves the drawable as it was; one that loads saves to a record that loads
// to the same state. The kinds' records nest a base record.

#include "fuzz_core_checks.h"
#include "fuzzdrawable.h"
#include "drawables/kindrecords.h"

namespace
{
void CheckBaseRecord(const QByteArray &bytes)
{
    using FuzzCore::Require;
    CFuzzDrawable drawable;
    const QByteArray before = drawable.SaveState();
    if (!drawable.LoadState(bytes, 1.0)) {
        Require(drawable.SaveState() == before);
        return;
    }
    const QByteArray saved = drawable.SaveState();
    CFuzzDrawable again;
    again.SetId(drawable.GetId());
    Require(again.LoadState(saved, 1.0));
    Require(again.SaveState() == saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCore::Require;
    const QByteArray bytes = FuzzCore::Input(data, size);

    CheckBaseRecord(bytes);

    QByteArray base;
    QVector<DVector3D> points;
    if (ReadPointCloudRecord(bytes, base, points)) {
        Require(qint64(points.size()) * 24 <= bytes.size());
        CheckBaseRecord(base);
    }
    QByteArray isoVariable;
    double isoValue = 0.0;
    if (ReadIsoSurfaceRecord(bytes, base, isoVariable, isoValue))
        CheckBaseRecord(base);
    return 0;
}
