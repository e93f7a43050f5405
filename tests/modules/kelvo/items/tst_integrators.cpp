// Integrators and vertices: the integrator's lines for each quantity, wall
// treatment and subject range, subjects whose zone is gone or cropped, the
// subject editing operations, and the vertex's line and its selectables.

#include "../kelvofixture.h"

#include "../model/solverlinesfixture.h"

#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/vertexselectable.h"

#include <QtTest>

#include <limits>

namespace
{
using namespace KelvoFixture;

// Every test document is shown in two viewers, so the vertex tests can tell an operation on all
// viewers from one on a single viewer.
const qint64 kIntegratorViewer = 97;
const qint64 kSecondIntegratorViewer = 98;

// Runs a writer against an in-memory stream and hands back the text. The writer's own return value
// goes out through result, which must not be null, so a test can check text and success
// separately.
QString SumText(const std::function<bool(QTextStream &)> &write, bool *result)
{
    QString text;
    QTextStream out(&text);
    *result = write(out);
    // QTextStream buffers what it is given; without the flush, text could still be empty or cut
    // short when it is returned.
    out.flush();
    return text;
}

// Picks three neighbouring numbers out of a flat data row, so {1, 3, 1, 9, 7, 13} gives the
// minimum (1, 3, 1) at 0 and the maximum (9, 7, 13) at 3. QVector::value yields 0 past the end, so
// a row that is too short gives zeros rather than an assertion.
IVector3D SumTriple(const QVector<qint64> &v, int at)
{
    return IVector3D(v.value(at), v.value(at + 1), v.value(at + 2));
}

// Asks the document host, not the vertex, what exists in one viewer. It returns a list so that a
// test can see duplicates, which the vertex's own GetSelectable could not reveal.
QList<CVertexSelectable *> VertexSelectablesIn(qint64 viewer, const CItem &vertex)
{
    QList<CVertexSelectable *> found;
    for (ISelectable *s : DocumentHost::Get()->GetSelectablesOfSubItem(viewer, vertex.GetSimulationId(),
                                                                       vertex.GetItemId(), CKelvoItem::kVertexType)) {
        if (auto *v = dynamic_cast<CVertexSelectable *>(s))
            found.append(v);
    }
    return found;
}
} // namespace

// Qt Test runs init and cleanup around each test function and around each of its data rows, so
// every row starts with a new simulation and no items from the row before. Tests build their items
// with the Make helpers, set them up through the item's setters, and compare the text that Write
// returns.
class TestIntegrators : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void integratorLines_data();
    void integratorLines();
    void withoutSubjects();
    void withoutSimulation();
    void subjectWithoutZone();
    void unknownQuantityIsLeftOut();
    void subjectLeftOut_data();
    void subjectLeftOut();
    void croppedZone_data();
    void croppedZone();
    void leftHandedZone_data();
    void leftHandedZone();

    void addAndRemoveSubjects();
    void setSubject();
    void setSubjectZone();
    void subjectIdsStayWhenZoneGoes();

    void vertexLine_data();
    void vertexLine();
    void excludedVertex();
    void vertexSelectables();
    void vertexUnderParent();

private:
    CZone *MakeZone(const QString &name, const IVector3D &dims);
    CIntegrator *MakeIntegrator(const QString &name);
    CVertex *MakeVertex(const QString &name);
    // Returns the text of the item's input section and puts the section's return value in result;
    // excluded lists item ids to be left out.
    QString Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded = {});

    std::unique_ptr<CEnvironment> m_environment;
    // Set by init and handed to m_shown. This class never deletes it; cleanup only clears the
    // pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// The environment has to stand before the simulation is made, and the simulation before it is
// shown in the two viewers. cleanup goes through the same steps backwards.
void TestIntegrators::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kIntegratorViewer, kSecondIntegratorViewer});
}

void TestIntegrators::cleanup()
{
    // The shown document goes first, while the environment it was set up in still exists.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Creates the zone through the simulation, as the lines need an item that can be looked up by id.
// Returns null if the item is missing or of another type. QVERIFY cannot be used here, since it
// returns without a value, so each caller checks the pointer itself.
CZone *TestIntegrators::MakeZone(const QString &name, const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        // The dimensions matter to later steps: SetSubjectZone takes a subject's range from them,
        // and a range that covers them in full is not written out.
        zone->SetDimensions(dims);
    }
    return zone;
}

// The new integrator has no subjects and keeps its default quantity and wall treatment, which
// withoutSubjects shows to be force and noslip.
CIntegrator *TestIntegrators::MakeIntegrator(const QString &name)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kIntegratorKind, -1, false, -1, -1, 0);
    auto *integrator = dynamic_cast<CIntegrator *>(m_simulation->GetItem(id, -1));
    if (integrator)
        integrator->SetNamePart(name, 0);
    return integrator;
}

