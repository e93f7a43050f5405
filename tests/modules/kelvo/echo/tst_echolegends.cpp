// Force directions, listed envelopes and legends read back from the echo.

#include "../kelvofixture.h"

#include "modules/kelvo/items/zone.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Closes a section in the echo. The rows that put a valid line after it expect that line to be
// ignored.
const QString kEchoLegendsEnd = QStringLiteral("#############");

// Creates an item of the given kind and names it as the echo would refer to it. The pointer is
// looked up in the simulation, which keeps the item under its id; it is null when the item is no
// CKelvoItem.
CKelvoItem *AddItem(CKelvoSimulation &simulation, qint64 kind, const QString &analyzeName, const IVector3D &dims)
{
    const qint64 id = simulation.CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
    if (item) {
        item->SetAnalyzeName(analyzeName);
        // The dimensions reach zones alone, so a body can be added with an empty vector.
        if (auto *zone = dynamic_cast<CZone *>(item))
            zone->SetDimensions(dims);
    }
    return item;
}

// Compares exactly, without a tolerance. That is enough here because the expected components, such
// as 0.5 and -1, are exact in binary floating point.
bool Same(const DVector3D &a, const DVector3D &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// Each test hands a few echo lines to a fresh simulation, runs one reader and compares what the
// simulation then holds. Qt Test calls init and cleanup around every data row, so no row sees what
// another one read.
class TestEchoLegends : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void directions_data();
    void directions();
    void envelopes_data();
    void envelopes();
    void legends_data();
    void legends();

private:
    std::unique_ptr<CEnvironment> m_environment;
    // Handed to m_shown in init and not deleted by this class; cleanup merely forgets the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoLegends::init()
{
    // The environment has to exist before the simulation is built, and m_shown needs the
    // simulation, so these three steps can't be swapped.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{74});
}

void TestEchoLegends::cleanup()
{
    // Taken down in the reverse order of init, so the environment outlives m_shown.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestEchoLegends::directions_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<DVector3D>("drag");
    QTest::addColumn<DVector3D>("side");
    QTest::addColumn<DVector3D>("lift");

    const DVector3D x(1, 0, 0);
    const DVector3D y(0, 1, 0);
    const DVector3D z(0, 0, 1);
    const QString forces = QStringLiteral("############# Forces ##########");
    // Without the Forces heading the drag line is not read, and the directions come back as the
    // axes x, y and z.
    QTest::newRow("no section") << QStringList{"# Drag direction vector : (0, 0, 5)"} << x << y << z;
    QTest::newRow("all three") << QStringList{forces, "# Drag direction vector : (0.5, 0.5, 0)",
                                              "# Side direction vector : (0, 0, -1)",
                                              "# Lift direction vector : (0, 1, 0)"}
                               << DVector3D(0.5, 0.5, 0) << DVector3D(0, 0, -1) << DVector3D(0, 1, 0);
    // A vector with fewer than three numbers is dropped and the direction keeps its axis.
    QTest::newRow("two numbers") << QStringList{forces, "# Drag direction vector : (0.5, 0.5)"} << x << y << z;
    QTest::newRow("not numbers") << QStringList{forces, "# Lift direction vector : (0, up, 0)"} << x << y << z;
    // The line names drag and lift, so both take (0, -1, 0), while side, not named, keeps y.
    QTest::newRow("two texts on a line")
        << QStringList{forces, "# Drag direction vector = Lift direction vector : (0, -1, 0)"} << DVector3D(0, -1, 0)
        << y << DVector3D(0, -1, 0);
    QTest::newRow("after the end") << QStringList{forces, kEchoLegendsEnd, "# Drag direction vector : (0, 0, 5)"} << x << y << z;
}

void TestEchoLegends::directions()
{
    QFETCH(QStringList, lines);
    QFETCH(DVector3D, drag);
    QFETCH(DVector3D, side);
    QFETCH(DVector3D, lift);

    // Start values that no row expects. A direction missing from the echo must come back as its
    // axis, so a reader that left the old 7, 8 or 9 in place would fail.
    m_simulation->SetForceDirections(DVector3D(7, 7, 7), DVector3D(8, 8, 8), DVector3D(9, 9, 9));
    m_simulation->SetEchoLines(lines);
    // The read succeeds even when the section is missing or a vector can't be parsed; the
    // directions tell the difference.
    QVERIFY(m_simulation->ReadForceDirections());
    QVERIFY(Same(m_simulation->GetDragDirection(), drag));
    QVERIFY(Same(m_simulation->GetSideDirection(), side));
    QVERIFY(Same(m_simulation->GetLiftDirection(), lift));
}

void TestEchoLegends::envelopes_data()
{
    QTest::addColumn<QStringList>("lines");
    // Per envelope of Z1: "start-end:subject,subject".
    QTest::addColumn<QStringList>("expected");

    // Z1 measures 10 by 20 by 5, so this box reaches exactly to its last point. The text after the
    // colon is empty because no subjects follow.
    QTest::newRow("box") << QStringList{"# Envelope Z1 : [1,1,1-10,20,5]"} << QStringList{"1,1,1-10,20,5:"};
    // The end 6 is past the 5 points of the third direction, so the whole envelope is dropped
    // rather than cut to fit.
    QTest::newRow("end past the points") << QStringList{"# Envelope Z1 : [1,1,1-10,20,6]"} << QStringList{};
    // A start index of 0 is stored as read and not raised to 1.
    QTest::newRow("start zero") << QStringList{"# Envelope Z1 : [0,1,1-10,20,5]"} << QStringList{"0,1,1-10,20,5:"};
    // One direction out of order, 3 to 2, is enough to drop the box.
    QTest::newRow("start after end") << QStringList{"# Envelope Z1 : [3,1,1-2,20,5]"} << QStringList{};
    QTest::newRow("blanks") << QStringList{"# Envelope  Z1  : box [ 1, 2, 3 - 4, 5, 5 ]"}
                            << QStringList{"1,2,3-4,5,5:"};
    QTest::newRow("no bracket") << QStringList{"# Envelope Z1 : 1,1,1-2,2,2"} << QStringList{};
    QTest::newRow("two colons") << QStringList{"# Envelope Z1 : [1,1,1-2,2,2] : x"} << QStringList{};
    QTest::newRow("two numbers") << QStringList{"# Envelope Z1 : [1,1-2,2]"} << QStringList{};
    // Z2 is listed twice and kept once, Nothing matches no item, and Old was there before the
    // import. B and Z2 remain, in sorted order.
    QTest::newRow("subjects once each")
        << QStringList{"# Envelope Z1 : [1,1,1-2,2,2]", "#   Z2", "#   B", "#   Z2", "#   Nothing", "#   Old"}
        << QStringList{"1,1,1-2,2,2:B,Z2"};
    QTest::newRow("zone label ends the list")
        << QStringList{"# Envelope Z1 : [1,1,1-2,2,2]", "#   Z2", "# Zone Z2", "#   B"}
        << QStringList{"1,1,1-2,2,2:Z2"};
    // The second envelope line opens its own list, so B goes to the second box and not to the
    // first.
    QTest::newRow("two envelopes")
        << QStringList{"# Envelope Z1 : [1,1,1-2,2,2]", "#   Z2", "# Envelope Z1 : [2,2,2-3,3,3]", "#   B"}
        << QStringList{"1,1,1-2,2,2:Z2", "2,2,2-3,3,3:B"};
    // B is a body, so it can't own an envelope, and the subject below it has nowhere to go.
    QTest::newRow("owner not a zone") << QStringList{"# Envelope B : [1,1,1-1,1,1]", "#   Z2"} << QStringList{};
    QTest::newRow("owner from before") << QStringList{"# Envelope Old : [1,1,1-1,1,1]", "#   Z2"} << QStringList{};
    // The box at 9,9,9-99,9,9 doesn't fit Z1, yet its line still closes the list before it. Z2
    // must not slip into the first envelope.
    QTest::newRow("failed box ends the list")
        << QStringList{"# Envelope Z1 : [1,1,1-2,2,2]", "# Envelope Z1 : [9,9,9-99,9,9]", "#   Z2"}
        << QStringList{"1,1,1-2,2,2:"};
    QTest::newRow("after the end") << QStringList{kEchoLegendsEnd, "# Envelope Z1 : [1,1,1-2,2,2]"} << QStringList{};
}

void TestEchoLegends::envelopes()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    AddItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Old"), IVector3D(10, 20, 5));
    // The base is the id just given to Old. Old therefore counts as present before the import,
    // while Z1, Z2 and B, created afterwards, count as imported; the order of these calls decides
    // what the names can match.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    auto *z1 = dynamic_cast<CZone *>(AddItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z1"),
                                             IVector3D(10, 20, 5)));
    AddItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z2"), IVector3D(2, 2, 2));
    AddItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B"), IVector3D());

    // The heading is added here so that the rows hold the body alone.
    lines.prepend(QStringLiteral("################ Legends ##############"));
    m_simulation->SetEchoLines(lines);
    QVERIFY(m_simulation->ReadEnvelopes());

    QStringList read;
    for (qint64 id : z1->GetEnvelopeIds()) {
        const IVector3D s = z1->GetEnvelopeStart(id);
        const IVector3D e = z1->GetEnvelopeEnd(id);
        QStringList subjects;
        for (qint64 subjectId : z1->GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(id))) {
            // A subject's item id is its key in the list and the value 1 marks it as a member, so
            // naming a subject twice lands on the same key.
            if (z1->GetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(id).arg(subjectId), 0) == 1)
                subjects.append(dynamic_cast<CKelvoItem *>(m_simulation->GetItem(subjectId, -1))->GetAnalyzeName());
        }
        // Sorted by name, so that the expected text doesn't depend on the order of the ids.
        subjects.sort();
        read.append(QStringLiteral("%1,%2,%3-%4,%5,%6:%7")
                        .arg(s.x)
                        .arg(s.y)
                        .arg(s.z)
                        .arg(e.x)
                        .arg(e.y)
                        .arg(e.z)
                        .arg(subjects.join(QLatin1Char(','))));
    }
    QCOMPARE(read, expected);
    // An envelope given to the wrong owner, Old or Z2, would not show in the text built from Z1.
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        if (item != z1)
            QCOMPARE(dynamic_cast<CZone *>(item)->GetEnvelopeCount(), 0);
    }
}

