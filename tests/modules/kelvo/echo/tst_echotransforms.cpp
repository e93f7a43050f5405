// Formations, their reference values and the placement of items read back
// from the echo's transformation blocks and forces section.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/kelvoimport.h"
#include "modules/kelvo/items/bodies.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Feeds hand-written echo lines to a simulation and compares the items, matrices and flags it
// reads with values worked out by hand. All tests but the last pass their lines through
// SetEchoLines and call one reader; the placement readers take a kind and a name, so those tests
// create no items. The last test writes a whole echo to disk and runs the import over it, which
// checks the readers in sequence. init builds a fresh simulation for each data row, so no row sees
// another's items or lines.
const QString kTransformations = QStringLiteral("# Transformations for :  ");
const QString kTransformationsEnd = QStringLiteral("###################################");
const QString kForces = QStringLiteral("############## Forces ############");
const QString kEchoTransformsEnd = QStringLiteral("#############");
// Expected value of a reference field that no accepted line has filled, used for the area and for
// each component of a vector.
const double kUnset = 999999.0;

// Creates the item by kind, looks it up again by the returned id and names it. Gives nullptr, with
// no name set, when the id does not resolve to a CKelvoItem.
CKelvoItem *AddNamedItem(CKelvoSimulation &simulation, qint64 kind, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
    if (item)
        item->SetAnalyzeName(analyzeName);
    return item;
}

// Compares full names exactly and returns the first match, or nullptr when there is none, so
// callers check the result before using it.
CFormation *FormationNamed(const CKelvoSimulation &simulation, const QString &name)
{
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kFormationKind)) {
        auto *formation = dynamic_cast<CFormation *>(item);
        if (formation && formation->GetAnalyzeName() == name)
            return formation;
    }
    return nullptr;
}

// Keeps the order of the parent's child ids, so comparing the result with a list checks both which
// children are attached and in what order.
QStringList ChildNames(const CKelvoSimulation &simulation, const CItem &parent, qint64 kind)
{
    QStringList names;
    for (qint64 id : parent.GetChildIds(kind, false))
        names.append(dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1))->GetAnalyzeName());
    return names;
}

// Row-major 4x4, written out by hand.
using Matrix = QVector<double>;

Matrix Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Compares in the row-major order of Matrix, so expected must hold sixteen values. The tolerance
// is absolute and applies to each entry by itself.
bool Near(const DMatrix4x4 &actual, const Matrix &expected, double tolerance)
{
    for (int i = 0; i < 16; ++i) {
        if (std::abs(actual.m[i] - expected.at(i)) > tolerance)
            return false;
    }
    return true;
}

QString Show(const DMatrix4x4 &m)
{
    QStringList values;
    for (double v : m.m)
        values.append(QString::number(v));
    return values.join(QLatin1Char(' '));
}

// Compares exactly, which works because test values such as 6.5 and 0.25 have exact binary forms;
// an unset vector must be untouched in each component.
bool SameTriple(const DVector3D &a, const DVector3D &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, and init and cleanup run around each row.
class TestEchoTransforms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formationTree();
    void referenceValues_data();
    void referenceValues();
    void itemTransform_data();
    void itemTransform();
    void gridConvert_data();
    void gridConvert();
    void importBuildsTheTree();

private:
    std::unique_ptr<CEnvironment> m_environment;
    // Raw pointer for the tests' own calls; init also hands the object to m_shown, and nothing
    // here deletes it directly.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoTransforms::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{72});
}

