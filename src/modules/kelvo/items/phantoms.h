#pragma once
// The phantoms of a Kelvo simulation (kind 3): shapes that kill, revive or
// initialise the grid points of chosen zones without a grid of their own.
// The sub-kind names the shape. Each phantom keeps three placements: the
// local one built from its own points, the world one that moves it as a
// whole and their product, the combined one the views use.

#include "core/transform.h"
#include "modules/kelvo/items/kelvoitem.h"

#include <QList>
#include <QPointF>
#include <QVector>

class CKelvoSimulation;
class CSelectable;

class CPhantom : public CKelvoItem
{
public:
    // The sub-kinds of the five shapes.
    static constexpr qint64 kRegionShape = 0;
    static constexpr qint64 kEllipseShape = 1;
    static constexpr qint64 kEllipsoidShape = 2;
    static constexpr qint64 kCylinderShape = 3;
    static constexpr qint64 kFanShape = 4;

    // Subject lists.
    static constexpr qint64 kKillList = 0;
    static constexpr qint64 kReviveList = 1;

    // 999999 stands for a value or bound not set.
    static constexpr double kNotSet = 999999.0;

    explicit CPhantom(qint64 shape);

    // The item bytes as one byte array, then the combined, the local and the
    // world matrix. The load applies nothing unless all of it reads.
    QByteArray Save() const override;
    bool Load(const QByteArray &bytes, double version) override;

    // The combined transform; setting it leaves the local and world ones.
    DMatrix4x4 GetGridTransform() const override;
    void SetGridTransform(const DMatrix4x4 &transform) override;
    // The world transform becomes transform x world (compose) or transform.
    void ApplyToTree(const STransform &transform, bool compose) override;

    // Per viewer: the phantom's selectables there, each with its own state
    // (bytes: a 64-bit count, then one byte array each; JSON: "selectables",
    // one array of drawable states each). Viewer -1 saves nothing and loads
    // nothing; a count that does not match the viewer loads nothing.
    QByteArray SaveDisplayState(qint64 viewerId) const override;
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    QJsonObject ToJson(qint64 viewerId) const override;
    bool FromJson(const QJsonObject &json, qint64 viewerId, double version) override;

    // One selectable of the shape's class per viewer (-1: every viewer of
    // the simulation); an existing one takes the current values.
    void CreateSelectables(qint64 viewerId) override;

    void RemoveReferencesTo(qint64 itemId) override;
    bool OffsetItemIds(qint64 delta) override;

    // Shape-line modes: the kill, revive and initial-value roles.
    static constexpr qint64 kKillMode = 0;
    static constexpr qint64 kReviveMode = 1;
    static constexpr qint64 kInitMode = 2;

    // The phantom's block of the input file: header, vertex lines once, then
    // a kill row, a revive row and an initial-value row as they apply (a
    // lone kill row naming no zone when none does). False without a
    // simulation (nothing written) or when a step failed.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
    // One shape line in a mode; a revive line is followed by "-revive".
    virtual bool WriteShapeCommand(QTextStream &stream, qint64 mode) const = 0;
    // The "-vertex" lines the shape line names, in world coordinates.
    virtual bool WriteShapeVertices(QTextStream &stream) const = 0;
    // "-chimera do.not.cut.holes.in all", then one cut-holes line per
    // subject of a list (per crop of a cropped zone). False without a
    // simulation.
    bool WriteCutHolesLines(QTextStream &stream, qint64 list, const QVector<qint64> &excludedIds) const;
    // "-init" with the set initial values, "" when none is set.
    QString InitLine() const;

    virtual qint64 GetShapeType() const;
    virtual STransform GetLocalTransform() const;
    virtual void SetTransform(const STransform &transform);
    virtual STransform GetWorldTransform() const;
    // Rebuilds the local transform where the shape has one and pushes the
    // shape's values into its drawables in every view.
    virtual void UpdateShape();
    virtual void UpdateLocalTransform() {}

