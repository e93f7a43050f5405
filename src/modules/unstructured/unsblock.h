#pragma once
// CUnsBlock: the item of one grid block of an unstructured simulation (one
// unstructured grid file, or one zone of a multi-zone CGNS file) with its
// boundary conditions. It keeps the grid's paths and scale, the "BC" group
// (one sub-record per boundary condition, named by its id: name, type,
// sub-type, wall-distance choice, parameters), and shows itself in every
// viewer through its own selectable and one selectable per boundary
// condition, whose look it saves as display bytes and JSON. Its secondary
// key is the block's zone in its grid file (0 for a single-zone file).

#include "core/item.h"

#include <QList>
#include <QString>
#include <QVector>

class CUnstructuredBCSelectable;

class CUnsBlock : public CItem
{
public:
    // Selectable masks: the block's own and each boundary condition's.
    static constexpr qint64 kBlockMask = 1;
    static constexpr qint64 kBCMask = 2;
    // "Grid.Scale" when not set.
    static constexpr double kNoScale = 999999.0;

    CUnsBlock();
    // Takes the block's grids and solutions out of their managers.
    ~CUnsBlock() override;

    // The item bytes, then the grid path: relative to the simulation file's
    // directory once the simulation has a file (the stored relative path
    // when there is no absolute one), else the absolute path.
    QByteArray Save() const override;
    // The grid path read goes to "Grid.RelativeFileName"; false, the block
    // unchanged, for bytes cut short or corrupt.
    bool Load(const QByteArray &bytes, double version) override;
    // The "1D" group and name part 0.
    bool LoadExtraData(const CItem *source) override;
    QByteArray SaveExtraData() const override;

    // The display of the boundary conditions in a viewer: their count, then
    // per selectable its boundary-condition id and its state. Empty for
    // viewers -1 and -2.
    QByteArray SaveDisplayState(qint64 viewerId) const override;
    // Reads every pair before anything changes: false, nothing changed, for
    // viewers -1 and -2 and for bytes cut short or corrupt. Then loads each
    // pair into the selectable of its id (false at the first that refuses),
    // skips ids without one and deletes the selectables that got no state.
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    // {"bcs": [{"bcIndex", "drawables"}...]}; empty for viewers -1 and -2.
    QJsonObject ToJson(qint64 viewerId) const override;
    // Applies each element to the selectable of its "bcIndex" (false at the
    // first that refuses), skips unknown ids and deletes the selectables no
    // element named; false for viewer -1.
    bool FromJson(const QJsonObject &json, qint64 viewerId, double version) override;

    // The counts of the block's grid; while its points are not in memory, a
    // CGNS grid answers from the zone counts, without reading them. 0
    // without a registered grid.
    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    // Worked out from the grid once, when first asked for, and kept: the
    // shape from the point and cell counts and the cells' shapes in order,
    // the grid from the shape and the points rounded down to 1e-9. Empty,
    // and asked again later, while the grid cannot be had.
    QByteArray GetGridSignature() override;
    QByteArray GetShapeSignature() override;
    // Finds the grid file, by its absolute path or else by its path relative
    // to the simulation file, updates whichever path changed and registers
    // the grid under the block's secondary key; a file that is missing or
    // not an unstructured grid leaves the grid state 0, silently. A grid
    // already registered only takes the block's transform.
    void RegisterGrid() override;
    // With compose, transform acts after the block's grid transform;
    // without, it replaces it.
    void ApplyToTree(const STransform &transform, bool compose) override;

    // The block's own selectable: the main one of the block's mask (the
    // boundary conditions' selectables are main ones too).
    ISelectable *GetSelectable(qint64 viewerId) const override;
    // viewerId -1: every viewer of the simulation. The block's selectable,
    // one per boundary condition under it (made once), and none for a
    // boundary condition no longer in the group.
    void CreateSelectables(qint64 viewerId) override;

    virtual void SetScale(double scale);
    virtual double GetScale() const;

    // The ids of the "BC" group in creation order.
    QVector<qint64> GetBCIds() const;
    // The position of the boundary condition in GetBCIds; -1 when absent.
    int FindBCIndex(qint64 bcId) const;
    // A new boundary condition (id: above every id the block held, 1 for
    // the first; -1 when none is left) of that name and type; with
    // createSelectables, shown in every viewer.
    qint64 AddBC(const QString &name, qint64 type, bool createSelectables);
    // Stores the type and refreshes the boundary condition's selectables.
    void SetBCType(qint64 bcId, qint64 type);
    // "BC.%1.IsDistance": 0 no, 1 yes, 2 not given.
    qint64 GetBCIsDistance(qint64 bcId) const;
    // The selectables of the boundary condition in the viewer (-1: every one).
    QList<CUnstructuredBCSelectable *> GetBCSelectables(qint64 viewerId, qint64 bcId) const;
    // Places the boundary condition's selectable under the block's in the
    // viewer (-1: every viewer of the simulation), made when missing.
    virtual void CreateBCSelectable(qint64 viewerId, qint64 bcId);

protected:
    // A registered selectable of the boundary condition in the viewer, of
    // the kind's own type texts (here Dorva's).
    virtual CUnstructuredBCSelectable *NewBCSelectable(qint64 viewerId, qint64 bcId) const;
    // Every boundary-condition selectable of the block in the viewer, in the
    // selectable manager's order.
    QList<CUnstructuredBCSelectable *> BCSelectablesOf(qint64 viewerId) const;
    // A grid is registered for the block under the inner id at time -1.
    bool HasRegisteredGrid(qint64 innerId) const;
    // One of the two counts, read without loading the grid where it can be.
    qint64 CountOfGrid(bool points) const;
};
