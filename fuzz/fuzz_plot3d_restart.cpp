// libFuzzer target for restart file sets: one input holds the data, colour,
// view, coordinate surface, surface and rake files (split by
// FuzzFiles::kSeparator), probed and read as one set, then every colour-map
// code and function name read is translated.

#include "fuzzfiles.h"

#include "modules/plot3d/restart/fieldviewrestart.h"

namespace
{

void Translate(const SFieldViewDisplay &display)
{
    SFieldViewRestart::FunctionName(display.scalarFunction);
    SFieldViewRestart::FunctionName(display.vectorFunction);
    SFieldViewRestart::FunctionName(display.thresholdFunction);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    static const char *const extensions[] = {"dat", "map", "gvc", "crd", "cmp", "stl"};
    const QList<QByteArray> files = FuzzFiles::Split(data, size, 6);
    QString chosen;
    for (int f = 0; f < files.size(); ++f) {
        const QString path = run.Write(QStringLiteral("case.") + QLatin1String(extensions[f]), files[f]);
        if (f == 0)
            chosen = path;
    }

    SFieldViewRestart::IsRestartFile(chosen);
    SFieldViewRestart restart;
    restart.Read(chosen);
    SFieldViewRestart::ColormapName(restart.colorMapType);
    for (const SFieldViewCoordSurface &surface : restart.coordSurfaces) {
        surface.Normal();
        Translate(surface.display);
    }
    for (const SFieldViewSurface &surface : restart.surfaces)
        Translate(surface.display);
    for (const SFieldViewRake &rake : restart.rakes)
        Translate(rake.display);
    return 0;
}
