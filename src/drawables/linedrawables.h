#pragma once
// The line-like drawables' shape: the points of a curve, the cells of a
// cell pack and the polylines of a multi-line drawable, with the list of
// multi-line drawables being animated.

#include "drawables/drawable.h"

class CShaderProgram;
class CSurfaceShaderProgram;
class CSurfaceRawModel;
class IGLFunctions;
class IGrid;
class ISolution;

#include <QList>
#include <QPair>
#include <QSet>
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

// The streamlines of one streamline item in one view: polylines whose points
// know their zone and cell, coloured by a variable, drawn as smooth lines or
// lit tubes from display lists, some lines emphasised, and animated with
// streaks, dots or spheres redrawn every frame.
class CMultiLineDrawable : public CDrawable
{
public:
    enum AnimationStyle_e
    {
        AnimationStyle_None = 0,
        AnimationStyle_Streaks = 1,
        AnimationStyle_Spheres = 2,
        AnimationStyle_Dots = 3,
        AnimationStyle_SphereRows = 4
    };

    CMultiLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    // Leaves the animated list.
    ~CMultiLineDrawable() override;

    // Also measures the lines again.
    void SetLines(const LineList &lines);
    const LineList &GetLines() const { return m_lines; }
    // index must be valid unless the list is empty.
    void RemoveLineAt(int index);
    void SetAnimated(bool animated);
    bool IsAnimated() const { return m_animated; }
    // Size factor of the spheres the animation moves along the lines.
    void SetSphereScale(double scale) { m_sphereScale = scale; }
    double GetSphereScale() const { return m_sphereScale; }

    // Indices into the lines drawn emphasised.
    void SetHighlightedLines(const QSet<qint64> &lines) { m_highlightedLines = lines; }
    const QSet<qint64> &GetHighlightedLines() const { return m_highlightedLines; }
    // AnimationStyle_e; above the last style nothing moves.
    void SetAnimationStyle(int style) { m_animationStyle = style; }
    int GetAnimationStyle() const { return m_animationStyle; }
    void SetStreakCount(qint64 count) { m_streakCount = count; }
    qint64 GetStreakCount() const { return m_streakCount; }
    void SetAnimationSpeed(qint64 speed) { m_animationSpeed = speed; }
    qint64 GetAnimationSpeed() const { return m_animationSpeed; }
    void SetStreakGapPercent(qint64 percent) { m_streakGapPercent = percent; }
    qint64 GetStreakGapPercent() const { return m_streakGapPercent; }
    void SetDownstream(bool downstream) { m_downstream = downstream; }
    bool IsDownstream() const { return m_downstream; }
    // The animation clock in ticks; the animation timer advances it.
    void SetAnimationStep(qint64 step) { m_animationStep = step; }
    void AdvanceAnimation() { ++m_animationStep; }
    qint64 GetAnimationStep() const { return m_animationStep; }

    // The drawables animated now, each once. GUI thread only.
    static const QList<CMultiLineDrawable *> &AnimatedDrawables();
    // Drops the display lists and the prepared geometry: the next paint
    // builds the lines and their marks again.
    void RebuildDrawing()
    {
        ReleaseLists();
        InvalidateGeometry();
    }

    bool IsDirty() const override;
    // Builds geometry and values while their stages are stale; the draw
    // marks them up to date once the lists are compiled.
    void Prepare() override;
    // Interaction never swaps the lines for a cheaper picture.
    bool CanDrawSimplified() const override { return false; }
    // The lists depend on the width: they are released, so the view's
    // context must be current.
    void SetLineThickness(double thickness) override;
    // lineOnly: the shaded display counts as lines too. Styles 1, 3 and 4
    // draw the animation instead of the lines, style 2 over them.
    void Draw(bool lineOnly) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

    // Drawing: uniforms of the program, the node list, and the line list as
    // smooth lines or as tubes of radius max(t s / d, 1e-6) with 12 sides (t
    // the line thickness, 2 when not positive; s the diagonal; d the
    // divisor).
    void ApplyUniforms();
    void BuildNodeList();
    void BuildLineList();
    // The values of the points of all lines, in order.
    void SetValues(const QVector<float> &values) { m_values = values; }
    const QVector<float> &GetValues() const { return m_values; }
    void SetDrawTubes(bool tubes) { m_drawTubes = tubes; }
    bool IsDrawTubes() const { return m_drawTubes; }
    // The length the tube radius scales with: the diagonal of the box
    // around all points, until set otherwise or the lines change.
    void SetTubeLengthScale(double scale) { m_diagonal = scale; }
    double GetTubeLengthScale() const { return m_diagonal; }
    double GetTubeDivisor() const { return m_tubeDivisor; }

    // Measures every line (cumulative length at each point), the longest
    // line, the diagonal and the tube divisor of the simulation's module.
    void ComputeArcLengths();
    const QVector<QVector<double>> &GetArcLengths() const { return m_arcLengths; }
    double GetMaxLineLength() const { return m_maxLineLength; }
    // The current frame of the animation style, with the current program.
    void DrawAnimation();

private:
    static QList<CMultiLineDrawable *> &AnimatedList();
    // Opens the list of slot with the program present; null without one.
    IGLFunctions *OpenLineList(int slot, CShaderProgram *&program);
    // Value running index of the flat value list; NaN past its end.
    float ValueAt(int index) const;
    // The radius of the tubes at factor of the full one.
    double TubeRadius(double factor) const;
    void BuildGeometry();
    void BuildValues();
    void DrawHighlightedLines(CSurfaceShaderProgram &program);

    LineList m_lines;
    QSet<qint64> m_highlightedLines;
    QVector<float> m_values;
    int m_animationStyle = AnimationStyle_None;
    qint64 m_streakCount = 50;
    qint64 m_animationSpeed = 8;
    qint64 m_streakGapPercent = 40;
    bool m_animated = false;
    QVector<QVector<double>> m_arcLengths;
    double m_maxLineLength = 0.0;
    double m_diagonal = 0.0;
    double m_tubeDivisor = 40000.0;
    bool m_downstream = true;
    qint64 m_animationStep = 0;
    double m_sphereScale = 1.0;
    bool m_drawTubes = false;
};
