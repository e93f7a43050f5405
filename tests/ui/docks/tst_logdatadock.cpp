// The log dock on the Kelvo bench with log items reading files the test
// writes: titles, the table, double-clicks that change nothing, deletion,
// other modules' simulations, reading again after the solver appended rows,
// and files that cannot be read, reported with the table kept. Convergence
// histories come from files written with the CGNS library.

#include "kelvodocksfixture.h"

#include "frame/widgetmanager.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/docks/logdatadock.h"
#include "modules/cgns/cgnsstructsimulation.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/fenro/fenrologitem.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/plot3d/plot3dsimulation.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <cgnslib.h>
#include <sys/stat.h>

namespace
{
// A fixed-width log table of three columns and the given rows.
QByteArray LogDockTableBytes(int rows)
{
    // Five header lines, from which the log item has to get three columns. The rows below are
    // padded to line up with them.
    QByteArray bytes("#! kelvo\n"
                     "#  Lift     Drag     Side\n"
                     "#  coeff.   coeff.   coeff.\n"
                     "#  iter\n"
                     "#  -------  -------  -------\n");
    // The row number sets each cell: row 0 is 1.25, 0.00, 0.0 and row 3 is 1.28, 0.03, 0.3. A
    // longer table therefore begins with the same rows as a shorter one, as if rows had been
    // appended. From row 10 on the last cell gets a digit more (0.10).
    for (int row = 0; row < rows; ++row)
        bytes += QStringLiteral("   %1     0.0%2     0.%3\n").arg(1.25 + row * 0.01, 0, 'f', 2).arg(row % 10).arg(row)
                     .toLatin1();
    return bytes;
}

bool WriteLogDockFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate replaces what was there, so a shorter text leaves no old tail. The file is closed
    // on return, before the dock reads it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

using LogDockArrays = QVector<QPair<QByteArray, std::vector<double>>>;

// A CGNS file, written with the CGNS library, whose base "Base" holds a
// global convergence history with the arrays, or no history without arrays.
bool WriteLogDockHistory(const QString &path, const LogDockArrays &arrays)
{
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != CG_OK)
        return false;
    int base = 0;
    // From here a failed call clears ok and the calls after it are skipped, but the function still
    // runs down to cg_close.
    bool ok = cg_base_write(fn, "Base", 3, 3, &base) == CG_OK;
    if (!arrays.isEmpty()) {
        // The history is written with the length of its longest array as its iteration count:
        // arrays of 3 and 2 values give 3.
        int longest = 0;
        for (const auto &array : arrays)
            longest = qMax(longest, int(array.second.size()));
        // The library writes at its current position: first the base, to create the history, then
        // the history node itself, so that the arrays land inside it.
        ok = ok && cg_goto(fn, base, "end") == CG_OK && cg_convergence_write(longest, "") == CG_OK
             && cg_goto(fn, base, "ConvergenceHistory_t", 1, "end") == CG_OK;
        for (const auto &array : arrays) {
            // Each array keeps its own length, which may be below the iteration count;
            // cgnsHistoryFromLibrary uses that for a short column.
            const cgsize_t count = cgsize_t(array.second.size());
            ok = ok && cg_array_write(array.first.constData(), CGNS_ENUMV(RealDouble), 1, &count,
                                      array.second.data()) == CG_OK;
        }
    }
    // cg_close stands first so that it runs even when ok is already false; the other way round, a
    // failed write would leave the file open.
    return cg_close(fn) == CG_OK && ok;
}

