// Extreme points over subjects whose searches give set answers: the
// choice of the overall minimum and maximum, which edits search again and
// which do not, the two point drawables, the announcements, and subjects
// that change or go away.
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/extremepointselectable.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The one viewer that simulations, subjects and extreme points are made under. cleanup() removes
// this viewer after each test, so a test that makes something under another id has to take it away
// itself.
const qint64 kExtremePointSelectableViewer = 41;
const qint64 kExtremePointSelectableMask = 8192;
const qint64 kVariable = 17;
// What the extreme point reports when nothing was found: the minimum reads kHuge and the maximum
// -kHuge. The minimum is then above the maximum, which is how an empty result looks.
const double kHuge = std::numeric_limits<double>::max();

CSelectableManager *Registry()
{
    return CSelectableManager::Instance();
}

// Answers every search with a set result and counts the searches.
class CCannedSubject : public CTestSelectable
{
public:
    CCannedSubject(qint64 simulationId, const SExtremeInfo &answer)
        : CTestSelectable(1, simulationId, kExtremePointSelectableViewer, 1, true), result(answer)
    {
    }
    SExtremeInfo FindExtremes(qint64 variableId) const override
    {
        ++searches;
        lastVariable = variableId;
        return result;
    }

    // A test may replace the answer after the subject is made, as changedSubjectIsSearchedAlone()
    // does. The extreme point sees the new answer only once it searches this subject again.
    SExtremeInfo result;
    // Mutable because FindExtremes() is const. The tests compare this count to tell a new search
    // from a fresh choice among results already held.
    mutable int searches = 0;
    // Starts at a value that is neither kVariable nor -1, the variable of a new extreme point, so
    // a subject that was never searched cannot pass for a searched one.
    mutable qint64 lastVariable = -99;
};

// A result with the minimum at (minimum, 0, 0) and the maximum at
// (maximum, 1, 0).
SExtremeInfo Result(double minimum, double maximum)
{
    SExtremeInfo info(-1);
    info.minimum = minimum;
    info.maximum = maximum;
    // The value goes into x and the kind of extreme into y, so a drawable placed at the wrong
    // subject or the wrong extreme is noticed. Result(-5, 0.5) gives (-5, 0, 0) and (0.5, 1, 0).
    info.minimumPosition = DVector3D(minimum, 0, 0);
    info.maximumPosition = DVector3D(maximum, 1, 0);
    return info;
}

// A series of three steps: each time has its own extremes.
class CSeriesSubject : public CTestSelectable
{
public:
    explicit CSeriesSubject(qint64 simulationId) : CTestSelectable(1, simulationId, kExtremePointSelectableViewer, 1, true) {}
    SExtremeInfo FindExtremes(qint64) const override
    {
        // The time is read anew in each search and not kept, so the answer belongs to the step
        // current at that moment. At time 3 the minimum is 30 and the maximum 31, both at x = 3.
        const double time = CSimulationManager::Instance()->GetSimulationTime(kExtremePointSelectableViewer, GetSimulationId(), true);
        SExtremeInfo info(-1);
        info.minimum = 10.0 * time;
        info.maximum = 10.0 * time + 1.0;
        info.minimumPosition = DVector3D(time, 0, 0);
        info.maximumPosition = DVector3D(time, 1, 0);
        return info;
    }
};

// The answer of one subject in a data row. A minimum above the maximum, such as {-100, -200},
// stands for a subject that found nothing.
struct SRange
{
    double minimum;
    double maximum;
};
} // namespace

// Lets addColumn() and QFETCH carry the ranges as a test column. The macro specialises a Qt
// template, so it has to stay at global scope, outside the unnamed namespace, and ahead of its
// first use.
Q_DECLARE_METATYPE(QVector<SRange>)