CVertex *TestIntegrators::MakeVertex(const QString &name)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kVertexKind, -1, false, -1, -1, 0);
    auto *vertex = dynamic_cast<CVertex *>(m_simulation->GetItem(id, -1));
    if (vertex)
        vertex->SetNamePart(name, 0);
    return vertex;
}

QString TestIntegrators::Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded)
{
    // The lambda captures by reference, which holds because SumText calls it before returning.
    return SumText([&](QTextStream &out) { return item->WriteInputSection(out, excluded); }, result);
}

// ------------------------------------------------------------ integrator lines

void TestIntegrators::integratorLines_data()
{
    // The rows show the numbering: 0 writes force, 1 mass.flow and 2 heat.flux.
    QTest::addColumn<qint64>("type");
    // Picks the wall treatment: 0 gives impermeable, 1 noslip, and 2 lets the solver's equation
    // set decide.
    QTest::addColumn<qint64>("subType");
    // -1 leaves the solver's equation set at its default (turbulent).
    QTest::addColumn<qint64>("equationSet");
    // Faces are numbered in pairs, minimum before maximum: 0 and 1 for i, 2 and 3 for j, 4 and 5
    // for k.
    QTest::addColumn<qint64>("face");
    // Minimum then maximum; the zone is 9 x 11 x 13.
    QTest::addColumn<QVector<qint64>>("range");
    QTest::addColumn<QString>("expected");

    const QVector<qint64> whole = {1, 1, 1, 9, 11, 13};
    QTest::newRow("force, whole kmin") << qint64(0) << qint64(1) << qint64(-1) << qint64(4) << whole
                                       << "-force Drag noslip \n\tWing1 kmin \n";
    // Only j is written: i runs over its full 1 to 9, and k is the direction the face is normal
    // to, so it has no say on a kmin face.
    QTest::newRow("kmin, j 3-7") << qint64(0) << qint64(1) << qint64(-1) << qint64(4)
                                 << QVector<qint64>{1, 3, 1, 9, 7, 13}
                                 << "-force Drag noslip \n\tWing1 kmin j = 3, 7 \n";
    // On an i face the i range 2 to 5 says nothing about the area, and j and k are whole, so the
    // line ends after the face name.
    QTest::newRow("imin, i range ignored") << qint64(0) << qint64(1) << qint64(-1) << qint64(0)
                                           << QVector<qint64>{2, 1, 1, 5, 11, 13}
                                           << "-force Drag noslip \n\tWing1 imin \n";
    // A direction is written as soon as one end differs from the zone: i 2 to 9 misses only the
    // start, k 1 to 12 only the end. The j range 4 to 4 is dropped because the face is a j face.
    QTest::newRow("jmax, i and k parts") << qint64(0) << qint64(1) << qint64(-1) << qint64(3)
                                         << QVector<qint64>{2, 4, 1, 9, 4, 12}
                                         << "-force Drag noslip \n\tWing1 jmax i = 2, 9 k = 1, 12 \n";
    // The range is not clamped to the zone: i ends at 10 in a zone of 9, differs from the whole
    // range, and is written as it was stored.
    QTest::newRow("kmax, range beyond the zone") << qint64(0) << qint64(1) << qint64(-1) << qint64(5)
                                                 << QVector<qint64>{1, 1, 1, 10, 11, 13}
                                                 << "-force Drag noslip \n\tWing1 kmax i = 1, 10 \n";
    // Heat flux and mass flow carry no wall treatment, and their header has no blank before the
    // line break, unlike the force header. The comparison is exact, so these blanks count.
    QTest::newRow("heat flux") << qint64(2) << qint64(1) << qint64(-1) << qint64(4) << whole
                               << "-heat.flux Drag\n\tWing1 kmin \n";
    QTest::newRow("mass flow, impermeable") << qint64(1) << qint64(0) << qint64(-1) << qint64(2) << whole
                                            << "-mass.flow Drag\n\tWing1 jmin \n";
    // Equation set 2 is there to show that an explicit wall treatment does not depend on the
    // solver.
    QTest::newRow("impermeable") << qint64(0) << qint64(0) << qint64(2) << qint64(4) << whole
                                 << "-force Drag impermeable \n\tWing1 kmin \n";
    // Sub-type 2 follows the solver: equation set 0 gives impermeable, while 1 and the default
    // give noslip in the next two rows.
    QTest::newRow("by equation set, inviscid") << qint64(0) << qint64(2) << qint64(0) << qint64(4) << whole
                                               << "-force Drag impermeable \n\tWing1 kmin \n";
    QTest::newRow("by equation set, laminar") << qint64(0) << qint64(2) << qint64(1) << qint64(4) << whole
                                              << "-force Drag noslip \n\tWing1 kmin \n";
    QTest::newRow("by equation set, default") << qint64(0) << qint64(2) << qint64(-1) << qint64(4) << whole
                                              << "-force Drag noslip \n\tWing1 kmin \n";
    // A sub-type outside 0 to 2 falls back to noslip without asking the solver; with the inviscid
    // set, a lookup would have given impermeable.
    QTest::newRow("other sub-type, inviscid") << qint64(0) << qint64(5) << qint64(0) << qint64(4) << whole
                                              << "-force Drag noslip \n\tWing1 kmin \n";
}