// The rows of the dock's table as "cell|cell|..." texts.
QStringList LogDockRowTexts(const QAbstractItemModel &table)
{
    // An empty cell still gets its separator: a third row without a last value reads "3|0.25|".
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells.append(table.index(row, column).data().toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList LogDockHeaders(const QAbstractItemModel &table)
{
    QStringList names;
    for (int column = 0; column < table.columnCount(); ++column)
        names.append(table.headerData(column, Qt::Horizontal).toString());
    return names;
}

// The bench with the log dock and a Kelvo log item "residuals" reading a
// two-row table.
struct SLogDockScene
{
    // The order matters: the file has to be written before AddLog, which reads it at once.
    // Failures are kept in dock, written and log for the tests to check, as a constructor cannot
    // return them.
    SLogDockScene()
    {
        dock = bench.AddDock<CLogDataDock>();
        path = dir.filePath(QStringLiteral("residuals.log"));
        written = WriteLogDockFile(path, LogDockTableBytes(2));
        log = AddLog(QStringLiteral("residuals"), path);
    }

    // Gives -1 when the new item is no log item. The result of LoadFile is not looked at, so a
    // file that cannot be read still gives an item, which wrongFormatToldWhenOpened depends on.
    qint64 AddLog(const QString &name, const QString &file) const
    {
        CKelvoSimulation *simulation = bench.Simulation();
        const qint64 id = simulation->CreateItem(CKelvoItem::kLogKind, -1, true, -1, -1, 0);
        auto *item = dynamic_cast<CLogItem *>(simulation->GetItem(id, -1));
        if (!item)
            return -1;
        item->SetString(QStringLiteral("LogName"), name, QString());
        item->SetString(QStringLiteral("FileName"), file, QString());
        // Comes after FileName is set, as that is the file it reads.
        item->LoadFile();
        return id;
    }
    // A structured CGNS simulation in the second viewer whose convergence
    // items are made from the file as its module makes them on a load; the
    // dock shows the first of them. Its item id, -1 when there is none.
    qint64 ShowCgnsHistory(const QString &file)
    {
        auto *cgns = new CCgnsStructSimulation;
        cgnsSimulation = bench.AddSimulation(cgns, {CKelvoDocksBench::kSecondViewer});
        SStructuredCgnsData data;
        data.path = file;
        // The histories are read first and the items made from them second; the item list is asked
        // for after both.
        cgns->LoadConvergenceHistories(data);
        cgns->UpdateConvergenceItems();
        const QList<CItem *> items = cgns->GetItemsOfKind(CCgnsStructSimulation::kConvergenceItemKind);
        // A file without a usable history may give no items, and first() on an empty list is not
        // allowed.
        ISelectable *selectable =
            items.isEmpty() ? nullptr : items.first()->GetSelectable(CKelvoDocksBench::kSecondViewer);
        if (!selectable)
            return -1;
        // The dock is switched to this simulation before the double-click, so that the click is on
        // an item of the simulation it shows.
        dock->SetActiveSimulation(CKelvoDocksBench::kSecondViewer, cgnsSimulation);
        selectable->NotifyDoubleClicked();
        return items.first()->GetItemId();
    }
    // -1 stands for the scene's own log; other ids come from AddLog.
    CLogItem *Log(qint64 id = -1) const { return bench.Item<CLogItem>(id == -1 ? log : id); }
    QAbstractItemModel *Table() const
    {
        // The model is asked for on each call and not stored, so a test sees the current one even
        // if the view was given another. The dock must not be null here, which is why tests check
        // s.dock first.
        return dock->findChild<QTableView *>(QStringLiteral("m_pLogDataTable"))->model();
    }
    void Refresh() const
    {
        // Clicks the real button, so the dock's own connection from button to slot is tested too.
        QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pRefreshB")), Qt::LeftButton);
    }

    // Declared before the bench and so destroyed after it: the files stay in place until the dock
    // and the log items are gone.
    QTemporaryDir dir;
    CKelvoDocksBench bench;
    // Null when the bench refuses the dock.
    CLogDataDock *dock = nullptr;
    QString path;
    bool written = false;
    qint64 log = -1;
    // Set by ShowCgnsHistory; -1 until then.
    qint64 cgnsSimulation = -1;
};
} // namespace

// Each test builds its own SLogDockScene, and so does each row of a _data function, so files,
// items and prompts do not carry over from one to the next.
class TestLogDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void showsTable();
    void doubleClicksThatChangeNothing();
    void deletionAndOtherModules();
    void refreshReadsAppendedRows();
    void unreadableFiles_data();
    void unreadableFiles();
    void logMasks_data();
    void logMasks();
    void convergenceHistory();
    void cgnsHistoryFromLibrary();
    void brokenCgnsHistory_data();
    void brokenCgnsHistory();
    void solverLogs_data();
    void solverLogs();
    void wrongFormatToldWhenOpened();
    void rebuiltLogStaysShown_data();
    void rebuiltLogStaysShown();

private:
    // Lives as long as the test object, since the directory is deleted with it.
    QTemporaryDir m_settingsDir;
};

void TestLogDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestLogDataDock::showsTable()
{
    SLogDockScene s;
    QVERIFY(s.bench.IsValid() && s.dock && s.written && s.log != -1);
    // The log item already exists here; the dock stays empty until it is double-clicked.
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: Not Selected"));
    // Taken before the double-click, to be compared at the end: showing a log must not alter the
    // saved simulation or add an undo step.
    const QByteArray bytes = s.bench.SavedBytes();
    const int undo = s.bench.UndoCount();
    QVERIFY(s.bench.DoubleClick(s.log));
    QVERIFY(s.dock->isVisible());
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: residuals"));
    QCOMPARE(s.dock->findChild<QLineEdit *>(QStringLiteral("m_pFileNameE"))->text(), s.path);
    QAbstractItemModel *table = s.Table();
    // The headers are compared with the item's own names, so this test does not fix how the header
    // lines are joined into a name.
    const QStringList names = s.Log()->GetLogColumnNames();
    QCOMPARE(names.size(), 3);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->rowCount(), 2);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(table->headerData(column, Qt::Horizontal).toString(), names.at(column));
    // Row 1 of the written table: 1.25 + 1 * 0.01 gives 1.26, and the last cell is "0." followed
    // by the row number.
    QCOMPARE(table->index(1, 0).data().toString(), QStringLiteral("1.26"));
    QCOMPARE(table->index(1, 2).data().toString(), QStringLiteral("0.1"));
    // Read-only, and showing writes nothing.
    QVERIFY(!(table->flags(table->index(0, 0)) & Qt::ItemIsEditable));
    // Checked besides the flags, since a model can refuse editing in a view and still accept
    // setData from code.
    QVERIFY(!table->setData(table->index(0, 0), QStringLiteral("9")));
    QCOMPARE(s.bench.SavedBytes(), bytes);
    QCOMPARE(s.bench.UndoCount(), undo);
}

void TestLogDataDock::doubleClicksThatChangeNothing()
{
    SLogDockScene s;
    QVERIFY(s.dock && s.bench.DoubleClick(s.log));
    // A zone is no log item.
    QVERIFY(s.bench.DoubleClick(s.bench.Items().wing));
    QCOMPARE(s.dock->GetLogItemId(), s.log);
    // The item shown, again: the table is not filled again.
    QVERIFY(WriteLogDockFile(s.path, LogDockTableBytes(5)));
    // The item now holds five rows while the table shows two, so a refill by the next double-click
    // could not go unnoticed.
    QVERIFY(s.Log()->LoadFile());
    QVERIFY(s.bench.DoubleClick(s.log));
    QCOMPARE(s.Table()->rowCount(), 2);
    // Two log items at once change nothing.
    const qint64 other = s.AddLog(QStringLiteral("forces"), s.path);
    ISelectable *a = s.Log()->GetSelectable(CKelvoDocksBench::kFirstViewer);
    ISelectable *b = s.Log(other)->GetSelectable(CKelvoDocksBench::kFirstViewer);
    QVERIFY(a && b);
    // The new log comes first in the list, so a dock that simply took the first entry would switch
    // to it and fail here.
    s.dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{b, a});
    QCOMPARE(s.dock->GetLogItemId(), s.log);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: residuals"));
    // The same item alone is accepted, which shows that the call above was ignored for its number
    // of items.
    s.dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{b});
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: forces"));
    QCOMPARE(s.Table()->rowCount(), 5);
}

void TestLogDataDock::deletionAndOtherModules()
{
    SLogDockScene s;
    QVERIFY(s.dock && s.bench.DoubleClick(s.log));
    s.bench.Simulation()->RemoveItem(s.log, -1);
    // Checked straight after the removal, with no click or refresh between: the dock has to notice
    // the deletion by itself.
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: Not Selected"));
    QCOMPARE(s.Table()->rowCount(), 0);
    QCOMPARE(s.Table()->columnCount(), 0);
    QVERIFY(s.dock->findChild<QLineEdit *>(QStringLiteral("m_pFileNameE"))->text().isEmpty());

    // A PLOT3D simulation closes the dock.
    const qint64 again = s.AddLog(QStringLiteral("again"), s.path);
    QVERIFY(s.bench.DoubleClick(again));
    QVERIFY(s.dock->isVisible());
    // logMasks_data gives this module a mask of 0, meaning it has no log items for the dock to
    // show.
    const qint64 plot3d = s.bench.AddSimulation(new CPlot3DSimulation, {CKelvoDocksBench::kSecondViewer});
    s.dock->SetActiveSimulation(CKelvoDocksBench::kSecondViewer, plot3d);
    QVERIFY(!s.dock->isVisible());
    QVERIFY(!s.dock->IsSimulationAvailable());
    // Back in the Kelvo simulation the dock shows the item it kept there.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, s.bench.SimulationId());
    QVERIFY(s.dock->IsSimulationAvailable());
    QCOMPARE(s.dock->GetLogItemId(), again);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: again"));
    // Close forgets it.
    QTest::mouseClick(s.dock->findChild<QPushButton *>(QStringLiteral("m_pCloseB")), Qt::LeftButton);
    // The same call that brought the item back above; after Close it has to find nothing to bring
    // back.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, s.bench.SimulationId());
    QCOMPARE(s.dock->GetLogItemId(), qint64(-1));
}