void TestEchoLegends::legends_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVector<double>>("values");

    // The value is stored with its sign flipped, 2.5 as -2.5, and the unit moves up behind the
    // text: "Lift" and "N" give "Lift N".
    QTest::newRow("text and unit") << QStringList{"Lift:2.5 N"} << QStringList{"Lift N"} << QVector<double>{-2.5};
    QTest::newRow("several words") << QStringList{"# Drag:-1e3 kg m/s2"} << QStringList{"# Drag kg m/s2"}
                                   << QVector<double>{1000.0};
    // Zero flips to negative zero, which compares equal to zero, so the row holds for either sign.
    QTest::newRow("number alone") << QStringList{"# Cm:0"} << QStringList{"# Cm"} << QVector<double>{-0.0};
    // The number has to follow the colon directly; a blank in between drops the line.
    QTest::newRow("blank first") << QStringList{"# Lift: 2.5 N"} << QStringList{} << QVector<double>{};
    QTest::newRow("no number") << QStringList{"# Lift:N 2.5"} << QStringList{} << QVector<double>{};
    QTest::newRow("two colons") << QStringList{"# Lift:2.5:N"} << QStringList{} << QVector<double>{};
    // The bad line leaves no gap, so texts and values stay paired by index. Blanks inside the unit
    // are kept.
    QTest::newRow("in order") << QStringList{"# A:1", "# bad", "# B:-2 x  y"} << QStringList{"# A", "# B x  y"}
                              << QVector<double>{-1.0, 2.0};
    QTest::newRow("no section") << QStringList{"#"} << QStringList{} << QVector<double>{};
}

void TestEchoLegends::legends()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, texts);
    QFETCH(QVector<double>, values);

    // An earlier legend that must be gone after the read, even when the echo has no legend
    // section.
    m_simulation->SetLegends({QStringLiteral("old")}, {4.0});
    // The row's name decides whether the heading is added, so renaming that row changes what it
    // tests.
    if (QString(QTest::currentDataTag()) != QLatin1String("no section"))
        lines.prepend(QStringLiteral("##### Legends ######"));
    // A well-formed legend after the end marker. Reading too far would add "# After" with -1 to
    // any row.
    lines.append({kEchoLegendsEnd, "# After:1"});
    m_simulation->SetEchoLines(lines);
    m_simulation->ReadLegends();
    QCOMPARE(m_simulation->GetLegendTexts(), texts);
    QCOMPARE(m_simulation->GetLegendValues(), values);
}

QTEST_MAIN(TestEchoLegends)
#include "tst_echolegends.moc"
