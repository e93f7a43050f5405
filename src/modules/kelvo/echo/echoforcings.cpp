// Forcings from the echo: every overlap the solver resolved between two
// zones of the import, with its method, the face and ranges of the zone that
// keeps its cells and of the one that removes them.

#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/kelvosimulation.h"

#include <array>

namespace
{
// Turns the overlaps printed in the echo into forcing items. COverlapReader first tables the
// simulation's zones with their names, then goes through the lines once: an algorithm line opens
// an overlap, the side, "lmax" and "n" lines fill it in, and the next algorithm line or the end of
// the list hands it to Complete. This one pending overlap is shared by the steps and becomes an
// item only when both of its sides were read. The zones must exist before the reader is built,
// since sides are matched by zone name.
const QString kOverlapAlgorithmLine = QStringLiteral("# Overlap Algorithm:");
// The method word starts right after "# Overlap Algorithm: ".
constexpr int kOverlapMethodColumn = 21;
// Lies above kLogiLimit, so a value accepted from an "n" line can't be mistaken for the unset
// mark.
constexpr qint64 kUnsetLogi = 999999;
constexpr qint64 kLogiLimit = 100000;

// The order carries meaning: index / 2 is the axis and an odd index is the upper end, so "jmax" at
// 3 is axis 1, upper end.
const QStringList &OverlapFaceWords()
{
    static const QStringList words = {QStringLiteral("imin"), QStringLiteral("imax"), QStringLiteral("jmin"),
                                      QStringLiteral("jmax"), QStringLiteral("kmin"), QStringLiteral("kmax")};
    return words;
}

// The position of a word is the method number given to the forcing, so the order must not change.
const QStringList &OverlapMethodWords()
{
    static const QStringList words = {QStringLiteral("force.none"), QStringLiteral("force.overlap"),
                                      QStringLiteral("force.project"), QStringLiteral("force.seek")};
    return words;
}

// "Keeping:" carries its colon, "Removing" does not.
const QStringList &OverlapSideWords()
{
    static const QStringList words = {QStringLiteral("Keeping:"), QStringLiteral("Removing")};
    return words;
}

// One zone's part in an overlap. A zoneId of -1 means that no valid line for this side has been
// read, and the other fields then count for nothing.
struct SOverlapSide
{
    qint64 zoneId = -1;
    qint64 face = 0;
    IVector3D minimum;
    IVector3D maximum;
};

// The overlap being collected. Side 0 keeps its cells and side 1 removes them; a negative method
// makes Read skip lines up to the next algorithm line.
struct SPendingOverlap
{
    qint64 method = -1;
    std::array<SOverlapSide, 2> sides;
    double lmax = CForcing::kLmaxUnset;
    qint64 logi = kUnsetLogi;
};

qint64 &OverlapAxis(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

qint64 OverlapAxisCount(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The two numbers of "j=1,41"; false unless there are exactly two.
bool ReadOverlapRange(const QString &part, qint64 &lo, qint64 &hi)
{
    // The letter before "=" is not looked at: ReadSide assigns the ranges by their position alone.
    const QStringList sides = part.split(QLatin1Char('='), Qt::SkipEmptyParts);
    const QString values = sides.size() > 1 ? sides.at(1) : QString();
    const QStringList numbers = values.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (numbers.size() != 2)
        return false;
    // Text that is not a number reads as 0, which the bound check may keep.
    lo = numbers.at(0).toLongLong(nullptr, 10);
    hi = numbers.at(1).toLongLong(nullptr, 10);
    return true;
}

// The later value of a "lmax" or "n" line: the solver leaves its place open,
// so the first piece after the keyword that parses is taken.
template <typename Parse> bool FirstParsedOverlapPiece(const QStringList &pieces, Parse parse)
{
    // Pieces 0 to 2 are the hash, a word and the keyword. In "# x lmax = 0.5" the "=" fails to
    // parse and 0.5 is taken; parse itself stores the value.
    for (int n = 3; n < pieces.size(); ++n) {
        if (parse(pieces.at(n)))
            return true;
    }
    return false;
}

class COverlapReader
{
public:
    explicit COverlapReader(CKelvoSimulation &simulation) : m_simulation(simulation)
    {
        const qint64 base = simulation.GetImportBaseId();
        for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
            const auto *zone = dynamic_cast<const CKelvoItem *>(item);
            m_zones.append(item);
            // Appended for each zone, even with an empty name, to keep both lists parallel. Zones
            // with ids up to the import base get the empty name, which ReadSide refuses.
            m_zoneNames.append(zone && item->GetItemId() > base ? zone->GetAnalyzeName() : QString());
        }
    }

    void Read(const QStringList &lines)
    {
        for (QString line : lines) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            if (line.startsWith(kOverlapAlgorithmLine)) {
                // The previous overlap has no end line of its own, so it must be completed before
                // the resets below wipe it.
                Complete();
                m_pending.logi = kUnsetLogi;
                m_pending.lmax = CForcing::kLmaxUnset;
                m_pending.sides[0].zoneId = -1;
                m_pending.sides[1].zoneId = -1;
                const QStringList words = line.mid(kOverlapMethodColumn).split(QLatin1Char(' '));
                // An unknown word gives -1. The sides then stay unset, so Complete makes nothing
                // of this overlap.
                m_pending.method = OverlapMethodWords().indexOf(words.value(0));
                continue;
            }
            if (m_pending.method < 0)
                continue;
            const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int side = OverlapSideWords().indexOf(pieces.value(1));
            if (side >= 0) {
                ReadSide(side, line);
                continue;
            }
            const QString keyword = pieces.value(2);
            if (keyword == QLatin1String("lmax")) {
                FirstParsedOverlapPiece(pieces, [this](const QString &text) {
                    bool ok = false;
                    const double value = text.toDouble(&ok);
                    if (ok)
                        m_pending.lmax = value;
                    return ok;
                });
            } else if (keyword == QLatin1String("n")) {
                FirstParsedOverlapPiece(pieces, [this](const QString &text) {
                    bool ok = false;
                    const qint64 value = text.toLongLong(&ok, 10);
                    // A number at or above the limit is passed over like text, and the search goes
                    // on with the next piece.
                    if (!ok || value >= kLogiLimit)
                        return false;
                    m_pending.logi = value;
                    return true;
                });
            }
        }
        // The last overlap has no algorithm line after it to complete it.
        Complete();
    }

private:
    void ReadSide(int side, QString line)
    {
        // Without blanks a line reads "#Keeping:jmax;i=1,41;k=1,11;name": the face, two ranges and
        // the zone name. A line that fails a check leaves its side as it was.
        line.remove(QLatin1Char(' '));
        const QString body = line.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1);
        const QStringList parts = body.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() != 4)
            return;
        const int face = OverlapFaceWords().indexOf(parts.at(0));
        if (face < 0)
            return;
        const int zoneIndex = m_zoneNames.indexOf(parts.at(3));
        if (zoneIndex < 0 || parts.at(3).isEmpty())
            return;
        const CItem *zone = m_zones.at(zoneIndex);
        const IVector3D counts = zone->GetDimensions();

