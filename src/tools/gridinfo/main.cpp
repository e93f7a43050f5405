// vorna-gridinfo [--grid] FILE... [--solution FILE...]: what the
// application's own readers make of each file. Grid files (the default, or
// after --grid): the format code and, per block, its dimensions, the number
// of IBLANK zeros and the coordinate minimum, maximum and sum; per
// unstructured zone (by base and zone) its points, cells by element type and
// boundaries. Solution files (after --solution; a grid file is also a valid
// solution file, so the reading is chosen here): the solution format code,
// per block its dimensions (and a Q file's conditions) and per variable the
// minimum, maximum and sum, read through the stored solutions; for an
// unstructured CGNS file every node field of its first zone. Structured
// blocks and solutions stay held until the tool exits, as the application
// holds an opened case.

#include "core/services/memorymanager.h"
#include "core/services/usablecores.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionio/solutionio.h"
#include "solution/storedsolution.h"
#include "solution/unstructuredsolution.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

QStringList g_readerMessages;

// What the tool has read, kept until it exits.
struct SHeld
{
    std::vector<std::unique_ptr<CStructuredBlock>> blocks;
    std::vector<std::unique_ptr<ISolution>> solutions;
};

// Standard output in the order it was written, where a piece may be worked
// out on the thread pool (the statistics of a block run while the next block
// is read); nothing reaches the stream until Flush.
class COrderedReport
{
public:
    COrderedReport() : m_stream(&m_text) {}

    template<typename T> COrderedReport &operator<<(const T &value)
    {
        m_stream << value;
        return *this;
    }

    template<typename Work> void Later(Work work)
    {
        CloseText();
        m_pieces.push_back(QtConcurrent::run(QThreadPool::globalInstance(), std::move(work)));
    }

    // Writes every piece so far, waiting for those still being worked out.
    void Flush(QTextStream &out)
    {
        CloseText();
        for (QFuture<QString> &piece : m_pieces)
            out << piece.result();
        m_pieces.clear();
        out.flush();
    }

private:
    void CloseText()
    {
        m_stream.flush();
        if (m_text.isEmpty())
            return;
        QFutureInterface<QString> ready;
        ready.reportStarted();
        ready.reportResult(m_text);
        ready.reportFinished();
        m_pieces.push_back(ready.future());
        m_text.clear();
    }

    QString m_text;
    QTextStream m_stream;
    std::vector<QFuture<QString>> m_pieces;
};

// The tool's standard output and error; the error is written after all
// output before it.
struct SStreams
{
    COrderedReport out;
    QTextStream &stdOut;
    QTextStream &err;
};

void CollectMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_readerMessages.append(text);
}

QString Describe(int code)
{
    if (code == GridFormat_StructuredCgns)
        return QStringLiteral("structured CGNS");
    if (code == GridFormat_StarCDText)
        return QStringLiteral("Star-CD text grid");
    if (code == GridFormat_UnstructuredCgns)
        return QStringLiteral("unstructured CGNS or layout file");
    if (code < GridFormat_Plot3DFirst || code > GridFormat_Plot3DLast)
        return QStringLiteral("not recognised");
    QStringList parts;
    parts << (Is3DFormat(code) ? QStringLiteral("3-D") : QStringLiteral("2-D"))
          << (IsDoublePrecisionFormat(code) ? QStringLiteral("double") : QStringLiteral("single"))
          << (IsMultiBlockFormat(code) ? QStringLiteral("multi-block") : QStringLiteral("single block"));
    if (HasIblankFormat(code))
        parts << QStringLiteral("IBLANK");
    if (IsTextPlot3DFormat(code))
        return QStringLiteral("PLOT3D text, ") + parts.join(QStringLiteral(", "));
    parts << (HasRecordMarkers(code) ? QStringLiteral("record markers") : QStringLiteral("no record markers"));
    return QStringLiteral("PLOT3D binary, ") + parts.join(QStringLiteral(", "));
}

