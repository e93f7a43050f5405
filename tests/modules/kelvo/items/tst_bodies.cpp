// Bodies and formations: their blocks of the Kelvo input file against lines
// laid by hand, the running numbers they share with automatic bodies, the
// stages of a formation and the settings copy and bytes of both kinds.

#include "../kelvofixture.h"

#include "../model/solverlinesfixture.h"

#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/zone.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The one viewer the simulation is shown in for these tests; init hands it to CShown.
const qint64 kBodiesViewer = 95;
const QString kBodiesUnset = QStringLiteral("999999");

// Runs a writer against a stream over a local string and returns what it wrote. The writer's own
// verdict goes to result, which is overwritten on each call and must not be null, so the text can
// be examined even when the writer reports failure.
QString ContainerText(const std::function<bool(QTextStream &)> &write, bool *result)
{
    QString text;
    QTextStream out(&text);
    *result = write(out);
    out.flush();
    return text;
}

// Spaces in hex only group the digits by field and are dropped before decoding: "00 01 00000002"
// gives six bytes.
QByteArray HexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}
} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a test starts with
// a new simulation and numbering from 1001. Slots ending in _data fill the rows for the slot of
// the same name.
class TestBodies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void containers();
    void bodyBlock_data();
    void bodyBlock();
    void bodyBlockWordFollowsCrops();
    void runningNumbersAreShared();
    void bodyWithoutSimulation();
    void controlCharactersInBanner();

    void formationBlock_data();
    void formationBlock();
    void formationWritesItsBodies();
    void failingBodyStillClosesFormation_data();
    void failingBodyStillClosesFormation();

    void stages();
    void settingsCopy();
    void settingsCopyRefusesOtherKind();
    void settingsBytes_data();
    void settingsBytes();

private:
    // Creates an item of the kind in m_simulation and names it. Null when the item is not a T, so
    // callers check it with QVERIFY before use.
    template <class T>
    T *Make(qint64 kind, const QString &name);
    CZone *MakeZone(const QString &name);
    // Text of the item's input section. Zone ids in excluded are left out by the writer, and
    // result receives what WriteInputSection returned.
    QString Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded = {});

    // Declared before m_shown, so that even without cleanup the environment is destroyed after it.
    std::unique_ptr<CEnvironment> m_environment;
    // Set anew by init. The tests never delete it; cleanup only clears the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestBodies::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kBodiesViewer});
    // Fixes the numbers the expected texts rely on. Body banners count up from 1001; zones get a
    // range of their own, so writing a zone's own number cannot shift a body's.
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kZoneKind, 3001));
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kBodyKind, 1001));
}

