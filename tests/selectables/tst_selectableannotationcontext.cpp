// What a colour-bar legend learns through the program's legend context: the
// drawable it describes (variable, colour source, colormap, range, owner) and
// the kind of selectable that owns it, by which its subtitle is made.

#include "../frame/doubles/plaindrawable.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/selectableannotationcontext.h"
#include "selectables/surfaceselectable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{
const qint64 kSelectableAnnotationContextViewer = 31;
const qint64 kSelectableAnnotationContextMask = 16;
const qint64 kSelectableAnnotationContextItem = 3;
// Both the drawable's base constructor and the lookup in findsTheDrawable() use this constant, so
// the id that is filed and the id that is searched for cannot drift apart.
const qint64 kDrawableId = 7001;

// A drawable coloured by a variable through a colormap of its own.
class CColouredDrawable : public CPlainDrawable
{
public:
    CColouredDrawable(qint64 simulationId, qint64 scalarId)
        : CPlainDrawable(kDrawableId, kSelectableAnnotationContextViewer, simulationId, scalarId)
    {
    }
    bool IsGeometricColor() const override { return geometric; }
    SColormap GetColormap() const override { return colormap; }
    // Fixed at 2 to 5 and independent of the colormap member. A found range of 2 to 5 therefore
    // has to come from this call and not from the limits stored in the colormap.
    QPair<double, double> GetEffectiveColormapRange() const override { return qMakePair(2.0, 5.0); }

    // Public so that a test can set it between construction and lookup; false stands for a
    // drawable coloured by its variable.
    bool geometric = false;
    SColormap colormap;
};

using SelectableAnnotationContextFactory = std::function<std::unique_ptr<ISelectable>(qint64 simulationId)>;
} // namespace

// QTest::addColumn() and QFETCH need the factory type known to Qt's metatype system. The macro has
// to stand outside any namespace, which is why it follows the closing brace.
Q_DECLARE_METATYPE(SelectableAnnotationContextFactory)

class TestSelectableAnnotationContext : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so a row starts with a fresh simulation and a newly installed host.
    void init();
    void cleanup();

    void installsItselfForItsLifetime();
    void findsTheDrawable_data();
    void findsTheDrawable();
    void describesTheKind_data();
    void describesTheKind();
    void describesThePlane();

private:
    // Installed by address, so it is a member and outlives the test functions that depend on it.
    CFrameDocumentHost m_host;
    // Stays -1 until init() stores the id that AddSimulation() returns; cleanup() needs that id to
    // close the right simulation.
    qint64 m_simulationId = -1;
};

// Gives the simulation one item with a one-part name. "Block 1" is the text that the rows of
// describesTheKind_data() named after this item expect in column 0.
void TestSelectableAnnotationContext::init()
{
    DocumentHost::Install(&m_host);
    auto *tree = new CTreeSimulation;
    CItem *item = tree->Add(kSelectableAnnotationContextItem, -1);
    item->SetNamePartCount(1);
    item->SetNamePart(QStringLiteral("Block 1"), 0);
    m_simulationId = CSimulationManager::Instance()->AddSimulation(tree, kSelectableAnnotationContextViewer);
}

void TestSelectableAnnotationContext::cleanup()
{
    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, kSelectableAnnotationContextViewer);
    // Runs the deletions that closing the simulation may have posted while the host is still
    // installed. With the two steps swapped, destructors could run without a host.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocumentHost::Install(nullptr);
}

void TestSelectableAnnotationContext::installsItselfForItsLifetime()
{
    // The context found at the start is remembered instead of assumed to be null, so the last
    // comparison checks that the earlier one is restored, whatever it was.
    IAnnotationContext *before = AnnotationContext::Get();
    {
        // The inner block ends the context's lifetime, so its destructor has run before the final
        // comparison.
        CSelectableAnnotationContext context;
        QCOMPARE(AnnotationContext::Get(), &context);
    }
    QCOMPARE(AnnotationContext::Get(), before);
}

