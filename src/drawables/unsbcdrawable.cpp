// The boundary drawable: which group is prepared, the three steps of its
// preparation, the face context, the projected bounds, the pick read-out
// and the display lists.

#include "drawables/unsbcdrawable.h"

#include "drawables/listbuilding.h"
#include "drawables/pointgeometry.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/services/memoryitem.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "view/shaderprogram.h"

#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace SurfaceLists;

namespace
{
// The copies asked for per arrow node in EndParallelPrepare, and the divisor by which
// ExtendProjectedBounds gets from an arrow index back to its node. Both uses must agree.
constexpr qint64 kBCGlyphVertices = 5;
// Where a simulation's record keeps the variable it shows in a viewer.
const QString kViewerVariableKey = QStringLiteral("viewerVariable.%1");

// Asked afresh at each use, because the preference may change between frames; m_preparedForLists
// remembers the answer the arrays were prepared under.
bool BCUsesDisplayLists()
{
    return CPreferences::Instance()->GetUseDisplayLists();
}
} // namespace

CUnsBCDrawable::CUnsBCDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const QString &bcName)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface), m_bcName(bcName)
{
    AllowValueDisplayTypes();
    InvalidateAll();
}

CUnsBCDrawable::~CUnsBCDrawable()
{
    ReleaseHeldGrids();
}

// Runs before a new preparation, at its end, after a failed one and on destruction, so a
// preparation that was cut short does not keep its grids.
void CUnsBCDrawable::ReleaseHeldGrids()
{
    DisposeAll(m_heldGrids);
}

int CUnsBCDrawable::GetShaderProgramId() const
{
    return GroupShaderProgramId();
}

bool CUnsBCDrawable::IsContextUsable() const
{
    // vertexCount leaves out polygons with fewer than three corners, so a boundary made of nothing
    // else counts as unusable.
    return m_faces.grid && m_faces.polygons && m_faces.vertexCount >= 1;
}

bool CUnsBCDrawable::IsGroupUpToDate(Group_e group) const
{
    // Contours depend on the colour flag alone, the other groups on a flag per stage. Group_None
    // counts as up to date, so nothing gets prepared for it.
    switch (group) {
    case Group_Surface:
        return m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate;
    case Group_Vectors:
        return m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate;
    case Group_Contours:
        return m_colorsUpToDate;
    case Group_None:
        break;
    }
    return true;
}

bool CUnsBCDrawable::ModelsMissing() const
{
    // Display lists need no vertex arrays. Without this exit the unused models would report a
    // missing array and keep the drawable dirty.
    if (BCUsesDisplayLists())
        return false;
    switch (ActiveGroup()) {
    case Group_Surface:
        return m_surfaceModel.NeedsCreate();
    case Group_Vectors:
        return m_vectorModel.NeedsCreate();
    case Group_Contours:
        return m_contourModel.NeedsCreate();
    case Group_None:
        break;
    }
    return false;
}

bool CUnsBCDrawable::IsDirty() const
{
    // Tests the same conditions as BeginParallelPrepare but changes nothing. Keep the two in step:
    // a condition found here alone would leave the drawable dirty after every preparation, one
    // found there alone would not trigger a preparation by itself.
    const double now = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    if (now != m_timeCode || ModelsMissing() || BCUsesDisplayLists() != m_preparedForLists)
        return true;
    const Group_e group = ActiveGroup();
    return group != Group_None && (group != m_builtGroup || !IsGroupUpToDate(group));
}

void CUnsBCDrawable::Prepare()
{
    BeginParallelPrepare();
    PrepareInParallel();
    EndParallelPrepare();
}

