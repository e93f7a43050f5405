#pragma once
// The line-like drawables' shape: the points of a curve, the cells of a
// cell pack and the polylines of a multi-line drawable, with the list of
// multi-line drawables being animated.

#include "drawables/drawable.h"

class CShaderProgram;
class CSurfaceRawModel;
class IGLFunctions;
class IGrid;
class ISolution;

#include <QList>
#include <QPair>
#include <QVector>

#include <memory>

// An open polyline drawn in immediate mode (the streamline dock's curve):
// no buffers, no lists, no picking, never dirty.
class CCurveDrawable : public CDrawable
{
public:
    CCurveDrawable(const QVector<DVector3D> &points, qint64 simulationId, qint64 viewerId, qint64 itemId);
    // An empty curve.
    CCurveDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Uniforms of the program, as the line drawable's.
    void ApplyUniforms();

    void SetPoints(const QVector<DVector3D> &points);
    const QVector<DVector3D> &GetPoints() const { return m_points; }

    // Each segment (i, i + 1) as a pair of line vertices in one primitive,
    // in the wireframe colour; nothing below two points.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    QVector<DVector3D> m_points;
};

// The cells of a structured block as points at their centres, coloured by
// value and cut by thresholds; always drawn as points through buffers.
class CCellPackDrawable : public CDrawable
{
public:
    CCellPackDrawable(const QVector<IVector3D> &cells, qint64 simulationId, qint64 viewerId, qint64 itemId);
    // An empty pack.
    CCellPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CCellPackDrawable() override;

    // Uniforms of the program: the wireframe colour as constant colour,
    // unlit, thresholds over the whole item.
    void ApplyUniforms();

    // IJK of each cell.
    void SetCells(const QVector<IVector3D> &cells);
    const QVector<IVector3D> &GetCells() const { return m_cells; }
    qint64 GetCellCount() const { return m_cells.size(); }
    // The grid's centre of cell i; (0, 0, 0) without a grid.
    DVector3D GetCellCentre(qint64 i, IGrid *grid, double tolerance) const;
    void GetCellCentreInto(DVector3D &out, qint64 i, IGrid *grid, double tolerance) const;
    // The solution's value at cell i; 0.0 without a structured solution.
    double GetCellValue(qint64 i, ISolution *solution) const;

    // What the stages built, element i for cell i.
    const QVector<DVector3D> &GetPositions() const { return m_positions; }
    const QVector<float> &GetValues() const { return m_values; }
    const QVector<DVector3D> &GetThresholds() const { return m_thresholds; }
    // Null until the first draw.
    const CSurfaceRawModel *GetModel() const { return m_model.get(); }

    // The grid transform of the item at the time code.
    STransform GetItemTransform() const override;
    bool IsDirty() const override;
    void Prepare() override;
    // The stale stages uploaded, then every cell as a point, whatever the
    // display type.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The picked cell's IJK; nothing written for an id outside the pack.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    struct SItemContext;
    bool IsModelMissing() const;
    void BuildGeometry();
    void BuildValues();
    void BuildThresholds();
    void UploadStaleStages();

    std::unique_ptr<CSurfaceRawModel> m_model;
    QVector<DVector3D> m_positions;
    QVector<float> m_outlineFlags;
    QVector<float> m_values;
    QVector<DVector3D> m_thresholds;
    QVector<IVector3D> m_cells;
};

// A polyline vertex: its point and where it lies (zone item id, cell index).
using SLinePoint = QPair<DVector3D, QPair<qint64, qint64>>;
using LineList = QList<QVector<SLinePoint>>;

class CMultiLineDrawable : public CDrawable
{
public:
    CMultiLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    // Leaves the animated list.
    ~CMultiLineDrawable() override;

    void SetLines(const LineList &lines);
    const LineList &GetLines() const { return m_lines; }
    // index must be valid unless the list is empty.
    void RemoveLineAt(int index);
    void SetAnimated(bool animated);
    bool IsAnimated() const { return m_animated; }
    // Size factor of the spheres the animation moves along the lines.
    void SetSphereScale(double scale) { m_sphereScale = scale; }
    double GetSphereScale() const { return m_sphereScale; }

    // The drawables animated now, each once. GUI thread only.
    static const QList<CMultiLineDrawable *> &AnimatedDrawables();

    // Drawing: uniforms of the program, the node list, and the line list as
    // smooth lines or as tubes of radius max(t s / d, 1e-6) with 12 sides (t
    // the line thickness, 2 when not positive; s the length scale; d the
    // divisor).
    void ApplyUniforms();
    void BuildNodeList();
    void BuildLineList();
    // The values of the points of all lines, in order.
    void SetValues(const QVector<float> &values) { m_values = values; }
    const QVector<float> &GetValues() const { return m_values; }
    void SetDrawTubes(bool tubes) { m_drawTubes = tubes; }
    bool IsDrawTubes() const { return m_drawTubes; }
    void SetTubeLengthScale(double scale) { m_tubeLengthScale = scale; }
    double GetTubeLengthScale() const { return m_tubeLengthScale; }
    void SetTubeDivisor(double divisor) { m_tubeDivisor = divisor; }
    double GetTubeDivisor() const { return m_tubeDivisor; }
    // The length of every line, one entry per line, as the tubes keep them.
    void RebuildTubeEntries();
    const QVector<double> &GetTubeEntries() const { return m_tubeEntries; }

private:
    static QList<CMultiLineDrawable *> &AnimatedList();
    // Opens the list of slot with the program present; null without one.
    IGLFunctions *OpenLineList(int slot, CShaderProgram *&program);
    // Value running index of the flat value list; NaN past its end.
    float ValueAt(int index) const;

    QVector<float> m_values;
    bool m_drawTubes = false;
    double m_tubeLengthScale = 0.0;
    double m_tubeDivisor = 40000.0;
    QVector<double> m_tubeEntries;

    LineList m_lines;
    bool m_animated = false;
    double m_sphereScale = 1.0;
};