QString Layout(const SGridFileFormat &f)
{
    return QStringLiteral("%1-byte integers, %2-byte reals, %3, %4")
        .arg(f.intSize)
        .arg(f.realSize)
        .arg(f.recordMarkerSize ? QStringLiteral("%1-byte markers").arg(f.recordMarkerSize) : QStringLiteral("no markers"),
             f.byteSwap ? QStringLiteral("big-endian") : QStringLiteral("little-endian"));
}

QString Number(double v)
{
    return QString::number(v, 'g', 17);
}

struct SAxisStatistics
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
};

// Kept apart from the formatting so the three running values stay in
// registers (with the string calls after it, they were kept in memory).
template<typename T>
Q_NEVER_INLINE SAxisStatistics AxisStatistics(const T *values, qint64 n)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (qint64 p = 0; p < n; ++p) {
        const double v = double(values[p]);
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
        sum += v;
    }
    return {lo, hi, sum};
}

template<typename T>
QString AxisLine(const QString &name, const T *values, qint64 n)
{
    const SAxisStatistics s = AxisStatistics(values, n);
    return QStringLiteral("  %1: min %2 max %3 sum %4\n").arg(name, Number(s.lo), Number(s.hi), Number(s.sum));
}

// The values must stay put until the report is flushed.
template<typename T>
void PrintAxis(COrderedReport &out, const QString &name, const T *values, qint64 n)
{
    out.Later([name, values, n] { return AxisLine(name, values, n); });
}

bool Fail(SStreams &streams, const QString &file, const QString &fallback)
{
    const QString reason = g_readerMessages.isEmpty() ? fallback : g_readerMessages.join(QStringLiteral("; "));
    streams.out.Flush(streams.stdOut);
    QTextStream &err = streams.err;
    err << file << ": " << reason << '\n';
    err.flush();
    g_readerMessages.clear();
    return false;
}

QString ElementTypeName(int type)
{
    static const QMap<int, QString> names{{2, "NODE"},    {3, "BAR_2"},   {5, "TRI_3"},   {7, "QUAD_4"},
                                          {10, "TETRA_4"}, {12, "PYRA_5"}, {14, "PENTA_6"}, {17, "HEXA_8"},
                                          {22, "NGON_n"},  {23, "NFACE_n"}};
    return names.value(type, QStringLiteral("type %1").arg(type));
}

// Every zone of an unstructured grid file, by base and zone (a Star-CD grid
// is one zone): points, cells by element type, boundaries with their face
// counts. Unstructured grids are read from the unstructured zones of base 1,
// so structured zones and zones of other bases are listed only.
bool InspectUnstructured(const QString &file, int code, SStreams &streams)
{
    COrderedReport &out = streams.out;
    QMap<SCgnsZoneKey, QString> zones{{SCgnsZoneKey(), QString()}};
    QMap<SCgnsZoneKey, bool> structured;
    if (code == GridFormat_UnstructuredCgns) {
        QStringList partitions;
        QString error;
        if (!BuildCgnsPartitionList(file, &partitions, &error))
            return Fail(streams, file, error);
        CGridIO io;
        zones = io.GetZoneNames(partitions.first());
        if (zones.isEmpty())
            return Fail(streams, file, QStringLiteral("No zones could be read"));
        structured = io.GetStructuredZoneFlags(partitions.first());
    }
    out << "zones: " << zones.size() << '\n';
    CGridIO io;
    for (auto it = zones.constBegin(); it != zones.constEnd(); ++it) {
        const SCgnsZoneKey &key = it.key();
        out << "zone " << key.zone;
        if (key.base != 1)
            out << " of base " << key.base;
        if (!it.value().isEmpty())
            out << " (" << it.value() << ")";
        if (key.base != 1) {
            out << ": not read (unstructured grids are read from base 1)\n";
            continue;
        }
        if (structured.value(key, false)) {
            out << ": not read (a structured zone in an unstructured grid file)\n";
            continue;
        }
        CUnstructuredGridArrays grid(file, key.zone);
        const int status = io.ReadUnstructuredGrid(grid);
        out << ": " << grid.GetPointCount() << " points, " << grid.GetCellCount() << " cells\n";
        if (status != CGridIO::Loaded) {
            return Fail(streams, file, QStringLiteral("Zone %1 could not be read (status %2)").arg(key.zone).arg(status));
        }
        QMap<int, qint64> byType;
        for (qint64 c = 0; c < grid.GetCellCount(); ++c)
            ++byType[grid.GetCells()[c].elementType];
        for (auto t = byType.constBegin(); t != byType.constEnd(); ++t)
            out << "  " << ElementTypeName(t.key()) << ": " << t.value() << '\n';
        for (int b = 0; b < grid.GetBoundaryNames().size(); ++b)
            out << "  boundary " << grid.GetBoundaryNames()[b] << ": " << grid.GetBoundaryFaces()[b].size()
                << " faces\n";
        static const char *names[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a)
            out << AxisLine(QLatin1String(names[a]), grid.GetDoubleCoordinates(a), grid.GetPointCount());
    }
    return true;
}

