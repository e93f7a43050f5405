// The grid issues dialog on a simulation of zones with missing grid files and
// changed block dimensions: the groups it shows and in which order, their
// details, each button's effect on the zones, a simulation closed under it,
// and the loaders' loop around it ending on a rejected run.

#include "../core/plaindoubles.h"
#include "../grid/plot3dtestfile.h"
#include "listdialogdriver.h"

#include "core/item.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QCommandLinkButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Keys under which a zone keeps its grid file and its block in that file. The index counts from 0,
// while the dialog shows it counted from 1.
const QString kFileIndex = QStringLiteral("Grid.FileIndex");
const QString kGridFile = QStringLiteral("Grid.AbsoluteFileName");
const qint64 kIssuesDialogViewer = 1;

// A zone that counts how often it was asked to read its grid again.
class CIssueZone : public CItem
{
public:
    // Reads nothing. The count tells a zone whose grid was replaced, 1, from one that was left
    // alone, 0.
    void ReloadGrid() override { ++reloads; }
    int reloads = 0;
};

class CIssueSimulation : public CPlainSimulation
{
public:
    // Creates nothing; the tests put their zones in through AddZone.
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    // A zone whose secondary key is ten times its id, so that a removal by
    // the wrong key misses it.
    qint64 AddZone(const QString &name, const QString &gridFile, qint64 fileIndex, const IVector3D &dims,
                   qint64 issue, qint64 gridType = 1)
    {
        auto *zone = new CIssueZone;
        const qint64 id = GetNextItemId();
        zone->SetItemId(id);
        zone->SetSecondaryKey(id * 10);
        zone->SetSimulationId(GetSimulationId());
        zone->SetKind(0);
        zone->SetNamePart(name, 0);
        // With type 1 the dialog shows three dimensions, with type 2 a number of points; see
        // details().
        zone->SetGridType(gridType);
        zone->SetDimensions(dims);
        zone->SetGridAbsoluteFileName(gridFile);
        zone->SetInt64(kFileIndex, fileIndex, -1);
        // 0 stands for a file that was not found, 1 for other dimensions in the file and -1 for no
        // issue.
        zone->SetGridIssue(issue);
        // The simulation holds the zone from here on; the tests keep its id and look it up again.
        InsertItem(zone, -1);
        return id;
    }
    // The cast holds because AddZone is what fills this simulation, and it inserts nothing but
    // CIssueZone. The result is null once the zone has been discarded.
    CIssueZone *Zone(qint64 id) const { return static_cast<CIssueZone *>(GetItem(id, -1)); }
};

// Notes every file question it is asked, with its filter.
class CFilePromptService : public CScriptedPromptService
{
public:
    // The answer still comes from the base class's queue; the request is kept because browse()
    // checks its title and filter.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        asked.append(request);
        return CScriptedPromptService::AskFiles(request);
    }
    QList<SPromptFiles> asked;
};

// Finds a child by its object name in the form. A name or type that does not match gives null, and
// the callers use the result at once, so these names must follow the form.
template <typename T>
T *IssuesDialogChild(QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// click() works on a hidden button as well, but does nothing on a disabled one. The tests rely on
// the first, since most of their dialogs are not shown.
void Press(QWidget &dialog, const char *name)
{
    IssuesDialogChild<QAbstractButton>(dialog, name)->click();
}

// What the form shows of the group it is on.
struct SShownGroup
{
    QString title;
    QString headline;
    bool update = false;
    QString updateText;
    QString discardText;
    QString decideText;
    // 0 is the table for several zones and 1 the fields for a single zone.
    int page = -1;
    // The column or the row of the file's dimensions, by the page; the
    // details themselves stay hidden until asked for.
    bool fileDimensions = false;
};

SShownGroup Shown(QWidget &dialog)
{
    SShownGroup shown;
    shown.title = dialog.windowTitle();
    shown.headline = IssuesDialogChild<QLabel>(dialog, "m_pHeadlineT")->text();
    auto *update = IssuesDialogChild<QAbstractButton>(dialog, "m_pUpdateDimensionsB");
    // isVisibleTo asks whether the button would show if the dialog did. Plain isVisible would be
    // false for a dialog that has not been shown.
    shown.update = update->isVisibleTo(&dialog);
    shown.updateText = update->text();
    shown.discardText = IssuesDialogChild<QAbstractButton>(dialog, "m_pDiscardB")->text();
    shown.decideText = IssuesDialogChild<QAbstractButton>(dialog, "m_pDecideB")->text();
    shown.page = IssuesDialogChild<QStackedWidget>(dialog, "m_pDetailsStackWidget")->currentIndex();
    // Column 3 is File Dimensions, as formAtStart checks. Both branches look at the column's or
    // field's own hidden state, so the closed details section does not matter.
    shown.fileDimensions = shown.page == 0
                               ? !IssuesDialogChild<QTableWidget>(dialog, "m_pDetailsTable")->isColumnHidden(3)
                               : !IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFileDimensionE")->isHidden();
    return shown;
}

// Reads the cells whether or not the details are open. A cell without an item becomes an empty
// string, so a row has as many texts as the table has columns.
QList<QStringList> IssuesDialogTableRows(QWidget &dialog)
{
    QList<QStringList> rows;
    const QTableWidget *table = IssuesDialogChild<QTableWidget>(dialog, "m_pDetailsTable");
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        rows.append(texts);
    }
    return rows;
}
} // namespace

