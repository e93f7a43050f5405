// Phantoms and shapes read back from the echo's chimera section: which
// headers make a phantom, its geometry from the lines after the kind line,
// its side, kill and revive lists, parent and disturbances, and the lines
// that are consumed or passed over.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/kelvoimport.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/phantoms.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Closes the chimera section, and in the disturbance fixture each "## Disturbances" block as well.
const QString kEchoPhantomsChimeraEnd = QStringLiteral("#############");
// Stands for the solver name of zone "Z1" in the fixtures.
const QString kParentMark = QStringLiteral("%PARENT%");

// Each component goes through arg(double), which writes at most six significant digits and drops
// trailing zeros: 4.0 becomes "4", and the 999999 of an open region bound still prints in full.
// Expected strings in the tables must be written the same way.
QString PhantomVectorText(const DVector3D &v)
{
    return QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z);
}

// Puts the body under both headings and closes it with the end line. Some cases place "# vertex:"
// lines next to the phantom lines, so one body serves for both.
QStringList ChimeraSection(const QStringList &body)
{
    return QStringList{QStringLiteral("# Execution H-hour: 1"), QStringLiteral("### Chimera #####"),
                       QStringLiteral("## Chimera ##")} +
           body + QStringList{kEchoPhantomsChimeraEnd};
}

// The tests edit these lines by index, so their order is part of the fixture: 0 header, 1 and 2
// the hole lists, 3 the kind line, 4 and 5 the end points, 6 and 7 the outer radii, 8 and 9 the
// inner radii. Moving a line changes what many rows test.
const QStringList kCylinderLines = {
    QStringLiteral("# phantom: cyl1 ; parent %PARENT%"), QStringLiteral("#   cut.holes.in : Z1 ; Z2"),
    QStringLiteral("#   do.not.cut.holes.in : Z2"),       QStringLiteral("#   cylinder kill inside"),
    QStringLiteral("#   c1 = 0, 0, 0"),                    QStringLiteral("#   c2 = 4, 0, 0"),
    QStringLiteral("#   rmax1 = 0.5"),                     QStringLiteral("#   rmax2 = 0.6"),
    QStringLiteral("#   rmin1 = 0.1"),                     QStringLiteral("#   rmin2 = 0.2")};
// What Describe gives for kCylinderLines. Each radius pair is inner then outer, so R0 joins rmin1
// = 0.1 with rmax1 = 0.5 and R1 joins rmin2 = 0.2 with rmax2 = 0.6. The revive list is empty
// although the do.not.cut line names Z2: that line is passed over.
const QString kCylinder =
    QStringLiteral("cylinder cyl1|P0 0 0 0 P1 4 0 0 R0 0.1 0.5 R1 0.2 0.6|ext 0|shape 0|kill Z1,Z2|revive |parent Z1");

// Takes the list by value, so the shared fixture stays as it was and calls can be nested to change
// several lines. The index must lie inside the list.
QStringList Replaced(QStringList lines, int index, const QString &line)
{
    lines[index] = line;
    return lines;
}
} // namespace

// Feeds hand-written chimera sections to ReadPhantoms and compares the phantoms it makes, written
// out as text by Describe, with expected strings. Around each test function, and each data row,
// init builds a fresh simulation with one zone from before the import, two imported zones and a
// vertex. SetChimera must come before the read, since it puts the real solver name of Z1 into the
// lines and hands them to the simulation.
class TestEchoPhantoms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void phantoms_data();
    void phantoms();
    void echoNames_data();
    void echoNames();
    void disturbances();
    void refusedRadiiReported();
    void runsAsImportStep();

private:
    qint64 AddItem(qint64 kind, const QString &name);
    QString Describe(const CPhantom &phantom) const;
    QString SubjectNames(const CPhantom &phantom, qint64 list) const;
    QStringList DescribeAll() const;
    void SetChimera(const QStringList &body);

    std::unique_ptr<CEnvironment> m_environment;
    // The tests work through this plain pointer; cleanup doesn't delete it but clears it after
    // m_shown, which was given the same simulation, has gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// The order in which items are added matters. "Old" comes first and its id becomes the import
