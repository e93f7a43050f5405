#pragma once
// CZone: one structured grid block of a Kelvo simulation (kind 0). It names
// a block of a grid file, keeps the block's transform and handedness, its
// boundary conditions ("BC.<id>") and envelopes ("Envelope.<id>"), the
// per-zone options of the "1D" group and the links to other items under
// "2D", and the crop boxes the export cuts it into. The crops are not part
// of the record, the saved bytes or undo.

#include "core/geometry.h"
#include "modules/kelvo/items/kelvoitem.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QVector>

class CKelvoBCSelectable;
class CKelvoEnvelopeSelectable;
class CSolver;
class QTextStream;

class CZone : public CKelvoItem
{
public:
    static constexpr qint64 kFaceType = 64;
    // Selectable types of a boundary condition and of an envelope.
    static constexpr qint64 kBCType = 16;
    static constexpr qint64 kEnvelopeType = 8;
    // The stored default of keys that must stay present once set.
    static constexpr qint64 kAlwaysStored = 999999;

    CZone();
    // Takes the zone's grids and solutions out of their managers.
    ~CZone() override;

    // The item bytes, then the grid file name relative to the simulation
    // file; the load stores that name as "Grid.RelativeFileName" and changes
    // nothing when the bytes are cut short.
    QByteArray Save() const override;
    bool Load(const QByteArray &bytes, double version) override;

    // Settings copy between zones: the "1D" and "BC" groups and name part 0.
    bool LoadExtraData(const CItem *source) override;
    QByteArray SaveExtraData() const override;

    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    // The key: the signature followed by the grid's reference points, each
    // coordinate floored to 1e-9. Empty without a grid; cached.
    QByteArray GetGridSignature() override;
    // The dimensions and the floored squared distances of the grid's sample
    // points from the first: equal for grids that differ by a rigid motion.
    // Empty without a grid; cached until ClearCachedBytes.
    QByteArray GetShapeSignature() override;

    // Grid file and block.
    QString GetGridAbsoluteFileName() const;
    qint64 GetGridFileIndex() const;
    void SetGridFileIndex(qint64 index);
    bool IsGridRightHanded() const;
    // Registers the block with the grid manager when its file and
    // dimensions match; records grid issue 0 (file or block missing) or 1
    // (dimensions differ) otherwise. Only in a set-up simulation.
    void ResolveGrid();
    void RegisterGrid() override;
    // After the grid issues dialog changed the block: registers it afresh.
    void ReloadGrid() override;
    // "Grid.IsRHS" from the zone's grid; kept while the batch flag is 1.
    void UpdateRightHandedness();
    void SetGridTransform(const DMatrix4x4 &transform) override;
    // compose: transform acts after the zone's own.
    void ApplyToTree(const STransform &transform, bool compose) override;
    void FlipGridAxis(int axis) override;
    // Reverses the index directions flagged in "Grid.Convert": faces, BC
    // and envelope ranges and the solver's output ranges on this zone.
    void ApplyGridConvert();

    // Options of a group, under "<group>.<name>".
    bool GetBoolOption(const QString &group, const QString &name, bool defaultValue) const;
    qint64 GetIntOption(const QString &group, const QString &name, qint64 defaultValue) const;
    double GetDoubleOption(const QString &group, const QString &name, double defaultValue) const;
    void SetBoolOption(const QString &group, const QString &name, bool value, bool defaultValue);
    void SetIntOption(const QString &group, const QString &name, qint64 value, qint64 defaultValue);
    void SetDoubleOption(const QString &group, const QString &name, double value, double defaultValue);
    // The zone's own spatial order and its sub type; 3 ("Default") follows
    // the solver and removes the key.
    void SetSpatialOrder(qint64 order);
    void SetSpatialOrderSubType(qint64 subType);

    // Crops: inclusive index boxes in the zone's own indices, with one board
    // number per box (-1: no board). Lists of different lengths are refused.
    bool SetCrops(const QVector<IVector3D> &minima, const QVector<IVector3D> &maxima, const QVector<qint64> &boards);
    void ClearCrops();
    QVector<IVector3D> GetCropMinima() const { return m_cropMinima; }
    QVector<IVector3D> GetCropMaxima() const { return m_cropMaxima; }
    QVector<qint64> GetCropBoards() const { return m_cropBoards; }
    virtual qint64 GetCropCount() const;
    // More than one crop box: the zone is written as one block per crop.
    virtual bool HasCrops() const;
    // Cuts the zone into boxes of fewer than maxPoints points where the
    // "1D" crop options let it; a zone that needs no cut keeps no crops.
    void ComputeCrops(qint64 maxPoints);
    // Halves the box recursively across the largest direction that may be
    // cut, the halves sharing the cut plane; appends the pieces.
    static void SplitBox(const IVector3D &minimum, const IVector3D &maximum, qint64 maxPoints,
                         const bool enabled[3], const qint64 limit[3], QVector<QPair<IVector3D, IVector3D>> &pieces);

