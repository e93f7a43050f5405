// The multi-line drawable's preparation and drawing: the picking points and
// bounds of its lines, the value of each point from the zone it lies in,
// and the frame: lists, highlighted lines and the animation.

#include "drawables/linedrawables.h"

#include "drawables/drawableuniforms.h"
#include "drawables/pointgeometry.h"

#include "core/item.h"
#include "core/services/memoryitem.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "grid/unstructuredgrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

#include <algorithm>
#include <cfloat>

namespace
{
const IVector3D kLineWholeBlockFirst(1, 1, 1);
const IVector3D kLineWholeBlockLast(32000, 32000, 32000);
constexpr int kLineUnstructuredGridType = 2;
constexpr GLenum kDrawableLineSmooth = 0x0B20;
constexpr GLenum kDrawableLineSmoothHint = 0x0C52;
constexpr GLenum kDrawableNicest = 0x1102;
constexpr float kDrawableLit = 2.0f;
constexpr float kDrawableUnlit = 0.0f;
constexpr double kHighlightMinimumWidth = 5.0;

// The mean of the solution at the nodes of an unstructured cell; 0.0 for a
// cell without nodes.
double UnstructuredCellValue(IGrid &grid, ISolution &solution, qint64 cell)
{
    auto *unstructured = dynamic_cast<CUnstructuredGrid *>(&grid);
    // A view over a zone answers through the zone it stands for.
    if (!unstructured && grid.GetBaseGrid() != &grid)
        unstructured = dynamic_cast<CUnstructuredGrid *>(grid.GetBaseGrid());
    // The caller treats this 0.0 as a real value, so it takes part in the value range.
    if (!unstructured)
        return 0.0;
    // The call hands over an array that is freed here after the sum. If it leaves the pointer
    // null, the delete[] does nothing.
    qint64 *nodes = nullptr;
    qint64 count = 0;
    unstructured->GetCellNodes(cell, &nodes, &count);
    double sum = 0.0;
    for (qint64 i = 0; i < count; ++i)
        sum += solution.GetValue(nodes[i]);
    delete[] nodes;
    // Four nodes holding 1, 2, 3 and 6 give 3.
    return count > 0 ? sum / double(count) : 0.0;
}

// What the value build holds for the run of points in one item; the grid
// goes back when the item changes, the solutions when the build ends.
class CItemLookup
{
public:
    CItemLookup(qint64 simulationId, qint64 variableId, double timeCode)
        : m_simulationId(simulationId), m_variableId(variableId), m_timeCode(timeCode)
    {
    }
    ~CItemLookup()
    {
        ReleaseGrid();
        DisposeAll(m_solutions);
    }
    // A copy would hold the same grid and solutions and release them a second time.
    CItemLookup(const CItemLookup &) = delete;
    CItemLookup &operator=(const CItemLookup &) = delete;

    // Must be called before ValueAt for each point. Consecutive points in one item reuse what is
    // held, so the cost follows the number of item changes rather than the number of points. The
    // held id starts at -1, so entering item -1 first fetches nothing and its points get no value.
    void Enter(qint64 itemId)
    {
        if (itemId == m_itemId)
            return;
        m_itemId = itemId;
        ReleaseGrid();
        m_solution = CSolutionManager::Instance()->GetSolution(m_variableId, m_simulationId, itemId, m_timeCode,
                                                               kLineWholeBlockFirst, kLineWholeBlockLast);
        // Kept until the destructor even after the item changes, with one entry for each
        // successful fetch.
        if (m_solution)
            m_solutions.append(m_solution);
        m_grid = CGridManager::Instance()->GetGrid(m_simulationId, itemId, -1, -1.0);
        // A zone reads its points and cells when first asked for a count;
        // the cell node lists need them loaded.
        if (m_grid && m_grid->GetGridType() == kLineUnstructuredGridType)
            m_grid->GetPointCount();
    }

    // False, with nothing written, when the point has nothing to take a
    // value from.
    bool ValueAt(const SLinePoint &point, double &value) const
    {
        // Either fetch in Enter may have come back null; the point then has no value, but the
        // build goes on.
        if (!m_solution || !m_grid)
            return false;
        // A point carries its position first, then the pair of item id and zero-based cell index.
        const qint64 cell = point.second.second;
        if (m_grid->GetGridType() == kLineUnstructuredGridType) {
            value = UnstructuredCellValue(*m_grid, *m_solution, cell);
            return true;
        }
        auto *structured = dynamic_cast<IStructredSolution *>(m_solution);
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
        const CItem *item = simulation ? simulation->GetItem(point.second.first, -1) : nullptr;
        if (!structured || !item)
            return false;
        const IVector3D dims = item->GetDimensions();
        const qint64 layer = dims.x * dims.y;
        // An item without cells in i or j would otherwise make the remainder and divisions below
        // divide by zero.
        if (layer <= 0)
            return false;
        const qint64 inLayer = cell % layer;
        // Turns the zero-based cell index into one-based i, j, k, with i running fastest. For
        // dimensions 4 x 3 a layer has 12 cells, so cell 30 leaves 6 within its layer and becomes
        // (3, 2, 3).
        const IVector3D ijk(inLayer % dims.x + 1, inLayer / dims.x + 1, cell / layer + 1);
        value = structured->InterpolateAt(point.first, ijk, m_grid);
        return true;
    }

private:
    void ReleaseGrid()
    {
        if (m_grid)
            m_grid->Dispose();
        // Cleared so that a repeated release does not dispose of the same grid twice.
        m_grid = nullptr;
    }