void TestIntegrators::integratorLines()
{
    QFETCH(qint64, type);
    QFETCH(qint64, subType);
    QFETCH(qint64, equationSet);
    QFETCH(qint64, face);
    QFETCH(QVector<qint64>, range);
    QFETCH(QString, expected);

    // A negative value means the row wants the solver untouched, so that its default is what gets
    // tested.
    if (equationSet >= 0)
        m_simulation->GetSolver().SetInt64(QStringLiteral("Numerical.EquationSet"), equationSet, -1);
    CZone *zone = MakeZone(QStringLiteral("Wing1"), IVector3D(9, 11, 13));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && integrator);
    integrator->SetIntegratorType(type);
    integrator->SetIntegratorSubType(subType);
    const qint64 subject = integrator->AddSubject();
    // The first three numbers of the row are the minimum corner, the last three the maximum.
    integrator->SetSubject(subject, zone->GetItemId(), face, SumTriple(range, 0), SumTriple(range, 3));

    bool result = false;
    QCOMPARE(Write(integrator, &result), expected);
    QVERIFY(result);
}

// An integrator without subjects is still written: its header line stands alone and the write
// counts as a success.
void TestIntegrators::withoutSubjects()
{
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(integrator);
    bool result = false;
    QCOMPARE(Write(integrator, &result), QStringLiteral("-force Drag noslip \n"));
    QVERIFY(result);
}

void TestIntegrators::withoutSimulation()
{
    // Made on the stack and never added to a simulation, so it has nothing to look zones or solver
    // settings up in. This must give no text and a false result, and result starts as true so that
    // the change is visible.
    CIntegrator integrator;
    bool result = true;
    QCOMPARE(Write(&integrator, &result), QString());
    QVERIFY(!result);
}

void TestIntegrators::subjectWithoutZone()
{
    CZone *gone = MakeZone(QStringLiteral("Gone"), IVector3D(5, 5, 5));
    CZone *kept = MakeZone(QStringLiteral("Kept"), IVector3D(5, 5, 5));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(gone && kept && integrator);
    // Never given a zone, so its zone id stays at -1; the next subject gets a zone that is then
    // deleted. Both must be skipped without stopping the third.
    const qint64 never = integrator->AddSubject();
    const qint64 deleted = integrator->AddSubject();
    const qint64 good = integrator->AddSubject();
    integrator->SetSubjectZone(deleted, gone->GetItemId());
    integrator->SetSubjectZone(good, kept->GetItemId());
    // The id is read while the zone still exists, as the pointer must not be used after the
    // removal.
    const qint64 goneId = gone->GetItemId();
    m_simulation->RemoveItem(goneId, 0);

    // The capture has to be in place before the write, since the messages checked below are logged
    // during it.
    CDebugLogCapture log;
    bool result = false;
    // The remaining subject was given only a zone, so its line shows the defaults: face 4, which
    // is kmin, and the zone's whole range.
    QCOMPARE(Write(integrator, &result), QStringLiteral("-force Drag noslip \n\tKept kmin \n"));
    QVERIFY(result);
    const QString logged = CDebugLogCapture::Lines().join(QLatin1Char('\n'));
    // Each skipped subject is reported under its own id, which lets a reader of the log find it
    // among several.
    QVERIFY2(logged.contains(QStringLiteral("subject %1 of integrator").arg(never)), qPrintable(logged));
    QVERIFY2(logged.contains(QStringLiteral("subject %1 of integrator").arg(deleted)), qPrintable(logged));
}

void TestIntegrators::unknownQuantityIsLeftOut()
{
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(integrator);
    // 3 is one past the quantities that have a keyword. No header can be written, so the whole
    // section is left out, yet the result stays true: the item is skipped and the write does not
    // fail.
    integrator->SetIntegratorType(3);
    CDebugLogCapture log;
    bool result = false;
    QCOMPARE(Write(integrator, &result), QString());
    QVERIFY(result);
    QVERIFY(CDebugLogCapture::Lines().join(QLatin1Char('\n')).contains(QLatin1String("IntegratorType")));
}

