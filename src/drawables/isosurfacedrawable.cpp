// The ISO-surface drawable: its life, when it must prepare, the stage
// dispatch, drawing on vertex buffers or display lists, bounds and the pick
// read-out. The stages are in isosurfacedrawablestages.cpp.

#include "drawables/pointgeometry.h"
#include "drawables/isosurfacedrawable.h"

#include "drawables/drawablesources.h"
#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "view/rawmodel.h"
#include "view/shaderprogram.h"

#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <functional>

namespace
{
constexpr qint64 kIsoUnstructuredGridType = 2;
constexpr int kIsoPointStride = int(sizeof(DVector3D));

bool IsoUsesDisplayLists()
{
    return CPreferences::Instance()->GetUseDisplayLists();
}

// IsDirty and Prepare both read the clock here, so they judge a time change by the same value.
double CurrentTime(const CDrawable &drawable)
{
    return CSimulationManager::Instance()->GetSimulationTime(drawable.GetViewerId(), drawable.GetSimulationId(),
                                                             false);
}

} // namespace

// A new surface starts shaded in magenta with every stage due. Only the index of the inherited
// colormap is replaced by the preferred one; its other settings are kept.
CISOSurface::CISOSurface(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    AllowValueDisplayTypes();
    ApplyDisplayType(DisplayType_Shaded);
    InvalidateAll();
    SetShadeColor(QColor(255, 0, 255));
    SColormap colormap = GetColormap();
    colormap.index = qint32(CPreferences::Instance()->GetDefaultColormap());
    SetColormap(colormap);
}

CISOSurface::~CISOSurface() = default;

// The vertices lie where this variable reaches the ISO value, so no stage survives a change.
// Setting the same id again also rebuilds everything.
void CISOSurface::SetIsoVariableId(qint64 variableId)
{
    m_isoVariableId = variableId;
    InvalidateAll();
}

void CISOSurface::SetIsoValue(double value)
{
    m_isoValue = value;
    InvalidateAll();
}

// Picks the one family that is drawn. The order is a priority: with wireframe and vectors both on,
// the surface wins and no arrows appear. IsNodeVisible is not asked, so it adds nodes to a surface
// already drawn but does not select the family.
CISOSurface::Family_e CISOSurface::GetActiveFamily() const
{
    if (IsDrawWireframe() || IsDrawShaded() || IsDrawOutlines() || IsDrawNodes())
        return Family_Surface;
    if (IsVectorsShown())
        return Family_Vector;
    if (IsContoursShown())
        return Family_Contour;
    return Family_None;
}

// Only the family's own model counts. Family_None has none, and display lists need none, so both
// answer false.
bool CISOSurface::IsModelMissing(Family_e family) const
{
    if (IsoUsesDisplayLists())
        return false;
    const std::unique_ptr<CSurfaceRawModel> *model = family == Family_Surface  ? &m_surfaceModel
                                                     : family == Family_Vector ? &m_vectorModel
                                                     : family == Family_Contour ? &m_contourModel
                                                                                : nullptr;
    return model && (!*model || (*model)->NeedsCreate());
}

// True when everything must be rebuilt: the time has moved, subjects are waiting to be computed,
// or the active family has no usable model yet.
bool CISOSurface::IsFullRefreshDue(double time) const
{
    // A NaN on either side counts as a change.
    return !(m_timeCode == time) || (m_subjects && m_subjects->CountPendingSubjects() != 0)
           || IsModelMissing(GetActiveFamily());
}

// Narrower than IsDirty: a change of time, family or stage does not force a Prepare, only subjects
// still to be computed.
bool CISOSurface::IsPrepareForced() const
{
    return m_subjects && m_subjects->CountPendingSubjects() != 0;
}

