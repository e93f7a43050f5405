// The scoped list of fetched grids and solutions: every one is handed back
// once when the scope is left, however it is left.

#include "analysis/filters/releasedisposables.h"

#include <QtTest>

#include <new>

namespace
{
// Writes its name to the log on each Dispose, so a repeated call shows up as a repeated name. It
// holds the log by reference, which must therefore outlive it.
class CCountedDisposable : public IDisposable
{
public:
    explicit CCountedDisposable(QStringList &log, const QString &name) : m_log(log), m_name(name) {}
    void Dispose() override { m_log.append(m_name); }

private:
    QStringList &m_log;
    QString m_name;
};
} // namespace

class TestReleaseDisposables : public QObject
{
    Q_OBJECT

private slots:
    void handsBackEveryItemOnce();
    void handsBackWhenMemoryRunsOut();
};

void TestReleaseDisposables::handsBackEveryItemOnce()
{
    QStringList log;
    CCountedDisposable grid(log, QStringLiteral("grid"));
    CCountedDisposable solution(log, QStringLiteral("solution"));
    {
        ReleaseDisposables held;
        held.Add(&grid);
        // A null is dropped on Add, so two items are held, not three.
        held.Add(nullptr);
        held.Add(&solution);
        QCOMPARE(held.Items().size(), 2);
        // Nothing is handed back before the scope ends.
        QVERIFY(log.isEmpty());
    }
    // Handed back in the order they were added.
    QCOMPARE(log, (QStringList{"grid", "solution"}));
}

void TestReleaseDisposables::handsBackWhenMemoryRunsOut()
{
    QStringList log;
    CCountedDisposable grid(log, QStringLiteral("grid"));
    try {
        ReleaseDisposables held;
        held.Add(&grid);
        // Stack unwinding destroys the list before the handler runs, so the grid is logged by the
        // time of the check.
        throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
    }
    QCOMPARE(log, QStringList{"grid"});
}

QTEST_GUILESS_MAIN(TestReleaseDisposables)
#include "tst_releasedisposables.moc"
