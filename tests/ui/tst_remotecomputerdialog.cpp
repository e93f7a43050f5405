// The remote computer dialog offscreen, run through the scripted dialog
// runner whose steps type into its real widgets: OK's checks field by field,
// the row the connection type shows, the key-file chooser with the
// first-file-dialog rule, and a password that reaches the caller and, through
// the preferences dialog, the secret store and nothing else.

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/preferencesdialog.h"
#include "ui/dialogs/remotecomputerdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Finds a child by object name and type, so a widget of another class counts as missing too.
// qFatal ends the whole run with the name in the message, which lets callers use the pointer
// without a check.
template<typename T>
T *RemoteField(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("The remote computer dialog has no widget %s", name);
    return widget;
}

// What a step types into the form.
struct SRemoteEntry
{
    QString name;
    QString host;
    int port = 0;
    QString user;
    // The index in the connection type box: 0 is password, 1 is key file.
    int type = 0;
    QString password;
    QString keyFile;
};

// Fills all seven widgets whatever the type, including those in the row that is hidden. The spin
// box clamps to its range of 0 to 100000, so a port of 100001 would read back as 100000 and no
// longer match the entry.
void TypeRemoteEntry(QDialog &dialog, const SRemoteEntry &entry)
{
    RemoteField<QLineEdit>(dialog, "m_pComputerNameE")->setText(entry.name);
    RemoteField<QLineEdit>(dialog, "m_pHostE")->setText(entry.host);
    RemoteField<QSpinBox>(dialog, "m_pPortE")->setValue(entry.port);
    RemoteField<QLineEdit>(dialog, "m_pUserE")->setText(entry.user);
    RemoteField<QComboBox>(dialog, "m_pConnectionTypeCB")->setCurrentIndex(entry.type);
    RemoteField<QLineEdit>(dialog, "m_pPasswordE")->setText(entry.password);
    RemoteField<QLineEdit>(dialog, "m_pKeyFileE")->setText(entry.keyFile);
}

// Reads the widgets themselves and not GetValues(), so a test can see what the form holds while
// the dialog is still open, or after OK was refused.
SRemoteEntry ShownRemoteEntry(QDialog &dialog)
{
    SRemoteEntry entry;
    entry.name = RemoteField<QLineEdit>(dialog, "m_pComputerNameE")->text();
    entry.host = RemoteField<QLineEdit>(dialog, "m_pHostE")->text();
    entry.port = RemoteField<QSpinBox>(dialog, "m_pPortE")->value();
    entry.user = RemoteField<QLineEdit>(dialog, "m_pUserE")->text();
    entry.type = RemoteField<QComboBox>(dialog, "m_pConnectionTypeCB")->currentIndex();
    entry.password = RemoteField<QLineEdit>(dialog, "m_pPasswordE")->text();
    entry.keyFile = RemoteField<QLineEdit>(dialog, "m_pKeyFileE")->text();
    return entry;
}

// Compares every field exactly. Blanks count, so " h " and "h" are different hosts.
bool SameRemoteEntry(const SRemoteEntry &a, const SRemoteEntry &b)
{
    return a.name == b.name && a.host == b.host && a.port == b.port && a.user == b.user && a.type == b.type
        && a.password == b.password && a.keyFile == b.keyFile;
}

// The widgets of the password and key-file rows that the form shows.
QStringList ShownRemoteRows(QDialog &dialog)
{
    // isVisibleTo() asks whether the widget would show if the dialog were shown, so this also
    // works on a dialog that was never opened. The names come out in the order of the loop, which
    // is the order the two row constants below use.
    QStringList shown;
    for (const char *name : {"m_pPasswordT", "m_pPasswordE", "m_pKeyFileT", "m_pKeyFileE", "m_pKeyFileB"}) {
        if (RemoteField<QWidget>(dialog, name)->isVisibleTo(&dialog))
            shown.append(QLatin1String(name));
    }
    return shown;
}

