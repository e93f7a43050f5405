// The display extension dialog on the real simulation manager: filling
// writes nothing, every edit passes the matching record at once, and the
// main window's command runs it and then refreshes its mirror toolbar.

#include "tst_mainwindowdoubles.h"

#include "frame/simulationmanager.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/displayextensiondialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The extension is stored per pair of viewer and simulation. The tests share this viewer, while
// the simulation's id is new from init() for each test.
constexpr qint64 kExtensionViewer = 1;

// Opens the toolbar refresh to the tests.
class CExtensionWindow : public CMainWindow
{
public:
    CExtensionWindow() : CMainWindow(nullptr, RecordingServices()) {}
    using CMainWindow::SyncMirrorToolbar;
};

// Exact comparison is meant here: the stored doubles must come back untouched. With a tolerance,
// 1/3 rewritten from its displayed text 0.333333 could pass as unchanged.
bool SameExtension(const DVector3D &a, const DVector3D &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Meant for failure messages. arg() prints six significant digits, so two vectors that
// SameExtension tells apart can look the same here.
QString ExtensionText(const DVector3D &e)
{
    return QStringLiteral("(%1, %2, %3)").arg(e.x).arg(e.y).arg(e.z);
}
} // namespace

// The extension is one vector whose x is the kind: 0 none, 1 mirror, 2 rotate. Then y is the index
// of the mirror plane or the axis, and z is the mirror offset or the rotation count. So (1, 2,
// -1.5) mirrors across the third plane and (2, 1, 6) is a rotation with a count of 6.
class TestDisplayExtensionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithoutExtension();
    void filled_data();
    void filled();
    void fillingWritesNothing();
    void rotateAtOnce();
    void pagesKeepTheirValues();
    void offsetText_data();
    void offsetText();
    void halfTypedNumberPassesOnceComplete();
    void unknownSimulationReadsAsNone();
    void closeAccepts();
    void commandSyncsToolbar();
    void commandInBatchMode();

private:
    // Reads the manager anew on each call, so it shows what the dialog has really written and not
    // what its widgets display.
    DVector3D Stored() const
    {
        return CSimulationManager::Instance()->GetDisplayExtension(kExtensionViewer, m_simulationId);
    }
    // Goes past the dialog. The tests call it before SetSimulation, which is where the dialog
    // fills its widgets.
    void Store(const DVector3D &e)
    {
        CSimulationManager::Instance()->SetDisplayExtension(kExtensionViewer, m_simulationId, e);
    }

    // A member, so that the directory lasts as long as the settings path set in initTestCase() is
    // in use.
    QTemporaryDir m_settingsDir;
    // One runner serves all tests and its transcript keeps growing, so tests look at the last
    // entry or compare sizes and do not expect it to start empty.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CExtensionWindow> m_window;
    qint64 m_simulationId = -1;
};

void TestDisplayExtensionDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // The path is redirected before the first window or dialog exists, since QSettings objects
    // made earlier would keep the old one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    UiDialogRegistration::RegisterDialogs();
}

void TestDisplayExtensionDialog::init()
{
    DialogRunner::Install(&m_runner);
    m_window = std::make_unique<CExtensionWindow>();
    m_simulationId =
        CSimulationManager::Instance()->AddSimulation(new CFakeSimulation(QStringLiteral("fan")), kExtensionViewer);
    // The window's command takes no ids; this active simulation is the one the command tests
    // expect it to edit.
    CSimulationManager::Instance()->SetActiveSimulation(kExtensionViewer, m_simulationId);
}

