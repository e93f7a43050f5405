// The display-file records of coordinate surfaces, extreme points and
// streamlines: round trips into a new selectable of the same kind, subjects
// found again by item name, mask or list position, the documented defaults
// of missing and mistyped keys, the older Base64 subject lists, and seeds
// replaced rather than doubled.
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "tst_streamlineselectabledoubles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace
{
// The data rows below spell the masks out as the literals 16 and 32, so a change to either
// constant has to be made in those JSON strings too.
const qint64 kSelectableJsonViewer = 81;
const qint64 kSelectableJsonMask = 16;
const qint64 kOtherMask = 32;

CSelectableManager *SelectableJsonRegistry()
{
    return CSelectableManager::Instance();
}

// Text that is not valid JSON gives a null document, whose object() is empty. A typing slip in a
// record therefore behaves like a record with no keys and does not fail here.
QJsonObject Parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Items 1 and 2 named "Zone 1" and "Zone 2"; subjects first (item 1) and
// second (item 2) of kMask, third (item 1) of kOtherMask, and an itemless
// one of kMask created after second.
struct SSelectableJsonScene
{
    // The order of creation counts. Within mask 16 it gives first, second and itemless the list
    // positions 0, 1 and 2, and third is position 0 of mask 32. The "index" records of the extreme
    // point tests rest on these positions.
    SSelectableJsonScene()
    {
        auto *tree = new CTreeSimulation;
        for (qint64 id : {1, 2}) {
            CItem *item = tree->Add(id, -1);
            item->SetKind(0);
            // The names "Zone 1" and "Zone 2" are what the subject records search for.
            item->SetNamePart(QStringLiteral("Zone %1").arg(id), 0);
        }
        // The simulation has to be added first, because its id goes into the selectables that
        // follow. The tree has no item 77, so itemless has no item name to be recorded under.
        simulationId = CSimulationManager::Instance()->AddSimulation(tree, kSelectableJsonViewer);
        first = new CItemSelectable(kSelectableJsonMask, simulationId, kSelectableJsonViewer, 1, true);
        second = new CItemSelectable(kSelectableJsonMask, simulationId, kSelectableJsonViewer, 2, true);
        third = new CItemSelectable(kOtherMask, simulationId, kSelectableJsonViewer, 1, true);
        itemless = new CItemSelectable(kSelectableJsonMask, simulationId, kSelectableJsonViewer, 77, true);
    }
    // Takes down what the constructor and AddVariable registered, so that the next data row starts
    // without variables or zones of the same names.
    ~SSelectableJsonScene()
    {
        for (IVariable *variable : variables)
            CVariableManager::Instance()->RemoveVariable(variable->GetId());
        CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kSelectableJsonViewer);
        // Deferred deletes normally wait for an event loop, and none runs between tests. Sending
        // them here carries them out before the next scene is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Creates a variable of this simulation and remembers it for the destructor, which removes it
    // by id. Several variables may share a name and differ in location, as "Mach" does in
    // extremeVariable.
    qint64 AddVariable(const QString &name, int location)
    {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(name);
        variable->SetLocation(location);
        variables.append(variable);
        return variable->GetId();
    }
    qint64 Id(const ISelectable *s) const { return s->GetSelectableId(); }
    // Turns the names used in the data rows into selectable ids, in the order given, so that
    // comparisons check order as well as content. Only the four names in the map may be used:
    // another one yields a null pointer, which Id would dereference.
    QVector<qint64> Ids(const QStringList &names) const
    {
        const QMap<QString, const ISelectable *> byName{
            {"first", first}, {"second", second}, {"third", third}, {"itemless", itemless}};
        QVector<qint64> ids;
        for (const QString &name : names)
            ids.append(Id(byName.value(name)));
        return ids;
    }
    // A record of the subjects only; "base64" stands for the older form of
    // the list (second, first).
    QJsonObject SubjectsRecord(QString subjects) const
    {
        // The quotes make the Base64 text a JSON string. Every other argument is pasted in as it
        // stands, so "5" becomes a number and "[]" an array.
        if (subjects == "base64")
            subjects = '"' + QString::fromLatin1(SelectableJsonRegistry()->WriteSelectableList(Ids({"second", "first"})).toBase64())
                       + '"';
        return Parse(QByteArray("{\"subjects\":" + subjects.toLatin1() + "}").constData());
    }

    qint64 simulationId = -1;
    ISelectable *first = nullptr;
    ISelectable *second = nullptr;
    ISelectable *third = nullptr;
    ISelectable *itemless = nullptr;
    // Filled by AddVariable and emptied of its registrations by the destructor.
    QVector<IVariable *> variables;
};

// Makes a section without subjects of its own, for item -1. Callers declare the scene before the
// section, so that the section is destroyed first, while its simulation is still open.
std::unique_ptr<CCoordinateSurfaceSelectable> SelectableJsonMakeSection(const SSelectableJsonScene &scene)
{
    return std::make_unique<CCoordinateSurfaceSelectable>(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, -1, false);
}

std::unique_ptr<CExtremePointSelectable> MakeExtremePoint(const SSelectableJsonScene &scene)
{
    return std::make_unique<CExtremePointSelectable>(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, -1, false);
}
} // namespace