// The full-refresh test comes first, so pending subjects or a new time report dirty even when no
// family is shown.
bool CISOSurface::IsDirty() const
{
    if (IsFullRefreshDue(CurrentTime(*this)))
        return true;
    const Family_e family = GetActiveFamily();
    if (family == Family_None)
        return false;
    // The arrays hold another family's data.
    if (family != m_arraysFamily)
        return true;
    switch (family) {
    case Family_Surface:
        return !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate);
    case Family_Vector:
        return !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate);
    default:
        // Contours are built and uploaded as a single stage, so one flag stands for their geometry
        // and values together.
        return !m_colorsUpToDate;
    }
}

// Brings the arrays up to date for the active family without drawing. DrawBuffers or DrawLists
// later passes on the stages still flagged as due.
void CISOSurface::Prepare()
{
    // Read once, so the time compared is also the time stored.
    const double time = CurrentTime(*this);
    if (IsFullRefreshDue(time)) {
        InvalidateAll();
        // Stored so the next check sees no change: going from 1.0 to 2.0 invalidates everything
        // once, after which only a new time, pending subjects or a missing model do so again.
        m_timeCode = time;
        if (m_subjects)
            m_subjects->ComputePendingSubjects();
    }
    // The families share the arrays: only the one drawn is built, and a
    // change of family rebuilds it whole.
    const Family_e family = GetActiveFamily();
    if (family != Family_None && family != m_arraysFamily)
        InvalidateAll();
    if (family == Family_Contour) {
        if (!m_colorsUpToDate)
            BuildContours();
        // Contours get no threshold triples, which is why DrawPictures clears the threshold matrix
        // for them.
        return;
    }
    if (family == Family_None)
        return;
    // Arrows on vertex buffers repeat each ISO vertex five times.
    const bool arrows = family == Family_Vector;
    const qint64 copies = arrows ? 5 : 1;
    // Geometry comes first because the later stages fill arrays that run parallel to its vertices.
    // With copies at 5, three ISO vertices take 15 entries in each of them.
    if (!m_geometryUpToDate) {
        if (arrows)
            BuildVectorGeometry();
        else
            BuildGeometry();
    }
    if (!m_valuesUpToDate)
        BuildValues(copies);
    if (!m_thresholdUpToDate)
        BuildThresholds(copies);
    if (arrows && !m_vectorsUpToDate)
        BuildVectors(copies);
}

// Returns the family's model, created on first use, with its vertex array in place. Null means
// there are no GL functions to create it with. Family_None would get the contour model, so callers
// must rule it out first, as Draw does.
CSurfaceRawModel *CISOSurface::Model(Family_e family)
{
    std::unique_ptr<CSurfaceRawModel> &model = family == Family_Surface  ? m_surfaceModel
                                               : family == Family_Vector ? m_vectorModel
                                                                         : m_contourModel;
    if (!model) {
        IGLFunctions *gl = GLFunctions();
        if (!gl)
            return nullptr;
        model = std::make_unique<CSurfaceRawModel>(gl);
    }
    if (model->NeedsCreate())
        model->CreateVertexArray();
    return model.get();
}

// Everything is drawn in the first pass; the later one adds nothing.
void CISOSurface::Draw(bool laterPass)
{
    if (laterPass)
        return;
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!program)
        return;
    // Must run before the pictures, which override parts of this state, such as colour, light and
    // alpha, for each picture.
    ApplyUniforms();
    const Family_e family = GetActiveFamily();
    // Arrays built for another family are not drawn before Prepare rebuilds them.
    if (family == Family_None || family != m_arraysFamily)
        return;
    if (IsoUsesDisplayLists())
        DrawLists(*program, family);
    else
        DrawBuffers(*program, family);
}