void CUnsBCDrawable::BeginParallelPrepare()
{
    // Lifts the block that ResetFailedPrepare put on Draw.
    m_prepareFailed = false;
    const double now = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    // Stages sent on the other path (lists or buffers) are sent again.
    if (now != m_timeCode || ModelsMissing() || BCUsesDisplayLists() != m_preparedForLists) {
        InvalidateAll();
        m_timeCode = now;
        m_preparedForLists = BCUsesDisplayLists();
    }
    // The groups share the arrays: one is built and drawn at a time, and a
    // change of group rebuilds it whole.
    const Group_e group = ActiveGroup();
    if (group != m_builtGroup) {
        InvalidateAll();
        m_builtGroup = group;
    }
    ReleaseHeldGrids();
    m_faces = SFaceContext();
    m_preparedGroup = Group_None;
    // m_preparedGroup is still Group_None on this exit, which turns the two later steps into
    // no-ops.
    if (group == Group_None || IsGroupUpToDate(group))
        return;
    m_preparedGroup = group;
    BuildFaceContext(m_timeCode, m_faces);
    // Tested apart from IsContextUsable: BuildFaceContext fetches the grid before it looks for the
    // boundary name, so a failed search still leaves a grid to hand back.
    if (m_faces.grid)
        m_heldGrids.append(m_faces.grid);
    if (IsContextUsable()) {
        // Loaded here, on the GUI thread, before any task reads them.
        for (int axis = 0; axis < 3; ++axis)
            m_faces.grid->GetDoubleCoordinates(axis);
    }
}

void CUnsBCDrawable::PrepareInParallel()
{
    // Just the surface geometry is built off the GUI thread. Arrow geometry and contours wait for
    // EndParallelPrepare.
    if (m_preparedGroup == Group_Surface && !m_geometryUpToDate)
        BuildGeometry();
}

void CUnsBCDrawable::EndParallelPrepare()
{
    // Builds what is stale in the arrays but sets no up-to-date flag itself: UploadGeometry and
    // DrawLists do that once the data has gone to GL. The surface case has no geometry step
    // because PrepareInParallel has already done it. Surface stages ask for one entry per face
    // vertex, arrow stages for kBCGlyphVertices entries per node.
    switch (m_preparedGroup) {
    case Group_Surface:
        if (!m_valuesUpToDate)
            BuildValues(1, false);
        if (!m_thresholdUpToDate)
            BuildThresholds(1, false);
        break;
    case Group_Vectors:
        if (!m_geometryUpToDate)
            BuildVectorGeometry();
        if (!m_valuesUpToDate)
            BuildValues(kBCGlyphVertices, true);
        if (!m_thresholdUpToDate)
            BuildThresholds(kBCGlyphVertices, true);
        if (!m_vectorsUpToDate)
            BuildVectors(kBCGlyphVertices, true);
        break;
    case Group_Contours:
        if (!m_colorsUpToDate)
            BuildContours();
        break;
    case Group_None:
        break;
    }
    m_preparedGroup = Group_None;
    // The context points at a held grid, so it is emptied before the grids are released.
    m_faces = SFaceContext();
    ReleaseHeldGrids();
}

void CUnsBCDrawable::ResetFailedPrepare()
{
    // The exception may have left arrays half written, so they are dropped rather than drawn.
    // m_prepareFailed then makes Draw return early until BeginParallelPrepare clears it.
    ClearGeometry();
    m_preparedGroup = Group_None;
    m_faces = SFaceContext();
    ReleaseHeldGrids();
    m_prepareFailed = true;
}

bool CUnsBCDrawable::BuildFaceContext(double time, SFaceContext &context)
{
    // Starting from an empty context means an early return leaves no polygons or counts from an
    // earlier call.
    context = SFaceContext();
    if (GetItemId() == -1)
        return false;
    context.grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, time);
    if (!context.grid)
        return false;
    const QStringList *names = context.grid->GetBoundaryNameList(true);
    QVector<QVector<QVector<qint64>>> *lists = context.grid->GetBoundaryElementList(true);
    // Names and element lists run in parallel: a boundary found as the third name has its polygons
    // in lists->at(2). The size test covers a list shorter than the names.
    const int index = names ? names->indexOf(m_bcName) : -1;
    if (index < 0 || !lists || index >= lists->size())
        return false;
    // A pointer, not a copy, so it must not be used once the grid has been handed back.
    context.polygons = &lists->at(index);
    context.polygonCount = context.polygons->size();
    for (const QVector<qint64> &polygon : *context.polygons) {
        // A polygon of n corners adds n vertices and n - 2 triangles, so a quad adds 4 and 2.
        // Shorter ones add to neither sum, though polygonCount still includes them.
        if (polygon.size() < 3)
            continue;
        context.vertexCount += polygon.size();
        context.triangleCount += polygon.size() - 2;
    }
    return true;
}