// Each constant is the complete expected result of ShownRemoteRows(), so comparing with it also
// proves that the other row is hidden.
const QStringList kPasswordRow = {"m_pPasswordT", "m_pPasswordE"};
const QStringList kKeyFileRow = {"m_pKeyFileT", "m_pKeyFileE", "m_pKeyFileB"};

// The scripted prompts, also keeping where each file chooser starts.
class CStartRecordingPrompts : public CScriptedPromptService
{
public:
    // Notes the start directory and the mode first, then lets the base class give the queued
    // answer and write its transcript.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        starts.append(request.directory);
        modes.append(request.mode);
        return CScriptedPromptService::AskFiles(request);
    }

    QStringList starts;
    QList<PromptFileMode_e> modes;
};

// A Qt message handler is a plain function pointer and cannot capture anything, so the lines are
// gathered in a variable at file level.
QStringList s_remoteLogLines;
void CollectRemoteLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_remoteLogLines.append(message);
}

// The text as UTF-8 and as the big-endian UTF-16 of the record's stream.
QList<QByteArray> RemoteTextEncodings(const QString &text)
{
    // QString holds UTF-16 units, and each is written high byte first. "T" is 0x0054 and becomes
    // the bytes 00 54, while its UTF-8 form is the single byte 54, so a search for one form would
    // miss the other.
    QByteArray utf16;
    for (QChar c : text)
        utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return {text.toUtf8(), utf16};
}
} // namespace

// Each test queues a step with m_runner, then opens the dialog directly or through a button of the
// preferences dialog. The step gets the open dialog, works its widgets and returns a result code
// that counts only if the dialog has not been closed by then. Message boxes and file choosers end
// up in m_prompts, whose transcript the tests check afterwards. init() and cleanup() run around
// every data row, so no row sees the servers, prompts or passwords of the one before.
class TestRemoteComputerDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void tabOrder();
    void okChecks_data();
    void okChecks();
    void storedUnknownTypeRefused_data();
    void storedUnknownTypeRefused();
    void typeShowsItsRow_data();
    void typeShowsItsRow();
    void switchingTypeKeepsBothValues();
    void passwordNotReadable();
    void passwordReachesOnlyTheStore_data();
    void passwordReachesOnlyTheStore();
    void editShowsStoredPassword();
    void browseKeyFile_data();
    void browseKeyFile();
    void madeByNameRejectedWithoutRunner();

private:
    // The native user-scope settings file under the folder that initTestCase() gives to QSettings.
    // init() deletes it and the password test searches its raw bytes, so the path has to agree
    // with where the preferences write.
    QString SettingsFile() const { return m_settingsDir.path() + QStringLiteral("/QUELTA/VORNA.conf"); }

    QTemporaryDir m_settingsDir;
    CStartRecordingPrompts m_prompts;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Shared with the live preferences, so a test can read what the dialogs stored and can plant a
    // password behind their back.
    std::shared_ptr<CMemorySecretStore> m_store;
};

void TestRemoteComputerDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // setPath() affects only QSettings objects created later, so it comes before the first
    // CPreferences::Instance() call, which is in init(). Without it the tests would work on the
    // user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // Has to be done before any dialog is created by its name, as
    // madeByNameRejectedWithoutRunner() does.
    UiDialogRegistration::RegisterDialogs();
}

void TestRemoteComputerDialog::init()
{
    QFile::remove(SettingsFile());
    // The preferences are one instance for the whole run, so deleting the file is not enough:
    // servers added by an earlier test are still in memory and are removed one by one. Later tests
    // count on this when they expect their new server to get id 1.
    CPreferences *live = CPreferences::Instance();
    m_store = std::make_shared<CMemorySecretStore>();
    live->SetSecretStore(m_store);
    for (qint64 id : live->GetSubPackIds(QStringLiteral("Remote")))
        live->RemoveRemoteServer(id);
    // Assigned over, not created anew, so the address given to Prompt::Install() stays the same
    // while queued answers, transcript, starts and modes are all emptied.
    m_prompts = CStartRecordingPrompts();
    Prompt::Install(&m_prompts);
    m_runner = CScriptedDialogRunner();
    // cleanup() has already reset this pointer. Otherwise the new scope would be built before the
    // old one ended, and the old one would end last.
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    FileQuestion::ResetFirstQuestion();
}

