// The hole-cutting rules of the import's zones read back from the echo: the
// bodies that may not cut a zone ("do.not.cut.me.with") and those that do
// ("entity cut by"). Rules of one zone that contradict each other make the
// case cut differently from what its author meant, so the first such zone
// is reported in the simulation's terminal output.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"

#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <map>
#include <set>

namespace
{
// Stands for all bodies (or all zones) in a zone's rule set.
constexpr int kCutRuleAll = -1;

struct SCutRuleEntity
{
    qint64 id = -1;
    QString name;
};

struct SCutRuleLine
{
    // As split, untrimmed: "zone" must match exactly.
    QString label;
    QString value;
};

// Every "#" removed, the line trimmed as a whole, split at ":" with empty
// parts dropped; later parts are ignored.
SCutRuleLine SplitCutRuleLine(const QString &stored)
{
    const QStringList parts = EchoSettings::StripHashes(stored).trimmed().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {parts.value(0), parts.value(1)};
}

QString CutRuleWithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

bool IsCutRuleAll(const QString &entry)
{
    return entry == QLatin1String("all.bodies") || entry == QLatin1String("all.zones");
}

class CCutRuleReader
{
public:
    explicit CCutRuleReader(const CKelvoSimulation &simulation)
    {
        const qint64 base = simulation.GetImportBaseId();
        for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
            auto *zone = dynamic_cast<CZone *>(item);
            if (zone && zone->GetItemId() > base)
                m_zones.append(zone);
        }
        for (CZone *zone : qAsConst(m_zones))
            AddEntity(zone->GetItemId(), zone->GetAnalyzeName());
        for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kBodyKind)) {
            const auto *body = dynamic_cast<const CKelvoItem *>(item);
            if (!body || body->GetItemId() <= base)
                continue;
            m_bodyIds.insert(body->GetItemId());
            m_bodies.append(m_entities.size());
            AddEntity(body->GetItemId(), body->GetAnalyzeName());
        }
    }

    void ReadDoNotCut(const QStringList &section)
    {
        WalkZones(section, QStringLiteral("do.not.cut.me.with"), [this](int zone, const QString &value) {
            for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString entry = CutRuleWithoutBlanks(part);
                if (IsCutRuleAll(entry)) {
                    m_zones.at(zone)->SetBoolOption(QStringLiteral("1D"), QStringLiteral("CutByBodies"), false, true);
                    m_doNotCut[zone].insert(kCutRuleAll);
                } else if (const int position = Position(entry); IsBody(position)) {
                    MarkExclusive(zone, position);
                    m_doNotCut[zone].insert(position);
                }
            }
        });
    }

    void ReadCutBy(const QStringList &section)
    {
        WalkZones(section, QStringLiteral("entity cut by"), [this](int zone, const QString &value) {
            QStringList entries;
            bool all = false;
            for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                entries.append(CutRuleWithoutBlanks(part.trimmed()));
                if (IsCutRuleAll(entries.last())) {
                    m_cutBy[zone].insert(kCutRuleAll);
                    all = true;
                }
            }
            if (all)
                return;
            // A zone cut by some bodies only keeps every other body out.
            const QSet<QString> listed(entries.cbegin(), entries.cend());
            for (int body : qAsConst(m_bodies)) {
                const QString name = CutRuleWithoutBlanks(m_entities.at(body).name);
                const int position = Position(name);
                if (!listed.contains(name)) {
                    if (IsBody(position))
                        MarkExclusive(zone, position);
                } else {
                    m_cutBy[zone].insert(position);
                }
            }
        });
    }

    // The first zone, in zone order, whose two rules contradict each other;
    // empty when none does.
    QString FirstConflict() const
    {
        static const std::set<int> none;
        for (const auto &[zone, doNotCut] : m_doNotCut) {
            const auto found = m_cutBy.find(zone);
            const std::set<int> &cutBy = found == m_cutBy.end() ? none : found->second;
            const QString &zoneName = m_entities.at(zone).name;
            if ((doNotCut.count(kCutRuleAll) && !cutBy.empty()) || cutBy.count(kCutRuleAll)) {
                return QStringLiteral("WARNING: Conflict detected in Zone %1: one rule uses 'all.bodies' or "
                                      "'all.zones', while the other contains also values.")
                    .arg(zoneName);
            }
            // Both sets are ordered, so the lowest common position is named.
            for (int position : doNotCut) {
                if (cutBy.count(position)) {
                    return QStringLiteral("WARNING:Conflict detected in Zone %1: '%2' appear in both "
                                          "'do.not.cut.me.with' and 'entity cut by'.")
                        .arg(zoneName, m_entities.at(position).name);
                }
            }
        }
        return QString();
    }

private:
    void AddEntity(qint64 id, const QString &name)
    {
        // The first entity of a name keeps it: a zone shadows a body.
        if (!m_positions.contains(name))
            m_positions.insert(name, m_entities.size());
        m_entities.append({id, name});
    }

    int Position(const QString &name) const { return m_positions.value(name, kCutRuleAll); }
    bool IsBody(int position) const { return position >= 0 && m_bodyIds.contains(m_entities.at(position).id); }

    void MarkExclusive(int zone, int body)
    {
        m_zones.at(zone)->SetBoolOption(QStringLiteral("2D.ExclusiveBodies.%1").arg(m_entities.at(body).id),
                                        QStringLiteral("Data"), true, false);
    }

    // Calls read with the zone position and the value of every line labelled
    // label that follows a zone line naming a zone of the import.
    template <typename Read> void WalkZones(const QStringList &section, const QString &label, Read read) const
    {
        int current = -1;
        for (const QString &stored : section) {
            const SCutRuleLine line = SplitCutRuleLine(stored);
            if (line.label == QLatin1String("zone")) {
                const QString name = EchoSettings::Tokens(EchoSettings::FirstListPart(line.value)).value(0).trimmed();
                const int position = Position(name);
                current = position >= 0 && position < m_zones.size() ? position : -1;
            } else if (current >= 0 && line.label.trimmed() == label) {
                read(current, line.value);
            }
        }
    }

    QList<CZone *> m_zones;
    // Zones first, then bodies; a position is an index into this list.
    QVector<SCutRuleEntity> m_entities;
    QHash<QString, int> m_positions;
    QVector<int> m_bodies;
    QSet<qint64> m_bodyIds;
    // Zone position to entity positions, kCutRuleAll for all.
    std::map<int, std::set<int>> m_doNotCut;
    std::map<int, std::set<int>> m_cutBy;
};
} // namespace

bool CKelvoSimulation::ReadChimeraCutRuleSection()
{
    const QStringList section = EchoSettings::Section(*this, QStringLiteral("## Chimera"));
    CCutRuleReader reader(*this);
    reader.ReadDoNotCut(section);
    reader.ReadCutBy(section);

    const QString conflict = reader.FirstConflict();
    // Without a main window (batch) nobody would read it.
    CWidgetManager *widgets = CWidgetManager::Instance();
    if (!conflict.isEmpty() && widgets->GetWidget(CWidgetManager::Widget_MainWindow)) {
        widgets->UpdateTerminalDock();
        CSimulationManager::Instance()->AppendProcessOutput(GetSimulationId(), conflict);
    }
    return true;
}
