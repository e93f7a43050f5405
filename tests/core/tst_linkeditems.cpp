// Link groups: queries by signature, linking with the question of how to
// unify differing data, propagation of edits and the check after loading.

#include "undodoubles.h"

#include "core/prompt.h"

#include <QtTest>

namespace
{
const QString kData = QStringLiteral("Link.Data");

// An item of the kind with a shape, linked data and link flag.
qint64 AddShaped(CUndoTestSimulation &simulation, qint64 kind, const QString &shape, const QString &data,
                 bool linked, const QString &name = QString())
{
    const qint64 id = simulation.Add(kind, QString());
    CItem *item = simulation.GetItem(id, 0);
    item->SetString(QStringLiteral("Shape"), shape, QString());
    item->SetString(kData, data, QString());
    // The flag is set straight on the item and not through LinkItems, so a test can start with
    // linked items whose data differ.
    item->SetLinked(linked);
    item->SetNamePart(name, 0);
    item->CreateSelectables(-1);
    return id;
}

// The item is dereferenced unchecked, so the id must belong to an item of this simulation; the
// same holds for LinkedOf.
QString DataOf(const ISimulation &simulation, qint64 id)
{
    return simulation.GetItem(id, 0)->GetString(kData, QString());
}

bool LinkedOf(const ISimulation &simulation, qint64 id)
{
    return simulation.GetItem(id, 0)->IsLinked();
}

// Keeps the order of the list, so comparisons against an expected vector check the order of a
// query's result as well as its members.
QVector<qint64> IdsOf(const QList<CItem *> &items)
{
    QVector<qint64> ids;
    for (const CItem *item : items)
        ids.append(item->GetItemId());
    return ids;
}

// Installs a scripted prompt service for its lifetime.
class CPromptScope
{
public:
    // Install hands back the service that was active before. The destructor puts it back before
    // m_service is destroyed, so the global prompt never points at a dead service. Tests declare
    // the scope before the simulation, which is therefore destroyed while the scripted service is
    // still installed.
    CPromptScope() { m_previous = Prompt::Install(&m_service); }
    ~CPromptScope() { Prompt::Install(m_previous); }
    CScriptedPromptService &Service() { return m_service; }

private:
    CScriptedPromptService m_service;
    IPromptService *m_previous = nullptr;
};
} // namespace

// Each slot builds its own host and simulation, so no items carry over between rows. A slot ending
// in _data fills the table for the slot of the same name, which Qt Test runs once per row and
// which reads the columns with QFETCH. Tests that may raise a question queue the answer first, act
// on the simulation, then read the transcript to see what was asked.
class TestLinkedItems : public QObject
{
    Q_OBJECT

private slots:
    void queries();
    void linking_data();
    void linking();
    void batchRunsNeverAsk();
    void unlinkingNeverAsks();
    void propagation_data();
    void propagation();
    void checkAfterLoading_data();
    void checkAfterLoading();
};

void TestLinkedItems::queries()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {});
    const qint64 a = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("x"), true);
    const qint64 b = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("x"), false);
    const qint64 c = AddShaped(simulation, 2, QStringLiteral("S"), QStringLiteral("x"), true);
    const qint64 d = AddShaped(simulation, 1, QString(), QStringLiteral("x"), true);
    const qint64 e = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("x"), true);
    // The grid is set on a, c and e only. As c is of kind 2, it shares shape and grid with a but
    // must stay out of a's groups.
    simulation.GetItem(a, 0)->SetString(QStringLiteral("Grid"), QStringLiteral("G"), QString());
    simulation.GetItem(c, 0)->SetString(QStringLiteral("Grid"), QStringLiteral("G"), QString());
    simulation.GetItem(e, 0)->SetString(QStringLiteral("Grid"), QStringLiteral("G"), QString());

    // The second argument limits the result to linked items: with false the unlinked b is found,
    // with true it drops out.
    QCOMPARE(IdsOf(simulation.FindItemsWithSameShape(a, false)), (QVector<qint64>{a, b, e}));
    QCOMPARE(IdsOf(simulation.FindItemsWithSameShape(a, true)), (QVector<qint64>{a, e}));
    // Asked from the unlinked b, the linked-only query gives b alone, although a and e are linked
    // and have the same shape.
    QCOMPARE(IdsOf(simulation.FindItemsWithSameShape(b, true)), QVector<qint64>{b});
    // An empty shape does not make a group: d finds only itself.
    QCOMPARE(IdsOf(simulation.FindItemsWithSameShape(d, false)), QVector<qint64>{d});
    QVERIFY(simulation.FindItemsWithSameShape(99, false).isEmpty());
    // An empty signature matches nothing, not even d, which is of kind 1 and has an empty shape.
    QVERIFY(simulation.FindItemsWithShapeSignature(1, QByteArray(), false).isEmpty());
    QCOMPARE(IdsOf(simulation.FindItemsWithShapeSignature(2, "S", true)), QVector<qint64>{c});

    QCOMPARE(IdsOf(simulation.FindItemsWithSameGrid(a)), (QVector<qint64>{a, e}));
    // Without a grid of its own, b is still returned as the sole member of its group.
    QCOMPARE(IdsOf(simulation.FindItemsWithSameGrid(b)), QVector<qint64>{b});
    QVERIFY(simulation.FindItemsWithSameGrid(99).isEmpty());
    QVERIFY(simulation.FindItemsWithGridSignature(1, QByteArray()).isEmpty());
}

