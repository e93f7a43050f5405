// Simulation items: identity, names, references, the id-only hierarchy, the
// selectables that show an item, signatures and the item's bytes.

#include "core/prompt.h"
#include "documentdoubles.h"

#include <QtTest>

#include <limits>

using IdList = QVector<qint64>;
Q_DECLARE_METATYPE(IdList)

namespace
{
const qint64 kItemSim = 4;

// A simulation registered with the host under kSim, with items 1..n of kind 1.
struct SItemFixture
{
    // Declared before the simulation, so it is constructed first and destroyed last: the
    // simulation goes while the host still exists.
    CFakeHost host;
    CTestSimulation simulation;

    explicit SItemFixture(int itemCount = 0)
    {
        simulation.SetSimulationId(kItemSim);
        host.m_simulations.insert(kItemSim, &simulation);
        for (int i = 0; i < itemCount; ++i)
            simulation.CreateItem(1, 0, false, -1, -1, 0);
    }
    CProbeItem *Item(qint64 id) const { return simulation.Probe(id); }
};
} // namespace

// A slot ending in _data fills the rows for the slot of the same name; the other slots run once.
// Tests of identity and bytes use a bare CItem, while tests that must resolve one item id to
// another use SItemFixture, where the ids are 1, 2, 3 and so on in order of creation.
class TestItem : public QObject
{
    Q_OBJECT

private slots:
    void newItemHasInitialIdentity();
    void fullName_data();
    void fullName();
    void offsetItemIds_data();
    void offsetItemIds();
    void referenceMatching_data();
    void referenceMatching();
    void addChildRefusals_data();
    void addChildRefusals();
    void hierarchyStaysMutual();
    void removeChildOfAbsentIdChangesNothing();
    void setParentEdges();
    void childIdsFilterAndRecurse();
    void childCycleFromBytesEnds();
    void dependentsAreToldAndForgotten();
    void removeReferencesTo();
    void itemErrorGoesThroughPrompt_data();
    void itemErrorGoesThroughPrompt();
    void shapeSignatureOfContainer();
    void gridConvertFlipsFlaggedAxes();
    void keyDefaults();
    void selectablesFollowHierarchy();
    void deleteSelectablesAndDestructor();
    void applyToTreeRefreshesSubtree();
    void goldenBytesRoundTrip();
    void writerMatchesGoldenBytes();
    void saveLoadNewItem();
    void badBytesRejected_data();
    void badBytesRejected();
    void copyFromCopiesIdentity();
};

void TestItem::newItemHasInitialIdentity()
{
    CItem item;
    // -1 stands for "none" in ids and kinds, while the secondary key and the dimensions start at
    // zero. The name-part count starts at 1 although the name is empty.
    QCOMPARE(item.GetSimulationId(), qint64(-1));
    QCOMPARE(item.GetItemId(), qint64(-1));
    QCOMPARE(item.GetSecondaryKey(), qint64(0));
    QCOMPARE(item.GetKind(), qint64(-1));
    QCOMPARE(item.GetSubKind(), qint64(-1));
    QCOMPARE(item.GetSelectableType(), qint64(0));
    QCOMPARE(item.GetNamePartCount(), qint64(1));
    QCOMPARE(item.GetDimensions(), IVector3D(0, 0, 0));
    QCOMPARE(item.GetGridState(), qint64(-1));
    QCOMPARE(item.GetFullName(), QString());
    QCOMPARE(item.GetParentId(), qint64(-1));
    QVERIFY(item.GetChildIds(-1, false).isEmpty());
}

// The full name joins parts with " @ " up to the count, and stops at an empty part unless that
// part is the first. A count of zero still shows the first part.
void TestItem::fullName_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("stops at the empty part") << QStringList{"Wing", "", "Tip"} << qint64(3) << "Wing";
    QTest::newRow("two parts") << QStringList{"Wing", "Tip"} << qint64(2) << "Wing @ Tip";
    QTest::newRow("three parts") << QStringList{"Body", "Wing", "Tip"} << qint64(3) << "Body @ Wing @ Tip";
    QTest::newRow("count cuts the parts") << QStringList{"Wing", "Tip"} << qint64(1) << "Wing";
    QTest::newRow("count beyond the parts") << QStringList{"Wing", "Tip"} << qint64(5) << "Wing @ Tip";
    QTest::newRow("count zero") << QStringList{"Wing", "Tip"} << qint64(0) << "Wing";
    QTest::newRow("empty first part") << QStringList{"", "Tip"} << qint64(2) << " @ Tip";
    QTest::newRow("no parts") << QStringList() << qint64(2) << "";
}

void TestItem::fullName()
{
    QFETCH(QStringList, parts);
    QFETCH(qint64, count);
    QFETCH(QString, expected);

    CItem item;
    // Set from the last part down, so the list grows on the first call.
    for (int i = parts.size() - 1; i >= 0; --i)
        item.SetNamePart(parts.at(i), i);
    item.SetNamePartCount(count);
    QCOMPARE(item.GetFullName(), expected);
    QCOMPARE(item.GetNamePart(parts.size()), QString());
    QCOMPARE(item.GetNamePart(-1), QString());
}

