// The hole-cutting rules of the chimera section read back into the zones of
// the import, and the first contradiction between a zone's two rules
// reported in the terminal output: a table of echo snippets with the keys
// they leave and the line they report.

#include "../kelvofixture.h"
#include "echorecordrows.h"

#include "frame/simulationmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/zone.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QVector>
#include <QtTest>

#include <memory>

namespace
{
// Both texts are compared as a whole with the terminal output, so their spacing counts, such as
// the missing blank after "WARNING:" in the second.
const char *const kCutRulesFirstKind = "WARNING: Conflict detected in Zone %1: one rule uses 'all.bodies' or "
                                       "'all.zones', while the other contains also values.";
const char *const kCutRulesSecondKind = "WARNING:Conflict detected in Zone %1: '%2' appear in both "
                                        "'do.not.cut.me.with' and 'entity cut by'.";

QString CutRulesFirstKind(const QString &zone)
{
    return QString::fromLatin1(kCutRulesFirstKind).arg(zone);
}

QString CutRulesSecondKind(const QString &zone, const QString &entity)
{
    // The two-argument form fills both places in one pass, so a "%2" inside a zone name would not
    // be replaced.
    return QString::fromLatin1(kCutRulesSecondKind).arg(zone, entity);
}

CKelvoItem *AddCutRulesItem(CKelvoSimulation &simulation, qint64 kind, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
    if (item)
        item->SetAnalyzeName(analyzeName);
    return item;
}

// The zone stores its exclusive bodies under their item ids, not their names, so a zone and a body
// that share a name cannot be confused here.
QString CutRulesExclusiveKey(const CKelvoItem *body)
{
    return QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(body->GetItemId());
}

// Zones made before the import ("Old") and by it ("W", then "T"); bodies
// from before ("OldB") and of the import: "B1", "B2", "W" (shadowed by the
// zone) and "Hull A" (a blank in its name).
class CCutRulesCase
{
public:
    // The window flag decides whether there is a main window to report to; batchReportsNothing
    // runs without one. Everything made before SetImportBaseId counts as older than the import.
    explicit CCutRulesCase(bool withMainWindow)
        : m_environment(withMainWindow), m_simulation(new CTestKelvoSimulation),
          m_shown(m_simulation, QList<qint64>{83})
    {
        AddZone(QStringLiteral("Old"));
        AddBody(QStringLiteral("OldB"));
        // Old and OldB have the ids up to this one. Moving the line would change which names the
        // rules can find.
        m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
        AddZone(QStringLiteral("W"));
        AddZone(QStringLiteral("T"));
        // The order counts: State lists exclusive bodies in it, and a conflict names the first
        // common body in it.
        for (const char *name : {"B1", "B2", "W", "Hull A"})
            AddBody(QString::fromLatin1(name));
    }

    CTestKelvoSimulation &Simulation() { return *m_simulation; }
    CUpdateLogWindow &Window() { return m_environment.window; }
    qint64 SimulationId() const { return m_shown.SimulationId(); }
    // The output is held by the manager singleton under the simulation's id, not by the simulation
    // object.
    QStringList Output() const { return CSimulationManager::Instance()->GetProcessOutput(SimulationId()); }

    // "W cut=false excl=B1,B2" per zone with a key of its own: "cut" for its
    // cut-by-bodies flag, "excl" for the bodies marked exclusive.
    QStringList State() const
    {
        // Goes through the zones in the order they were made, so W comes before T whatever the
        // echo's order. Old is included, so a change to it would show.
        QStringList state;
        for (CZone *zone : m_zones) {
            QStringList parts{zone->GetAnalyzeName()};
            const QString cut =
                EchoRecordRows::Stored(*zone, QStringLiteral("1D.CutByBodies"), EchoRecordRows::EKeyType::Bool);
            if (cut != QLatin1String("absent"))
                parts.append(QStringLiteral("cut=") + cut);
            QStringList exclusive;
            for (const CKelvoItem *body : m_bodies) {
                const QString stored =
                    EchoRecordRows::Stored(*zone, CutRulesExclusiveKey(body), EchoRecordRows::EKeyType::Bool);
                // Only a stored true is listed by name alone. A stored false would appear as
                // "B1=false" and fail the comparison instead of passing for an absent key.
                if (stored == QLatin1String("true"))
                    exclusive.append(body->GetAnalyzeName());
                else if (stored != QLatin1String("absent"))
                    exclusive.append(body->GetAnalyzeName() + QLatin1Char('=') + stored);
            }
            if (!exclusive.isEmpty())
                parts.append(QStringLiteral("excl=") + exclusive.join(QLatin1Char(',')));
            // A zone with nothing but its name is left out, so an empty list means that no zone
            // has any of these keys.
            if (parts.size() > 1)
                state.append(parts.join(QLatin1Char(' ')));
        }
        return state;
    }