// A test adds its zones first, then gives the dialog the simulation's id, which makes it show the
// first group, and then presses buttons. A button acts on the group on show and moves to the next;
// when none is left, the dialog accepts. Zones are looked up again by id after each press, as it
// may have removed them.
class TestIssuesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formAtStart();
    void gridFileNamesAndItems();
    void groupShown_data();
    void groupShown();
    void notFoundBeforeMismatchAndItemByItem();
    void details();
    void regeneratedFileReadAfresh();
    void updateDimensions();
    void browse_data();
    void browse();
    void discard();
    void continueWithoutGrids();
    void simulationClosedUnderTheDialog_data();
    void simulationClosedUnderTheDialog();
    void loaderLoop_data();
    void loaderLoop();
    void waitCursorLiftedWhileRunning();

private:
    QString Grid(const QString &name, const QVector<IVector3D> &dims);
    // Just a path in the test directory. No file is written there, so the name must not be one
    // that Grid() uses.
    QString Missing(const QString &name) const { return m_dir.filePath(name); }
    void CloseSimulation();

    QTemporaryDir m_dir;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CFilePromptService m_prompt;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Not owned here: the simulation manager removes it with its viewer, and CloseSimulation()
    // then clears this pointer. The id is kept, as it is what the dialog and the manager are asked
    // with.
    CIssueSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
};

void TestIssuesDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InitializeUiResources();
    UiDialogRegistration::RegisterDialogs();
}

// Empty factories replace the two dialogs registered under these names.
void TestIssuesDialog::cleanupTestCase()
{
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
}

// Every test gets a new simulation under its own viewer. Steps and file answers left unused by an
// earlier row are dropped with the old doubles.
void TestIssuesDialog::init()
{
    // Install returns the host it replaces, which cleanup() puts back.
    m_previousHost = DocumentHost::Install(&m_host);
    m_prompt = CFilePromptService();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    // Block sizes are kept per file name, and tests and rows use the same names with other
    // contents.
    CGridFileCaches::Instance()->ClearCaches();
    m_simulation = new CIssueSimulation;
    m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kIssuesDialogViewer);
}

// The simulation goes first, while the host and the prompt service it was set up under are still
// installed.
void TestIssuesDialog::cleanup()
{
    CloseSimulation();
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    DocumentHost::Install(m_previousHost);
}

// May run twice in one test: simulationClosedUnderTheDialog closes early and cleanup() closes
// again, finding no viewers then.
void TestIssuesDialog::CloseSimulation()
{
    CSimulationManager *manager = CSimulationManager::Instance();
    for (const qint64 viewerId : manager->GetViewerIds())
        manager->RemoveViewer(viewerId);
    // Objects given to deleteLater are freed by a posted event. No event loop runs at this point,
    // so the event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // In a helper a failed check marks the test as failed but just leaves the helper.
    QVERIFY(!manager->GetSimulation(m_simulationId));
    m_simulation = nullptr;
}

QString TestIssuesDialog::Grid(const QString &name, const QVector<IVector3D> &dims)
{
    QVector<SP3dBlock> blocks;
    // Counts up from 1 so that no two blocks of a file share a seed.
    unsigned seed = 1;
    for (const IVector3D &d : dims)
        blocks.append(MakeP3dBlock(d.x, d.y, d.z, seed++));
    SP3dVariant variant;
    variant.marker = 4;
    const QString path = m_dir.filePath(name);
    // This function has to return a path, which rules out QVERIFY with its plain return.
    if (!WriteBytes(path, BuildPlot3D(variant, blocks)))
        qFatal("cannot write the grid file");
    return path;
}

