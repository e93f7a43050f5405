// The Fenro solver dock in the program's main window, offscreen: its form,
// the scalar edits and what each stores in how many undo steps, the rules
// that show and enable widgets, its life as the active simulation changes,
// and a refresh that fills the widgets without writing.

#include "fenrosolverdockwindow.h"
#include "../unstructured/unsfixture.h"
#include "../unstructured/unstestsimulation.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "selectables/itemselectable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/urlopener.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolBox>
#include <QVector3D>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Fallback for reading numbers. NaN cannot be mistaken for a stored number, but it is unequal even
// to itself, so it has to be tested with isnan.
const double kSolverDockAbsent = std::numeric_limits<double>::quiet_NaN();

// Global because a Qt message handler is a plain function without a context argument; there is no
// other place for it to leave what it hears.
QStringList g_solverDockWarnings;

// While installed it takes the place of the normal handler and passes nothing on, so it should
// cover no more than the construction it listens to.
void SolverDockMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt warns with this function's name when a slot named on_widget_signal finds no matching
    // widget or signal. A renamed widget would otherwise lose its handler without any failure.
    if (type == QtWarningMsg && message.contains(QLatin1String("connectSlotsByName")))
        g_solverDockWarnings.append(message);
}

QStringList SolverDockItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// The stored value of the key read as type (a QMetaType id); an invalid
// QVariant when the key is absent.
QVariant SolverDockStored(const CFenroSolver &solver, const QString &key, int type)
{
    // The type matters because the record is read through a separate getter per type: kappa is
    // read as a whole number, for example, while the solver's max_iter is read as a real.
    switch (type) {
    case QMetaType::LongLong: {
        // The smallest qint64 marks a missing key. No row stores it, whereas -1 or 0 could be a
        // real value.
        const qint64 absent = std::numeric_limits<qint64>::min();
        const qint64 value = solver.GetInt64(key, absent);
        return value == absent ? QVariant() : QVariant(value);
    }
    case QMetaType::QString: {
        // A single control character that no row types, so an empty stored string is still told
        // apart from a missing key.
        const QString absent = QStringLiteral("\x01");
        const QString value = solver.GetString(key, absent);
        return value == absent ? QVariant() : QVariant(value);
    }
    case QMetaType::QVector3D: {
        const DVector3D value =
            solver.GetDVector3D(key, DVector3D(kSolverDockAbsent, kSolverDockAbsent, kSolverDockAbsent));
        // Testing x is enough, since the fallback sets all three parts together. The parts are
        // narrowed to float to fit QVector3D, which is why the rows use numbers such as 0.5 that a
        // float holds exactly.
        return std::isnan(value.x) ? QVariant() : QVariant(QVector3D(float(value.x), float(value.y), float(value.z)));
    }
    default: {
        const double value = solver.GetDouble(key, kSolverDockAbsent);
        return std::isnan(value) ? QVariant() : QVariant(value);
    }
    }
}
} // namespace

// Each test and each data row gets a new main window with one Fenro simulation and its dock open.
// The tests act on the widgets found by object name and then read two things: the solver record,
// for what was stored, and the undo count, for how many steps it took. The prompt, the opener and
// the settings folder last for the whole run.
class TestFenroSolverDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formWidgets();
    void formAfterConstruction();
    void manualLinksGoThroughTheOpener();
    void edits_data();
    void edits();
    void residualDropClickStoresOnlyChanges();
    void simulationTypeSwitchesTimeMarching();
    void recessionDisablesGridMovement();
    void hiddenDockIgnoresCalls();
    void otherModuleClosesTheDock();
    void closeButtonForgetsTheSimulation();
    void refreshShowsStoredValues();
    void refreshWritesNothing_data();
    void refreshWritesNothing();
    void refreshFollowsTimeMarching_data();
    void refreshFollowsTimeMarching();
    void vanishedSimulationDisablesToolBox();

private:
    // Finds a widget at any depth of the dock, also when T is a base class: Find<QLineEdit>
    // returns a CLineEdit too. A wrong name or type gives null, so a misspelt name ends in a null
    // access.
    template <typename T>
    T *Find(const QString &name) const
    {
        return m_dock->findChild<T *>(name);
    }
    // Reads through m_simulation at each call, so it must not be used once the simulation has been
    // closed.
    CFenroSolver &Solver() const { return m_simulation->GetSolver(); }
    // Calls the slot by its name through the meta-object, which works whatever its access. The
    // dock lives in the test's thread, so the slot has finished when this returns.
    void Refresh() { QMetaObject::invokeMethod(m_dock, "SlotRefreshAll"); }
    // As the window's tabs do it: the manager, then the window's docks.
    void Activate(qint64 simulationId)
    {
        // The manager has to know the new active simulation first, because the window's slot is
        // told nothing and has to look it up.
        CSimulationManager::Instance()->SetActiveSimulation(m_viewer, simulationId);
        QVERIFY(QMetaObject::invokeMethod(m_window, "SlotActiveSimulationChanged"));
    }
    // On the box itself, not on the empty part of its row.
    static void ClickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    // Records the messages the program would show as dialogs. Nobody could answer a dialog in an
    // offscreen run.
    CScriptedPromptService m_prompt;
    CRecordingUrlOpener m_opener;
    // Declared after m_opener, which it points to, so that it is destroyed first.
    std::unique_ptr<CUrlOpenerScope> m_openerScope;
    // Owns the window and what hangs on it. The raw pointers below are borrowed from it by init
    // and are void once it is reset.
    std::unique_ptr<CFenroSolverDockWindow> m_world;
    CMainWindow *m_window = nullptr;
    CFenroModule *m_module = nullptr;
    CFenroSolverDataDock *m_dock = nullptr;
    CFenroSimulation *m_simulation = nullptr;
    qint64 m_viewer = -1;
};

void TestFenroSolverDock::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // Services are installed once, before any window exists, and are shared by all tests; only the
    // windows are made anew.
    CFenroSolverDockWindow::InstallServices(m_settingsDir, m_host, &m_prompt);
}

void TestFenroSolverDock::cleanupTestCase()
{
    // The installed prompt is a member of this object, so the global pointer to it is taken back
    // before the object goes.
    Prompt::Install(nullptr);
}

void TestFenroSolverDock::init()
{
    // The opener is in place before the window is built, so no link can reach the desktop's
    // browser.
    m_openerScope = std::make_unique<CUrlOpenerScope>(&m_opener);
    m_world = std::make_unique<CFenroSolverDockWindow>();
    m_window = m_world->Window();
    m_module = m_world->Module();
    m_dock = m_world->Dock();
    m_simulation = m_world->Simulation();
    m_viewer = m_world->Viewer();
    // Without a dock or a simulation no test can run. A failed check in init makes Qt Test skip
    // the test function.
    QVERIFY(m_dock);
    QVERIFY(m_simulation);
    // The dock starts hidden and takes its simulation on being opened: the id is compared only
    // after OpenDock.
    QVERIFY(!m_dock->isVisible());
    m_world->OpenDock();
    QVERIFY(m_dock->isVisible());
    QCOMPARE(m_dock->GetSimulationId(), m_simulation->GetSimulationId());
}