void TestEchoTransforms::cleanup()
{
    // Undoes init in reverse: m_shown was given the simulation's pointer and goes first, and the
    // environment still exists while that happens.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Checks which headings make a formation and which bodies it gets. A body heading counts for the
// formation heading above it; the list mixes in headings that must have no effect.
void TestEchoTransforms::formationTree()
{
    AddNamedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("Old"));
    // With ids handed out one by one, the next id minus one is Old's own id. Old is therefore not
    // above the base, as the later bodies are, and must stay out of the formation although the
    // echo names it.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    AddNamedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B1"));
    AddNamedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B2"));
    AddNamedItem(*m_simulation, CKelvoItem::kBodyKind, QString());
    const qint64 firstNewId = m_simulation->GetNextItemId();

    // The block runs from kTransformations to kTransformationsEnd. The first B1 heading is outside
    // it and the second has no formation above it, so the third is the one that attaches B1; Late
    // comes after the end and must make nothing.
    m_simulation->SetEchoLines({
        "# Transformations for body: B1 ",
        kTransformations,
        "# Transformations for body: B1 ",
        "# Transformations for formation: F@Left ",
        "#   offset (0, 0, 0)",
        "# Transformations for body: B1 ",
        "# Transformations for body: Old ",
        "# Transformations for body:  ",
        "# Transformations for body: B3 ",
        "# Transformations for formation: formation ",
        "# Transformations for body: B2 ",
        "# Transformations for formation: A:B ",
        kTransformationsEnd,
        "# Transformations for formation: Late ",
    });
    QVERIFY(m_simulation->ReadFormations());

    const QList<CItem *> formations = m_simulation->GetItemsOfKind(CKelvoItem::kFormationKind);
    QCOMPARE(formations.size(), 3);
    // Consecutive ids show that the formations are made in echo order, with no other item created
    // between them.
    QCOMPARE(formations.at(0)->GetItemId(), firstNewId);
    QCOMPARE(formations.at(1)->GetItemId(), firstNewId + 1);
    QCOMPARE(formations.at(2)->GetItemId(), firstNewId + 2);

    auto *left = dynamic_cast<CFormation *>(formations.at(0));
    QCOMPARE(left->GetAnalyzeName(), QStringLiteral("F@Left"));
    // The name is split at the at sign, F@Left giving F and Left. A name without one is part 0 as
    // a whole and leaves part 1 empty, as checked for the default formation below.
    QCOMPARE(left->GetNamePart(0), QStringLiteral("F"));
    QCOMPARE(left->GetNamePart(1), QStringLiteral("Left"));
    // Old is at the import base, the heading without a name must not pick up the unnamed body, and
    // B3 has no item, so B1 is the one child left.
    QCOMPARE(ChildNames(*m_simulation, *left, CKelvoItem::kBodyKind), QStringList{"B1"});

    auto *byDefault = dynamic_cast<CFormation *>(formations.at(1));
    QCOMPARE(byDefault->GetAnalyzeName(), QStringLiteral("Default Formation"));
    QCOMPARE(byDefault->GetNamePart(0), QStringLiteral("Default Formation"));
    QCOMPARE(byDefault->GetNamePart(1), QString());
    QCOMPARE(ChildNames(*m_simulation, *byDefault, CKelvoItem::kBodyKind), QStringList{"B2"});

    // The colon inside the name is not taken for a separator. No body heading follows this
    // formation within the block, so it has no children.
    QCOMPARE(dynamic_cast<CFormation *>(formations.at(2))->GetAnalyzeName(), QStringLiteral("A:B"));
    QVERIFY(formations.at(2)->GetChildIds(-1, false).isEmpty());
}