void TestRemoteComputerDialog::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    FileQuestion::ResetFirstQuestion();
    // passwordReachesOnlyTheStore() raises this level to 9 and may leave early through a failed
    // check, so it is put back here, where it happens either way.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), 0, 0);
}

// Checks the dialog as constructed, without running it: window, grid positions, labels, ranges,
// defaults and the row shown at first.
void TestRemoteComputerDialog::form()
{
    CRemoteComputerDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CRemoteComputerDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Remote Computer"));
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.size(), QSize(400, 281));

    auto *grid = dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
    QVERIFY(grid);
    // Each entry is an object name, its grid row and column, and the text expected if the widget
    // is a label. For the other widgets the text is left empty and not compared.
    const struct
    {
        const char *name;
        int row;
        int column;
        const char *text;
    } cells[] = {
        {"label", 0, 0, "Server Name"},    {"m_pComputerNameE", 0, 1, ""},    {"label_2", 1, 0, "Host IP"},
        {"m_pHostE", 1, 1, ""},            {"label_3", 2, 0, "Port"},         {"m_pPortE", 2, 1, ""},
        {"label_4", 4, 0, "User Name"},    {"m_pUserE", 4, 1, ""},            {"label_6", 5, 0, "Connection Type"},
        {"m_pConnectionTypeCB", 5, 1, ""}, {"m_pPasswordT", 6, 0, "Password"}, {"m_pPasswordE", 6, 1, ""},
        {"m_pKeyFileT", 7, 0, "Key File"}, {"m_pKeyFileE", 7, 1, ""},         {"m_pKeyFileB", 7, 2, ""},
    };
    for (const auto &cell : cells) {
        QWidget *widget = RemoteField<QWidget>(dialog, cell.name);
        // A widget that is not in the grid has index -1, for which getItemPosition() leaves these
        // values alone. Row and column then stay -1 and match no cell.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        // Column and row go in as x and y, so one comparison covers both and a failure prints the
        // pair.
        QCOMPARE(QPoint(column, row), QPoint(cell.column, cell.row));
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), QLatin1String(cell.text));
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->placeholderText(), QStringLiteral("Not Set"));
    }

    auto *port = RemoteField<QSpinBox>(dialog, "m_pPortE");
    QCOMPARE(port->minimum(), 0);
    QCOMPARE(port->maximum(), 100000);
    QCOMPARE(port->value(), 0);
    auto *type = RemoteField<QComboBox>(dialog, "m_pConnectionTypeCB");
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(0), QStringLiteral("Password"));
    QCOMPARE(type->itemText(1), QStringLiteral("Key File"));
    QCOMPARE(type->currentIndex(), 0);
    auto *browse = RemoteField<QPushButton>(dialog, "m_pKeyFileB");
    QVERIFY(browse->isFlat());
    QVERIFY(browse->text().isEmpty());
    QVERIFY(!browse->icon().isNull());
    QVERIFY(RemoteField<QPushButton>(dialog, "m_pOKB")->isDefault());
    QCOMPARE(RemoteField<QPushButton>(dialog, "m_pOKB")->text(), QStringLiteral("OK"));
    QCOMPARE(RemoteField<QPushButton>(dialog, "m_pCancelB")->text(), QStringLiteral("Cancel"));
    // A new dialog asks for a password.
    QCOMPARE(ShownRemoteRows(dialog), kPasswordRow);
}