class TestExtremePointSelectable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newExtremePoint();
    void overallExtremes_data();
    void overallExtremes();
    void subjectThatIsGone();
    void addSubject();
    void removeSubjects();
    void setSubjectsKeepsRepeats();
    void extremeVariable();
    void extremeOperatorNeverSearches();
    void hiddenMinimumStaysHidden();
    void showingAMissingMinimumKeepsItHidden();
    void deletedSubjectIsDropped();
    void changedSubjectIsSearchedAlone();
    void displaySettersAnnounceOnce();
    void setVisibleReachesEveryDrawableQuietly();
    void subjectsOfEachOtherDoNotLoop();
    void destroyedWhileRegistered();
    void followsTheTimeStep();

private:
    // A subject of the open simulation, owned by the test.
    CCannedSubject *Subject(double minimum, double maximum);
    // The caller owns the point and must let it go before the test function ends, since cleanup()
    // expects an empty registry.
    std::unique_ptr<CExtremePointSelectable> NewExtremePoint();
    static QVector<qint64> Ids(const QList<CCannedSubject *> &subjects);

    CFrameDocumentHost m_host;
    qint64 m_simulationId = -1;
    // Owns the subjects. Pointers from Subject() stay good while the vector grows, because the
    // subjects themselves do not move, but they dangle once an entry is erased or the vector is
    // cleared.
    std::vector<std::unique_ptr<CCannedSubject>> m_subjects;
};

void TestExtremePointSelectable::initTestCase()
{
    // The host is a member and not a local, so the installed pointer outlives every test function.
    DocumentHost::Install(&m_host);
    // QSignalSpy stores signal arguments as QVariant and needs this type registered for that.
    // displaySettersAnnounceOnce() reads the announced selectable back from there.
    qRegisterMetaType<ISelectable *>();
}

void TestExtremePointSelectable::init()
{
    // Qt Test runs this before each test function and before each data row, so every row starts
    // with a simulation of its own and no subjects.
    m_simulationId = CSimulationManager::Instance()->AddSimulation(new CTreeSimulation, kExtremePointSelectableViewer);
}

void TestExtremePointSelectable::cleanup()
{
    // The subjects go before their simulation does. The extreme points are locals of the test
    // functions and are gone by now.
    m_subjects.clear();
    CSimulationManager::Instance()->RemoveViewer(kExtremePointSelectableViewer);
    // Objects released through deleteLater() die only when this event is delivered, and no event
    // loop runs here to do it. The second call takes deletions still waiting after the first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A selectable that is still registered fails the test that left it behind, instead of
    // receiving announcements in the next one.
    QVERIFY(Registry()->GetSelectables(-1, -1, -1, false).isEmpty());
}

CCannedSubject *TestExtremePointSelectable::Subject(double minimum, double maximum)
{
    m_subjects.push_back(std::make_unique<CCannedSubject>(m_simulationId, Result(minimum, maximum)));
    return m_subjects.back().get();
}

std::unique_ptr<CExtremePointSelectable> TestExtremePointSelectable::NewExtremePoint()
{
    auto point = std::make_unique<CExtremePointSelectable>(kExtremePointSelectableMask, m_simulationId, kExtremePointSelectableViewer, -1, true);
    // Set while there are no subjects, so it costs no search: the counts start at zero and the
    // first SetSubjects() already searches for kVariable.
    point->SetExtremeVariable(kVariable);
    return point;
}

QVector<qint64> TestExtremePointSelectable::Ids(const QList<CCannedSubject *> &subjects)
{
    // Order and repeats are kept, so an index returned by FindExtremeSubject() is also an index
    // into the list the test passed in.
    QVector<qint64> ids;
    for (const CCannedSubject *s : subjects)
        ids.append(s->GetSelectableId());
    return ids;
}

