#pragma once
// The container items of a Kelvo simulation: a body groups zones that move
// as one rigid body (kind 1), a formation groups bodies that move together
// and carries the force coefficients' reference values and the stages of its
// degrees of freedom (kind 4). Each writes its lines, then its children's.

#include "core/geometry.h"
#include "modules/kelvo/items/kelvoitem.h"

class CBody : public CKelvoItem
{
public:
    // A container with no children yet.
    CBody();

    // Settings copy between bodies: "1D.Multiblock", "1D.External" and name
    // part 0. False, with nothing changed, for an item of another kind.
    bool LoadExtraData(const CItem *source) override;
    QByteArray SaveExtraData() const override;

    bool IsMultiblock() const;
    void SetMultiblock(bool multiblock);
    bool IsExternal() const;
    void SetExternal(bool external);
    bool CutsZones() const;
    void SetCutsZones(bool cuts);

    // Banner, "-body new" and the zones' blocks. False, with nothing
    // written, without a simulation; false too when a zone fails.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
    // Whether a zone of the body is written, none of excludedIds.
    bool HasWrittenZone(const QVector<qint64> &excludedIds) const;
};

class CFormation : public CKelvoItem
{
public:
    // A container with no children yet.
    CFormation();

    // Settings copy between formations: the reference area, length, point
    // and its inside flag, and name part 0. False, with nothing changed, for
    // an item of another kind.
    bool LoadExtraData(const CItem *source) override;
    QByteArray SaveExtraData() const override;

    // 999999 (in every component) stands for a value not set.
    double GetRefArea() const;
    void SetRefArea(double area);
    DVector3D GetRefLength() const;
    void SetRefLength(const DVector3D &length);
    DVector3D GetRefPoint() const;
    void SetRefPoint(const DVector3D &point);
    // Whether the reference point moves with the formation.
    bool IsRefPointInside() const;
    void SetRefPointInside(bool inside);

    // Stages of the degrees of freedom, in sub-pack order.
    QVector<qint64> GetStageIds() const;
    qint64 GetStageCount() const;
    // An id above every stage id the formation held (1 for the first
    // stage); -1 when none is left.
    qint64 AddStage();
    // Nothing for an id that is not a stage.
    void RemoveStage(qint64 stageId);
    double GetStageSpanMin(qint64 stageId) const;
    double GetStageSpanMax(qint64 stageId) const;
    void SetStageSpan(qint64 stageId, double spanMin, double spanMax);

    // Its option lines, the bodies' blocks and "-formation clear", then the
    // reference vertex when it stays behind. The closing lines are written
    // even after a failing body; the result is the bodies'.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
};
