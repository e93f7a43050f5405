// The cell pack's stages and drawing: centres, values and threshold triples
// of its cells built on the GUI thread, and only the stale ones uploaded.

#include "drawables/linedrawables.h"

#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"
#include "drawables/pointgeometry.h"

#include "core/item.h"
#include "core/services/memoryitem.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/drawvariables.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "view/rawmodel.h"
#include "view/shaderprogram.h"

#include <cfloat>

namespace
{
// Draws a list of grid cells as GL points, one vertex per cell, each with a centre, an outline
// flag, a scalar value and a triple of threshold values. Prepare rebuilds the arrays of whichever
// stage is stale, and Draw then uploads those same stages and sets their flags, so Prepare has to
// run before Draw. The arrays are all indexed by the cell's place in m_cells; a pick id carries
// the same index, which GetLegendText turns back into a cell. A stage borrows its grid and
// solutions through an SItemContext, which gives them back when the stage ends.
const IVector3D kCellWholeBlockFirst(1, 1, 1);
const IVector3D kCellWholeBlockLast(32000, 32000, 32000);

void UploadPoints(CRawModel &model, int location, const QVector<DVector3D> &points)
{
    if (!points.isEmpty())
        model.UploadAttribute(location, 3, int(sizeof(DVector3D)), points.size(), points.constData(),
                              ListBuilding::kDoubleType, GL_STATIC_DRAW);
}

void UploadFloats(CRawModel &model, int location, const QVector<float> &values)
{
    if (!values.isEmpty())
        model.UploadAttribute(location, 1, int(sizeof(float)), values.size(), values.constData(), GL_FLOAT,
                              GL_STATIC_DRAW);
}
} // namespace

// What a stage fetches for the pack's item; everything held goes back when
// the stage ends, whatever the path out.
struct CCellPackDrawable::SItemContext
{
    explicit SItemContext(const CCellPackDrawable &pack) : m_pack(pack)
    {
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(pack.GetSimulationId());
        const CItem *item = simulation ? simulation->GetItem(pack.GetItemId(), -1) : nullptr;
        // A missing simulation or item leaves a tolerance of 0.0 instead of stopping the stage.
        tolerance = item ? item->GetCellPointTolerance() : 0.0;
        // Item -1 has no grid of its own: asking would fetch every item's.
        if (pack.GetItemId() != -1)
            grid = Held(CGridManager::Instance()->GetGrid(pack.GetSimulationId(), pack.GetItemId(), -1,
                                                          pack.GetTimeCode()));
    }
    ~SItemContext() { DisposeAll(held); }
    // A copy would hold the same objects and dispose of them a second time.
    SItemContext(const SItemContext &) = delete;
    SItemContext &operator=(const SItemContext &) = delete;

    // The solution belongs to the context, so the pointer must not be used after the context ends.
    ISolution *FetchSolution(qint64 variableId)
    {
        return Held(CSolutionManager::Instance()->GetSolution(variableId, m_pack.GetSimulationId(),
                                                              m_pack.GetItemId(), m_pack.GetTimeCode(),
                                                              kCellWholeBlockFirst, kCellWholeBlockLast));
    }

    // Registers an object for disposal and passes it through, so a fetch can be wrapped in place.
    // Null is passed on but not registered, which keeps nulls out of the list given to DisposeAll.
    template <typename T>
    T *Held(T *object)
    {
        if (object)
            held.append(object);
        return object;
    }

    const CCellPackDrawable &m_pack;
    QVector<IDisposable *> held;
    IGrid *grid = nullptr;
    double tolerance = 0.0;
};

CCellPackDrawable::CCellPackDrawable(const QVector<IVector3D> &cells, qint64 simulationId, qint64 viewerId,
                                     qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface), m_cells(cells)
{
    InvalidateAll();
}

CCellPackDrawable::CCellPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CCellPackDrawable(QVector<IVector3D>(), simulationId, viewerId, itemId)
{
}

CCellPackDrawable::~CCellPackDrawable() = default;