    qint64 m_simulationId;
    qint64 m_variableId;
    double m_timeCode;
    qint64 m_itemId = -1;
    IGrid *m_grid = nullptr;
    ISolution *m_solution = nullptr;
    QVector<ISolution *> m_solutions;
};
} // namespace

// With wireframe, shading, outlines and nodes all off, only a new time makes the drawable dirty;
// stale stages wait until one of them is switched on. The time compared is the one Prepare last
// stored, so the answer stays true until Prepare has run.
bool CMultiLineDrawable::IsDirty() const
{
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    const bool timeChanged = t != m_timeCode;
    if (!IsDrawWireframe() && !IsDrawShaded() && !IsDrawOutlines() && !IsDrawNodes())
        return timeChanged;
    return timeChanged || !m_geometryUpToDate || !m_valuesUpToDate || !m_thresholdUpToDate;
}

void CMultiLineDrawable::Prepare()
{
    // The values are read at the viewer's time: a new time, new values.
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    // The time is stored before the values are built, because BuildValues looks up its solutions
    // with m_timeCode.
    if (t != m_timeCode) {
        m_timeCode = t;
        InvalidateValues();
    }
    // The draw marks the stages up to date once the lists hold them.
    if (!m_geometryUpToDate)
        BuildGeometry();
    if (!m_valuesUpToDate)
        BuildValues();
}

void CMultiLineDrawable::SetLineThickness(double thickness)
{
    CDrawable::SetLineThickness(thickness);
    // The old lists go at once, and the cleared flag makes the next Prepare and Draw build new
    // ones.
    ReleaseLists();
    m_geometryUpToDate = false;
}

void CMultiLineDrawable::BuildGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    bool any = false;
    for (const QVector<SLinePoint> &line : m_lines) {
        for (const SLinePoint &point : line) {
            if (!any) {
                // Both corners start at the first point. Otherwise the box would still include the
                // extent of the lines it held before.
                m_boundsMin = m_boundsMax = point.first;
                any = true;
            }
            ExtendBounds(point.first);
        }
    }
    // No point: an empty box at the origin.
    if (!any)
        m_boundsMin = m_boundsMax = DVector3D(0.0, 0.0, 0.0);
    SGLPickNode *tree = GetPickTree();
    // Emptied first, so points of an earlier build can no longer be picked.
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    // Alternating modes restart the vertex ring: one pick point per point.
    const IVector3D ijk(1, 1, 1);
    for (const QVector<SLinePoint> &line : m_lines) {
        for (const SLinePoint &point : line) {
            AddPickVertex(point.first, ijk, GL_LINES, transform, false);
            AddPickVertex(point.first, ijk, GL_POINTS, transform, false);
        }
    }
}

// Fills one value per point, line after line, which is the layout DrawAnimation indexes with its
// running offset. The range of the values found then goes to the colormap.
void CMultiLineDrawable::BuildValues()
{
    // The range starts inverted so that the first valued point replaces both ends. It is still
    // inverted at the end if no point had a value, which the DBL_MAX test below detects.
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    int n = 0;
    for (const QVector<SLinePoint> &line : m_lines)
        n += line.size();
    if (n == 0)
        return;
    m_values.resize(n);
    {
        // The enclosing block ends the lookup's life, so the grid and solutions are given back
        // before the colormap is updated.
        CItemLookup lookup(GetSimulationId(), GetScalarVariable(), m_timeCode);
        int k = 0;
        for (const QVector<SLinePoint> &line : m_lines) {
            for (const SLinePoint &point : line) {
                lookup.Enter(point.second.first);
                // A point without a value is stored as 0.0 but stays out of the range: 5, none and
                // 8 are stored as 5, 0 and 8 with a range of 5 to 8.
                double value = 0.0;
                if (lookup.ValueAt(point, value)) {
                    m_minValue = std::min(m_minValue, value);
                    m_maxValue = std::max(m_maxValue, value);
                }
                m_values[k++] = float(value);
            }
        }
    }
    SetColormapLocalRange(m_minValue, m_maxValue);
    // Without a valued point there is no range to show: the colormap keeps
    // the one it has rather than an inverted infinite one.
    if (m_minValue == DBL_MAX)
        return;
    // Only a colormap bound to local values has its bounds moved to this drawable's range.
    if (IsColormapBindToLocal())
        SetColormapBounds(m_minValue, m_maxValue);
    SetColormapRange(qMakePair(m_minValue, m_maxValue));
}

