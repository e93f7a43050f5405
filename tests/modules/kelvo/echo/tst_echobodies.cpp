// Bodies and the zones under them read back from the echo's chimera section.

#include "../kelvofixture.h"

#include "modules/kelvo/items/bodies.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

const QString kChimera = QStringLiteral("########### Chimera ###########");
// A line of hashes alone closes the section.
const QString kChimeraEnd = QStringLiteral("###################################");

// 0 absent, 1 stored true, 2 stored false.
int StoredBool(const CItem &item, const QString &key)
{
    // Asking twice with opposite defaults shows whether the key exists. An absent key echoes both
    // defaults, false then true, and gives 0; a stored value gives the same answer twice, so true
    // gives 1 and false gives 2.
    const bool whenFalse = item.GetBool(key, false);
    const bool whenTrue = item.GetBool(key, true);
    if (!whenFalse && whenTrue)
        return 0;
    return whenFalse ? 1 : 2;
}

CKelvoItem *EchoBodiesAddNamedItem(CKelvoSimulation &simulation, qint64 kind, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
    if (item)
        item->SetAnalyzeName(analyzeName);
    return item;
}

// Keeps the order in which the parent lists its children, so the tests can compare that order too.
QStringList EchoBodiesChildNames(const CKelvoSimulation &simulation, const CItem &parent, qint64 kind)
{
    QStringList names;
    for (qint64 id : parent.GetChildIds(kind, false))
        names.append(dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1))->GetAnalyzeName());
    return names;
}
} // namespace

// Sets echo lines on a simulation, runs ReadChimeraBodies and checks the bodies, their flags and
// the zones moved under them. A body line opens a body, and the lines after it apply to that body
// until another item's line ends it. All tests share the simulation made in init, and cleanup also
// demands that no prompt was shown.
class TestEchoBodies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bodyLine_data();
    void bodyLine();
    void zonesUnderBodies_data();
    void zonesUnderBodies();
    void holeCutting_data();
    void holeCutting();
    void bodiesFollowExistingItems();
    void withoutSection();

private:
    std::unique_ptr<CEnvironment> m_environment;
    // Handed to m_shown in init and not deleted in this class; cleanup only clears the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoBodies::init()
{
    // The environment comes first and goes last, so the simulation lives entirely within it.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{71});
}

void TestEchoBodies::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    // Has to be read before the environment is dropped. It holds for every row: reading bodies
    // must never ask the user anything.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    m_environment.reset();
}

// The two flags use the codes of StoredBool. They are stored in opposite ways: Multiblock only
// when the word is there, as true, and External only when the word is missing, as false.
void TestEchoBodies::bodyLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("analyzeName");
    QTest::addColumn<QString>("part0");
    QTest::addColumn<QString>("part1");
    QTest::addColumn<int>("multiblock");
    QTest::addColumn<int>("external");

    QTest::newRow("one at") << "# body: Wing@Left ; internal" << "Wing@Left" << "Wing" << "Left" << 0 << 2;
    // With more than two pieces the second part is the last one, Tip; Left survives only in the
    // full name.
    QTest::newRow("two ats") << "# body: Wing@Left@Tip" << "Wing@Left@Tip" << "Wing" << "Tip" << 0 << 2;
    QTest::newRow("no at") << "# body: Fuselage ; external" << "Fuselage" << "Fuselage" << "" << 0 << 0;
    QTest::newRow("both words") << "# body: Pod ; multiblock external" << "Pod" << "Pod" << "" << 1 << 0;
    // All blanks and tabs are removed, inside the name and in the label too, so "Wi ng\t@ Le ft"
    // becomes Wing@Left.
    QTest::newRow("blanks and tabs") << "#  body :  Wi ng\t@ Le ft ; multiblock" << "Wing@Left" << "Wing"
                                     << "Left" << 1 << 2;
    // The word is searched for in the name as well, so this body counts as external and stores no
    // flag.
    QTest::newRow("word in the name") << "# body: externalTank" << "externalTank" << "externalTank" << "" << 0
                                      << 0;
    // A body is made even without a name.
    QTest::newRow("no name") << "# body:" << "" << "" << "" << 0 << 2;
}

void TestEchoBodies::bodyLine()
{
    QFETCH(QString, line);
    QFETCH(QString, analyzeName);
    QFETCH(QString, part0);
    QFETCH(QString, part1);
    QFETCH(int, multiblock);
    QFETCH(int, external);

    // The last line lies after the end marker; a second body would show that the reader ran past
    // it.
    m_simulation->SetEchoLines({kChimera, line, kChimeraEnd, "# body: after the end"});
    QVERIFY(m_simulation->ReadChimeraBodies());
    const QList<CItem *> bodies = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    QCOMPARE(bodies.size(), 1);
    auto *body = dynamic_cast<CBody *>(bodies.first());
    QVERIFY(body);
    QCOMPARE(body->GetAnalyzeName(), analyzeName);
    QCOMPARE(body->GetNamePart(0), part0);
    QCOMPARE(body->GetNamePart(1), part1);
    QCOMPARE(StoredBool(*body, QStringLiteral("1D.Multiblock")), multiblock);
    QCOMPARE(StoredBool(*body, QStringLiteral("1D.External")), external);
    QCOMPARE(body->GetSimulationId(), m_simulation->GetSimulationId());
}