void CCellPackDrawable::SetCells(const QVector<IVector3D> &cells)
{
    // Handing the pack its own list skips the copy but still makes every stage stale.
    if (&cells != &m_cells)
        m_cells = cells;
    InvalidateAll();
}

DVector3D CCellPackDrawable::GetCellCentre(qint64 i, IGrid *grid, double tolerance) const
{
    DVector3D centre(0.0, 0.0, 0.0);
    GetCellCentreInto(centre, i, grid, tolerance);
    return centre;
}

// Without a grid, or with an index outside the list, the centre is the origin: with 5 cells, index
// 5 gives (0, 0, 0).
void CCellPackDrawable::GetCellCentreInto(DVector3D &out, qint64 i, IGrid *grid, double tolerance) const
{
    if (!grid || i < 0 || i >= m_cells.size()) {
        out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    grid->GetCellCentre(m_cells[int(i)], out, tolerance);
}

double CCellPackDrawable::GetCellValue(qint64 i, ISolution *solution) const
{
    // The cast of a null pointer is null, so a failed fetch and a solution that is not structured
    // both give 0.0.
    auto *structured = dynamic_cast<IStructredSolution *>(solution);
    if (!structured || i < 0 || i >= m_cells.size())
        return 0.0;
    return structured->GetValueAt(m_cells[int(i)]);
}

STransform CCellPackDrawable::GetItemTransform() const
{
    return CGridManager::Instance()->GetItemTransform(GetSimulationId(), GetItemId(), GetTimeCode());
}

bool CCellPackDrawable::IsModelMissing() const
{
    return !m_model || m_model->NeedsCreate();
}

// Stays true after Prepare until UploadStaleStages has set the flags; a second Prepare with no
// draw between them builds the same stages again.
bool CCellPackDrawable::IsDirty() const
{
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    return t != m_timeCode || IsModelMissing() || !m_geometryUpToDate || !m_valuesUpToDate
           || !m_thresholdUpToDate;
}

void CCellPackDrawable::Prepare()
{
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    // A lost model takes its uploaded attributes with it, so all three stages must be built and
    // sent again, just as for a new time.
    if (t != m_timeCode || IsModelMissing()) {
        InvalidateAll();
        m_timeCode = t;
    }
    // The flags are set by the drawing once a stage is uploaded.
    if (!m_geometryUpToDate)
        BuildGeometry();
    if (!m_valuesUpToDate)
        BuildValues();
    if (!m_thresholdUpToDate)
        BuildThresholds();
}

void CCellPackDrawable::BuildGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    const int n = m_cells.size();
    m_positions.resize(n);
    m_outlineFlags.fill(0.0f, n);
    // The box starts inverted so that the first centre replaces both ends.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);

    SItemContext context(*this);
    for (int i = 0; i < n; ++i) {
        GetCellCentreInto(m_positions[i], i, context.grid, context.tolerance);
        ExtendBounds(m_positions[i]);
    }
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
    // Filed in a second loop because the tree takes its bounds first, and those are known only
    // after every centre has been seen. The id's x is the cell's index in m_cells.
    for (int i = 0; i < n; ++i)
        AddPickVertex(m_positions[i], IVector3D(i, 0, 0), GL_POINTS, transform, false);
}

void CCellPackDrawable::BuildValues()
{
    const int n = m_cells.size();
    m_values.resize(n);
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;

    SItemContext context(*this);
    ISolution *solution = context.FetchSolution(GetScalarVariable());
    for (int i = 0; i < n; ++i) {
        m_values[i] = float(GetCellValue(i, solution));
        // The stored value decides, so the extremes match what is drawn; a
        // NaN fails both tests and the first of equal values stays.
        const double value = double(m_values[i]);
        // For the values 3, 1, 1, 5 the minimum point is the second cell's centre and the maximum
        // point the fourth's.
        if (value < m_minValue) {
            m_minValue = value;
            GetCellCentreInto(m_minPoint, i, context.grid, context.tolerance);
        }
        if (value > m_maxValue) {
            m_maxValue = value;
            GetCellCentreInto(m_maxPoint, i, context.grid, context.tolerance);
        }
    }
    SetColormapLocalRange(m_minValue, m_maxValue);
    // DBL_MAX still in m_minValue means no cell gave a usable value, as with an empty pack; the
    // colormap bounds are then left alone.
    if (IsColormapBindToLocal() && m_minValue != DBL_MAX)
        SetColormapBounds(m_minValue, m_maxValue);
}