void TestFenroSolverDock::cleanup()
{
    m_dock = nullptr;
    m_simulation = nullptr;
    m_module = nullptr;
    m_window = nullptr;
    // The borrowed pointers are cleared first, then the window goes while the recording opener is
    // still installed, the reverse of init.
    m_world.reset();
    m_openerScope.reset();
    // The transcript outlives the window. Without this the count of one message in edits would
    // include those of earlier rows.
    m_prompt.ClearTranscript();
}

void TestFenroSolverDock::formWidgets()
{
    // Object name, class, text, placeholder: one widget each. One window
    // serves the whole table.
    struct SExpected
    {
        const char *name;
        // Checked with inherits, so a subclass passes as well; a row may name the base class of
        // what the form really holds.
        const char *kind;
        // Compared for labels and for buttons, check boxes included. For other classes the empty
        // string is a filler and is not looked at.
        const char *text;
        // Compared for line edits alone. An empty string there is a real expectation: the pressure
        // edit, for one, must show no placeholder.
        const char *placeholder;
    };
    const SExpected expected[] = {
        {"m_pToolBox", "QToolBox", "", ""},
        {"m_pCloseB", "QPushButton", "Close", ""},
        {"m_pFlowEntryT", "QLabel", "Enter:", ""},
        {"m_pPressureT", "QLabel", "Pressure [Pa]", ""},
        {"m_pPressureE", "CLineEdit", "", ""},
        {"m_pTemperatureT", "QLabel", "Temperature [K]", ""},
        {"m_pTemperatureE", "CLineEdit", "", ""},
        {"m_pFlowRegimeT", "QLabel", "Simulation Type", ""},
        {"m_pSimulationTypeCB", "QComboBox", "", ""},
        {"m_pEOST", "QLabel", "Equation Of State", ""},
        {"m_pEOSCB", "QComboBox", "", ""},
        {"m_pFlowRegimeT_2", "QLabel", "Surface Recession", ""},
        {"m_pSurfaceRecessionB", "QCheckBox", "", ""},
        {"m_pTimeMarchingT", "QLabel", "Time Marching", ""},
        {"m_pTimeMarchingCB", "QComboBox", "", ""},
        {"m_pMethodT", "QLabel", "Method", ""},
        {"m_pMethodCB", "QComboBox", "", ""},
        {"m_pUnderRelaxationT", "QLabel", "Relaxation", ""},
        {"m_pUnderRelaxationE", "CLineEdit", "", "Default"},
        {"m_pAblation_energy_eqT", "QLabel", "ablation_energy_eq", ""},
        {"m_pAblation_energy_eqRtolT", "QLabel", "ksp rtol", ""},
        {"m_pAblation_energy_eqRtolE", "CLineEdit", "", "Default"},
        {"m_pAblation_energy_eqKspTypeT", "QLabel", "ksp type", ""},
        {"m_pAblation_energy_eqKspTypeE", "QLineEdit", "", "Default"},
        {"m_pAblation_energy_eqIterT", "QLabel", "ksp max_iter", ""},
        {"m_pAblation_energy_eqIterE", "CLineEdit", "", "Default"},
        {"m_pAblation_energy_eqPcTypeT", "QLabel", "pc type", ""},
        {"m_pAblation_energy_eqPcTypeE", "QLineEdit", "", "Default"},
        {"m_pablation_decompositionT", "QLabel", "ablation_decomposition", ""},
        {"m_pablation_decompositionRtolE", "CLineEdit", "", "Default"},
        {"m_pablation_decompositionKspTypeT", "QLabel", "ksp type", ""},
        {"m_pablation_decompositionKspTypeE", "QLineEdit", "", "Default"},
        {"m_pablation_decompositionMaxT", "QLabel", "ksp max_iter", ""},
        {"m_pablation_decompositionMaxE", "CLineEdit", "", "Default"},
        {"m_pablation_decompositionPcTypeE", "QLineEdit", "", "Default"},
        {"m_pAblation_gas_typeIT", "QLabel", "ablation_gas_typeI", ""},
        {"m_pAblation_gas_typeIRtolE", "CLineEdit", "", "Default"},
        {"m_pAblation_gas_typeIKspTypeE", "QLineEdit", "", "Default"},
        {"m_pAblation_gas_typeIMaxIterT", "QLabel", "ksp max_iter", ""},
        {"m_pAblation_gas_typeIMaxIterE", "CLineEdit", "", "Default"},
        {"m_pAblation_gas_typeIPcTypeE", "QLineEdit", "", "Default"},
        {"m_pAblation_grid_movementT", "QLabel", "ablation_grid_movement", ""},
        {"m_pAblation_grid_movementRtolE", "CLineEdit", "", "Default"},
        {"m_pAblation_grid_movementKspTypeE", "QLineEdit", "", "Default"},
        {"m_pAblation_grid_movementMaxIterE", "CLineEdit", "", "Default"},
        {"m_pAblation_grid_movementPcTypeT", "QLabel", "pc type", ""},
        {"m_pAblation_grid_movementPcTypeE", "QLineEdit", "", "None"},
        {"m_pKappaT", "QLabel", "Thermal Conductivity (kappa)", ""},
        {"m_pKappaE", "CLineEdit", "", "Default"},
        {"m_pRcpT", "QLabel", "Volumetric Heat Capacity (rcp)", ""},
        {"m_pRcpE", "CLineEdit", "", "Default"},
        {"m_pVolSourceT", "QLabel", "Volumetric Heat Source (vol.source)", ""},
        {"m_pVolSourceE", "CLineEdit", "", "Default"},
        {"m_pMaterialCountT", "QLabel", "Materials Count", ""},
        {"m_pMaterialCountE", "QLineEdit", "", ""},
        {"m_pCurrentMaterialCB", "QComboBox", "", ""},
        {"m_pMaterialBlocksTable", "QTableWidget", "", ""},
        {"label_2", "QLabel", "decomposition kinetics", ""},
        {"label", "QLabel", "", ""},
        {"m_pAblationFilesTable", "CTableWidget", "", ""},
        {"m_pRemoveAblationFilesB", "QPushButton", "", ""},
        {"m_pAddAblationFilesB", "QPushButton", "", ""},
        {"m_pVirginTableT", "QLabel", "Virgin table", ""},
        {"m_pVirginTableE", "QLineEdit", "", "None"},
        {"m_pVirginTableB", "QPushButton", "", ""},
        {"m_pCharTableT", "QLabel", "Char", ""},
        {"m_pCharTableE", "QLineEdit", "", "None"},
        {"m_pGasTableE", "QLineEdit", "", "None"},
        {"m_pBTableT", "QLabel", "BTable", ""},
        {"m_pBTableE", "QLineEdit", "", "None"},
        {"m_pBTableB", "QPushButton", "", ""},
        {"m_pPermVT", "QLabel", "Virgin Permeability (perm.v)", ""},
        {"m_pPermVE", "CLineEdit", "", "Default"},
        {"m_pPermCT", "QLabel", "Char Permeability (perm.c)", ""},
        {"m_pPermCE", "CLineEdit", "", "Default"},
        {"m_pPorosityT", "QLabel", "Porosity", ""},
        {"m_pPorosityE", "CLineEdit", "", "Default"},
        {"m_pStepsT", "QLabel", "Steps", ""},
        {"m_pStepsE", "QSpinBox", "", ""},
        {"m_pTimeStepT", "QLabel", "Time Step", ""},
        {"m_pTimeStepE", "CLineEdit", "", ""},
        {"m_pIterationT", "QLabel", "Iterations", ""},
        {"m_pIterationE", "QSpinBox", "", ""},
        {"m_pSaveEveryT", "QLabel", "Save Checkpoint Every", ""},
        {"m_pSaveEveryE", "QSpinBox", "", ""},
        {"m_pSaveDirectoryT", "QLabel", "Save Directory", ""},
        {"m_pSaveDirectoryE", "QLineEdit", "", "Default"},
        {"m_pStopCriteriaT", "QLabel", "Stop Criteria", ""},
        {"m_pNSResDropT", "QCheckBox", "NS Residual\nDrop Of", ""},
        {"m_pNSResDropE", "QDoubleSpinBox", "", ""},
        {"m_pOutputFilesTable", "CTableWidget", "", ""},
        {"m_pRemoveOutputFileB", "QPushButton", "", ""},
        {"m_pAddOutputFileB", "QPushButton", "", ""},
        {"m_pOutputTabWidget", "QTabWidget", "", ""},
        {"m_pOutputParametersTable", "CTableWidget", "", ""},
        {"m_pAddOutputParameterB", "QPushButton", "", ""},
        {"m_pOutputWriteIntervalT", "QLabel", "Write Interval", ""},
        {"m_pOutputWriteIntervalE", "QSpinBox", "", ""},
        {"m_pOutputPositionStampCB", "QComboBox", "", ""},
        {"m_pOutputFileFormatT", "QLabel", "File Format", ""},
        {"m_pOutputFileFormatCB", "QComboBox", "", ""},
        {"m_pTableFilesTable", "CTableWidget", "", ""},
        {"m_pRemoveTableFileB", "QPushButton", "", ""},
        {"m_pAddTableFileB", "QPushButton", "", ""},
        {"m_pTableTabWidget", "QTabWidget", "", ""},
        {"m_pTableParametersTable", "CTableWidget", "", ""},
        {"m_pAddTableParameterB", "QPushButton", "", ""},
        {"m_pTableWriteIntervalE", "QSpinBox", "", ""},
        {"m_pTablePositionStampCB", "QComboBox", "", ""},
        {"m_pTableShapeT", "QLabel", "Shape", ""},
        {"m_pTableShapeCB", "QComboBox", "", ""},
        {"m_pTableTypeT", "QLabel", "Type", ""},
        {"m_pTableTypeCB", "QComboBox", "", ""},
        {"m_pTableYT", "QLabel", "X", ""},
        {"m_pTableXT", "QLabel", "Y", ""},
        {"m_pTableZT", "QLabel", "Z", ""},
        {"m_pStartingPointT", "QLabel", "Starting Point", ""},
        {"m_pStartingPointXE", "CLineEdit", "", "Default"},
        {"m_pStartingPointZE", "CLineEdit", "", "Default"},
        {"m_pEndPointT", "QLabel", "Direction Vector ", ""},
        {"m_pEndPointYE", "CLineEdit", "", "Default"},
        {"m_pBCNameT", "QLabel", "BC Name", ""},
        {"m_pBCNameE", "QLineEdit", "", "Default"},
        {"m_pLogFilesTable", "CTableWidget", "", ""},
        {"m_pRemoveLogFileB", "QPushButton", "", ""},
        {"m_pAddLogFileB", "QPushButton", "", ""},
        {"m_pLogTabWidget", "QTabWidget", "", ""},
        {"m_pLogParametersTable", "CTableWidget", "", ""},
        {"m_pAddLogParameterB", "QPushButton", "", ""},
        {"m_pLogWriteIntervalT", "QLabel", "Write Interval", ""},
        {"m_pLogWriteIntervalCB", "QComboBox", "", ""},
        {"m_pLogWriteToTerminalT", "QLabel", "Write To Terminal", ""},
        {"m_pLogWriteToTerminalCB", "QComboBox", "", ""},
        {"m_pRefLengthT", "QLabel", "Reference Length", ""},
        {"m_pRefLengthE", "CLineEdit", "", "Default"},
        {"m_pRefAreaT", "QLabel", "Reference Area", ""},
        {"m_pRefAreaE", "CLineEdit", "", "Default"},
        {"m_pRefVelocityT", "QLabel", "Reference Velocity", ""},
        {"m_pRefVelocityE", "CLineEdit", "", "Default"},
        {"m_pRefMomentsLengthT", "QLabel", "Moments Reference Length", ""},
        {"m_pRefMomentsLengthE", "CDVectorLineEdit", "", "Default"},
        {"m_pRefMomentsPointT", "QLabel", "Moments Reference Point", ""},
        {"m_pRefMomentsPointE", "CDVectorLineEdit", "", "Default"},
    };
    for (const SExpected &row : expected) {
        const QString name = QString::fromLatin1(row.name);
        // Searching for all matches catches a duplicate name as well as a missing one. With two
        // widgets of one name, findChild and the binding of slots by name would pick one of them
        // silently.
        const QList<QWidget *> found = m_dock->findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *widget = found.first();
        QVERIFY2(widget->inherits(row.kind), qPrintable(name + QLatin1Char(' ') + widget->metaObject()->className()));
        if (const auto *label = qobject_cast<QLabel *>(widget)) {
            // Link labels show their text inside the link.
            QString shown = label->text();
            // Cuts the tags out and keeps the words, so that the table can hold the visible text
            // of plain and link labels alike. The addresses are tested in
            // manualLinksGoThroughTheOpener.
            shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            QCOMPARE(shown, QString::fromUtf8(row.text));
        } else if (const auto *button = qobject_cast<QAbstractButton *>(widget)) {
            QCOMPARE(button->text(), QString::fromUtf8(row.text));
        }
        if (const auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->placeholderText(), QString::fromUtf8(row.placeholder));
    }
}