void TestItem::offsetItemIds_data()
{
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<IdList>("children");
    QTest::addColumn<IdList>("dependents");
    QTest::addColumn<qint64>("expectedId");
    QTest::addColumn<qint64>("expectedParent");
    QTest::addColumn<IdList>("expectedChildren");
    QTest::addColumn<IdList>("expectedDependents");
    QTest::addColumn<bool>("shifted");

    const qint64 top = std::numeric_limits<qint64>::max();
    const qint64 bottom = std::numeric_limits<qint64>::min();
    // Item 3, its parent 1, children 4 and 5 and dependent 7 all move up by 10, to 13, 11, {14,
    // 15} and {17}.
    QTest::newRow("delta 10") << qint64(10) << qint64(1) << IdList{4, 5} << IdList{7} << qint64(13) << qint64(11)
                              << IdList{14, 15} << IdList{17} << true;
    QTest::newRow("delta 0 changes nothing") << qint64(0) << qint64(1) << IdList{4, 5} << IdList{7} << qint64(3)
                                             << qint64(1) << IdList{4, 5} << IdList{7} << true;
    // -1 marks a missing parent and is not an id, so it must not become 9.
    QTest::newRow("top level stays -1") << qint64(10) << qint64(-1) << IdList{4} << IdList() << qint64(13)
                                        << qint64(-1) << IdList{14} << IdList() << true;
    QTest::newRow("negative delta") << qint64(-2) << qint64(1) << IdList{4, 5} << IdList{6} << qint64(1)
                                    << qint64(-1) << IdList{2, 3} << IdList{4} << true;
    // Ids from loaded bytes may sit at the ends of the range: nothing shifts.
    QTest::newRow("a child id overflows") << qint64(10) << qint64(1) << IdList{4, top - 5} << IdList{7} << qint64(3)
                                          << qint64(1) << IdList{4, top - 5} << IdList{7} << false;
    // bottom + 3 - 10 lies below the range. Child 4 could be shifted by itself but must not be:
    // either every id moves or none does, and the call returns false.
    QTest::newRow("a dependent underflows") << qint64(-10) << qint64(1) << IdList{4} << IdList{bottom + 3}
                                            << qint64(3) << qint64(1) << IdList{4} << IdList{bottom + 3} << false;
    QTest::newRow("the parent overflows") << qint64(10) << top << IdList{4} << IdList() << qint64(3) << top
                                          << IdList{4} << IdList() << false;
    QTest::newRow("the item id overflows") << top << qint64(1) << IdList() << IdList() << qint64(3) << qint64(1)
                                           << IdList() << IdList() << false;
    // Delta top - 5 takes child 5 exactly to top, item 3 to top - 2 and dependent 2 to top - 3, so
    // the range check may not refuse the last valid id.
    QTest::newRow("up to the largest id") << top - 5 << qint64(-1) << IdList{5} << IdList{2} << top - 2 << qint64(-1)
                                          << IdList{top} << IdList{top - 3} << true;
}

void TestItem::offsetItemIds()
{
    QFETCH(qint64, delta);
    QFETCH(qint64, parent);
    QFETCH(IdList, children);
    QFETCH(IdList, dependents);

    CItem item;
    item.SetItemId(3);
    // With true the parent id is stored as given, without looking the item up; this bare item
    // belongs to no simulation.
    item.SetParent(parent, true);
    item.SetInt64List("#ChildIdList", children, IdList());
    item.SetInt64List("#DependedItemIdList", dependents, IdList());
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(item.OffsetItemIds(delta), "shifted");

    QTEST(item.GetItemId(), "expectedId");
    QTEST(item.GetParentId(), "expectedParent");
    QTEST(item.GetInt64List("#ChildIdList", IdList()), "expectedChildren");
    QTEST(item.GetDependedItemIds(), "expectedDependents");
}

void TestItem::referenceMatching_data()
{
    // The columns rename, rekind and cut change nothing at "", -2 and 0. For the kind, -1 would
    // not do as the mark, being the kind of a new item.
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("rename");
    QTest::addColumn<qint64>("rekind");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("matches");

    QTest::newRow("own reference") << qint64(0) << qint64(0) << "" << qint64(-2) << 0 << true;
    // The reference stores id 5 and the item becomes 25; 5 + 20 matches. With offset 0 or 19, as
    // in the next rows, the sum is 5 or 24 and must not.
    QTest::newRow("after a shift, with its offset") << qint64(20) << qint64(20) << "" << qint64(-2) << 0 << true;
    QTest::newRow("after a shift, without offset") << qint64(20) << qint64(0) << "" << qint64(-2) << 0 << false;
    QTest::newRow("wrong offset") << qint64(20) << qint64(19) << "" << qint64(-2) << 0 << false;
    QTest::newRow("renamed") << qint64(0) << qint64(0) << "Flap" << qint64(-2) << 0 << false;
    QTest::newRow("other kind") << qint64(0) << qint64(0) << "" << qint64(6) << 0 << false;
    QTest::newRow("cut in the name") << qint64(0) << qint64(0) << "" << qint64(-2) << 4 << false;
    QTest::newRow("cut in the id") << qint64(0) << qint64(0) << "" << qint64(-2) << 20 << false;
    const qint64 top = std::numeric_limits<qint64>::max();
    // 5 + top does not fit in 64 bits, so the match must be refused instead of comparing a wrapped
    // sum.
    QTest::newRow("stored id overflows with the offset") << qint64(0) << top << "" << qint64(-2) << 0 << false;
    QTest::newRow("shifted up to the largest id") << top - 5 << top - 5 << "" << qint64(-2) << 0 << true;
}

