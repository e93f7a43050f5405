// The Kelvo preferences: their accessors on a record, the page of the
// preferences dialog on real widgets, and the page reached through the real
// dialog with a temporary settings store.

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/moduleregistry.h"
#include "modules/kelvo/dialogs/kelvopreferenceswidget.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/model/kelvopreferences.h"
#include "modules/kelvo/model/pathprefix.h"
#include "ui/dialogs/preferencesdialog.h"
#include "ui/uiresources.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The tests read the stored record directly through these keys, so they must match the ones the
// accessors write, letter case included: the first prefix differs in case from the other two.
const QString kExecKey = QStringLiteral("Kelvo.DefaultKelvoExec");
const QString kSplitKey = QStringLiteral("KELVO.IsSplitInputFile");
const QString kPrefixKey = QStringLiteral("KELVO.PrefixTranslationList");

// Finds a widget by object name and type at any depth of the page. A missing name or a wrong type
// ends the whole run through qFatal(), so callers may use the result without a null check. QVERIFY
// cannot serve here, as it returns without a value.
template<typename T>
T *KelvoPageChild(const QWidget &page, const char *name)
{
    T *widget = page.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("The Kelvo preferences page has no widget %s", name);
    return widget;
}

// The table's rows as flattened cell texts, untrimmed.
QStringList KelvoPageRows(const QTableWidget &table)
{
    QStringList cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            // A cell without an item is told apart from a cell with empty text.
            // addAppendsTwoEmptyCells depends on that difference.
            cells << (item ? item->text() : QStringLiteral("<none>"));
        }
    }
    return cells;
}

// The reverse of KelvoPageRows(): cell n goes to row n / 2 and column n % 2, so cell 3 lands in
// row 1, column 1. The list must have an even length, as 5 cells would make only 2 rows. Old rows
// beyond the new count are dropped, and the table owns the new items.
void SetKelvoPageRows(QTableWidget &table, const QStringList &cells)
{
    table.setRowCount(int(cells.size() / 2));
    for (int n = 0; n < cells.size(); ++n)
        table.setItem(n / 2, n % 2, new QTableWidgetItem(cells.at(n)));
}

// Whether the record holds the key itself rather than answering its default.
bool HasKelvoKey(const CDataPack &record, const QString &key)
{
    // An absent key answers with whatever default it is given, so each probe looks for an answer
    // that does not follow the default. A stored false gives false for both boolean defaults, and
    // the equality reveals the key. The three probes cover the value types of the three
    // preferences.
    const QString absent = QStringLiteral("<absent>");
    return record.GetString(key, absent) != absent
        || record.GetBool(key, true) == record.GetBool(key, false)
        || record.GetStringList(key, {absent}) != QStringList{absent};
}

// A record with no keys and no secret store, so it touches nothing outside.
std::unique_ptr<CPreferences> EmptyKelvoRecord()
{
    auto record = std::make_unique<CPreferences>();
    record->SetSecretStore(nullptr);
    return record;
}
} // namespace

// The tests share the live preferences record, the module registry and the scripted prompts.
// init() resets the record and the prompts before each test function and each data row, so tests
// may change them without restoring anything.
class TestKelvoPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void accessorsStoreOnlyWhatDiffersFromTheDefault();
    void accessorsReadTheProcessRecordWithoutOne();
    void translationsOverThePreferenceList_data();
    void translationsOverThePreferenceList();
    void translationReadsTheLiveRecordWhileTheDialogEdits();

    void pageForm();
    void loadFromFillsEveryRow();
    void applyToKeepsCompleteDistinctRows_data();
    void applyToKeepsCompleteDistinctRows();
    void splitFlagStoredOnlyAsFalse();
    void removeTakesEverySelectedRow_data();
    void removeTakesEverySelectedRow();
    void addAppendsTwoEmptyCells();
    void browseAsksThroughThePromptSeam_data();
    void browseAsksThroughThePromptSeam();

    void dialogShowsTheWorkingCopy();
    void dialogOkStoresAndSaves();
    void dialogCancelLeavesTheLiveRecord();

private:
    // Receives what the dialog saves, so dialogOkStoresAndSaves can read it back without touching
    // the user's own settings.
    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
};

// The settings paths are redirected before a test can save anything. The module is registered by
// hand because no main window is built here, and the preferences dialog needs it to offer the
// Kelvo page.
void TestKelvoPreferences::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    CPreferences::Instance()->SetSecretStore(nullptr);
    // The dialog tests expect the Kelvo page to be the last one, so the registry must hold nothing
    // but the module added here. cleanupTestCase deletes that module.
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    GetModuleRegistry().Modules() << new CKelvoModule;
}