// Looks at a dock that was just built and never opened, so what it finds is the form's own
// starting state and not the result of a refresh.
void TestFenroSolverDock::formAfterConstruction()
{
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Solver"));
    QCOMPARE(m_dock->GetDockArea(), int(Qt::RightDockWidgetArea));

    // A dock of its own, to hear what binding its slots by name says.
    g_solverDockWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(SolverDockMessageHandler);
    auto fresh = std::make_unique<CFenroSolverDataDock>();
    // Restored at once, before the first check that can fail and leave the function; otherwise the
    // handler would stay and swallow the messages of later tests.
    qInstallMessageHandler(previous);
    QVERIFY2(g_solverDockWarnings.isEmpty(), qPrintable(g_solverDockWarnings.join(QLatin1Char('\n'))));

    const auto *toolBox = fresh->findChild<QToolBox *>(QStringLiteral("m_pToolBox"));
    QCOMPARE(toolBox->count(), 9);
    QCOMPARE(toolBox->currentIndex(), 0);
    QStringList titles;
    QStringList pages;
    for (int n = 0; n < toolBox->count(); ++n) {
        titles.append(toolBox->itemText(n));
        pages.append(toolBox->widget(n)->objectName());
    }
    // The doubled ampersand is how Qt writes a literal one in a tool box title; a single one would
    // mark a shortcut letter.
    QCOMPARE(titles, (QStringList{"Initial Condition", "Physical Model", "Numerical Scheme", "Materials",
                                  "Steps && Iterations", "Output", "Table", "Log", "Reference Values"}));
    // Page names are compared in step with the titles, because other tests open a page by its
    // object name and count on the right content behind it.
    QCOMPARE(pages, (QStringList{"m_pFlowConditionPage", "m_pPhysicalModelPage", "m_pNumericalSchemePage",
                                 "m_pAblationPage", "m_pStepsAndIterationsPage", "m_pOutputPage", "Table",
                                 "m_pLogPage", "m_pReferenceValuePage"}));

    // The heat-transfer rows sit in their container on the Materials page.
    const auto *container = fresh->findChild<QWidget *>(QStringLiteral("m_pHeatTransferContainer"));
    QVERIFY(container);
    QCOMPARE(container->parentWidget()->objectName(), QStringLiteral("m_pAblationPage"));
    const auto *grid = qobject_cast<QGridLayout *>(container->layout());
    QVERIFY(grid);
    // The container must add no margins of its own, so that its rows line up with the rest of the
    // page.
    QCOMPARE(grid->contentsMargins(), QMargins());
    // Label left, edit right, one pair per row. The loop below reads the grid by position, so
    // swapped columns or rows fail.
    const QStringList rows[] = {{"m_pKappaT", "m_pKappaE"}, {"m_pRcpT", "m_pRcpE"}, {"m_pVolSourceT", "m_pVolSourceE"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            QCOMPARE(grid->itemAtPosition(row, column)->widget()->objectName(), rows[row].at(column));
    }
    // The dock itself was never shown, so isVisible would be false for all its widgets. isHidden
    // tells whether a widget was hidden itself, which is the thing to test here.
    QVERIFY(!container->isHidden());

    QCOMPARE(SolverDockItems(fresh->findChild<QComboBox *>(QStringLiteral("m_pSimulationTypeCB"))),
             (QStringList{"Heat Transfer", "Ablation"}));
    QCOMPARE(SolverDockItems(fresh->findChild<QComboBox *>(QStringLiteral("m_pEOSCB"))), QStringList{"Ablation"});
    QCOMPARE(SolverDockItems(fresh->findChild<QComboBox *>(QStringLiteral("m_pTimeMarchingCB"))),
             (QStringList{"Steady State", "Unsteady"}));
    QCOMPARE(SolverDockItems(fresh->findChild<QComboBox *>(QStringLiteral("m_pMethodCB"))),
             (QStringList{"Implicit (Krylov)", "Explicit"}));
    QCOMPARE(SolverDockItems(fresh->findChild<QComboBox *>(QStringLiteral("m_pOutputFileFormatCB"))),
             (QStringList{"CGNS", "VORNA"}));

    // Heat transfer: the ablation-only widgets are hidden, the two ablation
    // systems and grid movement disabled.
    for (const char *name : {"m_pEOST", "m_pEOSCB", "m_pFlowRegimeT_2", "m_pSurfaceRecessionB", "m_pMaterialCountE",
                             "m_pAblationFilesTable", "m_pVirginTableE", "m_pPorosityE", "m_pBCNameT", "m_pBCNameE"})
        QVERIFY2(fresh->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    for (const char *name : {"m_pablation_decompositionRtolE", "m_pAblation_gas_typeIPcTypeE",
                             "m_pAblation_grid_movementKspTypeE"})
        QVERIFY2(!fresh->findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    // The box starts checked although heat transfer hides it, which agrees with the record, where
    // surface recession defaults to true.
    QVERIFY(fresh->findChild<QCheckBox *>(QStringLiteral("m_pSurfaceRecessionB"))->isChecked());
    for (const char *name : {"m_pOutputTabWidget", "m_pTableTabWidget", "m_pLogTabWidget"})
        QCOMPARE(fresh->findChild<QTabWidget *>(QLatin1String(name))->currentIndex(), 0);
}

void TestFenroSolverDock::manualLinksGoThroughTheOpener()
{
    const QStringList kspLinks{"m_pAblation_energy_eqKspTypeT", "m_pablation_decompositionKspTypeT",
                               "m_pAblation_gas_typeIKspTypeT", "m_pAblation_grid_movementKspTypeT"};
    const QStringList pcLinks{"m_pAblation_energy_eqPcTypeT", "m_pablation_decompositionPcTypeT",
                              "m_pAblation_gas_typeIPcTypeT", "m_pAblation_grid_movementPcTypeT"};
    // The four KSP labels come first and the four PC labels after them. The loop over the opened
    // addresses relies on this order.
    for (const QString &name : kspLinks + pcLinks) {
        auto *label = Find<QLabel>(name);
        // If the label opened links by itself, Qt would hand the address to the desktop and the
        // program's opener would never see it.
        QVERIFY(!label->openExternalLinks());
        const QString address =
            QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(label->text()).captured(1);
        QVERIFY2(!address.isEmpty(), qPrintable(name));
        // Sends the signal a click on the link would send, with the label's own address, so the
        // link is tested without locating its words on the screen.
        emit label->linkActivated(address);
    }
    QCOMPARE(m_opener.Opened().size(), 8);
    for (int n = 0; n < 8; ++n) {
        const QString path = m_opener.Opened().at(n).path();
        // Entries 0 to 3 come from the KSP labels and 4 to 7 from the PC labels. Checking the path
        // catches a label that points at the wrong manual page.
        QVERIFY2(path.contains(n < 4 ? QLatin1String("/KSP/") : QLatin1String("/PC/")), qPrintable(path));
        QCOMPARE(m_opener.Opened().at(n).scheme(), QStringLiteral("https"));
    }
}

// Each row gives the stored value before, the typed text, the stored value after and the number of
// undo steps. Text that is refused or changes nothing must cost 0 steps, so that Undo never
// appears to do nothing.
void TestFenroSolverDock::edits_data()
{
    QTest::addColumn<QString>("name");
    // "finish": the edit ends; "edit": the text is changed as one edit.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    // Decides which getter and setter of the record are used. Vectors are written as QVector3D
    // because a QVariant holds that type directly.
    QTest::addColumn<int>("type");
    // Invalid: the key is absent.
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<int>("steps");

    const QVariant absent;
    const int real = QMetaType::Double;
    const int whole = QMetaType::LongLong;
    const int text = QMetaType::QString;
    const int triple = QMetaType::QVector3D;
    // Pressure has no unset state: an empty edit keeps the stored 2.0e5. The reference values and
    // heat transfer fields below behave differently, since clearing them removes the key.
    QTest::newRow("pressure cleared") << "m_pPressureE" << "finish" << "Flow.Pressure" << real << QVariant(2.0e5) << ""
                                      << QVariant(2.0e5) << 0;
    QTest::newRow("pressure no number") << "m_pPressureE" << "finish" << "Flow.Pressure" << real << QVariant(2.0e5) << "abc"
                                        << QVariant(2.0e5) << 0;
    // The leading blank is accepted and does not spoil the number.
    QTest::newRow("pressure typed") << "m_pPressureE" << "finish" << "Flow.Pressure" << real << QVariant(2.0e5) << " 9.5e4"
                                    << QVariant(9.5e4) << 1;
    QTest::newRow("temperature typed") << "m_pTemperatureE" << "finish" << "Flow.Temperature" << real << absent
                                       << "300" << QVariant(300.0) << 1;
    // An empty edit means "Default" here, as its placeholder says, so the key is removed, and that
    // counts as one step.
    QTest::newRow("reference length cleared") << "m_pRefLengthE" << "finish" << "Ref.Length" << real << QVariant(2.0) << ""
                                              << absent << 1;
    QTest::newRow("reference area typed") << "m_pRefAreaE" << "finish" << "Ref.Area" << real << absent << "0.25"
                                          << QVariant(0.25) << 1;
    // A negative step is refused, while the zero of the next row is stored. The limit lies below
    // zero, not at it.
    QTest::newRow("time step negative") << "m_pTimeStepE" << "finish" << "Steps.TimeStep" << real << QVariant(0.5) << "-1"
                                        << QVariant(0.5) << 0;
    QTest::newRow("time step zero") << "m_pTimeStepE" << "finish" << "Steps.TimeStep" << real << QVariant(0.5) << "0"
                                    << QVariant(0.0) << 1;
    // This field is stored as a whole number. 1.5 is neither rounded nor cut; it is refused and
    // the key stays absent.
    QTest::newRow("kappa not whole") << "m_pKappaE" << "edit" << "HeatTransfer.Kappa" << whole << absent << "1.5"
                                     << absent << 0;
    QTest::newRow("kappa whole") << "m_pKappaE" << "edit" << "HeatTransfer.Kappa" << whole << absent << "2"
                                 << QVariant(qint64(2)) << 1;
    QTest::newRow("kappa cleared") << "m_pKappaE" << "edit" << "HeatTransfer.Kappa" << whole << QVariant(qint64(5)) << ""
                                   << absent << 1;
    // 999999 is the record's number for "not set" in this field. Typing it therefore removes the
    // key just as clearing the edit does.
    QTest::newRow("kappa not set value") << "m_pKappaE" << "edit" << "HeatTransfer.Kappa" << whole << QVariant(qint64(5))
                                         << "999999" << absent << 1;
    QTest::newRow("volume source whole") << "m_pVolSourceE" << "edit" << "HeatTransfer.VolSource" << whole << absent
                                         << "-3" << QVariant(qint64(-3)) << 1;
    QTest::newRow("moments point commas") << "m_pRefMomentsPointE" << "finish" << "Ref.MomentPoint" << triple << absent
                                          << "1,2,3" << QVariant(QVector3D(1, 2, 3)) << 1;
    QTest::newRow("moments point blanks") << "m_pRefMomentsPointE" << "finish" << "Ref.MomentPoint" << triple << absent
                                          << "1 2 3" << QVariant(QVector3D(1, 2, 3)) << 1;
    QTest::newRow("moments length cleared") << "m_pRefMomentsLengthE" << "finish" << "Ref.MomentLength" << triple
                                            << QVariant(QVector3D(4, 5, 6)) << "" << absent << 1;
    // Three words in the right shape but without numbers leave the stored vector alone, unlike the
    // empty text above.
    QTest::newRow("moments length no numbers") << "m_pRefMomentsLengthE" << "finish" << "Ref.MomentLength" << triple
                                               << QVariant(QVector3D(4, 5, 6)) << "a b c"
                                               << QVariant(QVector3D(4, 5, 6)) << 0;
    // Both vector fields run the same three texts, so that a separator accepted by one is accepted
    // by the other.
    for (const char *field : {"m_pRefMomentsLengthE", "m_pRefMomentsPointE"}) {
        const QString key = QLatin1String(field) == QLatin1String("m_pRefMomentsLengthE") ? QStringLiteral("Ref.MomentLength")
                                                                                         : QStringLiteral("Ref.MomentPoint");
        QTest::addRow("%s commas and blanks", field) << field << "finish" << key << triple << absent << "0, 0.5, 0"
                                                      << QVariant(QVector3D(0, 0.5f, 0)) << 1;
        QTest::addRow("%s blanks", field) << field << "finish" << key << triple << absent << "0 0.5 0"
                                           << QVariant(QVector3D(0, 0.5f, 0)) << 1;
        // A semicolon does not separate the parts, so the whole text is read as one piece and
        // refused. The stored 4, 5, 6 remains and edits expects a message for this text.
        QTest::addRow("%s semicolons", field) << field << "finish" << key << triple << QVariant(QVector3D(4, 5, 6))
                                               << "0;0.5;0" << QVariant(QVector3D(4, 5, 6)) << 0;
    }
    QTest::newRow("relaxation typed") << "m_pUnderRelaxationE" << "edit" << "Numerical.Relaxation" << real << absent
                                      << "0.7" << QVariant(0.7) << 1;
    // Each keystroke is an edit here, so on the way to 0.7e-1 the text is briefly no number. The
    // last good value has to survive that.
    QTest::newRow("relaxation half typed") << "m_pUnderRelaxationE" << "edit" << "Numerical.Relaxation" << real
                                           << QVariant(0.7) << "0.7e" << QVariant(0.7) << 0;
    QTest::newRow("ksp type") << "m_pAblation_energy_eqKspTypeE" << "edit" << "Numerical.Ablation_energy_eq.KspTyp" << text
                              << absent << "gmres" << QVariant(QStringLiteral("gmres")) << 1;
    // The text equals what is stored, so nothing is written and no empty undo step appears.
    QTest::newRow("ksp type again") << "m_pAblation_energy_eqKspTypeE" << "edit"
                                    << "Numerical.Ablation_energy_eq.KspTyp" << text << QVariant(QStringLiteral("gmres"))
                                    << "gmres" << QVariant(QStringLiteral("gmres")) << 0;
    QTest::newRow("pc type cleared") << "m_pAblation_grid_movementPcTypeE" << "edit"
                                     << "Numerical.Ablation_grid_movement.PcType" << text << QVariant(QStringLiteral("ilu"))
                                     << "" << absent << 1;
    // An iteration count, yet stored as a real: it must be read as 50.0 from the real values.
    QTest::newRow("decomposition max_iter") << "m_pablation_decompositionMaxE" << "edit"
                                            << "Numerical.Ablation_decomposition.MaxIter" << real << absent << "50"
                                            << QVariant(50.0) << 1;
    QTest::newRow("save directory") << "m_pSaveDirectoryE" << "finish" << "Steps.SaveDirectory" << text << absent
                                    << "save" << QVariant(QStringLiteral("save")) << 1;
}

void TestFenroSolverDock::edits()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QVariant, before);
    QFETCH(QString, text);
    QFETCH(QVariant, after);
    QFETCH(int, steps);

    // Seeds the record directly. The defaults passed below, -1 or an empty string, differ from the
    // seeds in the rows, so each seed is really stored.
    if (before.isValid()) {
        switch (type) {
        case QMetaType::LongLong:
            Solver().SetInt64(key, before.toLongLong(), -1);
            break;
        case QMetaType::QString:
            Solver().SetString(key, before.toString(), QString());
            break;
        case QMetaType::QVector3D: {
            const QVector3D v = before.value<QVector3D>();
            Solver().SetDVector3D(key, DVector3D(v.x(), v.y(), v.z()), DVector3D(-1, -1, -1));
            break;
        }
        default:
            Solver().SetDouble(key, before.toDouble(), -1.0);
        }
    }
    // Puts the seeded value into the widget, as it would stand before a user types.
    Refresh();
    // Counted after seeding and refreshing, so that the difference holds the steps of the edit
    // alone.
    const int undo = m_simulation->GetUndoCount();
    auto *edit = Find<QLineEdit>(name);
    QVERIFY(edit);
    // Qt sends neither textEdited nor editingFinished for setText, so the signal the handler
    // listens to is sent by hand afterwards.
    edit->setText(text);
    if (how == QLatin1String("finish"))
        emit edit->editingFinished();
    else
        emit edit->textEdited(text);
    QCOMPARE(SolverDockStored(Solver(), key, type), after);
    QCOMPARE(m_simulation->GetUndoCount() - undo, steps);
    // A vector that does not read is told, naming the field by its label.
    if (text.contains(QLatin1Char(';'))) {
        QCOMPARE(m_prompt.Transcript().size(), 1);
        // Edit and label names differ in their last letter: m_pRefMomentsPointE gives
        // m_pRefMomentsPointT.
        const auto *label = Find<QLabel>(name.chopped(1) + QLatin1Char('T'));
        QVERIFY(label);
        QCOMPARE(m_prompt.Transcript().first().text,
                 label->text() + QStringLiteral(": \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number."));
    }
    // The typed text stays in the edit.
    QCOMPARE(edit->text(), text);
}

void TestFenroSolverDock::residualDropClickStoresOnlyChanges()
{
    auto *box = Find<QCheckBox>(QStringLiteral("m_pNSResDropT"));
    auto *drop = Find<QDoubleSpinBox>(QStringLiteral("m_pNSResDropE"));
    // A simulated mouse click needs a visible widget, and the tool box shows one page at a time,
    // so the page with the box is opened first.
    m_dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"))->setCurrentWidget(
        Find<QWidget>(QStringLiteral("m_pStepsAndIterationsPage")));
    // A new record writes the drop of 6 whatever its flag says: so does the
    // box show it.
    QVERIFY(box->isChecked());
    QVERIFY(drop->isEnabled());
    QCOMPARE(drop->value(), 6.0);
    const int undo = m_simulation->GetUndoCount();
    // Unchecking stores the not-set number 999999 in place of the drop and disables the field, but
    // leaves the 6 in it for the next check.
    ClickBox(box);
    QVERIFY(!box->isChecked());
    QVERIFY(!drop->isEnabled());
    QCOMPARE(Solver().GetDouble(QStringLiteral("Steps.ResConverge"), -1.0), 999999.0);
    // The click changes the flag and the drop together and still makes a single undo step, so one
    // Undo cannot leave the two in disagreement.
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);

    // Checked again, the field's value is the drop once more.
    ClickBox(box);
    QVERIFY(box->isChecked());
    QVERIFY(drop->isEnabled());
    QCOMPARE(Solver().GetDouble(QStringLiteral("Steps.ResConverge"), -1.0), 6.0);
    QCOMPARE(Solver().GetBool(QStringLiteral("Steps.UseResConverge"), false), true);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 2);

    // The drop is written against the not-set value: 6 stays in the record.
    drop->setValue(5.0);
    drop->setValue(6.0);
    // Two changes, 5 and then 6, make two steps. The fallback -1 would show if 6 were treated as a
    // default and its key dropped.
    QCOMPARE(Solver().GetDouble(QStringLiteral("Steps.ResConverge"), -1.0), 6.0);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 4);
}