// Each test builds its own scene, and a slot ending in _data supplies the rows for the slot of the
// same name. Most tests put the object into a known state that differs from the expected one, read
// a record, and look at what was replaced and what was kept. FromJson is expected to return true
// even for records with unusable values.
class TestSelectableJson : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The host is a member of the test object, so it stays alive
    // through every test.
    void initTestCase() { DocumentHost::Install(&m_host); }
    // Runs after each test function and after each data row, for deferred deletes still pending
    // once the scene is gone.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void drawableArrays();
    void sectionRoundTrip();
    void sectionPlane_data();
    void sectionPlane();
    void sectionSubjects_data();
    void sectionSubjects();
    void sectionWritesFindableSubjects();
    void extremeRoundTrip();
    void extremeSubjects_data();
    void extremeSubjects();
    void extremeVariable_data();
    void extremeVariable();
    void extremeWrongTypes();
    void streamlineRoundTrip();
    void streamlineSeedLocations_data();
    void streamlineSeedLocations();
    void streamlineSeedsReplaced();
    void streamlineIntegrationSettings_data();
    void streamlineIntegrationSettings();

private:
    CFrameDocumentHost m_host;
};

// ---------------------------------------------------------------- drawable arrays

void TestSelectableJson::drawableArrays()
{
    SSelectableJsonScene scene;
    auto source = MakeExtremePoint(scene);
    // Two different thicknesses show that the array holds the minimum's drawable first and the
    // maximum's second.
    source->GetMinPointDrawable()->SetLineThickness(3.0);
    source->GetMaxPointDrawable()->SetLineThickness(5.0);
    const QJsonArray array = source->DrawablesToJson();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.at(0).toObject().value("lineThickness").toDouble(), 3.0);
    QCOMPARE(array.at(1).toObject().value("lineThickness").toDouble(), 5.0);

    auto target = MakeExtremePoint(scene);
    // The thickness of a new drawable must differ from 3.0, or the check that nothing was applied
    // would prove nothing.
    const double unset = target->GetMinPointDrawable()->GetLineThickness();
    QVERIFY(unset != 3.0);
    // One element for two drawables is refused as a whole: the call returns false, and even the
    // first drawable, for which there is an element, keeps its thickness.
    QVERIFY(!target->DrawablesFromJson(QJsonArray{array.at(0)}, 1.7));
    QCOMPARE(target->GetMinPointDrawable()->GetLineThickness(), unset);
    QVERIFY(target->DrawablesFromJson(array, 1.7));
    QCOMPARE(target->GetMaxPointDrawable()->GetLineThickness(), 5.0);

    // A record whose array has the wrong length: no drawable changes, the
    // rest is applied.
    auto other = MakeExtremePoint(scene);
    QJsonObject record = source->ToJson();
    record.insert("drawables", QJsonArray{array.at(0), array.at(1), array.at(1)});
    record.insert("pointSize", 9.0);
    QVERIFY(other->FromJson(record, 1.7));
    QCOMPARE(other->GetMinPointDrawable()->GetLineThickness(), unset);
    QCOMPARE(other->GetPointSize(), 9.0);
}

