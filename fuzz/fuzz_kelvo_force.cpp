// libFuzzer target for the force surfaces of a Kelvo run: the input is
// written to a file and read once as the raw form and once as the text
// form. Whatever the bytes, every polygon kept has points, its label and
// its triangles, and every triangle corner lies in its polygon.

#include "modules/kelvo/forcesurfaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
struct SKelvoForceFuzzWorld
{
    SKelvoForceFuzzWorld() { path = directory.filePath(QStringLiteral("zone.force")); }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir directory;
    QString path;
};

SKelvoForceFuzzWorld &World()
{
    static SKelvoForceFuzzWorld *world = new SKelvoForceFuzzWorld;
    return *world;
}

void CheckSurfaces(const SForceSurfaces &surfaces)
{
    if (surfaces.triangles.size() != surfaces.polygons.size() || surfaces.labels.size() != surfaces.polygons.size())
        std::abort();
    for (int n = 0; n < surfaces.polygons.size(); ++n) {
        const QVector<qint64> &triangles = surfaces.triangles.at(n);
        const qint64 points = surfaces.polygons.at(n).size();
        if (points < 1 || triangles.size() % 3 != 0)
            std::abort();
        for (qint64 corner : triangles) {
            if (corner < 0 || corner >= points)
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SKelvoForceFuzzWorld &world = World();
    {
        QFile file(world.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const bool formatted : {false, true}) {
        QFile file(world.path);
        if (!file.open(formatted ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly))
            std::abort();
        SForceSurfaces surfaces;
        if (formatted)
            KelvoForceFiles::ReadFormatted(file, surfaces);
        else
            KelvoForceFiles::ReadUnformatted(file, surfaces);
        CheckSurfaces(surfaces);
    }
    return 0;
}
