/*
 * Turns a FieldView restart record into the JSON display document and, as a separate step, gives
 * index-space seeds physical coordinates. BuildFieldViewDisplayDocument collects the parts from
 * builders that only read the record; planes, block surfaces and rakes share
 * BuildFieldViewDrawableJson for their look. ResolveSeedCoordinates changes the record and reads
 * the grid file, so it has to run before the document is built: BuildStreamlines takes only seeds
 * already marked as physical. Grid numbers come in two bases here, zero-based for surfaces and
 * one-based for seeds.
 */
#include "modules/plot3d/restart/fieldviewdocument.h"

#include "core/debuglog.h"
#include "core/usercustomsettings.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"

#include <QFileInfo>
#include <QMap>
#include <QMatrix4x4>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{

constexpr double kPi = 3.141592653589793;

// The program's display types: 0 outline, 1 wireframe, 2 shaded, 4 contour,
// 5 nodes. FieldView types outside 1-8 show shaded.
struct SDisplayTypeMapping
{
    int displayType = 2;
    bool shaded = true;
    bool contours = false;
    bool nodes = false;
};

SDisplayTypeMapping MapDisplayType(int fieldViewType)
{
    // The braces follow the member order displayType, shaded, contours, nodes. Type 8 gives {2,
    // true, false, true}, shaded with its nodes on top, while types 1 to 3 reach the default and
    // show plain shaded.
    switch (fieldViewType) {
    case 4:
        return {1, false, false, false};
    case 5:
        return {4, false, true, false};
    case 6:
        return {0, false, false, false};
    case 7:
        return {5, false, false, true};
    case 8:
        return {2, true, false, true};
    default:
        return {};
    }
}

QJsonArray IntArray(int a, int b, int c)
{
    return QJsonArray{a, b, c};
}

// -1 in a range stands for the whole range: its first or last index.
int RangeStart(int value)
{
    // Index ranges are one-based, so the whole range starts at 1.
    return value == -1 ? 1 : value;
}

int RangeEnd(int value)
{
    // The block's size is not known to this builder, so a large fixed index stands in for the last
    // one.
    return value == -1 ? 9999 : value;
}

QJsonObject BuildMirrorObject(const SFieldViewRestart &restart)
{
    // Only mode 2 mirrors. The axis is zero-based because the reader has already subtracted one:
    // axis 1 in the file arrives as 0 and sets mirrorX. Another mode, or an axis outside 0 to 2,
    // leaves the three flags false.
    const bool mirrored = restart.datasetDupMode == 2;
    QJsonObject mirror;
    mirror.insert(QStringLiteral("mirrorX"), mirrored && restart.datasetDupMirrorAxis == 0);
    mirror.insert(QStringLiteral("mirrorY"), mirrored && restart.datasetDupMirrorAxis == 1);
    mirror.insert(QStringLiteral("mirrorZ"), mirrored && restart.datasetDupMirrorAxis == 2);
    mirror.insert(QStringLiteral("offsetX"), 0.0);
    mirror.insert(QStringLiteral("offsetY"), 0.0);
    mirror.insert(QStringLiteral("offsetZ"), 0.0);
    return mirror;
}

QJsonArray BuildCoordinateSurfaces(const SFieldViewRestart &restart)
{
    QJsonArray surfaces;
    for (const SFieldViewCoordSurface &surface : restart.coordSurfaces) {
        // This choice must agree with SFieldViewCoordSurface::Normal(). Axis 6 with zcur 2.5 gives
        // normal (0, 0, 1) and value 2.5; an axis other than 4, 5 or 6 gets the y normal and value
        // 0.
        double value = 0.0;
        if (surface.activeAxis == 4)
            value = surface.xcur;
        else if (surface.activeAxis == 5)
            value = surface.ycur;
        else if (surface.activeAxis == 6)
            value = surface.zcur;
        QJsonObject selectable;
        selectable.insert(QStringLiteral("planeNormal"), surface.Normal());
        selectable.insert(QStringLiteral("planeValue"), value);
        selectable.insert(QStringLiteral("drawables"),
                          QJsonArray{BuildFieldViewDrawableJson(restart, surface.display)});
        selectable.insert(QStringLiteral("subjects"), QJsonArray());
        surfaces.append(QJsonObject{{QStringLiteral("selectable"), selectable}});
    }
    return surfaces;
}