void TestDisplayExtensionDialog::cleanup()
{
    DialogRunner::Install(nullptr);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The manager is a singleton, so what a test leaves in it would still be there for the next
    // one.
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // Objects marked with deleteLater() wait for an event loop, so they are deleted here by hand
    // before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDisplayExtensionDialog::opensWithoutExtension()
{
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Simulation Display Extension"));
    QCOMPARE(dialog.ExtensionBox()->currentText(), QStringLiteral("None"));
    // isHidden() tells that the stack itself was hidden; isVisible() would also be false if merely
    // the dialog around it were not shown.
    QVERIFY(dialog.Stack()->isHidden());
    QVERIFY(SameExtension(Stored(), DVector3D()));
}

void TestDisplayExtensionDialog::filled_data()
{
    QTest::addColumn<DVector3D>("stored");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("planeOrAxis");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("count");

    QTest::newRow("mirror across Y") << DVector3D(1, 1, 2.5) << 0 << 1 << "2.5" << 2;
    // The edit shows six significant digits of 1/3, while the record has to keep the full double.
    QTest::newRow("mirror, long offset") << DVector3D(1, 2, 1.0 / 3.0) << 0 << 2 << "0.333333" << 2;
    QTest::newRow("rotate about Z") << DVector3D(2, 2, 12) << 1 << 2 << "0" << 12;
    // The box cannot go below 2, so a stored 1 is shown as 2. The mirror rows also expect 2 and
    // the rotate rows "0", the values of the page not in use.
    QTest::newRow("count below the minimum") << DVector3D(2, 0, 1) << 1 << 0 << "0" << 2;
}

void TestDisplayExtensionDialog::filled()
{
    QFETCH(DVector3D, stored);
    QFETCH(int, page);
    QFETCH(int, planeOrAxis);
    QFETCH(QString, offset);
    QFETCH(int, count);

    Store(stored);
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.show();
    // The kind serves directly as the combo index, while the stack has no page for None. Its page
    // is therefore one less: kind 1 shows page 0 and kind 2 shows page 1.
    QCOMPARE(dialog.ExtensionBox()->currentIndex(), int(stored.x));
    QVERIFY(dialog.Stack()->isVisible());
    QCOMPARE(dialog.Stack()->currentIndex(), page);
    // The second component belongs to the plane box or the axis box, depending on the kind, so
    // only the box of the page in use is checked.
    QCOMPARE((page == 0 ? dialog.MirrorPlaneBox() : dialog.AxisBox())->currentIndex(), planeOrAxis);
    QCOMPARE(dialog.MirrorOffsetEdit()->text(), offset);
    QCOMPARE(dialog.CountBox()->value(), count);
    // Filling passes nothing on, even where the widgets show another value.
    QVERIFY2(SameExtension(Stored(), stored), qPrintable(ExtensionText(Stored())));
}

void TestDisplayExtensionDialog::fillingWritesNothing()
{
    // A stored count of 1 shows the minimum 2 but stays 1 until edited.
    Store(DVector3D(2, 1, 1));
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    QCOMPARE(dialog.CountBox()->value(), 2);
    QVERIFY(SameExtension(Stored(), DVector3D(2, 1, 1)));
    // The new value must differ from the 2 on display, because a spin box signals nothing when it
    // is set to the value it already has.
    dialog.CountBox()->setValue(3);
    QVERIFY(SameExtension(Stored(), DVector3D(2, 1, 3)));
}

void TestDisplayExtensionDialog::rotateAtOnce()
{
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.show();
    // Choosing the kind alone is enough to store a whole record: axis 0 and the minimum count 2
    // come from the untouched widgets, which gives (2, 0, 2).
    dialog.ExtensionBox()->setCurrentIndex(2);
    QVERIFY(dialog.Stack()->isVisible());
    QCOMPARE(dialog.Stack()->currentIndex(), 1);
    QVERIFY2(SameExtension(Stored(), DVector3D(2, 0, 2)), qPrintable(ExtensionText(Stored())));
    QVERIFY(!CSimulationManager::Instance()->GetTransforms(kExtensionViewer, m_simulationId).isEmpty());

    dialog.ExtensionBox()->setCurrentIndex(0);
    QVERIFY(dialog.Stack()->isHidden());
    // None resets all three components, not just the kind.
    QVERIFY(SameExtension(Stored(), DVector3D()));
}

// Both kinds share y and z in the record, so the values of the page not shown survive only in its
// widgets. Going back to a page must write that page's values again: (1, 2, -1.5), then (2, 1, 6),
// then each of them once more.
void TestDisplayExtensionDialog::pagesKeepTheirValues()
{
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.ExtensionBox()->setCurrentIndex(1);
    dialog.MirrorPlaneBox()->setCurrentIndex(2);
    dialog.MirrorOffsetEdit()->setText(QStringLiteral("-1.5"));
    QVERIFY(SameExtension(Stored(), DVector3D(1, 2, -1.5)));

    dialog.ExtensionBox()->setCurrentIndex(2);
    dialog.AxisBox()->setCurrentIndex(1);
    dialog.CountBox()->setValue(6);
    QVERIFY(SameExtension(Stored(), DVector3D(2, 1, 6)));

    dialog.ExtensionBox()->setCurrentIndex(1);
    QVERIFY2(SameExtension(Stored(), DVector3D(1, 2, -1.5)), qPrintable(ExtensionText(Stored())));
    dialog.ExtensionBox()->setCurrentIndex(2);
    QVERIFY2(SameExtension(Stored(), DVector3D(2, 1, 6)), qPrintable(ExtensionText(Stored())));
}

void TestDisplayExtensionDialog::offsetText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("red");

    // Each row starts from a stored offset of 3. Cleared text counts as 0, while text that is not
    // a number leaves the 3 in place and turns red.
    QTest::newRow("cleared") << "" << 0.0 << false;
    QTest::newRow("number") << "4.25" << 4.25 << false;
    QTest::newRow("exponent") << "1e2" << 100.0 << false;
    QTest::newRow("partly typed exponent") << "1e" << 3.0 << true;
    QTest::newRow("letters") << "abc" << 3.0 << true;
}