void TestExtremePointSelectable::newExtremePoint()
{
    CExtremePointSelectable point(kExtremePointSelectableMask, m_simulationId, kExtremePointSelectableViewer, -1, true);
    QVERIFY(Registry()->ContainsSelectable(&point));
    QCOMPARE(point.GetColumnCount(), qint64(2));
    QCOMPARE(point.GetBaseMask(), qint64(4));
    QCOMPARE(point.GetBaseDataDockMask(), qint64(4));
    QCOMPARE(point.GetExtremeVariable(), qint64(-1));
    QCOMPARE(point.GetExtremeOperator(), 0);
    QCOMPARE(point.GetPointSize(), -1.0);
    // The show flags start on although both drawables are forced invisible below. A flag holds
    // what was asked for; the drawable also needs an extreme to show.
    QVERIFY(point.IsShowLabel() && point.IsShowMin() && point.IsShowMax() && point.IsExtremeVisible());

    const QList<IDrawable *> drawables = point.GetDrawables(false);
    QCOMPARE(drawables, (QList<IDrawable *>{point.GetMinPointDrawable(), point.GetMaxPointDrawable()}));
    QCOMPARE(point.GetMinPointDrawable()->GetWireframeColor(), QColor(Qt::red));
    QCOMPARE(point.GetMaxPointDrawable()->GetWireframeColor(), QColor(Qt::blue));
    for (const IDrawable *d : drawables) {
        QCOMPARE(d->GetSelectable(), static_cast<ISelectable *>(&point));
        QVERIFY(d->IsForceInvisible());
    }

    // 0 asks for the minimum and 1 for the maximum. 2 is neither and gets -1 as well, also when
    // there are subjects, as overallExtremes() checks.
    for (const int which : {0, 1, 2})
        QCOMPARE(point.FindExtremeSubject(which), -1);
    QCOMPARE(point.GetExtremeValue(0), kHuge);
    QCOMPARE(point.GetExtremeValue(1), -kHuge);
    QCOMPARE(point.GetExtremeSubjectId(0), qint64(-1));
    QCOMPARE(point.GetExtremePoint(1), DVector3D());

    // The last argument decides whether the constructor registers the point; without it the
    // manager does not know the selectable.
    CExtremePointSelectable unregistered(kExtremePointSelectableMask, m_simulationId, kExtremePointSelectableViewer, -1, false);
    QVERIFY(!Registry()->ContainsSelectable(&unregistered));
}

void TestExtremePointSelectable::overallExtremes_data()
{
    QTest::addColumn<QVector<SRange>>("ranges");
    QTest::addColumn<int>("minimumIndex");
    QTest::addColumn<int>("maximumIndex");
    const double nan = std::nan("");
    QTest::newRow("one subject") << QVector<SRange>{{-1, 3}} << 0 << 0;
    QTest::newRow("apart") << QVector<SRange>{{0, 1}, {-5, 0.5}, {0.2, 9}} << 1 << 2;
    QTest::newRow("equal minima: the earlier") << QVector<SRange>{{1, 2}, {-3, 4}, {-3, 8}} << 1 << 2;
    QTest::newRow("equal maxima: the earlier") << QVector<SRange>{{1, 8}, {-3, 4}, {0, 8}} << 1 << 0;
    // -100 is below 0, but its maximum of -200 marks the subject as empty, so neither value counts
    // and subject 0 holds both extremes.
    QTest::newRow("nothing found, smaller minimum") << QVector<SRange>{{0, 1}, {-100, -200}} << 0 << 0;
    // One NaN drops the subject as a whole: the 50 next to it is not taken as the maximum, and
    // both indexes are 1. The next row checks the same with the NaN on the other side, where -7 is
    // ignored.
    QTest::newRow("NaN minimum") << QVector<SRange>{{nan, 50}, {0, 1}} << 1 << 1;
    QTest::newRow("NaN maximum") << QVector<SRange>{{0, 1}, {-7, nan}} << 0 << 0;
    // A minimum equal to the maximum is a real result, so the check for an empty one must not
    // reject equality.
    QTest::newRow("a single value") << QVector<SRange>{{2, 2}} << 0 << 0;
    QTest::newRow("nothing anywhere") << QVector<SRange>{{1, 0}, {5, -5}} << -1 << -1;
}

