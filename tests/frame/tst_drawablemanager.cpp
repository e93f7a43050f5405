/*
 * Exercises the registry that files drawables by viewer and simulation and finds them by id or by
 * variable. Each slot except the last makes its own CDrawableManager and, declared after it, a
 * CScene that creates, owns and registers the drawables, so nothing carries over between tests.
 * Expected lists are compared in order, because registration order is part of the behaviour: a
 * removal leaves the rest in sequence, and a drawable that is moved or added again goes to the
 * end.
 */
#include "doubles/plaindrawable.h"
#include "frame/drawablemanager.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace
{

using CFakeDrawable = CPlainDrawable;

// Drawables of a test, registered the way their constructors register them.
class CScene
{
public:
    explicit CScene(CDrawableManager &manager) : m_manager(manager) {}

    // Ids run from 100 in the order of the calls, so they are unique within a scene and differ
    // from the viewer and simulation numbers used here. The scene keeps ownership of the returned
    // pointer.
    CFakeDrawable *Add(qint64 viewerId, qint64 simulationId, qint64 scalar = -1, qint64 vector = -1,
                       qint64 threshold = -1)
    {
        m_drawables.push_back(std::make_unique<CFakeDrawable>(qint64(m_drawables.size()) + 100, viewerId,
                                                              simulationId, scalar, vector, threshold));
        CFakeDrawable *d = m_drawables.back().get();
        m_manager.AddDrawable(viewerId, simulationId, d);
        return d;
    }

private:
    CDrawableManager &m_manager;
    // The manager is given raw pointers, so each drawable has its own allocation and keeps its
    // address when the vector grows.
    std::vector<std::unique_ptr<CFakeDrawable>> m_drawables;
};

} // namespace

class TestDrawableManager : public QObject
{
    Q_OBJECT

private slots:
    void listsByViewerAndPair();
    void removingLastOfPairKeepsViewer();
    void unknownKeysAreEmpty();
    void moveGoesToEndOfNewViewer();
    void removeUnregisteredChangesNothing();
    void registeringTwiceAddsOnce();
    void removalsKeepOrderOfTheRest();
    void usingVariable();
    void instanceIsOne();
};

void TestDrawableManager::listsByViewerAndPair()
{
    CDrawableManager manager;
    CScene scene(manager);
    IDrawable *a = scene.Add(1, 10);
    IDrawable *b = scene.Add(1, 20);
    IDrawable *c = scene.Add(1, 10);
    IDrawable *other = scene.Add(2, 10);

    // -1 as the simulation asks for all drawables of the viewer, in the order they were added
    // across its simulations.
    QCOMPARE(manager.GetDrawables(1, -1), (DrawableList{a, b, c}));
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{a, c}));
    QCOMPARE(manager.GetDrawables(1, 20), (DrawableList{b}));
    QCOMPARE(manager.GetDrawables(2, -1), (DrawableList{other}));
    QCOMPARE(manager.FindDrawable(b->GetId()), b);
    QCOMPARE(manager.FindDrawable(other->GetId()), other);
}

void TestDrawableManager::removingLastOfPairKeepsViewer()
{
    CDrawableManager manager;
    CScene scene(manager);
    IDrawable *a = scene.Add(1, 10);
    IDrawable *b = scene.Add(1, 20);

    manager.RemoveDrawable(a);
    QVERIFY(manager.GetDrawables(1, 10).isEmpty());
    QCOMPARE(manager.GetDrawables(1, -1), (DrawableList{b}));
    QCOMPARE(manager.FindDrawable(a->GetId()), nullptr);

    // The pair comes back fresh when a drawable registers under it again.
    manager.AddDrawable(1, 10, a);
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{a}));
    QCOMPARE(manager.GetDrawables(1, -1), (DrawableList{b, a}));
}

void TestDrawableManager::unknownKeysAreEmpty()
{
    CDrawableManager manager;
    CScene scene(manager);
    scene.Add(1, 10);
    QVERIFY(manager.GetDrawables(7, -1).isEmpty());
    QVERIFY(manager.GetDrawables(7, 10).isEmpty());
    QVERIFY(manager.GetDrawables(1, 99).isEmpty());
    QCOMPARE(manager.FindDrawable(-1), nullptr);
    QCOMPARE(manager.FindDrawable(12345), nullptr);
    QVERIFY(manager.GetDrawablesUsingVariable(5).isEmpty());
    // A null drawable is ignored by all three calls, so the one registered at the start is still
    // alone.
    manager.RemoveDrawable(nullptr);
    manager.MoveDrawable(nullptr, 3);
    manager.AddDrawable(1, 10, nullptr);
    QCOMPARE(manager.GetDrawables(1, -1).size(), 1);
}

void TestDrawableManager::moveGoesToEndOfNewViewer()
{
    CDrawableManager manager;
    CScene scene(manager);
    IDrawable *a = scene.Add(1, 10);
    IDrawable *b = scene.Add(1, 10);
    IDrawable *c = scene.Add(2, 10);

    // The move also writes the new viewer id into the drawable and keeps its simulation, so a
    // leaves both lists of viewer 1 and joins both lists of viewer 2 behind c.
    manager.MoveDrawable(a, 2);
    QCOMPARE(a->GetViewerId(), qint64(2));
    QCOMPARE(manager.GetDrawables(1, -1), (DrawableList{b}));
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{b}));
    QCOMPARE(manager.GetDrawables(2, -1), (DrawableList{c, a}));
    QCOMPARE(manager.GetDrawables(2, 10), (DrawableList{c, a}));
    QCOMPARE(manager.FindDrawable(a->GetId()), a);
}

