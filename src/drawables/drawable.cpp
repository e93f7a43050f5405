/*
 * Keeps the display state common to the drawable kinds and tracks which preparation stages a
 * change makes stale. Setters such as SetDisplayType and SetContourCount just clear up-to-date
 * flags; rebuilding is left to the kind's preparation, which GetValueRange starts itself when the
 * values are stale. Construction enters the drawable in the manager and destruction takes it out,
 * after the display lists are deleted through GLFunctions. ExtractTriangles fixes the steps of
 * turning faces into triangles and leaves finding those faces to BuildFaceContext, which a kind
 * replaces.
 */
#include "drawables/drawable.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/igrid.h"
#include "view/contextglfunctions.h"
#include "view/shaderprogram.h"

#include <QAtomicInteger>

#include <algorithm>
#include <cfloat>

namespace
{
// Atomic, so drawables made on different threads still get distinct ids. The constructor adds 1 to
// the old value, so the first id is 1.
QAtomicInteger<qint64> s_lastDrawableId(0);

struct SDisplayFlags
{
    bool outlines;
    bool wireframe;
    bool shaded;
    bool contours;
    bool vectors;
    bool nodes;
};

// By display type, 0 to 6; anything else draws nothing.
SDisplayFlags FlagsOfDisplayType(int type)
{
    switch (type) {
    case DisplayType_Outline:
        return {true, false, false, false, false, false};
    case DisplayType_Wireframe:
        return {false, true, false, false, false, false};
    case DisplayType_Shaded:
        return {false, false, true, false, false, false};
    case DisplayType_ShadedWireframe:
        return {false, true, true, false, false, false};
    case DisplayType_Contour:
        return {false, false, false, true, false, false};
    case DisplayType_Node:
        return {false, false, false, false, false, true};
    case DisplayType_Vector:
        return {false, false, false, false, true, false};
    default:
        return {false, false, false, false, false, false};
    }
}

// The range colours are spread over. With bounds 0 to 10 and local values 2 to 5 it is (2, 5)
// while bound to local, else (0, 10); a local minimum of DBL_MAX means no local values exist, and
// the plain bounds serve.
QPair<double, double> EffectiveRange(const SColormap &colormap)
{
    if (colormap.bindToLocal && colormap.localMinimum != DBL_MAX)
        return qMakePair(colormap.localMinimum, colormap.localMaximum);
    return qMakePair(colormap.minimum, colormap.maximum);
}
} // namespace

// The value range starts inverted, DBL_MAX to -DBL_MAX, so that the first value compared replaces
// both ends.
CDrawable::CDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int programId)
    : m_minValue(DBL_MAX), m_maxValue(-DBL_MAX), m_simulationId(simulationId), m_viewerId(viewerId),
      m_itemId(itemId), m_id(s_lastDrawableId.fetchAndAddOrdered(1) + 1),
      m_displayTypes({DisplayType_Outline, DisplayType_Shaded, DisplayType_Wireframe, DisplayType_ShadedWireframe,
                      DisplayType_Node}),
      m_shadeColor(Qt::gray), m_wireframeColor(Qt::green),
      m_lineThickness(double(float(CPreferences::Instance()->GetLineThickness()))), m_programId(programId)
{
    // A pool never owns a drawable: its selectable disposes of it.
    setAutoDelete(false);
    m_annotation.SetDrawableId(m_id);
    // The array has no initializer of its own; without this fill, ReleaseLists would delete lists
    // under arbitrary numbers.
    m_displayLists.fill(kNoList);
    // From shaded to outlines through the setter, so the draw flags follow
    // the type table and every stage starts out of date.
    m_displayType = DisplayType_Shaded;
    SetDisplayType(DisplayType_Outline);
    // Restoring before any save gives back the current count.
    m_savedContourCount = m_contourCount;
    CDrawableManager::Instance()->AddDrawable(viewerId, simulationId, this);
}