// The first row is the ordinary case and each later row flips one flag of it, so a failure points
// to a single condition.
void TestSelectableAnnotationContext::findsTheDrawable_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("knownVariable");
    QTest::addColumn<bool>("geometric");
    QTest::newRow("coloured by a variable") << true << true << false;
    QTest::newRow("in its geometric colour") << true << true << true;
    QTest::newRow("variable the manager does not know") << true << false << false;
    QTest::newRow("no such drawable") << false << true << false;
}

void TestSelectableAnnotationContext::findsTheDrawable()
{
    QFETCH(bool, registered);
    QFETCH(bool, knownVariable);
    QFETCH(bool, geometric);
    auto *variable = new IVariable(m_simulationId, true);
    variable->SetName(QStringLiteral("M[Q]"));
    // The variable itself exists in every row; only the id given to the drawable changes. With
    // 987654 the lookup must still succeed, but report the variable as not known and its name as
    // empty.
    const qint64 variableId = knownVariable ? variable->GetId() : qint64(987654);
    CSurfaceSelectable owner(kSelectableAnnotationContextMask, m_simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem, 2, 1, IVector3D(1, 1, 1), IVector3D(5, 5, 5),
                             false);
    CColouredDrawable drawable(m_simulationId, variableId);
    drawable.geometric = geometric;
    drawable.colormap.index = 11;
    // The owner is declared before the drawable, so the drawable that points to it is destroyed
    // first.
    drawable.SetSelectable(&owner);
    if (registered)
        CDrawableManager::Instance()->AddDrawable(kSelectableAnnotationContextViewer, m_simulationId, &drawable);

    const CSelectableAnnotationContext context;
    SAnnotationDrawable found;
    const bool answered = context.FindDrawable(kDrawableId, found);
    // The drawable and the variable are taken out of their managers before anything is compared. A
    // failing QCOMPARE returns from the function at once, which would leave the drawable manager
    // holding a pointer to a dead local object.
    if (registered)
        CDrawableManager::Instance()->RemoveDrawable(&drawable);
    CVariableManager::Instance()->RemoveVariable(variable->GetId());
    QCOMPARE(answered, registered);
    // When the lookup fails, the contents of found are left unchecked; only the false answer
    // counts.
    if (registered) {
        QCOMPARE(found.scalarVariableId, variableId);
        QCOMPARE(found.scalarVariableKnown, knownVariable);
        QCOMPARE(found.scalarVariableName, knownVariable ? QStringLiteral("M[Q]") : QString());
        QCOMPARE(found.geometricColor, geometric);
        QCOMPARE(found.colormap.index, 11);
        QCOMPARE(found.range, qMakePair(2.0, 5.0));
        QCOMPARE(found.selectable, &owner);
    }
    // An id of -1 must be refused in every row. By now the drawable has been removed as well, so
    // nothing this test filed could answer.
    QVERIFY(!context.FindDrawable(-1, found));
}

