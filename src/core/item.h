#pragma once
// The base of every item of a simulation: a record of the item's settings with
// a fixed identity, a place in its simulation's item hierarchy (by id only),
// the selectables that show it and cached geometry signatures.

#include "core/datapack.h"
#include "core/geometry.h"
#include "core/transform.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class QDataStream;
class ISelectable;
class ISimulation;

class CItem : public CDataPack
{
public:
    CItem();
    // Deletes the item's selectables in every viewer.
    ~CItem() override;

    CItem(const CItem &) = delete;
    CItem &operator=(const CItem &) = delete;

    // From another item: the other item's bytes loaded into this one, identity
    // included. From a plain record: the record part only.
    void CopyFrom(const CDataPack &other) override;
    // The record, then the identity fields.
    QByteArray Save() const override;
    // False, with the item unchanged, when the bytes do not hold a whole
    // record and identity block.
    bool Load(const QByteArray &bytes, double version) override;

    virtual bool LoadExtraData(const CItem *source);
    virtual QByteArray SaveExtraData() const;
    virtual void ClampIndexRanges();
    virtual void SetSimulationClosing(bool closing);
    virtual bool IsSimulationClosing() const;
    virtual QByteArray SaveDisplayState(qint64 viewerId) const;
    virtual bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version);
    // The item's display object in a viewer, and its application.
    virtual QJsonObject ToJson(qint64 viewerId) const;
    virtual bool FromJson(const QJsonObject &json, qint64 viewerId, double version);

    virtual void SetSimulationId(qint64 id) { m_simulationId = id; }
    virtual qint64 GetSimulationId() const { return m_simulationId; }
    virtual void SetItemId(qint64 id) { m_itemId = id; }
    virtual qint64 GetItemId() const { return m_itemId; }
    virtual void SetSecondaryKey(qint64 key) { m_secondaryKey = key; }
    virtual qint64 GetSecondaryKey() const { return m_secondaryKey; }
    virtual void SetKind(qint64 kind) { m_kind = kind; }
    virtual qint64 GetKind() const { return m_kind; }
    virtual void SetSubKind(qint64 subKind) { m_subKind = subKind; }
    virtual qint64 GetSubKind() const { return m_subKind; }
    // Bytes naming the same item across simulations; empty when the item has none.
    virtual QByteArray GetMatchKey() const { return QByteArray(); }
    virtual void SetSelectableType(qint64 type) { m_selectableType = type; }
    virtual qint64 GetSelectableType() const { return m_selectableType; }
    // Grows the list with empty parts until index exists.
    virtual void SetNamePart(const QString &text, qint64 index);
    // Empty outside the list.
    virtual QString GetNamePart(qint64 index) const;
    virtual void SetNamePartCount(qint64 count) { m_namePartCount = count; }
    virtual qint64 GetNamePartCount() const { return m_namePartCount; }
    virtual void SetLinked(bool linked);
    virtual bool IsLinked() const;
    // Part 0, then " @ part" for each further counted part up to the first
    // empty one.
    virtual QString GetFullName() const;

    // The table a log item reads from its file; the base has none.
    virtual bool IsLogItem() const;
    virtual QString GetLogFileName() const;
    virtual QStringList GetLogColumnNames() const;
    virtual int GetLogRowCount() const;
    // One list of cell texts per row.
    virtual QList<QStringList> GetLogRows() const;
    // One vector of cell values per row, as GetLogRows has them as texts.
    virtual QVector<QVector<double>> GetLogColumnValues() const;
    virtual bool IsLogColumnNumeric(int column) const;

    virtual qint64 GetPointCount() const;
    virtual qint64 GetCellCount() const;
    virtual QByteArray GetGridSignature();
    // A container's signature built from its children's; cached.
    virtual QByteArray GetShapeSignature();
    virtual void ClearCachedBytes();

    // Id, kind and full name: enough to find the item again, also after its
    // id was shifted by a known offset.
    virtual QByteArray GetReference() const;
    virtual bool MatchesReference(const QByteArray &bytes, qint64 idOffset) const;

    virtual bool IsContainer() const;
    virtual void SetContainer(bool container);
    virtual QString GetDescription() const;
    virtual void SetDescription(const QString &description);
    virtual IVector3D GetDimensions() const { return m_dimensions; }
    virtual void SetDimensions(const IVector3D &dimensions) { m_dimensions = dimensions; }
    virtual qint64 GetGridState() const { return m_gridState; }
    virtual void SetGridState(qint64 state) { m_gridState = state; }
    virtual void CheckGrid();
    // What loading found wrong with the item's grid: -1 nothing, 0 the grid
    // file or its block is missing, 1 the block's dimensions differ. Not
    // saved: every load finds it afresh.
    virtual qint64 GetGridIssue() const { return m_gridIssue; }
    virtual void SetGridIssue(qint64 issue) { m_gridIssue = issue; }
    // Registers the grid anew after its file or block changed; kinds without
    // a grid file do nothing.
    virtual void ReloadGrid() {}
    // Finds the item's grid file and registers its grid with the grid
    // manager; kinds without a grid file do nothing.
    virtual void RegisterGrid();
    virtual qint64 GetGridType() const;
    virtual void SetGridType(qint64 type);
    virtual DMatrix4x4 GetGridTransform() const;
    virtual void SetGridTransform(const DMatrix4x4 &transform);
    // Stores the per-axis flip flags; with apply, flips each flagged axis.
    virtual void SetGridConvert(const IVector3D &flags, bool apply);
    virtual IVector3D GetGridConvert() const;
    virtual void SetCellPointTolerance(double tolerance);
    virtual double GetCellPointTolerance() const;
    // The grid file's paths: "Grid.AbsoluteFileName" and, relative to the
    // simulation file's directory, "Grid.RelativeFileName" (empty removes).
    void SetGridAbsoluteFileName(const QString &path);
    void SetGridRelativeFileName(const QString &path);
    // The keys of boundary condition bcId of the "BC" group: its name
    // ("BC.%1.Name", default empty), its type ("BC.%1.BCType", default 0)
    // and a numeric parameter ("BC.%1.Parameter.%2", 999999.0 when not set).
    QString GetBCName(qint64 bcId) const;
    qint64 GetBCType(qint64 bcId) const;
    double GetBCParameter(qint64 bcId, const QString &name) const;
    virtual void ApplyToTree(const STransform &transform, bool compose);
    virtual void FlipGridAxis(int axis);

    // The item's main selectable in the viewer, null when none.
    virtual ISelectable *GetSelectable(qint64 viewerId) const;
    virtual void SelectInViewer(qint64 viewerId);
    // viewerId -1: every viewer showing the simulation.
    virtual void CreateSelectables(qint64 viewerId);
    virtual void DeleteSelectables(qint64 viewerId);
    virtual void AttachSelectablesTo(const CItem *parent);
    virtual void AttachSelectableToParent(qint64 viewerId);
    virtual void UpdateSelectables(qint64 mask);

    virtual qint64 GetParentId() const;
    // raw only stores the id; otherwise the old parent lets go of the item
    // and the selectables follow.
    virtual void SetParent(qint64 parentId, bool raw);
    virtual void RemoveFromParent();
    // kind -1 = any; recursive lists the item itself first and every
    // descendant depth first. Ids naming no item are left out.
    virtual QVector<qint64> GetChildIds(qint64 kind, bool recursive) const;
    virtual void AddChild(qint64 childId, bool raw);
    virtual void RemoveChild(qint64 childId);
    virtual void RemoveAllChildren(bool keyOnly);
    virtual QVector<qint64> GetDependedItemIds() const;
    virtual void AddDependedItem(qint64 itemId);
    virtual void RemoveDependedItem(qint64 itemId);
    virtual void NotifyDependents(qint32 code);
    virtual void OnDependedItemChanged(qint64 itemId, qint32 code);
    // Forgets every link to an item that is being deleted.
    virtual void RemoveReferencesTo(qint64 itemId);
    // Shifts the item's own id and every id it holds by delta. False, with
    // nothing changed, when an id would leave the 64-bit range.
    virtual bool OffsetItemIds(qint64 delta);

