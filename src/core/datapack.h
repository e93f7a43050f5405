#pragma once
// The typed key/value record that holds model state: one key/value list pair
// per value type, dotted keys into named sub-records, default-removing setters,
// an optional text mode and a fixed byte layout.

#include "core/firstmatchindex.h"
#include "core/geometry.h"
#include "core/transform.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <tuple>

// Writes a block in QByteArray's stream form (a 32-bit length, then the
// bytes) whose bytes write puts straight into out, so that nested records
// need no byte array and stream of their own. out's device must seek.
template <typename Write>
void WriteByteBlock(QDataStream &out, Write write)
{
    QIODevice *device = out.device();
    const qint64 start = device->pos();
    out << quint32(0);
    write(out);
    const qint64 end = device->pos();
    device->seek(start);
    out << quint32(end - start - 4);
    device->seek(end);
}

// One typed list pair: key i belongs to value i. The index finds keys in
// long lists; the setters keep it current.
template <typename T>
struct TKeyedValues
{
    QStringList keys;
    QVector<T> values;
    CFirstMatchIndex index;
};

class CDataPack
{
public:
    CDataPack();
    CDataPack(const CDataPack &other);
    CDataPack(CDataPack &&other) noexcept;
    // Keeps the source's parent; the copied sub-packs point to this record.
    CDataPack &operator=(const CDataPack &other);
    CDataPack &operator=(CDataPack &&other) noexcept;

    virtual ~CDataPack();
    virtual void CopyFrom(const CDataPack &other);
    // The record's bytes: no header, sections in a fixed order, counts 32-bit.
    virtual QByteArray Save() const;
    // Appends what CDataPack::Save gives to out.
    void WriteRecord(QDataStream &out) const;
    // Replaces the contents with the record in bytes. Bytes that are cut off,
    // corrupted or promise more than they hold give false and leave the record
    // as it was. An empty array loads as an empty record. The version is handed
    // on to the sub-packs and is not otherwise used here.
    virtual bool Load(const QByteArray &bytes, double version);
    virtual bool IsEmpty() const;
    virtual void SetParent(CDataPack *parent);
    virtual CDataPack *GetParent() const;
    virtual QStringList GetSubPackNames(const QString &path) const;
    // Sub-pack names that parse as base-10 integers, in name order.
    virtual QVector<qint64> GetSubPackIds(const QString &path) const;
    virtual void SwapSubPacks(const QString &path, qint64 i, qint64 j, bool keepNames);
    // Conversions between vectors and flat x, y, z lists; a trailing partial
    // triple in a flat list is dropped.
    virtual QVector<qint64> FlattenIVector3DList(const QVector<IVector3D> &list) const;
    virtual QVector<IVector3D> ToIVector3DList(const QVector<qint64> &flat) const;
    virtual QVector<DVector3D> ToDVector3DList(const QVector<double> &flat) const;
    virtual QVector<double> FlattenDVector3DList(const QVector<DVector3D> &list) const;
    virtual QString GetGroupString(const QString &group, const QString &key, const QString &defaultValue) const;
    // A copy of the sub-pack at path, or an empty record when there is none.
    virtual CDataPack GetSubPack(const QString &path) const;
    virtual void SetSubPack(const QString &path, const CDataPack &pack);
    // Takes pack's contents without copying them; pack must not live inside
    // this record.
    void SetSubPack(const QString &path, CDataPack &&pack);

    // Whether the last set on this record changed the stored value.
    bool IsChanged() const { return m_changed; }
    bool IsTextMode() const { return m_textMode; }
    // Values are held as text in the string list while this is on.
    void SetTextMode(bool on) { m_textMode = on; }

