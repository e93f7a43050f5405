#pragma once
// CForcing: a forcing between zones of a Kelvo simulation (kind 5). It
// couples a face region of one zone (side 0) with one of another (side 1)
// so that the solver forces or projects the two surfaces onto each other,
// optionally interpolating over "Logi" index layers. The forcing is a
// depended item of both zones and keeps one selectable per view that draws
// both sides.

#include "core/geometry.h"
#include "modules/kelvo/items/kelvoitem.h"

class CKelvoForcingSelectable;

class CForcing : public CKelvoItem
{
public:
    static constexpr double kLmaxUnset = 999999.0;

    CForcing();
    // Both zones forget the forcing.
    ~CForcing() override;

    // Side 0 or 1: the zone id (-1 none), face (0 imin .. 5 kmax) and the
    // inclusive 1-based range on that zone.
    qint64 GetZoneId(int side) const;
    qint64 GetZoneFace(int side) const;
    IVector3D GetZoneIJKMin(int side) const;
    IVector3D GetZoneIJKMax(int side) const;
    // Null without a simulation or when the id names no item.
    CItem *GetZone(int side) const;
    static bool IsZoneRightHanded(const CItem *zone);

    qint64 GetLogi() const;
    double GetLmax() const;
    void SetLmax(double lmax);
    // Index into the overlap-method tables: 0 none, 1 overlap, 2 project,
    // 3 seek.
    qint64 GetOverlapMethod() const;
    void SetOverlapMethod(qint64 method);
    bool IsSuggest() const;
    qint64 GetPriority() const;
    void SetPriority(qint64 priority);

    // Nothing when the side already names the zone (face and range stay
    // too) or without a simulation.
    void SetZone(int side, qint64 zoneId, qint64 face, const IVector3D &minimum, const IVector3D &maximum);
    // A new zone brings its whole range; the face stays.
    void SetZoneKeepFace(int side, qint64 zoneId);
    void SetZoneFace(int side, qint64 face);
    void SetZoneRange(int side, const IVector3D &minimum, const IVector3D &maximum);
    void SetLogi(qint64 logi);
    void SetSuggest(bool suggest);
    // Exchanges the two sides; Logi, Lmax and the method stay.
    void SwapZones();
    // The zone reversed its index direction: faces normal to it move to
    // the other end, ranges across it are mirrored.
    void MirrorZoneAxis(qint64 zoneId, int direction);

    void ClampIndexRanges() override;
    void CreateSelectables(qint64 viewerId) override;
    void OnDependedItemChanged(qint64 itemId, qint32 code) override;
    void RemoveReferencesTo(qint64 itemId) override;
    bool OffsetItemIds(qint64 delta) override;

    // A 32-bit count, then each selectable's state as a byte array.
    QByteArray SaveDisplayState(qint64 viewerId) const override;
    // False, with nothing changed, when the bytes are short or corrupt or
    // their count is not the view's number of selectables.
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    // {"selectables": [...]}, one element per selectable of the view.
    QJsonObject ToJson(qint64 viewerId) const override;
    bool FromJson(const QJsonObject &json, qint64 viewerId, double version) override;

    // One "-chimera" line per pair of zone pieces holding the forcing.
    // Nothing, true, when a side has no zone or there is nothing to force;
    // false without a simulation or when a zone is excluded.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;

private:
    // The forcing's selectables of one view (-1: every view).
    QList<CKelvoForcingSelectable *> ForcingSelectables(qint64 viewerId) const;
    // Pushes both sides and Logi to a selectable.
    void PushToSelectable(CKelvoForcingSelectable *selectable) const;
    CItem *FindZoneItem(qint64 zoneId) const;
};