void TestIntegrators::subjectLeftOut_data()
{
    QTest::addColumn<bool>("cropped");
    QTest::addColumn<qint64>("face");
    QTest::addColumn<QVector<qint64>>("range");
    QTest::addColumn<QString>("why");

    QTest::newRow("face outside the table") << false << qint64(9) << QVector<qint64>{1, 1, 1, 41, 21, 11}
                                            << "names face 9";
    // Valid faces are 0 to 5, so the check has to catch values below the range as well as above
    // it.
    QTest::newRow("negative face") << false << qint64(-1) << QVector<qint64>{1, 1, 1, 41, 21, 11} << "names face -1";
    // The crops cover i 1 to 21 and 21 to 41, so a range of i 50 to 60 overlaps neither and no
    // crop can take the subject.
    QTest::newRow("range off every crop") << true << qint64(4) << QVector<qint64>{50, 1, 1, 60, 21, 11}
                                          << "meets none of its zone's crops";
}

// The subject under test comes first and a good one on another zone second, so the expected Tail
// line also proves that writing goes on after a subject is dropped.
void TestIntegrators::subjectLeftOut()
{
    QFETCH(bool, cropped);
    QFETCH(qint64, face);
    QFETCH(QVector<qint64>, range);
    QFETCH(QString, why);

    CZone *zone = MakeZone(QStringLiteral("Wing1"), IVector3D(41, 21, 11));
    CZone *other = MakeZone(QStringLiteral("Tail"), IVector3D(3, 3, 3));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && other && integrator);
    if (cropped)
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(21, 1, 1)},
                               {IVector3D(21, 21, 11), IVector3D(41, 21, 11)}, {-1, -1}));
    const qint64 subject = integrator->AddSubject();
    integrator->SetSubject(subject, zone->GetItemId(), face, SumTriple(range, 0), SumTriple(range, 3));
    // Setting the zone alone is enough here: the face stays at kmin and the range becomes the
    // whole 3 x 3 x 3 zone.
    integrator->SetSubjectZone(integrator->AddSubject(), other->GetItemId());

    CDebugLogCapture log;
    bool result = false;
    QCOMPARE(Write(integrator, &result), QStringLiteral("-force Drag noslip \n\tTail kmin \n"));
    QVERIFY(result);
    const QString logged = CDebugLogCapture::Lines().join(QLatin1Char('\n'));
    // The log must name both the subject and the reason, so that a subject dropped for a different
    // cause does not pass.
    QVERIFY2(logged.contains(QStringLiteral("subject %1 of integrator").arg(subject)) && logged.contains(why),
             qPrintable(logged));
}

void TestIntegrators::croppedZone_data()
{
    // Six numbers for two crops: the first three are the first crop's corner, the last three the
    // second's.
    QTest::addColumn<QVector<qint64>>("cropMinima");
    QTest::addColumn<QVector<qint64>>("cropMaxima");
    QTest::addColumn<qint64>("face");
    QTest::addColumn<QVector<qint64>>("range");
    QTest::addColumn<QString>("subjectLines");

    // The zone is 41 x 21 x 11, cut in i or in k; crops share the cut plane.
    const QVector<qint64> iCutMin = {1, 1, 1, 21, 1, 1};
    const QVector<qint64> iCutMax = {21, 21, 11, 41, 21, 11};
    const QVector<qint64> kCutMin = {1, 1, 1, 1, 1, 6};
    const QVector<qint64> kCutMax = {41, 21, 6, 41, 21, 11};
    // The subject is split into one line per crop. It covers each crop's own i range completely,
    // so no range is written for either.
    QTest::newRow("whole kmin over an i cut") << iCutMin << iCutMax << qint64(4)
                                              << QVector<qint64>{1, 1, 1, 41, 21, 11}
                                              << "\tWing1_Crop1 kmin \n\tWing1_Crop2 kmin \n";
    // Ranges are written in the crop's own numbering. The first crop keeps 10 to 21; the second
    // holds 21 to 30 of the zone, and as it starts at 21, subtracting 20 gives 1 to 10.
    QTest::newRow("i 10-30 across the cut") << iCutMin << iCutMax << qint64(4)
                                            << QVector<qint64>{10, 3, 1, 30, 21, 11}
                                            << "\tWing1_Crop1 kmin i = 10, 21 j = 3, 21 \n"
                                               "\tWing1_Crop2 kmin i = 1, 10 j = 3, 21 \n";
    // The second crop shares only the plane i = 21 with this range, which is no area on a k face,
    // so it gets no line. In the first crop the range is whole and is not written.
    QTest::newRow("i 1-21 ends on the cut") << iCutMin << iCutMax << qint64(4)
                                            << QVector<qint64>{1, 1, 1, 21, 21, 11} << "\tWing1_Crop1 kmin \n";
    // Only a crop that reaches the zone's own end carries that face: imax is at i = 41, which the
    // second crop alone contains. The first crop's end at 21 is a cut, not the zone's face.
    QTest::newRow("imax lies in the second crop") << iCutMin << iCutMax << qint64(1)
                                                  << QVector<qint64>{1, 5, 1, 41, 9, 11}
                                                  << "\tWing1_Crop2 imax j = 5, 9 \n";
    QTest::newRow("kmin lies in the first crop") << kCutMin << kCutMax << qint64(4)
                                                 << QVector<qint64>{1, 1, 1, 41, 21, 11} << "\tWing1_Crop1 kmin \n";
    QTest::newRow("kmax lies in the second crop") << kCutMin << kCutMax << qint64(5)
                                                  << QVector<qint64>{1, 1, 1, 41, 21, 11} << "\tWing1_Crop2 kmax \n";
    // The k cut is at 6, so zone k 3 to 9 becomes 3 to 6 in the first crop and 6 to 9 in the
    // second, which is 1 to 4 once 5 is subtracted.
    QTest::newRow("jmin k 3-9 across a k cut") << kCutMin << kCutMax << qint64(2)
                                               << QVector<qint64>{1, 1, 3, 41, 21, 9}
                                               << "\tWing1_Crop1 jmin k = 3, 6 \n\tWing1_Crop2 jmin k = 1, 4 \n";
}

