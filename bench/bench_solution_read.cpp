// LIBS: vorna_solution HDF5::HDF5
// Opening a solution as a user waits for it: detection, block dimensions,
// then every variable of every block into its own stored solution, all held
// at the end. The case has the shape of the medium anchor case: 4 blocks of
// 128 x 129 x 121 points (8 million), double precision, Fortran record
// markers; the Q file (320 MB) little-endian and big-endian, and the same
// five fields as FlowSolution arrays of a structured CGNS file (read in the
// single precision structured CGNS solutions are held in). Files are written
// once per process and are in the page cache afterwards. Reported as
// bytes_per_second over the bytes of values in the file.

#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionio/solutionio.h"
#include "solution/storedsolution.h"

#include "../tests/grid/cgnsfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kI = 128, kJ = 129, kK = 121, kBlocks = 4, kVariables = 5;
constexpr qint64 kPoints = kI * kJ * kK;

QTemporaryDir &Scratch()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vorna-bench-XXXXXX")));
    return dir;
}

double Value(qint64 block, qint64 variable, qint64 p)
{
    return double(p % 997) * 0.5 + double(variable) + double(block) * 10.0;
}

// The Q file, 4-byte integers and markers, in either byte order.
QString QSolutionFile(bool bigEndian)
{
    const QString path = Scratch().filePath(bigEndian ? QStringLiteral("be.q") : QStringLiteral("le.q"));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    auto put = [&](qint32 v) {
        const qint32 out = bigEndian ? qToBigEndian(v) : v;
        file.write(reinterpret_cast<const char *>(&out), 4);
    };
    auto reals = [&](std::vector<double> &values) {
        if (bigEndian)
            for (double &v : values) {
                quint64 bits;
                std::memcpy(&bits, &v, 8);
                bits = qToBigEndian(bits);
                std::memcpy(&v, &bits, 8);
            }
        file.write(reinterpret_cast<const char *>(values.data()), qint64(values.size()) * 8);
    };
    put(4);
    put(qint32(kBlocks));
    put(4);
    put(qint32(12 * kBlocks));
    for (int b = 0; b < kBlocks; ++b) {
        put(qint32(kI));
        put(qint32(kJ));
        put(qint32(kK));
    }
    put(qint32(12 * kBlocks));
    std::vector<double> values(static_cast<size_t>(kPoints));
    for (int b = 0; b < kBlocks; ++b) {
        put(32);
        std::vector<double> conditions{0.3, 0.0, 1e6, 0.0};
        reals(conditions);
        put(32);
        const qint32 record = qint32(kPoints * kVariables * 8);
        put(record);
        for (int v = 0; v < kVariables; ++v) {
            for (qint64 p = 0; p < kPoints; ++p)
                values[size_t(p)] = Value(b, v, p);
            reals(values);
        }
        put(record);
    }
    return path;
}

QString CgnsFile()
{
    const QString path = Scratch().filePath(QStringLiteral("fields.cgns"));
    if (QFile::exists(path))
        return path;
    CgnsFixture::CHdfCgnsWriter writer(path);
    const QByteArray base = writer.Base("Base", 3, 3);
    static const char *const names[kVariables] = {"Density", "MomentumX", "MomentumY", "MomentumZ",
                                                  "EnergyStagnationDensity"};
    std::vector<double> values(static_cast<size_t>(kPoints));
    for (int b = 0; b < kBlocks; ++b) {
        const QByteArray name = "Zone" + QByteArray::number(b + 1);
        const QByteArray zone = writer.Zone(base, name.constData(), "Structured", 3,
                                            {kI, kJ, kK, kI - 1, kJ - 1, kK - 1, 0, 0, 0});
        const QByteArray sol = writer.Empty(zone, "FlowSolution", "FlowSolution_t");
        for (int v = 0; v < kVariables; ++v) {
            for (qint64 p = 0; p < kPoints; ++p)
                values[size_t(p)] = Value(b, v, p);
            writer.Real8(sol, names[v], "DataArray_t", {kI, kJ, kK}, values);
        }
    }
    return path;
}

// Detects the file and reads every field variable of every block into
// stored solutions of the file's precision; false when anything fails.
bool OpenSolution(const QString &path, qint64 firstVariable, std::vector<std::unique_ptr<IStructredSolution>> &held)
{
    CSolutionFileCaches::Instance()->ClearCaches();
    CGridFileCaches::Instance()->ClearCaches();
    const int code = DetectSolutionFormat(path);
    const QVector<IVector3D> dims = ReadSolutionDimensions(path);
    if (code == 0 || dims.size() != kBlocks)
        return false;
    const bool isDouble = IsDoublePrecisionSolutionFormat(code);
    for (int b = 0; b < dims.size(); ++b) {
        for (qint64 v = firstVariable; v < firstVariable + kVariables; ++v) {
            std::unique_ptr<IStructredSolution> solution;
            if (isDouble)
                solution = std::make_unique<CSolutionDoublePrecision>(MakeSolutionFileReaderFactory());
            else
                solution = std::make_unique<CSolutionSinglePrecision>(MakeSolutionFileReaderFactory());
            solution->Init(path, b, v, dims[b], IVector3D(1, 1, 1));
            if (solution->Load() != 0)
                return false;
            held.push_back(std::move(solution));
        }
    }
    return true;
}

void Open(benchmark::State &state, const QString &path, qint64 firstVariable)
{
    if (path.isEmpty()) {
        state.SkipWithError("could not write the solution file");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<IStructredSolution>> held;
        if (!OpenSolution(path, firstVariable, held)) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(held.back()->GetValue(kPoints - 1));
    }
    state.SetBytesProcessed(state.iterations() * kBlocks * kVariables * kPoints * 8);
}

void BM_OpenPlot3DQ(benchmark::State &state)
{
    Open(state, QSolutionFile(false), 0);
}
BENCHMARK(BM_OpenPlot3DQ)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPlot3DQBigEndian(benchmark::State &state)
{
    Open(state, QSolutionFile(true), 0);
}
BENCHMARK(BM_OpenPlot3DQBigEndian)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCgnsFields(benchmark::State &state)
{
    // The fields follow the three coordinates.
    Open(state, CgnsFile(), 3);
}
BENCHMARK(BM_OpenCgnsFields)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