// base, so what follows counts as imported; Z1 then has to get id 2, which is where SetChimera
// looks for it.
void TestEchoPhantoms::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{73});
    // "Old" existed before the import.
    m_simulation->SetImportBaseId(AddItem(CKelvoItem::kZoneKind, QStringLiteral("Old")));
    AddItem(CKelvoItem::kZoneKind, QStringLiteral("Z1"));
    AddItem(CKelvoItem::kZoneKind, QStringLiteral("Z2"));
    auto *vertex = dynamic_cast<CVertex *>(
        m_simulation->GetItem(AddItem(CKelvoItem::kVertexKind, QStringLiteral("V1")), -1));
    QVERIFY(vertex);
    // These coordinates come back as "P1 1 2 3" in the row where c2 names V1 instead of giving
    // three numbers.
    vertex->SetXYZ(DVector3D(1.0, 2.0, 3.0));
}

// Undoes init in reverse: the shown simulation goes first, while the environment it was set up in
// still exists.
void TestEchoPhantoms::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Gives the item the same text as its name part and its analyze name, so that lookups by either
// find it. Returns -1 when the simulation has no Kelvo item under the new id.
qint64 TestEchoPhantoms::AddItem(qint64 kind, const QString &name)
{
    const qint64 id = m_simulation->CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(id, -1));
    if (!item)
        return -1;
    item->SetNamePart(name, 0);
    item->SetAnalyzeName(name);
    return id;
}

// Joins the analyze names of one subject list, in the order GetSubjectIds gives them; Describe
// uses list 0 for kill and 1 for revive. A subject counts only if its "Data" flag is set, and one
// whose item can't be found shows as "?", so a stale id fails the comparison instead of vanishing.
QString TestEchoPhantoms::SubjectNames(const CPhantom &phantom, qint64 list) const
{
    QStringList names;
    for (qint64 id : phantom.GetSubjectIds(list)) {
        if (!phantom.GetBool(QStringLiteral("Subject.%1.%2.Data").arg(list).arg(id), false))
            continue;
        const auto *item = dynamic_cast<const CKelvoItem *>(m_simulation->GetItem(id, -1));
        names.append(item ? item->GetAnalyzeName() : QStringLiteral("?"));
    }
    return names.join(QLatin1Char(','));
}

// Turns a phantom into one line with bars between the fields, so that a whole phantom can be
// compared at once and a mismatch shows which part differs. A phantom of a class not handled here
// gets an empty kind and geometry, which matches no expected string.
QString TestEchoPhantoms::Describe(const CPhantom &phantom) const
{
    QString geometry;
    QString kind;
    if (const auto *cylinder = dynamic_cast<const CCylinderPhantom *>(&phantom)) {
        kind = QStringLiteral("cylinder");
        // The two-string arg call fills %1 and %2 together; each later call fills the lowest
        // marker left, so the four radii must follow in the order of the text. In a radius pair x
        // is the inner and y the outer value.
        geometry = QStringLiteral("P0 %1 P1 %2 R0 %3 %4 R1 %5 %6")
                       .arg(PhantomVectorText(cylinder->GetP0()), PhantomVectorText(cylinder->GetP1()))
                       .arg(cylinder->GetR0().x())
                       .arg(cylinder->GetR0().y())
                       .arg(cylinder->GetR1().x())
                       .arg(cylinder->GetR1().y());
    } else if (const auto *ellipse = dynamic_cast<const CEllipsePhantom *>(&phantom)) {
        kind = QStringLiteral("ellipse");
        geometry = QStringLiteral("A1 %1 A2 %2 B %3 span %4")
                       .arg(PhantomVectorText(ellipse->GetA1()), PhantomVectorText(ellipse->GetA2()))
                       .arg(ellipse->GetSemiAxisB())
                       .arg(ellipse->GetSpan());
    } else if (const auto *ellipsoid = dynamic_cast<const CEllipsoidPhantom *>(&phantom)) {
        kind = QStringLiteral("ellipsoid");
        geometry = QStringLiteral("A1 %1 A2 %2 B %3")
                       .arg(PhantomVectorText(ellipsoid->GetA1()), PhantomVectorText(ellipsoid->GetA2()))
                       .arg(ellipsoid->GetSemiAxisB());
    } else if (const auto *fan = dynamic_cast<const CFanPhantom *>(&phantom)) {
        kind = QStringLiteral("fan");
        QStringList points;
        for (const DVector3D &point : fan->GetPoints())
            points.append(PhantomVectorText(point));
        geometry = QStringLiteral("points %1 span %2").arg(points.join(QLatin1Char(';'))).arg(fan->GetSpan());
    } else if (const auto *region = dynamic_cast<const CRegionPhantom *>(&phantom)) {
        kind = QStringLiteral("region");
        geometry = QStringLiteral("start %1 end %2")
                       .arg(PhantomVectorText(region->GetStart()), PhantomVectorText(region->GetEnd()));
    }
    // A phantom without a parent, or with a parent id that leads to no Kelvo item, is written as
    // "-".
    const auto *parent = dynamic_cast<const CKelvoItem *>(m_simulation->GetItem(phantom.GetParentId(), -1));
    return QStringLiteral("%1 %2|%3|ext %4|shape %5|kill %6|revive %7|parent %8")
        .arg(kind, phantom.GetNamePart(0), geometry)
        .arg(int(phantom.GetBool(QStringLiteral("External"), false)))
        .arg(int(phantom.GetBool(QStringLiteral("IsShape"), false)))
        .arg(SubjectNames(phantom, 0), SubjectNames(phantom, 1),
             parent ? parent->GetAnalyzeName() : QStringLiteral("-"));
}