// ---------------------------------------------------------------- coordinate surfaces

void TestSelectableJson::sectionRoundTrip()
{
    SSelectableJsonScene scene;
    auto source = SelectableJsonMakeSection(scene);
    // The subjects are out of creation order, so a reader that sorted them would be noticed. First
    // and third both belong to item 1, which means that only the mask tells their two records
    // apart.
    source->GetIntersector()->SetSubjects({scene.Id(scene.second), scene.Id(scene.third), scene.Id(scene.first)});
    source->GetIntersector()->SetRange(QPointF(-2.0, 8.0));
    source->GetIntersector()->SetPlane(DVector3D(0.0, 1.0, 0.0), 3.5);
    // The thickness is set on the section's first drawable, to see that the drawables travel in
    // the same record as the plane.
    source->GetDrawables(false).first()->SetLineThickness(6.0);
    // Through text, as a display file carries it.
    const QJsonObject record = QJsonDocument::fromJson(QJsonDocument(source->ToJson()).toJson()).object();

    auto target = SelectableJsonMakeSection(scene);
    QVERIFY(target->FromJson(record, 1.7));
    // Source and target share one scene, so the names and masks in the record must lead back to
    // the very same ids.
    QCOMPARE(target->GetIntersector()->GetSubjects(), source->GetIntersector()->GetSubjects());
    QCOMPARE(target->GetIntersector()->GetNormal().y, 1.0);
    QCOMPARE(target->GetIntersector()->GetOffset(), 3.5);
    QCOMPARE(target->GetIntersector()->GetRange(), QPointF(-2.0, 8.0));
    QCOMPARE(target->GetDrawables(false).first()->GetLineThickness(), 6.0);
}

void TestSelectableJson::sectionPlane_data()
{
    // The offset and the x component of the normal are the values expected after reading. An x of
    // 0 means that the earlier normal is still there.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("normalX");

    // The earlier plane: normal (0, 0, 1), offset 15.
    QTest::newRow("value outside range kept") << QByteArray(R"({"planeRange":[0,10],"planeValue":12})") << 12.0 << 0.0;
    // Without a planeValue the earlier offset is fitted into the new range, so 15 comes down to
    // 10. In the row above, a recorded 12 is taken as it is although the range ends at 10.
    QTest::newRow("range clamps offset") << QByteArray(R"({"planeRange":[0,10]})") << 10.0 << 0.0;
    // The earlier 15 lies below the minimum of 20 and is raised to it; the smaller maximum of 18
    // does not pull it back.
    QTest::newRow("minimum above maximum") << QByteArray(R"({"planeRange":[20,18]})") << 20.0 << 0.0;
    // One element is no range. It is read as 0 to 0, not as starting at 4, and the earlier 15 is
    // clamped to 0.
    QTest::newRow("short range is zero") << QByteArray(R"({"planeRange":[4]})") << 0.0 << 0.0;
    QTest::newRow("normal, value kept") << QByteArray(R"({"planeNormal":[1,0,0]})") << 15.0 << 1.0;
    // A mistyped value is not the same as a missing one: it reads as 0, whereas a missing one
    // leaves 15 in the row above.
    QTest::newRow("value not a number") << QByteArray(R"({"planeValue":"x"})") << 0.0 << 0.0;
}

void TestSelectableJson::sectionPlane()
{
    QFETCH(QByteArray, record);
    QFETCH(double, offset);
    QFETCH(double, normalX);
    SSelectableJsonScene scene;
    auto section = SelectableJsonMakeSection(scene);
    // Sets the starting plane that the expected values of the rows are worked out from.
    section->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 15.0);
    QVERIFY(section->FromJson(Parse(record.constData()), 1.7));
    QCOMPARE(section->GetIntersector()->GetOffset(), offset);
    QCOMPARE(section->GetIntersector()->GetNormal().x, normalX);
}