void TestItem::referenceMatching()
{
    QFETCH(qint64, shift);
    QFETCH(qint64, offset);
    QFETCH(QString, rename);
    QFETCH(qint64, rekind);
    QFETCH(int, cut);

    CItem item;
    item.SetItemId(5);
    item.SetKind(3);
    item.SetNamePart("Wing", 0);
    item.SetNamePart("Tip", 1);
    item.SetNamePartCount(2);
    // Taken before the changes below, so it describes item 5 of kind 3 with the parts "Wing" and
    // "Tip". A cut of 0 leaves it whole.
    QByteArray reference = item.GetReference();
    reference.chop(cut);

    item.OffsetItemIds(shift);
    if (!rename.isEmpty())
        item.SetNamePart(rename, 1);
    if (rekind != -2)
        item.SetKind(rekind);
    QTEST(item.MatchesReference(reference, offset), "matches");
}

void TestItem::addChildRefusals_data()
{
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<qint64>("child");

    // Fixture hierarchy: 1 > 2 > 3, and 4 alone.
    QTest::newRow("already a child") << qint64(1) << qint64(2);
    QTest::newRow("missing item") << qint64(1) << qint64(99);
    // Item 1 is already above 2 and 3, so this row and the next would close a cycle.
    QTest::newRow("own parent") << qint64(2) << qint64(1);
    QTest::newRow("own grandparent") << qint64(3) << qint64(1);
    QTest::newRow("itself") << qint64(4) << qint64(4);
}

void TestItem::addChildRefusals()
{
    QFETCH(qint64, parent);
    QFETCH(qint64, child);

    SItemFixture f(4);
    f.Item(1)->AddChild(2, false);
    f.Item(2)->AddChild(3, false);
    // The bytes of all four items are kept, so a refusal that changed only one end of the link
    // would also be seen.
    QMap<qint64, QByteArray> before;
    for (qint64 id = 1; id <= 4; ++id)
        before.insert(id, f.Item(id)->Save());

    f.Item(parent)->AddChild(child, false);
    for (qint64 id = 1; id <= 4; ++id)
        QCOMPARE(f.Item(id)->Save(), before.value(id));
}

void TestItem::hierarchyStaysMutual()
{
    SItemFixture f(5);
    CProbeItem *folder = f.Item(1);
    // For a container the description follows the number of children, as the checks below expect
    // after each change.
    folder->SetContainer(true);
    folder->AddChild(2, false);
    folder->AddChild(3, false);
    folder->AddChild(4, false);
    QCOMPARE(folder->GetChildIds(-1, false), IdList({2, 3, 4}));
    QCOMPARE(folder->GetDescription(), QString("3 Item(s)"));
    for (qint64 id : {2, 3, 4})
        QCOMPARE(f.Item(id)->GetParentId(), qint64(1));

    // Moving 3 under 5 takes it out of the folder.
    f.Item(3)->SetParent(5, false);
    // Both sides of the old link must change: 3 names its new parent, and the folder loses it from
    // the list and from the count in its description.
    QCOMPARE(f.Item(3)->GetParentId(), qint64(5));
    QCOMPARE(folder->GetChildIds(-1, false), IdList({2, 4}));
    QCOMPARE(folder->GetDescription(), QString("2 Item(s)"));

    folder->RemoveChild(2);
    QCOMPARE(f.Item(2)->GetParentId(), qint64(-1));
    QCOMPARE(folder->GetChildIds(-1, false), IdList({4}));

    f.Item(4)->RemoveFromParent();
    QCOMPARE(f.Item(4)->GetParentId(), qint64(-1));
    QVERIFY(folder->GetChildIds(-1, false).isEmpty());
    // An absent key returns the default given to the getter, so the odd value -7 tells a removed
    // list from an empty stored one.
    QCOMPARE(folder->GetInt64List("#ChildIdList", IdList{-7}), IdList({-7})); // key removed
    QCOMPARE(folder->GetDescription(), QString("0 Item(s)"));

    // RemoveAllChildren lets every child go; key-only just drops the list.
    folder->AddChild(2, false);
    folder->AddChild(4, false);
    folder->RemoveAllChildren(false);
    QCOMPARE(f.Item(2)->GetParentId(), qint64(-1));
    QCOMPARE(f.Item(4)->GetParentId(), qint64(-1));
    folder->AddChild(2, false);
    // Child 2 still names 1 as its parent afterwards, so this form leaves the link one-sided.
    folder->RemoveAllChildren(true);
    QVERIFY(folder->GetChildIds(-1, false).isEmpty());
    QCOMPARE(f.Item(2)->GetParentId(), qint64(1));
}