// Keeps the order of GetItemsOfKind, so comparing the result with a list checks the number and
// order of the phantoms along with their contents.
QStringList TestEchoPhantoms::DescribeAll() const
{
    QStringList made;
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kPhantomKind)) {
        const auto *phantom = dynamic_cast<const CPhantom *>(item);
        made.append(phantom ? Describe(*phantom) : QStringLiteral("not a phantom"));
    }
    return made;
}

// Checks first that item 2 really is Z1, because the parent mark is replaced by that item's solver
// name. If the check fails the function returns before any echo lines are set, and the test is
// already marked as failed.
void TestEchoPhantoms::SetChimera(const QStringList &body)
{
    const auto *parent = dynamic_cast<const CKelvoItem *>(m_simulation->GetItem(2, -1));
    QVERIFY(parent && parent->GetAnalyzeName() == QLatin1String("Z1"));
    QStringList lines = ChimeraSection(body);
    // The header thus names the parent by its solver name, while the expected "parent Z1" is the
    // analyze name of the item that was found.
    lines.replaceInStrings(kParentMark, parent->GetSolverName(-1));
    m_simulation->SetEchoLines(lines);
}

void TestEchoPhantoms::phantoms_data()
{
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("phantoms");

    const QString header = QStringLiteral("# phantom: p1 ; parent nothing");
    QTest::newRow("cylinder") << kCylinderLines << QStringList{kCylinder};
    // Dropping the last line leaves rmin2 out. A cylinder with a value missing makes no phantom at
    // all, not one with a default radius.
    QTest::newRow("missing rmin2") << QStringList(kCylinderLines.mid(0, 9)) << QStringList();
    QTest::newRow("rmin2 keyed differently")
        << Replaced(kCylinderLines, 9, QStringLiteral("#   rmin 3 = 0.2")) << QStringList();
    QTest::newRow("value without equals")
        << Replaced(kCylinderLines, 6, QStringLiteral("#   rmax1 0.5")) << QStringList();
    QTest::newRow("point with two numbers")
        << Replaced(kCylinderLines, 5, QStringLiteral("#   c2 = 4, 0")) << QStringList();
    QTest::newRow("point named by a vertex")
        << Replaced(kCylinderLines, 5, QStringLiteral("#   c2 =V1"))
        << QStringList{QString(kCylinder).replace(QStringLiteral("P1 4 0 0"), QStringLiteral("P1 1 2 3"))};
    // Z2 exists and was imported, so the refusal comes from its kind: a zone can't stand for a
    // point as V1 does in the row above.
    QTest::newRow("point named by a zone")
        << Replaced(kCylinderLines, 5, QStringLiteral("#   c2 =Z2")) << QStringList();
    // "inside" without "kill" doesn't clear the external flag, and the zones of the cut.holes.in
    // line move unchanged from the kill list to the revive list.
    QTest::newRow("inside without kill")
        << Replaced(kCylinderLines, 3, QStringLiteral("#   cylinder inside"))
        << QStringList{QString(kCylinder)
                           .replace(QStringLiteral("ext 0"), QStringLiteral("ext 1"))
                           .replace(QStringLiteral("kill Z1,Z2|revive "), QStringLiteral("kill |revive Z1,Z2"))};
    QTest::newRow("outside without kill goes to the revive list")
        << Replaced(kCylinderLines, 3, QStringLiteral("#   cylinder revive outside"))
        << QStringList{QString(kCylinder)
                           .replace(QStringLiteral("ext 0"), QStringLiteral("ext 1"))
                           .replace(QStringLiteral("kill Z1,Z2|revive "), QStringLiteral("kill |revive Z1,Z2"))};
    // "Old" is the import base itself and is left out, as are the empty entries between the
    // semicolons; only Z2 stays.
    QTest::newRow("hole naming a zone from before the import")
        << Replaced(kCylinderLines, 1, QStringLiteral("#   cut.holes.in : Old;Z2 ; ;"))
        << QStringList{QString(kCylinder).replace(QStringLiteral("kill Z1,Z2"), QStringLiteral("kill Z2"))};
    // Both hole lines add to the same list, in the order of the lines: Z2, then Z1. Sorting the
    // names or keeping just the last line would fail here.
    QTest::newRow("hole lines on two lines")
        << Replaced(Replaced(kCylinderLines, 1, QStringLiteral("#   cut.holes.in : Z2")), 2,
                    QStringLiteral("#   cut.holes.in : Z1"))
        << QStringList{QString(kCylinder).replace(QStringLiteral("kill Z1,Z2"), QStringLiteral("kill Z2,Z1"))};
    // A parent that can't be found doesn't cost the phantom; it is made without one.
    QTest::newRow("parent not found")
        << Replaced(kCylinderLines, 0, QStringLiteral("# phantom: cyl1 ; parent elsewhere"))
        << QStringList{QString(kCylinder).replace(QStringLiteral("parent Z1"), QStringLiteral("parent -"))};
    // "sphere" is no known kind, so its block makes nothing, and reading goes on with the next
    // header. The cylinder after it must come out exactly as it does alone.
    QTest::newRow("unknown kind, then a phantom")
        << (QStringList{header, QStringLiteral("#   cut.holes.in : Z1"), QStringLiteral("#   sphere kill inside")} +
            kCylinderLines)
        << QStringList{kCylinder};
    QTest::newRow("a header without a kind line") << QStringList{header} << QStringList();
    // A bare kind word is enough. With neither "kill" nor "inside" the phantom is external, and
    // without a cut.holes.in line both lists stay empty.
    QTest::newRow("ellipsoid") << QStringList{header, QStringLiteral("#   ellipsoid"),
                                              QStringLiteral("#   a1 = 1, 2, 3"), QStringLiteral("#   a2 = 2, 2, 3"),
                                              QStringLiteral("#   b = 0.5")}
                               << QStringList{QStringLiteral("ellipsoid p1|A1 1 2 3 A2 2 2 3 B 0.5|ext 1|shape 0|"
                                                             "kill |revive |parent -")};
    // "kill" alone leaves the ellipse external; compare the region row with "kill inside", which
    // gives ext 0.
    QTest::newRow("ellipse") << QStringList{header,
                                            QStringLiteral("#   ellipse kill"),
                                            QStringLiteral("#   a1 = 0, 0, 0"),
                                            QStringLiteral("#   a2 = 3, 0, 0"),
                                            QStringLiteral("#   b = 1.5"),
                                            QStringLiteral("#   span = 2")}
                             << QStringList{QStringLiteral("ellipse p1|A1 0 0 0 A2 3 0 0 B 1.5 span 2|ext 1|shape 0|"
                                                           "kill |revive |parent -")};
    QTest::newRow("ellipse without span")
        << QStringList{header, QStringLiteral("#   ellipse kill"), QStringLiteral("#   a1 = 0, 0, 0"),
                       QStringLiteral("#   a2 = 3, 0, 0"), QStringLiteral("#   b = 1.5")}
        << QStringList();
    // The np key repeats once for each point, and the points keep the order of their lines. There
    // are no blanks around the equals sign here, unlike in the cylinder's lines.
    const QStringList fan = {header,
                             QStringLiteral("#   fan.cylinder"),
                             QStringLiteral("#   np=0,0,0"),
                             QStringLiteral("#   np=1,0,0"),
                             QStringLiteral("#   np=1,1,0"),
                             QStringLiteral("#   span = 0.5")};
    QTest::newRow("fan") << fan
                         << QStringList{QStringLiteral("fan p1|points 0 0 0;1 0 0;1 1 0 span 0.5|ext 1|shape 0|"
                                                       "kill |revive |parent -")};
    // Leaves out index 4, the third np line, but keeps the span. Two points make no fan.
    QTest::newRow("fan with two points") << QStringList(fan.mid(0, 4) + fan.mid(5)) << QStringList();
    // With three good points in hand, an unreadable one ends the list but doesn't refuse the fan.
    // The span of 0.75, unlike the 0.5 of the row above, shows that the line after the bad point
    // is still read.
    QTest::newRow("fan with an unreadable fourth point")
        << (QStringList(fan.mid(0, 5)) + QStringList{QStringLiteral("#   np=1,x,0"), QStringLiteral("#   span = 0.75")})
        << QStringList{QStringLiteral("fan p1|points 0 0 0;1 0 0;1 1 0 span 0.75|ext 1|shape 0|"
                                      "kill |revive |parent -")};
    // Bounds that no line sets read 999999, at the start as well as at the end. "x < 2" sets only
    // the x of the end point, and the line "done", which is no bound, closes the region without
    // refusing it.
    QTest::newRow("region with only an upper x")
        << QStringList{header, QStringLiteral("#   region"), QStringLiteral("#   x < 2"), QStringLiteral("#   done")}
        << QStringList{QStringLiteral("region p1|start 999999 999999 999999 end 2 999999 999999|ext 1|shape 0|"
                                      "kill |revive |parent -")};
    // ">" fills the start point and "<" the end point. The two z lines have no blanks, so the
    // comparison sign alone must separate the axis from the number.
    QTest::newRow("region with every bound")
        << QStringList{header,
                       QStringLiteral("#   region kill inside"),
                       QStringLiteral("#   x > -1"),
                       QStringLiteral("#   x < 1"),
                       QStringLiteral("#   y > -2"),
                       QStringLiteral("#   y < 2"),
                       QStringLiteral("#   z>-3"),
                       QStringLiteral("#   z<3")}
        << QStringList{QStringLiteral("region p1|start -1 -2 -3 end 1 2 3|ext 0|shape 0|kill |revive |parent -")};
    // A line that looks like a bound but names no axis refuses the whole region, even though the x
    // bound before it was good. Compare "done" in the open region above, which merely ends it.
    QTest::newRow("region with an unreadable bound")
        << QStringList{header, QStringLiteral("#   region"), QStringLiteral("#   x < 2"), QStringLiteral("#   w < 2")}
        << QStringList();
    // The input file names each role of a phantom "<role>_<name>", a
    // concave fan's triangles "<role>_<name>_Triangle<n>", and declares the
    // points of its shape lines as "<name>.c1" and the like.
    QTest::newRow("role taken off the name")
        << Replaced(kCylinderLines, 0, QStringLiteral("# phantom: kill_cyl1 ; parent %PARENT%"))
        << QStringList{kCylinder};
    // Two roles of one region, six lines each, with the same bounds but different zones to cut.
    // The "do.not.cut.holes.in: all" lines must leave no trace in the result.
    const QStringList box = {QStringLiteral("# phantom: kill_Box ; parent: none"),
                             QStringLiteral("#   cut.holes.in: Z1"),
                             QStringLiteral("#   do.not.cut.holes.in: all"),
                             QStringLiteral("#   region kill inside"),
                             QStringLiteral("#   x > 0"),
                             QStringLiteral("#   x < 2"),
                             QStringLiteral("# phantom: revive_Box ; parent: none"),
                             QStringLiteral("#   cut.holes.in: Z2"),
                             QStringLiteral("#   do.not.cut.holes.in: all"),
                             QStringLiteral("#   region revive inside"),
                             QStringLiteral("#   x > 0"),
                             QStringLiteral("#   x < 2")};
    // The two blocks fold into one phantom with the role words gone: Z1 comes from the kill block,
    // Z2 from the revive block. Only x is bounded, from 0 to 2.
    const QString boxRead =
        QStringLiteral("region Box|start 0 999999 999999 end 2 999999 999999|ext 0|shape 0|kill Z1|revive Z2|parent -");
    QTest::newRow("kill and revive of one phantom") << box << QStringList{boxRead};
    // The first six lines are the kill block of the region. The cylinder after it has the same
    // header name, kill_Box, but another shape, so two phantoms named Box must come out instead of
    // one merged.
    QTest::newRow("a role of another shape is another phantom")
        << (box.mid(0, 6) + Replaced(kCylinderLines, 0, QStringLiteral("# phantom: kill_Box ; parent none")))
        << QStringList{QString(boxRead).replace(QStringLiteral("revive Z2"), QStringLiteral("revive ")),
                       QString(kCylinder)
                           .replace(QStringLiteral("cyl1"), QStringLiteral("Box"))
                           .replace(QStringLiteral("parent Z1"), QStringLiteral("parent -"))};
    // A "# shape:" block with the same geometry joins the phantom as its initial-value role: the
    // result has the shape flag set and still keeps Z1 on the kill list.
    QTest::newRow("a kill role and initial values")
        << QStringList{QStringLiteral("# phantom: kill_Blob ; parent: none"),
                       QStringLiteral("#   cut.holes.in: Z1"),
                       QStringLiteral("#   ellipsoid kill inside"),
                       QStringLiteral("#   a1 = 1, 2, 3"),
                       QStringLiteral("#   a2 = 2, 2, 3"),
                       QStringLiteral("#   b = 0.5"),
                       QStringLiteral("# shape: shape_Blob ; parent: none"),
                       QStringLiteral("#   ellipsoid shape inside"),
                       QStringLiteral("#   a1 = 1, 2, 3"),
                       QStringLiteral("#   a2 = 2, 2, 3"),
                       QStringLiteral("#   b = 0.5")}
        << QStringList{QStringLiteral("ellipsoid Blob|A1 1 2 3 A2 2 2 3 B 0.5|ext 0|shape 1|kill Z1|revive |parent -")};
    // No vertex item is called cyl1.c2; the coordinates come from the "# vertex:" line. That line
    // stands after the cylinder, so declared points must be known whatever their place in the
    // section.
    QTest::newRow("point a phantom declares")
        << (Replaced(kCylinderLines, 5, QStringLiteral("#   c2 = cyl1.c2")) +
            QStringList{QStringLiteral("# vertex: cyl1.c2 ; global ; [1, 2, 3]")})
        << QStringList{QString(kCylinder).replace(QStringLiteral("P1 4 0 0"), QStringLiteral("P1 1 2 3"))};
    // Five corners, the fourth turned inwards; the first triangle listed
    // runs against the fan, so the solver was given its span negated.
    const QStringList corners = {QStringLiteral("# vertex: F.p1 ; global ; [0, 0, 0]"),
                                 QStringLiteral("# vertex: F.p2 ; global ; [4, 0, 0]"),
                                 QStringLiteral("# vertex: F.p3 ; global ; [4, 3, 0]"),
                                 QStringLiteral("# vertex: F.p4 ; global ; [2, 1, 0]"),
                                 QStringLiteral("# vertex: F.p5 ; global ; [0, 3, 0]")};
    // Seven lines to a triangle. The corners F.p1 to F.p5 run counterclockwise, with a signed area
    // of +8. Triangle1 runs (0,0), (2,1), (4,0), which is clockwise with area -2, hence its span
    // of -0.5; Triangle2 runs the corners' way with area +3 and has +0.5.
    const QStringList triangles = {QStringLiteral("# phantom: kill_F_Triangle1 ; parent: none"),
                                   QStringLiteral("#   cut.holes.in: Z1"),
                                   QStringLiteral("#   fan.cylinder kill inside"),
                                   QStringLiteral("#   np=0, 0, 0"),
                                   QStringLiteral("#   np=2, 1, 0"),
                                   QStringLiteral("#   np=4, 0, 0"),
                                   QStringLiteral("#   span = -0.5"),
                                   QStringLiteral("# phantom: kill_F_Triangle2 ; parent: none"),
                                   QStringLiteral("#   cut.holes.in: Z1"),
                                   QStringLiteral("#   fan.cylinder kill inside"),
                                   QStringLiteral("#   np=4, 0, 0"),
                                   QStringLiteral("#   np=4, 3, 0"),
                                   QStringLiteral("#   np=2, 1, 0"),
                                   QStringLiteral("#   span = 0.5"),
                                   QStringLiteral("# phantom: revive_F_Triangle1 ; parent: none"),
                                   QStringLiteral("#   cut.holes.in: Z2"),
                                   QStringLiteral("#   fan.cylinder revive inside"),
                                   QStringLiteral("#   np=0, 0, 0"),
                                   QStringLiteral("#   np=2, 1, 0"),
                                   QStringLiteral("#   np=4, 0, 0"),
                                   QStringLiteral("#   span = -0.5")};
    // The points come from the corner lines in their numbered order, not from the triangles, and
    // the span is turned back to +0.5 although the first triangle says -0.5. Kill and revive
    // triangles all end in the single phantom F.
    QTest::newRow("concave fan from the points it declares")
        << (corners + triangles)
        << QStringList{QStringLiteral("fan F|points 0 0 0;4 0 0;4 3 0;2 1 0;0 3 0 span 0.5|ext 0|shape 0|kill Z1|"
                                      "revive Z2|parent -")};
    // The first 14 lines are the two kill triangles. With no corner lines there is nothing to
    // rebuild F from, so each triangle stays a fan of its own: the role word goes, but
    // "_Triangle1" and the negative span are kept.
    QTest::newRow("triangles without the points of their fan")
        << QStringList(triangles.mid(0, 14))
        << QStringList{QStringLiteral("fan F_Triangle1|points 0 0 0;2 1 0;4 0 0 span -0.5|ext 0|shape 0|kill Z1|"
                                      "revive |parent -"),
                       QStringLiteral("fan F_Triangle2|points 4 0 0;4 3 0;2 1 0 span 0.5|ext 0|shape 0|kill Z1|"
                                      "revive |parent -")};
    // The second header ends the cylinder's block. "# shape:" sets the shape flag, and "z > 5"
    // fills only the z of the start point.
    QTest::newRow("two phantoms")
        << (kCylinderLines + QStringList{QStringLiteral("# shape: s2 ; parent none"), QStringLiteral("#   region"),
                                         QStringLiteral("#   z > 5")})
        << QStringList{kCylinder, QStringLiteral("region s2|start 999999 999999 5 end 999999 999999 999999|ext 1|"
                                                 "shape 1|kill |revive |parent -")};
}

