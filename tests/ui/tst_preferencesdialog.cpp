// The preferences dialog on the real main window with recording panes, a
// temporary settings store, a memory secret store and modules of our own.

#include "tst_mainwindowdoubles.h"
#include "../remote/nocredentialstore.h"

#include "core/namelists.h"
#include "core/prompt.h"
#include "core/services/memorymanager.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "core/services/systemmemory.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/preferencesdialog.h"
#include "ui/dialogs/remotecomputerdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
// The constant is 64-bit, so products such as 100 * kGiB in the memory limit rows are computed as
// qint64 and do not overflow int.
constexpr qint64 kGiB = 1073741824;

// Looks through all descendants of the dialog for the object name and the C++ type together, so a
// renamed widget and one of another class both count as missing. It stops the whole run with
// qFatal, because QVERIFY returns without a value and cannot be used in a function that returns a
// pointer.
template<typename T>
T *Find(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("The preferences dialog has no widget %s", name);
    return widget;
}

// A module page: one spin box that reads and writes "Test.<name>".
class CPageModule : public CPlainModule
{
public:
    CPageModule(int id, const QString &name, bool offersPage) : CPlainModule(id, name), m_offersPage(offersPage) {}

    bool HasPreferencesPage() const override { return m_offersPage; }
    QWidget *CreatePreferencesPage(CPreferences *preferences) override
    {
        // StorePreferencesPage casts the page back to QSpinBox without a check, so the type
        // created here and the cast there must change together.
        auto *page = new QSpinBox;
        // The object name carries the module name, for example "page Five", which is how
        // builtInAndModulePages recognises the page inside the stacked widget.
        page->setObjectName(QStringLiteral("page %1").arg(GetName()));
        // QSpinBox clamps to its range, so numbers that tests put on a page must lie within 0 to
        // 1000, as 7, 55, 222 and 555 do.
        page->setRange(0, 1000);
        page->setValue(int(preferences->GetInt64(Key(), 0)));
        return page;
    }
    bool ValidatePreferencesPage(QWidget *page) override
    {
        // The entry is made before the answer is known, so a refused validation appears in the
        // journal too. refusedPage depends on that to see which pages were asked.
        Journal().append(QStringLiteral("validate %1").arg(GetName()));
        return page && !refuse;
    }
    void StorePreferencesPage(CPreferences *preferences, QWidget *page) override
    {
        Journal().append(QStringLiteral("store %1").arg(GetName()));
        preferences->SetInt64(Key(), static_cast<QSpinBox *>(page)->value(), 0);
    }
    // Builds the settings key from the module name. The tests spell the same keys out as
    // "Test.Two" and "Test.Five", so a change of the pattern must be made there as well.
    QString Key() const { return QStringLiteral("Test.%1").arg(GetName()); }

    // A test sets this to make the page fail validation; init() sets it back for Two and Five,
    // since the modules live as long as the whole run.
    bool refuse = false;

private:
    bool m_offersPage;
};

// The remote-computer editor as the preferences dialog reaches it; tests
// read what it was shown and script what it answers.
class CScriptedRemoteDialog : public QDialog, public IRemoteComputerDialog
{
public:
    // The list belongs to the test and must outlive the editor. Writing through a pointer lets the
    // test read what was shown after the editor has been destroyed.
    explicit CScriptedRemoteDialog(QList<SRemoteComputerValues> *shown) : m_shown(shown) {}
    void SetValues(const SRemoteComputerValues &values) override { m_shown->append(values); }
    SRemoteComputerValues GetValues() const override { return answer; }

    // Returned unchanged by GetValues, whatever SetValues received, so the editor plays a user who
    // typed exactly this. Without a scripted answer it stays default-constructed.
    SRemoteComputerValues answer;

private:
    QList<SRemoteComputerValues> *m_shown;
};

// The query hook is a plain function that cannot capture a test object, so the figures lie at
// namespace scope. Tests change them directly, and init() puts them back to a default value.
SSystemMemory s_machine;
SSystemMemory MachineMemory()
{
    return s_machine;
}

// Read through IdealThreads() for the same reason as s_machine. A test has to set it before it
// builds the dialog whose spin box limit it checks.
int s_idealThreads = 2;
int IdealThreads()
{
    return s_idealThreads;
}

// Stands in for a part of the program that holds cached data and counts how often it is told to
// drop it, so a test can tell one clearing from none or two.
class CCountingCacheOwner : public IDataCacheOwner
{
public:
    void ClearDataCaches() override { ++clears; }
    int clears = 0;
};

// Returns one entry for each row, with a null string where a cell has no item. Entries therefore
// stay in step with row numbers, and comparing the list also checks the row count.
QStringList RemoteColumn(QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

QStringList s_logged;
// Keeps the text and drops type and context. Nothing is passed on to the earlier handler, so
// messages logged while this one is installed do not appear in the test output.
void CollectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_logged.append(message);
}

// Joins the columns one after the other, so the result is good for searching all cell texts but
// not for locating a row.
QStringList AllCells(QTableWidget *table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts += RemoteColumn(table, column);
    return texts;
}
} // namespace

// All tests share one main window, one module registry and the single live CPreferences instance.
// They stay independent only because init() empties that state before each test; anything new that
// a test changes globally needs a reset there.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void builtInAndModulePages();
    void fontsPinned();
    void memoryLimit_data();
    void memoryLimit();
    void threadsMaximum_data();
    void threadsMaximum();
    void sensitivities_data();
    void sensitivities();
    void sensitivityEdits();
    void wireframeAndOutline_data();
    void wireframeAndOutline();
    void colourButton_data();
    void colourButton();
    void resetColours_data();
    void resetColours();
    void lineThicknessReachesTheWindowOnApply();
    void phantomDetailStored();
    void acceleratorTable_data();
    void acceleratorTable();
    void memoryInfo_data();
    void memoryInfo();
    void clearMemoryAtOnce();
    void applyValidatesEveryPageFirst();
    void refusedPage_data();
    void refusedPage();
    void applyTwiceSavesTwice();
    void cancelAfterApplyKeepsApplied();
    void remoteTableNeverShowsPasswords();
    void removeSelectedServers_data();
    void removeSelectedServers();
    void cancelledServerEditsLeaveLiveAlone_data();
    void cancelledServerEditsLeaveLiveAlone();
    void applyMovesPasswordsToTheStore();
    void editShowsLivePassword();
    void withoutRemoteEditorNothingHappens();
    void passwordWithoutCredentialStoreIsSessionOnly_data();
    void passwordWithoutCredentialStoreIsSessionOnly();

