// Copies of every selectable kind into another view: a new, registered
// selectable of the view and item asked for, with the source's settings and
// state and what each kind adds; and lists of faces and sections that find
// their selectables again after the simulation is closed and reopened.
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/vertexselectable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "tst_streamlineselectabledoubles.h"

#include <QtTest>

#include <functional>

namespace
{
const qint64 kSelectableStateCopiesViewer = 77;
// The simulation is open in this viewer as well, and the copies are made for it.
const qint64 kOtherViewer = 78;
const qint64 kSelectableStateCopiesMask = 32;

CSelectableManager *SelectableStateCopiesRegistry()
{
    return CSelectableManager::Instance();
}

// An item selectable whose extreme search gives set answers.
class CFixedSubject : public CItemSelectable
{
public:
    CFixedSubject(qint64 simulationId, qint64 viewerId)
        : CItemSelectable(kSelectableStateCopiesMask, simulationId, viewerId, 1, true)
    {
    }
    // Without a variable (-1) the answer stays as constructed. For any other id the minimum is -3
    // at (1, 2, 3) and the maximum 7 at (4, 5, 6), both credited to this selectable, so a test can
    // tell whether an extreme point really asked its subject.
    SExtremeInfo FindExtremes(qint64 variableId) const override
    {
        SExtremeInfo info(-1);
        if (variableId == -1)
            return info;
        info.minimum = -3.0;
        info.maximum = 7.0;
        info.minimumPosition = DVector3D(1, 2, 3);
        info.maximumPosition = DVector3D(4, 5, 6);
        info.minimumSelectable = info.maximumSelectable = GetSelectableId();
        return info;
    }
};

// A simulation that its variables' descriptions can name.
class CSelectableStateCopiesNamedSimulation : public CTreeSimulation
{
public:
    // This and the match below must agree on the bytes. They don't depend on the instance, so a
    // simulation opened later matches a reference written by an earlier one.
    QByteArray WriteDataReference() const override { return QByteArrayLiteral("copies"); }
    bool MatchesDataReference(const QByteArray &bytes) const override { return bytes == "copies"; }
};

// Opens a simulation with the items 1 and 2 ("Zone 1", "Zone 2", 5 x 6 x 7
// nodes) in both viewers.
qint64 OpenSimulation()
{
    auto *tree = new CSelectableStateCopiesNamedSimulation;
    for (qint64 id : {1, 2}) {
        CItem *item = tree->Add(id, -1);
        item->SetNamePart(QStringLiteral("Zone %1").arg(id), 0);
        item->SetDimensions(IVector3D(5, 6, 7));
    }
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(tree, kSelectableStateCopiesViewer);
    // The same simulation, not a second one, is shown in the other viewer, so source and copy
    // share its id and items.
    CSimulationManager::Instance()->AddSimulationToViewer(simulationId, kOtherViewer, -1);
    return simulationId;
}

// Takes the simulation out of both viewers and then delivers the pending deferred deletions.
// Without that last step, objects of the closed simulation could live on while a test opens the
// next one, as no event loop runs in between.
void CloseSimulation(qint64 simulationId)
{
    CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kOtherViewer);
    CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kSelectableStateCopiesViewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using Maker = std::function<ISelectable *(qint64 simulationId)>;
// What the test checks of a kind's copy beyond what every copy shares.
using Check = std::function<void(const ISelectable &source, const ISelectable &copy)>;

// A cast to a reference throws std::bad_cast when the type is wrong, so each use also proves that
// the copy is of the expected kind.
template <typename Kind>
const Kind &As(const ISelectable &selectable)
{
    return dynamic_cast<const Kind &>(selectable);
}
} // namespace

// Lets QVariant hold the two function types, which the data columns need. It must stand outside
// the unnamed namespace and before the columns are added.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Check)

class TestSelectableStateCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DocumentHost::Install(&m_host); }
    // Runs before every data row, so each row has a freshly opened simulation.
    void init() { m_simulationId = OpenSimulation(); }
    // Closes whatever simulation the member names at that moment; a test that reopens must store
    // the new id there.
    void cleanup() { CloseSimulation(m_simulationId); }

    void copies_data();
    void copies();
    void sectionValueClamped_data();
    void sectionValueClamped();
    void extremePointCopy();
    void listsAfterReopening();

private:
    qint64 m_simulationId = -1;
    CFrameDocumentHost m_host;
};

