#pragma once
// CSurface: the drawable of a rectangular lattice of points of one
// structured block, addressed by surface coordinates u = 1..U, v = 1..V; it
// builds the vertex, value and index arrays of its display families stage by
// stage. CSurfaceDrawable: the lattice on which one grid index is constant,
// limited to an index box.

#include "drawables/drawable.h"
#include "view/rawmodel.h"

#include <QPair>
#include <QVector>

#include <functional>

class CShaderProgram;
class CSurfaceShaderProgram;
class IDisposable;
class IGLFunctions;
class IGrid;
class ISolution;
class IStructredSolution;
class CWorkerSolutions;
struct SChunkBounds;

// The objects a stage fetched from the grid and solution managers; each is
// handed back at the end of the stage.
using HeldList = QVector<IDisposable *>;

class CSurface : public CDrawable
{
public:
    CSurface(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CSurface() override;

    // The lattice, as the kind lays it into the block.
    virtual QPair<qint32, qint32> GetGridSize() const = 0;
    virtual qint64 GetUCount() const = 0;
    virtual qint64 GetVCount() const = 0;
    // Indices across the surface (1 for a plane).
    virtual qint64 GetNormalCount() const = 0;
    // The position of lattice point (u, v) in grid; ok tells whether its
    // index lies in the grid. A null grid gives (0, 0, 0) and ok false.
    virtual DVector3D GetPoint(qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance) = 0;
    virtual bool GetPointInto(DVector3D &point, qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance) = 0;
    virtual IVector3D GetIJK(qint64 u, qint64 v) const = 0;
    // Writes the IJK of (u, v) into ijk; returns the constant index.
    virtual qint64 FillIJK(qint64 ijk[3], qint64 u, qint64 v) const = 0;
    // Without a solution: the top of the colormap range.
    virtual double GetValue(qint64 u, qint64 v, IStructredSolution *solution) = 0;
    // Without a solution: (DBL_MAX, DBL_MAX, DBL_MAX).
    virtual DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) = 0;

    // The display families share one set of arrays, so one of them is
    // prepared and drawn at a time, by this precedence.
    enum SurfaceFamily_e
    {
        SurfaceFamily_None,
        SurfaceFamily_Polygons, // outlines, wireframe, shaded, nodes
        SurfaceFamily_Vectors,
        SurfaceFamily_Contours
    };
    SurfaceFamily_e ShownFamily() const;
    // The vector program while vectors are the family drawn.
    int GetShaderProgramId() const override;

    bool IsDirty() const override;
    void Prepare() override;
    // Sends the stale stages of the shown family (buffers, or display lists
    // with "Basic.UseDisplayLists") and draws it; the polygon family is
    // drawn again through the preview transform while the preview shows.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                       double &value, QString &valueText) override;
    // Bilinear in the lattice cell of the picked triangle, from the point's
    // surface coordinates on it.
    double GetValueInCell(const CGLItem *item, const DVector3D &point) override;

    // The grid to display (the cell grid while showing cells and the item
    // has one, else the node grid), also appended to held; null without one.
    IGrid *getDisplayGrid(HeldList &held);
    bool UsesCellGrid() const { return m_usesCellGrid; }

    // The stage arrays, as the drawing code uploads them.
    const QVector<DVector3D> &GetPositions() const { return m_positions; }
    const QVector<DVector3D> &GetNormals() const { return m_normals; }
    const QVector<DVector3D> &GetSurfaceCoords() const { return m_surfaceCoords; }
    const QVector<DVector3D> &GetThresholds() const { return m_thresholds; }
    const QVector<DVector3D> &GetVectors() const { return m_vectors; }
    const QVector<float> &GetBorderFlags() const { return m_borderFlags; }
    const QVector<float> &GetValues() const { return m_values; }
    const QVector<quint32> &GetWireIndices() const { return m_wireIndices; }
    const QVector<quint32> &GetTriangleIndices() const { return m_triangleIndices; }
    const QVector<quint32> &GetOutlineIndices() const { return m_outlineIndices; }