void TestExtremePointSelectable::overallExtremes()
{
    QFETCH(QVector<SRange>, ranges);
    QFETCH(int, minimumIndex);
    QFETCH(int, maximumIndex);
    QList<CCannedSubject *> subjects;
    for (const SRange &range : ranges)
        subjects.append(Subject(range.minimum, range.maximum));
    auto point = NewExtremePoint();
    point->SetSubjects(Ids(subjects));

    // In the row "apart" the minima are 0, -5 and 0.2 and the maxima 1, 0.5 and 9, which gives
    // index 1 here and index 2 for the maximum.
    QCOMPARE(point->FindExtremeSubject(0), minimumIndex);
    QCOMPARE(point->FindExtremeSubject(1), maximumIndex);
    QCOMPARE(point->FindExtremeSubject(2), -1);
    CPointDrawable *minPoint = point->GetMinPointDrawable();
    CPointDrawable *maxPoint = point->GetMaxPointDrawable();
    // Both show flags are still on, so visibility depends only on whether an extreme was found.
    QCOMPARE(minPoint->IsForceInvisible(), minimumIndex < 0);
    QCOMPARE(maxPoint->IsForceInvisible(), maximumIndex < 0);
    if (minimumIndex >= 0) {
        const double minimum = ranges.at(minimumIndex).minimum;
        QCOMPARE(point->GetExtremeValue(0), minimum);
        QCOMPARE(point->GetExtremePoint(0), DVector3D(minimum, 0, 0));
        QCOMPARE(minPoint->GetPoint(), DVector3D(minimum, 0, 0));
    } else {
        QCOMPARE(point->GetExtremeValue(0), kHuge);
    }
    if (maximumIndex >= 0) {
        const double maximum = ranges.at(maximumIndex).maximum;
        QCOMPARE(point->GetExtremeValue(1), maximum);
        QCOMPARE(maxPoint->GetPoint(), DVector3D(maximum, 1, 0));
    } else {
        QCOMPARE(point->GetExtremeValue(1), -kHuge);
    }
}

void TestExtremePointSelectable::subjectThatIsGone()
{
    CCannedSubject *subject = Subject(0, 1);
    auto point = NewExtremePoint();
    // 987654 names no selectable: searched, with no result, and ignored.
    point->SetSubjects({987654, subject->GetSelectableId()});
    // A computed flag says that the entry was searched, not that something was found. The unknown
    // id keeps its place with an empty result, so the real subject is at index 1.
    QCOMPARE(point->GetComputedFlags(), (QVector<bool>{true, true}));
    QVERIFY(!point->GetResults().at(0).HasResult());
    QCOMPARE(point->GetResults().at(0).minimumSelectable, qint64(-1));
    QCOMPARE(point->FindExtremeSubject(0), 1);
    QCOMPARE(subject->lastVariable, kVariable);
}

void TestExtremePointSelectable::addSubject()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(-1, 0.5);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a}));
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);

    point->AddSubject(b->GetSelectableId());
    QCOMPARE(point->GetSubjects(), Ids({a, b}));
    // Only the new subject is searched; a's stored result is used again. The -1 of b is below a's
    // 0, so the minimum moves to index 1.
    QCOMPARE(b->searches, 1);
    QCOMPARE(a->searches, 1);
    QCOMPARE(point->FindExtremeSubject(0), 1);
    QCOMPARE(announced.count(), 1);

    // Already a subject: nothing changes, nothing is searched or announced.
    announced.clear();
    point->AddSubject(a->GetSelectableId());
    QCOMPARE(point->GetSubjects(), Ids({a, b}));
    QCOMPARE(a->searches, 1);
    QCOMPARE(announced.count(), 0);
}

void TestExtremePointSelectable::removeSubjects()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(-1, 5);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a, b}));
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);

    // Ids that are not subjects leave the list alone, yet the call still announces once.
    // AddSubject() differs here: adding a present subject announces nothing.
    point->RemoveSubjects({123456, 654321});
    QCOMPARE(point->GetSubjects(), Ids({a, b}));
    QCOMPARE(announced.count(), 1);

    point->RemoveSubjects({b->GetSelectableId(), 123456});
    QCOMPARE(point->GetSubjects(), Ids({a}));
    // Results and flags run parallel to the subject list and must shrink with it, or later indexes
    // would point at the wrong subject.
    QCOMPARE(point->GetResults().size(), 1);
    QCOMPARE(point->GetComputedFlags().size(), 1);
    QCOMPARE(point->GetExtremeValue(0), 0.0);
    QCOMPARE(point->GetMaxPointDrawable()->GetPoint(), DVector3D(1, 1, 0));
    QCOMPARE(announced.count(), 2);
    // One search each, both from SetSubjects(). After the removal the extremes are chosen among
    // the stored results.
    QCOMPARE(a->searches + b->searches, 2);
}