void TestKelvoPreferences::cleanupTestCase()
{
    ModuleList &modules = GetModuleRegistry().Modules();
    // takeLast() removes the pointer from the list before the module is deleted, so the list does
    // not hold a deleted module at any point.
    while (!modules.isEmpty())
        delete modules.takeLast();
    // The service is a member of this test object and must not stay installed after the object is
    // gone.
    Prompt::Install(nullptr);
}

void TestKelvoPreferences::init()
{
    // The live record is emptied by copying an empty one over it, since the instance itself has to
    // stay in place for the code that asks for it.
    const std::unique_ptr<CPreferences> empty = EmptyKelvoRecord();
    CPreferences::Instance()->CopyFrom(*empty);
    // browseAsksThroughThePromptSeam expects exactly one entry in the transcript and a first
    // question that has been used up, so both are reset before each run.
    m_prompts.ClearTranscript();
    FileQuestion::ResetFirstQuestion();
}

// Takes each preference from its default to another value and back. Setting the default again must
// remove the key, not store the default. The record is passed explicitly throughout, and the live
// record is checked at the end.
void TestKelvoPreferences::accessorsStoreOnlyWhatDiffersFromTheDefault()
{
    const std::unique_ptr<CPreferences> record = EmptyKelvoRecord();
    QCOMPARE(GetDefaultKelvoExec(record.get()), QString());
    QVERIFY(IsSplitInputFile(record.get()));
    QCOMPARE(GetPrefixTranslationList(record.get()), QStringList());

    SetDefaultKelvoExec(QStringLiteral("/opt/kelvo/bin/kelvo"), record.get());
    SetIsSplitInputFile(false, record.get());
    SetPrefixTranslationList({"/scratch/", "D:/runs/"}, record.get());
    QCOMPARE(record->GetString(kExecKey, QString()), QStringLiteral("/opt/kelvo/bin/kelvo"));
    QVERIFY(HasKelvoKey(*record, kSplitKey));
    // Asked with true as the default, so the false that comes back can only be the stored value.
    QCOMPARE(record->GetBool(kSplitKey, true), false);
    QCOMPARE(record->GetStringList(kPrefixKey, {}), QStringList({"/scratch/", "D:/runs/"}));

    SetDefaultKelvoExec(QString(), record.get());
    SetIsSplitInputFile(true, record.get());
    SetPrefixTranslationList({}, record.get());
    QVERIFY(!HasKelvoKey(*record, kExecKey));
    QVERIFY(!HasKelvoKey(*record, kSplitKey));
    QVERIFY(!HasKelvoKey(*record, kPrefixKey));
    // The live record was never touched.
    QVERIFY(!HasKelvoKey(*CPreferences::Instance(), kExecKey));
}

// Leaves out the record argument in setters and getters alike. The executable is also read through
// the instance itself, which shows that both sides work on the process record and not merely on
// the same one.
void TestKelvoPreferences::accessorsReadTheProcessRecordWithoutOne()
{
    SetDefaultKelvoExec(QStringLiteral("/usr/bin/kelvo"));
    SetIsSplitInputFile(false);
    QCOMPARE(CPreferences::Instance()->GetString(kExecKey, QString()), QStringLiteral("/usr/bin/kelvo"));
    QCOMPARE(GetDefaultKelvoExec(), QStringLiteral("/usr/bin/kelvo"));
    QVERIFY(!IsSplitInputFile());
}

void TestKelvoPreferences::translationsOverThePreferenceList_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<bool>("toLocal");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The lists alternate remote and local prefixes. The path /scratch/a/g.x fits both remote
    // prefixes of the first list, and the earlier pair is used although the later one is longer,
    // so it becomes D:/runs/a/g.x.
    const QStringList scratch = {"/scratch/", "D:/runs/", "/scratch/a/", "E:/a/"};
    const QStringList home = {"/home/u", "C:/u"};
    QTest::newRow("first remote pair wins") << scratch << true << "/scratch/a/g.x" << "D:/runs/a/g.x";
    // In this direction the second half of each pair is matched and replaced by the first: C:/u/x
    // loses C:/u, gains /home/u and becomes /home/u/x.
    QTest::newRow("local to remote") << home << false << "C:/u/x" << "/home/u/x";
    QTest::newRow("local without match") << home << false << "C:/v" << "C:/v";
    QTest::newRow("remote without match") << scratch << true << "/work/g.x" << "/work/g.x";
    QTest::newRow("case-sensitive") << scratch << true << "/SCRATCH/g.x" << "/SCRATCH/g.x";
    // The entry /b/ has no partner, so a path that starts with it comes back unchanged.
    QTest::newRow("odd length ignores the last entry")
        << QStringList{"/a/", "/l/", "/b/"} << true << "/b/x" << "/b/x";
    // A plain text prefix: a pair without a separator matches longer names.
    QTest::newRow("plain text prefix") << home << true << "/home/user2/x" << "C:/user2/x";
}