void TestIntegrators::croppedZone()
{
    QFETCH(QVector<qint64>, cropMinima);
    QFETCH(QVector<qint64>, cropMaxima);
    QFETCH(qint64, face);
    QFETCH(QVector<qint64>, range);
    QFETCH(QString, subjectLines);

    CZone *zone = MakeZone(QStringLiteral("Wing1"), IVector3D(41, 21, 11));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && integrator);
    // The crops lie inside the dimensions that MakeZone has already set, and SetCrops reports
    // whether it accepted them. Without this check, a refusal would only appear as a puzzling
    // difference in the lines.
    QVERIFY(zone->SetCrops({SumTriple(cropMinima, 0), SumTriple(cropMinima, 3)},
                           {SumTriple(cropMaxima, 0), SumTriple(cropMaxima, 3)}, {-1, -1}));
    const qint64 subject = integrator->AddSubject();
    integrator->SetSubject(subject, zone->GetItemId(), face, SumTriple(range, 0), SumTriple(range, 3));

    bool result = false;
    QCOMPARE(Write(integrator, &result), QStringLiteral("-force Drag noslip \n") + subjectLines);
    QVERIFY(result);
}

// A left-handed zone is read with I reversed: subjects follow the rule of its
// boundary conditions, I ranges reversed within the block or crop and the I
// faces swapped.
void TestIntegrators::leftHandedZone_data()
{
    QTest::addColumn<bool>("cropped");
    QTest::addColumn<qint64>("face");
    QTest::addColumn<QVector<qint64>>("range");
    QTest::addColumn<QString>("subjectLines");

    // The zone is 41 x 21 x 11; cropped, it is cut at i = 21.
    QTest::newRow("kmin i 1-10") << false << qint64(4) << QVector<qint64>{1, 1, 1, 10, 21, 11}
                                 << "\tWing1 kmin i = 32, 41 \n";
    // In a block of 41, index i becomes 42 - i and the ends change places: 5 to 41 turns into 1 to
    // 37, just as 1 to 10 turns into 32 to 41 in the row above. The k range is untouched.
    QTest::newRow("jmax i 5-41 k 2-3") << false << qint64(3) << QVector<qint64>{5, 1, 2, 41, 21, 3}
                                       << "\tWing1 jmax i = 1, 37 k = 2, 3 \n";
    // Reversing the whole range gives the whole range again, so nothing is written.
    QTest::newRow("whole kmin") << false << qint64(4) << QVector<qint64>{1, 1, 1, 41, 21, 11}
                                << "\tWing1 kmin \n";
    QTest::newRow("imin written as imax") << false << qint64(0) << QVector<qint64>{1, 1, 1, 41, 21, 11}
                                          << "\tWing1 imax \n";
    QTest::newRow("imax written as imin") << false << qint64(1) << QVector<qint64>{1, 4, 1, 41, 8, 11}
                                          << "\tWing1 imin j = 4, 8 \n";
    // The split comes first, then the reversal inside each crop. Both crops are 21 long, so i
    // becomes 22 - i: local 10 to 21 turns into 1 to 12, and local 1 to 10 into 12 to 21.
    QTest::newRow("i 10-30 across the cut") << true << qint64(4) << QVector<qint64>{10, 3, 1, 30, 21, 11}
                                            << "\tWing1_Crop1 kmin i = 1, 12 j = 3, 21 \n"
                                               "\tWing1_Crop2 kmin i = 12, 21 j = 3, 21 \n";
    // The crop is chosen by the zone's unreversed indices, where imax lies at 41 in the second
    // crop; only then is the face renamed to imin.
    QTest::newRow("imax of the second crop") << true << qint64(1) << QVector<qint64>{1, 5, 1, 41, 9, 11}
                                             << "\tWing1_Crop2 imin j = 5, 9 \n";
}