// The simulation type decides which time marching is allowed, which widgets show and which are
// enabled. The test goes to ablation, back, through Undo, and then chooses unsteady by hand.
void TestFenroSolverDock::simulationTypeSwitchesTimeMarching()
{
    auto *type = Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"));
    auto *marching = Find<QComboBox>(QStringLiteral("m_pTimeMarchingCB"));
    // These depend on the time marching: a new simulation is steady heat transfer, so they start
    // disabled. The volumetric heat capacity is among them.
    const QStringList unsteadyWidgets{"m_pStepsT", "m_pStepsE", "m_pTimeStepT", "m_pTimeStepE", "m_pRcpE"};
    for (const QString &name : unsteadyWidgets)
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), qPrintable(name));
    const int undo = m_simulation->GetUndoCount();

    type->setCurrentIndex(1);
    QCOMPARE(SolverDockItems(marching), QStringList{"Unsteady"});
    // The list now has one entry, so index 0 means Unsteady while the stored code below is 1.
    // Index and code agree only while the list is complete.
    QCOMPARE(marching->currentIndex(), 0);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Physical.SimulationType"), -1), qint64(1));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), qint64(1));
    // Type and time marching are written together as one step, which the Undo further down depends
    // on.
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
    for (const QString &name : unsteadyWidgets)
        QVERIFY2(Find<QWidget>(name)->isEnabled(), qPrintable(name));
    for (const char *name : {"m_pEOST", "m_pEOSCB", "m_pFlowRegimeT_2", "m_pSurfaceRecessionB", "m_pMaterialCountT",
                             "m_pCurrentMaterialCB", "m_pAblationFilesTable", "m_pBTableB", "m_pPermCE"})
        QVERIFY2(!Find<QWidget>(QLatin1String(name))->isHidden(), name);
    QVERIFY(Find<QWidget>(QStringLiteral("m_pHeatTransferContainer"))->isHidden());
    for (const char *name : {"m_pablation_decompositionRtolE", "m_pAblation_gas_typeIKspTypeE",
                             "m_pAblation_grid_movementMaxIterE"})
        QVERIFY2(Find<QWidget>(QLatin1String(name))->isEnabled(), name);

    type->setCurrentIndex(0);
    QCOMPARE(SolverDockItems(marching), (QStringList{"Steady State", "Unsteady"}));
    // Heat transfer and steady state are the defaults, so both keys leave the record and the
    // fallback -1 comes back.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Physical.SimulationType"), -1), -1);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), -1);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 2);
    for (const QString &name : unsteadyWidgets)
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), qPrintable(name));
    QVERIFY(!Find<QWidget>(QStringLiteral("m_pHeatTransferContainer"))->isHidden());
    QVERIFY(Find<QWidget>(QStringLiteral("m_pEOSCB"))->isHidden());
    QVERIFY(!Find<QWidget>(QStringLiteral("m_pablation_decompositionRtolE"))->isEnabled());

    // One Undo takes the whole switch back.
    m_simulation->Undo();
    QCOMPARE(Solver().GetInt64(QStringLiteral("Physical.SimulationType"), -1), qint64(1));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), qint64(1));

    // Undo changed the record; the refresh then has to rebuild the shortened list as well as the
    // selected type.
    Refresh();
    QCOMPARE(type->currentIndex(), 1);
    QCOMPARE(SolverDockItems(marching), QStringList{"Unsteady"});

    // Unsteady chosen for heat transfer by the user.
    type->setCurrentIndex(0);
    QVERIFY(!Find<QWidget>(QStringLiteral("m_pTimeStepE"))->isEnabled());
    // Back in the full list, index 1 is Unsteady. Heat transfer allows it, and the time step
    // becomes available without a change of type.
    marching->setCurrentIndex(1);
    QCOMPARE(Solver().GetTimeMarching(), qint64(1));
    QVERIFY(Find<QWidget>(QStringLiteral("m_pTimeStepE"))->isEnabled());
}

