// Fuzzes the colour-bar legend's state reader: bytes that do not load leave
// the legend as it was; bytes that load hold the counts and sizes to the
// editor's ranges and save to bytes that load to the same.

#include "fuzz_core_checks.h"
#include "core/annotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCore::Require;
    const QByteArray bytes = FuzzCore::Input(data, size);

    CAnnotationColormap legend;
    legend.SetTitleText(QStringLiteral("Kept"));
    const QByteArray before = legend.Save();
    if (!legend.Load(bytes)) {
        Require(legend.Save() == before);
        return 0;
    }
    Require(legend.GetLabelCount() >= CAnnotationColormap::MinLabelCount
            && legend.GetLabelCount() <= CAnnotationColormap::MaxLabelCount);
    Require(legend.GetDecimals() >= 0 && legend.GetDecimals() <= CAnnotationColormap::MaxDecimals);
    const QSize bar = legend.GetBarSize();
    Require(bar.width() >= CAnnotationColormap::MinBarExtent && bar.width() <= CAnnotationColormap::MaxBarExtent);
    Require(bar.height() >= CAnnotationColormap::MinBarExtent && bar.height() <= CAnnotationColormap::MaxBarExtent);

    const QByteArray saved = legend.Save();
    CAnnotationColormap again;
    Require(again.Load(saved));
    Require(again.Save() == saved);
    Require(CAnnotationColormap(legend).Save() == saved);

    // The base state alone, as the legend nests it.
    CAnnotation base;
    if (base.Load(bytes))
        Require(CAnnotation().Load(base.Save()));
    return 0;
}