void TestIntegrators::leftHandedZone()
{
    QFETCH(bool, cropped);
    QFETCH(qint64, face);
    QFETCH(QVector<qint64>, range);
    QFETCH(QString, subjectLines);

    CZone *zone = MakeZone(QStringLiteral("Wing1"), IVector3D(41, 21, 11));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && integrator);
    zone->SetBool(QStringLiteral("Grid.IsRHS"), false, true);
    // Confirms that the stored flag is the one the zone reads, since otherwise the rows would be
    // testing a right-handed zone.
    QVERIFY(!zone->IsGridRightHanded());
    if (cropped)
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(21, 1, 1)},
                               {IVector3D(21, 21, 11), IVector3D(41, 21, 11)}, {-1, -1}));
    const qint64 subject = integrator->AddSubject();
    integrator->SetSubject(subject, zone->GetItemId(), face, SumTriple(range, 0), SumTriple(range, 3));

    bool result = false;
    QCOMPARE(Write(integrator, &result), QStringLiteral("-force Drag noslip \n") + subjectLines);
    QVERIFY(result);
}

// ------------------------------------------------------------ subjects

void TestIntegrators::addAndRemoveSubjects()
{
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(integrator);
    // Ids count up from 1, and the remaining subjects keep theirs when one is removed, so an id is
    // not a position in the list.
    QCOMPARE(integrator->AddSubject(), qint64(1));
    QCOMPARE(integrator->AddSubject(), qint64(2));
    QCOMPARE(integrator->AddSubject(), qint64(3));
    integrator->RemoveSubject(1);
    QCOMPARE(integrator->GetSubjectIds(), (QVector<qint64>{2, 3}));

    // The saved bytes serve as a snapshot of the whole state: removing an id that does not exist
    // must leave no trace in them.
    const QByteArray before = integrator->Save();
    integrator->RemoveSubject(9);
    QCOMPARE(integrator->Save(), before);
    QCOMPARE(integrator->AddSubject(), qint64(4));

    // The newest removed: its id is not given again, also once the bytes
    // are loaded back.
    integrator->RemoveSubject(4);
    // Subjects 2 and 3 are left, so the highest id plus one would give 4 again. Getting 5 shows
    // that the next id is kept apart from the list, and the load below shows that it is saved with
    // it.
    QCOMPARE(integrator->AddSubject(), qint64(5));
    integrator->RemoveSubject(5);
    QVERIFY(integrator->Load(integrator->Save(), 1.0));
    QCOMPARE(integrator->AddSubject(), qint64(6));
}