private:
    // This is where QSettings in native format on Unix puts the user settings of organisation
    // QUELTA and application VORNA, below the path set in initTestCase. Tests use it to see
    // whether a save took place.
    QString SettingsFile() const { return m_settingsDir.path() + QStringLiteral("/QUELTA/VORNA.conf"); }
    CRecordingPane *Pane() const { return AsRecording(m_window->GetOglViewers().first()); }
    // Servers 1 (password "s3cret-one") and 4 (key file) in the live record.
    void AddLiveServers();
    // Registers an editor factory; what each editor was shown goes to
    // m_editorShown, m_editorsMade counts them.
    void RegisterRemoteEditor();

    QTemporaryDir m_settingsDir;
    // Installed for the whole run, with its transcript cleared before each test. cleanupTestCase
    // takes it out again while this member still exists.
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    // Refers to m_runner, so it is declared after it and goes first on destruction. It also has to
    // be reset before m_runner is assigned a new value.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Shared with the live preferences. The test keeps its own reference to read what arrived in
    // the store or to plant a password there.
    std::shared_ptr<CMemorySecretStore> m_store;
    std::unique_ptr<CMainWindow> m_window;
    // Points to the same objects that the module registry lists, kept so that tests can switch
    // refuse on and off.
    CPageModule *m_two = nullptr;
    CPageModule *m_five = nullptr;
    int m_editorsMade = 0;
    QList<SRemoteComputerValues> m_editorShown;
    // Taken from the front, one for each editor created, so a test must fill the list in the order
    // in which its actions open editors.
    QList<SRemoteComputerValues> m_editorAnswers;
};

// Puts all doubles and redirections in place before the main window is constructed, so that
// construction already works with the temporary settings path, the memory secret store and the
// scripted prompts.
void TestPreferencesDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath affects only objects created afterwards, so it has to come before
    // anything opens the settings. Both formats are redirected to the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    // Covers the time until the first init(), which gives each test a fresh store of its own.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    SystemMemory::SetQueryFunction(&MachineMemory);
    CPreferencesDialog::SetIdealThreadCountFunction(&IdealThreads);

    // Registry order differs from id order; 3 offers no page, 12 lies beyond
    // the ids that may offer one.
    ModuleList &modules = GetModuleRegistry().Modules();
    // The page lists expected later hold only if these four modules are the only ones, so the test
    // insists on starting from an empty registry.
    QVERIFY(modules.isEmpty());
    m_five = new CPageModule(5, QStringLiteral("Five"), true);
    m_two = new CPageModule(2, QStringLiteral("Two"), true);
    modules << m_five << new CPageModule(3, QStringLiteral("Three"), false) << m_two
            << new CPageModule(12, QStringLiteral("Twelve"), true);
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    UiDialogRegistration::RegisterDialogs();
}

void TestPreferencesDialog::cleanupTestCase()
{
    // The window goes first, while the prompt service, the runner and the hooks it may use are
    // still installed.
    m_window.reset();
    SystemMemory::SetQueryFunction(nullptr);
    CPreferencesDialog::SetIdealThreadCountFunction({});
    m_runnerScope.reset();
    Prompt::Install(nullptr);
}

void TestPreferencesDialog::init()
{
    // With the old file gone, a settings file found later can only come from a save made by the
    // current test.
    QFile::remove(SettingsFile());
    CPreferences *live = CPreferences::Instance();
    // The tests give out ids 1 to 5 again and again, so a password left under an id would turn up
    // at the next server that gets it. The range goes a little beyond the ids in use.
    for (qint64 id = 1; id <= 8; ++id)
        live->SetRemotePassword(id, QString());
    m_store = std::make_shared<CMemorySecretStore>();
    live->SetSecretStore(m_store);
    // Copying a default-constructed record over the live one drops whatever keys the last test
    // set. The source has no secret store, so only plain settings are involved.
    CPreferences empty;
    empty.SetSecretStore(nullptr);
    live->CopyFrom(empty);
    // AddLiveServers expects the first server to get id 1 and the list to end as 1 and 4, which
    // needs an empty list here.
    QVERIFY(live->GetSubPackIds(QStringLiteral("Remote")).isEmpty());
    m_two->refuse = false;
    m_five->refuse = false;
    // A fresh runner: steps a test left unused never reach the next one.
    m_runnerScope.reset();
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    m_prompts.ClearTranscript();
    m_editorsMade = 0;
    m_editorShown.clear();
    m_editorAnswers.clear();
    // An empty factory replaces the one from RegisterRemoteEditor, so each test starts without an
    // editor. withoutRemoteEditorNothingHappens relies on exactly this state.
    DialogFactories::Register(QLatin1String(kRemoteComputerDialogName), DialogFactory());
    s_machine = SSystemMemory();
    s_idealThreads = 2;
    // Makes the window take over the emptied settings. The journal is cleared after it, so entries
    // caused by this setup do not mix with those the test compares.
    m_window->SlotUpdatePreferences();
    Journal().clear();
}

// Adds four servers and removes the middle two, so that ids and table rows differ: row 0 is id 1
// but row 1 is id 4. The next server added gets id 5. Code that mistook a row for an id would fail
// with this list.
void TestPreferencesDialog::AddLiveServers()
{
    CPreferences *live = CPreferences::Instance();
    QCOMPARE(live->AddRemoteServer(QStringLiteral("cluster"), QStringLiteral("hpc.example"), 22,
                                   QStringLiteral("ann"), 0, QStringLiteral("s3cret-one"), QString()),
             qint64(1));
    live->AddRemoteServer(QStringLiteral("spare"), QStringLiteral("10.0.0.2"), 2222, QStringLiteral("bob"), 0,
                          QStringLiteral("unused"), QString());
    live->AddRemoteServer(QStringLiteral("gone"), QStringLiteral("old"), 1, QStringLiteral("x"), 0,
                          QStringLiteral("unused"), QString());
    live->AddRemoteServer(QStringLiteral("keyed"), QStringLiteral("k.example"), 2200, QStringLiteral("kim"), 1,
                          QString(), QStringLiteral("/home/kim/.ssh/id"));
    // Ids 2 and 3 removed: the live list is 1 and 4.
    live->RemoveRemoteServer(2);
    live->RemoveRemoteServer(3);
    QCOMPARE(live->GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>({1, 4}));
}