CDrawable::~CDrawable()
{
    // Within a destructor this virtual call reaches CDrawable's version, so a kind that overrides
    // it must release its own lists in its own destructor.
    ReleaseLists();
    CDrawableManager::Instance()->RemoveDrawable(this);
}

void CDrawable::Dispose()
{
    // Leaves the manager at once, while deletion waits for the event loop, so callers still on the
    // stack keep a valid object. The destructor removes it a second time, which the manager has to
    // tolerate.
    CDrawableManager::Instance()->RemoveDrawable(this);
    deleteLater();
}

IGLFunctions *CDrawable::GLFunctions()
{
    // Functions given through SetGLFunctions take precedence. Otherwise a set is made on first
    // need and kept; when Initialize fails nothing is stored, so the next call tries again.
    if (!m_gl) {
        auto functions = std::make_unique<CContextGLFunctions>();
        if (!functions->Initialize())
            return nullptr;
        m_ownGL = std::move(functions);
        m_gl = m_ownGL.get();
    }
    return m_gl;
}

quint32 CDrawable::GetDisplayList(int slot) const
{
    return slot >= 0 && slot < DisplayList_Count ? m_displayLists[std::size_t(slot)] : kNoList;
}

void CDrawable::SetDisplayList(int slot, quint32 list)
{
    if (slot < 0 || slot >= DisplayList_Count)
        return;
    // Binds the functions to the context the list was compiled in, so that
    // the list can be deleted later from outside any paint.
    IGLFunctions *gl = GLFunctions();
    quint32 &held = m_displayLists[std::size_t(slot)];
    // Recording the same list again must not delete it, hence the comparison with the new number.
    if (held != kNoList && held != list && gl)
        gl->glDeleteLists(held, 1);
    held = list;
}

void CDrawable::ReleaseLists()
{
    // The facade makes the lists' own context current for the deletion:
    // the destructor runs from the event loop, outside any paint.
    IGLFunctions *gl = nullptr;
    for (quint32 &list : m_displayLists) {
        if (list == kNoList)
            continue;
        // Fetched only once a list is found, so a drawable that never compiled one needs no GL
        // context to be destroyed.
        if (!gl)
            gl = GLFunctions();
        if (gl)
            gl->glDeleteLists(list, 1);
        // The slot is emptied even when no functions were available, so a later call does not try
        // this list again.
        list = kNoList;
    }
}

void CDrawable::AllowValueDisplayTypes()
{
    for (int type : {int(DisplayType_Contour), int(DisplayType_Vector)}) {
        // The check keeps the list free of duplicates if a kind calls this twice.
        if (!m_displayTypes.contains(type))
            m_displayTypes.append(type);
    }
}

void CDrawable::SetId(qint64 id)
{
    m_id = id;
    m_annotation.SetDrawableId(id);
}

void CDrawable::SetDisplayOnNodes(bool value)
{
    if (value != m_displayOnNodes)
        InvalidateAll();
    m_displayOnNodes = value;
}

void CDrawable::SetDisplayType(int type)
{
    // Setting the current type again returns here, so it neither costs a rebuild nor resets draw
    // flags that were changed one by one.
    if (!m_displayTypes.contains(type) || type == m_displayType)
        return;
    // Contours and vectors need a variable to show, so the old type stays until one is set.
    if (type == DisplayType_Contour && m_scalarVariableId == -1)
        return;
    if (type == DisplayType_Vector && m_vectorVariableId == -1)
        return;
    ApplyDisplayType(type);
    InvalidateAll();
}

// Sets the type without the checks or the invalidation of SetDisplayType; a caller using it
// directly has to see to both. All six draw flags are overwritten, including those set singly
// before.
void CDrawable::ApplyDisplayType(int type)
{
    const SDisplayFlags flags = FlagsOfDisplayType(type);
    m_drawOutlines = flags.outlines;
    m_drawWireframe = flags.wireframe;
    m_drawShaded = flags.shaded;
    m_drawContours = flags.contours;
    m_drawVectors = flags.vectors;
    m_drawNodes = flags.nodes;
    m_displayType = type;
}

