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
class IDisposable;
class IGLFunctions;
class IGrid;
class ISolution;
class IStructredSolution;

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

    bool IsDirty() const override;
    void Prepare() override;
    // Uploading and drawing the arrays belong to the drawing code of the
    // surface kinds; until it is there nothing is drawn.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                       double &value, QString &valueText) override;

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
    void UploadGeometry(CSurfaceRawModel &model);
    void UploadValues(CRawModel &model);
    void UploadThresholds(CRawModel &model);

protected:
    // The stages, run from Prepare only.
    void BuildGeometry();
    void BuildValues(qint64 verticesPerPoint);
    void BuildThresholds(qint64 verticesPerPoint);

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
    bool ModelsMissing(bool polygonFamily) const;
    double ItemTolerance() const;
    // The hole solution of the lattice's box while holes are shown, else
    // null; appended to held.
    IStructredSolution *GetHoleSolution(const SStageLattice &lattice, HeldList &held);
    // A solution over first..last, appended to held; null when the manager
    // has none or it is not structured.
    IStructredSolution *FetchSolution(qint64 variableId, const IVector3D &first, const IVector3D &last,
                                      HeldList &held);
    // Files the drawn primitives, each vertex marked hidden when a hole.
    void BuildPickTree(const STransform &transform, const QVector<char> &holes);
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

// Component c (0 x, 1 y, 2 z) of an index triple.
inline qint64 &IndexComponent(IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}
inline qint64 IndexComponent(const IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}