// The factory refers to the members of this object and takes its answer when the editor is
// created, not when it is read. An answer must therefore be in m_editorAnswers before the click
// that opens the editor.
void TestPreferencesDialog::RegisterRemoteEditor()
{
    DialogFactories::Register(QLatin1String(kRemoteComputerDialogName), [this](QWidget *) {
        auto dialog = std::make_unique<CScriptedRemoteDialog>(&m_editorShown);
        if (!m_editorAnswers.isEmpty())
            dialog->answer = m_editorAnswers.takeFirst();
        ++m_editorsMade;
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}

void TestPreferencesDialog::builtInAndModulePages()
{
    // Stored before the dialog is constructed, since the dialog edits a copy of the settings and
    // the page reads its number when it is created.
    CPreferences::Instance()->SetInt64(QStringLiteral("Test.Five"), 55, 0);
    CPreferencesDialog dialog;
    auto *list = Find<QListWidget>(dialog, "m_pListWidget");
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    // Four built-in pages come first, then module pages by id, although Five was registered before
    // Two. Three offers no page, and Twelve is left out although it does offer one.
    QCOMPARE(names, QStringList({"Display", "Accelerator", "Memory", "Remote Servers", "Two", "Five"}));
    QCOMPARE(dialog.PageModuleIds(), QVector<qint64>({2, 5}));
    auto *stack = Find<QStackedWidget>(dialog, "m_pStack");
    QCOMPARE(stack->currentIndex(), 0);
    // List rows and stack indexes run in parallel, so row 5 is the page of Five. Other tests reach
    // the module pages as stack widgets 4 and 5.
    list->setCurrentRow(5);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page Five"));
    QCOMPARE(static_cast<QSpinBox *>(stack->currentWidget())->value(), 55);
    // Return presses no button.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

// Measures a list and a label in one dialog, raises the program's font increment, and measures
// again in a second dialog. The sizes must not move, or the dialog would grow with the very
// setting it edits.
void TestPreferencesDialog::fontsPinned()
{
    CPreferencesDialog plain;
    const int listSize = Find<QListWidget>(plain, "m_pListWidget")->font().pointSize();
    const int labelSize = Find<QLabel>(plain, "m_pMemoryLimitT")->font().pointSize();
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 6, 0);
    CPreferencesDialog raised;
    QCOMPARE(Find<QListWidget>(raised, "m_pListWidget")->font().pointSize(), listSize);
    QCOMPARE(Find<QLabel>(raised, "m_pMemoryLimitT")->font().pointSize(), labelSize);
    // Equal sizes alone would also pass if both were -1, which pointSize() returns for a font set
    // in pixels, so the actual size is checked as well.
    QCOMPARE(listSize, 9);
    // The setting itself shows and stays.
    QCOMPARE(Find<QSpinBox>(raised, "m_pFontIncE")->value(), 6);
}

void TestPreferencesDialog::memoryLimit_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("entered"); // -1: left alone
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("warning");

    QTest::newRow("2 GiB kept") << 2 * kGiB << "2 GB" << -1 << 2 * kGiB << true;
    // 1.5 GiB is 1610612736 bytes, and the whole-number box shows 1. If the dialog wrote the shown
    // number back on OK, 536870912 bytes would be lost, so an untouched box must leave the stored
    // value alone.
    QTest::newRow("1.5 GiB not rounded by filling") << 3 * kGiB / 2 << "1 GB" << -1 << 3 * kGiB / 2 << true;
    QTest::newRow("100 entered") << qint64(0) << "Unlimited" << 100 << 100 * kGiB << true;
    // An expected 0 means that the key is gone after OK, not that a zero is stored; the test body
    // turns it into its fallback value.
    QTest::newRow("0 entered") << 2 * kGiB << "2 GB" << 0 << qint64(0) << false;
}

void TestPreferencesDialog::memoryLimit()
{
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QFETCH(int, entered);
    QFETCH(qint64, expected);
    QFETCH(bool, warning);

    const QString key = QStringLiteral("Data.MemoryLimitByte");
    CPreferences::Instance()->SetInt64(key, stored, 0);
    CPreferencesDialog dialog;
    auto *limit = Find<QSpinBox>(dialog, "m_pMemoryLimitE");
    QCOMPARE(limit->text(), shown);
    if (entered >= 0)
        limit->setValue(entered);
    // Asks for isHidden() because this dialog is never shown: isVisible() would be false for the
    // label in either case.
    QCOMPARE(!Find<QLabel>(dialog, "m_pMemoryWarn")->isHidden(), warning);
    if (entered == 0)
        QCOMPARE(limit->text(), QStringLiteral("Unlimited"));
    Find<QPushButton>(dialog, "m_pOKB")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The fallback -7 cannot be a real limit, so getting it back proves the key is absent. A
    // fallback of 0 could not tell a missing key from a stored zero.
    QCOMPARE(CPreferences::Instance()->GetInt64(key, -7), expected == 0 ? qint64(-7) : expected);
}

// The rows fit a maximum that is the largest of the stored count, 8 and twice the ideal count: 100
// against 8 and 4 gives 100, 0 against 8 and 4 gives 8, and 3 against 8 and 24 gives 24. A stored
// count is thus never cut down by the spin box.
void TestPreferencesDialog::threadsMaximum_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("ideal");
    QTest::addColumn<int>("maximum");

    QTest::newRow("stored 100") << qint64(100) << 2 << 100;
    QTest::newRow("ideal 2") << qint64(0) << 2 << 8;
    QTest::newRow("ideal 12") << qint64(3) << 12 << 24;
}

void TestPreferencesDialog::threadsMaximum()
{
    QFETCH(qint64, stored);
    QFETCH(int, ideal);
    QFETCH(int, maximum);

    s_idealThreads = ideal;
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), stored, 0);
    CPreferences::Instance()->SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), true, false);
    CPreferencesDialog dialog;
    auto *threads = Find<QSpinBox>(dialog, "m_pParallelThreadsE");
    QCOMPARE(threads->maximum(), maximum);
    QCOMPARE(threads->value(), int(stored));
    QVERIFY(Find<QGroupBox>(dialog, "m_pParallelPrepGB")->isChecked());

    // One below the maximum differs from the stored count in each row (99 and 100, 7 and 0, 23 and
    // 3), so the box really changes and signals it.
    threads->setValue(maximum - 1);
    QVERIFY(dialog.WorkingCopy().GetBool(QStringLiteral("Data.UseParallelSurfacePrep"), false));
    // Switching the feature off must not discard the number of threads: the copy keeps the count
    // just entered while the flag turns false.
    Find<QGroupBox>(dialog, "m_pParallelPrepGB")->setChecked(false);
    QCOMPARE(dialog.WorkingCopy().GetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), -1),
             qint64(maximum - 1));
    QVERIFY(!dialog.WorkingCopy().GetBool(QStringLiteral("Data.UseParallelSurfacePrep"), false));
}

void TestPreferencesDialog::sensitivities_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("shown");

    QTest::newRow("keyboard 0.1") << "Basic.KeyboardSensitivity" << "m_pKeyboardSensitivityE" << 0.1 << 10;
    // 0.065 is 6.5 hundredths and must show as 6, so the display does not round to the nearest
    // number. The next row must show 29 although its product falls just short of it, so plain
    // truncation is wrong too.
    QTest::newRow("mouse 0.065") << "Basic.MouseSensitivity" << "m_pMouseSensitivityE" << 0.065 << 6;
    // 29 hundredths as the dialog stores them: 28.999... when multiplied back.
    QTest::newRow("mouse 29 hundredths") << "Basic.MouseSensitivity" << "m_pMouseSensitivityE" << 29 * 0.01 << 29;
    QTest::newRow("keyboard 0.57") << "Basic.KeyboardSensitivity" << "m_pKeyboardSensitivityE" << 57 * 0.01 << 57;
}

void TestPreferencesDialog::sensitivities()
{
    QFETCH(QString, key);
    QFETCH(QString, widget);
    QFETCH(double, stored);
    QFETCH(int, shown);

    // The default passed here, 0.5, differs from each stored value, so the key is really written.
    // That matters for keyboard 0.1, which is what the keyboard getter returns without a key.
    CPreferences::Instance()->SetDouble(key, stored, 0.5);
    CPreferencesDialog dialog;
    QCOMPARE(Find<QSpinBox>(dialog, widget.toLatin1().constData())->value(), shown);
    // Showing it changes nothing: the value comes back exactly.
    QCOMPARE(dialog.WorkingCopy().GetDouble(key, 0.5), stored);
    // Apply must not write the shown number back either: with 6 shown, 0.065 would otherwise
    // become 0.06 in the live settings.
    Find<QPushButton>(dialog, "m_pApplyB")->click();
    QCOMPARE(CPreferences::Instance()->GetDouble(key, 0.5), stored);
}

