// vorna-gridinfo FILE...: prints each grid file's format code and, per block,
// its dimensions, the number of IBLANK zeros and the coordinate minimum,
// maximum and sum; per unstructured zone (by base and zone) its points,
// cells by element type and boundaries, using the application's own grid
// readers.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <limits>

namespace {

QStringList g_readerMessages;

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

template<typename T>
void PrintAxis(QTextStream &out, const char *name, const T *values, qint64 n)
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
    out << "  " << name << ": min " << Number(lo) << " max " << Number(hi) << " sum " << Number(sum) << '\n';
}

bool Fail(QTextStream &err, const QString &file, const QString &fallback)
{
    const QString reason = g_readerMessages.isEmpty() ? fallback : g_readerMessages.join(QStringLiteral("; "));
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
// counts. Unstructured grids are read from base 1, so zones of other bases
// are listed only.
bool InspectUnstructured(const QString &file, int code, QTextStream &out, QTextStream &err)
{
    QMap<SCgnsZoneKey, QString> zones{{SCgnsZoneKey(), QString()}};
    if (code == GridFormat_UnstructuredCgns) {
        QStringList partitions;
        QString error;
        if (!BuildCgnsPartitionList(file, &partitions, &error))
            return Fail(err, file, error);
        CGridIO io;
        zones = io.GetZoneNames(partitions.first());
        if (zones.isEmpty())
            return Fail(err, file, QStringLiteral("No zones could be read"));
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
        CUnstructuredGridArrays grid(file, key.zone);
        const int status = io.ReadUnstructuredGrid(grid);
        out << ": " << grid.GetPointCount() << " points, " << grid.GetCellCount() << " cells\n";
        if (status != CGridIO::Loaded) {
            out.flush();
            return Fail(err, file, QStringLiteral("Zone %1 could not be read (status %2)").arg(key.zone).arg(status));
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
            PrintAxis(out, names[a], grid.GetDoubleCoordinates(a), grid.GetPointCount());
    }
    out.flush();
    return true;
}

bool Inspect(const QString &file, QTextStream &out, QTextStream &err)
{
    g_readerMessages.clear();
    const int code = DetectGridFormat(file, true, true);
    out << "file: " << file << '\n';
    out << "format code: " << code << " (" << Describe(code) << ")\n";
    if (IsBinaryPlot3DFormat(code))
        out << "layout: " << Layout(EffectiveGridFileFormat(file, code)) << '\n';
    out.flush();
    if (code == 0)
        return Fail(err, file, QStringLiteral("Unrecognised grid file format"));
    if (code == GridFormat_StarCDText || code == GridFormat_UnstructuredCgns)
        return InspectUnstructured(file, code, out, err);

    const QVector<SBlockSize> dims = ReadGridDimensions(file);
    out << "blocks: " << dims.size() << '\n';
    if (dims.isEmpty())
        return Fail(err, file, QStringLiteral("No block dimensions could be read"));
    if (IsTextPlot3DFormat(code)) {
        for (int b = 0; b < dims.size(); ++b)
            out << "block " << b + 1 << ": " << dims[b].i << " x " << dims[b].j << " x " << dims[b].k << '\n';
        out.flush();
        return Fail(err, file, QStringLiteral("Text PLOT3D grids are detected but not read"));
    }

    const int precision = IsDoublePrecisionFormat(code) ? 1 : 0;
    const int ndim = Is3DFormat(code) ? 3 : 2;
    CGridIO io;
    for (int b = 0; b < dims.size(); ++b) {
        CStructuredBlock grid(file, b, precision, dims[b]);
        const int status = io.ReadStructuredGrid(grid);
        out << "block " << b + 1 << ": " << dims[b].i << " x " << dims[b].j << " x " << dims[b].k << '\n';
        if (status != CGridIO::Loaded) {
            out.flush();
            return Fail(err, file, QStringLiteral("Block %1 could not be read (status %2)").arg(b + 1).arg(status));
        }
        if (HasIblankFormat(code)) {
            SIblankValues iblank;
            if (io.ReadStructuredIblank(file, b, iblank) != CGridIO::Loaded) {
                out.flush();
                return Fail(err, file, QStringLiteral("IBLANK of block %1 could not be read").arg(b + 1));
            }
            qint64 zeros = 0;
            for (qint64 n = 0; n < iblank.count; ++n)
                zeros += iblank.At(n) == 0 ? 1 : 0;
            out << "  iblank zeros: " << zeros << '\n';
        }
        static const char *names[3] = {"x", "y", "z"};
        for (int a = 0; a < ndim; ++a) {
            if (precision == 1)
                PrintAxis(out, names[a], grid.GetDoubleCoordinates(a), grid.GetPointCount());
            else
                PrintAxis(out, names[a], grid.GetFloatCoordinates(a), grid.GetPointCount());
        }
    }
    out.flush();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        err << "usage: vorna-gridinfo FILE...\n";
        return 2;
    }
    qInstallMessageHandler(CollectMessages);
    bool ok = true;
    for (const QString &file : files)
        ok = Inspect(file, out, err) && ok;
    return ok ? 0 : 1;
}