void TestDrawableManager::removeUnregisteredChangesNothing()
{
    CDrawableManager manager;
    CScene scene(manager);
    IDrawable *a = scene.Add(1, 10);
    // It has the same viewer and simulation as a but another id and address, so a removal that
    // went by the pair alone would take out a.
    CFakeDrawable stranger(a->GetId() + 50, 1, 10);
    manager.RemoveDrawable(&stranger);
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{a}));
    QCOMPARE(manager.FindDrawable(a->GetId()), a);
}

void TestDrawableManager::registeringTwiceAddsOnce()
{
    CDrawableManager manager;
    CScene scene(manager);
    IDrawable *a = scene.Add(1, 10);
    manager.AddDrawable(1, 10, a);
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{a}));
    QCOMPARE(manager.GetDrawables(1, -1), (DrawableList{a}));
    // One removal takes it out for good.
    manager.RemoveDrawable(a);
    QCOMPARE(manager.FindDrawable(a->GetId()), nullptr);
    QVERIFY(manager.GetDrawables(1, -1).isEmpty());
}

void TestDrawableManager::removalsKeepOrderOfTheRest()
{
    CDrawableManager manager;
    CScene scene(manager);
    DrawableList all;
    // n = 0, 3, 6 and 9 go to simulation 10 and the rest to 20, while even n use variable 7. The
    // patterns overlap, so the removals below take entries out of both simulations.
    for (int n = 0; n < 12; ++n)
        all.append(scene.Add(1, n % 3 == 0 ? 10 : 20, n % 2 == 0 ? 7 : -1));
    // Every other one goes, with a read between some of the removals.
    DrawableList kept;
    for (int n = 0; n < all.size(); ++n) {
        if (n % 2 == 0) {
            manager.RemoveDrawable(all.at(n));
            // By n = 4 the entries 0, 2 and 4 are gone, which leaves 9. Reading halfway checks
            // that the list is right between removals and not just after the last one.
            if (n == 4)
                QCOMPARE(manager.GetDrawables(1, -1).size(), 12 - 3);
        } else {
            kept.append(all.at(n));
        }
    }
    QCOMPARE(manager.GetDrawables(1, -1), kept);
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{all.at(3), all.at(9)}));
    QCOMPARE(manager.GetDrawables(1, 20), (DrawableList{all.at(1), all.at(5), all.at(7), all.at(11)}));
    QVERIFY(manager.GetDrawablesUsingVariable(7).isEmpty());
    for (int n = 0; n < all.size(); ++n)
        QCOMPARE(manager.FindDrawable(all.at(n)->GetId()), n % 2 == 0 ? nullptr : all.at(n));

    // One taken out and put back goes to the end; a second removal of a
    // drawable already gone changes nothing.
    manager.RemoveDrawable(all.at(3));
    manager.RemoveDrawable(all.at(3));
    manager.AddDrawable(1, 10, all.at(3));
    manager.AddDrawable(1, 10, all.at(0));
    QCOMPARE(manager.GetDrawables(1, 10), (DrawableList{all.at(9), all.at(3), all.at(0)}));
    QCOMPARE(manager.GetDrawables(1, -1),
             (DrawableList{all.at(1), all.at(5), all.at(7), all.at(9), all.at(11), all.at(3), all.at(0)}));
    QCOMPARE(manager.GetDrawablesUsingVariable(7), (DrawableList{all.at(0)}));
    QCOMPARE(manager.FindDrawable(all.at(0)->GetId()), all.at(0));
}

void TestDrawableManager::usingVariable()
{
    CDrawableManager manager;
    CScene scene(manager);
    // a uses 7 as its scalar, c as its vector and d as both, yet d is listed once. c was
    // registered before d but comes after it, since viewer 1 was first used later than viewer 2.
    IDrawable *a = scene.Add(2, 10, 7, -1);
    scene.Add(2, 10, 3, 4);
    IDrawable *c = scene.Add(1, 11, -1, 7);
    IDrawable *d = scene.Add(2, 12, 7, 7);
    // A threshold variable alone does not count.
    scene.Add(1, 11, -1, -1, 7);
    // Viewer order (2 was used first), then registration order inside it.
    QCOMPARE(manager.GetDrawablesUsingVariable(7), (DrawableList{a, d, c}));
    QVERIFY(manager.GetDrawablesUsingVariable(8).isEmpty());
}

void TestDrawableManager::instanceIsOne()
{
    // Two null pointers would compare equal, so the instance is checked for null first.
    QVERIFY(CDrawableManager::Instance());
    QCOMPARE(CDrawableManager::Instance(), CDrawableManager::Instance());
}

QTEST_GUILESS_MAIN(TestDrawableManager)
#include "tst_drawablemanager.moc"