void TestItem::removeChildOfAbsentIdChangesNothing()
{
    SItemFixture f(3);
    f.Item(1)->SetContainer(true);
    f.Item(1)->AddChild(2, false);
    // A text set by hand: had RemoveChild rewritten the count for an id it does not hold, "1
    // Item(s)" would replace it and the bytes would differ.
    f.Item(1)->SetDescription("kept");
    const QByteArray before = f.Item(1)->Save();
    f.Item(1)->RemoveChild(3);
    QCOMPARE(f.Item(1)->Save(), before);
}

void TestItem::setParentEdges()
{
    SItemFixture f(2);
    f.Item(2)->SetParent(1, false);
    QCOMPARE(f.Item(2)->GetParentId(), qint64(1));
    const QByteArray before = f.Item(2)->Save();
    f.Item(2)->SetParent(1, false);
    QCOMPARE(f.Item(2)->Save(), before);

    // No item 99 exists, so the item ends up at top level, not under its old parent 1.
    f.Item(2)->SetParent(99, false);
    QCOMPARE(f.Item(2)->GetParentId(), qint64(-1));
    // -1 is stored as a value, not left absent.
    QCOMPARE(f.Item(2)->GetInt64("#ParentId", 42), qint64(-1));

    // The raw form stores 77 though no such item exists.
    f.Item(2)->SetParent(77, true);
    QCOMPARE(f.Item(2)->GetParentId(), qint64(77));
}

void TestItem::childIdsFilterAndRecurse()
{
    // 1 (kind 1) > 2 (kind 2) > 3 (kind 1); 1 > 4 (kind 2); 1 lists a missing 9.
    SItemFixture f;
    // Creation order gives the ids, the first argument the kind: kinds 1, 2, 1, 2 for items 1 to
    // 4.
    f.simulation.CreateItem(1, 0, false, -1, -1, 0);
    f.simulation.CreateItem(2, 0, false, -1, -1, 0);
    f.simulation.CreateItem(1, 0, false, -1, -1, 0);
    f.simulation.CreateItem(2, 0, false, -1, -1, 0);
    f.Item(1)->AddChild(2, false);
    f.Item(2)->AddChild(3, false);
    f.Item(1)->AddChild(4, false);
    // The list is written directly, because AddChild refuses an id without an item. Such a list
    // can come from loaded bytes.
    f.Item(1)->SetInt64List("#ChildIdList", IdList{2, 9, 4}, IdList());

    QCOMPARE(f.Item(1)->GetChildIds(-1, false), IdList({2, 4}));
    QCOMPARE(f.Item(1)->GetChildIds(2, false), IdList({2, 4}));
    QCOMPARE(f.Item(1)->GetChildIds(1, false), IdList());
    // When recursive, the list begins with the item itself and goes down before going on: 3, below
    // 2, comes before 4.
    QCOMPARE(f.Item(1)->GetChildIds(-1, true), IdList({1, 2, 3, 4}));
    // The kind filters the result, not the way down: 3 is found through 2, which has another kind.
    QCOMPARE(f.Item(1)->GetChildIds(1, true), IdList({1, 3}));
    QCOMPARE(f.Item(1)->GetChildIds(2, true), IdList({2, 4}));

    // Without its simulation an item knows only itself.
    CItem loose;
    loose.SetItemId(8);
    loose.SetInt64List("#ChildIdList", IdList{1}, IdList());
    // Child 1 cannot be resolved, so the recursive list has 8 alone and the direct list is empty.
    QCOMPARE(loose.GetChildIds(-1, true), IdList({8}));
    QCOMPARE(loose.GetChildIds(-1, false), IdList());
}

void TestItem::childCycleFromBytesEnds()
{
    // The lists are written raw, since AddChild refuses cycles: 1 > 2 > 3 > 1, and 3 also lists
    // itself. The walk must remember visited ids, or it would not end; each id appears once.
    SItemFixture f(3);
    f.Item(1)->SetInt64List("#ChildIdList", IdList{2}, IdList());
    f.Item(2)->SetInt64List("#ChildIdList", IdList{3}, IdList());
    f.Item(3)->SetInt64List("#ChildIdList", IdList{1, 3}, IdList());
    QCOMPARE(f.Item(1)->GetChildIds(-1, true), IdList({1, 2, 3}));
}