void TestExtremePointSelectable::setSubjectsKeepsRepeats()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(-2, 3);
    auto point = NewExtremePoint();
    // Unlike AddSubject(), setting the list does not filter repeats. Each entry has a result and a
    // flag of its own, including the second a.
    point->SetSubjects(Ids({a, b, a}));
    QCOMPARE(point->GetSubjects(), Ids({a, b, a}));
    QCOMPARE(point->GetResults().size(), 3);
    QCOMPARE(point->GetComputedFlags(), (QVector<bool>{true, true, true}));
    QCOMPARE(point->FindExtremeSubject(0), 1);

    // A shorter list keeps the first entries and drops the rest.
    point->SetSubjects(Ids({b}));
    QCOMPARE(point->GetResults().size(), 1);
    // -2 is b's minimum. A first entry still holding a's old result would read 0.
    QCOMPARE(point->GetResults().first().minimum, -2.0);
}

void TestExtremePointSelectable::extremeVariable()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(2, 3);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a, b}));
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);

    // The same variable as NewExtremePoint() set, so nothing is searched or announced.
    point->SetExtremeVariable(kVariable);
    QCOMPARE(a->searches, 1);
    QCOMPARE(b->searches, 1);
    QCOMPARE(announced.count(), 0);

    // Every subject's result is out of date now, so each is searched once more, but the whole
    // change is announced once and not once per subject.
    point->SetExtremeVariable(kVariable + 1);
    QCOMPARE(point->GetExtremeVariable(), kVariable + 1);
    QCOMPARE(a->searches, 2);
    QCOMPARE(b->searches, 2);
    QCOMPARE(b->lastVariable, kVariable + 1);
    QCOMPARE(announced.count(), 1);
}

void TestExtremePointSelectable::extremeOperatorNeverSearches()
{
    CCannedSubject *a = Subject(0, 1);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a}));
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);

    point->SetExtremeOperator(3);
    QCOMPARE(point->GetExtremeOperator(), 3);
    QCOMPARE(announced.count(), 1);
    // Setting the same operator again is no change, so the count stays at 1.
    point->SetExtremeOperator(3);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(a->searches, 1);
}

void TestExtremePointSelectable::hiddenMinimumStaysHidden()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(-4, 2);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a}));
    CPointDrawable *minPoint = point->GetMinPointDrawable();

    point->SetShowMin(false);
    QVERIFY(minPoint->IsForceInvisible());
    QVERIFY(!point->GetMaxPointDrawable()->IsForceInvisible());
    // Adding a subject, changing the variable and hearing a subject's announcement each refresh
    // the points. None of the three may bring back a minimum that was switched off.
    point->AddSubject(b->GetSelectableId());
    QVERIFY(minPoint->IsForceInvisible());
    point->SetExtremeVariable(kVariable + 1);
    QVERIFY(minPoint->IsForceInvisible());
    Registry()->UpdateSelectable(b);
    QVERIFY(minPoint->IsForceInvisible());
    // It still follows the minimum while hidden.
    QCOMPARE(minPoint->GetPoint(), DVector3D(-4, 0, 0));

    point->SetShowMin(true);
    QVERIFY(!minPoint->IsForceInvisible());
}

void TestExtremePointSelectable::showingAMissingMinimumKeepsItHidden()
{
    auto point = NewExtremePoint();
    point->SetShowMin(false);
    // There are no subjects, so the flag comes back on while the drawable stays hidden for want of
    // an extreme.
    point->SetShowMin(true);
    point->SetShowMax(true);
    QVERIFY(point->IsShowMin());
    QVERIFY(point->GetMinPointDrawable()->IsForceInvisible());
    QVERIFY(point->GetMaxPointDrawable()->IsForceInvisible());
}