void TestSelectableJson::sectionSubjects_data()
{
    QTest::addColumn<QString>("subjects");
    QTest::addColumn<QStringList>("expected");

    // The section starts with the subject "third".
    QTest::newRow("by name and mask") << R"([{"name":"Zone 2","mask":16},{"name":"Zone 1","mask":32}])"
                                      << QStringList{"second", "third"};
    // "Zone 1" fits both first (mask 16) and third (mask 32). One entry gives one subject, and
    // here that is first.
    QTest::newRow("no mask: every mask") << R"([{"name":"Zone 1"}])" << QStringList{"first"};
    // Four entries, of which only the last can be resolved. The others are skipped without leaving
    // a gap or stopping the reading.
    QTest::newRow("unknown, empty, wrong type dropped")
        << R"([{"name":"Zone 9","mask":16},{"name":"","mask":16},7,{"name":"Zone 2","mask":16}])"
        << QStringList{"second"};
    // An empty array is a valid list and clears the subjects, while a value that is neither a list
    // nor text, as in the next row, leaves them alone.
    QTest::newRow("empty array") << "[]" << QStringList{};
    QTest::newRow("a number keeps them") << "5" << QStringList{"third"};
    // The older form keeps its own order too, with second ahead of first.
    QTest::newRow("base64 list") << "base64" << QStringList{"second", "first"};
    // A string that cannot be read as a subject list leaves the earlier subject in place.
    QTest::newRow("corrupt base64 keeps them") << R"("AAAAAAAAA+gA")" << QStringList{"third"};
}

void TestSelectableJson::sectionSubjects()
{
    QFETCH(QString, subjects);
    QFETCH(QStringList, expected);
    SSelectableJsonScene scene;
    auto section = SelectableJsonMakeSection(scene);
    // Starting from third shows the difference between a list that was replaced and one that was
    // kept.
    section->GetIntersector()->SetSubjects(scene.Ids({"third"}));
    QVERIFY(section->FromJson(scene.SubjectsRecord(subjects), 1.7));
    QCOMPARE(section->GetIntersector()->GetSubjects(), scene.Ids(expected));
}

void TestSelectableJson::sectionWritesFindableSubjects()
{
    SSelectableJsonScene scene;
    auto section = SelectableJsonMakeSection(scene);
    // A selectable on item 2 that is destroyed before the section is written, so the section still
    // holds an id that leads nowhere.
    auto gone = std::make_unique<CItemSelectable>(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, 2, true);
    // The id has to be read while the object exists, since the comparison of subjects works with
    // ids only.
    const qint64 goneId = gone->GetSelectableId();
    section->GetIntersector()->SetSubjects({scene.Id(scene.itemless), goneId, scene.Id(scene.first)});
    gone.reset();
    // The section's own simulation missing leaves every subject out.
    auto stranger = std::make_unique<CCoordinateSurfaceSelectable>(kSelectableJsonMask, 999, kSelectableJsonViewer, -1, false);
    // The subject itself is sound and belongs to the open scene. It is left out because simulation
    // 999, given to the section, was not added.
    stranger->GetIntersector()->SetSubjects({scene.Id(scene.first)});

    // Of the three subjects only first is written. A section drops an itemless subject, unlike an
    // extreme point, which records it by list position.
    const QJsonArray written = section->ToJson().value("subjects").toArray();
    // The parentheses around the expected array are needed: QCOMPARE is a macro, and commas inside
    // bare braces would split its arguments.
    QCOMPARE(written, (QJsonArray{QJsonObject{{"name", "Zone 1"}, {"mask", double(kSelectableJsonMask)}}}));
    QCOMPARE(stranger->ToJson().value("subjects").toArray(), QJsonArray());
}

// ---------------------------------------------------------------- extreme points