void TestItem::dependentsAreToldAndForgotten()
{
    SItemFixture f(3);
    f.Item(1)->AddDependedItem(2);
    f.Item(1)->AddDependedItem(2);
    f.Item(1)->AddDependedItem(9);
    f.Item(1)->AddDependedItem(3);
    // The second 2 is dropped, while 9 stays though no such item exists.
    QCOMPARE(f.Item(1)->GetDependedItemIds(), IdList({2, 9, 3}));

    // The missing 9 stands between 2 and 3, so 3 is told only if the walk passes over it.
    // 0x7fffffff, the largest qint32, must arrive unchanged.
    f.Item(1)->NotifyDependents(0x7fffffff);
    QCOMPARE(f.Item(2)->m_heard, (QList<QPair<qint64, qint32>>{{1, 0x7fffffff}}));
    QCOMPARE(f.Item(3)->m_heard, (QList<QPair<qint64, qint32>>{{1, 0x7fffffff}}));

    f.Item(1)->RemoveDependedItem(9);
    f.Item(1)->RemoveDependedItem(42);
    QCOMPARE(f.Item(1)->GetDependedItemIds(), IdList({2, 3}));
}

void TestItem::removeReferencesTo()
{
    SItemFixture f(3);
    f.Item(1)->AddChild(2, false);
    f.Item(1)->AddDependedItem(2);
    f.Item(2)->AddDependedItem(1);
    f.Item(3)->SetParent(2, false);

    // Item 1 refers to 2 twice, as child and as dependent, and 3 refers to it as parent; both must
    // forget it.
    f.Item(1)->RemoveReferencesTo(2);
    f.Item(3)->RemoveReferencesTo(2);
    QVERIFY(f.Item(1)->GetChildIds(-1, false).isEmpty());
    QVERIFY(f.Item(1)->GetDependedItemIds().isEmpty());
    QCOMPARE(f.Item(3)->GetParentId(), qint64(-1));
    // Only the item called is cleaned: 2 keeps its own entry for 1.
    QCOMPARE(f.Item(2)->GetDependedItemIds(), IdList({1}));
}

void TestItem::itemErrorGoesThroughPrompt_data()
{
    // The numbers 0 to 4 choose the call in the switch of the test below.
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("asked");

    QTest::newRow("AddChild") << 0 << false << true;
    QTest::newRow("SetParent") << 1 << false << true;
    QTest::newRow("RemoveFromParent") << 2 << false << true;
    QTest::newRow("RemoveChild") << 3 << false << true;
    QTest::newRow("SetParent raw asks nothing") << 4 << false << false;
    QTest::newRow("AddChild in batch mode") << 0 << true << false;
    QTest::newRow("RemoveChild in batch mode") << 3 << true << false;
}

void TestItem::itemErrorGoesThroughPrompt()
{
    QFETCH(int, operation);
    QFETCH(bool, batch);
    QFETCH(bool, asked);

    CScriptedPromptService script;
    // Install returns the service that was there before, so that it can be put back.
    IPromptService *previous = Prompt::Install(&script);
    CFakeHost host; // knows no simulation

    CItem item;
    item.SetSimulationId(kItemSim);
    item.SetItemId(1);
    // This list and the parent below are written raw, since the normal calls would already put a
    // message in the script.
    item.SetInt64List("#ChildIdList", IdList{2}, IdList());
    item.SetParent(5, true);
    if (batch)
        item.SetBool("IsBatchMode", true, false);
    // Taken after the batch flag is set, so the flag does not count as a change.
    const QByteArray before = item.Save();

    switch (operation) {
    case 0:
        item.AddChild(3, false);
        break;
    case 1:
        item.SetParent(6, false);
        break;
    case 2:
        item.RemoveFromParent();
        break;
    case 3:
        item.RemoveChild(2);
        break;
    case 4:
        item.SetParent(6, true);
        break;
    }
    // Put back before the checks: a failed QCOMPARE returns at once, and the local script would
    // stay installed after its end.
    Prompt::Install(previous);

    if (!asked) {
        QVERIFY(script.Transcript().isEmpty());
        return;
    }
    QCOMPARE(script.Transcript().size(), 1);
    QCOMPARE(script.Transcript().first().kind, QString("message"));
    QCOMPARE(script.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(script.Transcript().first().title, QString("Item Error"));
    QCOMPARE(script.Transcript().first().text, QString("Item is not inside any simulation"));
    // For RemoveChild only the message is checked, not the bytes.
    if (operation != 3)
        QCOMPARE(item.Save(), before);
}

void TestItem::shapeSignatureOfContainer()
{
    SItemFixture f(4);
    CProbeItem *folder = f.Item(1);
    QVERIFY(folder->GetShapeSignature().isEmpty()); // no children

    folder->AddChild(2, false);
    folder->AddChild(3, false);
    QVERIFY(folder->GetShapeSignature().isEmpty()); // children without signatures

    // Item 2 has the later signature, so the expected order a, b shows that signatures are sorted
    // and not taken in child order. The bytes are the count, then each signature as QDataStream
    // writes it.
    f.Item(2)->m_fixedSignature = "shape-b";
    f.Item(3)->m_fixedSignature = "shape-a";
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(2) << QByteArray("shape-a") << QByteArray("shape-b");
    }
    QCOMPARE(folder->GetShapeSignature(), expected);

    // Cached until the children change.
    f.Item(3)->m_fixedSignature = "shape-c";
    QCOMPARE(folder->GetShapeSignature(), expected);
    // Child 4 has no signature, so the count stays 2; its arrival drops the cached bytes, and
    // shape-c is seen at last.
    folder->AddChild(4, false);
    QByteArray renewed;
    {
        QDataStream out(&renewed, QIODevice::WriteOnly);
        out << qint32(2) << QByteArray("shape-b") << QByteArray("shape-c");
    }
    QCOMPARE(folder->GetShapeSignature(), renewed);

    // Signatures equal up to a zero byte keep the order they came in.
    f.Item(2)->m_fixedSignature = QByteArray("\0z", 2);
    // The length 2 is given because a plain literal would end at its leading zero byte. Child
    // order 2, 3 then decides, though "a" sorts before "z".
    f.Item(3)->m_fixedSignature = QByteArray("\0a", 2);
    // Changing m_fixedSignature does not touch the folder's cache, so without this the old bytes
    // would come back.
    folder->ClearCachedBytes();
    QByteArray zeroLed;
    {
        QDataStream out(&zeroLed, QIODevice::WriteOnly);
        out << qint32(2) << QByteArray("\0z", 2) << QByteArray("\0a", 2);
    }
    QCOMPARE(folder->GetShapeSignature(), zeroLed);
}