void TestBodies::cleanup()
{
    // Taken down in the reverse order of init: the shown simulation goes first, while the
    // environment it was set up in still exists.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

template <class T>
T *TestBodies::Make(qint64 kind, const QString &name)
{
    const qint64 id = m_simulation->CreateItem(kind, -1, false, -1, -1, 0);
    // The cast picks the concrete type. A kind that does not match T ends as null here instead of
    // as a wrongly typed pointer.
    auto *item = dynamic_cast<T *>(m_simulation->GetItem(id, -1));
    if (item)
        item->SetNamePart(name, 0);
    return item;
}

// A zone of 41 x 21 x 11 points whose grid is known by path only: "Wing" gives "/data/Wing.x", and
// no such file is created here. Crops set on it have to fit these dimensions.
CZone *TestBodies::MakeZone(const QString &name)
{
    auto *zone = Make<CZone>(CKelvoItem::kZoneKind, name);
    if (zone) {
        zone->SetDimensions(IVector3D(41, 21, 11));
        zone->SetGridAbsoluteFileName(QStringLiteral("/data/%1.x").arg(name));
    }
    return zone;
}

QString TestBodies::Write(CKelvoItem *item, bool *result, const QVector<qint64> &excluded)
{
    // The lambda holds item and excluded by reference, which is fine because ContainerText calls
    // it before returning.
    return ContainerText([&](QTextStream &out) { return item->WriteInputSection(out, excluded); }, result);
}

// ------------------------------------------------------------ bodies

void TestBodies::containers()
{
    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    QVERIFY(formation && body);
    // The casts give both pointers one type; the braced list could not be deduced from a
    // CFormation and a CBody pointer.
    for (CKelvoItem *item : {static_cast<CKelvoItem *>(formation), static_cast<CKelvoItem *>(body)}) {
        QVERIFY(item->IsContainer());
        QCOMPARE(item->GetDescription(), QStringLiteral("0 Item(s)"));
    }
    QCOMPARE(body->GetSelectableType(), qint64(256));
    QCOMPARE(formation->GetSelectableType(), qint64(512));

    // Adding a child has to show on both sides: the formation's count goes from 0 to 1 and the
    // body's parent becomes the formation. Removing it brings the count back to 0.
    formation->AddChild(body->GetItemId(), false);
    QCOMPARE(formation->GetDescription(), QStringLiteral("1 Item(s)"));
    QCOMPARE(body->GetParentId(), formation->GetItemId());
    formation->RemoveChild(body->GetItemId());
    QCOMPARE(formation->GetDescription(), QStringLiteral("0 Item(s)"));
}

void TestBodies::bodyBlock_data()
{
    QTest::addColumn<bool>("multiblock");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("cutZones");
    QTest::addColumn<QString>("expected");

    // The blank after "external" is written even when no "multiblock" follows, so the line of a
    // single-block body ends in a space.
    QTest::newRow("defaults") << false << true << true << "# Body: B (1001)\n-body new B external \n";
    QTest::newRow("internal multiblock") << true << false << true
                                         << "# Body: B (1001)\n-body new B internal multiblock\n";
    // Cutting holes is the default and writes nothing; only switching it off adds a chimera line
    // after the body line.
    QTest::newRow("holes not cut") << false << true << false
                                   << "# Body: B (1001)\n-body new B external \n-chimera do.not.cut.holes.in all\n";
}

void TestBodies::bodyBlock()
{
    QFETCH(bool, multiblock);
    QFETCH(bool, external);
    QFETCH(bool, cutZones);
    QFETCH(QString, expected);

    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    QVERIFY(body);
    body->SetMultiblock(multiblock);
    body->SetExternal(external);
    body->SetCutsZones(cutZones);
    // Starts false, so the check below passes only if the write reported success.
    bool result = false;
    QCOMPARE(Write(body, &result), expected);
    QVERIFY(result);
}

// The word "multiblock" also depends on what the body is about to write. SetMultiblock is not
// called here, yet a zone cropped into three parts brings the word, and excluding that zone takes
// it away again.
void TestBodies::bodyBlockWordFollowsCrops()
{
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    CZone *zone = MakeZone(QStringLiteral("Wing"));
    QVERIFY(body && zone);
    body->AddChild(zone->GetItemId(), false);
    // Three crops that split i into 1-15, 15-29 and 29-41, neighbours sharing a plane, each over
    // the full 21 x 11 in j and k. Each crop becomes a zone line of its own, hence the count of 3
    // below.
    QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(15, 1, 1), IVector3D(29, 1, 1)},
                           {IVector3D(15, 21, 11), IVector3D(29, 21, 11), IVector3D(41, 21, 11)}, {-1, -1, -1}));

    bool result = false;
    QString text = Write(body, &result);
    QVERIFY2(text.startsWith(QLatin1String("# Body: B (1001)\n-body new B external multiblock\n")), qPrintable(text));
    QCOMPARE(text.count(QLatin1String("-zone newp3d")), 3);

    // The same body written again is 1002, not 1001: the number is drawn anew for each banner
    // written and does not belong to the body.
    text = Write(body, &result, {zone->GetItemId()});
    QCOMPARE(text, QStringLiteral("# Body: B (1002)\n-body new B external \n"));
    QVERIFY(result);
}

// A zone outside any body is written with an automatic body, which draws from the same counter.
// Writing body, loose zone, body therefore gives 1001, 1002, 1003; separate counters would give B2
// the number 1002.
void TestBodies::runningNumbersAreShared()
{
    auto *first = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B1"));
    CZone *loose = MakeZone(QStringLiteral("Loose"));
    auto *second = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B2"));
    QVERIFY(first && loose && second);

    bool result = false;
    QString text = Write(first, &result);
    QVERIFY(result);
    text += Write(loose, &result);
    QVERIFY(result);
    text += Write(second, &result);
    QVERIFY(result);
    QVERIFY2(text.contains(QLatin1String("# Body: B1 (1001)\n")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("# AutoBody: Loose (1002)\n")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("# Body: B2 (1003)\n")), qPrintable(text));
}

void TestBodies::bodyWithoutSimulation()
{
    // Made directly and not through the simulation, so it belongs to none. The write has to fail
    // without leaving a partial block.
    CBody body;
    body.SetNamePart(QStringLiteral("B"), 0);
    bool result = true;
    QCOMPARE(Write(&body, &result), QString());
    QVERIFY(!result);
}