void TestSelectableJson::extremeRoundTrip()
{
    SSelectableJsonScene scene;
    const qint64 pressure = scene.AddVariable("Pressure", 1);
    auto source = MakeExtremePoint(scene);
    // One subject without an item name and one with, so that both ways of recording a subject
    // occur in the same list.
    source->SetSubjects({scene.Id(scene.itemless), scene.Id(scene.second)});
    source->SetExtremeVariable(pressure);
    source->SetExtremeOperator(3);
    source->SetPointSize(7.0);
    source->SetMinPointColor(QColor(0, 255, 0));
    // Yellow with an alpha of 0, which shows that the fourth component survives as well.
    source->SetMaxPointColor(QColor(255, 255, 0, 0));
    source->SetShowLabel(false);
    source->SetShowMax(false);
    const QJsonObject record = QJsonDocument::fromJson(QJsonDocument(source->ToJson()).toJson()).object();
    // The itemless subject goes by its place among the selectables of its mask.
    const QJsonArray subjects = record.value("subjects").toArray();
    // Only selectables of mask 16 are counted: first is 0, second is 1 and itemless is 2. Third
    // has the other mask and does not move the position.
    QCOMPARE(subjects.at(0).toObject(), (QJsonObject{{"mask", double(kSelectableJsonMask)}, {"index", 2}}));
    // The variable is recorded by name and looked up again on reading, so its id does not appear
    // here.
    QCOMPARE(record.value("extremeVariable").toString(), QStringLiteral("Pressure"));

    auto target = MakeExtremePoint(scene);
    QVERIFY(target->FromJson(record, 1.7));
    QCOMPARE(target->GetSubjects(), source->GetSubjects());
    QCOMPARE(target->GetExtremeVariable(), pressure);
    QCOMPARE(target->GetExtremeOperator(), 3);
    QCOMPARE(target->GetPointSize(), 7.0);
    QCOMPARE(target->GetMinPointColor(), QColor(0, 255, 0));
    QCOMPARE(target->GetMaxPointColor(), QColor(255, 255, 0, 0));
    QVERIFY(!target->IsShowLabel());
    QVERIFY(target->IsShowMin());
    QVERIFY(!target->IsShowMax());
    // Hiding the maximum must reach its drawable and not just the flag; the colour of the minimum
    // is checked on its drawable for the same reason.
    QVERIFY(target->GetMaxPointDrawable()->IsForceInvisible());
    QCOMPARE(target->GetMinPointDrawable()->GetWireframeColor(), QColor(0, 255, 0));
    // Searched again on reading.
    QCOMPARE(target->GetComputedFlags(), QVector<bool>({true, true}));
}

void TestSelectableJson::extremeSubjects_data()
{
    // These rows differ from those of the section in several places, so the rules of one kind must
    // not be carried over to the other.
    QTest::addColumn<QString>("subjects");
    QTest::addColumn<QStringList>("expected");

    // The point starts with the subject "third".
    QTest::newRow("name and index") << R"([{"name":"Zone 2","mask":16},{"index":2,"mask":16}])"
                                    << QStringList{"second", "itemless"};
    // An extreme point needs the mask for a name as well as for an index. Both entries are skipped
    // and the list ends up empty, where a section would have searched every mask.
    QTest::newRow("no mask skipped") << R"([{"name":"Zone 2"},{"index":0}])" << QStringList{};
    // Mask 16 has positions 0 to 2, so 3 is just past the end, -1 lies before it and 1e300 is far
    // beyond any integer index. Only position 0 of mask 32 exists, and that is third.
    QTest::newRow("index out of range") << R"([{"index":3,"mask":16},{"index":-1,"mask":16},)"
                                           R"({"index":1e300,"mask":16},{"index":0,"mask":32}])"
                                        << QStringList{"third"};
    // Once a name is present the index is not used as a fallback, even though position 0 of mask
    // 16 exists.
    QTest::newRow("name wins over index") << R"([{"name":"Zone 9","index":0,"mask":16}])" << QStringList{};
    // Here a number clears the subjects, whereas a section keeps them.
    QTest::newRow("a number empties them") << "5" << QStringList{};
    QTest::newRow("base64 list") << "base64" << QStringList{"second", "first"};
    QTest::newRow("corrupt base64 keeps them") << R"("////")" << QStringList{"third"};
}

void TestSelectableJson::extremeSubjects()
{
    QFETCH(QString, subjects);
    QFETCH(QStringList, expected);
    SSelectableJsonScene scene;
    auto point = MakeExtremePoint(scene);
    point->SetSubjects(scene.Ids({"third"}));
    QVERIFY(point->FromJson(scene.SubjectsRecord(subjects), 1.7));
    QCOMPARE(point->GetSubjects(), scene.Ids(expected));
    // Reading also brings the results into step with the subjects, one for each, down to none for
    // an empty list.
    QCOMPARE(point->GetResults().size(), expected.size());
}