void TestFenroSolverDock::recessionDisablesGridMovement()
{
    // The recession box is hidden for heat transfer and grid movement is disabled there, so
    // ablation has to be chosen first.
    Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->setCurrentIndex(1);
    // The box can be clicked only while its page is the open one.
    m_dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"))->setCurrentWidget(
        Find<QWidget>(QStringLiteral("m_pPhysicalModelPage")));
    auto *recession = Find<QCheckBox>(QStringLiteral("m_pSurfaceRecessionB"));
    QVERIFY(recession->isVisible());
    const QStringList grid{"m_pAblation_grid_movementRtolE", "m_pAblation_grid_movementKspTypeE",
                           "m_pAblation_grid_movementMaxIterE", "m_pAblation_grid_movementPcTypeE"};
    const int undo = m_simulation->GetUndoCount();
    ClickBox(recession);
    QVERIFY(!recession->isChecked());
    for (const QString &name : grid)
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), qPrintable(name));
    // Read with true as fallback, so false can only come from a stored key.
    QCOMPARE(Solver().GetBool(QStringLiteral("Physical.SurfaceRecession"), true), false);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
    // Labels stay as they were.
    QVERIFY(Find<QWidget>(QStringLiteral("m_pAblation_grid_movementRtolT"))->isEnabled());

    ClickBox(recession);
    for (const QString &name : grid)
        QVERIFY2(Find<QWidget>(name)->isEnabled(), qPrintable(name));
    // Checked is the default: the key goes.
    QCOMPARE(Solver().GetBool(QStringLiteral("Physical.SurfaceRecession"), false), false);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 2);
}