    // Drawing: uniforms of the program, display lists (nodes at the outline
    // vertices with outlines on, else at the wireframe vertices; faces cut
    // whole by their lowest threshold) and buffers into model, each upload
    // marking its stage up to date.
    void ApplyUniforms();
    void BuildNodeList();
    void BuildOutlineList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildVectorList();
    // The segments in GL_LINES blocks of at most batchLimit vertices, each
    // block holding whole segments.
    void BuildContourList(qint64 batchLimit = 2147483647);
    void UploadGeometry(CSurfaceRawModel &model);
    void UploadValues(CRawModel &model);
    void UploadThresholds(CRawModel &model);

protected:
    // The stages, run from Prepare only.
    void BuildGeometry();
    void BuildValues(qint64 verticesPerPoint);
    void BuildThresholds(qint64 verticesPerPoint);
    // Anchors, normals, glyph attributes, glyph indices, bounds and pick
    // points of the vector glyphs.
    void BuildVectorGeometry();
    // The vector of each point into its verticesPerPoint elements.
    void BuildVectors(qint64 verticesPerPoint);
    // The contour segments over the effective colormap range, their levels,
    // normals, border flags, bounds and pick entries.
    void BuildContours();

    CSurfaceRawModel m_shadedModel;
    CSurfaceRawModel m_contourModel;
    CSurfaceRawModel m_vectorModel;
    QVector<DVector3D> m_positions;
    QVector<DVector3D> m_normals;
    QVector<DVector3D> m_surfaceCoords;
    QVector<DVector3D> m_thresholds;
    QVector<DVector3D> m_vectors;
    QVector<float> m_borderFlags;
    QVector<float> m_values;
    QVector<quint32> m_wireIndices;
    QVector<quint32> m_triangleIndices;
    QVector<quint32> m_outlineIndices;
    // The family whose geometry the arrays hold.
    SurfaceFamily_e m_arraysFamily = SurfaceFamily_None;

private:
    // Compiles slot with body(gl, program) when there are positions and a
    // program.
    void CompileList(int slot, const std::function<void(IGLFunctions &, CShaderProgram &)> &body);

    // The lattice every stage of the polygon family walks: one point less
    // in each direction while the cell grid is in use.
    struct SStageLattice
    {
        qint64 u = 0;
        qint64 v = 0;
        qint64 Count() const { return u * v; }
    };
    SStageLattice StageLattice() const;
    bool IsPolygonFamilyShown() const;
    // The family draws from buffers and its vertex array is not made yet.
    bool ModelMissing(SurfaceFamily_e family) const;
    double ItemTolerance() const;
    // The hole solution of the lattice's box while holes are shown, else
    // null; kept by solutions.
    IStructredSolution *GetHoleSolution(const SStageLattice &lattice, CWorkerSolutions &solutions);
    // A solution over first..last, kept by solutions for the stage's loops;
    // null when the manager has none or it is not structured.
    IStructredSolution *FetchSolution(qint64 variableId, const IVector3D &first, const IVector3D &last,
                                      CWorkerSolutions &solutions);
    // Files the drawn primitives, each vertex marked hidden when a hole.
    void BuildPickTree(const STransform &transform, const QVector<char> &holes);
    // The start of every geometry stage: the item matrix, the bounds reset,
    // the arrays taken for family. Answers the item's transform.
    STransform BeginStage(SurfaceFamily_e family);
    // The bounds found, placed by transform; the pick tree emptied for
    // them and the vertex stream restarted.
    void SettleBounds(const SChunkBounds &bounds, const STransform &transform);
    // The contour stage's hole solution: the hole variable at the colouring
    // variable's location, whatever the holes setting; kept by solutions.
    IStructredSolution *GetContourHoleSolution(const SStageLattice &lattice, CWorkerSolutions &solutions);