    // Id upkeep.
    void RemoveReferencesTo(qint64 itemId) override;
    bool OffsetItemIds(qint64 delta) override;

    // The zone's selectable, its six faces (refreshed to the current
    // dimensions when they exist) and one selectable per boundary condition
    // and envelope, under the zone's; those of removed conditions and
    // envelopes are deleted. viewerId -1: every viewer showing the
    // simulation.
    void CreateSelectables(qint64 viewerId) override;

    // Boundary conditions.
    QVector<qint64> GetBCIds() const;
    int GetBCCount() const;
    // The position of the id among the BC ids, -1 when absent.
    qint64 FindBCIndex(qint64 id) const;
    // select: the new condition gets its selectables in every viewer. New
    // ids (of conditions and envelopes alike) are above every id the group
    // ever held, so that nothing naming a removed one finds a new one.
    qint64 AddBC(int face, int type, bool select);
    // The condition goes with its composition ("BCComp.<id>").
    void RemoveBC(qint64 id);
    qint64 DuplicateBC(qint64 id);
    qint64 GetBCFaceIndex(qint64 id) const;
    void SetBCFaceIndex(qint64 id, int face);
    IVector3D GetBCStart(qint64 id) const;
    IVector3D GetBCEnd(qint64 id) const;
    void SetBCStart(qint64 id, const IVector3D &start);
    void SetBCEnd(qint64 id, const IVector3D &end);
    void SetBCRange(qint64 id, const IVector3D &start, const IVector3D &end);
    void SetBCType(qint64 id, int type);
    qint64 GetBCSubType(qint64 id) const;
    int GetBCWallFunction(qint64 id) const;
    // "Priority" of the condition, 0 when not stored; storing 0 removes it.
    qint64 GetBCPriority(qint64 id) const;
    void SetBCPriority(qint64 id, qint64 priority);
    // The solver's free-stream fractions of the active components become
    // the BC's composition.
    void ResetBCComposition(qint64 id);
    // The condition's selectables in a viewer (-1: every viewer).
    QList<CKelvoBCSelectable *> GetBCSelectables(qint64 viewerId, qint64 id) const;
    // Creates the condition's selectable in a viewer (-1: every viewer
    // showing the simulation), or brings the first existing one up to the
    // stored face, type and range, and hangs it under the zone's.
    void CreateBCSelectables(qint64 viewerId, qint64 id);

    // Envelopes.
    QVector<qint64> GetEnvelopeIds() const;
    int GetEnvelopeCount() const;
    int IndexOfEnvelope(qint64 id) const;
    // select: the new envelope gets its selectables in every viewer.
    qint64 AddEnvelope(const IVector3D &start, const IVector3D &end, bool select);
    void RemoveEnvelope(qint64 id);
    qint64 DuplicateEnvelope(qint64 id);
    IVector3D GetEnvelopeStart(qint64 id) const;
    IVector3D GetEnvelopeEnd(qint64 id) const;
    void SetEnvelopeRange(qint64 id, const IVector3D &start, const IVector3D &end);
    qint64 GetEnvelopeUsage(qint64 id) const;
    void SetEnvelopeUsage(qint64 id, qint64 usage);
    // The first envelope whose box is the given one; -1 when none.
    qint64 FindEnvelopeByRange(const IVector3D &start, const IVector3D &end) const;
    // As for boundary conditions.
    QList<CKelvoEnvelopeSelectable *> GetEnvelopeSelectables(qint64 viewerId, qint64 id) const;
    void CreateEnvelopeSelectables(qint64 viewerId, qint64 id);

    // Stored BC and envelope ranges clamped into the zone's dimensions.
    void ClampIndexRanges() override;