void TestLinkedItems::linking_data()
{
    QTest::addColumn<QString>("dataB");
    QTest::addColumn<int>("answer"); // -2: not asked; -1: dialog cancelled
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected"); // data of a, b, c after linking a and b
    QTest::addColumn<bool>("linked");

    // c is already linked in the group with "group" data.
    QTest::newRow("agreeing data") << "group" << -2 << true << "group group group" << true;
    QTest::newRow("cancelled") << "own" << -1 << false << "group own group" << false;
    // Accepting the dialog with option 0 ends like closing it: nothing is linked and b keeps its
    // data.
    QTest::newRow("cancel link chosen") << "own" << 0 << false << "group own group" << false;
    QTest::newRow("unify items to group") << "own" << 1 << true << "group group group" << true;
    // The expected text here is only a placeholder; linking() replaces it when the answer is 2.
    QTest::newRow("unify group to items") << "own" << 2 << true << "group group group" << true;
}

void TestLinkedItems::linking()
{
    QFETCH(QString, dataB);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, expected);
    QFETCH(bool, linked);

    CUndoTestHost host;
    CPromptScope prompt;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {7});
    const qint64 a = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("group"), false, QStringLiteral("Wall"));
    const qint64 b = AddShaped(simulation, 1, QStringLiteral("S"), dataB, false);
    const qint64 c = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("group"), true);
    // With the data above, a and c both hold "group", so options 1 and 2 would end alike. Giving a
    // "own" and c "linked" makes the direction visible: all three must end with "own".
    if (answer == 2) {
        // Unifying the group to the items: the first given item's data win.
        simulation.GetItem(a, 0)->SetString(kData, QStringLiteral("own"), QString());
        simulation.GetItem(c, 0)->SetString(kData, QStringLiteral("linked"), QString());
        expected = QStringLiteral("own own own");
    }
    // For -2 nothing is queued. For -1 the choice is queued as not accepted, and from 0 up the
    // answer is the index of the chosen option.
    if (answer >= -1) {
        SPromptChoiceAnswer choice;
        choice.accepted = answer >= 0;
        choice.index = answer;
        prompt.Service().QueueChoice(choice);
    }

    QCOMPARE(simulation.LinkItems({a, b}, true), result);

    const auto &asked = prompt.Service().Transcript();
    QCOMPARE(asked.size(), answer == -2 ? 0 : 1);
    if (!asked.isEmpty()) {
        // The name in the title comes from a, the only item added with a name part.
        QCOMPARE(asked.first().title, QStringLiteral("Link Items: Wall"));
        QCOMPARE(asked.first().text,
                 QStringLiteral("The data between the linked items must match. What would you like to do?"));
    }
    QCOMPARE(QStringList({DataOf(simulation, a), DataOf(simulation, b), DataOf(simulation, c)}).join(QLatin1Char(' ')),
             expected);
    QCOMPARE(LinkedOf(simulation, a), linked);
    QCOMPARE(LinkedOf(simulation, b), linked);
    // The item that was linked before stays linked, even when linking the others is cancelled.
    QVERIFY(LinkedOf(simulation, c));
    // Items that took new data had their drawables rebuilt.
    QCOMPARE(host.RefreshCount(1, b) > 0, dataB != DataOf(simulation, b));
}

void TestLinkedItems::batchRunsNeverAsk()
{
    CUndoTestHost host;
    CPromptScope prompt;
    CUndoTestSimulation simulation;
    simulation.SetBool(QStringLiteral("IsBatchMode"), true, false);
    const qint64 a = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("one"), false);
    const qint64 b = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("two"), false);
    // This answer would unify the data if it were used, so the failed link below shows that the
    // queue was not consulted.
    prompt.Service().QueueChoice({true, 1, QString()});

    // The default answer is the first option: the link is cancelled.
    QVERIFY(!simulation.LinkItems({a, b}, true));
    QVERIFY(prompt.Service().Transcript().isEmpty());
    QVERIFY(!LinkedOf(simulation, a));
    QCOMPARE(DataOf(simulation, b), QStringLiteral("two"));
}