    // Sets the keys State would show: "W cut=false", "W excl=B2".
    bool Prepare(const QStringList &entries)
    {
        // Each entry sets one key, so two exclusive bodies need two entries: "excl=B1,B2" would
        // look for a single body of that name and fail. Any entry that is not understood returns
        // false, so a typing error in a table row does not go unnoticed.
        for (const QString &entry : entries) {
            const QStringList words = entry.split(QLatin1Char(' '));
            CZone *zone = Zone(words.value(0));
            const QString setting = words.value(1);
            if (!zone)
                return false;
            if (setting == QLatin1String("cut=false")) {
                // Group and name together make the key 1D.CutByBodies that State reads.
                zone->SetBoolOption(QStringLiteral("1D"), QStringLiteral("CutByBodies"), false, true);
            } else if (setting.startsWith(QLatin1String("excl="))) {
                // Drops the five characters of "excl=".
                const CKelvoItem *body = Body(setting.mid(5));
                if (!body)
                    return false;
                zone->SetBool(CutRulesExclusiveKey(body), true, false);
            } else {
                return false;
            }
        }
        return true;
    }

private:
    void AddZone(const QString &name)
    {
        if (auto *zone = dynamic_cast<CZone *>(AddCutRulesItem(*m_simulation, CKelvoItem::kZoneKind, name)))
            m_zones.append(zone);
    }
    void AddBody(const QString &name)
    {
        if (CKelvoItem *body = AddCutRulesItem(*m_simulation, CKelvoItem::kBodyKind, name))
            m_bodies.append(body);
    }
    // Finds a zone by its exact name among those made by the constructor, or gives null, which
    // makes Prepare fail.
    CZone *Zone(const QString &name) const
    {
        for (CZone *zone : m_zones) {
            if (zone->GetAnalyzeName() == name)
                return zone;
        }
        return nullptr;
    }
    const CKelvoItem *Body(const QString &name) const
    {
        for (const CKelvoItem *body : m_bodies) {
            if (body->GetAnalyzeName() == name)
                return body;
        }
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the environment has to stay
    // before the simulation and m_shown.
    KelvoFixture::CEnvironment m_environment;
    // Not deleted by this class; the constructor hands it to m_shown.
    CTestKelvoSimulation *m_simulation = nullptr;
    KelvoFixture::CShown m_shown;
    // Both lists only point at items held in the simulation and keep the order in which they were
    // made.
    QVector<CZone *> m_zones;
    QVector<CKelvoItem *> m_bodies;
};

// The echo with the section between its title and the end marker; rules
// after the marker belong to no section. Empty: no chimera section at all.
QStringList CutRulesEcho(const QStringList &section)
{
    QStringList echo{QStringLiteral("# Execution H-hour: 1")};
    if (section.isEmpty())
        return echo;
    // The title is followed by the rows' own lines and then by the end marker. The section behind
    // it has an all.bodies rule for T, so a reader that ran on would leave "T cut=false" in every
    // row.
    echo.append(QStringLiteral("## Chimera"));
    echo.append(section);
    echo.append({QStringLiteral("#############"), QStringLiteral("### Other #####"), QStringLiteral("# zone: T"),
                 QStringLiteral("#   do.not.cut.me.with: all.bodies"), QStringLiteral("#############")});
    return echo;
}
} // namespace

// Each test builds a CCutRulesCase, sets an echo and runs the reader, then compares the zones'
// keys through State and the report through Output. The keys of all zones are set as the rules
// say, conflict or not; the report is a separate matter, limited to one line and to runs with a
// main window. "do.not.cut.me.with" marks the listed bodies exclusive, while "entity cut by" marks
// the ones not listed.
class TestEchoCutRules : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void batchReportsNothing();
    void driverRunsTheReader();
    void firstChimeraTitleCounts();
};