// Walks Qt's focus chain from the name field and notes the expected widgets in the order they
// first turn up.
void TestRemoteComputerDialog::tabOrder()
{
    CRemoteComputerDialog dialog;
    const QStringList expected = {"m_pComputerNameE",   "m_pHostE",     "m_pPortE",    "m_pUserE",
                                  "m_pConnectionTypeCB", "m_pPasswordE", "m_pKeyFileE", "m_pKeyFileB",
                                  "m_pOKB",              "m_pCancelB"};
    QStringList order;
    QWidget *widget = RemoteField<QWidget>(dialog, "m_pComputerNameE");
    // The chain is a ring that also holds labels and other widgets outside the list, which are
    // passed over. The limit of 200 steps ends the walk if an expected widget is not in the ring,
    // and the comparison then fails on a short list.
    for (int step = 0; step < 200 && order.size() < expected.size(); ++step) {
        if (expected.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order.append(widget->objectName());
        widget = widget->nextInFocusChain();
    }
    QCOMPARE(order, expected);
}

// The refusal rows leave later fields empty as well, so they also fix the order of the checks:
// name, host, user, then the secret that the type needs.
void TestRemoteComputerDialog::okChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    // Host, user and password are empty too, yet only the name may be reported.
    QTest::newRow("empty name") << "" << "" << 22 << "" << 0 << "" << ""
                                << "Please enter valid computer name";
    QTest::newRow("empty host after a name") << "hpc" << "" << 22 << "" << 0 << "" << ""
                                             << "Please enter valid host";
    QTest::newRow("empty user") << "hpc" << "10.1.1.1" << 22 << "" << 0 << "pw" << ""
                                << "Please enter valid user name";
    // A filled key file does not make up for the missing password, because only the field of the
    // chosen type counts. The next row is the reverse case.
    QTest::newRow("password type, empty password") << "hpc" << "10.1.1.1" << 22 << "ann" << 0 << ""
                                                   << "/keys/id" << "Please enter valid password";
    QTest::newRow("key file type, empty key file") << "hpc" << "10.1.1.1" << 22 << "ann" << 1 << "pw" << ""
                                                   << "Please select valid key file";
    QTest::newRow("key file type, empty password") << "hpc" << "10.1.1.1" << 22 << "ann" << 1 << ""
                                                   << "/keys/id" << "";
    QTest::newRow("password type, empty key file") << "hpc" << "10.1.1.1" << 22 << "ann" << 0 << "pw" << ""
                                                   << "";
    QTest::newRow("port 0") << "hpc" << "10.1.1.1" << 0 << "ann" << 0 << "pw" << "" << "";
    QTest::newRow("highest port of the form") << "hpc" << "h" << 100000 << "ann" << 0 << "pw" << "" << "";
    // Only empty text is refused. Blanks pass and must come back from GetValues() untrimmed, so
    // the host stays " h ".
    QTest::newRow("name of blanks") << "   " << " h " << 22 << " " << 0 << " " << "" << "";
}

// Types one row into the form, presses OK and follows either outcome: an accepted dialog whose
// values equal what was typed, or one message box with the dialog still open and its fields
// unchanged.
void TestRemoteComputerDialog::okChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(QString, password);
    QFETCH(QString, keyFile);
    QFETCH(QString, refusal);
    const SRemoteEntry typed{name, host, port, user, type, password, keyFile};

    CRemoteComputerDialog dialog;
    bool openAfterOK = false;
    bool keptWhatWasTyped = false;
    m_runner.QueueDialog([&](QDialog &shown) {
        TypeRemoteEntry(shown, typed);
        RemoteField<QPushButton>(shown, "m_pOKB")->click();
        // An accepted OK closes the dialog, so being visible here means that the entry was
        // refused.
        openAfterOK = shown.isVisible();
        keptWhatWasTyped = SameRemoteEntry(ShownRemoteEntry(shown), typed);
        if (openAfterOK)
            RemoteField<QPushButton>(shown, "m_pCancelB")->click();
        // The opposite of what Cancel gives. In the refusal rows the Rejected result can therefore
        // only come from the click on Cancel, not from this value.
        return int(QDialog::Accepted);
    });
    const int result = DialogRunner::Run(dialog);
    QVERIFY(keptWhatWasTyped);
    if (refusal.isEmpty()) {
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(m_prompts.Transcript().isEmpty());
        const SRemoteComputerValues values = dialog.GetValues();
        QCOMPARE(values.name, name);
        QCOMPARE(values.host, host);
        // The spin box and the test column hold an int while the dialog's values hold qint64.
        // QCOMPARE needs both sides to have the same type, hence the cast here and for the
        // connection type.
        QCOMPARE(values.port, qint64(port));
        QCOMPARE(values.user, user);
        QCOMPARE(values.authenticationType, qint64(type));
        QCOMPARE(values.password, password);
        QCOMPARE(values.keyFile, keyFile);
        return;
    }
    // One box for the first gap only; Cancel then rejects.
    QVERIFY(openAfterOK);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Invalid Data"));
    QCOMPARE(m_prompts.Transcript().first().text, refusal);
}