    // The look of the zone's faces, conditions, envelopes and index surfaces
    // in one viewer, as bytes and as JSON; nothing for viewer -1. The loaders
    // read and check the whole state before any selectable changes; saved
    // indices follow the block when its size changed.
    static constexpr qint64 kSurfaceType = 1;
    QByteArray SaveDisplayState(qint64 viewerId) const override;
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    QJsonObject ToJson(qint64 viewerId) const override;
    bool FromJson(const QJsonObject &json, qint64 viewerId, double version) override;
    // A saved look without the entries of the given boundary conditions
    // and envelopes; bytes that do not hold a look come back unchanged.
    static QByteArray DropConditionLooks(const QByteArray &bytes, const QSet<qint64> &bcIds,
                                         const QSet<qint64> &envelopeIds);

    // Input file. The zone's blocks: one for the whole zone, or its
    // automatic body once and then one block per crop. False, with a debug
    // log line naming zone and setting, where a setting cannot be written
    // soundly; what was written before stays in the stream.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
    // The load lines of one block (cropIndex -1: the whole zone).
    virtual bool WriteZoneCommands(QTextStream &stream, qint64 cropIndex);
    // The option lines of one block, then its boundary conditions,
    // restrictions towards other items, envelopes and child items.
    virtual bool WriteZoneOptions(QTextStream &stream, const QVector<qint64> &excludedIds, qint64 cropIndex);
    // The lines of one boundary condition for one block; nothing for a
    // condition off the block. False when its composition names no species.
    bool WriteBCBlock(qint64 id, QTextStream &stream, qint64 cropIndex);
    // The lines of one envelope for one block.
    void WriteEnvelopeBlock(qint64 id, QTextStream &stream, const QVector<qint64> &excludedIds, qint64 cropIndex);
    // "-zone matrix" and, when the grid moves, "-zone offset" of a transform;
    // values within 1e-20 of 0, 1 or -1 are written as those.
    static QString GetTransformCommands(const DMatrix4x4 &matrix);

private:
    // The block's inclusive index box; false for a crop index the zone lacks.
    bool GetBlockBox(qint64 cropIndex, IVector3D &minimum, IVector3D &maximum) const;
    // The full name fit for a comment line.
    QString GetCommentName() const;
    // Logs the refusal of a setting of this zone; always false.
    bool RefuseZoneSetting(const QString &key, const QString &why) const;
    // User texts written as stored must stand in one line.
    bool CheckGridPathText() const;
    bool CheckOptionTexts() const;
    void WriteBCParameterLines(qint64 id, QTextStream &stream, const CSolver &solver, qint64 type, qint64 sub,
                               qint64 detect, qint64 equationSet, qint64 physicalModel) const;
    bool MakeCompositionLine(qint64 id, const CSolver &solver, QString *line) const;
    void WriteSpatialOrderLine(QTextStream &stream, const CSolver &solver) const;
    void WriteHybridLines(QTextStream &stream, const CSolver &solver) const;
    // False, with the refusal logged, for more levels than the block's
    // points allow.
    bool WriteMultigridLine(QTextStream &stream, const CSolver &solver, qint64 cropIndex) const;
    void WriteChimeraRestrictions(QTextStream &stream, const CSolver &solver,
                                  const QVector<qint64> &excludedIds) const;

    // The box of a group entry: starts default to 1, ends to the dimensions.
    IVector3D GetRangeStart(const QString &group, qint64 id) const;
    IVector3D GetRangeEnd(const QString &group, qint64 id) const;
    void StoreRangeStart(const QString &group, qint64 id, const IVector3D &start);
    void StoreRangeEnd(const QString &group, qint64 id, const IVector3D &end);
    // A new id of a group, above every id it holds or held (-1 when there
    // is none left).
    qint64 TakeNewId(const QString &group);
    // Hands the zone's transform to its grids and refreshes the handedness.
    void PlaceGrid();
    // Every condition or envelope selectable of the zone in a viewer.
    QList<CKelvoBCSelectable *> AllBCSelectables(qint64 viewerId) const;
    QList<CKelvoEnvelopeSelectable *> AllEnvelopeSelectables(qint64 viewerId) const;
    // Deletes, in a viewer, the selectables of conditions and envelopes the
    // zone no longer has.
    void DeleteStaleSelectables(qint64 viewerId);
    // The stored range to every selectable of the condition or envelope.
    void RangeToBCSelectables(qint64 id);
    void RangeToEnvelopeSelectables(qint64 id);

    QVector<IVector3D> m_cropMinima;
    QVector<IVector3D> m_cropMaxima;
    QVector<qint64> m_cropBoards;
};