void TestLogDataDock::refreshReadsAppendedRows()
{
    SLogDockScene s;
    QVERIFY(s.dock && s.bench.DoubleClick(s.log));
    QCOMPARE(s.Table()->rowCount(), 2);
    const int undo = s.bench.UndoCount();
    // The first two rows are the same as before, so the file looks as if the solver had added two.
    QVERIFY(WriteLogDockFile(s.path, LogDockTableBytes(4)));
    // Cleared just before the click, so that an empty transcript afterwards speaks for the refresh
    // alone.
    s.bench.Prompts().ClearTranscript();
    s.Refresh();
    QCOMPARE(s.Table()->rowCount(), 4);
    QCOMPARE(s.Table()->index(3, 2).data().toString(), QStringLiteral("0.3"));
    QVERIFY(s.bench.Prompts().Transcript().isEmpty());
    // Reading the file again is no edit of the simulation, so it adds no undo step.
    QCOMPARE(s.bench.UndoCount(), undo);
}

void TestLogDataDock::unreadableFiles_data()
{
    QTest::addColumn<QString>("kind");
    // Has no branch in the test: the target path is simply not created.
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("huge sparse file") << "sparse";
}

void TestLogDataDock::unreadableFiles()
{
    QFETCH(QString, kind);
    SLogDockScene s;
    QVERIFY(s.dock && s.bench.DoubleClick(s.log));
    const QString target = s.dir.filePath(QStringLiteral("target"));
    // Each branch puts something at the target path that exists but cannot be read as a log.
    if (kind == QStringLiteral("directory")) {
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("target")));
    } else if (kind == QStringLiteral("fifo")) {
        // A FIFO without a writer: a plain open for reading would wait and hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == QStringLiteral("sparse")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 10 << 30 is 10737418240 bytes, 10 GiB, too large for an int, hence qint64. Nothing is
        // written, so on a file system with sparse files it takes almost no space.
        QVERIFY(file.resize(qint64(10) << 30));
    }
    // Only the name changes; the item is not loaded again and still holds its two rows when
    // Refresh tries the new file.
    s.Log()->SetString(QStringLiteral("FileName"), target, QString());
    s.bench.Prompts().ClearTranscript();
    // The reader refuses it at once: a read would block or run on.
    s.Refresh();
    const auto &asked = s.bench.Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Read Error"));
    QVERIFY(asked.first().text.contains(target));
    // The table the item held stays.
    QCOMPARE(s.Table()->rowCount(), 2);
    // The field follows the item's new file name even though the rows beside it came from the old
    // file.
    QCOMPARE(s.dock->findChild<QLineEdit *>(QStringLiteral("m_pFileNameE"))->text(), target);
}

void TestLogDataDock::logMasks_data()
{
    // The masks are written as plain numbers and not taken from the modules' constants, so a
    // changed constant fails here.
    QTest::addColumn<qint64>("moduleId");
    QTest::addColumn<qint64>("mask");
    QTest::newRow("Kelvo") << qint64(0) << qint64(262144);
    QTest::newRow("PLOT3D") << qint64(1) << qint64(0);
    QTest::newRow("Dorva") << qint64(2) << qint64(32);
    QTest::newRow("Fenro") << qint64(3) << qint64(32);
    QTest::newRow("CGNS") << qint64(6) << qint64(0);
    // convergenceHistory expects this same mask on the selectable of a convergence item.
    QTest::newRow("CGNS Structured") << qint64(7) << qint64(256);
    QTest::newRow("CGNS Unstructured") << qint64(8) << qint64(32);
    // An id that belongs to no module gives an empty mask, like a module without logs.
    QTest::newRow("no module") << qint64(-1) << qint64(0);
}