// Gives the keys set beforehand, the section's lines, the expected State and the expected report,
// which is empty when there is no conflict.
void TestEchoCutRules::rules_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("section");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("reported");

    using EchoRecordRows::Lines;
    const QString none;

    // Keys that exist already have to survive when there is nothing to read.
    QTest::newRow("no section") << QStringList{"W cut=false", "T excl=B2"} << QStringList()
                                << QStringList{"W cut=false", "T excl=B2"} << none;
    QTest::newRow("all.bodies") << QStringList() << Lines({"# zone: W (3 x 3 x 3)", "#   do.not.cut.me.with: all.bodies"})
                                << QStringList{"W cut=false"} << none;
    QTest::newRow("all.zones acts like all.bodies")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: all.zones"}) << QStringList{"W cut=false"}
        << none;
    // "B 1" becomes B1 once its blank is removed, and the empty part between the two semicolons is
    // skipped.
    QTest::newRow("listed bodies, blanks removed")
        << QStringList() << Lines({"# zone: T", "#   do.not.cut.me.with: B 1 ;; B2 "})
        << QStringList{"T excl=B1,B2"} << none;
    QTest::newRow("a zone's name is ignored")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: T"}) << QStringList() << none;
    // W is the name of both a zone and a body. The lookup ends at the zone, so the body can never
    // be named in a rule.
    QTest::newRow("a body shadowed by a zone is ignored")
        << QStringList() << Lines({"# zone: T", "#   do.not.cut.me.with: W"}) << QStringList() << none;
    QTest::newRow("names are case-sensitive")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: b1;ALL.BODIES"}) << QStringList() << none;
    QTest::newRow("a body from before the import is ignored")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: OldB"}) << QStringList() << none;
    // Blanks are removed from the listed names, so "HullA" is looked up and does not match "Hull
    // A".
    QTest::newRow("a body with a blank cannot be named")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: Hull A"}) << QStringList() << none;
    // Neither the missing blank after the hash nor the blanks before the colon matter for this
    // label; the label "zone" is stricter, as a later row shows.
    QTest::newRow("other labels are trimmed")
        << QStringList() << Lines({"#zone: W", "#   do.not.cut.me.with  : B2"}) << QStringList{"W excl=B2"}
        << none;

    // If nothing cuts the zone, every body that a rule can name becomes exclusive. That is B1 and
    // B2, but not OldB, the shadowed W or Hull A.
    QTest::newRow("entity cut by nothing")
        << QStringList() << Lines({"# zone: W", "#   entity cut by:"}) << QStringList{"W excl=B1,B2"} << none;
    QTest::newRow("entity cut by, no colon")
        << QStringList() << Lines({"# zone: T", "#   entity cut by"}) << QStringList{"T excl=B1,B2"} << none;
    QTest::newRow("entity cut by all.bodies")
        << QStringList() << Lines({"# zone: W", "#   entity cut by: all.bodies"}) << QStringList() << none;
    // The listed body may cut, so the remaining one, B2, is marked exclusive.
    QTest::newRow("entity cut by one body")
        << QStringList() << Lines({"# zone: W", "#   entity cut by: B1"}) << QStringList{"W excl=B2"} << none;
    // Hull A cannot be matched and drops out. B2 is listed, which leaves B1 as exclusive.
    QTest::newRow("entity cut by a body with a blank")
        << QStringList() << Lines({"# zone: W", "#   entity cut by: Hull A ; B2"}) << QStringList{"W excl=B1"}
        << none;

    // With a blank before the colon the line is not taken as a zone line, so the rule below it has
    // no zone to apply to.
    QTest::newRow("the label zone is compared untrimmed")
        << QStringList() << Lines({"# zone : W", "#   do.not.cut.me.with: all.bodies"}) << QStringList() << none;
    // In ";T W;W" the empty part is skipped, the first part is "T W" and its first word is T. In
    // "W(3 x 3)" the first word is "W(3", which is no zone, so the rule for B2 is dropped.
    QTest::newRow("the first word of the first list part names the zone")
        << QStringList()
        << Lines({"# zone:;T W;W", "#   do.not.cut.me.with: B1", "# zone:W(3 x 3)", "#   do.not.cut.me.with: B2"})
        << QStringList{"T excl=B1"} << none;
    QTest::newRow("lines before any zone line are skipped")
        << QStringList() << Lines({"#   do.not.cut.me.with: all.bodies", "#   entity cut by:", "# zone: T"})
        << QStringList() << none;
    // The unknown zone X also ends W. Otherwise the all.bodies rule would be set on W.
    QTest::newRow("an unknown zone skips up to the next zone line")
        << QStringList()
        << Lines({"# zone: W", "# zone: X", "#   do.not.cut.me.with: all.bodies", "# zone: T",
                  "#   do.not.cut.me.with: B2"})
        << QStringList{"T excl=B2"} << none;
    QTest::newRow("a zone from before the import is never touched")
        << QStringList() << Lines({"# zone: Old", "#   do.not.cut.me.with: all.bodies", "#   entity cut by:"})
        << QStringList() << none;
    // A zone line without a name ends the current zone too, so B2 is not added to W.
    QTest::newRow("a zone line without value")
        << QStringList()
        << Lines({"# zone: W", "#   do.not.cut.me.with: B1", "# zone:", "#   do.not.cut.me.with: B2"})
        << QStringList{"W excl=B1"} << none;
    // Rules only add keys: the B2 and the cut flag set beforehand stay next to the new B1.
    QTest::newRow("nothing is cleared")
        << QStringList{"W cut=false", "W excl=B2"} << Lines({"# zone: W", "#   do.not.cut.me.with: B1"})
        << QStringList{"W cut=false excl=B1,B2"} << none;

    // Both rules still take effect: the first clears the cut flag, the second marks B2 because
    // only B1 may cut.
    QTest::newRow("all under one rule, a body under the other")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: all.bodies", "#   entity cut by: B1"})
        << QStringList{"W cut=false excl=B2"} << CutRulesFirstKind("W");
    // Two "all" rules are reported with the first text as well, although neither of them lists a
    // body.
    QTest::newRow("all under both rules")
        << QStringList() << Lines({"# zone: T", "#   entity cut by: all.zones", "#   do.not.cut.me.with: all.bodies"})
        << QStringList{"T cut=false"} << CutRulesFirstKind("T");
    QTest::newRow("all under entity cut by only")
        << QStringList() << Lines({"# zone: T", "#   do.not.cut.me.with: B1", "#   entity cut by: all.bodies"})
        << QStringList{"T excl=B1"} << CutRulesFirstKind("T");
    // The name matches no body, so both B1 and B2 become exclusive, and the rule is treated as an
    // "all" in the check for conflicts.
    QTest::newRow("a body with a blank cut by counts as all")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: B1", "#   entity cut by: Hull A"})
        << QStringList{"W excl=B1,B2"} << CutRulesFirstKind("W");
    // A contradiction needs both rules; mixing "all.bodies" with a name inside a single one is not
    // reported.
    QTest::newRow("entity cut by alone is no conflict")
        << QStringList() << Lines({"# zone: W", "#   entity cut by: all.bodies; B1"}) << QStringList() << none;
    // B1 is exclusive through the first rule, and the second adds nothing because it lists both
    // bodies. B1 is in both lists and so is the one reported.
    QTest::newRow("a body in both rules")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: B1", "#   entity cut by: B1; B2"})
        << QStringList{"W excl=B1"} << CutRulesSecondKind("W", "B1");
    // Both lists begin with B2, yet B1 is reported: the order of the bodies decides, not that of
    // the line.
    QTest::newRow("the first common body is named")
        << QStringList() << Lines({"# zone: W", "#   entity cut by: B2;B1", "#   do.not.cut.me.with: B2;B1"})
        << QStringList{"W excl=B1,B2"} << CutRulesSecondKind("W", "B1");
    // Being cut by B2 alone marks B1 exclusive, which is just what the first rule says.
    QTest::newRow("rules that agree")
        << QStringList() << Lines({"# zone: W", "#   do.not.cut.me.with: B1", "#   entity cut by: B2"})
        << QStringList{"W excl=B1"} << none;
    // T comes first in the echo and has a conflict over B1, but W is the earlier zone, so only W
    // is reported. The keys of both are still set: T gets B1 from one rule and B2 from the other.
    QTest::newRow("only the zone first in the zone list is reported")
        << QStringList()
        << Lines({"# zone: T", "#   do.not.cut.me.with: B1", "#   entity cut by: B1", "# zone: W",
                  "#   do.not.cut.me.with: all.bodies", "#   entity cut by: B2"})
        << QStringList{"W cut=false excl=B1", "T excl=B1,B2"} << CutRulesFirstKind("W");
}