// Each row holds the lines put after the Forces heading and the values the named formation must
// have afterwards. Whatever no accepted line gives is expected to stay kUnset.
void TestEchoTransforms::referenceValues_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("formation");
    QTest::addColumn<double>("area");
    QTest::addColumn<DVector3D>("length");
    QTest::addColumn<DVector3D>("point");

    const DVector3D unset(kUnset, kUnset, kUnset);
    // The unit after the number is ignored, so 2.5 m^2 reads as 2.5.
    QTest::newRow("area") << QStringList{"# formation: F", "#   Ref. Area : 2.5 m^2"} << "F" << 2.5 << unset << unset;
    QTest::newRow("area not a number") << QStringList{"# formation: F", "# Ref. Area : none"} << "F" << kUnset
                                       << unset << unset;
    QTest::newRow("length") << QStringList{"# formation: F", "# Ref. Len : (1, 2, 3) m"} << "F" << kUnset
                            << DVector3D(1, 2, 3) << unset;
    // A vector is taken whole or not at all. Two numbers must not give 1, 2 and an unset third,
    // and the rows below ask the same for a component that does not parse and for four numbers.
    QTest::newRow("length of two") << QStringList{"# formation: F", "# Ref. Len : (1, 2)"} << "F" << kUnset
                                   << unset << unset;
    QTest::newRow("length not numbers") << QStringList{"# formation: F", "# Ref. Len : (1, x, 3)"} << "F" << kUnset
                                        << unset << unset;
    QTest::newRow("point") << QStringList{"# formation: F", "# Ref. Point : ( 4, -5, 6.5 )"} << "F" << kUnset
                           << unset << DVector3D(4, -5, 6.5);
    QTest::newRow("point of four") << QStringList{"# formation: F", "# Ref. Point : (4, 5, 6, 7)"} << "F" << kUnset
                                   << unset << unset;
    // A value belongs to the formation line above it. There is none yet, so the area is dropped
    // even though F follows.
    QTest::newRow("before any formation") << QStringList{"# Ref. Area : 2.5", "# formation: F"} << "F" << kUnset
                                          << unset << unset;
    // G has no item, but its line must still end F's turn; otherwise 2.5 would land on F.
    QTest::newRow("unknown formation") << QStringList{"# formation: F", "# formation: G", "# Ref. Area : 2.5"}
                                       << "F" << kUnset << unset << unset;
    // The area 1 under the missing G is dropped and F then gets 3. The blank before the colon in
    // F's line must not prevent the match.
    QTest::newRow("back to a known one")
        << QStringList{"# formation: G", "# Ref. Area : 1", "# formation : F ", "# Ref. Area : 3"} << "F" << 3.0
        << unset << unset;
    QTest::newRow("echo name of the default")
        << QStringList{"# formation: formation", "# Ref. Area : 7", "# Ref. Len : (1,1,1)"}
        << "Default Formation" << 7.0 << DVector3D(1, 1, 1) << unset;
    // Without its blank the name matches neither the echo's formation nor the stored Default
    // Formation, so the 7 is dropped.
    QTest::newRow("shown name of the default")
        << QStringList{"# formation: DefaultFormation", "# Ref. Area : 7"} << "Default Formation" << kUnset << unset
        << unset;
    QTest::newRow("after the end marker") << QStringList{"# formation: F", kEchoTransformsEnd, "# Ref. Area : 2"} << "F" << kUnset
                                          << unset << unset;
}

void TestEchoTransforms::referenceValues()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, formation);
    QFETCH(double, area);
    QFETCH(DVector3D, length);
    QFETCH(DVector3D, point);

    // Both formations come from the transformations block, so the rows test how values are
    // assigned and not how formations are made.
    QStringList echo{kTransformations, "# Transformations for formation: F ",
                     "# Transformations for formation: formation ", kTransformationsEnd, kForces};
    echo.append(lines);
    m_simulation->SetEchoLines(echo);
    QVERIFY(m_simulation->ReadFormations());

    const DVector3D unset(kUnset, kUnset, kUnset);
    // The formation the row does not name is checked too and must hold only unset values, which
    // catches a value put on the wrong one.
    for (const QString &name : {QStringLiteral("F"), QStringLiteral("Default Formation")}) {
        const CFormation *read = FormationNamed(*m_simulation, name);
        QVERIFY2(read, qPrintable(name));
        const bool target = name == formation;
        QCOMPARE(read->GetRefArea(), target ? area : kUnset);
        QVERIFY(SameTriple(read->GetRefLength(), target ? length : unset));
        QVERIFY(SameTriple(read->GetRefPoint(), target ? point : unset));
    }
}