void TestLogDataDock::logMasks()
{
    QFETCH(qint64, moduleId);
    QFETCH(qint64, mask);
    QCOMPARE(CLogDataDock::LogMaskOfModule(moduleId), mask);
}

void TestLogDataDock::convergenceHistory()
{
    SLogDockScene s;
    QVERIFY(s.dock);
    auto *cgns = new CCgnsStructSimulation;
    const qint64 simulationId = s.bench.AddSimulation(cgns, {CKelvoDocksBench::kSecondViewer});
    // The item is made by hand and not through ShowCgnsHistory, because its file does not exist
    // and there is nothing to load it from.
    const qint64 id = cgns->CreateItem(CCgnsStructSimulation::kConvergenceItemKind, -1, false, -1, -1, -1);
    CItem *item = cgns->GetItem(id, -1);
    QVERIFY(item);
    const QString missing = s.dir.filePath(QStringLiteral("gone.cgns"));
    item->SetString(QStringLiteral("LogName"), QStringLiteral("history"), QString());
    item->SetString(QStringLiteral("FileName"), missing, QString());
    item->SetInt64(QStringLiteral("HistoryIndex"), 0, CCgnsConvergenceItem::kNoHistoryIndex);
    // The selectables are made once the item has its name and file, and before the lookup below
    // asks for one.
    item->CreateSelectables(-1);
    ISelectable *selectable = item->GetSelectable(CKelvoDocksBench::kSecondViewer);
    QVERIFY(selectable);
    QCOMPARE(selectable->GetMask(), qint64(256));
    s.dock->SetActiveSimulation(CKelvoDocksBench::kSecondViewer, simulationId);
    selectable->NotifyDoubleClicked();
    // The title starts with "Convergence:" for such an item, where the other logs have "Log:".
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Convergence: history"));
    QCOMPARE(s.dock->GetSimulationId(), simulationId);
    // The history's file is gone: reported, nothing else changes.
    s.bench.Prompts().ClearTranscript();
    s.Refresh();
    // One failed read gives one prompt, not one for each step that fails.
    QCOMPARE(s.bench.Prompts().Transcript().size(), 1);
    QCOMPARE(s.bench.Prompts().Transcript().first().title, QStringLiteral("Read Error"));
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Convergence: history"));
}

void TestLogDataDock::cgnsHistoryFromLibrary()
{
    SLogDockScene s;
    QVERIFY(s.dock);
    const QString path = s.dir.filePath(QStringLiteral("run.cgns"));
    // The arrays differ in length on purpose: RSD has three values and CL two, so the history has
    // three iterations.
    QVERIFY(WriteLogDockHistory(path, {{"RSD", {1.0, 0.5, 0.25}}, {"CL", {0.125, 0.375}}}));
    const qint64 id = s.ShowCgnsHistory(path);
    QVERIFY(id != -1);
    QCOMPARE(s.dock->GetLogItemId(), id);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Convergence: GlobalConvergenceHistory"));
    QCOMPARE(s.dock->findChild<QLineEdit *>(QStringLiteral("m_pFileNameE"))->text(), path);
    // "Iteration" is not in the file; the column is added in reading and counts from 1.
    QCOMPARE(LogDockHeaders(*s.Table()), (QStringList{"Iteration", "RSD", "CL"}));
    // The shorter array leaves its last cell empty.
    QCOMPARE(LogDockRowTexts(*s.Table()), (QStringList{"1|1|0.125", "2|0.5|0.375", "3|0.25|"}));

    // The solver wrote the file again with more iterations and an array more.
    QVERIFY(WriteLogDockHistory(path, {{"RSD", {1.0, 0.5, 0.25, 0.125, 0.0625}},
                                       {"CL", {0.125, 0.375, 0.5, 0.625, 0.75}},
                                       {"CD", {0.03, 0.02, 0.015, 0.0125, 0.01}}}));
    s.bench.Prompts().ClearTranscript();
    s.Refresh();
    QVERIFY(s.bench.Prompts().Transcript().isEmpty());
    // The columns have to be rebuilt along with the rows, since the rewritten file has one array
    // more.
    QCOMPARE(LogDockHeaders(*s.Table()), (QStringList{"Iteration", "RSD", "CL", "CD"}));
    QCOMPARE(s.Table()->rowCount(), 5);
    // The fifth value of each array, in the order they were written.
    QCOMPARE(LogDockRowTexts(*s.Table()).last(), QStringLiteral("5|0.0625|0.75|0.01"));
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Convergence: GlobalConvergenceHistory"));
}