void TestRemoteComputerDialog::storedUnknownTypeRefused_data()
{
    QTest::addColumn<qint64>("type");
    QTest::newRow("2") << qint64(2);
    QTest::newRow("negative") << qint64(-1);
    // This is 4294967297, whose low 32 bits are 1. Cut down to an int it would turn into the key
    // file type and be accepted, so the row proves that the full 64-bit value is checked.
    QTest::newRow("huge") << qint64(1) + (qint64(1) << 32);
}

// A server record edited by hand (or by another version) can hold a type
// the form does not offer: OK must not accept what no connect can use.
void TestRemoteComputerDialog::storedUnknownTypeRefused()
{
    QFETCH(qint64, type);
    CRemoteComputerDialog dialog;
    // Everything apart from the type is valid, including both password and key file, so no other
    // check can be the cause of the refusal.
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("10.1.1.1"), 22, QStringLiteral("ann"), type,
                   QStringLiteral("pw"), QStringLiteral("/keys/id"));
    bool openAfterOK = false;
    m_runner.QueueDialog([&](QDialog &shown) {
        RemoteField<QPushButton>(shown, "m_pOKB")->click();
        openAfterOK = shown.isVisible();
        if (openAfterOK)
            RemoteField<QPushButton>(shown, "m_pCancelB")->click();
        // Cancel has closed the dialog by now. If OK had wrongly closed it, the result would be
        // Accepted and the check below would fail.
        return int(QDialog::Accepted);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QVERIFY(openAfterOK);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Invalid Data"));
    QCOMPARE(m_prompts.Transcript().first().text, QStringLiteral("Please select valid connection type"));
}

void TestRemoteComputerDialog::typeShowsItsRow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("password") << 0 << kPasswordRow;
    QTest::newRow("key file") << 1 << kKeyFileRow;
}

// Sets the data on a dialog that is never opened. Starting from 1 - type, which is 1 for password
// and 0 for key file, makes sure the expected row is not just the one a new dialog shows.
void TestRemoteComputerDialog::typeShowsItsRow()
{
    QFETCH(int, type);
    QFETCH(QStringList, rows);
    CRemoteComputerDialog dialog;
    // From the other type first, so that the rows must change.
    dialog.SetData(QString(), QString(), 0, QString(), 1 - type, QString(), QString());
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("h.example"), 2222, QStringLiteral("ann"), type,
                   QStringLiteral("pw"), QStringLiteral("/keys/id"));
    QCOMPARE(ShownRemoteRows(dialog), rows);
    // Both secrets are still in their fields, although one of the two rows is hidden.
    QVERIFY(SameRemoteEntry(ShownRemoteEntry(dialog),
                            SRemoteEntry{"hpc", "h.example", 2222, "ann", type, "pw", "/keys/id"}));
    // Set again with the same type: the rows stay as they are.
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("h.example"), 2222, QStringLiteral("ann"), type,
                   QStringLiteral("pw"), QStringLiteral("/keys/id"));
    QCOMPARE(ShownRemoteRows(dialog), rows);
}