void TestIssuesDialog::formAtStart()
{
    CIssuesDialog dialog;
    QCOMPARE(dialog.size(), QSize(817, 453));
    QVERIFY(!IssuesDialogChild<QCheckBox>(dialog, "m_pDetailsCB")->isChecked());
    QVERIFY(!IssuesDialogChild<QWidget>(dialog, "m_pDetailsStackWidget")->isVisibleTo(&dialog));
    QVERIFY(!IssuesDialogChild<QWidget>(dialog, "m_pDiscardDisplayB")->isVisibleTo(&dialog));
    // The order of these headers is what IssuesDialogTableRows and Shown depend on: the latter
    // takes column 3 for the file's dimensions.
    const QTableWidget *table = IssuesDialogChild<QTableWidget>(dialog, "m_pDetailsTable");
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers.append(table->horizontalHeaderItem(column)->text());
    QCOMPARE(headers, (QStringList{"Zone", "File Index", "Dimensions", "File Dimensions"}));
    QVERIFY(!table->horizontalHeaderItem(0)->icon().isNull());
    for (const char *button : {"m_pUpdateDimensionsB", "m_pBrowseB", "m_pDiscardB", "m_pDiscardDisplayB"})
        QVERIFY2(!IssuesDialogChild<QAbstractButton>(dialog, button)->icon().isNull(), button);

    // The button for going on without grids stays hidden until the caller asks for it.
    dialog.ShowDiscardDisplayButton();
    QVERIFY(IssuesDialogChild<QWidget>(dialog, "m_pDiscardDisplayB")->isVisibleTo(&dialog));
    // The first click opens the details and the second closes them again.
    IssuesDialogChild<QCheckBox>(dialog, "m_pDetailsCB")->click();
    QVERIFY(IssuesDialogChild<QWidget>(dialog, "m_pDetailsStackWidget")->isVisibleTo(&dialog));
    IssuesDialogChild<QCheckBox>(dialog, "m_pDetailsCB")->click();
    QVERIFY(!IssuesDialogChild<QWidget>(dialog, "m_pDetailsStackWidget")->isVisibleTo(&dialog));
}

void TestIssuesDialog::gridFileNamesAndItems()
{
    const QString one = Missing("one.x");
    const QString two = Missing("two.x");
    const qint64 a = m_simulation->AddZone("A", one, 0, IVector3D(2, 2, 2), 1);
    const qint64 b = m_simulation->AddZone("B", two, 0, IVector3D(2, 2, 2), 0);
    const qint64 c = m_simulation->AddZone("C", one, 1, IVector3D(2, 2, 2), 0);
    // The id is not kept, because a zone without an issue must not turn up in any answer below.
    m_simulation->AddZone("D", Missing("three.x"), 0, IVector3D(2, 2, 2), -1);
    const qint64 e = m_simulation->AddZone("E", one, 2, IVector3D(2, 2, 2), 0);

    CIssuesDialog dialog;
    QVERIFY(dialog.GetGridFileNames(-1).isEmpty());
    dialog.SetSimulationId(m_simulationId);
    // Each file comes once, where its first zone with an issue stands: A brings one.x, B brings
    // two.x, and C and E add nothing new.
    QCOMPARE(dialog.GetGridFileNames(-1), (QStringList{one, two}));
    // Of the not found zones B comes first, so the same two files appear in the other order here.
    QCOMPARE(dialog.GetGridFileNames(0), (QStringList{two, one}));
    QCOMPARE(dialog.GetGridFileNames(1), (QStringList{one}));
    // A file can be in both groups: C and E miss one.x, while A differs from it in dimensions.
    QCOMPARE(dialog.GetItemIdsOfGridFile(one, 0), (QVector<qint64>{c, e}));
    QCOMPARE(dialog.GetItemIdsOfGridFile(one, 1), (QVector<qint64>{a}));
    QCOMPARE(dialog.GetItemIdsOfGridFile(two, 0), (QVector<qint64>{b}));
    QVERIFY(dialog.GetItemIdsOfGridFile(two, 1).isEmpty());

    // An id that no simulation has must leave nothing of the one before.
    dialog.SetSimulationId(m_simulationId + 100);
    QVERIFY(dialog.GetGridFileNames(-1).isEmpty());
    QVERIFY(dialog.GetItemIdsOfGridFile(one, 0).isEmpty());
}

// The number of zones decides the wording and the page. Several zones of a file get the file's
// name, plural buttons and the table; a single zone gets its own name and the fields.
void TestIssuesDialog::groupShown_data()
{
    QTest::addColumn<int>("issue");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("headline"); // %1: the grid file
    QTest::addColumn<QString>("update");   // empty: hidden
    QTest::addColumn<QString>("discard");
    QTest::addColumn<QString>("decide");
    QTest::addColumn<int>("page");

    QTest::newRow("file not found by three zones")
        << 0 << 3 << "Grid Not Found" << "%1 was not found. 3 items effected." << "" << "Discard all items"
        << "Let me decide for each item..." << 0;
    QTest::newRow("file not found by one zone")
        << 0 << 1 << "Grid Not Found" << "Z1 grid was not found" << "" << "Discard item"
        << "Let me decide for each file..." << 1;
    QTest::newRow("two zones of other dimensions")
        << 1 << 2 << "Dimension Mismatch" << "%1 has different dimensions for 2 items." << "Update all dimensions"
        << "Discard all items" << "Let me decide for each item..." << 0;
    QTest::newRow("one zone of other dimensions")
        << 1 << 1 << "Dimension Mismatch" << "Z1 dimensions mismatch" << "Update dimensions" << "Discard item"
        << "Let me decide for each file..." << 1;
}