void TestDisplayExtensionDialog::offsetText()
{
    QFETCH(QString, text);
    QFETCH(double, offset);
    QFETCH(bool, red);

    // 3 differs from the offsets of the accepted rows, so a kept value cannot be mistaken for a
    // written one.
    Store(DVector3D(1, 0, 3));
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.MirrorOffsetEdit()->setText(text);
    QCOMPARE(Stored().z, offset);
    // Compared with the flag and not just tested, so accepted text must also not be red.
    QCOMPARE(dialog.MirrorOffsetEdit()->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red), red);
    // The clear button fades when the text empties: let it finish, or Qt
    // leaves the animation behind with the dialog gone.
    QTest::qWait(400);
}

// Uses one dialog for both texts: the refused "1e" leaves 3, and the same edit must then still
// pass on "1e1" as 10.
void TestDisplayExtensionDialog::halfTypedNumberPassesOnceComplete()
{
    Store(DVector3D(1, 0, 3));
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    dialog.MirrorOffsetEdit()->setText(QStringLiteral("1e"));
    QCOMPARE(Stored().z, 3.0);
    dialog.MirrorOffsetEdit()->setText(QStringLiteral("1e1"));
    QCOMPARE(Stored().z, 10.0);
}

void TestDisplayExtensionDialog::unknownSimulationReadsAsNone()
{
    CDisplayExtensionDialog dialog;
    // init() adds a single simulation, so an id 100 higher belongs to none.
    dialog.SetSimulation(kExtensionViewer, m_simulationId + 100);
    QCOMPARE(dialog.ExtensionBox()->currentIndex(), 0);
    // Edits for a pair the manager does not know change nothing it keeps.
    dialog.ExtensionBox()->setCurrentIndex(2);
    QVERIFY(SameExtension(Stored(), DVector3D()));
}

void TestDisplayExtensionDialog::closeAccepts()
{
    CDisplayExtensionDialog dialog;
    dialog.SetSimulation(kExtensionViewer, m_simulationId);
    // The button is found by its object name; if it is renamed in the form, findChild gives null
    // here.
    dialog.findChild<QPushButton *>(QStringLiteral("m_pCloseB"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDisplayExtensionDialog::commandSyncsToolbar()
{
    // The toolbar shows a mirror the dialog's edit then resets.
    SMirrorSettings mirror;
    mirror.mirrorX = true;
    CSimulationManager::Instance()->SetMirrorSettings(kExtensionViewer, m_simulationId, mirror);
    // The action must be checked before the command runs, or finding it unchecked afterwards would
    // prove nothing.
    m_window->SyncMirrorToolbar();
    QAction *mirrorX = m_window->GetAction(CMainWindow::Action_MirrorX);
    QVERIFY(mirrorX->isChecked());

    QString shownFor;
    m_runner.QueueDialog([&shownFor](QDialog &dialog) {
        // The cast to a reference throws if the command opens another dialog, so the step cannot
        // go on with the wrong one.
        auto &extension = dynamic_cast<CDisplayExtensionDialog &>(dialog);
        shownFor = extension.ExtensionBox()->currentText();
        // This stores the rotation at once, before Close is clicked, and that is what clears the
        // mirror settings.
        extension.ExtensionBox()->setCurrentIndex(2);
        extension.findChild<QPushButton *>(QStringLiteral("m_pCloseB"))->click();
        return extension.result();
    });
    m_window->SlotDisplayExtension();
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: Simulation Display Extension"));
    // The mirror set by the toolbar is not a display extension, so the dialog opens on None.
    QCOMPARE(shownFor, QStringLiteral("None"));
    QVERIFY(SameExtension(Stored(), DVector3D(2, 0, 2)));
    QVERIFY(!CSimulationManager::Instance()->GetMirrorSettings(kExtensionViewer, m_simulationId).mirrorX);
    // The test does not call SyncMirrorToolbar again, so the refresh has to come from the command
    // itself.
    QVERIFY(!mirrorX->isChecked());
}

void TestDisplayExtensionDialog::commandInBatchMode()
{
    // The transcript already holds entries from earlier tests, so its size is compared and not its
    // contents.
    const int runs = m_runner.Transcript().size();
    // Takes out the runner that init() installed. The command must then return without waiting and
    // without changing the record.
    DialogRunner::Install(nullptr);
    m_window->SlotDisplayExtension();
    QVERIFY(SameExtension(Stored(), DVector3D()));
    QCOMPARE(m_runner.Transcript().size(), runs);
}

QTEST_MAIN(TestDisplayExtensionDialog)
#include "tst_displayextensiondialog.moc"