    // "A1" and "A2" in world coordinates.
    DVector3D GetA1() const;
    DVector3D GetA2() const;
    double GetSemiAxisA() const;
    double GetSemiAxisB() const;
    // False when the world transform mirrors space.
    bool PreservesOrientation() const;
    // "Span", negated when the world transform mirrors space.
    double GetSignedSpan() const;
    double GetSpan() const;
    void SetSpan(double span);

    // The ids of a subject list, in record order.
    QVector<qint64> GetSubjectIds(qint64 list) const;
    // An item is in at most one list: adding it takes it from the other.
    void AddSubject(qint64 list, qint64 itemId);
    void RemoveSubject(qint64 list, qint64 itemId);

    // The initial value "Parameter.<name>", kNotSet when none; storing
    // kNotSet removes it.
    double GetParameter(const QString &name) const;
    void SetParameter(const QString &name, double value);

protected:
    // "-phantom" or "-shape", the shape's identifier in a mode and the side
    // the role applies to.
    static QString GroupKeyword(qint64 mode);
    QString ShapeIdentifier(qint64 mode) const;
    QString SideWord() const;
    // "# Phantom: <full name> (<running number>)".
    void WriteBlockHeader(QTextStream &stream, CKelvoSimulation &simulation) const;
    // A subject list without the excluded ids.
    QVector<qint64> WrittenSubjectIds(qint64 list, const QVector<qint64> &excludedIds) const;
    // "-vertex <name> x y z" at 15 significant digits.
    static void WriteVertexLine(QTextStream &stream, const QString &name, const DVector3D &point,
                                const QString &indent = QString());

    // A stored point in world coordinates.
    DVector3D ToWorld(const DVector3D &stored) const;
    // A world point in the stored frame. False, after the "Input Error" box,
    // when the world transform cannot be inverted.
    bool ToStored(const DVector3D &world, DVector3D &stored) const;
    // The "Input Error" box, through the simulation's record.
    void ShowInputError(const QString &text) const;
    // Local = T(first) Rx(-angle) Ry(-theta) Rz(phi): the canonical shape,
    // first point at the origin and axis along +x, onto the stored points.
    void BuildLocalTransform(const DVector3D &first, const DVector3D &second, double angleDeg);
    void UpdateCombinedTransform();
    // The shape's selectable for a viewer, registered, with its values.
    virtual ISelectable *MakeShapeSelectable(qint64 viewerId) const = 0;
    // Hands the shape's values to the drawable of a selectable.
    virtual void PushShapeValues(ISelectable *selectable) const = 0;
    // The phantom's selectables in a viewer, in the selectable manager's order.
    QList<CSelectable *> PhantomSelectables(qint64 viewerId) const;

    STransform m_localTransform;
    STransform m_worldTransform;
    STransform m_combinedTransform;
};

class CRegionPhantom : public CPhantom
{
public:
    CRegionPhantom();

    // "Start" and "End" as stored; no transform applies to them.
    DVector3D GetStart() const;
    DVector3D GetEnd() const;
    void SetStart(const DVector3D &start);
    void SetEnd(const DVector3D &end);

    bool WriteShapeCommand(QTextStream &stream, qint64 mode) const override;
    // A region has no vertex.
    bool WriteShapeVertices(QTextStream &stream) const override;

protected:
    ISelectable *MakeShapeSelectable(qint64 viewerId) const override;
    void PushShapeValues(ISelectable *selectable) const override;
};

class CEllipsePhantom : public CPhantom
{
public:
    CEllipsePhantom();

    // Points are given in world coordinates.
    void SetA1(const DVector3D &a1);
    void SetA2(const DVector3D &a2);
    double GetAngle() const;
    // Degrees within [-360, 360].
    void SetAngle(double degrees);
    // Not negative.
    void SetB(double b);
    void UpdateLocalTransform() override;

    bool WriteShapeCommand(QTextStream &stream, qint64 mode) const override;
    bool WriteShapeVertices(QTextStream &stream) const override;

protected:
    ISelectable *MakeShapeSelectable(qint64 viewerId) const override;
    void PushShapeValues(ISelectable *selectable) const override;
};

class CEllipsoidPhantom : public CPhantom
{
public:
    CEllipsoidPhantom();

