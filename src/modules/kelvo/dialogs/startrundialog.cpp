/*
 * Edits the run settings of one Kelvo simulation and stores them when the user presses Start.
 * SetSimulation keeps the simulation's id and fills the fields from it. Start checks the solver
 * and the working directory, asks through AskContinue whether to continue from restart files, and
 * then writes the fields to the simulation and accepts; launching the solver is not done here. The
 * simulation is looked up again by id in each slot that needs it, because it may disappear while a
 * prompt or menu is open.
 */
#include "modules/kelvo/dialogs/startrundialog.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/runner/dialogrunner.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace
{
// Keys of the simulation's stored strings. The solver path is both read and written under its key
// here, whereas the directory is read by key but written through SetWorkingDirectory.
const QString kStartRunSolverPath = QStringLiteral("Run.SolverPath");
const QString kStartRunDirectory = QStringLiteral("Run.WorkingDirectory");
const QString kStartRunBrowseIcon = QStringLiteral(":/Icons/Browse.png");
// The parallel method that crops zones by a maximum size.
constexpr int kCropBySize = 1;
// The maxima serve both as spin box ranges and as limits in SetSimulation, so the two stay in
// step. The larger one still fits the int a QSpinBox works with.
constexpr int kMaximumCount = 1000;
constexpr int kMaximumCropPoints = 1000000000;

QLabel *MakeStartRunLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QPushButton *MakeStartRunBrowseButton(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setIcon(QIcon(kStartRunBrowseIcon));
    button->setFlat(true);
    button->setFixedSize(22, 22);
    return button;
}

QSpinBox *MakeStartRunSpinBox(const QString &name, int minimum, int maximum)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

// Clamps in 64 bits and narrows afterwards. A stored 5000000000 with a maximum of 1000000000
// becomes 1000000000; narrowing first would give an unrelated number that could pass as valid.
int ClampedCount(qint64 value, int minimum, int maximum)
{
    return int(qBound<qint64>(minimum, value, maximum));
}
} // namespace