void TestKelvoPreferences::translationsOverThePreferenceList()
{
    QFETCH(QStringList, pairs);
    QFETCH(bool, toLocal);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The list goes into the live record, which is where the two translation functions, given
    // nothing but a path, take it from.
    SetPrefixTranslationList(pairs);
    QCOMPARE(toLocal ? TranslateRemoteToLocal(path) : TranslateLocalToRemote(path), expected);
}

// An edit in an open dialog must not change how paths are translated. Applying the page to a
// separate record proves that the edit is really there, while the translation still gives the
// stored D:/runs/.
void TestKelvoPreferences::translationReadsTheLiveRecordWhileTheDialogEdits()
{
    SetPrefixTranslationList({"/scratch/", "D:/runs/"});
    CPreferencesDialog dialog;
    auto *page = dialog.findChild<CKelvoPreferencesWidget *>();
    QVERIFY(page);
    SetKelvoPageRows(*KelvoPageChild<QTableWidget>(*page, "m_pPrefixTable"), {"/scratch/", "F:/elsewhere/"});
    const std::unique_ptr<CPreferences> copy = EmptyKelvoRecord();
    page->ApplyTo(copy.get());
    QCOMPARE(GetPrefixTranslationList(copy.get()), QStringList({"/scratch/", "F:/elsewhere/"}));
    QCOMPARE(TranslateRemoteToLocal(QStringLiteral("/scratch/g.x")), QStringLiteral("D:/runs/g.x"));
}

// Pins down the page as built, before it is shown or loaded: its size, grid, texts, fonts and
// icons. A deliberate change to the form has to be made here as well.
void TestKelvoPreferences::pageForm()
{
    CKelvoPreferencesWidget page;
    QCOMPARE(page.size(), QSize(733, 440));
    auto *grid = qobject_cast<QGridLayout *>(page.layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 3);

    QCOMPARE(KelvoPageChild<QLabel>(page, "m_pKelvoT")->text(), QStringLiteral("Default Kelvo Executable"));
    auto *exec = KelvoPageChild<QLineEdit>(page, "m_pKelvoE");
    QCOMPARE(exec->placeholderText(), QStringLiteral("Not Set"));
    QVERIFY(exec->isClearButtonEnabled());
    auto *browse = KelvoPageChild<QPushButton>(page, "m_pKelvoB");
    QVERIFY(browse->isFlat());
    QVERIFY(browse->text().isEmpty());
    QVERIFY(!browse->icon().isNull());

    auto *group = KelvoPageChild<QGroupBox>(page, "groupBox");
    QCOMPARE(group->title(), QStringLiteral("Input Files"));
    QVERIFY(group->font().bold());
    auto *split = KelvoPageChild<QCheckBox>(page, "m_pSeperateInputCB");
    // A child widget inherits its parent's font, so a check box inside the bold group would be
    // bold too. The check on its font below shows that the page sets it back.
    QCOMPARE(split->parentWidget(), group);
    QCOMPARE(split->text(), QStringLiteral("Write seperate input file for geometry section and solver section"));
    QVERIFY(!split->font().bold());
    auto *heading = KelvoPageChild<QLabel>(page, "label");
    QCOMPARE(heading->text(), QStringLiteral("Automatic Prefix Translation"));
    QVERIFY(heading->font().bold());

    auto *table = KelvoPageChild<QTableWidget>(page, "m_pPrefixTable");
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Remote Prefix"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Local Prefix"));
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 300);
    // getItemPosition() leaves its outputs alone when the table is not in this grid, so the
    // starting values of -1 and 0 would then fail the comparison. The expected row 3, column 0 and
    // span of 3 mean that the table fills the grid's whole width.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(table), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QVector<int>({row, column, columnSpan}), QVector<int>({3, 0, 3}));

    for (const char *name : {"m_pRemovePrefixB", "m_pAddPrefixB"}) {
        auto *button = KelvoPageChild<QPushButton>(page, name);
        // Equal minimum and maximum sizes fix the button at 28 by 28, whatever the layout would
        // give it.
        QCOMPARE(button->minimumSize(), QSize(28, 28));
        QCOMPARE(button->maximumSize(), QSize(28, 28));
        QVERIFY(!button->icon().isNull());
    }
}