// Expects Prepare to have built geometry and values. Draw turns them into lists when a stage is
// stale, then replays the lists and adds the animation and the highlighted lines.
void CMultiLineDrawable::Draw(bool lineOnly)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    IGLFunctions *gl = program ? GLFunctions() : nullptr;
    if (!gl)
        return;
    ApplyUniforms();
    program->SetConstColor(GetWireframeColor());
    // One stale stage rebuilds both lists. The flags are set only here, after the building; a draw
    // that returned earlier for want of a program or GL leaves them alone, so a later draw tries
    // again.
    if (!m_geometryUpToDate || !m_valuesUpToDate || !m_thresholdUpToDate) {
        ++m_stateVersion;
        ReleaseLists();
        BuildNodeList();
        BuildLineList();
        m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
    }
    const auto callList = [&](int slot) {
        const quint32 list = GetDisplayList(slot);
        if (list != kNoList)
            gl->glCallList(list);
    };
    if (IsDrawNodes() || IsNodeVisible()) {
        program->SetConstColor(GetWireframeColor());
        program->SetEnableLight(kDrawableUnlit);
        callList(DisplayList_Nodes);
    }
    const int style = m_animationStyle;
    // These styles replace the line picture, and the return also passes over the highlighted
    // lines. The single spheres are handled further down because they are drawn on top of the
    // lines.
    if (style == AnimationStyle_Streaks || style == AnimationStyle_Dots || style == AnimationStyle_SphereRows) {
        DrawAnimation();
        return;
    }
    if ((lineOnly && IsDrawShaded()) || IsDrawWireframe() || IsDrawOutlines()) {
        if (!IsScalarColored())
            program->SetConstColor(GetWireframeColor());
        // Tubes have a surface to shade, so light is on just for their list. Plain lines are drawn
        // unlit, with smoothing enabled only around the call so that it does not carry over to
        // other drawing.
        if (m_drawTubes) {
            program->SetEnableLight(kDrawableLit);
            callList(DisplayList_Wireframe);
            program->SetEnableLight(kDrawableUnlit);
        } else {
            program->SetEnableLight(kDrawableUnlit);
            gl->glEnable(kDrawableLineSmooth);
            gl->glHint(kDrawableLineSmoothHint, kDrawableNicest);
            callList(DisplayList_Wireframe);
            gl->glDisable(kDrawableLineSmooth);
        }
    }
    if (style == AnimationStyle_Spheres)
        DrawAnimation();
    if (!m_highlightedLines.isEmpty())
        DrawHighlightedLines(*program);
}

// Redraws the chosen lines over the picture in immediate mode, as selected. It uses the GL
// functions without a test, so it may be called only where they are known to exist, as in Draw.
void CMultiLineDrawable::DrawHighlightedLines(CSurfaceShaderProgram &program)
{
    IGLFunctions *gl = GLFunctions();
    program.SetEnableLight(kDrawableUnlit);
    program.SetSelected(true);
    program.SetHighlightOutlineOnly(false);
    gl->glEnable(kDrawableLineSmooth);
    gl->glHint(kDrawableLineSmoothHint, kDrawableNicest);
    // Three times the normal width but at least 5: a thickness of 1 gives 5, and 2 gives 6.
    gl->glLineWidth(float(std::max(kHighlightMinimumWidth, 3.0 * GetLineThickness())));
    for (qint64 index : m_highlightedLines) {
        // Checked in 64 bits before the index is narrowed to int, so a stale or oversized index is
        // skipped instead of wrapping onto another line.
        if (index < 0 || index >= m_lines.size())
            continue;
        const QVector<SLinePoint> &line = m_lines[int(index)];
        // A strip needs two points to show anything.
        if (line.size() < 2)
            continue;
        gl->glBegin(GL_LINE_STRIP);
        for (const SLinePoint &point : line)
            EmitVertex(point.first);
        gl->glEnd();
    }
    gl->glDisable(kDrawableLineSmooth);
    // Width and selection are put back so that whatever is drawn next does not inherit the
    // highlight.
    gl->glLineWidth(float(GetLineThickness()));
    program.SetSelected(false);
}

void CMultiLineDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // The item's transform applies first, then the view.
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    for (const QVector<SLinePoint> &line : m_lines) {
        // Each point is projected by itself, which fits the lines more closely than projecting the
        // corners of their box. The caller's min and max are passed through, so they must hold
        // starting bounds.
        for (const SLinePoint &point : line)
            PointGeometry::ExtendProjected(matrix, &point.first, 1, min, max);
    }
}

void CMultiLineDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                       QString &variableName, double &value, QString &valueText)
{
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
}