// The two boxes take effect at different moments. The mouse value reaches the working copy with
// each change, the keyboard value only when editing has finished.
void TestPreferencesDialog::sensitivityEdits()
{
    CPreferencesDialog dialog;
    Find<QSpinBox>(dialog, "m_pMouseSensitivityE")->setValue(12);
    QCOMPARE(dialog.WorkingCopy().GetMouseSensitivity(), 12 * 0.01);
    auto *keyboard = Find<QSpinBox>(dialog, "m_pKeyboardSensitivityE");
    keyboard->setValue(25);
    QCOMPARE(dialog.WorkingCopy().GetKeyboardSensitivity(), 0.1);
    // setValue() does not emit editingFinished, so the test emits it in place of a user who leaves
    // the field.
    emit keyboard->editingFinished();
    QCOMPARE(dialog.WorkingCopy().GetKeyboardSensitivity(), 25 * 0.01);
    // The default removes the key.
    Find<QSpinBox>(dialog, "m_pMouseSensitivityE")->setValue(6);
    QVERIFY(!dialog.WorkingCopy().GetDoubleKeys(QStringLiteral("Basic")).contains(QStringLiteral("MouseSensitivity")));
}

// The two highlight styles exclude each other: switching one on switches the other off. The last
// row shows that switching wireframe off does not bring outline on in exchange.
void TestPreferencesDialog::wireframeAndOutline_data()
{
    QTest::addColumn<bool>("wireframe");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("wireframeAfter");
    QTest::addColumn<bool>("outlineAfter");

    QTest::newRow("wireframe over outline") << false << true << "m_pHighlightSelectInAnalyze" << true << false;
    QTest::newRow("wireframe alone") << false << false << "m_pHighlightSelectInAnalyze" << true << false;
    QTest::newRow("outline over wireframe") << true << false << "m_pHighlightSelectOutline" << false << true;
    QTest::newRow("wireframe off") << true << false << "m_pHighlightSelectInAnalyze" << false << false;
}

void TestPreferencesDialog::wireframeAndOutline()
{
    QFETCH(bool, wireframe);
    QFETCH(bool, outline);
    QFETCH(QString, clicked);
    QFETCH(bool, wireframeAfter);
    QFETCH(bool, outlineAfter);

    CPreferences::Instance()->SetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), wireframe, false);
    CPreferences::Instance()->SetBool(QStringLiteral("Display.HighlightSelectOutline"), outline, false);
    // The test later compares the live getter as well as the keys, so the values behind the
    // getters are brought in line with the keys before the dialog opens.
    CPreferences::Instance()->ApplyDisplayPreferences();
    CPreferencesDialog dialog;
    auto *wireframeBox = Find<QCheckBox>(dialog, "m_pHighlightSelectInAnalyze");
    auto *outlineBox = Find<QCheckBox>(dialog, "m_pHighlightSelectOutline");
    QCOMPARE(wireframeBox->isChecked(), wireframe);
    QCOMPARE(outlineBox->isChecked(), outline);
    // click() toggles the box as a user would and emits clicked(), which setChecked() does not, so
    // a handler on either signal runs.
    Find<QCheckBox>(dialog, clicked.toLatin1().constData())->click();

    QCOMPARE(wireframeBox->isChecked(), wireframeAfter);
    QCOMPARE(outlineBox->isChecked(), outlineAfter);
    const CPreferences &copy = dialog.WorkingCopy();
    // Keys and getters of the copy are checked separately, for both boxes, because a handler could
    // update one side and leave the other behind.
    QCOMPARE(copy.GetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), false), wireframeAfter);
    QCOMPARE(copy.GetBool(QStringLiteral("Display.HighlightSelectOutline"), false), outlineAfter);
    QCOMPARE(copy.GetHighlightSelectInAnalyze(), wireframeAfter);
    QCOMPARE(copy.GetHighlightSelectOutline(), outlineAfter);
    // Only the copy so far.
    QCOMPARE(CPreferences::Instance()->GetHighlightSelectInAnalyze(), wireframe);
}

// Choosing a colour equal to the built-in one must remove the key, as in the magenta row.
// Background buttons count from 1 and their keys from 0, so m_pBGColorB2 belongs to Color.BG.1.
void TestPreferencesDialog::colourButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<bool>("keyKept");

    QTest::newRow("select colour") << "m_pSelectColorB" << "Color.SelectColor" << QColor(10, 200, 30) << true;
    QTest::newRow("select default") << "m_pSelectColorB" << "Color.SelectColor" << QColor(255, 0, 255) << false;
    QTest::newRow("second background") << "m_pBGColorB2" << "Color.BG.1" << QColor(1, 2, 3) << true;
    QTest::newRow("background built-in") << "m_pBGColorB3" << "Color.BG.2" << QColor(16, 56, 121) << false;
}

void TestPreferencesDialog::colourButton()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(QColor, chosen);
    QFETCH(bool, keyKept);

    // Starts from a stored grey, so that the rows expecting no key prove that choosing the default
    // removed it, not that it was missing from the start.
    CPreferences::Instance()->SetColor(key, QColor(90, 90, 90), QColor());
    CPreferencesDialog dialog;
    // The step has to be queued before the click, because the colour dialog is run within the
    // click and the scripted step plays the user. The cast relies on the dialog being a
    // QColorDialog.
    m_runner.QueueDialog([chosen](QDialog &shown) {
        static_cast<QColorDialog &>(shown).setCurrentColor(chosen);
        return int(QDialog::Accepted);
    });
    Find<QPushButton>(dialog, button.toLatin1().constData())->click();
    // QColor::name() gives the form #rrggbb, so QColor(10, 200, 30) has to appear in the style
    // sheet as #0ac81e.
    QCOMPARE(Find<QPushButton>(dialog, button.toLatin1().constData())->styleSheet(),
             QStringLiteral("background-color: %1").arg(chosen.name()));
    // The fallback is an invalid colour, so isValid() tells whether the key exists at all.
    QCOMPARE(dialog.WorkingCopy().GetColor(key, QColor()).isValid(), keyKept);
    if (keyKept)
        QCOMPARE(dialog.WorkingCopy().GetColor(key, QColor()), chosen);

    // A cancelled colour dialog changes nothing.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    Find<QPushButton>(dialog, button.toLatin1().constData())->click();
    QCOMPARE(dialog.WorkingCopy().GetColor(key, QColor()).isValid(), keyKept);
}

void TestPreferencesDialog::resetColours_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("reset then cancel") << false;
    QTest::newRow("reset then apply") << true;
}