void TestIssuesDialog::groupShown()
{
    QFETCH(int, issue);
    QFETCH(int, items);
    QFETCH(QString, title);
    QFETCH(QString, headline);
    QFETCH(QString, update);
    QFETCH(QString, discard);
    QFETCH(QString, decide);
    QFETCH(int, page);
    // The file is written just for the mismatch rows. Its block is 3 x 4 x 5 while each zone
    // claims 9 x 9 x 9, so the issue set on the zones is true of the file.
    const QString file = issue == 0 ? Missing("gone.xyz") : Grid("grid.xyz", {IVector3D(3, 4, 5)});
    for (int n = 1; n <= items; ++n)
        m_simulation->AddZone(QStringLiteral("Z%1").arg(n), file, 0, IVector3D(9, 9, 9), issue);

    CIssuesDialog dialog;
    // Connected before the id is set, so that an accept during that call would be counted too.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.SetSimulationId(m_simulationId);
    QCOMPARE(accepted.count(), 0);
    const SShownGroup shown = Shown(dialog);
    QCOMPARE(shown.title, title);
    QVERIFY(!dialog.windowIcon().isNull());
    // The headline of a single zone has no place for the file name, and QString::arg prints a
    // warning when it finds none.
    QCOMPARE(shown.headline, headline.contains("%1") ? headline.arg(file) : headline);
    QCOMPARE(shown.update, !update.isEmpty());
    if (!update.isEmpty())
        QCOMPARE(shown.updateText, update);
    QCOMPARE(shown.discardText, discard);
    QCOMPARE(shown.decideText, decide);
    QCOMPARE(shown.page, page);
    // The file's dimensions only mean something when the file is there.
    QCOMPARE(shown.fileDimensions, issue == 1);
}

void TestIssuesDialog::notFoundBeforeMismatchAndItemByItem()
{
    const QString changed = Grid("changed.xyz", {IVector3D(3, 4, 5)});
    const QString gone = Missing("gone.xyz");
    // First in item order but last to be shown, because files not found come before other
    // dimensions.
    m_simulation->AddZone("Early", changed, 0, IVector3D(2, 2, 2), 1);
    const qint64 b = m_simulation->AddZone("B", gone, 0, IVector3D(2, 2, 2), 0);
    const qint64 c = m_simulation->AddZone("C", gone, 1, IVector3D(2, 2, 2), 0);
    const qint64 d = m_simulation->AddZone("D", gone, 2, IVector3D(2, 2, 2), 0);

    CIssuesDialog dialog;
    dialog.SetSimulationId(m_simulationId);
    QCOMPARE(Shown(dialog).headline, QStringLiteral("%1 was not found. 3 items effected.").arg(gone));

    // One zone at a time, in item order, as each is dealt with.
    Press(dialog, "m_pDecideB");
    QCOMPARE(Shown(dialog).headline, QStringLiteral("B grid was not found"));
    QCOMPARE(Shown(dialog).decideText, QStringLiteral("Let me decide for each file..."));
    QCOMPARE(Shown(dialog).page, 1);
    // B has file index 0, shown as 1.
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFilePathE")->text(), QStringLiteral("%1 : 1").arg(gone));
    // Takes out B alone now; with the whole file on show the same button would take out all three.
    Press(dialog, "m_pDiscardB");
    QVERIFY(!m_simulation->GetItem(b, -1));
    QCOMPARE(Shown(dialog).headline, QStringLiteral("C grid was not found"));
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFilePathE")->text(), QStringLiteral("%1 : 2").arg(gone));

    // Back to the whole file: the two zones left.
    Press(dialog, "m_pDecideB");
    // The count follows the zones still there: 3 less the discarded B.
    QCOMPARE(Shown(dialog).headline, QStringLiteral("%1 was not found. 2 items effected.").arg(gone));
    Press(dialog, "m_pDiscardB");
    QVERIFY(!m_simulation->GetItem(c, -1));
    QVERIFY(!m_simulation->GetItem(d, -1));

    // With the missing file dealt with, the dialog moves on by itself to the other kind of issue.
    QCOMPARE(Shown(dialog).title, QStringLiteral("Dimension Mismatch"));
    QCOMPARE(Shown(dialog).headline, QStringLiteral("Early dimensions mismatch"));
}