// Uploads the stages that are due, raises their flags and draws. Each stage goes up on its own, so
// a change of values alone does not resend the positions.
void CISOSurface::DrawBuffers(CSurfaceShaderProgram &program, Family_e family)
{
    CSurfaceRawModel *model = Model(family);
    if (!model)
        return;
    const bool geometryDue = family == Family_Contour ? !m_colorsUpToDate : !m_geometryUpToDate;
    // Counted before the uploads, because they raise the flags tested here. Several due stages
    // still add only one version.
    if (geometryDue || (family != Family_Contour && !(m_valuesUpToDate && m_thresholdUpToDate))
        || (family == Family_Vector && !m_vectorsUpToDate))
        ++m_stateVersion;
    if (geometryDue) {
        ListBuilding::SSurfaceArrays upload;
        upload.positions = &m_arrays.positions;
        upload.normals = &m_arrays.normals;
        upload.outlineFlags = &m_arrays.outlineFlags;
        // Contour vertices are drawn in order, two per segment, and need no index set.
        if (family != Family_Contour)
            upload.indexSets[0] = &m_arrays.wireframeIndices;
        // Drops the count of the previous upload. The line picture below tests it, and a stale
        // count would draw edges that no longer exist.
        model->SetIndexCount(0, 0);
        ListBuilding::UploadSurfaceArrays(*model, upload);
        // The pictures drawn with DrawArrays cover this many vertices, so it must follow the size
        // of the new arrays.
        model->SetVertexCount(m_arrays.positions.size());
        if (model->HasGeometry() && family == Family_Vector && !m_arrays.arrowCoords.isEmpty())
            model->UploadAttribute(VertexAttribute_IJ, 3, kIsoPointStride, m_arrays.arrowCoords.size(),
                                   m_arrays.arrowCoords.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
        if (family == Family_Contour) {
            SurfaceLists::UploadValues(*model, m_arrays.values);
            m_colorsUpToDate = true;
        } else {
            m_geometryUpToDate = true;
        }
    }
    if (family != Family_Contour) {
        if (!m_valuesUpToDate)
            UploadValues(*model);
        // The prepared triples, so that thresholds and holes act here as
        // they do in the display lists.
        if (!m_thresholdUpToDate)
            UploadThresholds(*model);
    }
    if (family == Family_Vector && !m_vectorsUpToDate) {
        if (model->HasGeometry() && !m_arrays.vectors.isEmpty())
            model->UploadAttribute(VertexAttribute_Vector, 3, kIsoPointStride, m_arrays.vectors.size(),
                                   m_arrays.vectors.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
        // Raised even when there was nothing to upload; otherwise an empty surface would stay
        // dirty for good.
        m_vectorsUpToDate = true;
    }
    // This return stands after the uploads so that an empty surface still has its flags raised.
    if (!model->HasGeometry())
        return;

    model->Bind();
    // Maps each picture to its draw call. Nodes are all vertices as points, faces are consecutive
    // triples and contours consecutive pairs; only wireframe edges and arrows go through index set
    // 0.
    DrawPictures(program, family, [model](int slot) {
        switch (slot) {
        case DisplayList_Nodes:
            model->DrawArrays(GL_POINTS);
            break;
        case DisplayList_Shaded:
            model->DrawArrays(GL_TRIANGLES);
            break;
        case DisplayList_Contours:
            model->DrawArrays(GL_LINES);
            break;
        default:
            // Wireframe edges or arrow lines.
            if (model->GetIndexCount(0) > 0)
                model->DrawElements(GL_LINES);
            break;
        }
    });
    model->Release();
}

// Sets the colours and light of each picture and leaves the drawing to the callback, so buffers
// and display lists look alike. Draws one picture for arrows or contours and up to three for a
// surface.
void CISOSurface::DrawPictures(CSurfaceShaderProgram &program, Family_e family, const std::function<void(int)> &draw)
{
    const auto lines = [&]() {
        program.SetConstColor(GetWireframeColor());
        program.SetEnableLight(0.0f);
    };
    if (family == Family_Vector) {
        lines();
        draw(DisplayList_Vectors);
        return;
    }
    if (family == Family_Contour) {
        program.SetConstColor(GetWireframeColor());
        // No thresholds were prepared for contours, so a matrix still held by the program must not
        // mask them.
        ClearThresholdMatrix(&program);
        program.SetEnableLight(0.0f);
        draw(DisplayList_Contours);
        return;
    }
    if (IsDrawNodes() || IsNodeVisible()) {
        lines();
        draw(DisplayList_Nodes);
    }
    if (IsDrawWireframe() || IsDrawOutlines()) {
        lines();
        draw(DisplayList_Wireframe);
    }
    if (IsDrawShaded()) {
        // Faces come last because this clears the selection that nodes and edges are meant to
        // show. They also return to the drawable's own alpha, whatever the selection had set.
        program.SetSelected(false);
        program.SetHighlighted(false);
        program.SetAlphaValue(float(GetAlphaValue()));
        program.SetConstColor(GetShadeColor());
        program.SetEnableLight(1.0f);
        draw(DisplayList_Shaded);
    }
}

// Recompiles the family's lists when a stage is due, then plays the ones DrawPictures asks for.
// Lists hold positions, values and thresholds together, so unlike buffers they cannot be refreshed
// stage by stage.
void CISOSurface::DrawLists(CSurfaceShaderProgram &program, Family_e family)
{
    IGLFunctions *gl = GLFunctions();
    if (!gl)
        return;
    // The lists of the family are compiled together whenever one of its
    // stages is due.
    const bool due = family == Family_Contour ? !m_colorsUpToDate
                     : family == Family_Vector
                         ? !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate)
                         : !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate);
    if (due) {
        ++m_stateVersion;
        // The old lists go first, so a picture that is not compiled this time cannot show its
        // former content.
        ReleaseLists();
        if (family == Family_Contour) {
            BuildContourList();
            m_colorsUpToDate = true;
        } else if (family == Family_Vector) {
            BuildVectorList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = true;
        } else {
            BuildNodeList();
            BuildWireframeList();
            BuildShadedList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
        }
    }
    DrawPictures(program, family, [gl, this](int slot) {
        const quint32 list = GetDisplayList(slot);
        // A picture may have no list, for example the shaded one when BuildShadedList returned
        // early.
        if (list != kNoList)
            gl->glCallList(list);
    });
}