void TestSelectableJson::extremeVariable_data()
{
    // The expected text is a key of the form "Mach@1", name and location, into the ids of the
    // test. Rows that expect no variable are compared with -1.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("expected");

    // "Mach" exists at locations 2 and 1 (in that order of creation),
    // "Density" at 0; the point starts with "Density".
    QTest::newRow("absent: none") << QByteArray("{}") << QString();
    QTest::newRow("empty: none") << QByteArray(R"({"extremeVariable":""})") << QString();
    // A name that matches nothing clears the variable just as a missing key does; the earlier
    // "Density" is not kept.
    QTest::newRow("unknown: none") << QByteArray(R"({"extremeVariable":"Swirl"})") << QString();
    // Location 1 is chosen over 2 although it was created later, so neither creation order nor the
    // first match found decides.
    QTest::newRow("lowest location first") << QByteArray(R"({"extremeVariable":"Mach"})") << QString("Mach@1");
    QTest::newRow("not a string: none") << QByteArray(R"({"extremeVariable":4})") << QString();
}

void TestSelectableJson::extremeVariable()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    SSelectableJsonScene scene;
    // The elements of a braced list are evaluated from left to right, so "Mach" at location 2
    // really is created before the one at 1. Reordering the entries would take the point out of
    // the "lowest location first" row.
    const QMap<QString, qint64> ids{{"Mach@2", scene.AddVariable("Mach", 2)},
                                    {"Mach@1", scene.AddVariable("Mach", 1)},
                                    {"Density", scene.AddVariable("Density", 0)}};
    auto point = MakeExtremePoint(scene);
    point->SetExtremeVariable(ids["Density"]);
    QVERIFY(point->FromJson(Parse(record.constData()), 1.7));
    QCOMPARE(point->GetExtremeVariable(), expected.isEmpty() ? qint64(-1) : ids[expected]);
}

void TestSelectableJson::extremeWrongTypes()
{
    SSelectableJsonScene scene;
    auto point = MakeExtremePoint(scene);
    // None of the three starting values may equal what a careless conversion would give, so that
    // keeping and resetting can be told apart.
    point->SetPointSize(4.0);
    point->SetShowMin(false);
    point->SetExtremeOperator(2);
    QVERIFY(point->FromJson(Parse(R"({"pointSize":"big","showMin":1,"extremeOperator":"x",)"
                                  R"("minPointColor":[1,0,0],"maxPointColor":[0,0,1,1]})"),
                            1.7));
    // Each key has its own fallback: a mistyped size or flag keeps the earlier value, but a
    // mistyped operator goes to 0 and not back to 2. The number 1 does not count as true.
    QCOMPARE(point->GetPointSize(), 4.0);
    QVERIFY(!point->IsShowMin());
    QCOMPARE(point->GetExtremeOperator(), 0);
    // Fewer than four elements give an invalid colour.
    QVERIFY(!point->GetMinPointColor().isValid());
    // Components are fractions from 0 to 1 in the order red, green, blue, alpha, so [0,0,1,1] is
    // opaque blue.
    QCOMPARE(point->GetMaxPointColor(), QColor(Qt::blue));
}

// ---------------------------------------------------------------- streamlines