void TestEchoCutRules::rules()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, section);
    QFETCH(QStringList, after);
    QFETCH(QString, reported);

    CCutRulesCase testCase(true);
    // Has to come before the reading, as these keys stand for what the zones held already.
    QVERIFY(testCase.Prepare(before));
    testCase.Simulation().SetEchoLines(CutRulesEcho(section));
    // Connected before the reader runs, so that it counts the signals the reader causes.
    QSignalSpy changed(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);

    QVERIFY(testCase.Simulation().ReadChimeraCutRuleSection());

    QCOMPARE(testCase.State(), after);
    // There is at most one line, and its count also serves for the terminal runs and the signals
    // below: each report gives exactly one of both.
    const QStringList expected = reported.isEmpty() ? QStringList() : QStringList{reported};
    QCOMPARE(testCase.Output(), expected);
    QCOMPARE(testCase.Window().terminalRuns, expected.size());
    QCOMPARE(changed.count(), expected.size());
    // The check keeps first() from being called on an empty list in rows without a report.
    if (!changed.isEmpty())
        QCOMPARE(changed.first().value(0).toLongLong(), testCase.SimulationId());
}

// Same rules as the row "all under one rule, a body under the other". Without a main window the
// keys are the same, but nothing is written, shown or signalled.
void TestEchoCutRules::batchReportsNothing()
{
    CCutRulesCase testCase(false);
    testCase.Simulation().SetEchoLines(
        CutRulesEcho(EchoRecordRows::Lines({"# zone: W", "#   do.not.cut.me.with: all.bodies", "#   entity cut by: B1"})));
    QSignalSpy changed(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);

    QVERIFY(testCase.Simulation().ReadChimeraCutRuleSection());

    QCOMPARE(testCase.State(), QStringList{"W cut=false excl=B2"});
    QVERIFY(testCase.Output().isEmpty());
    QCOMPARE(testCase.Window().terminalRuns, 0);
    QCOMPARE(changed.count(), 0);
}