void TestLinkedItems::unlinkingNeverAsks()
{
    CUndoTestHost host;
    CPromptScope prompt;
    CUndoTestSimulation simulation;
    const qint64 a = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("one"), true);
    const qint64 b = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("two"), true);
    // No item has the id 42; it is passed over and the call still succeeds. The differing data of
    // a and b raise no question, because unlinked items need not agree.
    QVERIFY(simulation.LinkItems({a, b, 42}, false));
    QVERIFY(prompt.Service().Transcript().isEmpty());
    QVERIFY(!LinkedOf(simulation, a));
    QVERIFY(!LinkedOf(simulation, b));
    QCOMPARE(DataOf(simulation, b), QStringLiteral("two"));
}

void TestLinkedItems::propagation_data()
{
    QTest::addColumn<bool>("sourceLinked");
    QTest::addColumn<QString>("sourceData");
    QTest::addColumn<QString>("expected"); // data of the linked peer, the unlinked peer, the other shape

    QTest::newRow("linked item") << true << "edited" << "edited before before";
    QTest::newRow("unlinked item") << false << "edited" << "before before before";
    // A linked source with empty data must not wipe its peers.
    QTest::newRow("empty data") << true << "" << "before before before";
}

void TestLinkedItems::propagation()
{
    QFETCH(bool, sourceLinked);
    QFETCH(QString, sourceData);
    QFETCH(QString, expected);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(2);
    host.Show(&simulation, {1});
    // The source holds the edited data from the start, which stands for an edit already made but
    // not yet passed on.
    const qint64 source = AddShaped(simulation, 1, QStringLiteral("S"), sourceData, sourceLinked);
    const qint64 peer = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("before"), true);
    const qint64 unlinked = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("before"), false);
    // Linked and of the same kind, but with another shape, so it must keep "before" in every row.
    const qint64 other = AddShaped(simulation, 1, QStringLiteral("T"), QStringLiteral("before"), true);

    simulation.PropagateLinkedData(source);
    QCOMPARE(QStringList({DataOf(simulation, peer), DataOf(simulation, unlinked), DataOf(simulation, other)})
                 .join(QLatin1Char(' ')),
             expected);
    // Both sides are true only in the first row; in the others the peer keeps its data and must
    // not be refreshed.
    QCOMPARE(host.RefreshCount(2, peer) > 0, DataOf(simulation, peer) == QStringLiteral("edited"));
    QCOMPARE(host.RefreshCount(2, unlinked), 0);

    // Alone in its group: nothing to do.
    const qint64 alone = AddShaped(simulation, 1, QStringLiteral("U"), QStringLiteral("solo"), true);
    simulation.PropagateLinkedData(alone);
    QCOMPARE(DataOf(simulation, alone), QStringLiteral("solo"));
    QCOMPARE(host.RefreshCount(2, alone), 0);
}

void TestLinkedItems::checkAfterLoading_data()
{
    QTest::addColumn<QString>("dataB");
    QTest::addColumn<bool>("linkedB");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("linkedAfter");

    QTest::newRow("no linked items") << "two" << false << 0 << 0 << false;
    QTest::newRow("linked group agrees") << "one" << true << 0 << 0 << true;
    // Option 0 dissolves the group: both items lose their link flag and keep their differing data.
    QTest::newRow("differing group cancelled") << "two" << true << 0 << 1 << false;
    QTest::newRow("differing group unified") << "two" << true << 1 << 1 << true;
}

void TestLinkedItems::checkAfterLoading()
{
    QFETCH(QString, dataB);
    QFETCH(bool, linkedB);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, linkedAfter);

    CUndoTestHost host;
    CPromptScope prompt;
    CUndoTestSimulation simulation;
    // Despite its name, linkedB sets the flag of both a and b, so the pair starts either wholly
    // linked or wholly unlinked.
    const qint64 a = AddShaped(simulation, 1, QStringLiteral("S"), QStringLiteral("one"), linkedB);
    const qint64 b = AddShaped(simulation, 1, QStringLiteral("S"), dataB, linkedB);
    // A linked item alone in its group has nothing to disagree with, so it adds no question to the
    // expected count.
    AddShaped(simulation, 1, QStringLiteral("T"), QStringLiteral("lone"), true);
    // Queued in every row, also where no question is expected; the transcript size tells whether
    // it was used.
    prompt.Service().QueueChoice({true, answer, QString()});

    simulation.CheckAllLinkedGroups();
    QCOMPARE(prompt.Service().Transcript().size(), questions);
    QCOMPARE(LinkedOf(simulation, a), linkedAfter);
    QCOMPARE(LinkedOf(simulation, b), linkedAfter);
    // After cancelling, the data may differ, so they are compared only if the link survived. The
    // check is for agreement, not for whose data won.
    if (linkedAfter)
        QCOMPARE(DataOf(simulation, a), DataOf(simulation, b));
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestLinkedItems)
#include "tst_linkeditems.moc"