int CDrawable::GetLineDisplayType() const
{
    // Both shaded types have their lines drawn as wireframe; the other types stand for themselves.
    if (m_displayType == DisplayType_Shaded || m_displayType == DisplayType_ShadedWireframe)
        return DisplayType_Wireframe;
    return m_displayType;
}

void CDrawable::SetShowHoles(bool value)
{
    if (value != m_showHoles)
        InvalidateAll();
    m_showHoles = value;
}

bool CDrawable::IsContoursShown() const
{
    // The draw flag can be switched on under another display type, so either one suffices, but
    // never without a variable.
    return m_scalarVariableId != -1 && (m_drawContours || m_displayType == DisplayType_Contour);
}

bool CDrawable::IsVectorsShown() const
{
    return m_vectorVariableId != -1 && (m_drawVectors || m_displayType == DisplayType_Vector);
}

void CDrawable::SetContourCount(qint64 count)
{
    if (count != m_contourCount)
        InvalidateContours();
    m_contourCount = count;
}

void CDrawable::SetPreviewTransform(const STransform &transform)
{
    if (!m_previewTransform)
        m_previewTransform = std::make_unique<STransform>();
    m_previewTransform->matrix = transform.matrix;
    m_previewTransform->UpdateDerived();
    // Set after UpdateDerived so that the flag taken from the matrix is the one that stays.
    // TransformBox skips the mapping on the strength of such a flag.
    m_previewTransform->isIdentity = transform.matrix.IsIdentity();
}

const STransform &CDrawable::GetPreviewTransform() const
{
    // One identity shared by all drawables without a preview. A reference taken before the first
    // SetPreviewTransform keeps pointing here and does not follow the later preview.
    static const STransform identity;
    return m_previewTransform ? *m_previewTransform : identity;
}

bool CDrawable::IsScalarColored() const
{
    return m_scalarVariableId != -1 && !m_geometricColor;
}

void CDrawable::SetColormap(const SColormap &colormap)
{
    // Takes over the index and the effective range, not the source's bindToLocal flag: a source of
    // 0 to 10 bound to local values 2 to 5 passes on 2 to 5.
    m_colormap.index = colormap.index;
    m_colormap.SetRange(EffectiveRange(colormap));
    InvalidateContours();
}

void CDrawable::SetColormapRange(const QPair<double, double> &range)
{
    m_colormap.SetRange(range);
    InvalidateContours();
}

QPair<double, double> CDrawable::GetEffectiveColormapRange() const
{
    return EffectiveRange(m_colormap);
}

void CDrawable::SaveColormap()
{
    m_savedColormap = m_colormap;
    // The contour count is saved along with the colormap because RestoreColormap puts both back
    // together.
    m_savedContourCount = m_contourCount;
}

void CDrawable::RestoreColormap()
{
    m_colormap = m_savedColormap;
    m_contourCount = m_savedContourCount;
    InvalidateContours();
}

void CDrawable::SetColormapBindToLocal(bool bind)
{
    m_colormap.bindToLocal = bind;
    InvalidateContours();
}

void CDrawable::SetScalarVariableId(qint64 variableId)
{
    if (variableId != m_scalarVariableId) {
        InvalidateValues();
        InvalidateContours();
    }
    m_scalarVariableId = variableId;
    // Runs even when the variable is unchanged: choosing a variable always ends geometric
    // colouring.
    m_geometricColor = false;
}

qint64 CDrawable::GetColoringVariable() const
{
    // Contours need their variable even under geometric colouring, so -1 is answered only while
    // they are not shown.
    if (m_geometricColor && !IsContoursShown())
        return -1;
    return m_scalarVariableId;
}