bool CUnsBCDrawable::ArrowVerticesFit(qint64 total) const
{
    if (total <= kMaxArrowVertices)
        return true;
    CDebugLog::Instance()->Log(QStringLiteral("CUnsBCDrawable: BC '%1' would need %2 arrow vertices, past the %3 a "
                                              "Qt container holds - not drawing its vectors")
                                   .arg(m_bcName)
                                   .arg(total)
                                   .arg(kMaxArrowVertices),
                               0);
    return false;
}

bool CUnsBCDrawable::CheckVectorArrays()
{
    // The position count is the measure. Longer companion arrays pass, since drawing needs an
    // entry for every position and no more.
    const int n = m_arrays.positions.size();
    const bool inStep = m_arrays.normals.size() >= n && m_arrays.vectors.size() >= n && m_arrays.values.size() >= n
                        && m_arrays.thresholds.size() >= n && m_arrays.arrowCoords.size() >= n;
    if (inStep) {
        // Arms the warning again, so a later run of bad frames is logged once more.
        m_vectorArraysWarned = false;
        return true;
    }
    if (!m_vectorArraysWarned) {
        m_vectorArraysWarned = true;
        CDebugLog::Instance()->Log(QStringLiteral("CUnsBCDrawable: vector arrays are out of step with the %1 arrow "
                                                  "vertices of BC '%2' - re-preparing them")
                                       .arg(n)
                                       .arg(m_bcName),
                                   0);
    }
    // Marks the vectors stale so that the next preparation rebuilds them. The caller draws no
    // arrows this time.
    InvalidateVectors();
    return false;
}

void CUnsBCDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // The item's own transform applies to a point first, then the view.
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    const QVector<DVector3D> &positions = m_arrays.positions;
    if (positions.isEmpty())
        return;
    const auto extend = [&](const DVector3D &p) {
        const QVector3D q = matrix.map(QVector3D(float(p.x), float(p.y), float(p.z)));
        min = DVector3D(std::min(min.x, double(q.x())), std::min(min.y, double(q.y())), std::min(min.z, double(q.z())));
        max = DVector3D(std::max(max.x, double(q.x())), std::max(max.y, double(q.y())), std::max(max.z, double(q.z())));
    };
    // Contour segments are positions in pairs, with no indices of their own.
    if (m_builtGroup == Group_Contours) {
        for (const DVector3D &p : positions)
            extend(p);
        return;
    }
    // Goes through the edge indices rather than the positions, so a position no edge uses does not
    // widen the bounds.
    for (const quint32 entry : m_arrays.wireframeIndices) {
        qint64 vertex = entry;
        // Arrow indices count kBCGlyphVertices entries per node, while positions may hold fewer.
        // With m_verticesPerNode at 1, index 23 belongs to node 23 / 5 = 4 and reads position 4.
        if (m_verticesPerNode > 0)
            vertex = (vertex / kBCGlyphVertices) * m_verticesPerNode;
        if (vertex < positions.size())
            extend(positions.at(int(vertex)));
    }
}

void CUnsBCDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                   double &value, QString &valueText)
{
    Q_UNUSED(ijk)
    const bool contours = IsContoursShown();
    IVector3D hitIjk;
    double stored = DBL_MAX;
    DVector3D hit;
    // The caller's point is replaced only when the pick can be read. DBL_MAX in value tells the
    // caller that there is no value.
    const bool known = PointGeometry::ReadPick(item, hit, hitIjk, stored);
    if (known)
        point = hit;
    variableName.clear();
    valueText.clear();
    value = DBL_MAX;
    if (!known)
        return;

    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // The drawable's own variable comes first. If it is -1, the one the simulation records for
    // this viewer is used.
    qint64 variableId = GetScalarVariable();
    if (variableId == -1 && simulation)
        variableId = simulation->GetInt64(kViewerVariableKey.arg(GetViewerId()), -1);
    if (!IsScalarColored() && !contours && variableId == -1)
        return;
    const IVariable *variable = variableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(variableId);
    if (variable)
        variableName = variable->GetName();
    // A contour hit takes the value stored with the pick; a hit on faces or arrows looks its value
    // up at node hitIjk.x.
    if (contours) {
        value = stored;
    } else if (variableId != -1) {
        ISolution *solution = CSolutionManager::Instance()->GetSolution(
            variableId, GetSimulationId(), GetItemId(), m_timeCode, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
        IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, m_timeCode);
        // Without a grid the count is 0, which puts every node outside the range and makes
        // NodeValue return DBL_MAX. The count is read before the grid is disposed of.
        const qint64 points = grid ? grid->GetPointCount() : 0;
        if (grid)
            grid->Dispose();
        if (solution) {
            value = NodeValue(solution, hitIjk.x, points, DBL_MAX);
            solution->Dispose();
        }
    }
    if (!variable || !variable->IsItemReference())
        return;
    // For such a variable the number is an item id, with sign and fraction dropped for the lookup:
    // -12 finds item 12, while the text still shows [-12].
    const qint64 referenced = qint64(std::fabs(value));
    const CItem *referencedItem = simulation ? simulation->GetItem(referenced, -1) : nullptr;
    valueText = referencedItem ? QStringLiteral(": %1 [%2]")
                                     .arg(referencedItem->GetFullName())
                                     .arg(QString::number(value, 'g', 6))
                               : QStringLiteral(": None");
}

void CUnsBCDrawable::BuildNodeList()
{
    CompileList(DisplayList_Nodes, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        // One constant normal is enough, since DrawSurfaceParts turns the light off for nodes and
        // lines.
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_POINTS, m_arrays.wireframeIndices,
                    Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildOutlineList()
{
    // No list is compiled in this case, and DrawLists skips a slot without one.
    if (!IsDrawOutlines())
        return;
    CompileList(DisplayList_Outline, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, m_arrays.outlineIndices,
                    Vertex_OutlineFlag | Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildWireframeList()
{
    // Shaded faces need this list as well, because the overlay pass draws them as their edges.
    if (!IsDrawShaded() && !IsDrawWireframe())
        return;
    CompileList(DisplayList_Wireframe, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, m_arrays.wireframeIndices,
                    Vertex_OutlineFlag | Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildShadedList()
{
    CompileShadedTriangles();
}

void CUnsBCDrawable::BuildVectorList()
{
    const int arrows = m_arrays.positions.size();
    if (arrows == 0)
        return;
    // The same test as in CheckVectorArrays, but this one does not mark the vectors stale.
    // DrawLists runs that check first; this one covers other callers.
    const bool inStep = m_arrays.normals.size() >= arrows && m_arrays.arrowCoords.size() >= arrows
                        && m_arrays.values.size() >= arrows && m_arrays.thresholds.size() >= arrows
                        && m_arrays.vectors.size() >= arrows;
    if (!inStep) {
        CDebugLog::Instance()->Log(
            QStringLiteral("CUnsBCDrawable: vector arrays are out of step with the %1 arrow vertices of BC '%2' - "
                           "not drawing them")
                .arg(arrows)
                .arg(m_bcName),
            0);
        return;
    }
    CompileArrows(nullptr);
}

void CUnsBCDrawable::BuildContourList()
{
    CompileContourSegments(false);
}

void CUnsBCDrawable::UploadGeometry(CSurfaceRawModel &model)
{
    // The namespace must be spelled out: inside this method the plain name finds the member
    // function, not the helper.
    SurfaceLists::UploadGeometry(model, SSurfaceArrayRefs::Of(m_arrays), m_arrays.wireframeIndices,
                                 m_arrays.triangleIndices, m_arrays.outlineIndices);
    // Set after the upload, so until then DrawBuffers still sees the geometry as stale.
    m_geometryUpToDate = true;
}