// Each row pairs a maker with a check. QtTest calls this function before init() has opened the
// row's simulation, so the makers take the simulation id as an argument and nothing is built until
// the test calls them.
void TestSelectableStateCopies::copies_data()
{
    QTest::addColumn<Maker>("maker");
    QTest::addColumn<Check>("check");

    QTest::newRow("item") << Maker([](qint64 simulationId) {
        auto *made = new CItemSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, true);
        made->SetMainSelectable(true);
        return made;
    }) << Check([](const ISelectable &, const ISelectable &copy) { QVERIFY(copy.IsMainSelectable()); });
    QTest::newRow("vertex") << Maker([](qint64 simulationId) {
        auto *made = new CVertexSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, true);
        made->SetPosition(DVector3D(1.5, 2.5, 3.5));
        return made;
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        QCOMPARE(As<CVertexSelectable>(copy).GetPosition(), DVector3D(1.5, 2.5, 3.5));
    });
    // The points are compared through the drawables of both selectables, so the copy must have
    // filled its own drawable.
    QTest::newRow("point cloud") << Maker([](qint64 simulationId) {
        return new CPointCloudSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, {DVector3D(1, 0, 0), DVector3D(0, 1, 0)},
                                         true);
    }) << Check([](const ISelectable &source, const ISelectable &copy) {
        QCOMPARE(As<CPointCloudSelectable>(copy).GetPointCloudDrawable()->GetPoints(),
                 As<CPointCloudSelectable>(source).GetPointCloudDrawable()->GetPoints());
    });
    // Four vectors go in but the count given is 3, and the copy must report 3: the count is
    // carried over by itself and not taken from the length of the list.
    QTest::newRow("cell pack") << Maker([](qint64 simulationId) {
        return new CCellPackSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, QVector<IVector3D>(4), 3,
                                       QStringLiteral("residual"));
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        QCOMPARE(As<CCellPackSelectable>(copy).GetCellCount(), qint64(3));
        QCOMPARE(As<CCellPackSelectable>(copy).GetStatusbarDetail(), QStringLiteral("residual"));
    });
    // Two empty polygons with two empty value lists are enough, since only the count, the texts
    // and the detail are compared. The detail is set afterwards here, while the cell pack gets it
    // in its constructor.
    QTest::newRow("polygon pack") << Maker([](qint64 simulationId) {
        auto *made = new CPolygonPackSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, QVector<QVector<DVector3D>>(2),
                                                QVector<QVector<double>>(2), {QStringLiteral("a"), QStringLiteral("b")});
        made->SetStatusbarDetail(QStringLiteral("force"));
        return made;
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        QCOMPARE(As<CPolygonPackSelectable>(copy).GetPolygonCount(), qint64(2));
        QCOMPARE(As<CPolygonPackSelectable>(copy).GetTexts(), QStringList({"a", "b"}));
        QCOMPARE(As<CPolygonPackSelectable>(copy).GetStatusbarDetail(), QStringLiteral("force"));
    });
    // The arguments 2 and 3 are the direction and the position along it, which is why the check
    // asks for GetPosition(2). The range, (1, 2, 1) to (4, 5, 7), stays within the 5 x 6 x 7 nodes
    // of the item.
    QTest::newRow("surface") << Maker([](qint64 simulationId) {
        return new CSurfaceSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, 2, 3, IVector3D(1, 2, 1), IVector3D(4, 5, 7),
                                      true);
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        const auto &surface = As<CSurfaceSelectable>(copy);
        QCOMPARE(surface.GetDirection(), 2);
        QCOMPARE(surface.GetPosition(2), qint64(3));
        QCOMPARE(surface.GetRangeStart(), IVector3D(1, 2, 1));
        QCOMPARE(surface.GetRangeEnd(), IVector3D(4, 5, 7));
    });
    QTest::newRow("face") << Maker([](qint64 simulationId) {
        return new CFaceSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, 1, 5, true);
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        QCOMPARE(As<CFaceSelectable>(copy).GetFaceNumber(), qint64(5));
    });
    // A section belongs to no item (-1). The offset 1.5 lies inside the range -4 to 4, so it must
    // arrive unchanged; offsets outside the range have a test of their own below.
    QTest::newRow("section") << Maker([](qint64 simulationId) {
        auto *made = new CCoordinateSurfaceSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, -1, true);
        made->GetIntersector()->SetRange(QPointF(-4.0, 4.0));
        made->GetIntersector()->SetPlane(DVector3D(0, 0, 1), 1.5);
        return made;
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        const CPlaneIntersector *plane = As<CCoordinateSurfaceSelectable>(copy).GetIntersector();
        QCOMPARE(plane->GetNormal(), DVector3D(0, 0, 1));
        QCOMPARE(plane->GetOffset(), 1.5);
        QCOMPARE(plane->GetRange(), QPointF(-4.0, 4.0));
    });
    // The surface has no item itself; its subjects are the items 1 and 2.
    QTest::newRow("ISO surface") << Maker([](qint64 simulationId) {
        auto *made = new CISOSurfaceSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer, -1, true);
        made->SetIsoValue(2.5);
        made->AddSubject(1);
        made->AddSubject(2);
        // Without grids each subject ends computed and empty.
        made->ComputePendingSubjects();
        return made;
    }) << Check([](const ISelectable &, const ISelectable &copy) {
        const auto &iso = As<CISOSurfaceSelectable>(copy);
        QCOMPARE(iso.GetIsoValue(), 2.5);
        QCOMPARE(iso.GetSubjectIds(), QVector<qint64>({1, 2}));
        // The source had nothing left to compute, and the copy must not start with open work
        // either.
        QCOMPARE(iso.CountPendingSubjects(), qint64(0));
    });
    QTest::newRow("streamline") << Maker([](qint64 simulationId) {
        // The helper returns an owning pointer, and release() gives up that ownership because a
        // maker returns a plain pointer.
        CStreamlineSelectable *made = MakeStreamlineSelectable(kSelectableStateCopiesMask, simulationId, kSelectableStateCopiesViewer).release();
        made->AddSeeds({DVector3D(1, 0, 0), DVector3D(2, 0, 0)});
        made->SetSeedSphereScale(3.0);
        return made;
    }) << Check([](const ISelectable &source, const ISelectable &copy) {
        // Compared with the source's seeds and not with the literal points, so the check holds
        // whatever form the source keeps them in.
        QCOMPARE(As<CStreamlineSelectable>(copy).GetSeeds(), As<CStreamlineSelectable>(source).GetSeeds());
        QCOMPARE(As<CStreamlineSelectable>(copy).GetSeedSphereScale(), 3.0);
    });
}