void TestPreferencesDialog::resetColours()
{
    QFETCH(bool, apply);

    CPreferences *live = CPreferences::Instance();
    // The third argument is the built-in colour. The stored ones differ from it, so each call
    // leaves a key that the reset has to remove.
    live->SetColor(QStringLiteral("Color.SelectColor"), QColor(0, 128, 0), QColor(255, 0, 255));
    live->SetColor(QStringLiteral("Color.BG.0"), QColor(0, 0, 0), QColor(105, 146, 182));
    live->SetColor(QStringLiteral("Color.BG.3"), QColor(9, 9, 9), QColor(255, 255, 255));
    live->SetInt64(QStringLiteral("Display.PointSize"), 12, 8);
    live->ApplyDisplayPreferences();

    CPreferencesDialog dialog;
    auto *select = Find<QPushButton>(dialog, "m_pSelectColorB");
    QCOMPARE(select->styleSheet(), QStringLiteral("background-color: #008000"));
    Find<QPushButton>(dialog, "m_pResetColorsB")->click();
    QCOMPARE(select->styleSheet(), QStringLiteral("background-color: #ff00ff"));
    // The first background goes back to QColor(105, 146, 182), in hexadecimal 69, 92 and b6.
    QCOMPARE(Find<QPushButton>(dialog, "m_pBGColorB1")->styleSheet(), QStringLiteral("background-color: #6992b6"));
    QCOMPARE(dialog.WorkingCopy().GetSelectColor(), QColor(255, 0, 255));
    Find<QPushButton>(dialog, apply ? "m_pApplyB" : "m_pCancelB")->click();

    if (apply) {
        // Checks that no group is left below Color, so the numbered backgrounds have disappeared
        // as a whole and are not stored again with default values.
        QVERIFY(live->GetSubPackNames(QStringLiteral("Color")).isEmpty());
        QCOMPARE(live->GetColor(QStringLiteral("Color.SelectColor"), QColor()), QColor());
        QCOMPARE(live->GetBackgroundColor(3), QColor(255, 255, 255));
        QCOMPARE(live->GetSelectColor(), QColor(255, 0, 255));
    } else {
        // Reset works on the copy alone, so after Cancel the live colours are the three stored
        // ones.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(live->GetSelectColor(), QColor(0, 128, 0));
        QCOMPARE(live->GetBackgroundColor(0), QColor(0, 0, 0));
        QCOMPARE(live->GetBackgroundColor(3), QColor(9, 9, 9));
    }
    // Nothing but colours is reset.
    QCOMPARE(live->GetPointSize(), qint64(12));
}

void TestPreferencesDialog::lineThicknessReachesTheWindowOnApply()
{
    // No drawing context exists here: the handler must only record the value.
    CPreferencesDialog dialog;
    Find<QDoubleSpinBox>(dialog, "m_pLineThicknessE")->setValue(3.5);
    QCOMPARE(dialog.WorkingCopy().GetLineThickness(), 3.5);
    QCOMPARE(CPreferences::Instance()->GetLineThickness(), 2.0);
    // Counted as a difference, since the window is shared and earlier tests have already caused
    // redraws. Apply must add exactly one.
    const int redraws = Pane()->immediateRedraws;
    Find<QPushButton>(dialog, "m_pApplyB")->click();
    QCOMPARE(CPreferences::Instance()->GetLineThickness(), 3.5);
    QCOMPARE(Pane()->immediateRedraws, redraws + 1);
    QCOMPARE(Journal().last(), QStringLiteral("apply shader preferences"));
}

void TestPreferencesDialog::phantomDetailStored()
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Kelvo.PhantomDetail"), 2, 0);
    CPreferencesDialog dialog;
    auto *detail = Find<QComboBox>(dialog, "m_pPhantomDetailLevelCB");
    // The combo box index is the stored number itself: 2 shows "High", and choosing index 3 stores
    // 3. Reordering the entries would change the meaning of saved settings.
    QCOMPARE(detail->currentText(), QStringLiteral("High"));
    detail->setCurrentIndex(3);
    Find<QPushButton>(dialog, "m_pOKB")->click();
    QCOMPARE(CPreferences::Instance()->GetInt64(QStringLiteral("Kelvo.PhantomDetail"), 0), qint64(3));
}

void TestPreferencesDialog::acceleratorTable_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("chosen");
    // Pairs each preset with its mirror image: stored 4 with chosen 0, then 3 with 1, down to 0
    // with 4. Each preset is thus tested both as the stored and as the chosen one, and in the
    // middle row both are 2.
    for (int preset = 0; preset < 5; ++preset)
        QTest::addRow("preset %d", preset) << (4 - preset) << preset;
}

void TestPreferencesDialog::acceleratorTable()
{
    QFETCH(int, stored);
    QFETCH(int, chosen);

    CPreferences::Instance()->SetInt64(QStringLiteral("Basic.KeyPreset"), stored, 0);
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pAcceleratorKeysTable");
    auto *presets = Find<QComboBox>(dialog, "m_pAcceleratorKeysE");
    const CPreferences &copy = dialog.WorkingCopy();
    // Compares the table with the bindings of the working copy as they are at the time of the
    // call. A failed QCOMPARE leaves only the lambda, but the test still counts as failed.
    auto expectKeys = [&](int preset) {
        QCOMPARE(table->rowCount(), 30);
        for (int row = 0; row < 30; ++row) {
            QCOMPARE(table->item(row, 0)->text(), GetInteractionNames().at(row));
            QCOMPARE(table->item(row, 1)->text(), CPreferences::GetBindingText(copy.GetBinding(row, preset)));
        }
    };
    QCOMPARE(presets->currentIndex(), stored);
    expectKeys(stored);

    // Only a user's choice counts.
    presets->setCurrentIndex(chosen);
    QCOMPARE(copy.GetInt64(QStringLiteral("Basic.KeyPreset"), 0), qint64(stored));
    emit presets->activated(chosen);
    QCOMPARE(copy.GetInt64(QStringLiteral("Basic.KeyPreset"), 0), qint64(chosen));
    QCOMPARE(copy.GetKeyPreset(), qint64(chosen));
    expectKeys(chosen);
}

// The texts follow from two significant digits in 'g' format: 15.9 becomes 16, while 128 needs
// more than two digits before the point and turns into 1.3e+02. Unknown memory is a plain 0.
void TestPreferencesDialog::memoryInfo_data()
{
    QTest::addColumn<double>("totalGiB");
    QTest::addColumn<QString>("shown");

    QTest::newRow("15.9 GiB") << 15.9 << "16 GB";
    QTest::newRow("128 GiB") << 128.0 << "1.3e+02 GB";
    QTest::newRow("0.25 GiB") << 0.25 << "0.25 GB";
    QTest::newRow("unknown") << 0.0 << "0 GB";
}

void TestPreferencesDialog::memoryInfo()
{
    QFETCH(double, totalGiB);
    QFETCH(QString, shown);

    s_machine.total = qint64(totalGiB * double(kGiB));
    // Half the total gives the free field a text of its own, for example 64 GB next to 1.3e+02 GB,
    // so swapped fields are noticed.
    s_machine.available = s_machine.total / 2;
    CPreferencesDialog dialog;
    QCOMPARE(Find<QLineEdit>(dialog, "m_pTotalMemoryE")->text(), shown);
    QCOMPARE(Find<QLineEdit>(dialog, "m_pFreeMemoryE")->text(),
             QStringLiteral("%1 GB").arg(QString::number(double(s_machine.available) / double(kGiB), 'g', 2)));
}

