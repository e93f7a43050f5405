// Choosing blocks of a grid file in the program's list dialog, run through
// the scripted runner: the blocks offered and picked for an import, mixed
// dimensionality refused, files without blocks, cancelling and an empty pick
// giving nothing; the one block of a wanted size, picked without asking or
// among several; and every chooser's road in a batch run.

#include "../grid/plot3dtestfile.h"
#include "listdialogdriver.h"

#include "core/prompt.h"
#include "grid/gridio/gridfilecaches.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/gridchoosers.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ListDialogDriver;

namespace
{
// What the list dialog showed when a step ran.
struct SOfferedBlocks
{
    // A dynamic_cast to CListDialog sets this, so it also stays false when the queued step did not
    // run at all.
    bool real = false;
    QString title;
    bool icon = false;
    QString header;
    // -1 is no value of QAbstractItemView::SelectionMode, so a step that did not run cannot match
    // the 1 or 3 the tests expect.
    int selectionMode = -1;
    QStringList rows;
    QVector<int> selected;
};
} // namespace

// A chooser runs its dialog inside the call and returns just the answer. Each test therefore
// queues its step first, calls the chooser, and then reads what the user would have seen from
// m_offered and from the transcripts of m_runner and m_prompt.
class TestGridChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offeredRows();
    void picks_data();
    void picks();
    void nothingToPick_data();
    void nothingToPick();
    void rewrittenFileReadAgain();
    void gridOfSize_data();
    void gridOfSize();
    void batchRunsEndAtOnce();

private:
    // Writes one block for each {i, j, k} entry and returns the full path. The same name gives the
    // same path, so a second call replaces the blocks of the first.
    QString Grid(const QString &name, const QVector<QVector<qint64>> &dims);
    // Queues a step that notes what the list offers, picks rows (or keeps
    // its selection) and presses OK or Cancel.
    void QueuePick(bool accept, const QVector<int> &rows, bool keep = false);

    // Shared by all tests and removed with its files when the test object goes.
    QTemporaryDir m_dir;
    CScriptedPromptService m_prompt;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner: members are destroyed in reverse order, so the scope is gone before
    // the runner it points to.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    SOfferedBlocks m_offered;
};

void TestGridChoosers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InitializeUiResources();
    UiDialogRegistration::RegisterDialogs();
}

// Registering an empty factory under the name takes the list dialog out again.
void TestGridChoosers::cleanupTestCase()
{
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

// The two doubles are reset by assignment, so their addresses stay the same while their
// transcripts and queues start empty. That matters for steps left over from an earlier row:
// nothingToPick queues one even where no dialog should open.
void TestGridChoosers::init()
{
    m_prompt = CScriptedPromptService();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    m_offered = SOfferedBlocks();
    // Sizes are kept per file name and many rows write the same names again, so without this a row
    // could be answered from an earlier row's file.
    CGridFileCaches::Instance()->ClearCaches();
}

// Takes both doubles out of global use, so no pointer to a member of this object stays installed
// after a test.
void TestGridChoosers::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
}

QString TestGridChoosers::Grid(const QString &name, const QVector<QVector<qint64>> &dims)
{
    QVector<SP3dBlock> blocks;
    // Blocks of equal size still get different seeds: 1 for the first, 2 for the second and so on.
    unsigned seed = 1;
    for (const QVector<qint64> &d : dims)
        blocks.append(MakeP3dBlock(d.at(0), d.at(1), d.at(2), seed++));
    SP3dVariant variant;
    variant.marker = 4;
    const QString path = m_dir.filePath(name);
    // QVERIFY cannot be used here, because it leaves the function by a plain return and this one
    // has to return a path.
    if (!WriteBytes(path, BuildPlot3D(variant, blocks)))
        qFatal("cannot write the grid file");
    return path;
}

// The step runs after this function has returned, so the arguments are captured by value. An empty
// list of rows with keep false is an empty pick, while keep true leaves the dialog's own
// preselection alone.
void TestGridChoosers::QueuePick(bool accept, const QVector<int> &rows, bool keep)
{
    m_runner.QueueDialog([this, accept, rows, keep](QDialog &dialog) {
        // Noted before anything is picked or pressed, so that selected holds what the dialog
        // itself had preselected. The order of the values must follow the order of the fields in
        // SOfferedBlocks.
        m_offered = {dynamic_cast<CListDialog *>(&dialog) != nullptr,
                     dialog.windowTitle(),
                     !dialog.windowIcon().pixmap(16).isNull(),
                     Header(dialog),
                     int(Table(dialog)->selectionMode()),
                     Column(dialog),
                     SelectedRows(dialog)};
        if (!keep)
            Pick(dialog, rows);
        if (accept)
            PressOK(dialog);
        else
            PressCancel(dialog);
        // Returned after OK as well, so an accepted pick has to come from the pressed button and
        // not from this value.
        return int(QDialog::Rejected);
    });
}