// Checks first what copies of all kinds share: a separate object with its own id, registered for
// the other viewer, and the same simulation, item, mask and column count. Then the row's check
// looks at what the kind adds.
void TestSelectableStateCopies::copies()
{
    QFETCH(Maker, maker);
    QFETCH(Check, check);
    ISelectable *source = maker(m_simulationId);
    // Set before copying, so that the thickness can be looked for in the copy.
    source->SetLineThickness(6.5, false);
    const qint64 itemId = source->GetItemId();

    ISelectable *copy = source->CloneForViewer(kOtherViewer, itemId);
    // Ends the test here if no copy was made, before the pointer is used.
    QVERIFY(copy);
    QVERIFY(copy != source);
    QVERIFY(copy->GetSelectableId() != source->GetSelectableId());
    // Finding this very object under the other viewer proves that it was registered there.
    QCOMPARE(SelectableStateCopiesRegistry()->GetSelectable(kOtherViewer, m_simulationId, copy->GetSelectableId()), copy);
    QCOMPARE(copy->GetViewerId(), kOtherViewer);
    QCOMPARE(copy->GetSimulationId(), m_simulationId);
    QCOMPARE(copy->GetItemId(), itemId);
    QCOMPARE(copy->GetMask(), kSelectableStateCopiesMask);
    QCOMPARE(copy->GetColumnCount(), source->GetColumnCount());
    // The state came along (a kind without drawables has none).
    if (!source->GetDrawables(false).isEmpty())
        QCOMPARE(copy->GetLineThickness(), 6.5);
    // A failed comparison inside the check leaves only the check, but QtTest still records the
    // failure for the row.
    check(*source, *copy);
    // Copying must not move the source to the other viewer.
    QCOMPARE(source->GetViewerId(), kSelectableStateCopiesViewer);
}

// The range in the test is -1 to 2. The value 0.5 lies inside and is kept, 9 becomes the upper end
// 2, and -9 the lower end -1.
void TestSelectableStateCopies::sectionValueClamped_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("copied");

    QTest::newRow("inside") << 0.5 << 0.5;
    QTest::newRow("above") << 9.0 << 2.0;
    QTest::newRow("below") << -9.0 << -1.0;
}

// The source may hold an offset outside its range, and it is the copy that gets the nearest end of
// the range.
void TestSelectableStateCopies::sectionValueClamped()
{
    QFETCH(double, value);
    auto *source = new CCoordinateSurfaceSelectable(kSelectableStateCopiesMask, m_simulationId, kSelectableStateCopiesViewer, -1, true);
    source->GetIntersector()->SetRange(QPointF(-1.0, 2.0));
    source->GetIntersector()->SetPlane(DVector3D(1, 0, 0), value);
    auto *copy = static_cast<CCoordinateSurfaceSelectable *>(source->CloneForViewer(kOtherViewer, -1));
    QTEST(copy->GetIntersector()->GetOffset(), "copied");
    // The source still has its own value, for example 9, so setting the plane does not clamp and
    // copying does not write back.
    QCOMPARE(source->GetIntersector()->GetOffset(), value);
}