void TestPreferencesDialog::clearMemoryAtOnce()
{
    CCountingCacheOwner owner;
    CMemoryManager::Instance()->AddCacheOwner(&owner);
    CPreferencesDialog dialog;
    // Changed after the dialog has filled its fields from a zeroed machine, so "8 GB" can appear
    // only if the button reads the figures again.
    s_machine.total = 8 * kGiB;
    Find<QPushButton>(dialog, "m_pClearMemoryB")->click();
    // The owner lives on the stack and has to be taken off the manager before the first QCOMPARE,
    // which returns from the test when it fails and would leave a dangling pointer registered.
    CMemoryManager::Instance()->RemoveCacheOwner(&owner);
    QCOMPARE(owner.clears, 1);
    // The fields are refilled.
    QCOMPARE(Find<QLineEdit>(dialog, "m_pTotalMemoryE")->text(), QStringLiteral("8 GB"));
    // Independent of Apply: the dialog is cancelled afterwards.
    Find<QPushButton>(dialog, "m_pCancelB")->click();
    QCOMPARE(owner.clears, 1);
}

void TestPreferencesDialog::applyValidatesEveryPageFirst()
{
    CPreferencesDialog dialog;
    auto *stack = Find<QStackedWidget>(dialog, "m_pStack");
    // Stack indexes 4 and 5 are the pages of Two and Five, right after the four built-in pages.
    static_cast<QSpinBox *>(stack->widget(4))->setValue(222);
    static_cast<QSpinBox *>(stack->widget(5))->setValue(555);
    Find<QSpinBox>(dialog, "m_pPointSizeE")->setValue(14);
    Find<QPushButton>(dialog, "m_pApplyB")->click();

    // The order is the point: both pages are validated before either is stored, so a late refusal
    // cannot leave the settings half written. The window applies its preferences last, when the
    // new values are in place.
    QCOMPARE(Journal(),
             QStringList({"validate Two", "validate Five", "store Two", "store Five", "apply shader preferences"}));
    CPreferences *live = CPreferences::Instance();
    QCOMPARE(live->GetInt64(QStringLiteral("Test.Two"), 0), qint64(222));
    QCOMPARE(live->GetInt64(QStringLiteral("Test.Five"), 0), qint64(555));
    QCOMPARE(live->GetPointSize(), qint64(14));
    QVERIFY(m_prompts.Transcript().isEmpty());

    // Saved under the program's own name.
    CPreferences saved;
    saved.SetSecretStore(nullptr);
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(saved.GetInt64(QStringLiteral("Test.Five"), 0), qint64(555));
    QCOMPARE(saved.GetInt64(QStringLiteral("Display.PointSize"), 8), qint64(14));
}

void TestPreferencesDialog::refusedPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("twoRefuses");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("named");

    QTest::newRow("apply, last refuses") << "m_pApplyB" << false << QStringList({"validate Two", "validate Five"})
                                         << "Five";
    QTest::newRow("ok, last refuses") << "m_pOKB" << false << QStringList({"validate Two", "validate Five"})
                                      << "Five";
    // When Two refuses, Five is not asked any more: validation stops at the first refusal.
    QTest::newRow("ok, first refuses") << "m_pOKB" << true << QStringList({"validate Two"}) << "Two";
}

void TestPreferencesDialog::refusedPage()
{
    QFETCH(QString, button);
    QFETCH(bool, twoRefuses);
    QFETCH(QStringList, journal);
    QFETCH(QString, named);

    (twoRefuses ? m_two : m_five)->refuse = true;
    CPreferencesDialog dialog;
    // Shown, unlike in the other tests, because isVisible() is checked below and would be false
    // for a dialog that was never opened.
    dialog.show();
    Find<QSpinBox>(dialog, "m_pPointSizeE")->setValue(15);
    auto *stack = Find<QStackedWidget>(dialog, "m_pStack");
    // In the rows where Five refuses, Two accepts its page, and yet this 7 must not reach the live
    // settings before all pages have agreed.
    static_cast<QSpinBox *>(stack->widget(4))->setValue(7);
    const int redraws = Pane()->immediateRedraws;
    Find<QPushButton>(dialog, button.toLatin1().constData())->click();

    QCOMPARE(Journal(), journal);
    QCOMPARE(CPreferences::Instance()->GetPointSize(), qint64(8));
    QCOMPARE(CPreferences::Instance()->GetInt64(QStringLiteral("Test.Two"), 0), qint64(0));
    QVERIFY(!QFile::exists(SettingsFile()));
    QCOMPARE(Pane()->immediateRedraws, redraws);
    // The dialog stays open with the edits, on the refusing page, and says which.
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not finished yet, so this line only rules
    // out acceptance. That the dialog was not closed follows from the visibility check.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.WorkingCopy().GetPointSize(), qint64(15));
    QCOMPARE(Find<QListWidget>(dialog, "m_pListWidget")->currentItem()->text(), named);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    QVERIFY(m_prompts.Transcript().first().text.contains(QLatin1Char('"') + named + QLatin1Char('"')));

    // Once the page is accepted, OK goes through.
    m_two->refuse = false;
    m_five->refuse = false;
    Find<QPushButton>(dialog, "m_pOKB")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(CPreferences::Instance()->GetPointSize(), qint64(15));
    QCOMPARE(CPreferences::Instance()->GetInt64(QStringLiteral("Test.Two"), 0), qint64(7));
}

void TestPreferencesDialog::applyTwiceSavesTwice()
{
    CPreferencesDialog dialog;
    Find<QSpinBox>(dialog, "m_pZoomSensitivityE")->setValue(70);
    Find<QPushButton>(dialog, "m_pApplyB")->click();
    QVERIFY(QFile::exists(SettingsFile()));
    // The file is removed between the two clicks. Nothing was edited in the meantime, so its
    // return proves that Apply saves each time and does not skip an unchanged state.
    QVERIFY(QFile::remove(SettingsFile()));
    Find<QPushButton>(dialog, "m_pApplyB")->click();
    QVERIFY(QFile::exists(SettingsFile()));
    QCOMPARE(Journal().count(QStringLiteral("apply shader preferences")), 2);
}

// Sets 70, applies, then sets 90 and cancels. Cancel must drop only what came after the last
// Apply, both in the live settings and in the file.
void TestPreferencesDialog::cancelAfterApplyKeepsApplied()
{
    CPreferencesDialog dialog;
    Find<QSpinBox>(dialog, "m_pZoomSensitivityE")->setValue(70);
    Find<QComboBox>(dialog, "m_pThemeCB")->setCurrentIndex(1);
    Find<QPushButton>(dialog, "m_pApplyB")->click();
    Find<QSpinBox>(dialog, "m_pZoomSensitivityE")->setValue(90);
    Find<QPushButton>(dialog, "m_pCancelB")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(CPreferences::Instance()->GetZoomSensitivity(), qint64(70));
    QCOMPARE(CPreferences::Instance()->GetInt64(QStringLiteral("GUI.Theme"), 0), qint64(1));
    CPreferences saved;
    saved.SetSecretStore(nullptr);
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    // The fallback 50 differs from the applied 70, so a key missing from the file makes the check
    // fail.
    QCOMPARE(saved.GetInt64(QStringLiteral("Basic.ZoomSensitivity"), 50), qint64(70));
}

