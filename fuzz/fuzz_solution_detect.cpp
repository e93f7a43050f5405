// Fuzzes solution format detection and the header readers on arbitrary
// files: whatever detection accepts must read back as a plausible header.

#include "fuzzfiles.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString path = run.Write(QStringLiteral("input.q"), bytes);
    CSolutionFileCaches::Instance()->ClearCaches();

    const int code = DetectSolutionFormat(path);
    const QVector<IVector3D> dims = ReadSolutionDimensions(path);
    const qint64 values = GetSolutionVariableCount(path);
    if (code == 0 && (!dims.isEmpty() || values != 0))
        std::abort(); // a header of an unrecognised file
    if (IsPlot3DSolutionFormat(code)) {
        for (const IVector3D &d : dims) {
            if (d.x < 1 || d.y < 1 || d.z < 1 || d.x > kMaxSolutionDimension || d.y > kMaxSolutionDimension
                || d.z > kMaxSolutionDimension)
                std::abort(); // detection accepted an implausible header
        }
        if (values < 1 || values > kMaxFunctionValues)
            std::abort();
    }
    for (int b = 0; b < dims.size() && b < 8; ++b) {
        double conditions[4];
        ReadQFileConditions(path, b, conditions);
    }
    CSolutionFileCaches::Instance()->ClearCaches();
    return 0;
}