// An extreme point names its subjects by selectable id, and those ids belong to one view. The copy
// must therefore find the matching selectable of the other view, search it for the same variable
// and place its points from the answer.
void TestSelectableStateCopies::extremePointCopy()
{
    auto *variable = new IVariable(m_simulationId, true);
    variable->SetName(QStringLiteral("Pressure"));
    auto *subject = new CFixedSubject(m_simulationId, kSelectableStateCopiesViewer);
    // The counterpart for the copy: the same item 1 and mask, but in the other viewer and with
    // another id. It has to exist before the copy is made.
    auto *subjectThere = new CFixedSubject(m_simulationId, kOtherViewer);
    auto *source = new CExtremePointSelectable(kSelectableStateCopiesMask, m_simulationId, kSelectableStateCopiesViewer, -1, true);
    source->SetSubjects({subject->GetSelectableId()});
    source->SetExtremeVariable(variable->GetId());
    // The default must not decide the result, so the setting is made explicitly and checked in the
    // copy together with the hidden maximum point.
    source->SetShowMax(false);

    // Item 2 is asked for, yet the copy is expected to have item -1 like its source.
    auto *copy = static_cast<CExtremePointSelectable *>(source->CloneForViewer(kOtherViewer, 2));
    QCOMPARE(copy->GetItemId(), qint64(-1));
    // Its subjects are the other view's, searched, and its points placed.
    QCOMPARE(copy->GetSubjects(), QVector<qint64>{subjectThere->GetSelectableId()});
    QCOMPARE(copy->GetExtremeVariable(), variable->GetId());
    // Index 0 is the minimum, here the -3 that the fixed subject answers.
    QCOMPARE(copy->GetExtremeValue(0), -3.0);
    QCOMPARE(copy->GetMinPointDrawable()->GetPoint(), DVector3D(1, 2, 3));
    QVERIFY(!copy->GetMinPointDrawable()->IsForceInvisible());
    QVERIFY(!copy->IsShowMax());
    QVERIFY(copy->GetMaxPointDrawable()->IsForceInvisible());
    CVariableManager::Instance()->RemoveVariable(variable->GetId());
}

// A written list must lead back to equal selectables by what they are, as their ids are gone once
// the simulation is closed.
void TestSelectableStateCopies::listsAfterReopening()
{
    // Returns the id and not the pointer, because the objects do not outlast the closing of the
    // simulation.
    const auto makeFace = [](qint64 simulationId, qint64 itemId, int face) {
        return (new CFaceSelectable(1, simulationId, kSelectableStateCopiesViewer, itemId, face, true))->GetSelectableId();
    };
    // All sections made here share mask, viewer and normal, so the offset alone tells them apart.
    const auto makeSection = [](qint64 simulationId, double offset) {
        auto *section = new CCoordinateSurfaceSelectable(2, simulationId, kSelectableStateCopiesViewer, -1, true);
        section->GetIntersector()->SetPlane(DVector3D(0, 1, 0), offset);
        return section->GetSelectableId();
    };
    // A braced list is evaluated from left to right, so the selectables are also created in this
    // order.
    const QVector<qint64> before{makeFace(m_simulationId, 2, 5), makeSection(m_simulationId, 0.25),
                                 makeFace(m_simulationId, 1, 0), makeSection(m_simulationId, -0.5)};
    // Must be written while the selectables still exist; after closing, their ids lead nowhere.
    const QByteArray list = SelectableStateCopiesRegistry()->WriteSelectableList(before);
    CloseSimulation(m_simulationId);

    // Stored in the member so that cleanup() closes the new simulation and not the old one.
    m_simulationId = OpenSimulation();
    // Made again in another order, among others that match none.
    makeFace(m_simulationId, 1, 1);
    // The four listed selectables are made in reverse order. The face 1 of item 1 above and the
    // section at 0.75 below differ from listed ones in a single number, so a loose match would
    // pick them up.
    const qint64 section2 = makeSection(m_simulationId, -0.5);
    const qint64 face1 = makeFace(m_simulationId, 1, 0);
    makeSection(m_simulationId, 0.75);
    const qint64 section1 = makeSection(m_simulationId, 0.25);
    const qint64 face2 = makeFace(m_simulationId, 2, 5);
    const QVector<qint64> after = SelectableStateCopiesRegistry()->ReadSelectableList(list, kSelectableStateCopiesViewer, m_simulationId);
    // The result follows the order of the list, not that of creation.
    QCOMPARE(after, QVector<qint64>({face2, section1, face1, section2}));
    // No old id comes back, so the match can't rest on ids that happen to be equal.
    for (qint64 id : after)
        QVERIFY(!before.contains(id));
}

QTEST_MAIN(TestSelectableStateCopies)
#include "tst_selectablestatecopies.moc"