QJsonArray BuildMeshBlocks(const SFieldViewRestart &restart, const QStringList &blockNames)
{
    QMap<int, QJsonArray> surfacesOfGrid;
    for (const SFieldViewSurface &surface : restart.surfaces) {
        // A plane outside 1 to 3 names no constant direction, so the surface is left out of the
        // document.
        if (surface.directionPlane < 1 || surface.directionPlane > 3)
            continue;
        QJsonObject object;
        // The record counts directions from 1 and the document from 0: plane 3 is written as 2.
        object.insert(QStringLiteral("constantDirection"), surface.directionPlane - 1);
        object.insert(QStringLiteral("constantValue"), IntArray(surface.currI, surface.currJ, surface.currK));
        object.insert(QStringLiteral("ijkMin"), IntArray(RangeStart(surface.minI), RangeStart(surface.minJ),
                                                         RangeStart(surface.minK)));
        object.insert(QStringLiteral("ijkMax"),
                      IntArray(RangeEnd(surface.maxI), RangeEnd(surface.maxJ), RangeEnd(surface.maxK)));
        object.insert(QStringLiteral("drawables"), QJsonArray{BuildFieldViewDrawableJson(restart, surface.display)});
        // Surfaces are gathered per grid first because the document holds one entry per block. A
        // negative grid is filed under grid 0. QMap iterates by ascending key, so the blocks come
        // out in grid order whatever the order of the surfaces.
        surfacesOfGrid[std::max(surface.grid, 0)].append(object);
    }
    QJsonArray blocks;
    for (auto it = surfacesOfGrid.constBegin(); it != surfacesOfGrid.constEnd(); ++it) {
        const int grid = it.key();
        // With two block names, grid 1 takes the second name and grid 2 becomes "Grid3".
        const QString name = grid < blockNames.size() ? blockNames.at(grid) : QStringLiteral("Grid%1").arg(grid + 1);
        QJsonObject block;
        block.insert(QStringLiteral("blockName"), name);
        block.insert(QStringLiteral("disp"), QJsonObject{{QStringLiteral("surfaces"), it.value()}});
        blocks.append(block);
    }
    return blocks;
}

QJsonArray BuildStreamlines(const SFieldViewRestart &restart)
{
    QJsonArray streamlines;
    for (const SFieldViewRake &rake : restart.rakes) {
        QJsonArray points;
        for (const SFieldViewSeed &seed : rake.seeds) {
            // Seeds still in index space would be read as physical positions, so they are left
            // out.
            if (seed.isXyz)
                points.append(QJsonArray{seed.coords.x, seed.coords.y, seed.coords.z});
        }
        // A rake without a single placed seed gets no streamline entry at all.
        if (points.isEmpty())
            continue;
        // The rake's own display supplies colour, variables and ranges; the two inserts after it
        // replace the drawing mode, so that a rake is drawn as lines whatever its display type.
        QJsonObject line = BuildFieldViewDrawableJson(restart, rake.display);
        line.insert(QStringLiteral("drawWireframe"), true);
        line.insert(QStringLiteral("drawShaded"), false);
        // The copy is taken after the line settings are in place, so seeds inherit them. What is
        // inserted from here on, the point list included, stays out of the line drawable.
        QJsonObject seeds = line;
        seeds.insert(QStringLiteral("drawNodes"), true);
        seeds.insert(QStringLiteral("nodeVisible"), true);
        seeds.insert(QStringLiteral("geometricColor"), true);
        seeds.insert(QStringLiteral("xyzList"), points);
        QJsonObject entry;
        entry.insert(QStringLiteral("streamlineDrawable"), line);
        entry.insert(QStringLiteral("seedDrawable"), seeds);
        entry.insert(QStringLiteral("showSeeds"), false);
        streamlines.append(entry);
    }
    return streamlines;
}

