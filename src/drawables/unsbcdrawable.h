#pragma once
// CUnsBCDrawable: the drawable of the faces of one boundary condition of an
// unstructured block: outlines, wireframe, shaded faces and nodes coloured by
// a variable, arrows on the boundary's nodes, or contour lines. Its face
// geometry may be prepared on the view's thread pool next to other
// boundaries.

#include "drawables/surfacelikedrawable.h"
#include "view/rawmodel.h"

#include <QMutex>
#include <QString>
#include <QVector>

#include <functional>

class CSurfaceShaderProgram;
class ISolution;

// Serialises the calls that the geometry stages of all boundaries make into
// shared objects (simulation lookup, grid queries).
extern QMutex g_boundaryGeometryMutex;

// A grid's coordinates as the stages read them: straight from its arrays
// when it offers all three, else point by point through the grid.
struct SGridCoordinateAccess
{
    explicit SGridCoordinateAccess(IGrid *grid);
    // (0, 0, 0) for a node id outside the grid.
    DVector3D Point(qint64 node) const;
    bool Contains(qint64 node) const { return node >= 0 && node < pointCount; }

    IGrid *grid = nullptr;
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    qint64 pointCount = 0;
    bool direct = false;
};

class CUnsBCDrawable : public CSurfaceLikeDrawable
{
public:
    // Arrow vertices one container of positions holds.
    static constexpr qint64 kMaxArrowVertices = 89478485;

    CUnsBCDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const QString &bcName = QString());
    ~CUnsBCDrawable() override;

    void SetBCName(const QString &name) { m_bcName = name; }
    const QString &GetBCName() const { return m_bcName; }

    bool IsDirty() const override;
    // The three steps of the parallel preparation on the calling thread.
    void Prepare() override;
    bool CanPrepareInParallel() const override { return true; }
    // GUI thread: time, the face context and the grids it holds; the
    // coordinate arrays are loaded here, before any task reads them.
    void BeginParallelPrepare() override;
    // Any thread: the face geometry.
    void PrepareInParallel() override;
    // GUI thread: the remaining stages; hands the grids back.
    void EndParallelPrepare() override;
    // GUI thread, after PrepareInParallel threw: nothing drawn until the
    // next preparation.
    void ResetFailedPrepare() override;
    // Uploads the stale stages (or compiles lists) and draws the active
    // group; in the overlay pass shaded faces are drawn as their edges.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                       double &value, QString &valueText) override;
    // The vector program only while the arrows are the group drawn.
    int GetShaderProgramId() const override;

    // The group whose stages wrote the arrays last.
    Group_e BuiltGroup() const { return m_builtGroup; }
    bool IsPrepareFailed() const { return m_prepareFailed; }
    const QVector<qint64> &VertexNodeIds() const { return m_vertexNodeIds; }
    const QVector<qint64> &ArrowNodeIds() const { return m_arrowNodeIds; }
    const CSurfaceRawModel &SurfaceModel() const { return m_surfaceModel; }
    const CSurfaceRawModel &VectorModel() const { return m_vectorModel; }
    const CSurfaceRawModel &ContourModel() const { return m_contourModel; }

    // True when total arrow vertices fit one container; otherwise logs why
    // the arrows of this boundary are not drawn.
    bool ArrowVerticesFit(qint64 total) const;
    // True while the arrow arrays cover every arrow vertex; otherwise logs
    // once per run of such frames and marks the vectors stale.
    bool CheckVectorArrays();

    // Uniforms of the program; thresholds asked on the item.
    void ApplyUniforms();

    // Display lists: nodes at the wireframe vertices, outline and wireframe
    // lines with their outline flags, shaded triangles, arrows with their own
    // normals (none while an arrow array is shorter than the positions),
    // contour segments.
    void BuildNodeList();
    void BuildOutlineList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildVectorList();
    void BuildContourList();
    // Buffers: positions, normals, outline flags and the three index sets
    // into model; marks the geometry stage up to date.
    void UploadGeometry(CSurfaceRawModel &model);

protected:
    // The boundary's faces at time; the grid is held until the preparation
    // ends. False without faces.
    bool BuildFaceContext(double time, SFaceContext &context) override;

    // The stages. copies: entries per node or vertex (1 with display lists);
    // perNode: one entry per arrow node rather than per face vertex.
    void BuildGeometry();
    void BuildVectorGeometry();
    void BuildValues(qint64 copies, bool perNode);
    void BuildThresholds(qint64 copies, bool perNode);
    void BuildVectors(qint64 copies, bool perNode);
    void BuildContours();
    void ClearGeometry();

    // The face context of the running preparation.
    SFaceContext m_faces;

private:
    bool IsContextUsable() const;
    bool IsGroupUpToDate(Group_e group) const;
    // A needed buffer set lacks its vertex array (never with display lists).
    bool ModelsMissing() const;
    // The item matrix taken and the bounds emptied for a geometry build.
    STransform BeginGeometry();
    // The bounds placed by transform and the picking tree emptied to them.
    void RestartPickTree(const STransform &transform);
    // The top of the effective colormap range: the value of a node without
    // data.
    double FallbackValue() const;
    // The node of entry i of a value-like stage.
    qint64 EntryNode(qint64 entry, bool perNode) const;
    qint64 EntryCount(bool perNode) const;
    // The value at node, or fallback without a solution or for a node
    // outside the grid's pointCount points.
    static double NodeValue(ISolution *solution, qint64 node, qint64 pointCount, double fallback);
    void ReleaseHeldGrids();

    // Drawing.
    void DrawBuffers(CSurfaceShaderProgram &program, Group_e group, bool overlay);
    void DrawLists(CSurfaceShaderProgram &program, Group_e group, bool overlay);
    // Nodes, outline, wireframe and shaded faces, each with its uniforms,
    // drawn by drawPart(its display-list slot).
    void DrawSurfaceParts(CSurfaceShaderProgram &program, bool overlay, const std::function<void(int)> &drawPart);
    // The faces again through the preview transform, restoring the
    // fixed-function matrix afterwards.
    void DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &drawFaces);
    // Points the buffer sets at the drawable's GL functions.
    void UseModelFunctions(IGLFunctions *functions);

    QString m_bcName;
    QVector<IGrid *> m_heldGrids;
    CSurfaceRawModel m_surfaceModel;
    CSurfaceRawModel m_contourModel;
    CSurfaceRawModel m_vectorModel;
    IGLFunctions *m_modelFunctions = nullptr;
    QVector<qint64> m_vertexNodeIds;
    QVector<qint64> m_arrowNodeIds;
    Group_e m_builtGroup = Group_None;
    // The group the running preparation builds.
    Group_e m_preparedGroup = Group_None;
    // The path the arrays were last prepared for.
    bool m_preparedForLists = false;
    bool m_vectorArraysWarned = false;
    bool m_prepareFailed = false;
};
