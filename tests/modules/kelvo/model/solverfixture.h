#pragma once
// What the solver record's tests share: the species lists loaded once from
// the shipped database, and a sorted dump of every key a record holds, with
// its type and value, so that a test can compare a whole record at once.

#include "core/datapack.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"

#include <QStringList>

// Fills the species lists from the shipped database, once per process (the
// preset lists are appended to). True when the species the tests name sit
// where the tests expect them.
inline bool LoadSolverTestSpecies()
{
    static bool loaded = false;
    if (!loaded) {
        LoadZultComponents();
        loaded = true;
    }
    const QStringList &species = GetZultComponents();
    return species.value(0) == QLatin1String("N2") && species.value(1) == QLatin1String("O2")
           && species.value(11) == QLatin1String("Ar")
           && GetMCG5SpeciesComponents() == QVector<qint64>({0, 1, 2, 3, 4})
           && GetMCG11SpeciesComponents() == QVector<qint64>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

// Reaches the typed lists of a copy of a record.
class CKeyDumpProbe : public CDataPack
{
public:
    explicit CKeyDumpProbe(const CDataPack &record) { CDataPack::CopyFrom(record); }
    using CDataPack::Values;
};

template <typename T, typename Text>
void AppendKeyDumpList(const TKeyedValues<T> &list, const QString &prefix, const Text &text, QStringList *out)
{
    for (int i = 0; i < list.keys.size() && i < list.values.size(); ++i)
        out->append(prefix + list.keys.at(i) + QLatin1Char('=') + text(list.values.at(i)));
}

inline QString KeyDumpText(const QString &v) { return QStringLiteral("s:") + v; }
inline QString KeyDumpText(double v) { return QStringLiteral("d:") + QString::number(v, 'g', 17); }
inline QString KeyDumpText(qint64 v) { return QStringLiteral("i:") + QString::number(v); }
inline QString KeyDumpText(bool v) { return v ? QStringLiteral("b:true") : QStringLiteral("b:false"); }
inline QString KeyDumpText(const QStringList &v) { return QStringLiteral("sl:") + v.join(QLatin1Char(',')); }
inline QString KeyDumpText(const QPointF &v) { return QStringLiteral("pf:%1,%2").arg(v.x()).arg(v.y()); }
inline QString KeyDumpText(const IVector3D &v) { return QStringLiteral("iv:%1,%2,%3").arg(v.x).arg(v.y).arg(v.z); }
inline QString KeyDumpText(const DVector3D &v) { return QStringLiteral("dv:%1,%2,%3").arg(v.x).arg(v.y).arg(v.z); }
inline QString KeyDumpText(const QVector<qint64> &v)
{
    QStringList parts;
    for (const qint64 x : v)
        parts.append(QString::number(x));
    return QStringLiteral("il:") + parts.join(QLatin1Char(','));
}

// "path=type:value" for every key of record and of its sub-records.
inline void AppendKeyDump(const CDataPack &record, const QString &prefix, QStringList *out)
{
    const CKeyDumpProbe probe(record);
    const auto typed = [](const auto &v) -> QString { return KeyDumpText(v); };
    AppendKeyDumpList(probe.Values<QString>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<double>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<qint64>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<bool>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<QVector<qint64>>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<QStringList>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<IVector3D>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<DVector3D>(), prefix, typed, out);
    AppendKeyDumpList(probe.Values<QPointF>(), prefix, typed, out);
    // Kinds the solver record never holds still show up, so a stray one fails a dump.
    const auto other = [](const auto &) -> QString { return QStringLiteral("other"); };
    AppendKeyDumpList(probe.Values<QPoint>(), prefix, other, out);
    AppendKeyDumpList(probe.Values<QColor>(), prefix, other, out);
    AppendKeyDumpList(probe.Values<QFont>(), prefix, other, out);
    AppendKeyDumpList(probe.Values<DMatrix4x4>(), prefix, other, out);
    AppendKeyDumpList(probe.Values<STransform>(), prefix, other, out);
    for (const QString &name : record.GetSubPackNames(QString()))
        AppendKeyDump(record.GetSubPack(name), prefix + name + QLatin1Char('.'), out);
}

inline QStringList SortedKeyDump(const CDataPack &record)
{
    QStringList dump;
    AppendKeyDump(record, QString(), &dump);
    dump.sort();
    return dump;
}

// The lines of a dump whose key contains part.
inline QStringList KeyDumpLines(const CDataPack &record, const QString &part)
{
    QStringList lines;
    for (const QString &line : SortedKeyDump(record)) {
        if (line.section(QLatin1Char('='), 0, 0).contains(part))
            lines.append(line);
    }
    return lines;
}
