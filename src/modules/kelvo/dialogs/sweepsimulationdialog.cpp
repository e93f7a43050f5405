/*
 * Writes a series of case directories from one open simulation, each holding a copy that differs
 * in one solver value. Create checks the bounds, asks for a base directory and looks the
 * simulation up by its id; WriteCases then sets each value on the open simulation itself and
 * WriteCase saves and prepares the result. Since the open simulation serves as the working copy, a
 * CSweepKeptState has to surround WriteCases to put its settings, path and saved state back.
 * SetParameters supplies the combo's labels and the lists that WriteCases indexes by the chosen
 * entry.
 */
#include "modules/kelvo/dialogs/sweepsimulationdialog.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/dialogs/cancelokrow.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/mainwindow/waitcursor.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// Two is the least that works: WriteCases divides by the count less one.
constexpr int kSweepMinimumValues = 2;
constexpr int kSweepMaximumValues = 1000;
// The key and default of a parameter the lists do not cover.
constexpr double kSweepUnsetDefault = 999999.0;
constexpr int kSweepUseISAUnchanged = 2;
constexpr qint64 kSweepEntryUnchanged = -1;
const QString kSweepUseISAKey = QStringLiteral("Flow.UseISA");
const QString kSweepEntryKey = QStringLiteral("Flow.Entry");
const QString kSweepWorkingDirectoryKey = QStringLiteral("Run.WorkingDirectory");

// Made without a parent; the dialog takes ownership once the layout holding the label is installed
// in it.
QLabel *MakeSweepLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setWeight(75);
    label->setFont(bold);
    return label;
}

// What the sweep changes on the open simulation while it writes the cases,
// put back however the writing ends.
class CSweepKeptState
{
public:
    // Copies everything WriteCases overwrites, so it has to be constructed before the first write
    // to the simulation.
    explicit CSweepKeptState(CKelvoSimulation &simulation)
        : m_simulation(simulation), m_solverBytes(simulation.GetSolver().Save()),
          m_filePath(simulation.GetFilePath()), m_savedBytes(simulation.GetSavedBytes()),
          m_savedDisplayBytes(simulation.GetSavedDisplayBytes()),
          m_workingDirectory(simulation.GetString(kSweepWorkingDirectoryKey, QString()))
    {
    }
    // Runs on every way out of the enclosing block, an exception included. The simulation is held
    // by reference and must outlive this object.
    ~CSweepKeptState()
    {
        m_simulation.GetSolver().Load(m_solverBytes, -1.0);
        m_simulation.SetString(kSweepWorkingDirectoryKey, m_workingDirectory, QString());
        m_simulation.SetFilePath(m_filePath);
        m_simulation.SetSavedBytes(m_savedBytes);
        m_simulation.SetSavedDisplayBytes(m_savedDisplayBytes);
    }
    // A copy would restore the same simulation a second time, perhaps after later changes.
    CSweepKeptState(const CSweepKeptState &) = delete;
    CSweepKeptState &operator=(const CSweepKeptState &) = delete;

private:
    CKelvoSimulation &m_simulation;
    const QByteArray m_solverBytes;
    const QString m_filePath;
    const QByteArray m_savedBytes;
    const QByteArray m_savedDisplayBytes;
    const QString m_workingDirectory;
};
} // namespace