// While hidden the dock neither refreshes nor takes another simulation. Whatever changed in the
// meantime reaches the widgets once it is shown and told again.
void TestFenroSolverDock::hiddenDockIgnoresCalls()
{
    m_dock->hide();
    Solver().SetDouble(QStringLiteral("Flow.Pressure"), 5000.0, 101325.0);
    Refresh();
    // Still the default shown when the dock was opened in init, although the record already holds
    // 5000.
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPressureE"))->text(), QStringLiteral("101325"));
    auto *other = new CFenroSimulation;
    const qint64 otherId = CSimulationManager::Instance()->AddSimulation(other, m_viewer);
    // There are two ways to give the dock a simulation, with and without a viewer, and both have
    // to respect the hidden state.
    m_dock->SetActiveSimulation(m_viewer, otherId);
    QCOMPARE(m_dock->GetSimulationId(), m_simulation->GetSimulationId());
    m_dock->SetActiveSimulationId(otherId);
    QCOMPARE(m_dock->GetSimulationId(), m_simulation->GetSimulationId());
    QVERIFY(m_dock->isHidden());

    // Visible again: the other Fenro simulation is taken and shown.
    other->GetSolver().SetDouble(QStringLiteral("Flow.Pressure"), 7000.0, 101325.0);
    m_dock->show();
    // Listens before the switch, since the signal is sent during it: taking another simulation
    // announces itself exactly once.
    QSignalSpy closing(m_dock, &CDockWidget::SignalCloseExcept);
    m_dock->SetActiveSimulation(m_viewer, otherId);
    QCOMPARE(closing.count(), 1);
    QCOMPARE(m_dock->GetSimulationId(), otherId);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPressureE"))->text(), QStringLiteral("7000"));
}