// Widens min and max by the projected vertices that are drawn and never shrinks them. Without
// positions both stay as passed in.
void CISOSurface::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // The item transform is applied first, then the view.
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    const QVector<DVector3D> &positions = m_arrays.positions;
    if (positions.isEmpty())
        return;
    const QVector<DVector3D> &thresholds = m_arrays.thresholds;
    // The z of a threshold triple is its hole entry, and 0 means the vertex is cut away. The test
    // is used only when there is a triple for each position, which keeps the lookup in range.
    const bool skipHoles = IsShowHoles() && thresholds.size() >= positions.size();
    const auto extend = [&](int index) {
        if (index < 0 || index >= positions.size() || (skipHoles && thresholds[index].z == 0.0))
            return;
        const DVector3D &p = positions[index];
        const QVector3D q = matrix.map(QVector3D(float(p.x), float(p.y), float(p.z)));
        min = DVector3D(std::min(min.x, double(q.x())), std::min(min.y, double(q.y())), std::min(min.z, double(q.z())));
        max = DVector3D(std::max(max.x, double(q.x())), std::max(max.y, double(q.y())), std::max(max.z, double(q.z())));
    };
    // Contour segments are drawn in order, not through the index list.
    if (m_arraysFamily == Family_Contour) {
        for (int i = 0; i < positions.size(); ++i)
            extend(i);
        return;
    }
    for (const quint32 entry : m_arrays.wireframeIndices) {
        // Arrow indices count five corners per node, so only the node itself is used, not the
        // arrow tip. With m_verticesPerNode at 5, entry 12 belongs to node 2 and gives index 10;
        // at 1 it gives index 2. At 0 the entry is already a vertex index.
        const qint64 index = m_verticesPerNode > 0 ? qint64(entry / 5) * m_verticesPerNode : qint64(entry);
        // An oversized index is cut to positions.size(), which fits an int and which extend
        // rejects.
        extend(int(std::min<qint64>(index, positions.size())));
    }
}