// ReadPhantoms must return true in every row, including those that expect no phantom: a refused
// block isn't a failure of the step.
void TestEchoPhantoms::phantoms()
{
    QFETCH(QStringList, body);
    QFETCH(QStringList, phantoms);

    SetChimera(body);
    QVERIFY(m_simulation->ReadPhantoms());
    QCOMPARE(DescribeAll(), phantoms);
}

void TestEchoPhantoms::echoNames_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("kindLine");
    QTest::addColumn<QString>("name");
    QTest::newRow("as it stands") << "# phantom: cyl1 ; parent none" << "cylinder kill inside" << "cyl1";
    QTest::newRow("kill") << "# phantom: kill_cyl1 ; parent none" << "cylinder kill inside" << "cyl1";
    QTest::newRow("revive") << "# phantom: revive_cyl1 ; parent none" << "cylinder revive inside" << "cyl1";
    // A bare "cylinder" counts as the revive role, in line with the rows above whose zones go to
    // the revive list when "kill" is missing, so the revive word is taken off.
    QTest::newRow("no role word: revive") << "# phantom: revive_cyl1 ; parent none" << "cylinder" << "cyl1";
    QTest::newRow("initial values") << "# shape: shape_cyl1 ; parent none" << "cylinder shape inside" << "cyl1";
    // Only the role's own word, and only once.
    QTest::newRow("another role's word") << "# phantom: revive_cyl1 ; parent none" << "cylinder kill inside"
                                         << "revive_cyl1";
    QTest::newRow("a name that begins with the word")
        << "# phantom: kill_kill_cyl1 ; parent none" << "cylinder kill inside" << "kill_cyl1";
    // Taking the word off would leave an empty name, so the name stays as it is.
    QTest::newRow("the word alone") << "# phantom: kill_ ; parent none" << "cylinder kill inside" << "kill_";
    // The triangle ending means something only for fans. On a cylinder it is part of the name, and
    // just the role word goes.
    QTest::newRow("no triangle of a cylinder") << "# phantom: kill_cyl1_Triangle2 ; parent none"
                                               << "cylinder kill inside" << "cyl1_Triangle2";
    QTest::newRow("appended id kept") << "# phantom: kill_NONAME_Id4 ; parent none" << "cylinder kill inside"
                                      << "NONAME_Id4";
}