    // Typed getters return defaultValue for a missing key; setters remove the
    // key when the value equals defaultValue.
    QString GetString(const QString &key, const QString &defaultValue) const;
    void SetString(const QString &key, const QString &value, const QString &defaultValue);
    double GetDouble(const QString &key, double defaultValue) const;
    void SetDouble(const QString &key, double value, double defaultValue);
    qint64 GetInt64(const QString &key, qint64 defaultValue) const;
    void SetInt64(const QString &key, qint64 value, qint64 defaultValue);
    bool GetBool(const QString &key, bool defaultValue) const;
    void SetBool(const QString &key, bool value, bool defaultValue);
    QPoint GetPoint(const QString &key, const QPoint &defaultValue) const;
    void SetPoint(const QString &key, const QPoint &value, const QPoint &defaultValue);
    QPointF GetPointF(const QString &key, const QPointF &defaultValue) const;
    void SetPointF(const QString &key, const QPointF &value, const QPointF &defaultValue);
    QColor GetColor(const QString &key, const QColor &defaultValue) const;
    void SetColor(const QString &key, const QColor &value, const QColor &defaultValue);
    QFont GetFont(const QString &key, const QFont &defaultValue) const;
    void SetFont(const QString &key, const QFont &value, const QFont &defaultValue);
    QVector<qint64> GetInt64List(const QString &key, const QVector<qint64> &defaultValue) const;
    void SetInt64List(const QString &key, const QVector<qint64> &value, const QVector<qint64> &defaultValue);
    // Index-triple lists, stored flat as one 64-bit list (x, y, z per
    // element); a stored tail that is no whole triple is dropped on reading.
    QVector<IVector3D> GetIVector3DList(const QString &key, const QVector<IVector3D> &defaultValue) const;
    void SetIVector3DList(const QString &key, const QVector<IVector3D> &value,
                          const QVector<IVector3D> &defaultValue);
    IVector3D GetIVector3D(const QString &key, const IVector3D &defaultValue) const;
    void SetIVector3D(const QString &key, const IVector3D &value, const IVector3D &defaultValue);
    DVector3D GetDVector3D(const QString &key, const DVector3D &defaultValue) const;
    void SetDVector3D(const QString &key, const DVector3D &value, const DVector3D &defaultValue);
    QStringList GetStringList(const QString &key, const QStringList &defaultValue) const;
    void SetStringList(const QString &key, const QStringList &value, const QStringList &defaultValue);
    DMatrix4x4 GetMatrix(const QString &key, const DMatrix4x4 &defaultValue) const;
    void SetMatrix(const QString &key, const DMatrix4x4 &value, const DMatrix4x4 &defaultValue);

    // The double keys of the record at path (this record for an empty path).
    QStringList GetDoubleKeys(const QString &path) const;

    // Appends an empty sub-pack without looking for an existing one of that
    // name; returns its index.
    int AddSubPack(const QString &name);
    void RemoveSubPackIfEmpty(int index);
    // The first part of each level may be "*" for every sub-pack there.
    void RemoveSubPack(const QString &path);
    void RenameSubPack(const QString &from, const QString &to);
    // Removes every string under key from each sub-pack of every sub-pack
    // named group, and returns them as (sub-pack name, value) in record order.
    QList<QPair<QString, QString>> TakeSubPackStrings(const QString &group, const QString &key);
    // Adds delta to the sub-pack names that are integers; "*" at any level.
    void OffsetSubPackIds(const QString &path, qint64 delta);
    // Clamps the integer keys at path ("*" at any level, also for the key);
    // 999999 (not set) is left alone.
    void ClampInt64(const QString &path, qint64 minValue, qint64 maxValue, qint64 defaultValue);
    // Clamps the index-triple keys at path; components at 999999 take the
    // default's component.
    void ClampIVector3D(const QString &path, const IVector3D &minValue, const IVector3D &maxValue,
                        const IVector3D &defaultValue);

protected:
    using SLists = std::tuple<TKeyedValues<QString>, TKeyedValues<double>, TKeyedValues<qint64>,
                              TKeyedValues<bool>, TKeyedValues<QPoint>, TKeyedValues<QPointF>,
                              TKeyedValues<QColor>, TKeyedValues<QFont>, TKeyedValues<QVector<qint64>>,
                              TKeyedValues<IVector3D>, TKeyedValues<DVector3D>, TKeyedValues<QStringList>,
                              TKeyedValues<DMatrix4x4>, TKeyedValues<STransform>>;

    template <typename T>
    TKeyedValues<T> &Values() { return std::get<TKeyedValues<T>>(m_lists); }
    template <typename T>
    const TKeyedValues<T> &Values() const { return std::get<TKeyedValues<T>>(m_lists); }

    const QStringList &SubPackNames() const { return m_subPackNames; }
    const QVector<CDataPack> &SubPacks() const { return m_subPacks; }

private:
    template <typename T>
    T GetTyped(const QString &key, const T &defaultValue) const;
    template <typename T>
    void SetTyped(const QString &key, const T &value, const T &defaultValue);
    template <typename T>
    T GetAsText(const QString &key, const T &defaultValue) const;
    template <typename T>
    void SetAsText(const QString &key, const T &value, const T &defaultValue);

    int IndexOfSubPack(const QString &name) const { return m_subPackIndex.IndexOf(m_subPackNames, name); }
    // Builds the key and sub-pack name indexes of this record and its sub-packs.
    void RebuildIndexes();
    // Sets parent and text mode down a freshly loaded tree.
    void AdoptSubPacks();
    // Points the direct sub-packs back at this record.
    void ReparentSubPacks();
    bool ParseRecord(const QByteArray &bytes, double version, int depth);
    void ClampWalk(const QString &path, const std::function<void(CDataPack &, const QString &)> &atKey,
                   const std::function<QStringList(const CDataPack &)> &allKeys);

    bool m_textMode = false;
    CDataPack *m_parent = nullptr;
    SLists m_lists;
    QStringList m_subPackNames;
    CFirstMatchIndex m_subPackIndex;
    QVector<CDataPack> m_subPacks;
    bool m_changed = true;
};