void TestIntegrators::setSubject()
{
    CZone *first = MakeZone(QStringLiteral("A"), IVector3D(5, 6, 7));
    CZone *second = MakeZone(QStringLiteral("B"), IVector3D(5, 6, 7));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(first && second && integrator);
    const qint64 subject = integrator->AddSubject();
    // Every value differs from the defaults and from the other calls, so the checks can tell which
    // call a value came from.
    integrator->SetSubject(subject, first->GetItemId(), 1, IVector3D(1, 2, 3), IVector3D(5, 4, 6));
    QCOMPARE(integrator->GetSubjectZone(subject), first);

    // The zone it already has: face and range stay.
    integrator->SetSubject(subject, first->GetItemId(), 3, IVector3D(1, 1, 1), IVector3D(5, 6, 7));
    QCOMPARE(integrator->GetSubjectFace(subject), qint64(1));
    QCOMPARE(integrator->GetSubjectIJKMin(subject), IVector3D(1, 2, 3));
    QCOMPARE(integrator->GetSubjectIJKMax(subject), IVector3D(5, 4, 6));

    // A different zone makes SetSubject take everything: zone, face and range are replaced
    // together.
    integrator->SetSubject(subject, second->GetItemId(), 3, IVector3D(2, 2, 2), IVector3D(4, 4, 4));
    QCOMPARE(integrator->GetSubjectZoneId(subject), second->GetItemId());
    QCOMPARE(integrator->GetSubjectFace(subject), qint64(3));
    QCOMPARE(integrator->GetSubjectIJKMin(subject), IVector3D(2, 2, 2));
    QCOMPARE(integrator->GetSubjectIJKMax(subject), IVector3D(4, 4, 4));

    // To change a subject while it stays on its zone, these two setters are the way, as SetSubject
    // leaves face and range alone there.
    integrator->SetSubjectFace(subject, 0);
    integrator->SetSubjectRange(subject, IVector3D(1, 1, 2), IVector3D(1, 6, 7));
    QCOMPARE(integrator->GetSubjectFace(subject), qint64(0));
    QCOMPARE(integrator->GetSubjectIJKMin(subject), IVector3D(1, 1, 2));
    QCOMPARE(integrator->GetSubjectIJKMax(subject), IVector3D(1, 6, 7));

    // Without a simulation nothing is stored.
    CIntegrator loose;
    // AddSubject works without a simulation, but SetSubject does not take hold: the zone id stays
    // at -1 and the face at its default, 4.
    const qint64 looseSubject = loose.AddSubject();
    loose.SetSubject(looseSubject, 12, 2, IVector3D(2, 2, 2), IVector3D(3, 3, 3));
    QCOMPARE(loose.GetSubjectZoneId(looseSubject), qint64(-1));
    QCOMPARE(loose.GetSubjectFace(looseSubject), qint64(4));
}

void TestIntegrators::setSubjectZone()
{
    CZone *zone = MakeZone(QStringLiteral("A"), IVector3D(5, 6, 7));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && integrator);
    const qint64 subject = integrator->AddSubject();
    // Face and range are set before there is a zone, to show which of them survives: the face is
    // kept, while the range is replaced by 1 up to the new zone's dimensions.
    integrator->SetSubjectFace(subject, 2);
    integrator->SetSubjectRange(subject, IVector3D(2, 2, 2), IVector3D(3, 3, 3));

    integrator->SetSubjectZone(subject, zone->GetItemId());
    QCOMPARE(integrator->GetSubjectFace(subject), qint64(2));
    QCOMPARE(integrator->GetSubjectIJKMin(subject), IVector3D(1, 1, 1));
    QCOMPARE(integrator->GetSubjectIJKMax(subject), IVector3D(5, 6, 7));

    // A zone id that names no item brings no range.
    integrator->SetSubjectZone(subject, 4242);
    // The id is stored even though nothing answers to it. The old maximum of (5, 6, 7) does not
    // linger but falls back to (1, 1, 1), and looking up the zone gives null.
    QCOMPARE(integrator->GetSubjectZoneId(subject), qint64(4242));
    QCOMPARE(integrator->GetSubjectIJKMax(subject), IVector3D(1, 1, 1));
    QVERIFY(!integrator->GetSubjectZone(subject));
}

void TestIntegrators::subjectIdsStayWhenZoneGoes()
{
    CZone *zone = MakeZone(QStringLiteral("A"), IVector3D(5, 6, 7));
    CIntegrator *integrator = MakeIntegrator(QStringLiteral("Drag"));
    QVERIFY(zone && integrator);
    const qint64 subject = integrator->AddSubject();
    const qint64 zoneId = zone->GetItemId();
    integrator->SetSubjectZone(subject, zoneId);

    // A load's offset moves the zone ids with the items.
    QVERIFY(integrator->OffsetItemIds(100));
    QCOMPARE(integrator->GetSubjectZoneId(subject), zoneId + 100);
    QVERIFY(integrator->OffsetItemIds(-100));
    QCOMPARE(integrator->GetSubjectZoneId(subject), zoneId);
    // One that does not fit changes nothing.
    const qint64 unset = integrator->AddSubject();
    const QByteArray before = integrator->Save();
    // Adding the largest qint64 to a positive id would overflow. The call must refuse as a whole,
    // so the bytes are compared to show that no subject was moved before the refusal.
    QVERIFY(!integrator->OffsetItemIds(std::numeric_limits<qint64>::max()));
    QCOMPARE(integrator->Save(), before);
    QCOMPARE(integrator->GetSubjectZoneId(unset), qint64(-1));
    m_simulation->RemoveItem(zoneId, 0);
    // Removing the zone does not reach into the integrator: the subject keeps the id, and only the
    // lookup turns null. Code that uses a subject's zone therefore has to check the pointer.
    QCOMPARE(integrator->GetSubjectZoneId(subject), zoneId);
    QVERIFY(!integrator->GetSubjectZone(subject));
}