// The phantom takes its own name back; the solver lists it under the
// name of its shape line.
void TestEchoPhantoms::echoNames()
{
    QFETCH(QString, header);
    QFETCH(QString, kindLine);
    QFETCH(QString, name);
    // Index 0 is the header and 3 the kind line. The rest stays a complete cylinder, so a phantom
    // is made in each row and only its name is in question.
    SetChimera(Replaced(Replaced(kCylinderLines, 0, header), 3, QStringLiteral("#   ") + kindLine));
    QVERIFY(m_simulation->ReadPhantoms());
    const QList<CItem *> made = m_simulation->GetItemsOfKind(CKelvoItem::kPhantomKind);
    QCOMPARE(made.size(), 1);
    const auto *phantom = dynamic_cast<const CKelvoItem *>(made.first());
    QVERIFY(phantom);
    QCOMPARE(phantom->GetNamePart(0), name);
    // Works out the solver's name from the header itself: "# phantom: kill_cyl1 ; parent none"
    // gives "kill_cyl1". The role word is therefore gone from the name part but kept in the
    // analyze name.
    QCOMPARE(phantom->GetAnalyzeName(), header.section(QLatin1Char(':'), 1).section(QLatin1Char(';'), 0, 0).trimmed());
}

void TestEchoPhantoms::disturbances()
{
    // Two cylinders that differ in their header: cyl1 comes from a "# shape:" line, cyl2 from a "#
    // phantom:" line. Each gets its own disturbance block below, and only the shape may take its
    // values.
    QStringList lines = Replaced(kCylinderLines, 0, QStringLiteral("# shape: cyl1 ; parent none"));
    lines += Replaced(kCylinderLines, 0, QStringLiteral("# phantom: cyl2 ; parent none"));
    SetChimera(lines);
    // Reads the lines back from the simulation so that the parent mark is already replaced, then
    // appends the disturbance blocks after the end of the chimera section.
    QStringList echo = m_simulation->GetEchoLines();
    echo += QStringList{QStringLiteral("## Disturbances cyl1 ##"),
                        QStringLiteral("# init: u=10, p=101325, zz=4, v=, w = abc, T = 300 5"),
                        QStringLiteral("# other: T=250"), kEchoPhantomsChimeraEnd, QStringLiteral("## Disturbances cyl2 ##"),
                        QStringLiteral("# init: u=20"), kEchoPhantomsChimeraEnd};
    m_simulation->SetEchoLines(echo);
    QVERIFY(m_simulation->ReadPhantoms());

    const QList<CItem *> made = m_simulation->GetItemsOfKind(CKelvoItem::kPhantomKind);
    QCOMPARE(made.size(), 2);
    const CItem &shape = *made.at(0);
    QVERIFY(shape.GetBool(QStringLiteral("IsShape"), false));
    // The defaults passed to GetDouble differ from the expected values, so a parameter that was
    // never stored can't pass. Further down, -1 is both the default and the expected value and
    // means that nothing was stored.
    QCOMPARE(shape.GetDouble(QStringLiteral("Parameter.Vx"), 0.0), 10.0);
    QCOMPARE(shape.GetDouble(QStringLiteral("Parameter.Pressure"), 0.0), 101325.0);
    // "v=" has no value, "w" no number, "zz" no display name; "T = 300 5"
    // reads 3005 once its blanks go.
    QCOMPARE(shape.GetDouble(QStringLiteral("Parameter.Vy"), -1.0), -1.0);
    QCOMPARE(shape.GetDouble(QStringLiteral("Parameter.Vz"), -1.0), -1.0);
    // The value also shows that the "# other: T=250" line is passed over, since it would otherwise
    // have replaced the one from "# init:".
    QCOMPARE(shape.GetDouble(QStringLiteral("Parameter.Temperature"), -1.0), 3005.0);

    // cyl2 is no shape, so the u=20 of its block must not be stored.
    const CItem &phantom = *made.at(1);
    QVERIFY(!phantom.GetBool(QStringLiteral("IsShape"), false));
    QCOMPARE(phantom.GetDouble(QStringLiteral("Parameter.Vx"), -1.0), -1.0);
}