void TestFenroSolverDock::otherModuleClosesTheDock()
{
    auto *dorva = new CUnsTestSimulation;
    const qint64 dorvaId = CSimulationManager::Instance()->AddSimulation(dorva, m_viewer);
    // The active simulation belongs to another module now, so the Fenro dock has nothing to show;
    // it hides and reports its simulation as unavailable.
    Activate(dorvaId);
    QVERIFY(m_dock->isHidden());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // The dock's own simulation again: taken once shown.
    Activate(m_simulation->GetSimulationId());
    // Coming back does not open the dock by itself. The user's action does, and after that the
    // simulation counts as available again.
    QVERIFY(m_dock->isHidden());
    m_module->SolverAction()->trigger();
    QVERIFY(m_dock->isVisible());
    QVERIFY(m_dock->IsSimulationAvailable());
}

void TestFenroSolverDock::closeButtonForgetsTheSimulation()
{
    // Unlike a plain hide, after which the dock keeps its id, the Close button resets it to -1.
    // The next opening therefore starts from the active simulation.
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("m_pCloseB")), Qt::LeftButton);
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QVERIFY(m_dock->isHidden());
    // Opened again, it shows the simulation afresh.
    Solver().SetDouble(QStringLiteral("Flow.Temperature"), 250.0, 288.0);
    m_module->SolverAction()->trigger();
    QCOMPARE(m_dock->GetSimulationId(), m_simulation->GetSimulationId());
    // The temperature was changed while the dock was closed, so this text proves that opening
    // reads the record again.
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pTemperatureE"))->text(), QStringLiteral("250"));
}

// Fills the record directly, refreshes, and compares each widget with the stored value or, where
// no key is stored, with the default or an empty edit.
void TestFenroSolverDock::refreshShowsStoredValues()
{
    CFenroSolver &solver = Solver();
    // Chosen to be longer than the display: numbers show with six significant digits, so
    // 123456.789 reads 123457 while the record keeps the full value.
    solver.SetDouble(QStringLiteral("Flow.Pressure"), 123456.789, 101325.0);
    solver.SetDouble(QStringLiteral("Numerical.Ablation_gas_typeI.Rtol"), 1.0e-8, 999999.0);
    solver.SetString(QStringLiteral("Numerical.Ablation_gas_typeI.PcType"), QStringLiteral("jacobi"), QString());
    solver.SetInt64(QStringLiteral("HeatTransfer.Rcp"), 7, 999999);
    solver.SetInt64(QStringLiteral("Steps.StepCount"), 25, 1000);
    solver.SetDouble(QStringLiteral("Steps.TimeStep"), 0.002, 0.1);
    solver.SetString(QStringLiteral("Steps.SaveDirectory"), QStringLiteral("chk"), QString());
    solver.SetInt64(QStringLiteral("Numerical.Method"), 1, 0);
    solver.SetDVector3D(QStringLiteral("Ref.MomentPoint"), DVector3D(1, 2.5, -3), DVector3D(999999, 999999, 999999));
    // Passing -1 as default forces the not-set number itself into the record. The edit must then
    // be empty, not show 999999.
    solver.SetDouble(QStringLiteral("Ref.Velocity"), 999999.0, -1.0);
    // Old text in an edit whose key is absent. The refresh has to clear it and not just skip the
    // field.
    Find<QLineEdit>(QStringLiteral("m_pRefLengthE"))->setText(QStringLiteral("left over"));
    Refresh();
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPressureE"))->text(), QStringLiteral("123457"));
    // No temperature is stored, so the default of 288 is shown as text; the reference fields in
    // the same case stay empty and show their placeholder.
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pTemperatureE"))->text(), QStringLiteral("288"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pAblation_gas_typeIRtolE"))->text(), QStringLiteral("1e-08"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pAblation_gas_typeIPcTypeE"))->text(), QStringLiteral("jacobi"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pUnderRelaxationE"))->text(), QString());
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pRcpE"))->text(), QStringLiteral("7"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pKappaE"))->text(), QString());
    QCOMPARE(Find<QSpinBox>(QStringLiteral("m_pStepsE"))->value(), 25);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pTimeStepE"))->text(), QStringLiteral("0.002"));
    // The iteration count has no key in this record, so the default of 1000 appears; the step
    // count above shows its stored 25 instead.
    QCOMPARE(Find<QSpinBox>(QStringLiteral("m_pIterationE"))->value(), 1000);
    QCOMPARE(Find<QSpinBox>(QStringLiteral("m_pSaveEveryE"))->value(), 200);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pSaveDirectoryE"))->text(), QStringLiteral("chk"));
    QCOMPARE(Find<QComboBox>(QStringLiteral("m_pMethodCB"))->currentIndex(), 1);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pRefMomentsPointE"))->text(), QStringLiteral("1, 2.5, -3"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pRefMomentsLengthE"))->text(), QString());
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pRefVelocityE"))->text(), QString());
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pRefLengthE"))->text(), QString());
    QCOMPARE(Find<QDoubleSpinBox>(QStringLiteral("m_pNSResDropE"))->value(), 6.0);
    QVERIFY(m_dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"))->isEnabled());

    // The triple typed with blanks comes back with commas.
    auto *point = Find<QLineEdit>(QStringLiteral("m_pRefMomentsPointE"));
    // Storing and refreshing brings the text into one form: 4 5 6 is read as a vector and written
    // back as 4, 5, 6.
    point->setText(QStringLiteral("4 5 6"));
    emit point->editingFinished();
    Refresh();
    QCOMPARE(point->text(), QStringLiteral("4, 5, 6"));
}