void TestGridChoosers::offeredRows()
{
    // Two planes and one volume. The import chooser preselects all three, so keeping the selection
    // and pressing OK runs into the dimensionality check, which gives an empty answer and one
    // message.
    const QString path = Grid("three.x", {{10, 1, 20}, {5, 5, 1}, {2, 3, 4}});
    QueuePick(true, {}, true);
    QCOMPARE(SelectGridsToImport(path), (QVector<qint64>{}));
    QVERIFY(m_offered.real);
    QCOMPARE(m_offered.title, QStringLiteral("Import Grids"));
    QVERIFY(m_offered.icon);
    QCOMPARE(m_offered.header, QStringLiteral("Select grids to import"));
    // 3 is ExtendedSelection: several blocks can be picked.
    QCOMPARE(m_offered.selectionMode, 3);
    // The rows count from 1 for the user, while the selected rows and the returned blocks count
    // from 0.
    QCOMPARE(m_offered.rows, (QStringList{"1.\t10 x 1 x 20", "2.\t5 x 5 x 1", "3.\t2 x 3 x 4"}));
    QCOMPARE(m_offered.selected, (QVector<int>{0, 1, 2}));
    // Kept as selected: the 3-D block is not of the others' dimensionality.
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("Dimensionality Mismatch"));
    QCOMPARE(m_prompt.Transcript().first().text,
             QStringLiteral("The dimensionality of the grids in the selected file is inconsistent."));
    QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Critical);
}

void TestGridChoosers::picks_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QVector<qint64>>("expected");
    QTest::addColumn<bool>("mismatch");

    // A block with one extent of 1 is a plane whichever direction that is, so 10 x 1 x 20 and 5 x
    // 5 x 1 go together. The rows refer to the four blocks written in picks().
    QTest::newRow("two planes of different orientation") << QVector<int>{0, 1} << QVector<qint64>{0, 1} << false;
    QTest::newRow("a plane with a volume") << QVector<int>{0, 2} << QVector<qint64>() << true;
    QTest::newRow("two volumes") << QVector<int>{2, 3} << QVector<qint64>{2, 3} << false;
    QTest::newRow("one plane") << QVector<int>{1} << QVector<qint64>{1} << false;
}

void TestGridChoosers::picks()
{
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<qint64>, expected);
    QFETCH(bool, mismatch);
    const QString path = Grid("four.x", {{10, 1, 20}, {5, 5, 1}, {5, 5, 5}, {2, 2, 2}});
    QueuePick(true, rows);
    QVector<qint64> picked = SelectGridsToImport(path);
    // The order in which the chooser returns the blocks is left open; just the set is compared.
    std::sort(picked.begin(), picked.end());
    QCOMPARE(picked, expected);
    QCOMPARE(m_prompt.Transcript().size(), mismatch ? 1 : 0);
}

void TestGridChoosers::nothingToPick_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("message");
    // How many dialogs ran: 0 means the file was turned down before any list was offered.
    QTest::addColumn<int>("dialogs");

    QTest::newRow("no file name") << "" << true << "" << 0;
    QTest::newRow("not a grid file") << "notes.txt" << true << "Grid File Error: The selected file is not valid grid file"
                                     << 0;
    QTest::newRow("no such file") << "missing.x" << true
                                  << "Grid File Error: The selected file is not valid grid file" << 0;
    // This row and the next pick no row and differ in the button alone; both end silently after
    // one dialog.
    QTest::newRow("cancelled") << "one.x" << false << "" << 1;
    QTest::newRow("nothing picked") << "one.x" << true << "" << 1;
}

void TestGridChoosers::nothingToPick()
{
    QFETCH(QString, file);
    QFETCH(bool, accept);
    QFETCH(QString, message);
    QFETCH(int, dialogs);
    Grid("one.x", {{3, 3, 3}});
    QVERIFY(WriteBytes(m_dir.filePath("notes.txt"), "no grid here\n"));
    // Queued for the rows that expect no dialog too, so a list opened there would run the step and
    // raise the transcript's count.
    QueuePick(accept, {});
    // An empty name is passed on as a null string, because m_dir.filePath would turn it into the
    // path of the directory.
    QVERIFY(SelectGridsToImport(file.isEmpty() ? QString() : m_dir.filePath(file)).isEmpty());
    QCOMPARE(m_runner.Transcript().size(), dialogs);
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        messages.append(asked.title + QStringLiteral(": ") + asked.text);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
}

// The block sizes are kept per file name: a rewritten file is read again
// once they are cleared.
void TestGridChoosers::rewrittenFileReadAgain()
{
    const QString path = Grid("rewritten.x", {{4, 4, 4}});
    QCOMPARE(SelectGridFromFile(path, IVector3D(4, 4, 4)), qint64(0));
    // The 4 x 4 x 4 block moves from index 0 to index 1 under the same path, so an answer from the
    // old sizes would be 0.
    Grid("rewritten.x", {{2, 2, 2}, {4, 4, 4}});
    CGridFileCaches::Instance()->ClearBlockDimensions();
    QCOMPARE(SelectGridFromFile(path, IVector3D(4, 4, 4)), qint64(1));
    QVERIFY(m_runner.Transcript().isEmpty());
}