QJsonObject BuildViewer(const SFieldViewRestart &restart)
{
    QMatrix4x4 view;
    // The record's angle is in radians and QMatrix4x4::rotate takes degrees, so 1.5708 becomes
    // about 90. With a zero angle the view stays the identity and the axis is not looked at.
    if (restart.angle != 0.0)
        view.rotate(float(restart.angle * 180.0 / kPi), float(restart.axisX), float(restart.axisY),
                    float(restart.axisZ));
    QJsonArray matrix;
    // Written row by row through the (row, column) operator. QMatrix4x4 stores its data by
    // columns, so copying its raw array instead would transpose the matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.append(double(view(row, column)));
    // The visible height grows with the scale and shrinks with the zoom: scale 2 and zoom 4 give
    // height 1 and, at the fixed ratio of 1.6, width 1.6.
    const double height = 2.0 * restart.scale / restart.zoom;
    QJsonObject camera;
    camera.insert(QStringLiteral("viewMatrix"), matrix);
    camera.insert(QStringLiteral("viewSize"), QJsonArray{1.6 * height, height});
    // The translation is stored relative to the scale, so it is multiplied back into model units.
    camera.insert(QStringLiteral("viewCenter"),
                  QJsonArray{restart.scale * restart.translationX, restart.scale * restart.translationY});
    QJsonObject viewer;
    viewer.insert(QStringLiteral("camera"), camera);
    viewer.insert(QStringLiteral("rotationPoint"), QJsonArray{0.0, 0.0, 0.0});
    return viewer;
}

// One direction of a seed: the one-based index clamped into the block and
// split into the lower cell corner and the fraction; n is at least 2.
void PlaceOnAxis(double index, qint64 n, qint64 &lower, double &fraction)
{
    // With n = 5, index 3.25 gives s = 2.25, hence lower 2 and fraction 0.25. Indices below 1 end
    // at the first point and those above n at the last.
    const double s = std::max(0.0, std::min(index - 1.0, double(n - 1)));
    // The lower corner stops at n - 2 so that its upper neighbour still lies in the block. The
    // last point, index 5 of 5, becomes lower 3 with fraction 1 rather than lower 4, whose
    // neighbour would be past the array.
    lower = std::min(qint64(s), n - 2);
    fraction = s - double(lower);
}

// The blocks of one grid file, each read once, on first need.
class CSeedBlocks
{
public:
    CSeedBlocks(const QString &fileName, const QVector<SBlockSize> &dims, bool isDouble)
        : m_fileName(fileName), m_dims(dims), m_isDouble(isDouble)
    {
    }

    // The block of the index, null when it cannot be read.
    const CStructuredBlock *Block(qint64 index)
    {
        // A null entry counts as found, so a block that failed once is neither read nor logged
        // again.
        const auto found = m_blocks.find(index);
        if (found != m_blocks.end())
            return found->second.get();
        // The index is zero-based and must lie within m_dims, which ResolveSeedCoordinates checks
        // before it asks. The precision flag given here is the one Coordinate later uses to pick
        // the array type.
        auto block = std::make_unique<CStructuredBlock>(m_fileName, index, m_isDouble ? 1 : 0, m_dims.at(int(index)));
        CGridIO reader;
        if (reader.ReadStructuredGrid(*block) != CGridIO::Loaded) {
            CDebugLog::Instance()->Log(
                QStringLiteral("FieldView seeds: block %1 of %2 could not be read").arg(index + 1).arg(m_fileName), 0);
            block.reset();
        }
        // The map owns the block; the returned pointer is valid only as long as this object lives.
        return m_blocks.emplace(index, std::move(block)).first->second.get();
    }

private:
    QString m_fileName;
    QVector<SBlockSize> m_dims;
    bool m_isDouble;
    std::map<qint64, std::unique_ptr<CStructuredBlock>> m_blocks;
};

double Coordinate(const CStructuredBlock &block, int axis, const STrilinearPosition &p)
{
    // Only the i and j sizes are needed, as they are the strides of an array stored i fastest.
    // Precision 1 means the coordinates are held as doubles, otherwise as floats.
    const SBlockSize &dims = block.GetDimensions();
    if (block.GetPrecision() == 1)
        return TrilinearInterpolate(block.GetDoubleCoordinates(axis), dims.i, dims.j, p);
    return TrilinearInterpolate(block.GetFloatCoordinates(axis), dims.i, dims.j, p);
}

} // namespace

