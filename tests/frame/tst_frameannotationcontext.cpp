// A colour-bar legend over the frame's real managers: its automatic subtitle
// counts the registered selectables of its kind, and Edit selects through the
// selectable registry what the legend describes.

#include "doubles/managerdoubles.h"
#include "doubles/plaindrawable.h"

#include "core/annotation.h"
#include "frame/drawablemanager.h"
#include "frame/frameannotationcontext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace
{
// The simulation id varies between the tests, but the viewer stays the same, so viewer 2 serves as
// the foreign viewer in the numbering test.
const qint64 kViewerId = 1;
const qint64 kStreamlineMask = 4;
// The single id that FindDrawable answers for. The Edit test registers its list drawable under
// 502, so the two ids stay apart.
const qint64 kDrawableId = 501;

// The frame's context completed with one drawable, streamline selectables
// and a dialog that records its runs; installed for its lifetime.
class CTestContext : public CFrameAnnotationContext
{
public:
    // What Install returns is kept and put back by the destructor, so nested contexts have to be
    // destroyed in reverse order of construction.
    CTestContext() { m_previous = AnnotationContext::Install(this); }
    ~CTestContext() override { AnnotationContext::Install(m_previous); }
    // A copy would run the destructor's reinstall a second time, while the original still expects
    // to be in place.
    CTestContext(const CTestContext &) = delete;
    CTestContext &operator=(const CTestContext &) = delete;

    // An unknown id leaves the output untouched and returns false. For 501 the subject is passed
    // on as it is, null until a test sets it.
    bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const override
    {
        if (drawableId != kDrawableId)
            return false;
        drawable.scalarVariableId = 3;
        drawable.scalarVariableKnown = true;
        drawable.scalarVariableName = QStringLiteral("Mach");
        drawable.selectable = m_subject;
        return true;
    }
    // The whole mask is compared rather than one bit, so the decoy with mask 8 keeps the default
    // kind and is not taken for a streamline.
    SAnnotationSubject DescribeSelectable(const ISelectable &selectable) const override
    {
        SAnnotationSubject subject;
        if (selectable.GetMask() == kStreamlineMask)
            subject.kind = AnnotationSubject_Streamline;
        return subject;
    }
    // Opens no window and reports success, so Edit can run unattended and the test can check which
    // viewer and simulation it asked for.
    bool RunColormapDialog(qint64 viewerId, qint64 simulationId) override
    {
        m_dialogs.append(qMakePair(viewerId, simulationId));
        return true;
    }

    // Borrowed from the test's m_owned list, and to be set before the legend is laid out or
    // edited.
    ISelectable *m_subject = nullptr;
    QList<QPair<qint64, qint64>> m_dialogs;

private:
    IAnnotationContext *m_previous = nullptr;
};

// A shown drawable that stands for fixed selectables, as select-all finds them.
class CFrameAnnotationContextListDrawable : public CPlainDrawable
{
public:
    CFrameAnnotationContextListDrawable(qint64 id, qint64 simulationId, QList<ISelectable *> list)
        : CPlainDrawable(id, kViewerId, simulationId), m_list(std::move(list))
    {
        CDrawableManager::Instance()->AddDrawable(kViewerId, simulationId, this);
    }
    // Runs before the base part is destroyed, so the manager still sees a complete drawable while
    // it drops it.
    ~CFrameAnnotationContextListDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }
    QList<ISelectable *> GetSelectables(qint64, bool) const override { return m_list; }

private:
    QList<ISelectable *> m_list;
};
} // namespace

// Qt Test runs a slot once for each row of its _data partner and calls cleanup after each run, so
// rows share no selectables or viewers.
class TestFrameAnnotationContext : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void streamlineNumberedAmongRegistered_data();
    void streamlineNumberedAmongRegistered();
    void editSelectsThroughTheRegistry_data();
    void editSelectsThroughTheRegistry();

private:
    // Keeps the selectables alive for the raw pointers held by the context and the list drawable.
    std::vector<std::unique_ptr<CFakeSelectable>> m_owned;
};