void TestPreferencesDialog::remoteTableNeverShowsPasswords()
{
    AddLiveServers();
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");
    QCOMPARE(RemoteColumn(table, 0), QStringList({"cluster", "keyed"}));
    QCOMPARE(RemoteColumn(table, 1), QStringList({"hpc.example", "k.example"}));
    QCOMPARE(RemoteColumn(table, 2), QStringList({"22", "2200"}));
    QCOMPARE(RemoteColumn(table, 3), QStringList({"ann", "kim"}));
    // The last column shows the kind of login and not the secret: authentication type 0 reads
    // "Password" and type 1 "Key File".
    QCOMPARE(RemoteColumn(table, 4), QStringList({"Password", "Key File"}));
    for (const QString &cell : AllCells(table))
        QVERIFY(!cell.contains(QStringLiteral("s3cret")));
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
}

void TestPreferencesDialog::removeSelectedServers_data()
{
    QTest::addColumn<QVector<QPoint>>("cells"); // (column, row)
    QTest::addColumn<QStringList>("left");

    // Three selected cells of one row must remove one server. If each cell counted, the row that
    // moves up, "keyed", would go as well.
    QTest::newRow("three cells of one row") << QVector<QPoint>({{0, 0}, {2, 0}, {4, 0}}) << QStringList({"keyed"});
    // Row 1 is selected before row 0. Removing a row shifts those below it, so the dialog must end
    // up with both gone whatever the order of selection.
    QTest::newRow("two rows, last first") << QVector<QPoint>({{1, 1}, {3, 0}}) << QStringList();
    QTest::newRow("nothing selected") << QVector<QPoint>() << QStringList({"cluster", "keyed"});
}

void TestPreferencesDialog::removeSelectedServers()
{
    QFETCH(QVector<QPoint>, cells);
    QFETCH(QStringList, left);

    AddLiveServers();
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");
    // In this mode each setSelected() adds to the selection, so cells from separate rows can be
    // selected together.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QPoint &cell : cells)
        table->item(cell.y(), cell.x())->setSelected(true);
    Find<QPushButton>(dialog, "m_pRemoveComputerB")->click();
    QCOMPARE(RemoteColumn(table, 0), left);
    QCOMPARE(dialog.WorkingCopy().GetSubPackIds(QStringLiteral("Remote")).size(), left.size());
    // Only the copy changed.
    QCOMPARE(CPreferences::Instance()->GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>({1, 4}));
}

void TestPreferencesDialog::cancelledServerEditsLeaveLiveAlone_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("add") << "add";
    QTest::newRow("edit") << "edit";
    QTest::newRow("remove") << "remove";
}