void TestIssuesDialog::details()
{
    const QString file = Grid("blocks.xyz", {IVector3D(3, 4, 5), IVector3D(6, 7, 8)});
    // Index 1 is the second block, so the row shows 2 and the file's 6 x 7 x 8.
    m_simulation->AddZone("Wing", file, 1, IVector3D(2, 3, 4), 1);
    // Grid type 2 is shown by its first dimension alone, as 120 points. Index 5 lies past the
    // file's two blocks, which gives 0 points on the file's side.
    m_simulation->AddZone("Tail", file, 5, IVector3D(120, 0, 0), 1, 2);
    // Differs from its block in the last direction alone: 4 against 5.
    m_simulation->AddZone("Fin", file, 0, IVector3D(3, 4, 4), 1);

    CIssuesDialog dialog;
    dialog.SetSimulationId(m_simulationId);
    QCOMPARE(IssuesDialogTableRows(dialog), (QList<QStringList>{{"Wing", "2", "(2 x 3 x 4)", "(6 x 7 x 8)"},
                                                    {"Tail", "6", "(120 Points)", "(0 Points)"},
                                                    {"Fin", "1", "(3 x 4 x 4)", "(3 x 4 x 5)"}}));

    // Switching to single zones starts with the first one, Wing.
    Press(dialog, "m_pDecideB");
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFilePathE")->text(), QStringLiteral("%1 : 2").arg(file));
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailDimensionE")->text(), QStringLiteral("(2 x 3 x 4)"));
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFileDimensionE")->text(), QStringLiteral("(6 x 7 x 8)"));
    QVERIFY(!IssuesDialogChild<QLabel>(dialog, "m_pDetailFileDimensionT")->isHidden());
}

void TestIssuesDialog::regeneratedFileReadAfresh()
{
    const QString file = Grid("regen.xyz", {IVector3D(2, 2, 2)});
    // Reads the sizes once before the file is rewritten, so that there is an old answer to be kept
    // under this name.
    QCOMPARE(GetBlockDimensions(file, 0), (SBlockSize{2, 2, 2}));
    Grid("regen.xyz", {IVector3D(4, 5, 6)});
    // The zone has the old file's size and the caches are not cleared here. A dialog that relied
    // on the kept sizes would show 2 x 2 x 2, so it has to read the file again itself.
    const qint64 zone = m_simulation->AddZone("Wing", file, 0, IVector3D(2, 2, 2), 1);

    CIssuesDialog dialog;
    dialog.SetSimulationId(m_simulationId);
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFileDimensionE")->text(), QStringLiteral("(4 x 5 x 6)"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    Press(dialog, "m_pUpdateDimensionsB");
    QCOMPARE(m_simulation->Zone(zone)->GetDimensions(), IVector3D(4, 5, 6));
    // The only zone with an issue is settled, so the dialog accepts.
    QCOMPARE(accepted.count(), 1);
}

void TestIssuesDialog::updateDimensions()
{
    const QString file = Grid("three.xyz", {IVector3D(3, 4, 5), IVector3D(6, 7, 8), IVector3D(2, 9, 1)});
    const qint64 first = m_simulation->AddZone("First", file, 0, IVector3D(1, 1, 1), 1);
    // The file's blocks are 0 to 2, so index 3 is the first one past the end.
    const qint64 beyond = m_simulation->AddZone("Beyond", file, 3, IVector3D(1, 1, 1), 1);
    const qint64 last = m_simulation->AddZone("Last", file, 2, IVector3D(1, 1, 1), 1);

    CIssuesDialog dialog;
    dialog.SetSimulationId(m_simulationId);
    Press(dialog, "m_pUpdateDimensionsB");

    // One press has to treat each zone by its own block. First and Last take the size, get a new
    // description, lose their issue and are reloaded once. Beyond keeps its size, is not reloaded
    // and changes its issue from 1 to 0.
    const struct
    {
        qint64 id;
        IVector3D dims;
        QString description;
        qint64 issue;
        int reloads;
    } expected[] = {{first, IVector3D(3, 4, 5), "(3 x 4 x 5)", -1, 1},
                    {beyond, IVector3D(1, 1, 1), "", 0, 0},
                    {last, IVector3D(2, 9, 1), "(2 x 9 x 1)", -1, 1}};
    for (const auto &e : expected) {
        const CIssueZone *zone = m_simulation->Zone(e.id);
        QCOMPARE(zone->GetDimensions(), e.dims);
        QCOMPARE(zone->GetDescription(), e.description);
        QCOMPARE(zone->GetGridIssue(), e.issue);
        QCOMPARE(zone->reloads, e.reloads);
        QCOMPARE(zone->GetString(kGridFile, QString()), file);
    }
    // The zone past the file's blocks comes back as not found, same file.
    QCOMPARE(Shown(dialog).title, QStringLiteral("Grid Not Found"));
    QCOMPARE(Shown(dialog).headline, QStringLiteral("Beyond grid was not found"));
    // Index 3 is shown as 4.
    QCOMPARE(IssuesDialogChild<QLineEdit>(dialog, "m_pDetailFilePathE")->text(), QStringLiteral("%1 : 4").arg(file));
}