// Reads the value at a picked ISO vertex by interpolating between the two grid nodes it lies
// between. The pick id holds the subject's place in the list, the vertex within that subject and
// the item id. An early return leaves value, name and text as the caller passed them.
void CISOSurface::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                double &value, QString &valueText)
{
    Q_UNUSED(ijk)
    IVector3D pickId;
    if (!PointGeometry::ReadPick(item, point, pickId) || !m_subjects)
        return;
    const QVector<qint64> ids = m_subjects->GetSubjectItemIds();
    // The item id must still match its place in the list, so a pick made against a different set
    // of subjects is ignored.
    if (pickId.x < 0 || pickId.x >= ids.size() || ids[int(pickId.x)] != pickId.z)
        return;
    const int subject = int(pickId.x);
    const SDrawableSubjectLists lists = m_subjects->GetSubjectLists(subject);
    const qint64 j = pickId.y;
    // The three lists run in parallel, so the vertex number has to lie inside each of them.
    if (!lists.firstNodes || !lists.secondNodes || !lists.weights || j < 0 || j >= lists.firstNodes->size()
        || j >= lists.secondNodes->size() || j >= lists.weights->size())
        return;

    const qint64 variableId = GetColoringVariable();
    const qint64 itemId = pickId.z;
    // Asked for at the time the surface was prepared with, over the widest index box. -1 means no
    // colouring variable.
    ISolution *solution =
        variableId == -1 ? nullptr
                         : CSolutionManager::Instance()->GetSolution(variableId, GetSimulationId(), itemId,
                                                                      m_timeCode, IVector3D(1, 1, 1),
                                                                      IVector3D(32000, 32000, 32000));
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *subjectItem = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    const double t = (*lists.weights)[int(j)];
    const IVector3D &first = (*lists.firstNodes)[int(j)];
    const IVector3D &second = (*lists.secondNodes)[int(j)];
    if (!solution) {
        // DBL_MAX tells the caller that there is no value here.
        value = DBL_MAX;
    } else if (subjectItem && subjectItem->GetGridType() == kIsoUnstructuredGridType) {
        // The weight belongs to the first node: with t = 0.25 and node values 10 and 20 the result
        // is 2.5 + 15 = 17.5. Unstructured grids number their nodes in x alone.
        value = t * solution->GetValue(first.x) + (1.0 - t) * solution->GetValue(second.x);
    } else if (auto *structured = dynamic_cast<IStructredSolution *>(solution)) {
        value = t * structured->GetValueAt(first) + (1.0 - t) * structured->GetValueAt(second);
    } else {
        value = GetEffectiveColormapRange().second;
    }
    // Handed back only after the last read. The structured pointer is the same object, so one
    // Dispose is enough.
    if (solution)
        solution->Dispose();

    // The text stays empty, and the name does too unless the surface is coloured by a scalar that
    // can be found.
    variableName.clear();
    valueText.clear();
    if (IsScalarColored()) {
        const IVariable *variable = CVariableManager::Instance()->GetVariable(GetScalarVariable());
        if (variable)
            variableName = variable->GetName();
    }
}

// DrawLists calls this for each due surface; DrawPictures plays the result only while nodes are
// shown.
void CISOSurface::BuildNodeList()
{
    CompileNodesInOrder();
}

void CISOSurface::BuildWireframeList()
{
    CompileWireframeLines();
}

void CISOSurface::BuildShadedList()
{
    // Every three vertices in order make a triangle.
    if (!IsDrawShaded())
        return;
    // Each vertex carries its normal and threshold triple, so lighting and masking work as they do
    // on buffers.
    CompileList(DisplayList_Shaded, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        SurfaceLists::EmitInOrder(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_TRIANGLES,
                                  SurfaceLists::Vertex_Normal | SurfaceLists::Vertex_Threshold);
    });
}

// Nothing is reported back: DrawLists marks the contours up to date after this call whether or not
// a list came of it.
void CISOSurface::BuildContourList()
{
    CompileContourSegments(false);
}

// One list holds the complete arrows, so DrawLists raises the geometry, value, threshold and
// vector flags together after it.
void CISOSurface::BuildVectorList()
{
    CompileArrows(nullptr);
}