// Goes through ReadExecutionSection instead of calling the reader directly, so it fails if the
// rules are no longer read as part of the whole.
void TestEchoCutRules::driverRunsTheReader()
{
    CCutRulesCase testCase(true);
    // Thousands of names on one line, a zone line without value and a rule
    // before any zone line.
    QStringList names;
    // None of these 5000 names exists. The one real body comes last, so it is found only if the
    // whole line is read.
    for (int n = 0; n < 5000; ++n)
        names.append(QStringLiteral("X%1").arg(n));
    names.append(QStringLiteral("B2"));
    // The first rule has no zone, and the second follows a zone line without a name, so both are
    // skipped. For W the first list marks B2 and the second leaves B1 as the body not listed; B2
    // is in both lists, which is the conflict. The long last name is not the zone T.
    testCase.Simulation().SetEchoLines(CutRulesEcho(
        {QStringLiteral("#   do.not.cut.me.with: all.bodies"), QStringLiteral("# zone:"),
         QStringLiteral("#   entity cut by: all.bodies"), QStringLiteral("# zone: W"),
         QStringLiteral("#   do.not.cut.me.with: ") + names.join(QLatin1Char(';')),
         QStringLiteral("#   entity cut by: ") + names.join(QStringLiteral(" ; ")),
         QStringLiteral("# zone: ") + QString(10000, QLatin1Char('T'))}));

    QVERIFY(testCase.Simulation().ReadExecutionSection());

    QCOMPARE(testCase.State(), QStringList{"W excl=B1,B2"});
    QCOMPARE(testCase.Output(), QStringList{CutRulesSecondKind("W", "B2")});
}

void TestEchoCutRules::firstChimeraTitleCounts()
{
    // "## Chimera" is part of the body list's banner too: the first line
    // holding it opens the section, whichever it is.
    CCutRulesCase testCase(true);
    // "### Chimera" holds "## Chimera" from its second character on, so it opens the section,
    // which ends at the first marker. If the second title were read as well, B2 would be exclusive
    // too.
    testCase.Simulation().SetEchoLines({QStringLiteral("### Chimera #####"), QStringLiteral("# zone: W"),
                                        QStringLiteral("#   do.not.cut.me.with: B1"),
                                        QStringLiteral("#############"), QStringLiteral("## Chimera"),
                                        QStringLiteral("# zone: W"), QStringLiteral("#   do.not.cut.me.with: B2"),
                                        QStringLiteral("#############")});

    QVERIFY(testCase.Simulation().ReadChimeraCutRuleSection());

    QCOMPARE(testCase.State(), QStringList{"W excl=B1"});
}

QTEST_MAIN(TestEchoCutRules)
#include "tst_echocutrules.moc"