void TestExtremePointSelectable::deletedSubjectIsDropped()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(-4, 2);
    CCannedSubject *c = Subject(-1, 9);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a, b, c}));
    QCOMPARE(point->FindExtremeSubject(0), 1);

    // Deleting the subject announces it from the base destructor.
    m_subjects.erase(m_subjects.begin() + 1);
    QCOMPARE(point->GetSubjects(), Ids({a, c}));
    QCOMPARE(point->GetResults().size(), 2);
    // The index is 1 as before but now means c, which moved up from index 2. The point's place
    // tells them apart: x is -1 for c and was -4 for b.
    QCOMPARE(point->FindExtremeSubject(0), 1);
    QCOMPARE(point->GetMinPointDrawable()->GetPoint(), DVector3D(-1, 0, 0));
    // Chosen again without searching the others again.
    QCOMPARE(a->searches + c->searches, 2);
}

void TestExtremePointSelectable::changedSubjectIsSearchedAlone()
{
    CCannedSubject *a = Subject(0, 1);
    CCannedSubject *b = Subject(2, 3);
    CCannedSubject *outsider = Subject(-9, 9);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a, b}));

    // Changing the answer has no effect by itself; the announcement on the next line is what makes
    // the point search b again.
    b->result = Result(-6, 3);
    Registry()->UpdateSelectable(b);
    QCOMPARE(b->searches, 2);
    QCOMPARE(a->searches, 1);
    QCOMPARE(point->GetExtremeValue(0), -6.0);
    QCOMPARE(point->GetMinPointDrawable()->GetPoint(), DVector3D(-6, 0, 0));

    // This subject is registered in the same simulation and its -9 would win, but it is not in the
    // list, so its announcement causes no search. The total of 3 is one for a and two for b.
    Registry()->UpdateSelectable(outsider);
    QCOMPARE(outsider->searches, 0);
    QCOMPARE(a->searches + b->searches, 3);
}

void TestExtremePointSelectable::displaySettersAnnounceOnce()
{
    auto point = NewExtremePoint();
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);
    // Checks the number and the sender of the announcements, then clears the spy, so each call
    // covers just the setter before it. The count comes first because first() must not be called
    // on an empty list.
    const auto announcedOnce = [&]() {
        const bool once = announced.count() == 1
                          && qvariant_cast<ISelectable *>(announced.first().first()) == point.get();
        announced.clear();
        return once;
    };

    point->SetMinPointColor(Qt::green);
    QVERIFY(announcedOnce());
    QCOMPARE(point->GetMinPointDrawable()->GetWireframeColor(), QColor(Qt::green));
    point->SetMaxPointColor(Qt::yellow);
    QVERIFY(announcedOnce());
    QCOMPARE(point->GetMaxPointDrawable()->GetWireframeColor(), QColor(Qt::yellow));
    QCOMPARE(point->GetMinPointDrawable()->GetWireframeColor(), QColor(Qt::green));
    point->SetPointSize(12.5);
    QVERIFY(announcedOnce());
    QCOMPARE(point->GetPointSize(), 12.5);
    QCOMPARE(point->GetMinPointDrawable()->GetPointSize(), 12.5);
    QCOMPARE(point->GetMaxPointDrawable()->GetPointSize(), 12.5);
    point->SetShowLabel(false);
    QVERIFY(announcedOnce());
    QVERIFY(!point->IsShowLabel());
    point->SetShowMax(false);
    QVERIFY(announcedOnce());
    QVERIFY(!point->IsShowMax());
    point->SetShowMin(false);
    QVERIFY(announcedOnce());
    // Refreshing the points announces even though no setting has changed.
    point->UpdatePointDrawables();
    QVERIFY(announcedOnce());
}