// Loads a filled record and then an empty one into the same page. The second load must bring every
// field back to its default, as the page may be loaded more than once.
void TestKelvoPreferences::loadFromFillsEveryRow()
{
    const std::unique_ptr<CPreferences> record = EmptyKelvoRecord();
    SetDefaultKelvoExec(QStringLiteral("/opt/kelvo"), record.get());
    SetIsSplitInputFile(false, record.get());
    // The odd last entry has no partner and no row.
    record->SetStringList(kPrefixKey, {"/r1/", "/l1/", "/r2/", "/l2/", "/r3/"}, {});

    CKelvoPreferencesWidget page;
    page.LoadFrom(record.get());
    QCOMPARE(KelvoPageChild<QLineEdit>(page, "m_pKelvoE")->text(), QStringLiteral("/opt/kelvo"));
    QVERIFY(!KelvoPageChild<QCheckBox>(page, "m_pSeperateInputCB")->isChecked());
    auto *table = KelvoPageChild<QTableWidget>(page, "m_pPrefixTable");
    QCOMPARE(KelvoPageRows(*table), QStringList({"/r1/", "/l1/", "/r2/", "/l2/"}));

    // Loading a shorter list again leaves no old row behind.
    page.LoadFrom(EmptyKelvoRecord().get());
    // The empty record was a temporary that died at the end of the LoadFrom() statement, so these
    // checks read what the page copied into its widgets.
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(KelvoPageChild<QCheckBox>(page, "m_pSeperateInputCB")->isChecked());
    QVERIFY(KelvoPageChild<QLineEdit>(page, "m_pKelvoE")->text().isEmpty());
}

void TestKelvoPreferences::applyToKeepsCompleteDistinctRows_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("stored");

    // Both halves are trimmed before they are compared or stored. That is why "/a " and " /a"
    // count as equal in a row below and are dropped, and why a local prefix made of blanks counts
    // as empty.
    QTest::newRow("blanks trimmed") << QStringList{" /a ", "/b"} << QStringList{"/a", "/b"};
    QTest::newRow("equal halves dropped") << QStringList{"/a", "/a"} << QStringList();
    QTest::newRow("equal after trimming dropped") << QStringList{"/a ", " /a"} << QStringList();
    QTest::newRow("empty remote dropped") << QStringList{"", "/b"} << QStringList();
    QTest::newRow("blank local dropped") << QStringList{"/a", "   "} << QStringList();
    // The middle row has no local half and is left out whole, so the pairs around it stay aligned
    // and keep their order.
    QTest::newRow("order kept, bad rows skipped")
        << QStringList{"/r1/", "/l1/", "/x", "", "/r2/", "/l2/"} << QStringList{"/r1/", "/l1/", "/r2/", "/l2/"};
}

void TestKelvoPreferences::applyToKeepsCompleteDistinctRows()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, stored);
    CKelvoPreferencesWidget page;
    SetKelvoPageRows(*KelvoPageChild<QTableWidget>(page, "m_pPrefixTable"), cells);
    const std::unique_ptr<CPreferences> record = EmptyKelvoRecord();
    // An older list is already stored. When every row is rejected, the key must disappear, and
    // leaving the old pairs in place would fail the next check.
    record->SetStringList(kPrefixKey, {"/old/", "/older/"}, {});
    page.ApplyTo(record.get());
    QCOMPARE(HasKelvoKey(*record, kPrefixKey), !stored.isEmpty());
    QCOMPARE(GetPrefixTranslationList(record.get()), stored);
    // An empty executable field leaves no key.
    QVERIFY(!HasKelvoKey(*record, kExecKey));
}

