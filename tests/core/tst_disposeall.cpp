// DisposeAll: every non-null element disposed exactly once and the list left
// empty, also when a disposal changes the list it walks.

#include "core/services/memoryitem.h"

#include <QtTest>

namespace
{
class CCountedItem : public IDisposable
{
public:
    void Dispose() override
    {
        ++disposals;
        if (owner)
            owner->removeAll(this);
    }

    int disposals = 0;
    // The list the item leaves when it is disposed, as a manager's list would.
    QVector<CCountedItem *> *owner = nullptr;
};
} // namespace

class TestDisposeAll : public QObject
{
    Q_OBJECT

private slots:
    void nullEntriesAreSkipped();
    void disposalThatRemovesItselfFromTheList();
    void emptyList();
};

void TestDisposeAll::nullEntriesAreSkipped()
{
    CCountedItem a;
    CCountedItem b;
    QVector<CCountedItem *> list = {nullptr, &a, nullptr, &b, nullptr};
    DisposeAll(list);
    QVERIFY(list.isEmpty());
    QCOMPARE(a.disposals, 1);
    QCOMPARE(b.disposals, 1);
}

void TestDisposeAll::disposalThatRemovesItselfFromTheList()
{
    QVector<CCountedItem *> list;
    CCountedItem items[4];
    for (CCountedItem &item : items) {
        item.owner = &list;
        list.append(&item);
    }
    DisposeAll(list);
    QVERIFY(list.isEmpty());
    for (const CCountedItem &item : items)
        QCOMPARE(item.disposals, 1);
}

void TestDisposeAll::emptyList()
{
    QVector<IDisposable *> list;
    DisposeAll(list);
    QVERIFY(list.isEmpty());
}

QTEST_MAIN(TestDisposeAll)
#include "tst_disposeall.moc"