// Switches from key file to password, back, and to password again, then accepts. Changing the type
// may only swap the rows and must not clear a field, so the key file is still returned although
// the final type is password.
void TestRemoteComputerDialog::switchingTypeKeepsBothValues()
{
    CRemoteComputerDialog dialog;
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("h.example"), 22, QStringLiteral("ann"), 1,
                   QStringLiteral("kept-pw"), QStringLiteral("/keys/id"));
    m_runner.QueueDialog([](QDialog &shown) {
        auto *type = RemoteField<QComboBox>(shown, "m_pConnectionTypeCB");
        type->setCurrentIndex(0);
        // Leaving early with Rejected makes the Accepted check after the run fail, which reports a
        // wrong row from inside the step.
        if (ShownRemoteRows(shown) != kPasswordRow)
            return int(QDialog::Rejected);
        type->setCurrentIndex(1);
        if (ShownRemoteRows(shown) != kKeyFileRow)
            return int(QDialog::Rejected);
        type->setCurrentIndex(0);
        RemoteField<QPushButton>(shown, "m_pOKB")->click();
        // Reached after OK has closed the dialog, so Accepted must win over this value.
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    const SRemoteComputerValues values = dialog.GetValues();
    QCOMPARE(values.authenticationType, qint64(0));
    QCOMPARE(values.password, QStringLiteral("kept-pw"));
    QCOMPARE(values.keyFile, QStringLiteral("/keys/id"));
}

void TestRemoteComputerDialog::passwordNotReadable()
{
    CRemoteComputerDialog dialog;
    const QString password = QStringLiteral("Top-S3cret");
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("h"), 22, QStringLiteral("ann"), 0, password, QString());
    auto *field = RemoteField<QLineEdit>(dialog, "m_pPasswordE");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    // displayText() is what the user sees, so not even a part of the password may appear in it.
    QVERIFY(!field->displayText().contains(QStringLiteral("S3cret")));
    // One mask character for each character typed, here 10 for "Top-S3cret".
    QCOMPARE(field->displayText().size(), password.size());
    // Input methods are told not to keep or predict it.
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhHiddenText));
}