// A line break in a name must not start a new command in the input file. The banner shows it as
// "?" and keeps the rest, while in the body name the line break and hyphen leave a single "_" and
// the spaces vanish: "B_bodynewX".
void TestBodies::controlCharactersInBanner()
{
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B\n-body new X"));
    QVERIFY(body);
    bool result = false;
    const QString text = Write(body, &result);
    QVERIFY2(text.startsWith(QLatin1String("# Body: B?-body new X (1001)\n-body new B_bodynewX external \n")),
             qPrintable(text));
    // Exactly two lines, the banner and the body line, so the name has added none.
    QCOMPARE(text.count(QLatin1Char('\n')), 2);
}

// ------------------------------------------------------------ formations

void TestBodies::formationBlock_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<QVector<double>>("length");
    QTest::addColumn<QVector<double>>("point");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("stages");
    QTest::addColumn<QString>("expected");

    // 999999 stands for a value that was not set, in each component on its own.
    const QVector<double> unset = {999999.0, 999999.0, 999999.0};
    QTest::newRow("name only") << 999999.0 << unset << unset << false << 0 << "-formation new F\n-formation clear\n";
    QTest::newRow("area") << 12.5 << unset << unset << false << 0
                          << "-formation new F\n-formation refarea 12.5\n-formation clear\n";
    // One set component is enough for the line; the others are written as 999999 to keep three
    // numbers.
    QTest::newRow("length x only") << 999999.0 << QVector<double>{2.0, 999999.0, 999999.0} << unset << false << 0
                                   << "-formation new F\n-formation reflen 2 999999 999999\n-formation clear\n";
    // Numbers are written with up to ten significant digits: 1234567.891234 becomes 1234567.891,
    // seven digits before the point and three after, and 1/3 becomes 0.3333333333.
    QTest::newRow("ten digits") << 1.0 / 3.0 << QVector<double>{1234567.891234, 0.5, 1e-12} << unset << false << 0
                                << "-formation new F\n-formation refarea 0.3333333333\n"
                                   "-formation reflen 1234567.891 0.5 1e-12\n-formation clear\n";
    // The inside flag moves only the vertex line. Inside, it stands before the refpoint line that
    // names it; in the next row it comes after the formation has been cleared.
    QTest::newRow("point inside") << 999999.0 << unset << QVector<double>{1.0, 2.0, 3.0} << true << 0
                                  << "-formation new F\n-vertex F.vertex 1 2 3\n-formation refpoint F.vertex\n"
                                     "-formation clear\n";
    QTest::newRow("point outside") << 999999.0 << unset << QVector<double>{1.0, 2.0, 3.0} << false << 0
                                   << "-formation new F\n-formation refpoint F.vertex\n-formation clear\n"
                                      "-vertex F.vertex 1 2 3\n";
    // Here x alone is unset and the whole point is dropped, vertex and refpoint line both,
    // although y and z hold values.
    QTest::newRow("point x unset") << 999999.0 << unset << QVector<double>{999999.0, 2.0, 3.0} << true << 0
                                   << "-formation new F\n-formation clear\n";
    // "-dof" opens the list once, however many stages follow, and a stage whose span was never set
    // still writes its line with 999999 at both ends.
    QTest::newRow("two stages without spans")
        << 999999.0 << unset << unset << false << 2
        << "-formation new F\n-dof\nspan start 999999 end 999999\nspan start 999999 end 999999\n-formation clear\n";
    // Fixes the order of the parts: area, length, vertex, point, stages, then the closing line.
    QTest::newRow("everything") << 4.0 << QVector<double>{1.0, 2.0, 3.0} << QVector<double>{-1.5, 0.0, 7.0} << true
                                << 1
                                << "-formation new F\n-formation refarea 4\n-formation reflen 1 2 3\n"
                                   "-vertex F.vertex -1.5 0 7\n-formation refpoint F.vertex\n-dof\n"
                                   "span start 999999 end 999999\n-formation clear\n";
}

void TestBodies::formationBlock()
{
    QFETCH(double, area);
    QFETCH(QVector<double>, length);
    QFETCH(QVector<double>, point);
    QFETCH(bool, inside);
    QFETCH(int, stages);
    QFETCH(QString, expected);

    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    QVERIFY(formation);
    // Rows without a value pass 999999 through the setters as well, so setting it explicitly must
    // read the same as unset.
    formation->SetRefArea(area);
    formation->SetRefLength(DVector3D(length.at(0), length.at(1), length.at(2)));
    formation->SetRefPoint(DVector3D(point.at(0), point.at(1), point.at(2)));
    formation->SetRefPointInside(inside);
    for (int n = 0; n < stages; ++n)
        formation->AddStage();
    bool result = false;
    QCOMPARE(Write(formation, &result), expected);
    QVERIFY(result);
}