QJsonArray ColorToJsonArray(const QColor &color)
{
    return QJsonArray{color.redF(), color.greenF(), color.blueF(), 1.0};
}

QColor SFieldViewRestart::LookUpColor(int index) const
{
    // The grey is used only for an index without an entry. An entry that ReadColorFile stored as
    // an invalid colour is returned as it is, and ColorToJsonArray writes it as black.
    return colors.value(index, QColor(204, 204, 204, 255));
}

QJsonObject BuildFieldViewDrawableJson(const SFieldViewRestart &restart, const SFieldViewDisplay &display)
{
    const SDisplayTypeMapping type = MapDisplayType(display.displayType);
    // The display's own contour count comes first, then the one from the colour file, then 16. A
    // display count of 0 with a file count of 24 gives 24.
    int contours = 16;
    if (display.numberOfContours >= 1)
        contours = display.numberOfContours;
    else if (restart.numberOfContours > 0)
        contours = restart.numberOfContours;
    const QJsonArray color = ColorToJsonArray(restart.LookUpColor(display.color));

    QJsonObject drawable;
    drawable.insert(QStringLiteral("visible"), display.visible);
    drawable.insert(QStringLiteral("forceInvisible"), false);
    drawable.insert(QStringLiteral("nodeVisible"), false);
    drawable.insert(QStringLiteral("displayOnNodes"), true);
    // FieldView type 4 is the wireframe type, so it needs the mesh lines even when the mesh flag
    // is off.
    drawable.insert(QStringLiteral("drawWireframe"), display.showMesh || display.displayType == 4);
    drawable.insert(QStringLiteral("displayType"), type.displayType);
    drawable.insert(QStringLiteral("drawShaded"), type.shaded);
    drawable.insert(QStringLiteral("drawContours"), type.contours);
    drawable.insert(QStringLiteral("drawNodes"), type.nodes);
    drawable.insert(QStringLiteral("drawOutlines"), false);
    drawable.insert(QStringLiteral("showHoles"), false);
    drawable.insert(QStringLiteral("contourCount"), contours);
    // Without a scalar function there is nothing to colour by, so the drawable falls back to its
    // plain geometric colour.
    drawable.insert(QStringLiteral("geometricColor"), display.scalarFunction.isEmpty());
    drawable.insert(QStringLiteral("thresholdEnable"), display.thresholdOn);
    drawable.insert(QStringLiteral("thresholdRange"), QJsonArray{display.thresholdMin, display.thresholdMax});
    drawable.insert(QStringLiteral("shadeColor"), color);
    drawable.insert(QStringLiteral("lineThickness"), display.lineThickness);
    drawable.insert(QStringLiteral("wireframeColor"), color);
    // FieldView stores transparency and the document opacity: 0.3 is written as 0.7.
    drawable.insert(QStringLiteral("alphaValue"), 1.0 - display.transparency);
    drawable.insert(QStringLiteral("vectorPlane"), display.vectorDisplayType);
    drawable.insert(QStringLiteral("vectorSkip"), display.vectorSkip);
    drawable.insert(QStringLiteral("vectorHeadScale"), display.vectorHeadScale);
    drawable.insert(QStringLiteral("vectorBodyScale"), display.vectorLengthScale);
    // The colour map belongs to the whole record, while the range it is stretched over belongs to
    // the display.
    drawable.insert(QStringLiteral("colormapName"), SFieldViewRestart::ColormapName(restart.colorMapType));
    drawable.insert(QStringLiteral("colormapRange"), QJsonArray{display.scalarMin, display.scalarMax});
    drawable.insert(QStringLiteral("colormapBindToLocal"), display.useLocalScalarRange);
    drawable.insert(QStringLiteral("scalarVariable"), SFieldViewRestart::FunctionName(display.scalarFunction));
    drawable.insert(QStringLiteral("vectorVariable"), SFieldViewRestart::FunctionName(display.vectorFunction));
    drawable.insert(QStringLiteral("thresholdVariable"), SFieldViewRestart::FunctionName(display.thresholdFunction));
    drawable.insert(QStringLiteral("timeCode"), -1.0);
    return drawable;
}