void TestIssuesDialog::browse_data()
{
    QTest::addColumn<QString>("answer");     // the file the user picks; empty: cancelled
    QTest::addColumn<int>("gridType");       // of the zone
    QTest::addColumn<qint64>("fileIndex");   // of the zone
    QTest::addColumn<bool>("itemByItem");
    // Matters in the item by item rows alone; in the others the block chooser must not open.
    QTest::addColumn<int>("pickRow");        // in the block chooser; -1 cancels it
    QTest::addColumn<qint64>("newIndex");    // -1: the zone is unchanged
    QTest::addColumn<qint64>("issue");
    QTest::addColumn<QString>("message");

    QTest::newRow("cancelled") << "" << 1 << qint64(1) << false << 0 << qint64(-1) << qint64(0) << "";
    QTest::newRow("not a grid file") << "notes.txt" << 1 << qint64(1) << false << 0 << qint64(-1) << qint64(0)
                                     << "Invalid Grid File: The selected file is not a valid grid file";
    // With the whole file on show a zone keeps its index: block 1 of the new file, 6 x 7 x 8.
    QTest::newRow("own block of the new file") << "new.x" << 1 << qint64(1) << false << 0 << qint64(1)
                                               << qint64(-1) << "";
    // Index 2 does not exist in a file of two blocks. The zone keeps its old file and its issue,
    // and no message is shown.
    QTest::newRow("own block beyond the new file") << "new.x" << 1 << qint64(2) << false << 0 << qint64(-1)
                                                   << qint64(0) << "";
    // For grid type 2 the zone's own index, 4, is not looked up; block 0 is taken.
    QTest::newRow("unstructured zone takes the first block") << "new.x" << 2 << qint64(4) << false << 0 << qint64(0)
                                                             << qint64(-1) << "";
    // The zone has index 0 and the user picks row 1, so the new index comes from the pick.
    QTest::newRow("item by item, picked block") << "new.x" << 1 << qint64(0) << true << 1 << qint64(1)
                                                << qint64(-1) << "";
    QTest::newRow("item by item, chooser cancelled") << "new.x" << 1 << qint64(0) << true << -1 << qint64(-1)
                                                     << qint64(0) << "";
}

void TestIssuesDialog::browse()
{
    QFETCH(QString, answer);
    QFETCH(int, gridType);
    QFETCH(qint64, fileIndex);
    QFETCH(bool, itemByItem);
    QFETCH(int, pickRow);
    QFETCH(qint64, newIndex);
    QFETCH(qint64, issue);
    QFETCH(QString, message);
    // Two blocks, so that the block chooser has something to ask; a file with one block would
    // settle the choice.
    const QVector<IVector3D> newBlocks = {IVector3D(3, 4, 5), IVector3D(6, 7, 8)};
    Grid("new.x", newBlocks);
    QFile notes(m_dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("no grid in here\n");
    notes.close();
    const QString gone = Missing("gone.x");
    const qint64 zone = m_simulation->AddZone("Wing", gone, fileIndex, IVector3D(1, 1, 1), 0, gridType);

    CIssuesDialog dialog;
    dialog.SetSimulationId(m_simulationId);
    // The press matters even for a single zone: it changes Browse from taking the zone's own block
    // to asking for one.
    if (itemByItem)
        Press(dialog, "m_pDecideB");
    // Both answers are queued before the press, because the click runs the file question and the
    // chooser before it returns.
    m_runner.QueueDialog([pickRow](QDialog &list) {
        if (pickRow < 0) {
            ListDialogDriver::PressCancel(list);
        } else {
            ListDialogDriver::Pick(list, {pickRow});
            ListDialogDriver::PressOK(list);
        }
        return int(QDialog::Rejected);
    });
    // An empty list is what a cancelled file question gives.
    m_prompt.QueueFiles(answer.isEmpty() ? QStringList() : QStringList{m_dir.filePath(answer)});
    Press(dialog, "m_pBrowseB");

    QCOMPARE(m_prompt.asked.size(), 1);
    QCOMPARE(m_prompt.asked.first().title, QStringLiteral("Select grid file"));
    // .x files must not be hidden by a stray comma in the pattern list.
    QCOMPARE(m_prompt.asked.first().filter, QStringLiteral("Grid Files (*.xyz *.x *.vrt);; All Files (*)"));
    QStringList messages;
    // The transcript holds the file question as well, so just the messages are picked out.
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript()) {
        if (asked.kind == QLatin1String("message"))
            messages.append(asked.title + QStringLiteral(": ") + asked.text);
    }
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    // A step still pending shows that no chooser opened in the rows that work on the whole file.
    QCOMPARE(m_runner.PendingSteps(), itemByItem ? 0 : 1);

    const CIssueZone *item = m_simulation->Zone(zone);
    QCOMPARE(item->GetGridIssue(), issue);
    // Nothing of the zone may change when no block was taken, neither file, index and size nor the
    // number of reloads.
    if (newIndex < 0) {
        QCOMPARE(item->GetString(kGridFile, QString()), gone);
        QCOMPARE(item->GetInt64(kFileIndex, -1), fileIndex);
        QCOMPARE(item->GetDimensions(), IVector3D(1, 1, 1));
        QCOMPARE(item->reloads, 0);
    } else {
        const IVector3D block = newBlocks.at(int(newIndex));
        QCOMPARE(item->GetString(kGridFile, QString()), m_dir.filePath("new.x"));
        QCOMPARE(item->GetInt64(kFileIndex, -1), newIndex);
        QCOMPARE(item->GetDimensions(), block);
        // The description is rewritten along with the size, as after an update of the dimensions.
        QCOMPARE(item->GetDescription(), QStringLiteral("(%1 x %2 x %3)").arg(block.x).arg(block.y).arg(block.z));
        QCOMPARE(item->reloads, 1);
    }
}