    // Drawing. Each Send answers whether the family's model holds vertices
    // once its stale stages are uploaded.
    void DrawWithBuffers(CSurfaceShaderProgram &program, SurfaceFamily_e family, bool overlay);
    void DrawWithLists(CSurfaceShaderProgram &program, SurfaceFamily_e family, bool overlay);
    bool SendPolygonBuffers();
    bool SendVectorBuffers();
    bool SendContourBuffers();
    bool ContourLinesStale() const;
    // The family the shown one replaces: the arrays are rebuilt whole.
    bool FamilyChanged(SurfaceFamily_e family) const;
    void DrawPolygonBuffers(CSurfaceShaderProgram &program, bool overlay);
    void CallPolygonLists(CSurfaceShaderProgram &program, bool overlay);
    void CallList(int slot);
    // drawFamily again with the preview transform after the item's own.
    void DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &drawFamily);
    // Makes the model's vertex array, the model speaking to the drawable's
    // GL functions when it holds nothing yet.
    void CreateModel(CSurfaceRawModel &model);
};

class CSurfaceDrawable : public CSurface
{
public:
    CSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, qint32 normal, const IVector3D &position,
                     const IVector3D &first, const IVector3D &last);

    // Moves the surface without checks against the grid and invalidates
    // every stage.
    void SetIndexSpace(qint64 itemId, const IVector3D &position, const IVector3D &first, const IVector3D &last);

    QPair<qint32, qint32> GetGridSize() const override;
    qint64 GetUCount() const override;
    qint64 GetVCount() const override;
    qint64 GetNormalCount() const override;
    DVector3D GetPoint(qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance) override;
    bool GetPointInto(DVector3D &point, qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance) override;
    IVector3D GetIJK(qint64 u, qint64 v) const override;
    qint64 FillIJK(qint64 ijk[3], qint64 u, qint64 v) const override;
    double GetValue(qint64 u, qint64 v, IStructredSolution *solution) override;
    DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) override;
    STransform GetItemTransform() const override;

    // The index state. Each setter invalidates every stage when the shape
    // changed; start and end stay 1 <= start <= end <= the item's size.
    qint32 GetNormalDirection() const { return m_normal; }
    IVector3D GetPlaneIndex() const { return m_position; }
    IVector3D GetStart() const { return m_first; }
    IVector3D GetEnd() const { return m_last; }
    void SetNormalDirection(qint32 normal);
    // Invalidates only when direction is the normal direction.
    void SetPlaneIndexComponent(int direction, qint64 index);
    void SetPlaneIndex(const IVector3D &position);
    // Taken only within 1 .. the end; invalidates unless direction is the
    // normal direction.
    void SetIndex(int direction, qint64 index);
    void SetIndices(const IVector3D &first);
    // Taken only within the start .. the item's size.
    void SetDimension(int direction, qint64 index);
    void SetDimensions(const IVector3D &last);

private:
    int UDirection() const { return (m_normal + 1) % 3; }
    int VDirection() const { return (m_normal + 2) % 3; }
    IVector3D ItemDimensions() const;

    qint32 m_normal;
    IVector3D m_position;
    IVector3D m_first;
    IVector3D m_last;
};

// Index sets over a lattice of rows x columns points, vertex (r, c) being
// r * columns + c. Each replaces the content of out.
// Two triangles per cell: (a + 1, b + 1, a), (b, b + 1, a).
void BuildSurfaceTriangles(qint64 rows, qint64 columns, QVector<quint32> &out);
// One line strip over every row, then every column, 2 rows columns - 1
// indices.
void BuildSurfaceWireframe(qint64 rows, qint64 columns, QVector<quint32> &out);
// One closed line strip around the border, 2 (rows + columns) - 3 indices.
void BuildSurfaceOutline(qint64 rows, qint64 columns, QVector<quint32> &out);

// The count + 1 contour levels from minimum to maximum, both included;
// none for a count below 1.
QVector<double> ContourLevels(qint64 count, double minimum, double maximum);
// The segments of level in one quad with corners 0 = (r, c - 1),
// 1 = (r + 1, c - 1), 2 = (r + 1, c), 3 = (r, c): their end points two by
// two into out, which has room for 8; returns the segment count. A corner
// on the level counts as below it.
int MarchContourQuad(const DVector3D corners[4], const double values[4], double level, DVector3D out[8]);

// Component c (0 x, 1 y, 2 z) of an index triple.
inline qint64 &IndexComponent(IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}
inline qint64 IndexComponent(const IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}
