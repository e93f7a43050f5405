// Fuzzes the readers of a drawable's display state, as a record and as a
// display-file JSON object. A record that does not load leaves the drawable
// as it was, except that a legend refusing its part keeps its state while
// the rest applies; whatever state a reader leaves saves to a record that
// loads to the same state. The JSON reader always answers true and holds
// counts and colormap indices to what the drawing can take.

#include "fullstacks.h"
#include "fuzz_core_checks.h"
#include "fuzzdrawable.h"
#include "core/colormaps/colormapnames.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/kindrecords.h"
#include "drawables/pointdrawable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{
using FuzzCore::Require;

void RequireBounded(const IDrawable &drawable)
{
    Require(drawable.GetContourCount() <= 512);
    Require(drawable.GetColormapIndex() >= 0 && drawable.GetColormapIndex() < GetColormapNames().size());
}

// The drawable's state saves to a record that a fresh one loads unchanged.
template <typename Kind> void RequireRecordRoundTrip(const Kind &drawable, Kind &fresh)
{
    const QByteArray saved = drawable.SaveState();
    fresh.SetId(drawable.GetId());
    Require(fresh.LoadState(saved, 1.0));
    Require(fresh.SaveState() == saved);
}

void CheckBaseRecord(const QByteArray &bytes)
{
    CFuzzDrawable drawable;
    const QByteArray before = drawable.SaveState();
    const QByteArray legendBefore = drawable.GetAnnotation()->Save();
    if (!drawable.LoadState(bytes, 1.0)) {
        Require(drawable.GetAnnotation()->Save() == legendBefore);
        if (drawable.SaveState() == before)
            return;
    }
    RequireBounded(drawable);
    CFuzzDrawable again;
    RequireRecordRoundTrip(drawable, again);
}

template <typename Kind> void CheckKindRecord(const QByteArray &bytes, Kind &drawable, Kind &fresh)
{
    const QByteArray before = drawable.SaveState();
    if (!drawable.LoadState(bytes, 1.0) && drawable.SaveState() == before)
        return;
    RequireBounded(drawable);
    RequireRecordRoundTrip(drawable, fresh);
}

void CheckJson(const QJsonObject &object)
{
    CFuzzDrawable drawable;
    Require(drawable.FromJson(object, 1.0));
    RequireBounded(drawable);
    CFuzzDrawable again;
    RequireRecordRoundTrip(drawable, again);

    CPointCloudDrawable cloud(1, 1, 1);
    Require(cloud.FromJson(object, 1.0));
    Require(cloud.GetPoints().size() <= object.value(QStringLiteral("xyzList")).toArray().size());
    CPointCloudDrawable freshCloud(1, 1, 1);
    RequireRecordRoundTrip(cloud, freshCloud);

    CISOSurface iso(1, 1, 1);
    Require(iso.FromJson(object, 1.0));
    RequireBounded(iso);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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

    CPointCloudDrawable cloud(1, 1, 1), freshCloud(1, 1, 1);
    CheckKindRecord(bytes, cloud, freshCloud);
    CISOSurface iso(1, 1, 1), freshIso(1, 1, 1);
    CheckKindRecord(bytes, iso, freshIso);

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        CheckJson(document.object());
    return 0;
}