// Each row carries a factory rather than a selectable, because the simulation id is not known
// until init() has run for that row. An empty text list means that no literal texts are expected,
// only agreement with the selectable itself.
void TestSelectableAnnotationContext::describesTheKind_data()
{
    QTest::addColumn<SelectableAnnotationContextFactory>("factory");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("computational surface")
        << SelectableAnnotationContextFactory([](qint64 simulationId) {
               // The arguments 2 and 1 come back as the texts "K" and "1" in the second and third
               // columns.
               return std::make_unique<CSurfaceSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem, 2, 1,
                                                           IVector3D(1, 1, 1), IVector3D(5, 5, 5), false);
           })
        << int(AnnotationSubject_Surface) << QStringList{"Block 1", "K", "1"};
    // A face of a block is a surface selectable, yet named by its item.
    QTest::newRow("block face") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        // Face 0 reads as "Imin", and the third column is a single space, not an empty string.
        return std::make_unique<CFaceSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem, 0, false);
    }) << int(AnnotationSubject_Other)
                                << QStringList{"Block 1", "Imin", " "};
    QTest::newRow("section") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        return std::make_unique<CCoordinateSurfaceSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, -1, false);
    }) << int(AnnotationSubject_CoordinateSurface)
                             << QStringList();
    QTest::newRow("ISO surface") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        return std::make_unique<CISOSurfaceSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, -1, false);
    }) << int(AnnotationSubject_IsoSurface) << QStringList();
    QTest::newRow("extreme point") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        return std::make_unique<CExtremePointSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, -1, false);
    }) << int(AnnotationSubject_ExtremePoint) << QStringList();
    QTest::newRow("cell pack") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        return std::make_unique<CCellPackSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem, QVector<IVector3D>(2), -1,
                                                     QStringLiteral("cells"));
    }) << int(AnnotationSubject_CellPack) << QStringList();
    QTest::newRow("polygon pack") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        return std::make_unique<CPolygonPackSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem,
                                                        QVector<QVector<DVector3D>>(1), QVector<QVector<double>>(1),
                                                        QStringList());
    }) << int(AnnotationSubject_PolygonPack) << QStringList();
    QTest::newRow("point cloud") << SelectableAnnotationContextFactory([](qint64 simulationId) {
        // Has no kind of its own and must fall back to the general one, as the block face does.
        return std::make_unique<CPointCloudSelectable>(kSelectableAnnotationContextMask, simulationId, kSelectableAnnotationContextViewer, kSelectableAnnotationContextItem,
                                                       QVector<DVector3D>{DVector3D()}, false);
    }) << int(AnnotationSubject_Other) << QStringList();
}

// Checks the kind and then the three column texts twice: against what the selectable answers now,
// and against the literals of the row if it has them.
void TestSelectableAnnotationContext::describesTheKind()
{
    QFETCH(SelectableAnnotationContextFactory, factory);
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    const std::unique_ptr<ISelectable> selectable = factory(m_simulationId);
    const CSelectableAnnotationContext context;
    const SAnnotationSubject subject = context.DescribeSelectable(*selectable);
    QCOMPARE(int(subject.kind), kind);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(subject.columnTexts[column], selectable->GetColumnText(column));
        // A list that is not empty needs three entries, since at() does not allow an index past
        // the end.
        if (!texts.isEmpty())
            QCOMPARE(subject.columnTexts[column], texts.at(column));
    }
}

void TestSelectableAnnotationContext::describesThePlane()
{
    CCoordinateSurfaceSelectable section(kSelectableAnnotationContextMask, m_simulationId, kSelectableAnnotationContextViewer, -1, false);
    // The normal has length 2 on purpose. The test compares with what the intersector reports
    // afterwards, so it holds whether or not the intersector scales the normal to unit length.
    section.GetIntersector()->SetPlane(DVector3D(0.0, 0.0, -2.0), 0.25);
    const CSelectableAnnotationContext context;
    const SAnnotationSubject subject = context.DescribeSelectable(section);
    QCOMPARE(int(subject.kind), int(AnnotationSubject_CoordinateSurface));
    QCOMPARE(subject.planeNormal.x, section.GetIntersector()->GetNormal().x);
    QCOMPARE(subject.planeNormal.z, section.GetIntersector()->GetNormal().z);
    // The sign has to survive: a description that turned the normal to the positive side would
    // fail here.
    QVERIFY(subject.planeNormal.z < 0.0);
    QCOMPARE(subject.planeValue, section.GetIntersector()->GetOffset());
    // The offset comes through as the 0.25 that was set, not rescaled by the length of the normal.
    QCOMPARE(subject.planeValue, 0.25);
}

// The test class is declared in this source file with Q_OBJECT, so the moc output has to be
// included at its end.
QTEST_MAIN(TestSelectableAnnotationContext)
#include "tst_selectableannotationcontext.moc"