void TestItem::gridConvertFlipsFlaggedAxes()
{
    CProbeItem item;
    item.SetGridConvert(IVector3D(1, 0, 1), false);
    QVERIFY(item.m_flips.isEmpty());
    QCOMPARE(item.GetGridConvert(), IVector3D(1, 0, 1));
    // The flips follow the axes set in the new value, 1 and 2, and not those that changed from (1,
    // 0, 1), which are 0 and 1.
    item.SetGridConvert(IVector3D(0, 1, 1), true);
    QCOMPARE(item.m_flips, QList<int>({1, 2}));
    QCOMPARE(item.GetGridConvert(), IVector3D(0, 1, 1));
}

void TestItem::keyDefaults()
{
    CItem item;
    QCOMPARE(item.GetCellPointTolerance(), 0.0);
    item.SetCellPointTolerance(0.0);
    QCOMPARE(item.GetCellPointTolerance(), 0.0);
    // 999999 leaves no key behind: the default given to the next getter, -5, comes back.
    item.SetCellPointTolerance(999999.0);
    QCOMPARE(item.GetDouble("#CellPointTolerance", -5.0), -5.0);
    QCOMPARE(item.GetGridTransform(), DMatrix4x4());
    QCOMPARE(item.GetGridType(), qint64(0));
    item.SetGridType(2);
    QCOMPARE(item.GetGridType(), qint64(2));
    QVERIFY(!item.IsLinked());
    item.SetLinked(true);
    QVERIFY(item.IsLinked());
    item.SetSimulationClosing(true);
    QVERIFY(item.IsSimulationClosing());
}

void TestItem::selectablesFollowHierarchy()
{
    SItemFixture f(3);
    // With two viewers, each of the three items is to have two main selectables, six in all.
    f.host.m_viewers.insert(kItemSim, {20, 10});
    f.Item(1)->SetSelectableType(0x4);
    f.Item(1)->AddChild(2, false);
    f.simulation.BuildSelectables(-1, -1);

    for (qint64 viewer : {10, 20}) {
        ISelectable *parent = f.Item(1)->GetSelectable(viewer);
        ISelectable *child = f.Item(2)->GetSelectable(viewer);
        QVERIFY(parent && child);
        QCOMPARE(parent->GetViewerId(), viewer);
        QCOMPARE(parent->GetMask(), qint64(0x4));
        // The link is checked from both ends and per viewer: parent and child must belong to the
        // same viewer.
        QCOMPARE(child->GetParent(), parent);
        QVERIFY(static_cast<CFakeSelectable *>(parent)->m_children.contains(child));
        QVERIFY(f.Item(3)->GetSelectable(viewer)->GetParent() == nullptr);
    }
    QCOMPARE(f.host.SelectableCount(), 6);

    // Building again makes no second main selectable.
    f.Item(1)->CreateSelectables(-1);
    QCOMPARE(f.host.SelectableCount(), 6);

    // Moving 3 under 1 moves its selectables in every viewer.
    f.Item(3)->SetParent(1, false);
    for (qint64 viewer : {10, 20})
        QCOMPARE(f.Item(3)->GetSelectable(viewer)->GetParent(), f.Item(1)->GetSelectable(viewer));
    f.Item(3)->SetParent(-1, false);
    for (qint64 viewer : {10, 20})
        QVERIFY(f.Item(3)->GetSelectable(viewer)->GetParent() == nullptr);

    // Selection in viewer 20 must not reach the same item's selectable in viewer 10.
    f.Item(2)->SelectInViewer(20);
    QVERIFY(static_cast<CFakeSelectable *>(f.Item(2)->GetSelectable(20))->m_selected);
    QVERIFY(!static_cast<CFakeSelectable *>(f.Item(2)->GetSelectable(10))->m_selected);

    // Adding a child updates the parent's selectables.
    f.host.m_updated.clear();
    f.Item(1)->AddChild(3, false);
    QCOMPARE(f.host.m_updated.size(), 2);
}

