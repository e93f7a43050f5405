// The dialogs the interactive road registers, used as the running program
// uses them: the PLOT3D file dialog made by its name adds a file set through
// the program's own list dialog, whose blocks the user picks.

#include "../plot3d/dialog/plot3ddialogfixture.h"
#include "../ui/listdialogdriver.h"

#include "app/vornamain.h"
#include "core/filequestion.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plot3DDialogTest;

// Registers the program's real dialog factories and drives the dialogs they make with scripted
// answers. A grid file of three blocks is written once, and each test gets a fresh prompt and
// dialog runner, which cleanup takes away again together with the factories. The data-driven test
// runs the file dialog, whose click opens the list dialog inside it, and compares the blocks
// picked there with the grid record that results. User settings go to a temporary folder, so
// stored ones play no part.
class TestInteractiveDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registered();
    void fileSetAddedThroughTheList_data();
    void fileSetAddedThroughTheList();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestInteractiveDialogs::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_settings.isValid());
    // The path is kept per format, so both are redirected, and it counts only for QSettings
    // objects made afterwards; hence this comes before any dialog exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    QVERIFY(WriteGrid(Path("wing.x"), {IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 2)}));
}

void TestInteractiveDialogs::init()
{
    // A new object drops the answers and messages of the previous test, so an unused answer cannot
    // serve the next row.
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    FileQuestion::ClearFirstQuestion();
}

void TestInteractiveDialogs::cleanup()
{
    // The scope ends before the runner is replaced in the next init, and both prompt and runner
    // outlive it as members.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    // Empty factories replace the registered ones, so no test leans on what an earlier one
    // registered.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
    // Objects given to deleteLater are destroyed now; otherwise they would wait for an event loop
    // and could live into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestInteractiveDialogs::registered()
{
    // Must stand before the registration: it shows that the factory comes from that call and was
    // not there already.
    QVERIFY(!DialogFactories::IsRegistered(QLatin1String(kListDialogName)));
    RegisterInteractiveDialogs();
    const std::unique_ptr<QDialog> list = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    QVERIFY(dynamic_cast<CListDialog *>(list.get()));
    const std::unique_ptr<QDialog> files = DialogFactories::Create(QLatin1String(kPlot3DDialogName), nullptr);
    QVERIFY(dynamic_cast<CPlot3DDialog *>(files.get()));
}

void TestInteractiveDialogs::fileSetAddedThroughTheList_data()
{
    QTest::addColumn<QVector<int>>("picked");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QVector<qint64>>("blocks"); // empty: no set added
    QTest::newRow("two blocks") << QVector<int>{0, 2} << true << QVector<qint64>{0, 2};
    QTest::newRow("every block, as offered") << QVector<int>{0, 1, 2} << true << QVector<qint64>{0, 1, 2};
    QTest::newRow("cancelled") << QVector<int>{1} << false << QVector<qint64>();
}

void TestInteractiveDialogs::fileSetAddedThroughTheList()
{
    QFETCH(QVector<int>, picked);
    QFETCH(bool, accept);
    QFETCH(QVector<qint64>, blocks);
    RegisterInteractiveDialogs();
    const std::unique_ptr<QDialog> made = DialogFactories::Create(QLatin1String(kPlot3DDialogName), nullptr);
    auto *dialog = dynamic_cast<CPlot3DDialog *>(made.get());
    QVERIFY(dialog);
    // Queued ahead of the run, because the click in the file dialog asks for the files.
    m_prompt.QueueFiles({Path("wing.x")});
    bool realList = false;
    QStringList offered;
    QVector<int> preselected;
    QStringList codes;
    m_runner.QueueDialog([&](QDialog &shown) {
        // The list dialog opens while the outer handler is still inside its click, so its handler
        // has to be queued before that click.
        m_runner.QueueDialog([&](QDialog &list) {
            realList = dynamic_cast<CListDialog *>(&list) != nullptr;
            offered = ListDialogDriver::Column(list);
            preselected = ListDialogDriver::SelectedRows(list);
            // All rows come preselected, so picking rows 0 and 2 has to drop row 1 as well for the
            // blocks to come out as 0 and 2.
            ListDialogDriver::Pick(list, picked);
            if (accept)
                ListDialogDriver::PressOK(list);
            else
                ListDialogDriver::PressCancel(list);
            // The same value is returned whether the list was accepted or cancelled; the rows
            // differ only in the button pressed.
            return int(QDialog::Rejected);
        });
        Click(shown, 0, -1, 0);
        codes = Codes(shown);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));

    QCOMPARE(m_runner.Transcript(), (QStringList{"dialog: Simulation Files", "dialog: Import Grids"}));
    QVERIFY(realList);
    // The list counts blocks from one, while the FileIndexList compared below counts from zero:
    // picking "3." gives index 2.
    QCOMPARE(offered, (QStringList{"1.\t3 x 4 x 5", "2.\t4 x 3 x 2", "3.\t2 x 2 x 2"}));
    QCOMPARE(preselected, (QVector<int>{0, 1, 2}));
    QVERIFY2(m_prompt.Messages().isEmpty(), qPrintable(m_prompt.Messages().join('\n')));
    // A cancelled list must leave no record, so there is nothing further to read.
    if (blocks.isEmpty()) {
        QVERIFY(dialog->GetGridRecords().isEmpty());
        return;
    }
    QCOMPARE(dialog->GetGridRecords().size(), 1);
    QVector<qint64> indexes = dialog->GetGridRecord().GetInt64List(QStringLiteral("FileIndexList"), {});
    // Sorted because only the set of blocks matters here, not their order in the record.
    std::sort(indexes.begin(), indexes.end());
    QCOMPARE(indexes, blocks);
    QCOMPARE(codes.mid(0, 3), (QStringList{"0,-1", "0,1", "1,1"}));
    QCOMPARE(RowText(*dialog, 0, 1),
             Path("wing.x") + QStringLiteral("\t(%1 / 3 grids)").arg(blocks.size()));
}

QTEST_MAIN(TestInteractiveDialogs)
#include "tst_interactivedialogs.moc"