CSweepSimulationDialog::CSweepSimulationDialog(qint64 simulationId, QWidget *parent)
    : QDialog(parent), m_simulationId(simulationId)
{
    BuildForm();
    // Matches the on_..._clicked slots to child widgets by object name, so the form must be built
    // and named before this call.
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

void CSweepSimulationDialog::BuildForm()
{
    setObjectName(QLatin1String(kKelvoSweepSimulationDialogName));
    setWindowTitle(tr("Sweep Simulation"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/InputFile.png")));
    resize(373, 209);
    auto *layout = new QVBoxLayout(this);

    auto *rows = new QGridLayout;
    m_pParameterT = MakeSweepLabel(QStringLiteral("m_pParameterT"), tr("Parameter"));
    m_pParameterCB = new QComboBox;
    m_pParameterCB->setObjectName(QStringLiteral("m_pParameterCB"));
    m_pMinimumT = MakeSweepLabel(QStringLiteral("m_pMinimumT"), tr("Minimum"));
    m_pMinimumE = new QLineEdit;
    m_pMinimumE->setObjectName(QStringLiteral("m_pMinimumE"));
    m_pMinimumE->setPlaceholderText(tr("Not Set"));
    m_pMaximumT = MakeSweepLabel(QStringLiteral("m_pMaximumT"), tr("Maximum"));
    m_pMaximumE = new QLineEdit;
    m_pMaximumE->setObjectName(QStringLiteral("m_pMaximumE"));
    m_pMaximumE->setPlaceholderText(tr("Not Set"));
    m_pValuesT = MakeSweepLabel(QStringLiteral("m_pValuesT"), tr("# Values"));
    m_pValuesE = new QSpinBox;
    m_pValuesE->setObjectName(QStringLiteral("m_pValuesE"));
    // The range comes before the value, as a spin box clamps a value to the range it has at that
    // moment.
    m_pValuesE->setRange(kSweepMinimumValues, kSweepMaximumValues);
    m_pValuesE->setValue(kSweepMinimumValues);
    rows->addWidget(m_pParameterT, 0, 0);
    rows->addWidget(m_pParameterCB, 0, 1);
    rows->addWidget(m_pMinimumT, 1, 0);
    rows->addWidget(m_pMinimumE, 1, 1);
    rows->addWidget(m_pMaximumT, 2, 0);
    rows->addWidget(m_pMaximumE, 2, 1);
    rows->addWidget(m_pValuesT, 3, 0);
    rows->addWidget(m_pValuesE, 3, 1);
    // Adding the grid to the dialog's layout makes the dialog the parent of the widgets in it.
    layout->addLayout(rows);

    const SCancelOKRow buttons = AddCancelOKRow(*layout);
    m_pCancelB_2 = buttons.cancel;
    m_pCancelB_2->setObjectName(QStringLiteral("m_pCancelB_2"));
    m_pCreateB_2 = buttons.ok;
    m_pCreateB_2->setObjectName(QStringLiteral("m_pCreateB_2"));
    m_pCreateB_2->setText(tr("Create"));

    // Tab order can be set just between widgets of one window, so this follows the layout work
    // that gives them their parent.
    setTabOrder(m_pParameterCB, m_pMinimumE);
    setTabOrder(m_pMinimumE, m_pMaximumE);
    setTabOrder(m_pMaximumE, m_pValuesE);
    setTabOrder(m_pValuesE, m_pCancelB_2);
    setTabOrder(m_pCancelB_2, m_pCreateB_2);
}

// The lists are matched by position and their lengths are not compared here; WriteCases checks the
// index against each list by itself. With no labels the combo's index stays -1, and neither flow
// flag is changed.
void CSweepSimulationDialog::SetParameters(const QStringList &labels, const QStringList &keys,
                                           const QVector<double> &defaults, const QVector<int> &useISARules,
                                           const QVector<qint64> &entryRules)
{
    m_pParameterCB->clear();
    m_pParameterCB->addItems(labels);
    m_pParameterCB->setCurrentIndex(0);
    m_keys = keys;
    m_defaults = defaults;
    m_useISARules = useISARules;
    m_entryRules = entryRules;
}

bool CSweepSimulationDialog::ReadBound(const QLineEdit &field, const QString &failure, double &value)
{
    bool ok = false;
    // The C locale makes "2.5" read alike whatever the user's language. A failed conversion leaves
    // 0 in value, so callers must go by the result.
    value = QLocale::c().toDouble(field.text().trimmed(), &ok);
    // "inf" and "nan" read as numbers but give no case values.
    if (ok && std::isfinite(value))
        return true;
    Prompt::Critical(nullptr, tr("Invalid Value"), failure);
    return false;
}

void CSweepSimulationDialog::on_m_pCreateB_2_clicked()
{
    double minimum = 0.0;
    double maximum = 0.0;
    // The second bound is not read when the first fails, so the user gets one message at a time.
    if (!ReadBound(*m_pMinimumE, tr("Invalid minimum value"), minimum) ||
        !ReadBound(*m_pMaximumE, tr("Invalid maximum value"), maximum))
        return;
    // Equal bounds are refused too: 5 to 5 would give cases that are all alike.
    if (minimum >= maximum) {
        Prompt::Critical(nullptr, tr("Invalid Range"), tr("Please enter a valid range"));
        return;
    }

    SPromptFiles request;
    request.mode = PromptFile_Directory;
    request.title = tr("Select Base Directory");
    // An empty answer means no directory was chosen; the dialog stays open with its entries.
    const QString baseDirectory = FileQuestion::AskOne(nullptr, request);
    if (baseDirectory.isEmpty())
        return;

    // A thousand cases take a while. The cursor, like the question, lets
    // the event loop run: look the simulation up only now.
    const CWaitCursor waitCursor;
    // The dialog holds an id and no pointer, so a simulation closed in the meantime is noticed
    // here and nothing is written.
    auto *simulation = dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
    if (!simulation)
        return;
    auto *module = dynamic_cast<CKelvoModule *>(FindModuleById(GetModuleRegistry(), simulation->GetModuleId()));
    if (!module)
        return;

    {
        // The inner block ends the guard's life before accept, so whoever reacts to the accepted
        // dialog finds the simulation restored.
        const CSweepKeptState kept(*simulation);
        WriteCases(*module, *simulation, baseDirectory, minimum, maximum);
    }
    accept();
}

void CSweepSimulationDialog::WriteCases(CKelvoModule &module, CKelvoSimulation &simulation,
                                        const QString &baseDirectory, double minimum, double maximum)
{
    // This is the open simulation's own solver, not a copy. The flags are set once before the
    // loop, so they hold for every case.
    CSolver &solver = simulation.GetSolver();
    const int index = m_pParameterCB->currentIndex();
    // Rule 1 stores true and 0 stores false, while 2 leaves the simulation's own setting in the
    // cases.
    if (index >= 0 && index < m_useISARules.size() && m_useISARules.at(index) != kSweepUseISAUnchanged)
        solver.SetBool(kSweepUseISAKey, m_useISARules.at(index) == 1, false);
    if (index >= 0 && index < m_entryRules.size() && m_entryRules.at(index) != kSweepEntryUnchanged)
        solver.SetInt64(kSweepEntryKey, m_entryRules.at(index), 0);
    const QString key = index >= 0 && index < m_keys.size() ? m_keys.at(index) : QString();
    const double storingDefault = index >= 0 && index < m_defaults.size() ? m_defaults.at(index) : kSweepUnsetDefault;

    // Each case runs beside its own file, never in the open simulation's
    // working directory: otherwise every case would prepare that one.
    simulation.SetWorkingDirectory(QString());

    const int count = m_pValuesE->value();
    for (int k = 0; k < count; ++k) {
        // Both ends are included: 0 to 10 with 5 values steps by 10 / 4 and gives 0, 2.5, 5, 7.5
        // and 10.
        const double value = k * (maximum - minimum) / (count - 1) + minimum;
        solver.SetDouble(key, value, storingDefault);
        // Directories are numbered from 1, so k = 0 writes into "case1".
        const QString caseDirectory = QStringLiteral("%1%2case%3").arg(baseDirectory, QDir::separator()).arg(k + 1);
        // The result is not looked at: after a case that failed the loop goes on with the next
        // one.
        WriteCase(module, simulation, caseDirectory);
    }
}

bool CSweepSimulationDialog::WriteCase(CKelvoModule &module, CKelvoSimulation &simulation,
                                       const QString &caseDirectory)
{
    // A directory that exists is reused, so a second sweep into the same base writes into the
    // earlier cases. mkdir makes a single level, hence the base directory itself must exist.
    if (!QFileInfo(caseDirectory).isDir() && !QDir().mkdir(caseDirectory)) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = tr("Create Directory");
        message.text = tr("Failed to create directory %1").arg(caseDirectory);
        Prompt::Message(nullptr, message);
        return false;
    }
    const QString file = QStringLiteral("%1%2simulation.vorna").arg(caseDirectory, QDir::separator());
    // The run directory is prepared only after the copy was saved; a failed save ends this case.
    if (!module.SaveSimulationCopy(file, simulation.GetSimulationId()))
        return false;
    return simulation.PrepareRunDirectoryAt(caseDirectory);
}

// Nothing needs undoing here, since the simulation is touched nowhere but in Create.
void CSweepSimulationDialog::on_m_pCancelB_2_clicked()
{
    reject();
}
