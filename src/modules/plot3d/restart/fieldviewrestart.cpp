/*
 * Reads a FieldView restart set, a group of text files with a common base name, into one
 * SFieldViewRestart. Read finds the companions of the chosen file and passes each to its reader,
 * which walks the lines and lets a keyword table store the values in the record or in a small scan
 * state. Coordinate surfaces and rakes go through ReadBlocks, which relies on an announced count;
 * surfaces have their own two-pass reader because their grids follow from wall counts. The lists
 * are appended to and not cleared, so a record should be read once, starting empty.
 */
#include "modules/plot3d/restart/fieldviewrestart.h"

#include "core/debuglog.h"
#include "modules/plot3d/restart/restartlines.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

using namespace RestartValue;

namespace
{

// Ends a block of the coordinate surface, surface and rake files.
const QLatin1String kBlockEnd("colormap_atts_restart_version:");

// Two numbers, or nothing when the list is shorter.
void ReadPair(const QString &line, double &first, double &second)
{
    // Both targets keep their earlier values when the line is too short, so a range is never half
    // replaced. Pieces after the second are ignored, and one that is not a number becomes 0.
    const QStringList pieces = List(line);
    if (pieces.size() < 2)
        return;
    first = pieces[0].toDouble();
    second = pieces[1].toDouble();
}

// A data file that is not a regular file is looked for under its own name in
// the set's directory. An empty name, or one naming a directory, is never
// taken; a name found nowhere stays as written.
void ResolveDataFiles(QStringList &files, const QString &directory)
{
    for (QString &file : files) {
        // A relative name is tested against the process's working directory first, as QFileInfo
        // does, and only then looked for beside the restart files.
        if (QFileInfo(file).isFile())
            continue;
        // Both separators count, because the set may have been written on another platform:
        // "C:\run\grid.x" leaves "grid.x". Without a separator the result is -1 and the whole name
        // is kept.
        const int separator = qMax(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
        const QString name = file.mid(separator + 1);
        if (name.isEmpty())
            continue;
        const QString candidate = directory + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isFile())
            file = candidate;
    }
}

// Applies the table to every line of the file; false when it does not open.
template <typename Target, size_t N>
bool ReadEveryLine(const QString &path, const SRestartKeyword<Target> (&table)[N], Target &target)
{
    // Lines are applied in file order to the same target, so for a plain value the last line with
    // its keyword wins.
    CRestartLines lines(path);
    if (!lines.Open())
        return false;
    QString line;
    while (lines.Next(line))
        ApplyFirstMatch(table, line, target);
    return true;
}

// ---- ".dat"

struct SDataScan
{
    // The data type is state carried between lines: a type line decides where the file names after
    // it go. It starts at 0, so a name that comes before any type line is dropped.
    SFieldViewRestart &restart;
    int dataType = 0;
};

// Type 1 collects grid files and type 2 solution files; names under another type are ignored. The
// mirror axis is turned from one-based to zero-based, so 1 becomes 0 for x. The subtraction is
// done in 64 bits because the smallest int minus one would overflow.
const SRestartKeyword<SDataScan> kDataKeywords[] = {
    {"data_type:", [](SDataScan &s, const QString &l) { s.dataType = Number(l); }},
    {"filename:",
     [](SDataScan &s, const QString &l) {
         if (s.dataType == 1)
             s.restart.gridFiles.append(Text(l));
         else if (s.dataType == 2)
             s.restart.qFiles.append(Text(l));
     }},
    {"num_grids:", [](SDataScan &s, const QString &l) { s.restart.numGrids = Number(l); }},
    {"dataset_dup_mode:", [](SDataScan &s, const QString &l) { s.restart.datasetDupMode = Number(l); }},
    {"dataset_dup_mirror_axis:",
     [](SDataScan &s, const QString &l) { s.restart.datasetDupMirrorAxis = int(qint64(Number(l)) - 1); }},
};

// ---- ".map"

const SRestartKeyword<SFieldViewRestart> kColorKeywords[] = {
    {"geom_color:", [](SFieldViewRestart &r, const QString &l) { r.geomColor = Number(l); }},
    {"back_color:", [](SFieldViewRestart &r, const QString &l) { r.backColor = Number(l); }},
    {"color_map_type:", [](SFieldViewRestart &r, const QString &l) { r.colorMapType = Number(l); }},
    {"number_of_contours:", [](SFieldViewRestart &r, const QString &l) { r.numberOfContours = Number(l); }},
};

// ---- ".gvc" / ".vct"

const SRestartKeyword<SFieldViewRestart> kViewKeywords[] = {
    {"zoom:", [](SFieldViewRestart &r, const QString &l) { r.zoom = Real(l); }},
    {"angle_axis:",
     [](SFieldViewRestart &r, const QString &l) {
         // The angle comes first, in radians, followed by the axis. A line with fewer than four
         // pieces changes nothing, so angle and axis always come from the same line.
         const QStringList pieces = List(l);
         if (pieces.size() < 4)
             return;
         r.angle = pieces[0].toDouble();
         r.axisX = pieces[1].toDouble();
         r.axisY = pieces[2].toDouble();
         r.axisZ = pieces[3].toDouble();
     }},
    {"translation:",
     [](SFieldViewRestart &r, const QString &l) {
         // As with the rotation, a short line leaves the earlier translation whole.
         const QStringList pieces = List(l);
         if (pieces.size() < 3)
             return;
         r.translationX = pieces[0].toDouble();
         r.translationY = pieces[1].toDouble();
         r.translationZ = pieces[2].toDouble();
     }},
    {"scale:", [](SFieldViewRestart &r, const QString &l) { r.scale = Real(l); }},
    {"perspective:", [](SFieldViewRestart &r, const QString &l) { r.perspective = Flag(l); }},
    {"perspective_angle:", [](SFieldViewRestart &r, const QString &l) { r.perspectiveAngle = Real(l); }},
};

// ---- ".crd"

const SRestartKeyword<SFieldViewCoordSurface> kCoordSurfaceKeywords[] = {
    {"active_axis:", [](SFieldViewCoordSurface &c, const QString &l) { c.activeAxis = Number(l); }},
    {"xcur:", [](SFieldViewCoordSurface &c, const QString &l) { c.xcur = Real(l); }},
    {"ycur:", [](SFieldViewCoordSurface &c, const QString &l) { c.ycur = Real(l); }},
    {"zcur:", [](SFieldViewCoordSurface &c, const QString &l) { c.zcur = Real(l); }},
    {"scalar_fn:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.scalarFunction = Function(l); }},
    {"scalar_minmax:",
     [](SFieldViewCoordSurface &c, const QString &l) { ReadPair(l, c.display.scalarMin, c.display.scalarMax); }},
    {"thresh_fn:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.thresholdFunction = Function(l); }},
    {"thresh_minmax:",
     [](SFieldViewCoordSurface &c, const QString &l) { ReadPair(l, c.display.thresholdMin, c.display.thresholdMax); }},
    {"thresh_flag:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.thresholdOn = Flag(l); }},
    {"vector_fn:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.vectorFunction = Function(l); }},
    {"visible_flag:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.visible = Flag(l); }},
    {"display_type:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.displayType = Number(l); }},
    {"color:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.color = Number(l); }},
    {"transparency:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.transparency = Real(l); }},
    {"show_mesh_flag:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.showMesh = Flag(l); }},
    {"line_type:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.lineThickness = Real(l); }},
    {"vector_skip:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.vectorSkip = Number(l); }},
    {"vec_length_scale:",
     [](SFieldViewCoordSurface &c, const QString &l) { c.display.vectorLengthScale = Real(l); }},
    {"vec_head_scale:", [](SFieldViewCoordSurface &c, const QString &l) { c.display.vectorHeadScale = Real(l); }},
    {"number_of_contours:",
     [](SFieldViewCoordSurface &c, const QString &l) { c.display.numberOfContours = Number(l); }},
};

// ---- ".stl"

// A seed line's pieces: grid, then three coordinates; "*" in place of the
// grid stands for no seed.
bool SeedFromLine(const QString &line, bool isXyz, SFieldViewSeed &seed)
{
    // Pieces 2, 5, 1, 3 give grid 2 and coordinates (5, 1, 3). The seed is untouched when the line
    // is refused. A grid that is not a number becomes 0, which ResolveSeedCoordinates skips for
    // index seeds.
    const QStringList pieces = List(line);
    if (pieces.size() < 4 || pieces[0] == QLatin1String("*"))
        return false;
    seed.grid = pieces[0].toInt();
    seed.coords = DVector3D(pieces[1].toDouble(), pieces[2].toDouble(), pieces[3].toDouble());
    seed.isXyz = isXyz;
    return true;
}

// A rake fills the same display structure as the surfaces do, but from its own keywords. Seeds are
// stored one by one as their lines appear; the announced number of seeds is not used, so a wrong
// one does no harm.
const SRestartKeyword<SFieldViewRake> kRakeKeywords[] = {
    {"num_seeds:", nullptr},
    {"seed_ijk:",
     [](SFieldViewRake &r, const QString &l) {
         // Index coordinates are kept as they are and marked as not physical;
         // ResolveSeedCoordinates can convert them later from the grid file.
         SFieldViewSeed seed;
         if (SeedFromLine(l, false, seed))
             r.seeds.append(seed);
     }},
    {"seed_xyz:",
     [](SFieldViewRake &r, const QString &l) {
         SFieldViewSeed seed;
         // Physical coordinates restate the last seed of the list, so they replace it instead of
         // adding a second one. The seed then needs no grid file. If this line is refused, the
         // index form stays; if there is no seed yet, the line is dropped.
         if (!r.seeds.isEmpty() && SeedFromLine(l, true, seed))
             r.seeds.last() = seed;
     }},
    {"integration_direction:", [](SFieldViewRake &r, const QString &l) { r.integrationDirection = Number(l); }},
    {"color:", [](SFieldViewRake &r, const QString &l) { r.display.color = Number(l); }},
    {"visibility:", [](SFieldViewRake &r, const QString &l) { r.display.visible = Flag(l); }},
    {"line_thickness:", [](SFieldViewRake &r, const QString &l) { r.display.lineThickness = Real(l); }},
    {"transparency:", [](SFieldViewRake &r, const QString &l) { r.display.transparency = Real(l); }},
    {"scalar_fn:", [](SFieldViewRake &r, const QString &l) { r.display.scalarFunction = Function(l); }},
    {"scalar_min_max:",
     [](SFieldViewRake &r, const QString &l) { ReadPair(l, r.display.scalarMin, r.display.scalarMax); }},
    {"vector_fn:", [](SFieldViewRake &r, const QString &l) { r.display.vectorFunction = Function(l); }},
    {"number_of_contours:", [](SFieldViewRake &r, const QString &l) { r.display.numberOfContours = Number(l); }},
};

// Reads the blocks of a coordinate surface or rake file: the count follows
// countKeyword, each block runs to a block end or the end of the file. Up to
// MaxAnnouncedBlocks the list gets exactly that many entries; a larger count
// is not trusted, so that a damaged file cannot make it allocate without
// bound, and only the blocks the file holds are read. False when the file
// does not open.
template <typename Block, size_t N>
bool ReadBlocks(const QString &path, QLatin1String countKeyword, const SRestartKeyword<Block> (&table)[N],
                QList<Block> &blocks)
{
    CRestartLines lines(path);
    if (!lines.Open())
        return false;
    QString line;
    int count = 0;
    bool found = false;
    // Everything before the count line is skipped, and the search stops at the first one. Reading
    // goes on from there, so the blocks must follow the count in the file.
    while (!found && lines.Next(line)) {
        if (line.startsWith(countKeyword)) {
            count = Number(line);
            found = true;
        }
    }
    // A missing, zero or negative count means no blocks and is not a failure; false is kept for a
    // file that does not open.
    if (count < 1)
        return true;
    const bool trusted = count <= SFieldViewRestart::MaxAnnouncedBlocks;
    if (!trusted)
        CDebugLog::Instance()->Log(
            QStringLiteral("%1 announces %2 blocks, more than %3: only the blocks it holds are read")
                .arg(path, QString::number(count), QString::number(SFieldViewRestart::MaxAnnouncedBlocks)),
            0);
    // With a trusted count of 3 and only two blocks in the file, the third pass finds no line and
    // appends a block of default values, which keeps the list as long as announced.
    for (int n = 0; n < count; ++n) {
        if (!trusted && lines.AtEnd())
            break;
        // A new block for each pass keeps values of one block from showing up in the next when a
        // keyword is missing there.
        Block block;
        while (lines.Next(line)) {
            if (line.isEmpty())
                continue;
            // The end line is consumed here and not passed to the table, so the next block starts
            // on the line after it.
            if (line.startsWith(kBlockEnd))
                break;
            ApplyFirstMatch(table, line, block);
        }
        blocks.append(block);
    }
    return true;
}

// ---- ".cmp"

// The grid of each wall, walked along with the surfaces: grid g owns the
// next count(g) walls; a count below 1 owns none. The counts come from the
// file, so they are walked with a cursor and never expanded into a list.
class CWallGrids
{
public:
    explicit CWallGrids(QVector<int> wallsPerGrid) : m_wallsPerGrid(std::move(wallsPerGrid))
    {
        // Skips leading grids without walls, so that counts of 0 and 2 start at grid 1. After each
        // Advance, m_grid either has a wall left or is past the last grid.
        Advance();
    }

    // The grid of the next wall; 0 once the walls are used up.
    int Next()
    {
        // Also the case of a file without wall counts: its surfaces all go to grid 0.
        if (m_grid >= m_wallsPerGrid.size())
            return 0;
        // The grid is saved before the cursor moves on. Counts of 2, 0 and 1 yield 0, 0, 2 and
        // from then on 0.
        const int grid = m_grid;
        ++m_wall;
        Advance();
        return grid;
    }

private:
    // Moves past the grids whose walls are all taken.
    void Advance()
    {
        // It is a loop because several grids in a row may own no walls. The wall counter restarts
        // with each grid.
        while (m_grid < m_wallsPerGrid.size() && m_wall >= qMax(0, m_wallsPerGrid[m_grid])) {
            ++m_grid;
            m_wall = 0;
        }
    }

    QVector<int> m_wallsPerGrid;
    int m_grid = 0;
    qint64 m_wall = 0; // walls of m_grid already taken
};

// The state of one walk through the surface file: the surface being filled, the direction its
// index lines belong to, and the wall cursor, which outlives the single surface. It refers to the
// restart record and must not outlive it.
struct SSurfaceScan
{
    SSurfaceScan(SFieldViewRestart &r, QVector<int> wallsPerGrid) : restart(r), wallGrids(std::move(wallsPerGrid)) {}

    SFieldViewRestart &restart;
    CWallGrids wallGrids;
    SFieldViewSurface surface;
    int direction = 0;

    void Close()
    {
        // One wall is taken for each closed surface, whatever it holds. Surfaces that the document
        // later leaves out must still pass through here, or those after them would be given the
        // wrong grid. The reset comes after the append, so the next surface starts from defaults
        // at direction 0.
        surface.grid = wallGrids.Next();
        restart.surfaces.append(surface);
        surface = SFieldViewSurface();
        direction = 0;
    }
};

// "*" stands for the whole range.
int RangeEnd(const QString &line)
{
    // The -1 is turned into a real index only when the document is built: 1 for a minimum, 9999
    // for a maximum. Text that is not a number becomes 0.
    const QString value = LastPiece(line);
    return value == QLatin1String("*") ? -1 : value.toInt();
}

// The field of the current direction; none from the fourth on.
int *DirectionField(int direction, int &i, int &j, int &k)
{
    // The index lines do not name their direction, so it follows from the number of "curr:" lines
    // seen in this surface: none yet means i, one means j, two means k. The null for later ones
    // makes the callers ignore surplus lines.
    switch (direction) {
    case 0:
        return &i;
    case 1:
        return &j;
    case 2:
        return &k;
    default:
        return nullptr;
    }
}

// The block end line is the one entry that finishes a surface instead of setting a value. Entries
// without a handler store nothing; the start and end grid are among them, because the grid of a
// surface comes from the wall counts in SSurfaceScan::Close.
const SRestartKeyword<SSurfaceScan> kSurfaceKeywords[] = {
    {"colormap_atts_restart_version:", [](SSurfaceScan &s, const QString &) { s.Close(); }},
    {"dataset:", nullptr},
    {"start_grid:", nullptr},
    {"end_grid:", nullptr},
    {"color_map_type:", nullptr},
    {"color_invert:", nullptr},
    {"contour_filled:", nullptr},
    {"color_log_scale:", nullptr},
    {"number_of_contours:", [](SSurfaceScan &s, const QString &l) { s.surface.display.numberOfContours = Number(l); }},
    {"legend_", nullptr},
    {"contour_", nullptr},
    {"spectrum_", nullptr},
    {"contours:", nullptr},
    {"use_local_scalar_minmax:",
     [](SSurfaceScan &s, const QString &l) { s.surface.display.useLocalScalarRange = Flag(l); }},
    {"vector_display_type:",
     [](SSurfaceScan &s, const QString &l) { s.surface.display.vectorDisplayType = Number(l); }},
    {"surface_type:", nullptr},
    {"vector_type:", nullptr},
    {"vector_head_type:", nullptr},
    {"vector_head_scaling:", nullptr},
    {"vector_skip_value:", nullptr},
    {"local_scalar_min_max:", nullptr},
    {"vector_u_min_max:", nullptr},
    {"vector_v_min_max:", nullptr},
    {"vector_w_min_max:", nullptr},
    {"min:",
     [](SSurfaceScan &s, const QString &l) {
         // Belongs to the direction that is still open, so "min:" and "max:" have to come before
         // the "curr:" line of the same direction.
         if (int *field = DirectionField(s.direction, s.surface.minI, s.surface.minJ, s.surface.minK))
             *field = RangeEnd(l);
     }},
    {"max:",
     [](SSurfaceScan &s, const QString &l) {
         if (int *field = DirectionField(s.direction, s.surface.maxI, s.surface.maxJ, s.surface.maxK))
             *field = RangeEnd(l);
     }},
    {"inc:", nullptr},
    {"curr:",
     [](SSurfaceScan &s, const QString &l) {
         // Stores the index first and then moves to the next direction. In the other order the i
         // index would end up in j.
         if (int *field = DirectionField(s.direction, s.surface.currI, s.surface.currJ, s.surface.currK))
             *field = Number(l);
         // Saturates: a damaged file may hold more "curr:" lines than an int counts.
         if (s.direction < 3)
             ++s.direction;
     }},
    {"direction_plane:", [](SSurfaceScan &s, const QString &l) { s.surface.directionPlane = Number(l); }},
    {"display_type:", [](SSurfaceScan &s, const QString &l) { s.surface.display.displayType = Number(l); }},
    {"color:", [](SSurfaceScan &s, const QString &l) { s.surface.display.color = Number(l); }},
    {"visibility:", [](SSurfaceScan &s, const QString &l) { s.surface.display.visible = Flag(l); }},
    {"line_thickness:", [](SSurfaceScan &s, const QString &l) { s.surface.display.lineThickness = Real(l); }},
    {"transparency:", [](SSurfaceScan &s, const QString &l) { s.surface.display.transparency = Real(l); }},
    {"thresh_switch:", [](SSurfaceScan &s, const QString &l) { s.surface.display.thresholdOn = Flag(l); }},
    {"scalar_funct:", [](SSurfaceScan &s, const QString &l) { s.surface.display.scalarFunction = Function(l); }},
    {"vector_funct:", [](SSurfaceScan &s, const QString &l) { s.surface.display.vectorFunction = Function(l); }},
    {"thresh_funct:",
     [](SSurfaceScan &s, const QString &l) { s.surface.display.thresholdFunction = Function(l); }},
    {"scalar_min_max:",
     [](SSurfaceScan &s, const QString &l) {
         ReadPair(l, s.surface.display.scalarMin, s.surface.display.scalarMax);
     }},
    {"thresh_min_max:",
     [](SSurfaceScan &s, const QString &l) {
         ReadPair(l, s.surface.display.thresholdMin, s.surface.display.thresholdMax);
     }},
    {"show_mesh:", [](SSurfaceScan &s, const QString &l) { s.surface.display.showMesh = Flag(l); }},
    {"vector_skip:", [](SSurfaceScan &s, const QString &l) { s.surface.display.vectorSkip = Number(l); }},
    {"vector_len_scale:",
     [](SSurfaceScan &s, const QString &l) { s.surface.display.vectorLengthScale = Real(l); }},
    {"vector_head_scale:",
     [](SSurfaceScan &s, const QString &l) { s.surface.display.vectorHeadScale = Real(l); }},
};

} // namespace

QJsonArray SFieldViewCoordSurface::Normal() const
{
    // Axis 4 is x and 6 is z; 5 and any unknown value fall through to y. BuildCoordinateSurfaces
    // picks the matching position by the same codes, so the two must be changed together.
    if (activeAxis == 4)
        return QJsonArray{1.0, 0.0, 0.0};
    if (activeAxis == 6)
        return QJsonArray{0.0, 0.0, 1.0};
    return QJsonArray{0.0, 1.0, 0.0};
}

bool SFieldViewRestart::IsRestartFile(const QString &path)
{
    CRestartLines lines(path);
    if (!lines.Open())
        return false;
    // The two keywords may come in either order and on lines apart, so each is remembered until
    // the other turns up. One of them alone is not enough.
    bool version = false;
    bool dataType = false;
    QString line;
    // The limit keeps the test cheap on large files of other kinds; at most 100 lines are read.
    for (int n = 0; n < 100 && lines.Next(line); ++n) {
        version = version || line.startsWith(QLatin1String("data_file_restart_version:"));
        dataType = dataType || line.startsWith(QLatin1String("data_type:"));
        if (version && dataType)
            return true;
    }
    return false;
}

bool SFieldViewRestart::Read(const QString &path)
{
    // Any file of the set may be chosen, as only its directory and base name matter. Just the last
    // extension is cut off: "wing.v2.dat" leads to "wing.v2.map" and so on.
    const QFileInfo chosen(path);
    directory = chosen.absolutePath();
    const QString base = directory + QLatin1Char('/') + chosen.completeBaseName();
    const auto exists = [&base](const char *extension) { return QFileInfo::exists(base + QLatin1String(extension)); };

    // Files that are absent are skipped and the results of the single readers are not looked at,
    // so true does not mean that anything was read. An incomplete set leaves the defaults in the
    // record.
    if (exists(".dat"))
        ReadDataFile(base + QLatin1String(".dat"));
    // Has to follow the data file, which fills both lists.
    ResolveDataFiles(gridFiles, directory);
    ResolveDataFiles(qFiles, directory);
    if (exists(".map"))
        ReadColorFile(base + QLatin1String(".map"));
    // The two extensions hold the same keywords. Only one of them is read, and ".gvc" wins when
    // both exist.
    if (exists(".gvc"))
        ReadViewFile(base + QLatin1String(".gvc"));
    else if (exists(".vct"))
        ReadViewFile(base + QLatin1String(".vct"));
    if (exists(".crd"))
        ReadCoordSurfaceFile(base + QLatin1String(".crd"));
    if (exists(".cmp"))
        ReadSurfaceFile(base + QLatin1String(".cmp"));
    if (exists(".stl"))
        ReadRakeFile(base + QLatin1String(".stl"));
    return true;
}

bool SFieldViewRestart::ReadDataFile(const QString &path)
{
    // The scan writes through a reference to this record, so nothing has to be copied back
    // afterwards.
    SDataScan scan{*this};
    return ReadEveryLine(path, kDataKeywords, scan);
}

bool SFieldViewRestart::ReadColorFile(const QString &path)
{
    CRestartLines lines(path);
    if (!lines.Open())
        return false;
    // The colour needs white space after the colon; text after it is allowed.
    static const QRegularExpression colorLine(QStringLiteral("^(\\d+):\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)"));
    QString line;
    while (lines.Next(line)) {
        if (line.isEmpty())
            continue;
        // The line "7: 255 128 0" defines colour 7 as orange. Lines of any other form, such as the
        // colour map type, go to the keyword table.
        const QRegularExpressionMatch match = colorLine.match(line);
        if (!match.hasMatch()) {
            ApplyFirstMatch(kColorKeywords, line, *this);
            continue;
        }
        const int red = match.capturedRef(2).toInt();
        const int green = match.capturedRef(3).toInt();
        const int blue = match.capturedRef(4).toInt();
        // A component beyond 0..255 leaves the colour invalid, as QColor
        // would, without its warning for every such line.
        const auto inRange = [](int c) { return c >= 0 && c <= 255; };
        // A later line for the same index replaces the earlier one. An invalid colour is still
        // stored, so the index counts as defined and LookUpColor does not return its grey for it.
        colors[match.capturedRef(1).toInt()] =
            inRange(red) && inRange(green) && inRange(blue) ? QColor(red, green, blue, 255) : QColor();
    }
    return true;
}

bool SFieldViewRestart::ReadViewFile(const QString &path)
{
    return ReadEveryLine(path, kViewKeywords, *this);
}

bool SFieldViewRestart::ReadCoordSurfaceFile(const QString &path)
{
    return ReadBlocks(path, QLatin1String("number_of_surfaces:"), kCoordSurfaceKeywords, coordSurfaces);
}

bool SFieldViewRestart::ReadSurfaceFile(const QString &path)
{
    CRestartLines lines(path);
    if (!lines.Open())
        return false;
    // The lines are kept because the file is walked twice: the cursor needs every wall count
    // before the first surface is closed, wherever in the file the counts stand.
    QStringList all;
    QString line;
    while (lines.Next(line))
        all.append(line);

    QVector<int> wallsPerGrid;
    int start = -1;
    for (int n = 0; n < all.size(); ++n) {
        const QString &text = all[n];
        if (text.startsWith(QLatin1String("num_of_walls_per_grid:")))
            wallsPerGrid.append(Number(text));
        // Only the first such line marks the start. Header lines before it must not reach the
        // table, since a keyword they share with the surfaces would set a value in the first one.
        if (start < 0
            && (text.startsWith(kBlockEnd) || text.startsWith(QLatin1String("dataset:"))
                || text.startsWith(QLatin1String("min:"))))
            start = n;
    }
    // Without any surface line the walk is skipped; otherwise the final Close would append an
    // empty surface.
    if (start < 0)
        return true;

    SSurfaceScan scan(*this, std::move(wallsPerGrid));
    for (int n = start; n < all.size(); ++n) {
        if (!all[n].isEmpty())
            ApplyFirstMatch(kSurfaceKeywords, all[n], scan);
    }
    // The surface still being filled has no block end line after it, so it would be lost without
    // this call.
    scan.Close();
    return true;
}

bool SFieldViewRestart::ReadRakeFile(const QString &path)
{
    return ReadBlocks(path, QLatin1String("num_rakes:"), kRakeKeywords, rakes);
}

void SFieldViewRestart::SetGridFile(const QString &path)
{
    // Only the first entry is replaced and further grid files stay. ResolveSeedCoordinates reads
    // just that entry, so a new path has to be set before it runs.
    if (gridFiles.isEmpty())
        gridFiles.append(path);
    else
        gridFiles[0] = path;
}