void TestItem::deleteSelectablesAndDestructor()
{
    SItemFixture f(2);
    f.host.m_viewers.insert(kItemSim, {10, 20});
    f.simulation.BuildSelectables(-1, -1);
    // A second, non-main selectable of item 1 under its main one in viewer 10.
    CFakeSelectable *extra = f.host.Add(0, kItemSim, 10, 1);
    extra->SetParent(f.Item(1)->GetSelectable(10), false);
    // The ids are copied now because the selectables are gone after the deletion.
    const qint64 extraId = extra->m_id;
    const qint64 mainId = f.Item(1)->GetSelectable(10)->GetSelectableId();

    f.Item(1)->DeleteSelectables(10);
    // The main selectable goes first, then the one below it.
    QCOMPARE(f.host.m_deleted, QList<qint64>({mainId, extraId}));
    QVERIFY(!f.Item(1)->GetSelectable(10));
    QVERIFY(f.Item(1)->GetSelectable(20));

    f.host.m_deleted.clear();
    const qint64 id20 = f.Item(1)->GetSelectable(20)->GetSelectableId();
    // Removing the item deletes the selectable left in viewer 20, with no call to
    // DeleteSelectables here.
    f.simulation.RemoveItem(1, 0);
    QCOMPARE(f.host.m_deleted, QList<qint64>({id20}));
    QCOMPARE(f.host.SelectableCount(), 2); // item 2's
}

void TestItem::applyToTreeRefreshesSubtree()
{
    SItemFixture f(3);
    f.host.m_viewers.insert(kItemSim, {10});
    f.Item(1)->AddChild(2, false);
    f.simulation.BuildSelectables(-1, -1);
    f.Item(1)->ApplyToTree(STransform(), true);
    auto refreshes = [&](qint64 id) {
        return static_cast<CFakeSelectable *>(f.Item(id)->GetSelectable(10))->m_refreshCount;
    };
    // Item 2 is reached as the child of 1, once; 3 stands apart and must stay at 0.
    QCOMPARE(refreshes(1), 1);
    QCOMPARE(refreshes(2), 1);
    QCOMPARE(refreshes(3), 0);
}

void TestItem::goldenBytesRoundTrip()
{
    const QByteArray golden = ReadItemHexFixture("container.hex");
    QVERIFY(!golden.isEmpty());

    CItem item;
    QVERIFY(item.Load(golden, 1.0));
    QCOMPARE(item.GetSimulationId(), qint64(4));
    QCOMPARE(item.GetItemId(), qint64(7));
    QCOMPARE(item.GetSecondaryKey(), qint64(2));
    QCOMPARE(item.GetKind(), qint64(11));
    QCOMPARE(item.GetSubKind(), qint64(1));
    QCOMPARE(item.GetSelectableType(), qint64(0x20));
    QCOMPARE(item.GetFullName(), QString("Wing @ Tip"));
    QCOMPARE(item.GetDimensions(), IVector3D(3, 4, 5));
    QCOMPARE(item.GetParentId(), qint64(3));
    // Read by its key, because GetChildIds looks children up in a simulation and this item is in
    // none.
    QCOMPARE(item.GetInt64List("#ChildIdList", IdList()), IdList({8, 9}));
    QCOMPARE(item.GetDependedItemIds(), IdList({12}));
    QVERIFY(item.IsContainer());
    QCOMPARE(item.GetDescription(), QString("2 Item(s)"));

    QCOMPARE(item.Save(), golden);
}

void TestItem::writerMatchesGoldenBytes()
{
    CItem item;
    item.SetSimulationId(4);
    item.SetItemId(7);
    item.SetSecondaryKey(2);
    item.SetKind(11);
    item.SetSubKind(1);
    item.SetSelectableType(0x20);
    item.SetNamePart("Wing", 0);
    item.SetNamePart("Tip", 1);
    item.SetNamePartCount(2);
    item.SetDimensions(IVector3D(3, 4, 5));
    // The text and the child list are set by hand to equal the fixture; AddChild would need a
    // simulation.
    item.SetDescription("2 Item(s)");
    item.SetParent(3, true);
    item.SetContainer(true);
    item.SetInt64List("#ChildIdList", IdList{8, 9}, IdList());
    item.AddDependedItem(12);
    QCOMPARE(item.Save().toHex(), ReadItemHexFixture("container.hex").toHex());
}