void TestPreferencesDialog::cancelledServerEditsLeaveLiveAlone()
{
    QFETCH(QString, action);

    AddLiveServers();
    RegisterRemoteEditor();
    CPreferences *live = CPreferences::Instance();
    // The qualified call runs the CDataPack version of Save and returns the record as bytes.
    // Comparing them before and after covers all that the record holds, not just the server
    // fields.
    const QByteArray recordBefore = live->CDataPack::Save();
    QString stored;
    QVERIFY(m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
    QCOMPARE(stored, QStringLiteral("s3cret-one"));

    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");
    SRemoteComputerValues values;
    values.name = QStringLiteral("new");
    values.host = QStringLiteral("new.example");
    values.user = QStringLiteral("neo");
    values.password = QStringLiteral("typed-pass");
    m_editorAnswers.append(values);
    // Adding and editing each run one editor, removing runs none. A step queued for removal would
    // stay pending and fail the PendingSteps check.
    if (action != QLatin1String("remove"))
        m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    if (action == QLatin1String("add")) {
        Find<QPushButton>(dialog, "m_pAddComputerB")->click();
        QCOMPARE(table->rowCount(), 3);
    } else if (action == QLatin1String("edit")) {
        // Stands for a user activating a cell. Column 3 is used here and other columns elsewhere,
        // since the whole row stands for the server.
        emit table->itemActivated(table->item(0, 3));
        QCOMPARE(RemoteColumn(table, 0).first(), QStringLiteral("new"));
    } else {
        table->item(0, 1)->setSelected(true);
        Find<QPushButton>(dialog, "m_pRemoveComputerB")->click();
        QCOMPARE(table->rowCount(), 1);
    }
    QCOMPARE(m_runner.PendingSteps(), 0);
    Find<QPushButton>(dialog, "m_pCancelB")->click();

    QCOMPARE(live->CDataPack::Save(), recordBefore);
    QVERIFY(m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
    QCOMPARE(stored, QStringLiteral("s3cret-one"));
    // 5 is the id that the added server gets in the working copy, so a password stored too early
    // would be found under it.
    QVERIFY(!m_store->Read(QStringLiteral("Remote.5.Password"), &stored));
    QCOMPARE(live->GetRemotePassword(1), QStringLiteral("s3cret-one"));
    QVERIFY(live->GetRemotePassword(5).isEmpty());
}

void TestPreferencesDialog::applyMovesPasswordsToTheStore()
{
    AddLiveServers();
    RegisterRemoteEditor();
    // Everything the program logs is collected, at the most talkative level.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), 9, 0);
    s_logged.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(&CollectMessage);
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");

    SRemoteComputerValues added;
    added.name = QStringLiteral("added");
    added.host = QStringLiteral("a.example");
    added.port = 22;
    added.user = QStringLiteral("al");
    added.password = QStringLiteral("Added-Pa55");
    SRemoteComputerValues edited;
    edited.name = QStringLiteral("cluster");
    edited.host = QStringLiteral("hpc2.example");
    edited.port = 2022;
    edited.user = QStringLiteral("ann");
    edited.password = QStringLiteral("Chang3d-Pa55");
    // The answers are used in this order: the click on Add takes the first, activating row 0 takes
    // the second.
    m_editorAnswers << added << edited;
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    Find<QPushButton>(dialog, "m_pAddComputerB")->click();
    emit table->itemActivated(table->item(0, 0));
    // The added server stands in row 2, so "keyed" is still row 1. After its removal, ids 1 and 5
    // are left.
    table->item(1, 0)->setSelected(true); // "keyed", id 4
    Find<QPushButton>(dialog, "m_pRemoveComputerB")->click();
    QCOMPARE(RemoteColumn(table, 0), QStringList({"cluster", "added"}));
    QCOMPARE(dialog.WorkingCopy().GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>({1, 5}));
    // Nothing reached the store before Apply.
    QString stored;
    QVERIFY(!m_store->Read(QStringLiteral("Remote.5.Password"), &stored));

    Find<QPushButton>(dialog, "m_pApplyB")->click();
    CPreferences *live = CPreferences::Instance();
    QCOMPARE(live->GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>({1, 5}));
    QCOMPARE(live->GetString(QStringLiteral("Remote.1.Host"), QString()), QStringLiteral("hpc2.example"));
    QCOMPARE(live->GetInt64(QStringLiteral("Remote.1.Port"), 0), qint64(2022));
    // The earlier handler is back before the messages are examined, so failures reported from here
    // on are not swallowed by the collector.
    qInstallMessageHandler(previousHandler);
    for (const QString &line : qAsConst(s_logged)) {
        QVERIFY2(!line.contains(added.password) && !line.contains(edited.password), qPrintable(line));
    }
    QVERIFY(m_store->Read(QStringLiteral("Remote.5.Password"), &stored));
    QCOMPARE(stored, added.password);
    QVERIFY(m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
    QCOMPARE(stored, edited.password);
    QVERIFY(!m_store->Read(QStringLiteral("Remote.4.Password"), &stored));
    QCOMPARE(live->GetRemotePassword(1), edited.password);

    // The settings file holds no password, in any encoding.
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // Reads the stored value through QSettings too, because the native file escapes bytes as text
    // and a password could hide behind that escaping in the raw file.
    const QByteArray data = QSettings(QStringLiteral("QUELTA"), QStringLiteral("VORNA")).value("data").toByteArray();
    QVERIFY(!data.isEmpty());
    // The list includes the password that was replaced by the edit, so neither old nor new ones
    // may be left in the file.
    for (const QString &password : {added.password, edited.password, QStringLiteral("s3cret-one")}) {
        const QByteArray utf8 = password.toUtf8();
        QByteArray utf16;
        // Builds UTF-16 with the high byte first, the way QDataStream writes a QString by default:
        // "A" becomes the bytes 00 and 41.
        for (QChar c : password)
            utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        for (const QByteArray &haystack : {raw, data}) {
            QVERIFY(!haystack.contains(utf8));
            QVERIFY(!haystack.contains(utf16));
        }
    }
}

void TestPreferencesDialog::editShowsLivePassword()
{
    AddLiveServers();
    RegisterRemoteEditor();
    // Only the store knows it: a fresh session reads it from there.
    CPreferences::Instance()->SetRemotePassword(1, QString());
    // Written after the session password was cleared, so this value stands in the store whatever
    // the clearing did there.
    QVERIFY(m_store->Write(QStringLiteral("Remote.1.Password"), QStringLiteral("from-store")));
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");
    // Even an editor that is about to be rejected must be given the current values first, and
    // those are what this test reads.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    emit table->itemActivated(table->item(0, 2));
    QCOMPARE(m_editorsMade, 1);
    QCOMPARE(m_editorShown.size(), 1);
    // A copy, because the list grows when the second editor is opened.
    const SRemoteComputerValues shown = m_editorShown.first();
    QCOMPARE(shown.name, QStringLiteral("cluster"));
    QCOMPARE(shown.port, qint64(22));
    QCOMPARE(shown.authenticationType, qint64(0));
    QCOMPARE(shown.password, QStringLiteral("from-store"));
    for (const QString &cell : AllCells(table))
        QVERIFY(!cell.contains(QStringLiteral("from-store")));

    // The key-file server shows its key file.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    emit table->itemActivated(table->item(1, 0));
    QCOMPARE(m_editorShown.size(), 2);
    QCOMPARE(m_editorShown.last().name, QStringLiteral("keyed"));
    QCOMPARE(m_editorShown.last().keyFile, QStringLiteral("/home/kim/.ssh/id"));
    QCOMPARE(m_editorShown.last().authenticationType, qint64(1));
    // A rejected editor changed nothing.
    QCOMPARE(RemoteColumn(table, 0), QStringList({"cluster", "keyed"}));
}

void TestPreferencesDialog::withoutRemoteEditorNothingHappens()
{
    AddLiveServers();
    CPreferencesDialog dialog;
    auto *table = Find<QTableWidget>(dialog, "m_pRemoteComputerTable");
    // Compares the length of the runner's transcript before and after, so an attempt to run any
    // dialog shows up even if its outcome changed nothing.
    const int ran = m_runner.Transcript().size();
    Find<QPushButton>(dialog, "m_pAddComputerB")->click();
    emit table->itemActivated(table->item(0, 0));
    QCOMPARE(m_runner.Transcript().size(), ran);
    QCOMPARE(RemoteColumn(table, 0), QStringList({"cluster", "keyed"}));
    QCOMPARE(dialog.WorkingCopy().GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>({1, 4}));
}

void TestPreferencesDialog::passwordWithoutCredentialStoreIsSessionOnly_data()
{
    QTest::addColumn<bool>("storeThere");
    QTest::newRow("no credential store") << false;
    QTest::newRow("credential store") << true;
}

// Saving a server whose password no credential store can keep tells the
// user it lasts until the program quits; the password reaches no file.
void TestPreferencesDialog::passwordWithoutCredentialStoreIsSessionOnly()
{
    QFETCH(bool, storeThere);
    // Replaces the memory store from init() with the double that stands for a system without a
    // credential store; the other row keeps the memory store.
    if (!storeThere)
        CPreferences::Instance()->SetSecretStore(std::make_shared<CNoCredentialStore>());
    RegisterRemoteEditor();
    SRemoteComputerValues added;
    added.name = QStringLiteral("cluster");
    added.host = QStringLiteral("hpc.example");
    added.port = 22;
    added.user = QStringLiteral("ann");
    added.password = QStringLiteral("S3ssion-Only");
    m_editorAnswers << added;
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    {
        // The dialog lives in a block of its own and is destroyed before the checks, so the
        // password must be held by the live preferences and not by the dialog.
        CPreferencesDialog dialog;
        Find<QPushButton>(dialog, "m_pAddComputerB")->click();
        Find<QPushButton>(dialog, "m_pOKB")->click();
    }
    CPreferences *live = CPreferences::Instance();
    const QVector<qint64> ids = live->GetSubPackIds(QStringLiteral("Remote"));
    QCOMPARE(ids.size(), 1);
    // Kept for the session either way.
    QCOMPARE(live->GetRemotePassword(ids.first()), added.password);

    QStringList told;
    // Collects each prompt as title and text, and the whole list is compared below. With a store
    // there must be no prompt, without one exactly this single message.
    for (const CScriptedPromptService::SAsked &asked : m_prompts.Transcript())
        told.append(asked.title + QStringLiteral(": ") + asked.text);
    const QString sessionOnly = QStringLiteral("Remote Servers: The password of the server \"cluster\" is kept until "
                                               "VORNA quits: no credential store on this system.");
    QCOMPARE(told, storeThere ? QStringList() : QStringList{sessionOnly});

    // Searches the settings directory with its subdirectories and hidden files, so a password
    // written to some other file there, such as a backup or lock file, is found as well.
    QDirIterator files(m_settingsDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int looked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QByteArray utf16;
        for (QChar c : added.password)
            utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        QVERIFY2(!bytes.contains(added.password.toUtf8()) && !bytes.contains(utf16), qPrintable(file.fileName()));
        ++looked;
    }
    // A loop over no files would pass without checking anything. OK has saved the settings, so at
    // least one file must have been searched.
    QVERIFY(looked > 0);
}

// Creates the application object before the test object runs, which the widgets need. The include
// after it brings in the generated moc code, required because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