void TestBodies::formationWritesItsBodies()
{
    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    // B2 is created before B1 and so has the lower id, but is added to the formation after it.
    // Only sorting by id puts B2 first; the order of adding would give B1.
    auto *second = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B2"));
    auto *first = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B1"));
    QVERIFY(formation && first && second);
    formation->AddChild(first->GetItemId(), false);
    formation->AddChild(second->GetItemId(), false);
    // AddStage returns the stage's id, which SetStageSpan needs. In the output the stages come
    // before the bodies.
    const qint64 stage = formation->AddStage();
    formation->SetStageSpan(stage, -10.0, 25.5);

    bool result = false;
    // Bodies in ascending id, each block followed by a blank line.
    QCOMPARE(Write(formation, &result),
             QStringLiteral("-formation new F\n-dof\nspan start -10 end 25.5\n"
                            "# Body: B2 (1001)\n-body new B2 external \n\n"
                            "# Body: B1 (1002)\n-body new B1 external \n\n"
                            "-formation clear\n"));
    QVERIFY(result);
}

void TestBodies::failingBodyStillClosesFormation_data()
{
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("tail");

    // The tail is what must follow the failed body: the closing line, and for a point outside also
    // its vertex, since the refpoint line written earlier refers to it.
    QTest::newRow("point inside") << true << "-formation clear\n";
    QTest::newRow("point outside") << false << "-formation clear\n-vertex F.vertex 1 2 3\n";
}

// The failure starts in the zone and passes through the body to the formation, which must return
// false but still finish its block. Otherwise whatever is written next would land inside an open
// formation.
void TestBodies::failingBodyStillClosesFormation()
{
    QFETCH(bool, inside);
    QFETCH(QString, tail);

    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    CZone *zone = MakeZone(QStringLiteral("Z"));
    QVERIFY(formation && body && zone);
    formation->AddChild(body->GetItemId(), false);
    body->AddChild(zone->GetItemId(), false);
    // A grid path that would break the line stops the zone.
    zone->SetGridAbsoluteFileName(QStringLiteral("/data/a\n-zone x"));
    formation->SetRefPoint(DVector3D(1.0, 2.0, 3.0));
    formation->SetRefPointInside(inside);

    // Starts true, so the false checked below has to come from the write.
    bool result = true;
    const QString text = Write(formation, &result);
    QVERIFY(!result);
    // The tail follows the body line directly: the stopped zone leaves no line of its own, and the
    // blank line that follows a complete body is missing too.
    QVERIFY2(text.endsWith(QLatin1String("-body new B external \n") + tail), qPrintable(text));
}

// ------------------------------------------------------------ stages and settings

void TestBodies::stages()
{
    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    QVERIFY(formation);
    // Ids count from 1 and are never closed up: after 2 and 3 are removed, 1 and 4 keep theirs.
    QCOMPARE(formation->AddStage(), qint64(1));
    QCOMPARE(formation->AddStage(), qint64(2));
    QCOMPARE(formation->AddStage(), qint64(3));
    QCOMPARE(formation->AddStage(), qint64(4));
    formation->RemoveStage(2);
    formation->RemoveStage(3);
    QCOMPARE(formation->GetStageIds(), (QVector<qint64>{1, 4}));

    const QByteArray before = formation->Save();
    // There is no stage 7. Removing it must leave the saved bytes exactly as they were.
    formation->RemoveStage(7);
    QCOMPARE(formation->Save(), before);

    // The next id follows the highest given, 4, and does not fill the gap at 2. Stages 1, 4 and 5
    // make the count 3.
    QCOMPARE(formation->AddStage(), qint64(5));
    QCOMPARE(formation->GetStageCount(), qint64(3));

    // The newest removed: its id is not given again, also once the bytes
    // are loaded back.
    formation->RemoveStage(5);
    QCOMPARE(formation->AddStage(), qint64(6));
    formation->RemoveStage(6);
    // Stage 6 is gone before saving, so the stages left could only suggest 2 or 5 as the next id.
    // Getting 7 shows that the saved bytes carry the last id given.
    QVERIFY(formation->Load(formation->Save(), 1.0));
    QCOMPARE(formation->AddStage(), qint64(7));
}