void TestLogDataDock::brokenCgnsHistory_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("overwritten with text") << "text";
    QTest::newRow("empty") << "empty";
    // "no history" is not named in the test's branches and is handled by the last else.
    QTest::newRow("history gone") << "no history";
}

void TestLogDataDock::brokenCgnsHistory()
{
    QFETCH(QString, damage);
    SLogDockScene s;
    QVERIFY(s.dock);
    const QString path = s.dir.filePath(QStringLiteral("run.cgns"));
    QVERIFY(WriteLogDockHistory(path, {{"RSD", {1.0, 0.5, 0.25}}}));
    QVERIFY(s.ShowCgnsHistory(path) != -1);
    const QStringList shown = LogDockRowTexts(*s.Table());
    // Checked against fixed texts before it serves as the reference, so that two empty tables
    // cannot pass as equal at the end.
    QCOMPARE(shown, (QStringList{"1|1", "2|0.5", "3|0.25"}));

    // The object is not opened here: size() and resize() work on the path, so no handle stays open
    // on the file while the dock reads it.
    QFile file(path);
    if (damage == QStringLiteral("truncated")) {
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == QStringLiteral("text")) {
        QVERIFY(WriteLogDockFile(path, QByteArray("not a CGNS file\n").repeated(3)));
    } else if (damage == QStringLiteral("empty")) {
        QVERIFY(file.resize(0));
    } else {
        // Unlike the other three cases this leaves a proper CGNS file with its base; just the
        // history is missing.
        QVERIFY(WriteLogDockHistory(path, {}));
    }
    s.bench.Prompts().ClearTranscript();
    s.Refresh();
    const auto &asked = s.bench.Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Read Error"));
    // The prompt has to name the file, so the user can tell which read failed.
    QVERIFY(asked.first().text.contains(path));
    // The history read before stays shown.
    QCOMPARE(LogDockRowTexts(*s.Table()), shown);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Convergence: GlobalConvergenceHistory"));
}

void TestLogDataDock::solverLogs_data()
{
    QTest::addColumn<QString>("solver");
    QTest::addColumn<qint64>("moduleId");
    // The ids are the ones logMasks_data uses for these two modules.
    QTest::newRow("Dorva") << "Dorva" << qint64(2);
    QTest::newRow("Fenro") << "Fenro" << qint64(3);
}

void TestLogDataDock::solverLogs()
{
    QFETCH(QString, solver);
    QFETCH(qint64, moduleId);
    SLogDockScene s;
    QVERIFY(s.dock);
    // Names between two dashed lines, a different layout from the Kelvo table above; the dock has
    // to get the columns x and y from it.
    const QByteArray header("# -----  -----\n# x      y\n# -----  -----\n");
    const QString path = s.dir.filePath(QStringLiteral("flow.log"));
    QVERIFY(WriteLogDockFile(path, header + "  1      2\n"));
    // Held by the common base class, so everything after the choice is the same code for both
    // solvers.
    CUnstructuredSolverSimulation *simulation = nullptr;
    if (solver == QStringLiteral("Fenro"))
        simulation = new CFenroSimulation;
    else
        simulation = new CDorvaSimulation;
    const qint64 simulationId = s.bench.AddSimulation(simulation, {CKelvoDocksBench::kSecondViewer});
    QCOMPARE(simulation->GetModuleId(), moduleId);
    // The simulation's own factory makes its log item.
    const qint64 id = simulation->AddLogItem(QStringLiteral("flow"), path);
    QVERIFY(id != -1);
    // Both solvers have to make this type of item, Dorva's simulation included.
    QVERIFY(dynamic_cast<CFenroLogItem *>(simulation->GetItem(id, -1)));
    s.dock->SetActiveSimulation(CKelvoDocksBench::kSecondViewer, simulationId);
    QVERIFY(s.dock->IsSimulationAvailable());
    ISelectable *selectable = simulation->GetItem(id, -1)->GetSelectable(CKelvoDocksBench::kSecondViewer);
    QVERIFY(selectable);
    selectable->NotifyDoubleClicked();
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: flow"));
    QCOMPARE(LogDockHeaders(*s.Table()), (QStringList{"x", "y"}));
    QCOMPARE(s.Table()->rowCount(), 1);
    // The run appends a row; Refresh reads it.
    QVERIFY(WriteLogDockFile(path, header + "  1      2\n  3      4\n"));
    // The table shows one row here, so the second row below can only come from the refresh.
    s.bench.Prompts().ClearTranscript();
    s.Refresh();
    QCOMPARE(LogDockRowTexts(*s.Table()), (QStringList{"1|2", "3|4"}));
    QVERIFY(s.bench.Prompts().Transcript().isEmpty());
    // A FIFO in its place is refused, not waited on.
    QVERIFY(QFile::remove(path));
    // The log has to be removed first, as mkfifo fails when the path already exists.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    s.Refresh();
    // The transcript was just found empty, so this counts the refused read alone.
    QCOMPARE(s.bench.Prompts().Transcript().size(), 1);
    QCOMPARE(s.bench.Prompts().Transcript().first().title, QStringLiteral("Read Error"));
    QVERIFY(s.bench.Prompts().Transcript().first().text.contains(path));
    // Both rows read before the refusal stay in the table.
    QCOMPARE(s.Table()->rowCount(), 2);
}