bool Inspect(const QString &file, SStreams &streams, SHeld &held)
{
    COrderedReport &out = streams.out;
    g_readerMessages.clear();
    const int code = DetectGridFormat(file, true, true);
    out << "file: " << file << '\n';
    out << "format code: " << code << " (" << Describe(code) << ")\n";
    if (IsBinaryPlot3DFormat(code))
        out << "layout: " << Layout(EffectiveGridFileFormat(file, code)) << '\n';
    if (code == 0)
        return Fail(streams, file, QStringLiteral("Unrecognised grid file format"));
    if (code == GridFormat_StarCDText || code == GridFormat_UnstructuredCgns)
        return InspectUnstructured(file, code, streams);

    const QVector<SBlockSize> dims = ReadGridDimensions(file);
    out << "blocks: " << dims.size() << '\n';
    if (dims.isEmpty())
        return Fail(streams, file, QStringLiteral("No block dimensions could be read"));
    if (IsTextPlot3DFormat(code)) {
        for (int b = 0; b < dims.size(); ++b)
            out << "block " << b + 1 << ": " << dims[b].i << " x " << dims[b].j << " x " << dims[b].k << '\n';
        return Fail(streams, file, QStringLiteral("Text PLOT3D grids are detected but not read"));
    }

    const int precision = IsDoublePrecisionFormat(code) ? 1 : 0;
    const int ndim = Is3DFormat(code) ? 3 : 2;
    CGridIO io;
    const bool withIblank = HasIblankFormat(code);
    std::vector<CStructuredBlock *> blocks;
    for (int b = 0; b < dims.size(); ++b) {
        held.blocks.push_back(std::make_unique<CStructuredBlock>(file, b, precision, dims[b]));
        blocks.push_back(held.blocks.back().get());
    }
    // All blocks (and their IBLANK values) come into one allocation, so only
    // its end takes small pages, each a fault on first use. When that fails,
    // the blocks are read one by one to report the block that fails, without
    // the failed attempt's messages.
    std::vector<SIblankValues> iblank;
    const int messagesBefore = g_readerMessages.size();
    const bool readTogether = IsBinaryPlot3DFormat(code)
        && io.ReadStructuredGrids(blocks, withIblank ? &iblank : nullptr) == CGridIO::Loaded;
    if (!readTogether) {
        while (g_readerMessages.size() > messagesBefore)
            g_readerMessages.removeLast();
        iblank.clear();
        iblank.resize(blocks.size());
    }
    for (int b = 0; b < dims.size(); ++b) {
        CStructuredBlock &grid = *blocks[size_t(b)];
        int status = CGridIO::Loaded;
        if (!readTogether)
            status = withIblank ? io.ReadStructuredGrid(grid, iblank[size_t(b)]) : io.ReadStructuredGrid(grid);
        out << "block " << b + 1 << ": " << dims[b].i << " x " << dims[b].j << " x " << dims[b].k << '\n';
        if (status != CGridIO::Loaded) {
            return Fail(streams, file, QStringLiteral("Block %1 could not be read (status %2)").arg(b + 1).arg(status));
        }
        if (withIblank) {
            qint64 zeros = 0;
            for (qint64 n = 0; n < iblank[size_t(b)].count; ++n)
                zeros += iblank[size_t(b)].At(n) == 0 ? 1 : 0;
            out << "  iblank zeros: " << zeros << '\n';
        }
        static const char *names[3] = {"x", "y", "z"};
        for (int a = 0; a < ndim; ++a) {
            if (precision == 1)
                PrintAxis(out, QLatin1String(names[a]), grid.GetDoubleCoordinates(a), grid.GetPointCount());
            else
                PrintAxis(out, QLatin1String(names[a]), grid.GetFloatCoordinates(a), grid.GetPointCount());
        }
    }
    return true;
}


