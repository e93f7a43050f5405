// libFuzzer target for FVBND boundary files: the input is read as one file,
// and its faces are resolved against blocks of a few shapes.

#include "fuzzfiles.h"

#include "modules/plot3d/boundary/fvbndfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QString path =
        run.Write(QStringLiteral("case.fvbnd"), QByteArray(reinterpret_cast<const char *>(data), int(size)));
    SFvbndFile file;
    if (!file.Read(path))
        return 0;
    QMap<qint64, IVector3D> counts;
    counts.insert(0, IVector3D(10, 20, 30));
    counts.insert(1, IVector3D(5, 5, 1));
    counts.insert(2, IVector3D(1, 1, 1));
    file.ResolveFaces(counts);
    for (const SBoundaryFace &face : qAsConst(file.faces)) {
        face.GetConstantDirection();
        face.GetConstantIndex();
    }
    return 0;
}