void TestItem::saveLoadNewItem()
{
    CItem source;
    CItem target;
    // The target starts with other values, so what Load fails to reset would show: id 9 must go
    // back to -1 and the part at index 3 must vanish.
    target.SetItemId(9);
    target.SetNamePart("x", 3);
    target.SetGridState(1);
    QVERIFY(target.Load(source.Save(), -1.0));
    QCOMPARE(target.GetItemId(), qint64(-1));
    QCOMPARE(target.GetNamePart(0), QString());
    QCOMPARE(target.GetNamePartCount(), qint64(1));
    QCOMPARE(target.Save(), source.Save());
    // Not saved, so not touched.
    QCOMPARE(target.GetGridState(), qint64(1));
}

void TestItem::badBytesRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The fixture runs: 4 bytes of record length, a record of 311 bytes, six ids of 8 bytes, the
    // name parts and the dimensions. The offsets below are tied to it and change with it.
    const QByteArray golden = ReadItemHexFixture("container.hex");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in the record length") << golden.left(2);
    QTest::newRow("cut in the record") << golden.left(100);
    QTest::newRow("record only") << golden.left(4 + 311);
    // 20 bytes are two whole ids and half of the third.
    QTest::newRow("cut in the identity") << golden.left(4 + 311 + 20);
    QTest::newRow("cut in the name parts") << golden.left(golden.size() - 40);
    QTest::newRow("cut in the dimensions") << golden.left(golden.size() - 1);

    QByteArray hugeRecord = golden;
    // 0x7ffffff0 is positive as a signed number too, so only a comparison with the bytes at hand
    // refuses it.
    hugeRecord.replace(0, 4, QByteArray::fromHex("7ffffff0"));
    QTest::newRow("record length beyond the bytes") << hugeRecord;

    // The name-part count sits after the record (4 + 311) and six ids.
    const int namesAt = 4 + 311 + 6 * 8;
    QByteArray hugeNames = golden;
    hugeNames.replace(namesAt, 4, QByteArray::fromHex("ffffffff"));
    QTest::newRow("name-part count all ones") << hugeNames;
    QByteArray manyNames = golden;
    manyNames.replace(namesAt, 4, QByteArray::fromHex("00000007"));
    QTest::newRow("more name parts than bytes") << manyNames;
    QByteArray oddName = golden;
    // The four bytes after the count are the length of the first name. QDataStream counts a
    // QString in bytes of UTF-16, two per unit, so 7 cannot be right.
    oddName.replace(namesAt + 4, 4, QByteArray::fromHex("00000007"));
    QTest::newRow("odd name length") << oddName;
    QByteArray badRecord = golden;
    badRecord.replace(4, 4, QByteArray::fromHex("7fffffff"));
    QTest::newRow("record key count beyond the data") << badRecord;

    // The three dimensions close the bytes.
    const int dimensionsAt = golden.size() - 24;
    QByteArray negativeSize = golden;
    // The middle dimension becomes -2.
    negativeSize.replace(dimensionsAt + 8, 8, QByteArray::fromHex("fffffffffffffffe"));
    QTest::newRow("negative dimension") << negativeSize;
    QByteArray hugeSize = golden;
    // The first two dimensions become 2^32 each. Each fits alone, but their product is 2^64, so
    // the point count overflows.
    hugeSize.replace(dimensionsAt, 16, QByteArray::fromHex("00000001000000000000000100000000"));
    QTest::newRow("point count beyond 64 bits") << hugeSize;
}

void TestItem::badBytesRejected()
{
    QFETCH(QByteArray, bytes);

    CItem item;
    item.SetItemId(42);
    item.SetNamePart("Keep", 0);
    item.SetString("Mark", "kept", "");
    // The item already holds an id, a name and a key; comparing its whole bytes shows that a
    // failed Load leaves nothing half done.
    const QByteArray before = item.Save();
    QVERIFY(!item.Load(bytes, 1.0));
    QCOMPARE(item.Save(), before);
}

void TestItem::copyFromCopiesIdentity()
{
    CItem source;
    source.SetItemId(3);
    source.SetKind(2);
    source.SetSecondaryKey(6);
    source.SetNamePart("Wing", 0);
    source.SetString("Colour", "red", "");
    CItem copy;
    copy.SetItemId(8);
    copy.CopyFrom(source);
    QCOMPARE(copy.Save(), source.Save());

    // A plain record copies the record only.
    CDataPack record;
    record.SetString("Colour", "blue", "");
    // The argument's type picks the behaviour: a CDataPack carries no item identity, so the id
    // stays 3 from the first copy.
    copy.CopyFrom(record);
    QCOMPARE(copy.GetString("Colour", ""), QString("blue"));
    QCOMPARE(copy.GetItemId(), qint64(3));
}

QTEST_GUILESS_MAIN(TestItem)
#include "tst_item.moc"
