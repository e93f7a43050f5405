// The CGNS modules in the program's main window: only "CGNS" is offered in
// "Analyze...", and a CGNS simulation opened through it can be neither saved
// nor saved under another name.

#include "../../../ui/tst_mainwindowdoubles.h"
#include "../simulation/cgnsstructfixture.h"

#include "app/applicationmodules.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/cgns/cgnsmodule.h"
#include "selectables/itemselectable.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestCgnsModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void analyzeOffersCgnsOnly();
    void cgnsSimulationCannotBeSaved();

private:
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_dir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
};

void TestCgnsModuleWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    m_previousMaker = InstallModuleMaker(&ApplicationModules::MakeModule);
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
}

void TestCgnsModuleWindow::cleanupTestCase()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
    Prompt::Install(nullptr);
}

void TestCgnsModuleWindow::analyzeOffersCgnsOnly()
{
    QStringList offered;
    for (const QAction *action : m_window->GetAnalyzeButton()->actions())
        offered.append(action->text());
    QVERIFY2(offered.contains(QStringLiteral("CGNS")), qPrintable(offered.join(QLatin1Char(','))));
    QVERIFY(!offered.contains(QStringLiteral("CGNS Structured")));
    QVERIFY(!offered.contains(QStringLiteral("CGNS Unstructured")));
    for (int id : {6, 7, 8})
        QVERIFY(!FindModuleById(GetModuleRegistry(), id)->HandlesSimulationFiles());
}

void TestCgnsModuleWindow::cgnsSimulationCannotBeSaved()
{
    CgnsStructFixture::SZoneSetup zone;
    zone.fields = QStringList{QStringLiteral("Density")};
    QVERIFY(CgnsStructFixture::WriteStructuredCgns(m_dir.filePath(QStringLiteral("a.cgns")),
                                                   CgnsStructFixture::OneBase({zone})));
    IModuleInterface *cgns = FindModuleById(GetModuleRegistry(), 6);
    QVERIFY(dynamic_cast<CCgnsModule *>(cgns));

    const qint64 id = cgns->OpenSolutionDirectory(m_dir.path(), -1);

    QVERIFY(id != -1);
    const qint64 viewer = m_window->GetActiveViewerId();
    QVERIFY(CSimulationManager::Instance()->GetViewersOfSimulation(id).contains(viewer));
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    QVERIFY(!m_window->GetAction(CMainWindow::Action_Save)->isEnabled());
    QVERIFY(!m_window->GetAction(CMainWindow::Action_SaveAs)->isEnabled());
}

QTEST_MAIN(TestCgnsModuleWindow)
#include "tst_cgnsmodulewindow.moc"