void TestExtremePointSelectable::setVisibleReachesEveryDrawableQuietly()
{
    CCannedSubject *a = Subject(0, 1);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a}));
    QSignalSpy announced(Registry(), &CSelectableManager::SignalUpdateSelectable);

    point->SetVisible(false, false);
    QVERIFY(!point->IsExtremeVisible());
    for (const IDrawable *d : point->GetDrawables(false))
        QVERIFY(!static_cast<const CDrawable *>(d)->IsVisibleFlag());
    // The flag of its own: the points' display does not change it back.
    point->UpdatePointDrawables();
    QVERIFY(!point->IsExtremeVisible());
    // The one announcement comes from UpdatePointDrawables(). SetVisible() with false as its
    // second argument adds none, which the last check shows on its own.
    QCOMPARE(announced.count(), 1);

    announced.clear();
    point->SetVisible(true, false);
    QVERIFY(point->IsExtremeVisible());
    QVERIFY(point->GetMinPointDrawable()->IsVisible());
    QCOMPARE(announced.count(), 0);
}

void TestExtremePointSelectable::subjectsOfEachOtherDoNotLoop()
{
    auto first = NewExtremePoint();
    auto second = NewExtremePoint();
    // The point becomes its own subject, and the two points become subjects of each other;
    // AddSubject() accepts both cases.
    first->AddSubject(first->GetSelectableId());
    first->AddSubject(second->GetSelectableId());
    second->AddSubject(first->GetSelectableId());
    // An announcement makes a point search and may lead to another announcement. Were that passed
    // around the circle without end, these calls would not return, so getting past them is the
    // main check.
    Registry()->UpdateSelectable(first.get());
    Registry()->UpdateSelectable(second.get());
    QCOMPARE(first->GetSubjects().size(), 2);
    QCOMPARE(first->FindExtremeSubject(0), -1);
}

void TestExtremePointSelectable::destroyedWhileRegistered()
{
    CCannedSubject *a = Subject(0, 1);
    auto point = NewExtremePoint();
    point->SetSubjects(Ids({a}));
    // The manager announces the deletion from the base destructor; the
    // extreme point must not hear it then.
    point.reset();
    QVERIFY(Registry()->GetSelectables(kExtremePointSelectableViewer, m_simulationId, kExtremePointSelectableMask, false).isEmpty());
    auto other = NewExtremePoint();
    other->SetSubjects(Ids({a}));
    // The opposite order: the subject dies while the point lives, and the point has to drop the id
    // from its list.
    m_subjects.clear();
    QVERIFY(other->GetSubjects().isEmpty());
}

void TestExtremePointSelectable::followsTheTimeStep()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetSimulationTime(kExtremePointSelectableViewer, m_simulationId, 1.0);
    // Declared before the point, so the point is destroyed first and does not have to handle the
    // end of its subject.
    CSeriesSubject subject(m_simulationId);
    const std::unique_ptr<CExtremePointSelectable> point = NewExtremePoint();
    point->SetSubjects({subject.GetSelectableId()});
    QCOMPARE(point->GetExtremeValue(0), 10.0);
    // Made at step 1, it shows step 3's extremes at step 3, and step 2's after.
    for (const double time : {3.0, 2.0}) {
        // Nothing announces the subject here; the change of time alone has to make the point
        // search again. Going on to 3 and then back to 2 shows that it follows both ways.
        simulations->SetSimulationTime(kExtremePointSelectableViewer, m_simulationId, time);
        QCOMPARE(point->GetExtremeValue(0), 10.0 * time);
        QCOMPARE(point->GetExtremeValue(1), 10.0 * time + 1.0);
        QCOMPARE(point->GetExtremePoint(0).x, time);
    }
    // Another view's time is not this one's.
    simulations->SetSimulationTime(kExtremePointSelectableViewer + 1, m_simulationId, 1.0);
    // Still step 2's minimum. Had the point followed the other viewer's time of 1, this would read
    // 10.
    QCOMPARE(point->GetExtremeValue(0), 20.0);
}

// The class with Q_OBJECT is defined in a source file, so the moc output included after this line
// is needed for the test to link.
QTEST_MAIN(TestExtremePointSelectable)
#include "tst_extremepointselectable.moc"