protected:
    // The owning simulation through the simulation manager, null when none.
    ISimulation *FindSimulation() const;
    // The "Item Error" box of the hierarchy editors.
    void ShowNotInSimulationError() const;
    // Writes the base block to out and reads it from in; kinds that extend
    // the bytes continue the same stream.
    void SaveBase(QDataStream &out) const;
    // The same with record in place of the item's own.
    void SaveBaseWithRecord(QDataStream &out, const CDataPack &record) const;
    bool LoadBase(QDataStream &in, double version);
    // The bytes of kinds with a grid file: the item's bytes, then the grid
    // file's name, relative to the simulation file's directory when the
    // simulation has a file. The load applies nothing unless both parts
    // read, and stores the name as the relative one; the written record
    // holds it too, so that bytes loaded save the same again.
    QByteArray SaveWithGridFileName() const;
    bool LoadWithGridFileName(const QByteArray &bytes, double version);

    QByteArray m_shapeSignature;
    QByteArray m_gridSignature;

private:
    void RenewContainerDescription(int childCount);
    void CollectChildIds(qint64 kind, bool recursive, QSet<const CItem *> &visiting, QVector<qint64> &ids) const;

    qint64 m_simulationId = -1;
    qint64 m_itemId = -1;
    qint64 m_secondaryKey = 0;
    qint64 m_kind = -1;
    qint64 m_subKind = -1;
    qint64 m_selectableType = 0;
    QStringList m_nameParts;
    qint64 m_namePartCount = 1;
    IVector3D m_dimensions;
    qint64 m_gridState = -1;
    qint64 m_gridIssue = -1;
};

// A coordinate or distance as the grid signatures compare it: rounded down
// to a multiple of 1e-9, so that noise below that does not part two grids,
// and -0 read as 0.
double FloorToSignatureStep(double value);