void TestSelectableJson::streamlineRoundTrip()
{
    SSelectableJsonScene scene;
    auto source = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    // One seed with a zone and a cell and one without, since the record keeps these in lists
    // beside the positions.
    source->AddSeedInZone(DVector3D(1, 2, 3), 1, IVector3D(4, 5, 6));
    source->AddSeed(DVector3D(7, 8, 9));
    source->SetShowSeeds(false);
    source->SetSeedSphereScale(2.5);
    source->SetAnimSphereScale(0.5);
    source->GetStreamlineDrawable()->SetLineThickness(4.0);
    const QJsonObject record = QJsonDocument::fromJson(QJsonDocument(source->ToJson()).toJson()).object();
    // The list has one entry per seed, in seed order, with -1 for a seed that has no zone.
    QCOMPARE(record.value("seedZoneIds").toArray(), (QJsonArray{1, -1}));

    auto target = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    QVERIFY(target->FromJson(record, 1.7));
    QCOMPARE(target->GetSeeds(), source->GetSeeds());
    // Seed ids are asked of the target by position and not taken over from the source.
    QCOMPARE(target->GetSeedZoneId(target->GetSeedId(0)), qint64(1));
    QCOMPARE(target->GetSeedIJK(target->GetSeedId(0)), IVector3D(4, 5, 6));
    QCOMPARE(target->GetSeedZoneId(target->GetSeedId(1)), qint64(-1));
    QVERIFY(!target->IsShowSeeds());
    QCOMPARE(target->GetSeedSphereScale(), 2.5);
    QCOMPARE(target->GetAnimSphereScale(), 0.5);
    QCOMPARE(target->GetStreamlineDrawable()->GetLineThickness(), 4.0);
}

void TestSelectableJson::streamlineSeedLocations_data()
{
    // Each row holds bare JSON members without the outer braces; the test adds those along with
    // three seed positions. The last column is the cell expected for the seed at position 1.
    QTest::addColumn<QByteArray>("locations");
    QTest::addColumn<QVector<qint64>>("zones");
    QTest::addColumn<IVector3D>("secondCell");

    const IVector3D none(-1, -1, -1);
    // The third seed has a cell but no zone id, and its zone reads -1.
    QTest::newRow("two zone ids for three seeds")
        << QByteArray(R"("seedZoneIds":[1,2],"seedIJKs":[[1,1,1],[2,2,2],[3,3,3]])") << QVector<qint64>{1, 2, -1}
        << IVector3D(2, 2, 2);
    // Zone and cell are applied together or not at all: with four numbers in its cell, the middle
    // seed does not get its valid zone id 2 either.
    QTest::newRow("four numbers leave the seed")
        << QByteArray(R"("seedZoneIds":[1,2,1],"seedIJKs":[[1,1,1],[2,2,2,2],[3,3,3]])")
        << QVector<qint64>{1, -1, 1} << none;
    // Within a list of the right length, text and null read as -1 and fractions lose their
    // decimals: 2.9 gives zone 2 and 7.5 gives 7.
    QTest::newRow("mistyped elements read -1")
        << QByteArray(R"("seedZoneIds":["a",2.9],"seedIJKs":[[1,1,1],["x",7.5,null]])")
        << QVector<qint64>{-1, 2, -1} << IVector3D(-1, 7, -1);
    QTest::newRow("not arrays") << QByteArray(R"("seedZoneIds":3,"seedIJKs":{})") << QVector<qint64>{-1, -1, -1}
                                << none;
}

void TestSelectableJson::streamlineSeedLocations()
{
    QFETCH(QByteArray, locations);
    QFETCH(QVector<qint64>, zones);
    QFETCH(IVector3D, secondCell);
    SSelectableJsonScene scene;
    auto streamline = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    // The seeds themselves come from the xyzList of the seed drawable; the two location lists only
    // add to them by position.
    const QByteArray text =
        R"({"seedDrawable":{"xyzList":[[0,0,0],[1,0,0],[2,0,0]]},)" + locations + "}";
    QVERIFY(streamline->FromJson(Parse(text.constData()), 1.7));
    QCOMPARE(streamline->GetSeedCount(), 3);
    QVector<qint64> read;
    for (int n = 0; n < 3; ++n)
        read.append(streamline->GetSeedZoneId(streamline->GetSeedId(n)));
    QCOMPARE(read, zones);
    QCOMPARE(streamline->GetSeedIJK(streamline->GetSeedId(1)), secondCell);
}