    // Points are given in world coordinates; an unchanged one does nothing.
    void SetA1(const DVector3D &a1);
    void SetA2(const DVector3D &a2);
    // Not negative.
    void SetB(double b);
    void UpdateLocalTransform() override;

    bool WriteShapeCommand(QTextStream &stream, qint64 mode) const override;
    bool WriteShapeVertices(QTextStream &stream) const override;

protected:
    ISelectable *MakeShapeSelectable(qint64 viewerId) const override;
    void PushShapeValues(ISelectable *selectable) const override;
};

class CCylinderPhantom : public CPhantom
{
public:
    CCylinderPhantom();

    // "P0" and "P1" in world coordinates.
    DVector3D GetP0() const;
    DVector3D GetP1() const;
    void SetP0(const DVector3D &p0);
    void SetP1(const DVector3D &p1);
    // Radii at "P0" and "P1": x the inner, y the outer one.
    QPointF GetR0() const;
    QPointF GetR1() const;
    // True when stored or unchanged; false, after a box when showMessage is
    // set, for a negative radius or an inner one above the outer one.
    bool SetR0(const QPointF &radii, bool showMessage);
    bool SetR1(const QPointF &radii, bool showMessage);
    // Also stores "Span" as the length of the axis.
    void UpdateLocalTransform() override;

    bool WriteShapeCommand(QTextStream &stream, qint64 mode) const override;
    bool WriteShapeVertices(QTextStream &stream) const override;

protected:
    ISelectable *MakeShapeSelectable(qint64 viewerId) const override;
    void PushShapeValues(ISelectable *selectable) const override;

private:
    bool SetRadii(const QString &key, const QPointF &radii, bool showMessage);
};

// The unit normal of the triangle (a, b, c) as a fan's input lines take it:
// (c - a) x (b - a); zero for a degenerate one.
DVector3D PhantomTriangleNormal(const DVector3D &a, const DVector3D &b, const DVector3D &c);

class CFanPhantom : public CPhantom
{
public:
    CFanPhantom();

    // A fan is an outline drawn point by point: longer lists are refused
    // where they are set and where a record is read, so that a damaged
    // count cannot ask for unbounded memory.
    static constexpr qint64 kMaxPoints = 10000;

    // Refuses, with the setters' message and nothing changed, a record whose
    // "PointCount" lies outside 0 to kMaxPoints.
    bool Load(const QByteArray &bytes, double version) override;

    // "PointCount", within 0 to kMaxPoints.
    qint64 GetPointCount() const;
    // Point index in world coordinates.
    DVector3D GetPoint(qint64 index) const;
    // The points as stored.
    QVector<DVector3D> GetLocalPoints() const;
    // The points in world coordinates.
    QVector<DVector3D> GetPoints() const;
    // Points in world coordinates; every point from the fourth on is moved
    // into the plane of the first three. More than kMaxPoints are refused
    // with a message, as is a point added beyond them.
    void SetPoints(const QVector<DVector3D> &points);
    // Returns the new point as stored, in world coordinates.
    DVector3D AddPoint(const DVector3D &point);
    // Indices outside the list are ignored.
    void SetPoint(qint64 index, const DVector3D &point);
    void RemovePoint(qint64 index);

    // Every point from the fourth on projected onto the plane of the first
    // three; fewer than four points come back unchanged.
    static QVector<DVector3D> FlattenPoints(const QVector<DVector3D> &points);

    // A concave outline is written triangle by triangle, a convex one (or
    // one of fewer than four points) as the common block.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
    // The whole fan's shape line.
    bool WriteShapeCommand(QTextStream &stream, qint64 mode) const override;
    // A "fan.cylinder" line over the whole fan (triangle -1) or over the
    // three point indices of a triangle; a triangle that faces away from
    // the fan gets the negated span.
    bool WriteFanShape(QTextStream &stream, qint64 mode, qint64 triangle, const IVector3D &corners) const;
    bool WriteShapeVertices(QTextStream &stream) const override;

protected:
    ISelectable *MakeShapeSelectable(qint64 viewerId) const override;
    void PushShapeValues(ISelectable *selectable) const override;

private:
    void StorePoints(const QVector<DVector3D> &stored);
};