void TestIssuesDialog::discard()
{
    const QString gone = Missing("gone.x");
    const QString other = Missing("other.x");
    const qint64 a = m_simulation->AddZone("A", gone, 0, IVector3D(2, 2, 2), 0);
    // Names the same file as C but has no issue, so it must survive when that file's group is
    // discarded.
    const qint64 kept = m_simulation->AddZone("Kept", other, 0, IVector3D(2, 2, 2), -1);
    const qint64 b = m_simulation->AddZone("B", gone, 1, IVector3D(2, 2, 2), 0);
    const qint64 c = m_simulation->AddZone("C", other, 1, IVector3D(2, 2, 2), 0);

    CIssuesDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.SetSimulationId(m_simulationId);
    Press(dialog, "m_pDiscardB");
    QVERIFY(!m_simulation->GetItem(a, -1));
    QVERIFY(!m_simulation->GetItem(b, -1));
    QVERIFY(m_simulation->GetItem(c, -1));
    // C is still open, so the dialog must go on instead of accepting after the first group.
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(Shown(dialog).headline, QStringLiteral("C grid was not found"));

    // The last group gone, nothing is left to resolve.
    Press(dialog, "m_pDiscardB");
    QVERIFY(!m_simulation->GetItem(c, -1));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_simulation->GetItem(kept, -1));
}

// Going on without grids clears the issue of every zone but keeps the zones, with their file and
// index, and reloads none of them.
void TestIssuesDialog::continueWithoutGrids()
{
    const QString gone = Missing("gone.x");
    const qint64 a = m_simulation->AddZone("A", gone, 0, IVector3D(2, 2, 2), 0);
    const qint64 b = m_simulation->AddZone("B", gone, 1, IVector3D(2, 2, 2), 0);

    CIssuesDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.SetSimulationId(m_simulationId);
    dialog.ShowDiscardDisplayButton();
    Press(dialog, "m_pDiscardDisplayB");
    QCOMPARE(accepted.count(), 1);
    for (const qint64 id : {a, b}) {
        const CIssueZone *zone = m_simulation->Zone(id);
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
        QCOMPARE(zone->GetString(kGridFile, QString()), gone);
        QCOMPARE(zone->GetInt64(kFileIndex, -1), id == a ? qint64(0) : qint64(1));
        QCOMPARE(zone->reloads, 0);
    }
}

// Each button gets a row of its own, as each has to notice by itself that the simulation is gone.
void TestIssuesDialog::simulationClosedUnderTheDialog_data()
{
    QTest::addColumn<QString>("button");
    for (const char *button : {"m_pUpdateDimensionsB", "m_pBrowseB", "m_pDiscardB", "m_pDiscardDisplayB",
                               "m_pDecideB"})
        QTest::newRow(button) << QString::fromLatin1(button);
}

void TestIssuesDialog::simulationClosedUnderTheDialog()
{
    QFETCH(QString, button);
    const QString file = Grid("grid.xyz", {IVector3D(3, 4, 5)});
    m_simulation->AddZone("A", file, 0, IVector3D(2, 2, 2), 1);
    m_simulation->AddZone("B", file, 0, IVector3D(2, 2, 2), 1);

    CIssuesDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.SetSimulationId(m_simulationId);
    // The dialog still holds the id, but the manager no longer knows it and the zones must not be
    // touched.
    CloseSimulation();
    // Queued so that Browse would have an answer if it asked. The empty transcript below shows
    // that it does not get that far.
    m_prompt.QueueFiles({file});
    Press(dialog, button.toLatin1().constData());
    // With no simulation left there is nothing to resolve, so any of the buttons ends the dialog
    // by accepting.
    QCOMPARE(accepted.count(), 1);
    QVERIFY(m_prompt.Transcript().isEmpty());
    QCOMPARE(m_runner.Transcript(), QStringList());
}