void CDrawable::SetVectorVariableId(qint64 variableId)
{
    if (variableId != m_vectorVariableId)
        InvalidateVectors();
    // Must be stored before the type changes, since SetDisplayType refuses the vector type while
    // the id is -1. Clearing the variable falls back to shaded only if vectors were the current
    // type.
    m_vectorVariableId = variableId;
    if (variableId != -1)
        SetDisplayType(DisplayType_Vector);
    else if (m_displayType == DisplayType_Vector)
        SetDisplayType(DisplayType_Shaded);
}

void CDrawable::SetThresholdVariableId(qint64 variableId)
{
    if (variableId != m_thresholdVariableId)
        InvalidateThreshold();
    m_thresholdVariableId = variableId;
}

void CDrawable::InvalidateAll()
{
    InvalidateGeometry();
    InvalidateValues();
    InvalidateThreshold();
    InvalidateVectors();
    InvalidateContours();
}

int CDrawable::GetShaderProgramId() const
{
    // The vector program.
    return IsVectorsShown() ? 1 : m_programId;
}

QPair<double, double> CDrawable::GetValueRange()
{
    // Stale values are prepared first, so this call can be costly; GetCachedValueRange returns the
    // same pair without that work.
    if (!m_valuesUpToDate)
        Prepare();
    return qMakePair(m_minValue, m_maxValue);
}

DVector3D CDrawable::GetMinimum(double &value) const
{
    value = m_minValue;
    return m_minPoint;
}

DVector3D CDrawable::GetMaximum(double &value) const
{
    value = m_maxValue;
    return m_maxPoint;
}

QList<ISelectable *> CDrawable::GetSelectables(qint64 mask, bool flag) const
{
    return m_selectable ? m_selectable->GetLineage(mask, flag) : QList<ISelectable *>();
}

bool CDrawable::IsFlagShown(bool checkSimulation, bool selected) const
{
    if (m_selectionExempt || !m_selectable)
        return false;
    if (checkSimulation) {
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
        // An unknown simulation does not veto the display; only one that has switched selection or
        // highlighting off does.
        if (simulation && !(selected ? simulation->IsSelectionShown() : simulation->IsHighlightShown()))
            return false;
    }
    const QList<ISelectable *> selectables = GetSelectables(-1, false);
    // One selected or hovered member of the lineage is enough, so a drawable also shows the state
    // of its relatives there.
    return std::any_of(selectables.cbegin(), selectables.cend(), [selected](const ISelectable *selectable) {
        return selected ? selectable->IsSelected() : selectable->IsHovered();
    });
}

bool CDrawable::IsSelected(bool checkSimulation) const
{
    return IsFlagShown(checkSimulation, true);
}

bool CDrawable::IsHighlighted(bool checkSimulation) const
{
    return IsFlagShown(checkSimulation, false);
}

