#pragma once
// New items through a module's own commands, with deletes, Undo, Redo and
// a save and open between them: the ids the new items get. Each module
// test supplies the commands; the rows are the same for every module.

#include "core/simulation.h"

#include <QStringList>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace ItemIdSteps
{
// The commands of one module on its open simulation.
struct SCommands
{
    // The simulation the commands work on now.
    std::function<ISimulation *()> simulation;
    // Makes one item as the user would; its id, -1 when none was made.
    std::function<qint64()> add;
    // Deletes the item as the user would.
    std::function<void(qint64)> remove;
    // Saves the simulation, closes it and opens the file again.
    std::function<bool()> reopen;
};

// Steps: "+" makes an item, "-" deletes the newest one made, "undo" and
// "redo" step back and forth, "reopen" saves and opens again. Made: each
// new item's id less the first one's. Held: which of the made items exist
// at the end, by position among them. One set of rows per command that
// makes an item, named in the column "command"; rows with a step the
// module's test cannot take are left out.
inline void AddRows(const QStringList &commands, const QStringList &untaken = {})
{
    struct SRow
    {
        const char *name;
        QStringList steps;
        QVector<qint64> made;
        QVector<int> held;
    };
    const QList<SRow> rows{
        {"added, deleted, added", {"+", "-", "+"}, {0, 1}, {1}},
        {"added, taken back, added", {"+", "undo", "+"}, {0, 1}, {1}},
        {"added, taken back, redone, added", {"+", "undo", "redo", "+"}, {0, 1}, {0, 1}},
        {"added, deleted, reopened, added", {"+", "-", "reopen", "+"}, {0, 1}, {1}},
        {"added, deleted, taken back, reopened, added", {"+", "-", "undo", "reopen", "+"}, {0, 1}, {0, 1}},
    };
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector<qint64>>("made");
    QTest::addColumn<QVector<int>>("held");
    for (const QString &command : commands) {
        for (const SRow &row : rows) {
            if (std::any_of(untaken.cbegin(), untaken.cend(),
                            [&row](const QString &step) { return row.steps.contains(step); }))
                continue;
            QTest::addRow("%s: %s", qPrintable(command), row.name) << command << row.steps << row.made << row.held;
        }
    }
}

// Runs the row's steps through the commands and checks the ids.
inline void Run(const SCommands &commands)
{
    QFETCH(QStringList, steps);
    QFETCH(QVector<qint64>, made);
    QFETCH(QVector<int>, held);
    QVector<qint64> ids;
    for (const QString &step : steps) {
        if (step == QLatin1String("+")) {
            const qint64 id = commands.add();
            QVERIFY2(id != -1, "the command made no item");
            ids.append(id);
        } else if (step == QLatin1String("-")) {
            commands.remove(ids.last());
            QVERIFY(!commands.simulation()->GetItem(ids.last(), -1));
        } else if (step == QLatin1String("undo")) {
            commands.simulation()->Undo();
        } else if (step == QLatin1String("redo")) {
            commands.simulation()->Redo();
        } else if (step == QLatin1String("reopen")) {
            QVERIFY(commands.reopen());
        }
    }
    QVector<qint64> relative;
    for (qint64 id : qAsConst(ids))
        relative.append(id - ids.first());
    QCOMPARE(relative, made);
    QVector<int> present;
    for (int n = 0; n < ids.size(); ++n) {
        if (commands.simulation()->GetItem(ids.at(n), -1))
            present.append(n);
    }
    QCOMPARE(present, held);
}
} // namespace ItemIdSteps