        const int faceAxis = face / 2;
        IVector3D minimum(0, 0, 0);
        IVector3D maximum(0, 0, 0);
        // Cells count from 1. With dimensions 41, 21, 11 the face "jmax" is pinned to 21 on axis
        // 1, and "jmin" to 1.
        const qint64 faceIndex = face % 2 == 0 ? 1 : OverlapAxisCount(counts, faceAxis);
        OverlapAxis(minimum, faceAxis) = faceIndex;
        OverlapAxis(maximum, faceAxis) = faceIndex;
        // The two ranges belong to the axes other than the face's, in rising order: for "jmax" the
        // first is i and the second k.
        int part = 1;
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == faceAxis)
                continue;
            qint64 lo = 0;
            qint64 hi = 0;
            if (!ReadOverlapRange(parts.at(part++), lo, hi) || lo < 0 || lo > hi || hi > OverlapAxisCount(counts, axis))
                return;
            OverlapAxis(minimum, axis) = lo;
            OverlapAxis(maximum, axis) = hi;
        }
        // Written only once the whole line has passed, so a bad range can't leave a half-filled
        // side.
        SOverlapSide &target = m_pending.sides[static_cast<size_t>(side)];
        target.zoneId = zone->GetItemId();
        target.face = face;
        target.minimum = minimum;
        target.maximum = maximum;
    }

    void Complete()
    {
        if (m_pending.sides[0].zoneId == -1 || m_pending.sides[1].zoneId == -1)
            return;
        const qint64 id = m_simulation.CreateItem(CKelvoItem::kForcingKind, -1, false, -1, -1, 0);
        auto *forcing = dynamic_cast<CForcing *>(m_simulation.GetItem(id, -1));
        if (id < 0 || !forcing)
            return;
        for (int side = 0; side < 2; ++side) {
            const SOverlapSide &s = m_pending.sides[static_cast<size_t>(side)];
            forcing->SetZone(side, s.zoneId, s.face, s.minimum, s.maximum);
        }
        forcing->SetOverlapMethod(m_pending.method);
        // Unset values are not passed on, so the forcing keeps what it was created with.
        if (m_pending.lmax != CForcing::kLmaxUnset)
            forcing->SetLmax(m_pending.lmax);
        if (m_pending.logi != kUnsetLogi)
            forcing->SetLogi(m_pending.logi);
    }

    CKelvoSimulation &m_simulation;
    QList<CItem *> m_zones;
    QStringList m_zoneNames;
    SPendingOverlap m_pending;
};
} // namespace

// Returns true even when no overlap was found or a line was refused.
bool CKelvoSimulation::ReadOverlaps()
{
    const QStringList lines = ReadLogSection(QStringLiteral("## Overlaps"), QStringLiteral("#############"), QString());
    COverlapReader reader(*this);
    reader.Read(lines);
    return true;
}