void TestFenroSolverDock::refreshWritesNothing_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("timeMarching");
    QTest::newRow("heat transfer, steady") << qint64(0) << qint64(0);
    QTest::newRow("heat transfer, unsteady") << qint64(0) << qint64(1);
    QTest::newRow("ablation") << qint64(1) << qint64(1);
    // A record that the dock's own combos would not produce: ablation offers just Unsteady, but
    // the stored code says steady. The refresh must show it without correcting it.
    QTest::newRow("ablation with a steady code") << qint64(1) << qint64(0);
}

// Filling widgets fires the same signals as a user's edit. A refresh must still leave the record's
// bytes and the undo count untouched, or merely opening the dock would alter the document.
void TestFenroSolverDock::refreshWritesNothing()
{
    QFETCH(qint64, type);
    QFETCH(qint64, timeMarching);
    CFenroSolver &solver = Solver();
    // Written against the real default, so type 0 leaves no key, and the record has the form the
    // program itself would give it.
    solver.SetInt64(QStringLiteral("Physical.SimulationType"), type, 0);
    solver.SetTimeMarching(timeMarching);
    solver.SetBool(QStringLiteral("Physical.SurfaceRecession"), false, true);
    solver.SetInt64(QStringLiteral("Steps.IterationCount"), 40, 1000);
    solver.SetDouble(QStringLiteral("Steps.ResConverge"), 3.0, 999999.0);
    // The whole record as bytes, so a change to any saved key is noticed, not only to those named
    // here.
    const QByteArray bytes = solver.Save();
    const int undo = m_simulation->GetUndoCount();
    // From the other type, so the type's combo and the time-marching list
    // change and fire their handlers.
    Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->blockSignals(true);
    // Signals are blocked for this change alone. Unblocked, the handler would store the other type
    // and spoil the saved bytes before the refresh runs.
    Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->setCurrentIndex(type == 1 ? 0 : 1);
    Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->blockSignals(false);
    Refresh();
    QCOMPARE(solver.Save(), bytes);
    QCOMPARE(m_simulation->GetUndoCount(), undo);
    QCOMPARE(Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->currentIndex(), int(type));
    // For ablation, code 1 is the single entry at index 0, and code 0 has no entry, so nothing is
    // selected: -1. For heat transfer the index equals the code.
    QCOMPARE(Find<QComboBox>(QStringLiteral("m_pTimeMarchingCB"))->currentIndex(),
             type == 1 ? (timeMarching == 1 ? 0 : -1) : int(timeMarching));
    QCOMPARE(Find<QSpinBox>(QStringLiteral("m_pIterationE"))->value(), 40);
    QCOMPARE(Find<QDoubleSpinBox>(QStringLiteral("m_pNSResDropE"))->value(), 3.0);
    QVERIFY(!Find<QCheckBox>(QStringLiteral("m_pSurfaceRecessionB"))->isChecked());
    QVERIFY(!Find<QWidget>(QStringLiteral("m_pAblation_grid_movementRtolE"))->isEnabled());
}

void TestFenroSolverDock::refreshFollowsTimeMarching_data()
{
    QTest::addColumn<qint64>("timeMarching");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("steady") << qint64(0) << false;
    QTest::newRow("unsteady") << qint64(1) << true;
}

// The enabled state has to follow the record even when the widgets start out wrong, so the combo
// is first moved to the opposite choice.
void TestFenroSolverDock::refreshFollowsTimeMarching()
{
    QFETCH(qint64, timeMarching);
    QFETCH(bool, enabled);
    // The widgets hold the other state before the refresh.
    Find<QComboBox>(QStringLiteral("m_pTimeMarchingCB"))->setCurrentIndex(timeMarching == 0 ? 1 : 0);
    // Confirms the opposite state was reached. Without it the test would pass for a refresh that
    // never touches the enabled state.
    QCOMPARE(Find<QWidget>(QStringLiteral("m_pStepsE"))->isEnabled(), !enabled);
    // The combo's handler has stored the opposite code, so the wanted one is now written past the
    // dock, straight into the record.
    Solver().SetTimeMarching(timeMarching);
    Refresh();
    for (const char *name : {"m_pStepsT", "m_pStepsE", "m_pTimeStepT", "m_pTimeStepE", "m_pRcpE"})
        QCOMPARE(Find<QWidget>(QLatin1String(name))->isEnabled(), enabled);
}

// The dock may outlive its simulation. After that its handlers must not reach for the simulation,
// and a refresh has to empty the tables and disable the form.
void TestFenroSolverDock::vanishedSimulationDisablesToolBox()
{
    auto *outputs = Find<QTableWidget>(QStringLiteral("m_pOutputFilesTable"));
    // Gives the table old rows, so that the count of 0 at the end shows they were really removed.
    outputs->setRowCount(2);
    // The id is taken while the object still lives; after the closing, the pointer may not be
    // followed even for this.
    const qint64 id = m_simulation->GetSimulationId();
    CSimulationManager::Instance()->CloseSimulationInViewer(id, m_viewer);
    m_simulation = nullptr;
    // Carries out deletions that were postponed with deleteLater. No event loop runs inside a
    // test, so the simulation could otherwise still exist during the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!CSimulationManager::Instance()->GetSimulation(id));
    // Its handlers do nothing now.
    auto *pressure = Find<QLineEdit>(QStringLiteral("m_pPressureE"));
    pressure->setText(QStringLiteral("5"));
    // A complete edit with a valid number, which would normally be stored; here there is no record
    // left to take it.
    emit pressure->editingFinished();
    // A hidden dock ignores refreshes, so it has to be visible for the next line to have an
    // effect.
    m_dock->show();
    Refresh();
    QVERIFY(!m_dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"))->isEnabled());
    QCOMPARE(outputs->rowCount(), 0);
}

QTEST_MAIN(TestFenroSolverDock)
#include "tst_fenrosolverdock.moc"