// The expected children are zone names in echo order. An empty list means that the zone stayed
// outside the body.
void TestEchoBodies::zonesUnderBodies_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("children");

    QTest::newRow("zone under body") << QStringList{"# body: B", "# zone: Z1 (10 x 20 x 5)"} << QStringList{"Z1"};
    QTest::newRow("first word only") << QStringList{"# body: B", "# zone:  Z2  extra words"} << QStringList{"Z2"};
    // Z1 is made before Z2 in the test, so this order can only come from the echo.
    QTest::newRow("two zones") << QStringList{"# body: B", "# zone: Z2", "# zone: Z1"} << QStringList{"Z2", "Z1"};
    // Each of these words starts a different item and so ends the body; the zone line after it no
    // longer belongs to B.
    for (const char *word : {"phantom", "formation", "vertex", "shape"}) {
        QTest::newRow(qPrintable(QStringLiteral("after %1").arg(QLatin1String(word))))
            << QStringList{"# body: B", QStringLiteral("# %1: P").arg(QLatin1String(word)), "# zone: Z1"}
            << QStringList{};
    }
    QTest::newRow("zone before the import") << QStringList{"# body: B", "# zone: Old"} << QStringList{};
    // The test also holds a zone without a name, which an empty name must not pick up.
    QTest::newRow("empty name") << QStringList{"# body: B", "# zone:"} << QStringList{};
    QTest::newRow("blank name") << QStringList{"# body: B", "# zone:   "} << QStringList{};
    QTest::newRow("unknown zone") << QStringList{"# body: B", "# zone: Z3"} << QStringList{};
    // A keyword that starts no item leaves the current body open.
    QTest::newRow("other keyword keeps the body")
        << QStringList{"# body: B", "# priority: 3", "# zone: Z1"} << QStringList{"Z1"};
}

void TestEchoBodies::zonesUnderBodies()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, children);

    // Zones from before the import: one named as an imported one would be,
    // one without an analyze name.
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Old"));
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QString());
    // Set between the two groups, so that Old and the unnamed zone count as older than the import,
    // and Z1 and Z2 as part of it.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z1"));
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z2"));

    lines.prepend(kChimera);
    lines.append(kChimeraEnd);
    m_simulation->SetEchoLines(lines);
    QVERIFY(m_simulation->ReadChimeraBodies());
    const QList<CItem *> bodies = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(EchoBodiesChildNames(*m_simulation, *bodies.first(), CKelvoItem::kZoneKind), children);
}

// The flag is stored as false, code 2, only if the last part of the list is "all"; otherwise it
// stays absent.
void TestEchoBodies::holeCutting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("cutZones");

    QTest::newRow("all") << "# do.not.cut.holes.in: Z1 ; all" << 2;
    // Blanks inside the word are removed, and the empty part after the final semicolon does not
    // count as the last one.
    QTest::newRow("all with blanks") << "# do.not.cut.holes.in: Z1; a l l ;" << 2;
    QTest::newRow("zone last") << "# do.not.cut.holes.in: all ; Z1" << 0;
    QTest::newRow("other keyword") << "# cut.holes.in: all" << 0;
}

void TestEchoBodies::holeCutting()
{
    QFETCH(QString, line);
    QFETCH(int, cutZones);

    m_simulation->SetEchoLines({kChimera, "# body: B", line, kChimeraEnd});
    m_simulation->ReadChimeraBodies();
    const QList<CItem *> bodies = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(StoredBool(*bodies.first(), QStringLiteral("1D.CutZones")), cutZones);
}

void TestEchoBodies::bodiesFollowExistingItems()
{
    // No import base is set in this test, and the zone can still be found by name.
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z1"));
    // The 7 takes the place of the -1 passed elsewhere. The bodies then get 8 and 9, so new ids
    // carry on after it.
    m_simulation->CreateItem(CKelvoItem::kForcingKind, -1, false, -1, 7, 0);
    m_simulation->SetEchoLines({kChimera, "# body: A", "# zone: Z1", "# body: B", "# zone: Z1", kChimeraEnd});
    QVERIFY(m_simulation->ReadChimeraBodies());

    const QList<CItem *> bodies = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(bodies.at(0)->GetItemId(), qint64(8));
    QCOMPARE(bodies.at(1)->GetItemId(), qint64(9));
    // Both bodies were added behind the zone and the forcing item, in echo order.
    QCOMPARE(m_simulation->GetItemsOfKind(-1).last(), bodies.at(1));
    // A zone named under two bodies ends under the later one.
    QCOMPARE(bodies.at(0)->GetChildIds(CKelvoItem::kZoneKind, false).size()
                 + bodies.at(1)->GetChildIds(CKelvoItem::kZoneKind, false).size(),
             1);
    // Together with the sum of 1 above, this shows that the zone was moved and not listed twice:
    // body A has lost it.
    QCOMPARE(bodies.at(1)->GetChildIds(CKelvoItem::kZoneKind, false).size(), 1);
}

void TestEchoBodies::withoutSection()
{
    EchoBodiesAddNamedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z1"));
    m_simulation->SetEchoLines({"# Execution H-hour: 1", "# body: B", "# zone: Z1"});
    // Without the banner the body and zone lines mean nothing. That is no error, and the one item
    // is still the zone made above.
    QVERIFY(m_simulation->ReadChimeraBodies());
    QCOMPARE(m_simulation->GetItemCount(), 1);
}

QTEST_MAIN(TestEchoBodies)
#include "tst_echobodies.moc"