QString DescribeSolution(int code)
{
    if (code == SolutionFormat_StructuredCgns)
        return QStringLiteral("structured CGNS");
    if (!IsPlot3DSolutionFormat(code))
        return QStringLiteral("not recognised");
    const SSolutionCode parts = DecodeSolutionFormat(code);
    static const char *const kinds[4] = {"Q file", "function file", "grid file with IBLANK", "grid file"};
    QStringList words;
    words << QLatin1String(kinds[parts.kind]) << (parts.is3D ? QStringLiteral("3-D") : QStringLiteral("2-D"))
          << (parts.isDouble ? QStringLiteral("double") : QStringLiteral("single"))
          << (parts.multiBlock ? QStringLiteral("multi-block") : QStringLiteral("single block"))
          << (parts.markers ? QStringLiteral("record markers") : QStringLiteral("no record markers"));
    return words.join(QStringLiteral(", "));
}

// Loads one solution through the memory manager and keeps it in use.
bool LoadHeld(std::unique_ptr<ISolution> solution, SHeld &held)
{
    CMemoryManager *manager = CMemoryManager::Instance();
    manager->AcquireItem(solution->GetMemoryItemId());
    const int status = manager->LoadItem(solution.get());
    held.solutions.push_back(std::move(solution));
    return status == 0;
}

void PrintValues(COrderedReport &out, const QString &name, ISolution &solution, qint64 n)
{
    if (solution.GetPrecision() == 1)
        PrintAxis(out, name, solution.GetDoubleData(), n);
    else
        PrintAxis(out, name, solution.GetFloatData(), n);
}

// Every node field of the first zone of an unstructured CGNS file (or of
// the files its layout lists).
bool InspectUnstructuredSolution(const QString &file, SStreams &streams, SHeld &held)
{
    COrderedReport &out = streams.out;
    QStringList partitions;
    QString error;
    if (!BuildCgnsPartitionList(file, &partitions, &error))
        return Fail(streams, file, error);
    CGridIO io;
    const QStringList fields = io.ReadNodeScalarNames(partitions.first());
    out << "unstructured fields: " << fields.size() << '\n';
    for (int f = 0; f < fields.size(); ++f) {
        auto solution = std::make_unique<CSolutionCGNS>();
        CSolutionCGNS &field = *solution;
        field.Init(partitions, file, 0, f);
        field.SetFieldName(fields[f]);
        // The first read loads the field.
        field.GetValue(0);
        held.solutions.push_back(std::move(solution));
        if (field.GetState() == ItemStateFailed || field.GetMemorySize() != field.GetFullSize()) {
            return Fail(streams, file, QStringLiteral("Field %1 could not be read").arg(fields[f]));
        }
        PrintAxis(out, QStringLiteral("%1 (%2 nodes)").arg(fields[f]).arg(field.GetValueCount()),
                  field.GetDoubleData(), field.GetValueCount());
    }
    return true;
}

