// Fuzzes the solution reader: every variable of the first blocks of any
// detected file (PLOT3D-style or structured CGNS), and files whose cached
// format no longer matches their bytes (a file rewritten after detection).

#include "fuzzfiles.h"
#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionio/solutionio.h"
#include "solution/storedsolution.h"

#include <cstdint>
#include <memory>

namespace {

// Pretends the file was detected before it changed: a PLOT3D-style code and
// a layout chosen from the input's size.
int PretendDetected(const QString &path, size_t size)
{
    const int code = SolutionFormat_Plot3DFirst + int(size % 64);
    SGridFileFormat f = MakeSolutionFileFormat(code);
    f.byteSwap = quint8((size / 64) % 2);
    f.intSize = (size / 128) % 2 ? 8 : 4;
    if (f.recordMarkerSize)
        f.recordMarkerSize = (size / 256) % 2 ? 8 : 4;
    CSolutionFileCaches::Instance()->StoreFormatCode(path, code);
    CGridFileCaches::Instance()->StoreDescriptor(path, f);
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString path = run.Write(QStringLiteral("input.q"), bytes);
    CSolutionFileCaches *caches = CSolutionFileCaches::Instance();
    caches->ClearCaches();

    int code = DetectSolutionFormat(path);
    if (code == 0)
        code = PretendDetected(path, size);
    const QVector<IVector3D> dims = ReadSolutionDimensions(path);
    const qint64 values = GetSolutionVariableCount(path);
    const int precision = IsDoublePrecisionSolutionFormat(code) ? 1 : 0;
    for (int b = 0; b < dims.size() && b < 4; ++b) {
        // One index below and one beyond the variables too.
        for (qint64 v = -1; v <= qMin<qint64>(values, 8); ++v) {
            std::unique_ptr<IStructredSolution> solution;
            if (precision == 1)
                solution = std::make_unique<CSolutionDoublePrecision>(MakeSolutionFileReaderFactory());
            else
                solution = std::make_unique<CSolutionSinglePrecision>(MakeSolutionFileReaderFactory());
            solution->Init(path, b, v, dims[b], IVector3D(1, 1, 1));
            solution->Load();
        }
    }
    caches->ClearCaches();
    return 0;
}