// A log whose file is no log table never gave a table: opening it says so,
// rather than show an empty table; a log that reads opens quietly.
void TestLogDataDock::wrongFormatToldWhenOpened()
{
    SLogDockScene s;
    QVERIFY(s.dock && s.written);
    const QString wrong = s.dir.filePath(QStringLiteral("notes.log"));
    QVERIFY(WriteLogDockFile(wrong, "these are notes\n1 2 3\n"));
    // AddLog still returns an id for a file that gives no table; the item just has no column
    // names.
    const qint64 id = s.AddLog(QStringLiteral("notes"), wrong);
    QVERIFY(s.Log(id)->GetLogColumnNames().isEmpty());
    s.bench.Prompts().ClearTranscript();
    QVERIFY(s.bench.DoubleClick(id));
    // The prompt comes from the double-click itself, with no Refresh needed.
    const auto &asked = s.bench.Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Read Error"));
    QVERIFY(asked.first().text.contains(wrong));
    // The dock does switch to the unreadable log, so the title names it over a table without
    // columns.
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: notes"));
    QCOMPARE(s.Table()->columnCount(), 0);

    s.bench.Prompts().ClearTranscript();
    // The counterpart: opening the readable log brings its two rows back and must not prompt.
    QVERIFY(s.bench.DoubleClick(s.log));
    QVERIFY(s.bench.Prompts().Transcript().isEmpty());
    QCOMPARE(s.Table()->rowCount(), 2);
}

void TestLogDataDock::rebuiltLogStaysShown_data()
{
    QTest::addColumn<QString>("rebuilt");
    QTest::addColumn<QString>("title");
    QTest::newRow("same log again") << "residuals" << "Log: residuals";
    // An empty name means that no log is added after the removal.
    QTest::newRow("log gone") << "" << "Log: Not Selected";
    // This log reads the same file as the one removed, so the path alone must not count as a
    // match.
    QTest::newRow("another log only") << "forces" << "Log: Not Selected";
}

// Refreshing a simulation's results rebuilds its items: the dock stays on
// its log when the rebuilt simulation still has it.
void TestLogDataDock::rebuiltLogStaysShown()
{
    QFETCH(QString, rebuilt);
    QFETCH(QString, title);
    SLogDockScene s;
    QVERIFY(s.dock && s.bench.DoubleClick(s.log));
    // Removing the item and adding one afterwards plays the rebuild: the new log is a separate
    // item made by CreateItem, not the old one put back.
    s.bench.Simulation()->RemoveItem(s.log, -1);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Log: Not Selected"));
    const qint64 again = rebuilt.isEmpty() ? -1 : s.AddLog(rebuilt, s.path);
    // The rebuilt log is looked for on this call; until then the dock shows "Not Selected", as
    // checked above.
    CWidgetManager::Instance()->RefreshDockWidgets();
    QCOMPARE(s.dock->windowTitle(), title);
    QVERIFY(s.dock->isVisible());
    const bool shown = title != QStringLiteral("Log: Not Selected");
    // Where the log is found again, the dock has to hold the id of the new item, not the one that
    // was removed.
    QCOMPARE(s.dock->GetLogItemId(), shown ? again : qint64(-1));
    QCOMPARE(s.Table()->rowCount(), shown ? 2 : 0);
}

// Supplies main(). The moc output follows because the test class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestLogDataDock)
#include "tst_logdatadock.moc"