bool InspectSolution(const QString &file, SStreams &streams, SHeld &held)
{
    COrderedReport &out = streams.out;
    g_readerMessages.clear();
    const int code = DetectSolutionFormat(file);
    out << "file: " << file << '\n';
    out << "solution format code: " << code << " (" << DescribeSolution(code) << ")\n";
    if (IsPlot3DSolutionFormat(code))
        out << "layout: " << Layout(EffectiveSolutionFileFormat(file, code)) << '\n';
    if (code == 0) {
        if (DetectGridFormat(file, false, true) == GridFormat_UnstructuredCgns)
            return InspectUnstructuredSolution(file, streams, held);
        return Fail(streams, file, QStringLiteral("Unrecognised solution file format"));
    }

    const QVector<IVector3D> dims = ReadSolutionDimensions(file);
    out << "blocks: " << dims.size() << '\n';
    if (dims.isEmpty())
        return Fail(streams, file, QStringLiteral("No block dimensions could be read"));
    SSolutionFileLayout layout;
    QStringList names;
    if (code == SolutionFormat_StructuredCgns)
        names << QStringLiteral("CoordinateX") << QStringLiteral("CoordinateY") << QStringLiteral("CoordinateZ")
              << ReadCgnsFileFieldNames(file.trimmed());
    else if (!ReadSolutionFileLayout(file, code, &layout))
        return Fail(streams, file, QStringLiteral("No block dimensions could be read"));

    const int precision = IsDoublePrecisionSolutionFormat(code) ? 1 : 0;
    for (int b = 0; b < dims.size(); ++b) {
        const IVector3D &d = dims[b];
        out << "block " << b + 1 << ": " << d.x << " x " << d.y << " x " << d.z << '\n';
        double conditions[4];
        if (IsQFileFormat(code) && ReadQFileConditions(file, b, conditions))
            out << "  conditions: mach " << Number(conditions[0]) << " alpha " << Number(conditions[1])
                << " reynolds " << Number(conditions[2]) << " time " << Number(conditions[3]) << '\n';
        const qint64 count = names.isEmpty() ? layout.VariableCount(b) : names.size();
        for (qint64 v = 0; v < count; ++v) {
            std::unique_ptr<IStructredSolution> solution;
            if (precision == 1)
                solution = std::make_unique<CSolutionDoublePrecision>(MakeSolutionFileReaderFactory());
            else
                solution = std::make_unique<CSolutionSinglePrecision>(MakeSolutionFileReaderFactory());
            solution->Init(file, b, v, d, IVector3D(1, 1, 1));
            IStructredSolution &values = *solution;
            if (!LoadHeld(std::move(solution), held)) {
                return Fail(streams, file,
                            QStringLiteral("Variable %1 of block %2 could not be read").arg(v + 1).arg(b + 1));
            }
            const QString name = names.isEmpty() ? QStringLiteral("variable %1").arg(v + 1)
                                                 : QStringLiteral("variable %1 (%2)").arg(v + 1).arg(names[int(v)]);
            PrintValues(out, name, values, d.x * d.y * d.z);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FitGlobalThreadPoolToUsableCores();
    QTextStream stdOut(stdout);
    QTextStream err(stderr);
    QStringList grids;
    QStringList solutions;
    bool asSolution = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("--solution"))
            asSolution = true;
        else if (argument == QLatin1String("--grid"))
            asSolution = false;
        else
            (asSolution ? solutions : grids).append(argument);
    }
    if (grids.isEmpty() && solutions.isEmpty()) {
        err << "usage: vorna-gridinfo [--grid] FILE... [--solution FILE...]\n";
        return 2;
    }
    qInstallMessageHandler(CollectMessages);
    SHeld held;
    SStreams streams{{}, stdOut, err};
    bool ok = true;
    for (const QString &file : grids)
        ok = Inspect(file, streams, held) && ok;
    for (const QString &file : solutions)
        ok = InspectSolution(file, streams, held) && ok;
    streams.out.Flush(stdOut);
    for (const std::unique_ptr<ISolution> &solution : held.solutions)
        CMemoryManager::Instance()->ReleaseItem(solution->GetMemoryItemId());
    return ok ? 0 : 1;
}