void TestRemoteComputerDialog::passwordReachesOnlyTheStore_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Adds a server through the preferences dialog, then looks for the typed password in the log
// lines, the settings file and the saved record. Only the secret store, and the preferences call
// that returns the password, may give it back. The Cancel row expects no server and no stored
// password at all.
void TestRemoteComputerDialog::passwordReachesOnlyTheStore()
{
    QFETCH(bool, accept);
    const QString password = QStringLiteral("Typed-Pa55word");
    CPreferences *live = CPreferences::Instance();
    // Everything the program logs is collected, at the most talkative level.
    live->SetInt64(QStringLiteral("Data.DebugLevel"), 9, 0);
    s_remoteLogLines.clear();
    // Installed before the preferences dialog is built, so whatever that dialog logs is caught as
    // well.
    const QtMessageHandler previousHandler = qInstallMessageHandler(&CollectRemoteLogLine);

    CPreferencesDialog preferences;
    // Queued before the click on Add, because click() returns only after the dialog it opens has
    // been run to its end.
    m_runner.QueueDialog([&](QDialog &shown) {
        TypeRemoteEntry(shown, SRemoteEntry{"hpc", "10.0.0.7", 22, "ann", 0, password, QString()});
        RemoteField<QPushButton>(shown, accept ? "m_pOKB" : "m_pCancelB")->click();
        return int(QDialog::Rejected);
    });
    preferences.findChild<QPushButton *>(QStringLiteral("m_pAddComputerB"))->click();
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Remote Computer"});
    // Pressed in both rows, so in the Cancel row the missing server is due to Cancel and not to
    // changes that were never applied.
    preferences.findChild<QPushButton *>(QStringLiteral("m_pApplyB"))->click();
    qInstallMessageHandler(previousHandler);

    QString stored;
    if (accept) {
        // init() removed all servers, so the new one gets id 1, and that id is part of the keys
        // below.
        QCOMPARE(live->GetSubPackIds(QStringLiteral("Remote")), QVector<qint64>{1});
        QCOMPARE(live->GetString(QStringLiteral("Remote.1.Host"), QString()), QStringLiteral("10.0.0.7"));
        QVERIFY(m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
        QCOMPARE(stored, password);
        QCOMPARE(live->GetRemotePassword(1), password);
    } else {
        QVERIFY(live->GetSubPackIds(QStringLiteral("Remote")).isEmpty());
        QVERIFY(!m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
    }
    for (const QString &line : qAsConst(s_remoteLogLines))
        QVERIFY2(!line.contains(password), qPrintable(line));
    QFile file(SettingsFile());
    // The settings file must exist even after Cancel. A missing file fails here instead of passing
    // as one that does not contain the password.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    const QByteArray record = live->Save();
    QVERIFY(!record.isEmpty());
    // Looks for both encodings in both places, since either could hold the text as UTF-8 or as
    // UTF-16.
    for (const QByteArray &encoded : RemoteTextEncodings(password)) {
        QVERIFY(!raw.contains(encoded));
        QVERIFY(!record.contains(encoded));
    }
}

// Opens a stored server from the table, checks that the password field was filled from the secret
// store, and changes it. After Apply the store must hold the new password under the same key.
void TestRemoteComputerDialog::editShowsStoredPassword()
{
    CPreferences *live = CPreferences::Instance();
    // The password is passed as empty, so the text seen in the form later can only have come from
    // the store. The id that is returned is not kept, because init() makes it 1.
    live->AddRemoteServer(QStringLiteral("hpc"), QStringLiteral("h.example"), 2200, QStringLiteral("ann"), 0,
                          QString(), QStringLiteral("/keys/id"));
    // Only the store knows it, as in a new session.
    QVERIFY(m_store->Write(QStringLiteral("Remote.1.Password"), QStringLiteral("From-Store")));
    CPreferencesDialog preferences;
    SRemoteEntry shownEntry;
    QString shownText;
    m_runner.QueueDialog([&](QDialog &shown) {
        // Taken before the field is changed below, so this is the entry as the dialog opened with
        // it.
        shownEntry = ShownRemoteEntry(shown);
        shownText = RemoteField<QLineEdit>(shown, "m_pPasswordE")->displayText();
        RemoteField<QLineEdit>(shown, "m_pPasswordE")->setText(QStringLiteral("Ch4nged"));
        RemoteField<QPushButton>(shown, "m_pOKB")->click();
        return int(QDialog::Rejected);
    });
    auto *table = preferences.findChild<QTableWidget *>(QStringLiteral("m_pRemoteComputerTable"));
    QVERIFY(table);
    // Emits the table's signal directly, which stands for a double click or Enter on the first row
    // and needs no visible window.
    emit table->itemActivated(table->item(0, 0));
    QVERIFY(SameRemoteEntry(shownEntry, SRemoteEntry{"hpc", "h.example", 2200, "ann", 0, "From-Store", "/keys/id"}));
    QVERIFY(!shownText.contains(QStringLiteral("From-Store")));
    preferences.findChild<QPushButton *>(QStringLiteral("m_pApplyB"))->click();
    QString stored;
    QVERIFY(m_store->Read(QStringLiteral("Remote.1.Password"), &stored));
    QCOMPARE(stored, QStringLiteral("Ch4nged"));
}

// The start follows the key-file field if it has text. With an empty field it is the current
// directory for the first chooser of the run and an empty string for later ones.
void TestRemoteComputerDialog::browseKeyFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("firstPending");
    QTest::addColumn<QStringList>("chosen"); // empty: cancelled
    QTest::addColumn<QString>("start");      // "<cwd>": the current directory
    QTest::addColumn<QString>("fieldAfter");

    QTest::newRow("first chooser, empty field") << "" << true << QStringList{"/keys/id_a"} << "<cwd>"
                                                << "/keys/id_a";
    QTest::newRow("later chooser, empty field") << "" << false << QStringList{"/keys/id_a"} << ""
                                                << "/keys/id_a";
    // A first chooser is pending here as well, but the path in the field takes precedence over the
    // current directory.
    QTest::newRow("field names the start") << "/home/ann/.ssh/id" << true << QStringList{"/keys/id_b"}
                                           << "/home/ann/.ssh/id" << "/keys/id_b";
    // An empty list of files is how the prompt reports a cancel, and the old path must then stay
    // in the field.
    QTest::newRow("cancelled keeps the field") << "/home/ann/.ssh/id" << false << QStringList()
                                               << "/home/ann/.ssh/id" << "/home/ann/.ssh/id";
    QTest::newRow("cancelled first chooser") << "" << true << QStringList() << "<cwd>" << "";
}

void TestRemoteComputerDialog::browseKeyFile()
{
    QFETCH(QString, field);
    QFETCH(bool, firstPending);
    QFETCH(QStringList, chosen);
    QFETCH(QString, start);
    QFETCH(QString, fieldAfter);
    // init() has just made the first question pending again, so only the rows for a later chooser
    // have to clear it.
    if (!firstPending)
        FileQuestion::ClearFirstQuestion();
    // The real directory is known only at run time, so the rows carry a marker that is replaced
    // here.
    if (start == QLatin1String("<cwd>"))
        start = QDir::currentPath();
    // Has to be queued before the step runs, since the browse click asks at once and takes its
    // answer from here.
    m_prompts.QueueFiles(chosen);

    CRemoteComputerDialog dialog;
    // Type 1 shows the key-file row, and the field under test goes in as the stored key file.
    dialog.SetData(QStringLiteral("hpc"), QStringLiteral("h"), 22, QStringLiteral("ann"), 1, QString(), field);
    QString shownAfter;
    m_runner.QueueDialog([&](QDialog &shown) {
        RemoteField<QPushButton>(shown, "m_pKeyFileB")->click();
        shownAfter = RemoteField<QLineEdit>(shown, "m_pKeyFileE")->text();
        // Only the chooser matters in this test, so the dialog is dropped without OK and its
        // result is not compared.
        return int(QDialog::Rejected);
    });
    DialogRunner::Run(dialog);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Browse Key File"));
    QCOMPARE(m_prompts.Transcript().first().text, QString()); // no filter
    QCOMPARE(m_prompts.modes, QList<PromptFileMode_e>{PromptFile_Open});
    QCOMPARE(m_prompts.starts, QStringList{start});
    QCOMPARE(shownAfter, fieldAfter);
    // Whatever its start, this chooser was the first of the run.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
}

// Creates the dialog through the factory and uses it through its interface, then runs it with no
// runner in place. It must end as rejected, without opening or asking anything.
void TestRemoteComputerDialog::madeByNameRejectedWithoutRunner()
{
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kRemoteComputerDialogName), nullptr);
    QVERIFY(qobject_cast<CRemoteComputerDialog *>(dialog.get()));
    // The factory returns a plain QDialog, so this cast checks at run time that the object also
    // offers the interface through which values are set and read.
    auto *editor = dynamic_cast<IRemoteComputerDialog *>(dialog.get());
    QVERIFY(editor);
    SRemoteComputerValues values;
    values.name = QStringLiteral("hpc");
    values.authenticationType = 1;
    values.keyFile = QStringLiteral("/keys/id");
    editor->SetValues(values);
    // The values set type 1, so the form must have switched from the password row of a new dialog
    // to the key-file row.
    QCOMPARE(ShownRemoteRows(*dialog), kKeyFileRow);
    QCOMPARE(RemoteField<QLineEdit>(*dialog, "m_pKeyFileE")->text(), QStringLiteral("/keys/id"));

    // The batch road: no runner, so the dialog ends at once, asking nothing.
    const CDialogRunnerScope noRunner(nullptr);
    // The scope without a runner lives inside the one from init() and ends with this function,
    // before cleanup() resets the outer one.
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_prompts.Transcript().isEmpty());
    // The name was set to "hpc" above, yet a rejected dialog hands back empty values, so a caller
    // that ignores the result does not get the entry.
    QVERIFY(editor->GetValues().name.isEmpty());
}

QTEST_MAIN(TestRemoteComputerDialog)
#include "tst_remotecomputerdialog.moc"