void CDrawable::TransformBox(const STransform &transform, DVector3D &min, DVector3D &max) const
{
    // Tests the drawable's own bounds, not the box passed in: DBL_MAX there means they hold no
    // point, and min and max stay as given.
    if (m_boundsMin.x == DBL_MAX || transform.isIdentity)
        return;
    DVector3D lower(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D upper(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // The bits of corner pick max or min per axis: 5 is binary 101 and gives (max.x, min.y,
    // max.z). All eight are mapped because a rotation can make any of them the new extreme.
    for (int corner = 0; corner < 8; ++corner) {
        const DVector3D p = transform.matrix.Map(
            DVector3D((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z));
        lower = DVector3D(std::min(lower.x, p.x), std::min(lower.y, p.y), std::min(lower.z, p.z));
        upper = DVector3D(std::max(upper.x, p.x), std::max(upper.y, p.y), std::max(upper.z, p.z));
    }
    min = lower;
    max = upper;
}

void CDrawable::ExtendBounds(const DVector3D &point)
{
    m_boundsMin = DVector3D(std::min(m_boundsMin.x, point.x), std::min(m_boundsMin.y, point.y),
                            std::min(m_boundsMin.z, point.z));
    m_boundsMax = DVector3D(std::max(m_boundsMax.x, point.x), std::max(m_boundsMax.y, point.y),
                            std::max(m_boundsMax.z, point.z));
}

void CDrawable::EmitVertex(const DVector3D &point)
{
    // Without GL functions the vertex is dropped silently.
    if (IGLFunctions *gl = GLFunctions())
        gl->glVertex3f(float(point.x), float(point.y), float(point.z));
}

bool CDrawable::BuildFaceContext(double time, SFaceContext &context)
{
    Q_UNUSED(time)
    Q_UNUSED(context)
    return false;
}

bool CDrawable::ExtractTriangles(QVector<DVector3D> &points, QVector<qint64> &nodeIds, QVector<qint64> &triangles,
                                 double time)
{
    // Emptied before anything can fail, so a false answer leaves no triangles of an earlier call
    // behind.
    points.clear();
    nodeIds.clear();
    triangles.clear();
    if (time == -DBL_MAX)
        time = CSimulationManager::Instance()->GetSimulationTime(m_viewerId, m_simulationId, false);
    SFaceContext context;
    const bool found = BuildFaceContext(time, context);
    IGrid *grid = context.grid;
    // A grid may have been handed over even though no faces were found, so it is given back on
    // this path too.
    if (!found || !grid || !context.polygons || context.vertexCount < 1) {
        if (grid)
            grid->Dispose();
        return false;
    }
    const double *coordinates[3] = {grid->GetDoubleCoordinates(0), grid->GetDoubleCoordinates(1),
                                    grid->GetDoubleCoordinates(2)};
    // The coordinate arrays are read directly only if all three exist; otherwise each point is
    // asked of the grid.
    const bool direct = coordinates[0] && coordinates[1] && coordinates[2];
    const qint64 pointCount = grid->GetPointCount();
    points.resize(int(context.vertexCount));
    nodeIds.resize(int(context.vertexCount));
    triangles.resize(int(3 * context.triangleCount));
    qint64 base = 0;
    qint64 triangle = 0;
    for (const QVector<qint64> &polygon : *context.polygons) {
        const qint64 n = polygon.size();
        // The counts cover exactly the polygons of three or more nodes.
        if (n < 3 || base + n > context.vertexCount || 3 * (triangle + n - 2) > triangles.size())
            continue;
        // A fan around the polygon's first point, n - 2 triangles in all. A quad at base 0 gives
        // (0, 1, 2) and (0, 2, 3); a triangle after it starts at base 4 and gives (4, 5, 6).
        for (qint64 k = 0; k + 2 < n; ++k) {
            triangles[int(3 * triangle)] = base;
            triangles[int(3 * triangle + 1)] = base + k + 1;
            triangles[int(3 * triangle + 2)] = base + k + 2;
            ++triangle;
        }
        for (qint64 v = 0; v < n; ++v) {
            const qint64 node = polygon[int(v)];
            DVector3D point;
            if (node >= 0 && node < pointCount) {
                if (direct)
                    point = DVector3D(coordinates[0][node], coordinates[1][node], coordinates[2][node]);
                else
                    grid->GetPoint(node, point);
            }
            points[int(base + v)] = point;
            // The index is recorded as found, even outside the grid, so users of nodeIds must
            // check its range.
            nodeIds[int(base + v)] = node;
        }
        // Points are not shared between polygons: a node used by two of them is stored twice, and
        // triangles index this list, not the grid.
        base += n;
    }
    grid->Dispose();
    return base > 0;
}

void ClearThresholdMatrix(CSurfaceShaderProgram *program)
{
    if (!program)
        return;
    QMatrix3x3 zero;
    // Needed because a default QMatrix3x3 is the identity, not zero.
    zero.fill(0.0f);
    program->SetThresholdMatrix(zero);
}