void CCellPackDrawable::BuildThresholds()
{
    const int n = m_cells.size();
    m_thresholds.fill(DVector3D(0.0, 0.0, 0.0), n);

    const QPair<double, double> range = GetThresholdRange();
    const SDrawVariableList list =
        CreateDrawVariableList(IsThresholdEnable(), GetThresholdVariable(), QPointF(range.first, range.second));
    SItemContext context(*this);
    // An entry left null reads as 0.0 through GetCellValue, so a list of two variables gives
    // triples (a, b, 0), and a disabled threshold gives (0, 0, 0).
    ISolution *solutions[3] = {nullptr, nullptr, nullptr};
    if (list.enabled) {
        for (int k = 0; k < 3 && k < list.entries.size(); ++k)
            solutions[k] = context.FetchSolution(list.entries[k].variableId);
    }
    for (int i = 0; i < n; ++i)
        m_thresholds[i] = DVector3D(GetCellValue(i, solutions[0]), GetCellValue(i, solutions[1]),
                                    GetCellValue(i, solutions[2]));
}

void CCellPackDrawable::Draw(bool overlay)
{
    Q_UNUSED(overlay)
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    // Leaving here uploads nothing and sets no flag, so the pack stays dirty and is offered again.
    if (!program)
        return;
    ApplyUniforms();
    // Must be tested before UploadStaleStages, which sets all three flags.
    if (!m_geometryUpToDate || !m_valuesUpToDate || !m_thresholdUpToDate)
        ++m_stateVersion;
    if (!m_model)
        m_model = std::make_unique<CSurfaceRawModel>(GLFunctions());
    if (m_model->NeedsCreate())
        m_model->CreateVertexArray();
    UploadStaleStages();
    if (!m_model->HasGeometry())
        return;
    m_model->Bind();
    m_model->DrawArrays(GL_POINTS);
    m_model->Release();
}

void CCellPackDrawable::UploadStaleStages()
{
    CSurfaceRawModel &model = *m_model;
    // Geometry goes first: it decides HasGeometry, which the two later stages test, and the vertex
    // count. An emptied pack uploads nothing, yet its stages still count as up to date.
    if (!m_geometryUpToDate) {
        model.SetHasGeometry(!m_positions.isEmpty());
        if (model.HasGeometry()) {
            UploadPoints(model, VertexAttribute_Position, m_positions);
            UploadFloats(model, VertexAttribute_IsOutline, m_outlineFlags);
            model.SetVertexCount(m_positions.size());
        }
        m_geometryUpToDate = true;
    }
    if (!m_valuesUpToDate) {
        if (model.HasGeometry())
            UploadFloats(model, VertexAttribute_Value, m_values);
        m_valuesUpToDate = true;
    }
    if (!m_thresholdUpToDate) {
        if (model.HasGeometry())
            UploadPoints(model, VertexAttribute_Threshold, m_thresholds);
        m_thresholdUpToDate = true;
    }
}

void CCellPackDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, m_positions.constData(), m_positions.size(),
                                   min, max);
}

void CCellPackDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                      QString &variableName, double &value, QString &valueText)
{
    DVector3D hit;
    IVector3D id;
    // The range test also covers a pick made before SetCells shortened the list. On this path the
    // caller's outputs keep what they held.
    if (!PointGeometry::ReadPick(item, hit, id) || id.x < 0 || id.x >= m_cells.size())
        return;
    ijk = m_cells[int(id.x)];
    point = hit;
    variableName.clear();
    // DBL_MAX with an empty name and text stands for no value: a picked cell reports only its ijk
    // and the hit point.
    value = DBL_MAX;
    valueText.clear();
}