void TestIssuesDialog::loaderLoop_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("runner");
    // What the queued step does with the dialog; not used in the rows where no dialog runs.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<int>("runs");

    QTest::newRow("batch run without a runner") << true << false << "reject" << false << 0;
    QTest::newRow("runner rejecting at once") << true << true << "reject" << false << 1;
    QTest::newRow("window closed") << true << true << "close" << false << 1;
    QTest::newRow("escaped") << true << true << "escape" << false << 1;
    QTest::newRow("every group discarded") << true << true << "discard" << true << 1;
    QTest::newRow("no dialog registered") << false << true << "discard" << false << 0;
}

void TestIssuesDialog::loaderLoop()
{
    QFETCH(bool, registered);
    QFETCH(bool, runner);
    QFETCH(QString, step);
    QFETCH(bool, resolved);
    QFETCH(int, runs);
    const QString gone = Missing("gone.x");
    const qint64 a = m_simulation->AddZone("A", gone, 0, IVector3D(2, 2, 2), 0);
    // Another file than A's, so the zones form two groups and the discard step needs two presses.
    const qint64 b = m_simulation->AddZone("B", Missing("other.x"), 0, IVector3D(2, 2, 2), 0);

    // Takes the dialog's factory out for the row without one and keeps it to be put back. In the
    // other rows this stays empty and is not used.
    const DialogFactory previous =
        registered ? DialogFactory() : DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    // Leaves m_runner without a scope, so its transcript must stay empty.
    if (!runner)
        m_runnerScope.reset();
    if (runner) {
        m_runner.QueueDialog([step](QDialog &dialog) {
            if (step == QLatin1String("reject")) {
                // Nobody answers.
            } else if (step == QLatin1String("close")) {
                dialog.close();
            } else if (step == QLatin1String("escape")) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                // The first press discards the group of gone.x and the second that of other.x,
                // after which the dialog accepts. The Rejected returned below does not undo that:
                // this row expects the issues to be resolved.
                Press(dialog, "m_pDiscardB");
                Press(dialog, "m_pDiscardB");
            }
            return int(QDialog::Rejected);
        });
        // A caller that asks again after a rejection would ask for ever:
        // this run clears the issues so that such a loop ends and shows.
        m_runner.QueueDialog([this](QDialog &) {
            for (CItem *item : m_simulation->GetItemsOfKind(-1))
                item->SetGridIssue(-1);
            return int(QDialog::Rejected);
        });
    }

    const bool result = ResolveGridIssues(m_simulationId, true);
    // Put back before the checks, because a failed one returns at once and later tests would then
    // be without the dialog.
    if (!registered)
        DialogFactories::Register(QLatin1String(kIssuesDialogName), previous);
    QCOMPARE(result, resolved);
    QCOMPARE(m_runner.Transcript().size(), runs);
    // Resolved means here that both zones were discarded.
    if (resolved) {
        QVERIFY(!m_simulation->GetItem(a, -1));
        QVERIFY(!m_simulation->GetItem(b, -1));
    } else {
        // The issues stay on the zones for the simulation to report.
        QCOMPARE(m_simulation->Zone(a)->GetGridIssue(), qint64(0));
        QCOMPARE(m_simulation->Zone(b)->GetGridIssue(), qint64(0));
    }
}

void TestIssuesDialog::waitCursorLiftedWhileRunning()
{
    m_simulation->AddZone("A", Missing("gone.x"), 0, IVector3D(2, 2, 2), 0);
    // Both flags start with the value that fails, so a step that does not run cannot pass.
    bool cursorWhileRunning = true;
    bool continueOffered = false;
    m_runner.QueueDialog([&](QDialog &dialog) {
        cursorWhileRunning = QGuiApplication::overrideCursor() != nullptr;
        // isVisible and not isVisibleTo: the dialog is being run here, so the button must really
        // be showing.
        continueOffered = IssuesDialogChild<QWidget>(dialog, "m_pDiscardDisplayB")->isVisible();
        Press(dialog, "m_pDiscardDisplayB");
        return int(QDialog::Rejected);
    });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool resolved = ResolveGridIssues(m_simulationId, true);
    const QCursor *after = QGuiApplication::overrideCursor();
    // The shape is copied before the loop below, which removes the cursor that the pointer refers
    // to.
    const Qt::CursorShape shapeAfter = after ? after->shape() : Qt::ArrowCursor;
    // Cleared before the checks, so a failing one does not leave the wait cursor to the next test.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    QVERIFY(resolved);
    QVERIFY(!cursorWhileRunning);
    QVERIFY(continueOffered);
    // The caller's wait cursor has to be back once the dialog is done.
    QCOMPARE(shapeAfter, Qt::WaitCursor);
}

// Supplies main() and the application object the dialogs need. The moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestIssuesDialog)
#include "tst_issuesdialog.moc"