void TestBodies::settingsCopy()
{
    auto *from = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("From"));
    auto *to = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("To"));
    QVERIFY(from && to);
    from->SetRefArea(3.0);
    from->SetRefPoint(DVector3D(1.0, 2.0, 3.0));
    from->SetRefPointInside(true);
    from->SetPosition(QStringLiteral("left"));
    from->AddStage();
    // Set only on the target while the source keeps the default, to show that the copy replaces
    // the target's settings and does not merge into them.
    to->SetRefLength(DVector3D(5.0, 5.0, 5.0));

    QVERIFY(to->LoadExtraData(from));
    QCOMPARE(to->GetNamePart(0), QStringLiteral("From"));
    QCOMPARE(to->GetRefArea(), 3.0);
    QCOMPARE(to->GetRefPoint(), DVector3D(1.0, 2.0, 3.0));
    QVERIFY(to->IsRefPointInside());
    // A value equal to the default removes the key.
    const DVector3D absent(-1.0, -1.0, -1.0);
    // Reading with a default no length would have tells a missing key from a stored 999999:
    // getting (-1, -1, -1) back means the key is gone.
    QCOMPARE(to->GetDVector3D(QStringLiteral("1D.RefLength"), absent), absent);
    QCOMPARE(to->GetRefLength(), DVector3D(999999.0, 999999.0, 999999.0));
    // Neither the position nor the stages travel.
    QCOMPARE(to->GetPosition(), QString());
    QCOMPARE(to->GetStageCount(), qint64(0));
    QCOMPARE(to->SaveExtraData(), from->SaveExtraData());

    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("Body"));
    auto *source = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("Source"));
    QVERIFY(body && source);
    source->SetMultiblock(true);
    source->SetExternal(false);
    source->SetCutsZones(false);
    // The same as the source for now; it leaves a stored false that the second copy has to remove.
    body->SetExternal(false);
    QVERIFY(body->LoadExtraData(source));
    QVERIFY(body->IsMultiblock());
    QVERIFY(!body->IsExternal());
    // The source does not cut zones, yet the body still does: this flag is not part of the copied
    // settings, which for a body are multiblock, external and the name.
    QVERIFY(body->CutsZones());
    QCOMPARE(body->GetNamePart(0), QStringLiteral("Source"));

    source->SetExternal(true);
    QVERIFY(body->LoadExtraData(source));
    QVERIFY(body->IsExternal());
    // IsExternal answers true while a read with default false answers false, so no key is stored.
    // True is the default, and copying it removed the earlier false.
    QVERIFY(!body->GetBool(QStringLiteral("1D.External"), false));
}

// A refused copy must change nothing. Both items first get a value other than the default, so a
// partial overwrite or a reset would show in the saved bytes.
void TestBodies::settingsCopyRefusesOtherKind()
{
    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    QVERIFY(formation && body);
    formation->SetRefArea(3.0);
    body->SetMultiblock(true);
    const QByteArray bodyBefore = body->Save();
    const QByteArray formationBefore = formation->Save();

    QVERIFY(!body->LoadExtraData(formation));
    QVERIFY(!formation->LoadExtraData(body));
    QCOMPARE(body->Save(), bodyBefore);
    QCOMPARE(formation->Save(), formationBefore);
}

void TestBodies::settingsBytes_data()
{
    QTest::addColumn<bool>("formation");
    QTest::addColumn<QByteArray>("expected");

    // bool, bool, then the name as a byte count and UTF-16 big-endian.
    QTest::newRow("body at defaults") << false << HexBytes("00 01 00000002 0042");
    // Area 999999, lengths (2, 999999, 999999), point (1, 2, -3.5), inside.
    QTest::newRow("formation") << true
                               << HexBytes("412e847e00000000"
                                           "4000000000000000 412e847e00000000 412e847e00000000"
                                           "3ff0000000000000 4000000000000000 c00c000000000000"
                                           "01 00000002 0046");
}

// Compared as hex, so that a mismatch shows readable digits.
void TestBodies::settingsBytes()
{
    QFETCH(bool, formation);
    QFETCH(QByteArray, expected);

    if (formation) {
        auto *item = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
        QVERIFY(item);
        item->SetRefLength(DVector3D(2.0, 999999.0, 999999.0));
        item->SetRefPoint(DVector3D(1.0, 2.0, -3.5));
        item->SetRefPointInside(true);
        // Not part of the settings bytes; the expected bytes end with the name.
        item->SetPosition(QStringLiteral("ignored"));
        QCOMPARE(item->SaveExtraData().toHex(), expected.toHex());
    } else {
        auto *item = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
        QVERIFY(item);
        // Left out as well: the expected bytes hold two flags only, multiblock 00 and external 01.
        item->SetCutsZones(false);
        QCOMPARE(item->SaveExtraData().toHex(), expected.toHex());
    }
}

// The test class with its Q_OBJECT is declared in this source file, so the generated .moc has to
// be included after it.
QTEST_MAIN(TestBodies)
#include "tst_bodies.moc"