// ------------------------------------------------------------ vertices

void TestIntegrators::vertexLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<QString>("expected");

    // Coordinates are written with six significant digits and without trailing zeros, so
    // 1.23456789 is rounded to 1.23457 and -2.0 becomes -2.
    QTest::newRow("six digits") << "V" << 1.23456789 << 0.0 << -2.0 << "-vertex V 1.23457 0 -2\n";
    // With six digits, 123456 still fits as a plain number, while 2500000 has seven before the
    // point and switches to the exponent form.
    QTest::newRow("exponent") << "Tip" << 1.0e-7 << 2500000.0 << 123456.0 << "-vertex Tip 1e-07 2.5e+06 123456\n";
    // The blank is dropped and the hyphen becomes an underscore, so the name stays a single word
    // on a line whose fields are separated by blanks.
    QTest::newRow("name made fit") << "Nose Tip-1" << 0.5 << 0.25 << 0.125 << "-vertex NoseTip_1 0.5 0.25 0.125\n";
}

void TestIntegrators::vertexLine()
{
    QFETCH(QString, name);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(QString, expected);

    CVertex *vertex = MakeVertex(name);
    QVERIFY(vertex);
    vertex->SetXYZ(DVector3D(x, y, z));
    bool result = false;
    QCOMPARE(Write(vertex, &result), expected);
    QVERIFY(result);
}

void TestIntegrators::excludedVertex()
{
    CVertex *vertex = MakeVertex(QStringLiteral("V"));
    QVERIFY(vertex);
    bool result = false;
    // An excluded item gives no text but still reports success, so leaving it out is not mistaken
    // for a failed write.
    QCOMPARE(Write(vertex, &result, {vertex->GetItemId()}), QString());
    QVERIFY(result);
}

void TestIntegrators::vertexSelectables()
{
    CVertex *vertex = MakeVertex(QStringLiteral("V"));
    QVERIFY(vertex);
    vertex->SetXYZ(DVector3D(1.0, 2.0, 3.0));
    // A viewer of -1 stands for all viewers. The second call must not add to the first, which the
    // count of one per viewer below checks.
    vertex->CreateSelectables(-1);
    vertex->CreateSelectables(-1);
    for (qint64 viewer : {kIntegratorViewer, kSecondIntegratorViewer}) {
        const QList<CVertexSelectable *> found = VertexSelectablesIn(viewer, *vertex);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->GetPosition(), DVector3D(1.0, 2.0, 3.0));
        // The vertex's own lookup and the document host must agree on the same object. The cast
        // brings both sides to one pointer type for QCOMPARE.
        QCOMPARE(vertex->GetSelectable(viewer), static_cast<ISelectable *>(found.first()));
    }

    vertex->SetXYZ(DVector3D(-4.0, 0.5, 9.0));
    // Brings the existing selectables to the new point in both viewers without making them again.
    vertex->RefreshSelectables();
    for (qint64 viewer : {kIntegratorViewer, kSecondIntegratorViewer})
        QCOMPARE(VertexSelectablesIn(viewer, *vertex).first()->GetPosition(), DVector3D(-4.0, 0.5, 9.0));

    // Made again in one viewer, the selectable takes the stored point.
    vertex->SetXYZ(DVector3D(7.0, 7.0, 7.0));
    vertex->CreateSelectables(kIntegratorViewer);
    QCOMPARE(VertexSelectablesIn(kIntegratorViewer, *vertex).size(), 1);
    QCOMPARE(VertexSelectablesIn(kIntegratorViewer, *vertex).first()->GetPosition(), DVector3D(7.0, 7.0, 7.0));
}

void TestIntegrators::vertexUnderParent()
{
    const qint64 formationId = m_simulation->CreateItem(CKelvoItem::kFormationKind, -1, true, -1, -1, 0);
    CItem *formation = m_simulation->GetItem(formationId, -1);
    CVertex *vertex = MakeVertex(QStringLiteral("V"));
    QVERIFY(formation && vertex);
    // The link is set from both ends, on the formation and on the vertex, before the selectable is
    // made, since the selectable is expected to have its parent as soon as it is created.
    formation->AddChild(vertex->GetItemId(), true);
    vertex->SetParent(formationId, true);
    vertex->CreateSelectables(kIntegratorViewer);
    ISelectable *made = vertex->GetSelectable(kIntegratorViewer);
    QVERIFY(made);
    // The parent must be the formation's selectable in the same viewer, as each viewer has its own
    // set.
    QCOMPARE(made->GetParent(), formation->GetSelectable(kIntegratorViewer));
}

// Supplies main for this test program. The moc output is included below because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_MAIN(TestIntegrators)
#include "tst_integrators.moc"