// The selectables go first, then the viewers. Objects waiting on deleteLater are flushed at the
// end, so none of them lingers into the next row.
void TestFrameAnnotationContext::cleanup()
{
    m_owned.clear();
    for (const qint64 viewerId : CSimulationManager::Instance()->GetViewerIds())
        CSimulationManager::Instance()->RemoveViewer(viewerId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFrameAnnotationContext::streamlineNumberedAmongRegistered_data()
{
    QTest::addColumn<int>("streamlines");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("subtitle");
    // The index counts from zero and the subtitle from one, so index 1 reads "Streamline 2".
    QTest::newRow("second of three") << 3 << 1 << QStringLiteral("Streamline 2");
    QTest::newRow("only one") << 1 << 0 << QStringLiteral("Streamline");
}

void TestFrameAnnotationContext::streamlineNumberedAmongRegistered()
{
    QFETCH(int, streamlines);
    QFETCH(int, index);
    QFETCH(QString, subtitle);
    // No simulation is opened under this id. The numbering needs only the selectables that carry
    // it.
    const qint64 simulationId = 40;
    CTestContext context;
    // Another kind, another viewer and another simulation do not count.
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId, -1, kStreamlineMask << 1));
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId + 1, simulationId, -1, kStreamlineMask));
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId + 1, -1, kStreamlineMask));
    // With three streamlines six selectables exist, but just three match the subject in viewer,
    // simulation and kind, which makes index 1 the second.
    for (int i = 0; i < streamlines; ++i) {
        m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId, -1, kStreamlineMask));
        if (i == index)
            context.m_subject = m_owned.back().get();
    }

    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    legend.Layout();
    QVERIFY(!legend.IsLayoutDirty());
    QCOMPARE(legend.GetShownSubtitle(), subtitle);
}

void TestFrameAnnotationContext::editSelectsThroughTheRegistry_data()
{
    QTest::addColumn<bool>("simulationLegend");
    QTest::newRow("the simulation's legend selects all") << true;
    QTest::newRow("a drawable's legend selects its selectable") << false;
}

void TestFrameAnnotationContext::editSelectsThroughTheRegistry()
{
    QFETCH(bool, simulationLegend);
    CTestContext context;
    auto *simulation = new CFakeSimulation(QStringLiteral("legend"));
    // The selectables below need the id that the manager hands out, so the simulation has to be
    // added first.
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewerId);
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId, -1, kStreamlineMask));
    CFakeSelectable *subject = m_owned.back().get();
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId, -1, kStreamlineMask));
    CFakeSelectable *other = m_owned.back().get();
    // Selected beforehand, so the drawable's legend must also clear an old selection and not
    // merely add its own subject.
    other->m_selected = true;
    m_owned.push_back(std::make_unique<CFakeSelectable>(kViewerId, simulationId, -1, kStreamlineMask));
    CFakeSelectable *hidden = m_owned.back().get();
    context.m_subject = subject;
    // Select-all reaches the subject and one other, not the third.
    const CFrameAnnotationContextListDrawable drawable(kDrawableId + 1, simulationId, {subject, other});

    CAnnotationColormap drawableLegend;
    // Both legends get the same drawable id, so the outcome differs only by whose legend it is.
    CAnnotationColormap *legend =
        simulationLegend ? simulation->GetColormapAnnotation(kViewerId, true) : &drawableLegend;
    legend->SetDrawableId(kDrawableId);
    QVERIFY(legend->Edit());

    QCOMPARE(context.m_dialogs, (QList<QPair<qint64, qint64>>{qMakePair(kViewerId, simulationId)}));
    QVERIFY(subject->IsSelected());
    // Select-all leaves this one selected; selecting the subject alone deselects it.
    QCOMPARE(other->IsSelected(), simulationLegend);
    QVERIFY(!hidden->IsSelected());
}

QTEST_MAIN(TestFrameAnnotationContext)
#include "tst_frameannotationcontext.moc"