void TestEchoPhantoms::refusedRadiiReported()
{
    // An inner radius above the outer one: the pair keeps what it had and
    // the box names why; the cylinder is made all the same.
    SetChimera(Replaced(kCylinderLines, 8, QStringLiteral("#   rmin1 = 0.9")));
    QVERIFY(m_simulation->ReadPhantoms());

    const QList<CItem *> made = m_simulation->GetItemsOfKind(CKelvoItem::kPhantomKind);
    QCOMPARE(made.size(), 1);
    auto *cylinder = dynamic_cast<CCylinderPhantom *>(made.first());
    QVERIFY(cylinder);
    // An untouched cylinder supplies the radii to expect for the refused pair 0.9 and 0.5, so the
    // test doesn't repeat the class's defaults. The pair at the other end, 0.2 and 0.6, is in
    // order and must still be taken.
    CCylinderPhantom fresh;
    QCOMPARE(cylinder->GetR0(), fresh.GetR0());
    QCOMPARE(cylinder->GetR1(), QPointF(0.2, 0.6));

    // The scripted prompt keeps a record of what was asked. Exactly one entry shows that the
    // refusal was reported once and that the accepted pair caused no message.
    const QList<CScriptedPromptService::SAsked> &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, QStringLiteral("message"));
    QVERIFY2(asked.first().text.contains(QStringLiteral("Inner radius")), qPrintable(asked.first().text));
}

// Goes through the import's step dispatcher instead of calling ReadPhantoms directly, to prove
// that the Phantoms step leads to the same reader and the same result.
void TestEchoPhantoms::runsAsImportStep()
{
    SetChimera(kCylinderLines);
    QVERIFY(KelvoImportReaders::Run(EKelvoImportStep::Phantoms, *m_simulation, SKelvoImportContext()));
    QCOMPARE(DescribeAll(), QStringList{kCylinder});
}

// The test class is declared in this source file, so the moc file named after it has to be
// included below the class for its slots to be found.
QTEST_MAIN(TestEchoPhantoms)
#include "tst_echophantoms.moc"