// A record without the key shows as checked, because splitting is the default. One click stores
// false. The second click must remove the key again and not store true.
void TestKelvoPreferences::splitFlagStoredOnlyAsFalse()
{
    const std::unique_ptr<CPreferences> record = EmptyKelvoRecord();
    CKelvoPreferencesWidget page;
    page.LoadFrom(record.get());
    auto *split = KelvoPageChild<QCheckBox>(page, "m_pSeperateInputCB");
    QVERIFY(split->isChecked());

    QTest::mouseClick(split, Qt::LeftButton);
    page.ApplyTo(record.get());
    QVERIFY(HasKelvoKey(*record, kSplitKey));
    QCOMPARE(record->GetBool(kSplitKey, true), false);

    QTest::mouseClick(split, Qt::LeftButton);
    page.ApplyTo(record.get());
    QVERIFY(!HasKelvoKey(*record, kSplitKey));
}

void TestKelvoPreferences::removeTakesEverySelectedRow_data()
{
    QTest::addColumn<QVector<QPoint>>("selectedCells"); // (row, column)
    QTest::addColumn<QStringList>("left");

    const QStringList r0 = {"/r0", "/l0"}, r1 = {"/r1", "/l1"}, r2 = {"/r2", "/l2"}, r3 = {"/r3", "/l3"},
                      r4 = {"/r4", "/l4"};
    // One selected cell in either column marks its whole row. Rows 1 and 3 also show that indices
    // must not shift during removal: once row 1 is gone, the old row 3 is row 2, and removing
    // index 3 would take /r4 instead.
    QTest::newRow("rows 1 and 3") << QVector<QPoint>{{1, 0}, {3, 1}} << (r0 + r2 + r4);
    QTest::newRow("both cells of a row, picked last row first")
        << QVector<QPoint>{{4, 1}, {4, 0}, {0, 0}} << (r1 + r2 + r3);
    QTest::newRow("nothing selected") << QVector<QPoint>() << (r0 + r1 + r2 + r3 + r4);
}

void TestKelvoPreferences::removeTakesEverySelectedRow()
{
    QFETCH(QVector<QPoint>, selectedCells);
    QFETCH(QStringList, left);
    CKelvoPreferencesWidget page;
    auto *table = KelvoPageChild<QTableWidget>(page, "m_pPrefixTable");
    SetKelvoPageRows(*table, {"/r0", "/l0", "/r1", "/l1", "/r2", "/l2", "/r3", "/l3", "/r4", "/l4"});
    table->clearSelection();
    for (const QPoint &cell : qAsConst(selectedCells))
        table->item(cell.x(), cell.y())->setSelected(true);
    KelvoPageChild<QPushButton>(page, "m_pRemovePrefixB")->click();
    QCOMPARE(KelvoPageRows(*table), left);
}

void TestKelvoPreferences::addAppendsTwoEmptyCells()
{
    CKelvoPreferencesWidget page;
    auto *table = KelvoPageChild<QTableWidget>(page, "m_pPrefixTable");
    SetKelvoPageRows(*table, {"/r0", "/l0"});
    // The comparison expects empty texts and not the marker for a missing item, so the button must
    // create an item in both cells of the new row.
    KelvoPageChild<QPushButton>(page, "m_pAddPrefixB")->click();
    QCOMPARE(KelvoPageRows(*table), QStringList({"/r0", "/l0", "", ""}));
    // The new row takes no part until both halves are typed.
    const std::unique_ptr<CPreferences> record = EmptyKelvoRecord();
    page.ApplyTo(record.get());
    QCOMPARE(GetPrefixTranslationList(record.get()), QStringList({"/r0", "/l0"}));
}

void TestKelvoPreferences::browseAsksThroughThePromptSeam_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("shown");

    // An empty list of files is how the scripted service answers for a cancelled question. The
    // path typed before must then stay as it was.
    QTest::newRow("chosen") << QStringList{"/opt/kelvo/kelvo"} << "/opt/kelvo/kelvo";
    QTest::newRow("cancelled") << QStringList() << "/before/kelvo";
}

void TestKelvoPreferences::browseAsksThroughThePromptSeam()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, shown);
    CKelvoPreferencesWidget page;
    auto *exec = KelvoPageChild<QLineEdit>(page, "m_pKelvoE");
    exec->setText(QStringLiteral("/before/kelvo"));
    // The answer is queued before the click, because click() runs the whole question and returns
    // only when the page has handled it.
    m_prompts.QueueFiles(answer);
    KelvoPageChild<QPushButton>(page, "m_pKelvoB")->click();
    QCOMPARE(exec->text(), shown);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Select solver path"));
    // The question counted as the first one of the process.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
}