void TestSelectableJson::streamlineSeedsReplaced()
{
    SSelectableJsonScene scene;
    auto source = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    const QVector<DVector3D> recorded{DVector3D(1, 0, 0), DVector3D(2, 0, 0)};
    source->AddSeeds(recorded);
    const QJsonObject record = source->ToJson();

    auto streamline = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    // This seed is not in the record and must be gone after reading.
    streamline->AddSeed(DVector3D(9, 9, 9));
    // A single line without points is enough to make the list of lines non-empty, so that its
    // clearing can be seen below.
    streamline->GetStreamlineDrawable()->SetLines({QVector<SLinePoint>{}});
    // The second reading is the real test: seeds that were appended would number four by then.
    for (int n = 0; n < 2; ++n) {
        QVERIFY(streamline->FromJson(record, 1.7));
        QCOMPARE(streamline->GetSeeds(), recorded);
    }
    QVERIFY(streamline->GetStreamlineDrawable()->GetLines().isEmpty());
    // Without a seed drawable the seeds stay as they are.
    streamline->SetSeedLocation(streamline->GetSeedId(0), 2, IVector3D(1, 2, 3));
    QVERIFY(streamline->FromJson(Parse(R"({"seedSphereScale":3})"), 1.7));
    QCOMPARE(streamline->GetSeeds(), recorded);
    // The zone given just before survives too, so a record without a seed drawable leaves the
    // locations alone as well as the positions.
    QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(0)), qint64(2));
    QCOMPARE(streamline->GetSeedSphereScale(), 3.0);
}

void TestSelectableJson::streamlineIntegrationSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("maxSteps");
    QTest::addColumn<qint64>("stepsPerCell");

    // The reading streamline starts from direction 1, 300 steps, 7 per cell.
    QTest::newRow("all three") << QByteArray(R"("integratorDirection":2,"maxSteps":40,"stepsPerCell":3)") << 2
                               << qint64(40) << qint64(3);
    QTest::newRow("older file without them") << QByteArray(R"("showSeeds":true)") << 1 << qint64(300) << qint64(7);
    // Direction 0 is a valid value and not taken for a missing one. Each of the three settings is
    // read by itself, so the other two stay.
    QTest::newRow("direction only") << QByteArray(R"("integratorDirection":0)") << 0 << qint64(300) << qint64(7);
    // Direction 3, zero steps and a negative count are each ignored in favour of the earlier
    // value; they are not clamped to the nearest allowed one.
    QTest::newRow("values no dock sets") << QByteArray(R"("integratorDirection":3,"maxSteps":0,"stepsPerCell":-2)")
                                         << 1 << qint64(300) << qint64(7);
    // The step count 12.5 is rejected and not cut to 12, unlike the fractions in seed zone ids and
    // cells.
    QTest::newRow("mistyped and fractional")
        << QByteArray(R"("integratorDirection":"2","maxSteps":12.5,"stepsPerCell":null)") << 1 << qint64(300)
        << qint64(7);
}

void TestSelectableJson::streamlineIntegrationSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, direction);
    QFETCH(qint64, maxSteps);
    QFETCH(qint64, stepsPerCell);
    SSelectableJsonScene scene;
    auto streamline = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    // These are the values the rows fall back to, so a change here has to be followed in the
    // expected columns.
    streamline->SetIntegratorDirection(1);
    streamline->SetMaxSteps(300);
    streamline->SetStepsPerCell(7);
    const QByteArray text = QByteArray("{") + settings + QByteArray("}");
    QVERIFY(streamline->FromJson(Parse(text.constData()), 1.7));
    QCOMPARE(streamline->GetIntegratorDirection(), direction);
    QCOMPARE(streamline->GetMaxSteps(), maxSteps);
    QCOMPARE(streamline->GetStepsPerCell(), stepsPerCell);

    // What a streamline writes, another reads back.
    auto copy = MakeStreamlineSelectable(kSelectableJsonMask, scene.simulationId, kSelectableJsonViewer, false);
    // Going through text checks that the settings survive as JSON numbers. The copy gets no setter
    // calls, so it has to take the values from the record.
    const QJsonObject written = QJsonDocument::fromJson(QJsonDocument(streamline->ToJson()).toJson()).object();
    QVERIFY(copy->FromJson(written, 1.7));
    QCOMPARE(copy->GetIntegratorDirection(), direction);
    QCOMPARE(copy->GetMaxSteps(), maxSteps);
    QCOMPARE(copy->GetStepsPerCell(), stepsPerCell);
}

// Supplies main() with an application object. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSelectableJson)
#include "tst_selectablejson.moc"