// Each row is a set of lines and the matrix zone A must get from them. Steps apply in line order,
// each multiplied from the left, and a step that cannot be parsed changes nothing, hence the rows
// expecting the identity.
void TestEchoTransforms::itemTransform_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Matrix>("expected");

    const QString head = QStringLiteral("# Transformations for zone: A ");
    // A rotation takes seven lines: its rows sit on the first, fourth and seventh, with two filler
    // lines between them. This one turns x into y and y into minus x.
    const QStringList rotateZ{"#   rotate   (0 -1 0)", "#", "#", "#            (1 0 0)", "#", "#",
                              "#            (0 0 1)"};

    // Rotation by a quarter turn about z after the shift by (1, 2, 3).
    QTest::newRow("offset then rotate") << (QStringList{head, "#   offset (1, 2, 3)"} + rotateZ)
                                        << Matrix{0, -1, 0, -2, 1, 0, 0, 1, 0, 0, 1, 3, 0, 0, 0, 1};
    // With the rotation first the shift stays (1, 2, 3). In the row above the shift is rotated as
    // well and becomes (-2, 1, 3).
    QTest::newRow("rotate then offset") << (QStringList{head} + rotateZ + QStringList{"#   offset (1, 2, 3)"})
                                        << Matrix{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    QTest::newRow("offset without parentheses") << QStringList{head, "#   offset 1, 2, 3"} << Identity();
    QTest::newRow("offset of two numbers") << QStringList{head, "#   offset (1, 2)"} << Identity();
    QTest::newRow("offset not numbers") << QStringList{head, "#   offset (1, a, 2)"} << Identity();
    // One line can carry both steps with the same three numbers. The shift (2, 3, 4) comes first
    // and is then scaled by those factors, giving 4, 9 and 16 in the last column.
    QTest::newRow("offset and scale on one line")
        << QStringList{head, "#   offset and scale (2, 3, 4)"}
        << Matrix{2, 0, 0, 4, 0, 3, 0, 9, 0, 0, 4, 16, 0, 0, 0, 1};
    QTest::newRow("failed offset skips the scale") << QStringList{head, "#   offset and scale (2, 3)"} << Identity();
    QTest::newRow("zero and negative scale")
        << QStringList{head, "#   scale ( 0, -1, 2.5 )"} << Matrix{0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2.5, 0, 0, 0, 0, 1};
    QTest::newRow("scale after offset") << QStringList{head, "#   offset (1, 1, 1)", "#   scale (2, 2, 2)"}
                                        << Matrix{2, 0, 0, 2, 0, 2, 0, 2, 0, 0, 2, 2, 0, 0, 0, 1};
    // Six lines hold only two rows of the rotation; without the third the whole step is skipped,
    // not half applied.
    QTest::newRow("rotate with five lines after") << (QStringList{head} + rotateZ.mid(0, 6)) << Identity();
    QStringList doubleBlank = rotateZ;
    doubleBlank[3] = QStringLiteral("#            (1  0 0)");
    QTest::newRow("row with two blanks") << (QStringList{head} + doubleBlank) << Identity();
    QStringList between = rotateZ;
    // Replaces two filler lines with steps that would change the matrix if they were read. The
    // expected result is the plain rotation.
    between[1] = QStringLiteral("#   offset (5, 5, 5)");
    between[5] = QStringLiteral("#   scale (3, 3, 3)");
    QTest::newRow("lines between rows unread") << (QStringList{head} + between)
                                               << Matrix{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The name has to match whole: A2 begins with A, yet its offset of 9 must not be used, and the
    // search goes on past the end marker to A's own block.
    QTest::newRow("not the block of A2")
        << QStringList{"# Transformations for zone: A2 ", "#   offset (9, 9, 9)", kEchoTransformsEnd, head, "#   offset (1, 0, 0)"}
        << Matrix{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("only A2") << QStringList{"# Transformations for zone: A2 ", "#   offset (9, 9, 9)"} << Identity();
    QTest::newRow("next heading ends the block")
        << QStringList{head, "# Transformations for zone: B ", "#   offset (1, 0, 0)"} << Identity();
    QTest::newRow("end marker ends the block") << QStringList{head, kEchoTransformsEnd, "#   offset (1, 0, 0)"} << Identity();
    // The heading text occurs here inside a convert line and must not count as a heading, so the
    // offset after it still belongs to A.
    QTest::newRow("conversion line does not end the block")
        << QStringList{head, "#   convert K # Transformations for zone: B ", "#   offset (0, 0, 1)"}
        << Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    QTest::newRow("other kind") << QStringList{"# Transformations for body: A ", "#   offset (1, 0, 0)"} << Identity();
}

void TestEchoTransforms::itemTransform()
{
    QFETCH(QStringList, lines);
    QFETCH(Matrix, expected);

    m_simulation->SetEchoLines(lines);
    const STransform transform = m_simulation->ReadItemTransform(QStringLiteral("zone"), QStringLiteral("A"));
    QVERIFY2(Near(transform.matrix, expected, 1e-15), qPrintable(Show(transform.matrix)));
    // The flag must agree with the matrix, so a block that is absent or holds only refused steps
    // reports the identity too.
    QCOMPARE(transform.isIdentity, expected == Identity());
}

// I, J and K set x, y and z of the flags to 1. Their order in the block does not matter, and other
// steps between them are passed over.
void TestEchoTransforms::gridConvert_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<IVector3D>("flags");

    const QString head = QStringLiteral("# Transformations for zone: A ");
    QTest::newRow("i and k") << QStringList{head, "#   convert I", "#   offset (1, 0, 0)", "#   convert K"}
                             << IVector3D(1, 0, 1);
    // Only the convert that opens the line counts, so the K later in it sets nothing.
    QTest::newRow("first word of a line") << QStringList{head, "#   convert J and convert K"} << IVector3D(0, 1, 0);
    QTest::newRow("all three") << QStringList{head, "# convert K", "# convert J", "# convert I"}
                               << IVector3D(1, 1, 1);
    QTest::newRow("another zone") << QStringList{"# Transformations for zone: A2 ", "#   convert I"}
                                  << IVector3D(0, 0, 0);
    QTest::newRow("after the block") << QStringList{head, kEchoTransformsEnd, "#   convert I"} << IVector3D(0, 0, 0);
}

void TestEchoTransforms::gridConvert()
{
    QFETCH(QStringList, lines);
    QFETCH(IVector3D, flags);

    m_simulation->SetEchoLines(lines);
    const IVector3D read = m_simulation->ReadGridConvert(QStringLiteral("zone"), QStringLiteral("A"));
    QCOMPARE(read.x, flags.x);
    QCOMPARE(read.y, flags.y);
    QCOMPARE(read.z, flags.z);
}

// The import's own body and formation steps run after the zones: bodies get
// their zones, the formation its body and values, and each item's block
// reads back the placement the echo lists.
void TestEchoTransforms::importBuildsTheTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The sections are tied together by names: Wing@Left lists its zones, the transformations
    // block puts it under F, and the forces lines fill F. Z1 has no block and is the zone that
    // must stay in place.
    const QStringList echo{
        "# Execution H-hour: 12",
        "########### Chimera ###########",
        "# body: Wing@Left ; multiblock",
        "#    zone: Z1 (3 x 3 x 3)",
        "#    zone: Z2 (3 x 3 x 3)",
        "#    do.not.cut.holes.in: Z2; all",
        "###################################",
        kTransformations,
        "# Transformations for formation: F ",
        "# Transformations for body: Wing@Left ",
        "# Transformations for zone: Z2 ",
        "#   offset (0.5, -1.25, 2)",
        "#   rotate (0 0 1)",
        "#",
        "#",
        "#          (0 1 0)",
        "#",
        "#",
        "#          (-1 0 0)",
        "#   convert J",
        kTransformationsEnd,
        kForces,
        "# formation: F",
        "#   Ref. Area : 2.5",
        "#   Ref. Len : (1, 2, 3)",
        "#   Ref. Point : (0.25, 0, -4)",
        kEchoTransformsEnd,
        "##### Execution #####",
    };
    {
        // The inner scope closes the file, and so flushes it, before the import reads it.
        QFile file(dir.filePath(QStringLiteral("global.log")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(echo.join(QLatin1Char('\n')).toUtf8());
    }

    // The zone step is stood in for: it only makes the two zones.
    const KelvoImportReader previous = KelvoImportReaders::Install(
        EKelvoImportStep::ZonesAndBoundaryConditions, [](CKelvoSimulation &simulation, const SKelvoImportContext &) {
            AddNamedItem(simulation, CKelvoItem::kZoneKind, QStringLiteral("Z1"));
            AddNamedItem(simulation, CKelvoItem::kZoneKind, QStringLiteral("Z2"));
            return true;
        });
    m_simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());
    const bool imported = m_simulation->ImportRunDirectory(false);
    // The previous reader is put back before the result is checked, because a failing QVERIFY
    // leaves the function at once and the replacement would stay installed.
    KelvoImportReaders::Install(EKelvoImportStep::ZonesAndBoundaryConditions, previous);
    QVERIFY(imported);

    const QList<CItem *> bodies = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    QCOMPARE(bodies.size(), 1);
    auto *body = dynamic_cast<CBody *>(bodies.first());
    QCOMPARE(body->GetAnalyzeName(), QStringLiteral("Wing@Left"));
    QVERIFY(body->IsMultiblock());
    QVERIFY(!body->IsExternal());
    QVERIFY(!body->CutsZones());
    QCOMPARE(ChildNames(*m_simulation, *body, CKelvoItem::kZoneKind), (QStringList{"Z1", "Z2"}));

    const CFormation *formation = FormationNamed(*m_simulation, QStringLiteral("F"));
    QVERIFY(formation);
    QCOMPARE(ChildNames(*m_simulation, *formation, CKelvoItem::kBodyKind), QStringList{"Wing@Left"});
    QCOMPARE(formation->GetRefArea(), 2.5);
    QVERIFY(SameTriple(formation->GetRefLength(), DVector3D(1, 2, 3)));
    QVERIFY(SameTriple(formation->GetRefPoint(), DVector3D(0.25, 0, -4)));

    // What each item's block gives.
    QVERIFY(m_simulation->ReadItemTransform(QStringLiteral("formation"), QStringLiteral("F")).isIdentity);
    QVERIFY(m_simulation->ReadItemTransform(QStringLiteral("body"), QStringLiteral("Wing@Left")).isIdentity);
    QVERIFY(m_simulation->ReadItemTransform(QStringLiteral("zone"), QStringLiteral("Z1")).isIdentity);
    const STransform moved = m_simulation->ReadItemTransform(QStringLiteral("zone"), QStringLiteral("Z2"));
    // The offset comes before the rotation, whose rows pick z, y and minus x, so (0.5, -1.25, 2)
    // becomes (2, -1.25, -0.5) in the last column.
    const Matrix expected{0, 0, 1, 2, 0, 1, 0, -1.25, -1, 0, 0, -0.5, 0, 0, 0, 1};
    QVERIFY2(Near(moved.matrix, expected, 1e-12), qPrintable(Show(moved.matrix)));
    const IVector3D flags = m_simulation->ReadGridConvert(QStringLiteral("zone"), QStringLiteral("Z2"));
    QCOMPARE(flags.y, qint64(1));
    QCOMPARE(flags.x + flags.z, qint64(0));

    // The import's placement step has applied them.
    const QList<CItem *> zones = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    QVERIFY(zones.at(0)->GetGridTransform().IsIdentity());
    QCOMPARE(zones.at(0)->GetGridConvert(), IVector3D(0, 0, 0));
    QVERIFY2(Near(zones.at(1)->GetGridTransform(), expected, 1e-12), qPrintable(Show(zones.at(1)->GetGridTransform())));
    QCOMPARE(zones.at(1)->GetGridConvert(), IVector3D(0, 1, 0));
}

QTEST_MAIN(TestEchoTransforms)
#include "tst_echotransforms.moc"
