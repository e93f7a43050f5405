// The one-argument road with the program's own window and modules: a path
// that is no simulation file the window can open is named, with the reason,
// in one message, and nothing opens.

#include "../view/gltestsupport.h"

#include "app/mainwindowentry.h"
#include "app/processobjects.h"
#include "core/prompt.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "ui/itempanel/itempanel.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace
{
// The bytes a simulation file of the module starts with.
QByteArray SimulationHead(const QString &moduleName)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The name goes in as a QString, so "Kelvo" takes 14 bytes, a 4-byte length and five UTF-16
    // units, and the two doubles bring the head to 30 bytes.
    out << moduleName << 1.0 << 1.0;
    return bytes;
}

// A single-block 2 x 2 x 2 PLOT3D grid with record markers.
QByteArray GridBytes()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Without single precision QDataStream writes each float as 8 bytes, and the coordinates would
    // no longer fill the 96 bytes their markers announce.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Each record stands between two markers holding its length in bytes. The first has three
    // 4-byte dimensions, so 12; the second has 2 x 2 x 2 points with three coordinates of 4 bytes
    // each, so 96.
    out << qint32(12) << qint32(2) << qint32(2) << qint32(2) << qint32(12) << qint32(96);
    for (int i = 0; i < 24; ++i)
        out << float(i % 2);
    out << qint32(96);
    return bytes;
}
} // namespace

class TestGlCommandLineOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusalNamesTheFile_data();
    void refusalNamesTheFile();

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_oldDirectory;
    ModuleMaker m_previousMaker;
    CScriptedPromptService m_prompts;
    IPromptService *m_previousPrompts = nullptr;
    std::unique_ptr<CMainWindowEntry> m_window;
};

void TestGlCommandLineOpen::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    ConstructProcessObjects();
    InitializeUiResources();
    // Sends user settings to a temporary directory, so the run does not touch those of whoever
    // runs the tests. This comes before the window is made, because setPath has no effect on
    // QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // With this maker installed no module opens Kelvo simulations, which the wing.vorna row relies
    // on.
    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    m_previousPrompts = Prompt::Install(&m_prompts);
    // Paths on the command line are taken relative to where vorna starts.
    m_oldDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QFile grid(m_dir.filePath(QStringLiteral("case.xyz")));
    QVERIFY(grid.open(QIODevice::WriteOnly) && grid.write(GridBytes()) == GridBytes().size());
    grid.close();
    QFile kelvo(m_dir.filePath(QStringLiteral("wing.vorna")));
    QVERIFY(kelvo.open(QIODevice::WriteOnly));
    kelvo.write(SimulationHead(QStringLiteral("Kelvo")));
    kelvo.close();
    // The services the program's entry gives its window.
    SMainWindowServices services;
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindowEntry>(std::move(services));
    m_window->ShowRestored();
}

void TestGlCommandLineOpen::cleanupTestCase()
{
    // The window goes first, then the objects it left to deleteLater, while the scripted prompts
    // and the module maker are still installed. Both are put back afterwards; m_prompts is a
    // member of this object, so the prompt service must not keep pointing to it.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_oldDirectory);
    Prompt::Install(m_previousPrompts);
    InstallModuleMaker(m_previousMaker);
}

void TestGlCommandLineOpen::refusalNamesTheFile_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");
    QTest::newRow("grid file") << "case.xyz"
                               << QString::fromUtf8("Failed to open the selected file \"case.xyz\": it is not a simulation file; open grid and solution files with File \u2192 Analyze \u2192 PLOT3D");
    // The slot is called directly here, past the handling of the command line, so "--help" is just
    // a relative path that does not exist.
    QTest::newRow("option") << "--help" << "Failed to open the selected file \"--help\": there is no such file";
    // The file name does not contain "Kelvo"; the message can name the module only from the head
    // that initTestCase wrote into the file.
    QTest::newRow("simulation of a module not here")
        << "wing.vorna"
        << "Failed to open the selected file \"wing.vorna\": no module that opens Kelvo simulations is available";
}

void TestGlCommandLineOpen::refusalNamesTheFile()
{
    QFETCH(QString, argument);
    QFETCH(QString, text);
    // The transcript is shared by the rows, so it is emptied first and the count below covers this
    // one call.
    m_prompts.ClearTranscript();
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();

    m_window->SlotOpenSimulation(argument);

    // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an empty
    // transcript.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked &asked = m_prompts.Transcript().first();
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.icon, PromptIcon_Critical);
    QCOMPARE(asked.title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.text, text);
    // The ids are compared as a list, so a simulation that was added, or one that was replaced by
    // another, fails the row.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
}

VORNA_GL_TEST_MAIN(TestGlCommandLineOpen)
#include "tst_gl_commandlineopen.moc"