// The live record is filled before the dialog is built, because the page takes its values at that
// point. The Kelvo page is expected last in both the list and the stack, so the two are checked
// from their ends.
void TestKelvoPreferences::dialogShowsTheWorkingCopy()
{
    SetDefaultKelvoExec(QStringLiteral("/usr/local/bin/kelvo"));
    SetIsSplitInputFile(false);
    SetPrefixTranslationList({"/scratch/", "D:/runs/"});
    CPreferencesDialog dialog;
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("m_pListWidget"));
    QVERIFY(list);
    QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("Kelvo"));
    auto *stack = dialog.findChild<QStackedWidget *>(QStringLiteral("m_pStack"));
    auto *page = qobject_cast<CKelvoPreferencesWidget *>(stack->widget(stack->count() - 1));
    QVERIFY(page);
    QCOMPARE(KelvoPageChild<QLineEdit>(*page, "m_pKelvoE")->text(), QStringLiteral("/usr/local/bin/kelvo"));
    QVERIFY(!KelvoPageChild<QCheckBox>(*page, "m_pSeperateInputCB")->isChecked());
    QCOMPARE(KelvoPageRows(*KelvoPageChild<QTableWidget>(*page, "m_pPrefixTable")),
             QStringList({"/scratch/", "D:/runs/"}));
}

void TestKelvoPreferences::dialogOkStoresAndSaves()
{
    {
        CPreferencesDialog dialog;
        auto *page = dialog.findChild<CKelvoPreferencesWidget *>();
        QVERIFY(page);
        KelvoPageChild<QLineEdit>(*page, "m_pKelvoE")->setText(QStringLiteral("/opt/kelvo/kelvo"));
        QTest::mouseClick(KelvoPageChild<QCheckBox>(*page, "m_pSeperateInputCB"), Qt::LeftButton);
        // The blanks around the remote prefix test that trimming also takes place on the way
        // through the dialog.
        SetKelvoPageRows(*KelvoPageChild<QTableWidget>(*page, "m_pPrefixTable"), {" /scratch/ ", "D:/runs/"});
        dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
        // click() runs the OK handling directly, so the result can be read without the dialog ever
        // entering its own event loop.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(GetDefaultKelvoExec(), QStringLiteral("/opt/kelvo/kelvo"));
    QVERIFY(!IsSplitInputFile());
    QCOMPARE(GetPrefixTranslationList(), QStringList({"/scratch/", "D:/runs/"}));
    QCOMPARE(TranslateRemoteToLocal(QStringLiteral("/scratch/g.x")), QStringLiteral("D:/runs/g.x"));

    // What a new process reads from the settings store.
    CPreferences saved;
    // A second record with nothing in memory, so its values can only come from the settings store.
    // That store lies in the temporary directory set by initTestCase. The secret store is cleared
    // first, to keep Load() away from it.
    saved.SetSecretStore(nullptr);
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(GetDefaultKelvoExec(&saved), QStringLiteral("/opt/kelvo/kelvo"));
    QVERIFY(!IsSplitInputFile(&saved));
    QCOMPARE(GetPrefixTranslationList(&saved), QStringList({"/scratch/", "D:/runs/"}));
}

void TestKelvoPreferences::dialogCancelLeavesTheLiveRecord()
{
    SetDefaultKelvoExec(QStringLiteral("/usr/bin/kelvo"));
    // The qualified name picks the CDataPack version of Save(), which returns the record's content
    // as bytes. Comparing the bytes before and after covers the whole record, not just the Kelvo
    // keys.
    const QByteArray before = CPreferences::Instance()->CDataPack::Save();
    CPreferencesDialog dialog;
    auto *page = dialog.findChild<CKelvoPreferencesWidget *>();
    QVERIFY(page);
    KelvoPageChild<QLineEdit>(*page, "m_pKelvoE")->setText(QStringLiteral("/elsewhere/kelvo"));
    // Changes the page in several ways, so that Cancel has something to throw away in both the
    // line edit and the table. SetKelvoPageRows() then replaces the row just added.
    KelvoPageChild<QPushButton>(*page, "m_pAddPrefixB")->click();
    SetKelvoPageRows(*KelvoPageChild<QTableWidget>(*page, "m_pPrefixTable"), {"/r/", "/l/"});
    dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(CPreferences::Instance()->CDataPack::Save(), before);
    QCOMPARE(GetDefaultKelvoExec(), QStringLiteral("/usr/bin/kelvo"));
}

// Supplies main() with a QApplication for the page and the dialog. The moc output below is needed
// because the test class is declared in this source file.
QTEST_MAIN(TestKelvoPreferences)
#include "tst_kelvopreferences.moc"