void TestGridChoosers::gridOfSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<IVector3D>("wanted");
    QTest::addColumn<int>("pick"); // -1: nothing picked; -2: cancelled
    // Empty when no dialog is expected, which gridOfSize() also checks.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint64>("expected");

    // Blocks: 3 x 3 x 3, 4 x 2 x 2, 3 x 3 x 3, 5 x 1 x 6.
    QTest::newRow("one block of the size") << "blocks.x" << IVector3D(4, 2, 2) << 0 << QStringList() << qint64(1);
    QTest::newRow("no block of the size") << "blocks.x" << IVector3D(9, 9, 9) << 0 << QStringList() << qint64(-1);
    // The rows keep their number in the file, so the list shows 1 and 3. Picking list row 1 must
    // give block 2, counted from 0, and not the row's own position.
    QTest::newRow("two of the size, second picked")
        << "blocks.x" << IVector3D(3, 3, 3) << 1 << QStringList{"1 . 3 x 3 x 3", "3 . 3 x 3 x 3"} << qint64(2);
    // A wanted size of 0 x 0 x 0 matches every block.
    QTest::newRow("any size, last picked")
        << "blocks.x" << IVector3D(0, 0, 0) << 3
        << QStringList{"1 . 3 x 3 x 3", "2 . 4 x 2 x 2", "3 . 3 x 3 x 3", "4 . 5 x 1 x 6"} << qint64(3);
    QTest::newRow("nothing picked") << "blocks.x" << IVector3D(0, 0, 0) << -1
                                    << QStringList{"1 . 3 x 3 x 3", "2 . 4 x 2 x 2", "3 . 3 x 3 x 3", "4 . 5 x 1 x 6"}
                                    << qint64(-1);
    QTest::newRow("cancelled") << "blocks.x" << IVector3D(3, 3, 3) << -2
                               << QStringList{"1 . 3 x 3 x 3", "3 . 3 x 3 x 3"} << qint64(-1);
    QTest::newRow("single block, any size") << "single.x" << IVector3D(0, 0, 0) << 0 << QStringList() << qint64(0);
    QTest::newRow("not a grid file") << "notes.txt" << IVector3D(0, 0, 0) << 0 << QStringList() << qint64(-1);
}

void TestGridChoosers::gridOfSize()
{
    QFETCH(QString, file);
    QFETCH(IVector3D, wanted);
    QFETCH(int, pick);
    QFETCH(QStringList, rows);
    QFETCH(qint64, expected);
    Grid("blocks.x", {{3, 3, 3}, {4, 2, 2}, {3, 3, 3}, {5, 1, 6}});
    Grid("single.x", {{7, 7, 2}});
    QVERIFY(WriteBytes(m_dir.filePath("notes.txt"), "no grid here\n"));
    // A pick of 0 or more presses OK on that row, -1 presses OK with no row selected, and -2
    // presses Cancel.
    QueuePick(pick != -2, pick >= 0 ? QVector<int>{pick} : QVector<int>());

    QCOMPARE(SelectGridFromFile(m_dir.filePath(file), wanted), expected);
    // No message either way: the caller says what is missing.
    QVERIFY(m_prompt.Transcript().isEmpty());
    if (rows.isEmpty()) {
        QVERIFY(m_runner.Transcript().isEmpty());
        return;
    }
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Select Zone Grid"});
    QVERIFY(m_offered.real);
    QCOMPARE(m_offered.header, QStringLiteral("Select Grid From File"));
    // 1 is SingleSelection, as one block is wanted here.
    QCOMPARE(m_offered.selectionMode, 1);
    QCOMPARE(m_offered.rows, rows);
    // Unlike the import list, this one starts with nothing selected.
    QVERIFY(m_offered.selected.isEmpty());
}

// No runner and the logging prompt service, as in a batch run: every
// chooser ends at once with its empty answer, its messages logged.
void TestGridChoosers::batchRunsEndAtOnce()
{
    // The old scope gives its runner back first; the new one then installs none.
    m_runnerScope.reset();
    m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    Prompt::Install(nullptr);
    // Two blocks of the same size make the choice ambiguous, so the chooser needs its dialog; a
    // single match would be returned without asking. Being of one dimensionality, they also rule
    // out the mismatch as the cause of an empty import.
    const QString blocks = Grid("batch.x", {{3, 3, 3}, {3, 3, 3}});
    QVERIFY(WriteBytes(m_dir.filePath("notes.txt"), "no grid here\n"));
    QVERIFY(SelectGridsToImport(m_dir.filePath("notes.txt")).isEmpty());
    QVERIFY(SelectGridsToImport(blocks).isEmpty());
    QCOMPARE(SelectGridFromFile(m_dir.filePath("notes.txt"), IVector3D()), qint64(-1));
    QCOMPARE(SelectGridFromFile(blocks, IVector3D(3, 3, 3)), qint64(-1));
    QVERIFY(m_runner.Transcript().isEmpty());
}

// The macro supplies main() with the application object that widgets need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGridChoosers)
#include "tst_gridchoosers.moc"