CStartRunDialog::CStartRunDialog(QWidget *parent) : QDialog(parent)
{
    // The slots are connected after the form is built, so the index change caused by filling the
    // method combo does not reach the crop method slot. The crop rows therefore stay visible until
    // SetSimulation or the user picks a method.
    BuildForm();
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

QString CStartRunDialog::ContinueText()
{
    return tr("Continue Simulation");
}

QString CStartRunDialog::RestartText()
{
    return tr("Restart Simulation");
}

void CStartRunDialog::BuildForm()
{
    setObjectName(QLatin1String(kKelvoStartRunDialogName));
    setWindowTitle(tr("Start Run"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/media_play.png")));
    resize(467, 348);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    m_pSolverPathT = MakeStartRunLabel(QStringLiteral("m_pSolverPathT"), tr("Solver Path"));
    m_pSolverPathE = new QLineEdit;
    m_pSolverPathE->setObjectName(QStringLiteral("m_pSolverPathE"));
    m_pSolverPathB = MakeStartRunBrowseButton(QStringLiteral("m_pSolverPathB"));
    grid->addWidget(m_pSolverPathT, 0, 0);
    grid->addWidget(m_pSolverPathE, 0, 1);
    grid->addWidget(m_pSolverPathB, 0, 2);

    m_pWorkingDirectoryT = MakeStartRunLabel(QStringLiteral("m_pWorkingDirectoryT"), tr("Working Directory"));
    m_pWorkingDirectoryE = new QLineEdit;
    m_pWorkingDirectoryE->setObjectName(QStringLiteral("m_pWorkingDirectoryE"));
    m_pWorkingDirectoryE->setPlaceholderText(tr("Simulation file directory"));
    m_pWorkingDirectoryB = MakeStartRunBrowseButton(QStringLiteral("m_pWorkingDirectoryB"));
    grid->addWidget(m_pWorkingDirectoryT, 1, 0);
    grid->addWidget(m_pWorkingDirectoryE, 1, 1);
    grid->addWidget(m_pWorkingDirectoryB, 1, 2);

    m_pBoardCountT = MakeStartRunLabel(QStringLiteral("m_pBoardCountT"), tr("Boards Count"));
    m_pBoardCountE = MakeStartRunSpinBox(QStringLiteral("m_pBoardCountE"), 1, kMaximumCount);
    grid->addWidget(m_pBoardCountT, 2, 0);
    grid->addWidget(m_pBoardCountE, 2, 1);

    m_pCoresPerBoardT = MakeStartRunLabel(QStringLiteral("m_pCoresPerBoardT"), tr("Cores Per Board"));
    m_pCoresPerBoardE = MakeStartRunSpinBox(QStringLiteral("m_pCoresPerBoardE"), 1, kMaximumCount);
    grid->addWidget(m_pCoresPerBoardT, 3, 0);
    grid->addWidget(m_pCoresPerBoardE, 3, 1);

    m_pCropMethodT = MakeStartRunLabel(QStringLiteral("m_pCropMethodT"), tr("Parallel Method"));
    m_pCropMethodCB = new QComboBox;
    m_pCropMethodCB->setObjectName(QStringLiteral("m_pCropMethodCB"));
    // The position in this list is the stored crop method: 0 None, 1 By Size, 2 By Boards.
    // kCropBySize must keep matching the place of "By Size".
    m_pCropMethodCB->addItems({tr("None"), tr("By Size"), tr("By Boards")});
    grid->addWidget(m_pCropMethodT, 4, 0);
    grid->addWidget(m_pCropMethodCB, 4, 1);

    m_pCropSizeT = MakeStartRunLabel(QStringLiteral("m_pCropSizeT"), tr("Maximum Points\nPer Zone"));
    m_pCropSizeE = MakeStartRunSpinBox(QStringLiteral("m_pCropSizeE"), 0, kMaximumCropPoints);
    // A spin box shows its special text in place of its minimum, so the stored value 0 appears as
    // "Unlimited".
    m_pCropSizeE->setSpecialValueText(tr("Unlimited"));
    grid->addWidget(m_pCropSizeT, 5, 0);
    grid->addWidget(m_pCropSizeE, 5, 1);

    m_pSimPointsT = MakeStartRunLabel(QStringLiteral("m_pSimPointsT"), tr("# Simulations' Points:"));
    m_pSimPointsE = new QLineEdit;
    m_pSimPointsE->setObjectName(QStringLiteral("m_pSimPointsE"));
    m_pSimPointsE->setReadOnly(true);
    m_pSimPointsE->setPlaceholderText(tr("Not Calculated"));
    grid->addWidget(m_pSimPointsT, 6, 0);
    grid->addWidget(m_pSimPointsE, 6, 1);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pCancelB = new QPushButton(tr("Cancel"));
    m_pCancelB->setObjectName(QStringLiteral("m_pCancelB"));
    m_pStartB = new QPushButton(tr("Start"));
    m_pStartB->setObjectName(QStringLiteral("m_pStartB"));
    buttons->addWidget(m_pCancelB, 0, 1);
    buttons->addWidget(m_pStartB, 0, 2);
    grid->addLayout(buttons, 8, 0, 1, 3);

    // Keyboard order, linked pair by pair in the loop. Start comes before Cancel although Cancel
    // stands to its left. setTabOrder needs both widgets in the same window, so this has to follow
    // the layout calls that make them children of the dialog.
    QWidget *const order[] = {m_pSolverPathE,   m_pSolverPathB,  m_pWorkingDirectoryE, m_pWorkingDirectoryB,
                              m_pBoardCountE,   m_pCoresPerBoardE, m_pCropMethodCB,    m_pCropSizeE,
                              m_pSimPointsE,    m_pStartB,       m_pCancelB};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Gives null when the id belongs to no simulation or to one of another kind, since dynamic_cast
// yields null in both cases. Do not keep the pointer across a prompt or menu; call this again
// afterwards.
CKelvoSimulation *CStartRunDialog::Simulation() const
{
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
}

// Fills the fields from the simulation, so it has to be called before the user can press Start. If
// the id leads to no Kelvo simulation, the id is reset to -1, the dialog is rejected and the
// fields are left alone.
void CStartRunDialog::SetSimulation(qint64 simulationId)
{
    m_simulationId = simulationId;
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation) {
        m_simulationId = -1;
        reject();
        return;
    }
    m_pSolverPathE->setText(simulation->GetString(kStartRunSolverPath, QString()));
    m_pBoardCountE->setValue(ClampedCount(simulation->GetBoardCount(), 1, kMaximumCount));
    m_pCoresPerBoardE->setValue(ClampedCount(simulation->GetCorePerBoardCount(), 1, kMaximumCount));
    m_pWorkingDirectoryE->setText(simulation->GetString(kStartRunDirectory, QString()));
    const qint64 method = simulation->GetCropMethod();
    m_pCropMethodCB->setCurrentIndex(int(method));
    m_pCropSizeE->setValue(ClampedCount(simulation->GetCropMaximumPoints(), 0, kMaximumCropPoints));
    // setCurrentIndex emits its signal on a change of index. The combo starts at 0, so a stored
    // method 0 would not trigger the slot and the crop rows would stay visible without this direct
    // call. A method of -1 clears the selection and leaves the rows as they are.
    if (method != -1)
        ShowCropSizeRows(int(method));
    m_pSimPointsE->setText(QString::number(simulation->GetTotalPointCount()));
}

void CStartRunDialog::ShowCropSizeRows(int method)
{
    const bool bySize = method == kCropBySize;
    // The casts give the list one element type; a braced list of label, spin box and line edit
    // pointers would not compile in a range-based for.
    for (QWidget *widget : {static_cast<QWidget *>(m_pCropSizeT), static_cast<QWidget *>(m_pCropSizeE),
                            static_cast<QWidget *>(m_pSimPointsT), static_cast<QWidget *>(m_pSimPointsE)})
        widget->setVisible(bySize);
}

// An index of -1 means the combo has no selection; the rows then keep their present visibility.
void CStartRunDialog::on_m_pCropMethodCB_currentIndexChanged(int index)
{
    if (index != -1)
        ShowCropSizeRows(index);
}

void CStartRunDialog::on_m_pSolverPathB_clicked()
{
    const CKelvoSimulation *simulation = Simulation();
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Select solver path");
    request.filter = tr("All Files (*)");
    // The choice changes the text field alone; the simulation receives it when Start succeeds.
    const QString chosen = FileQuestion::AskOne(simulation, request);
    if (!chosen.isEmpty())
        m_pSolverPathE->setText(chosen);
}

void CStartRunDialog::on_m_pWorkingDirectoryB_clicked()
{
    const CKelvoSimulation *simulation = Simulation();
    SPromptFiles request;
    request.mode = PromptFile_Directory;
    request.title = tr("Select working directory");
    request.directory = m_pWorkingDirectoryE->text();
    const QString chosen = FileQuestion::AskOne(simulation, request);
    if (!chosen.isEmpty())
        m_pWorkingDirectoryE->setText(chosen);
}

void CStartRunDialog::on_m_pCancelB_clicked()
{
    reject();
}

// Checks come first, then the question, then the bulk of the writes. A bad solver, an empty run
// directory or a dismissed menu returns without closing, so the user can correct the entry and
// press Start again. A simulation that has gone rejects the dialog.
void CStartRunDialog::on_m_pStartB_clicked()
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation) {
        reject();
        return;
    }
    const QFileInfo solver(m_pSolverPathE->text());
    // isFile is needed beside isExecutable because a directory can carry the execute permission
    // too.
    if (m_pSolverPathE->text().isEmpty() || !solver.isFile() || !solver.isExecutable()) {
        Prompt::Critical(simulation, tr("Invalid Solver"), tr("Please select the desired solver to run"));
        return;
    }

    // The run directory is worked out by the simulation from its stored setting, so the typed text
    // has to be set before it can be judged. The old value is kept to put back if the result is
    // empty.
    const QString previousDirectory = simulation->GetString(kStartRunDirectory, QString());
    simulation->SetWorkingDirectory(m_pWorkingDirectoryE->text());
    const QString runDirectory = simulation->GetWorkingDirectory();
    if (runDirectory.isEmpty()) {
        simulation->SetWorkingDirectory(previousDirectory);
        Prompt::Critical(simulation, tr("Invalid Directory"), tr("Please set the working directory"));
        return;
    }

    const int answer = AskContinue(runDirectory);
    // The menu waited: the simulation may be gone.
    simulation = Simulation();
    if (!simulation) {
        reject();
        return;
    }
    // A negative answer means the menu was dismissed. Past this point the answer is 0 or 1.
    if (answer < 0)
        return;

    simulation->SetCropMethod(m_pCropMethodCB->currentIndex());
    // The size limit is written for By Size alone, so another method leaves the stored limit
    // untouched and it is there again when the user returns to By Size.
    if (m_pCropMethodCB->currentIndex() == kCropBySize)
        simulation->SetCropMaximumPoints(m_pCropSizeE->value());
    simulation->SetString(kStartRunSolverPath, m_pSolverPathE->text(), QString());
    simulation->SetWorkingDirectory(m_pWorkingDirectoryE->text());
    simulation->SetBoardCount(m_pBoardCountE->value());
    simulation->SetCorePerBoardCount(m_pCoresPerBoardE->value());
    simulation->SetContinueRun(answer == 1);
    accept();
}

// Returns 1 to continue, 0 to start afresh and -1 when the user dismissed the menu. Without
// restart data there is nothing to choose, so the answer is 0 and no menu appears. For the run
// directory /runs/a the place searched is /runs/a/restart.
int CStartRunDialog::AskContinue(const QString &runDirectory)
{
    const QDir restart(QDir(runDirectory).absolutePath() + QDir::separator() + QStringLiteral("restart"));
    // exists() is false for a missing directory and also for a plain file of that name. The filter
    // matches by name and takes in folders and hidden entries, so one entry ending in .load is
    // enough to bring up the menu.
    if (!restart.exists() ||
        restart.entryList({QStringLiteral("*.load")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty())
        return 0;
    // The menu owns both actions and lives until the function returns, so the pointers compared
    // below are still valid.
    QMenu menu;
    QAction *continueRun = menu.addAction(ContinueText());
    QAction *restartRun = menu.addAction(RestartText());
    QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    if (chosen == continueRun)
        return 1;
    // Whatever is neither of the two actions, such as the null of a closed menu, becomes -1, so
    // dismissing the menu is not mistaken for a restart.
    return chosen == restartRun ? 0 : -1;
}