QJsonObject BuildFieldViewDisplayDocument(const SFieldViewRestart &restart, double version,
                                          const QStringList &blockNames)
{
    const QJsonObject mirror = BuildMirrorObject(restart);
    QJsonObject viewportDisp;
    viewportDisp.insert(QStringLiteral("coordinateSurfaces"), BuildCoordinateSurfaces(restart));
    viewportDisp.insert(QStringLiteral("meshBlocks"), BuildMeshBlocks(restart, blockNames));
    viewportDisp.insert(QStringLiteral("streamlines"), BuildStreamlines(restart));
    viewportDisp.insert(QStringLiteral("isoSurfaces"), QJsonArray());
    viewportDisp.insert(QStringLiteral("extremePoints"), QJsonArray());

    QJsonObject document;
    document.insert(QStringLiteral("viewer"), BuildViewer(restart));
    // The settings are derived from viewportDisp, so its lists must be filled before this call.
    // The mirror object enters the document only through here.
    document.insert(QStringLiteral("userCustomSettings"), BuildUserCustomSettings(viewportDisp, mirror, QJsonObject()));
    document.insert(QStringLiteral("userCustomSettings_comment"),
                    QStringLiteral("Edit userCustomSettings above to customize display. Do not modify data below "
                                   "manually."));
    document.insert(QStringLiteral("version"), version);
    document.insert(QStringLiteral("viewportDisp"), viewportDisp);
    return document;
}

void SFieldViewRestart::ResolveSeedCoordinates()
{
    // Only the first grid file is used for placing seeds. Without one on disk they keep their
    // indices, which is no error.
    if (gridFiles.isEmpty() || gridFiles.first().isEmpty() || !QFileInfo::exists(gridFiles.first()))
        return;
    const QString fileName = gridFiles.first();
    const QVector<SBlockSize> dims = ReadGridDimensions(fileName);
    if (dims.isEmpty())
        return;
    // Seeds are placed in binary 3-D files only; in any other layout they
    // keep their indices and are left out of the document.
    const int code = DetectGridFormat(fileName, true, false);
    if (!IsBinaryPlot3DFormat(code) || !Is3DFormat(code)) {
        CDebugLog::Instance()->Log(
            QStringLiteral("FieldView seeds: %1 is not a binary 3-D grid file; seeds stay unplaced").arg(fileName), 0);
        return;
    }

    CSeedBlocks blocks(fileName, dims, IsDoublePrecisionFormat(code));
    for (SFieldViewRake &rake : rakes) {
        for (SFieldViewSeed &seed : rake.seeds) {
            // Seeds count grids from 1, so 0 and numbers past the last block are skipped. Seeds
            // that are already physical are left alone, which makes a second call harmless.
            if (seed.isXyz || seed.grid < 1 || seed.grid > dims.size())
                continue;
            // Clamping in PlaceOnAxis would turn NaN into the first index and infinity into the
            // last, and the seed would appear on the block's boundary instead of staying unplaced.
            if (!std::isfinite(seed.coords.x) || !std::isfinite(seed.coords.y) || !std::isfinite(seed.coords.z))
                continue;
            const qint64 b = seed.grid - 1;
            const SBlockSize &size = dims.at(int(b));
            // A direction of one point has no cell to interpolate in.
            if (size.i < 2 || size.j < 2 || size.k < 2)
                continue;
            // Fetched only after the checks above, so a block is not read for seeds that cannot be
            // placed in it.
            const CStructuredBlock *block = blocks.Block(b);
            if (!block)
                continue;
            STrilinearPosition p;
            PlaceOnAxis(seed.coords.x, size.i, p.i0, p.fi);
            PlaceOnAxis(seed.coords.y, size.j, p.j0, p.fj);
            PlaceOnAxis(seed.coords.z, size.k, p.k0, p.fk);
            // The position p is complete before the indices are overwritten, and the three axes
            // share it. The flag below must change together with the coordinates, since it alone
            // tells how they are to be read.
            seed.coords = DVector3D(Coordinate(*block, 0, p), Coordinate(*block, 1, p), Coordinate(*block, 2, p));
            seed.isXyz = true;
        }
    }
}
