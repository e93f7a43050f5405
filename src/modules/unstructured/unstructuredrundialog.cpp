/*
 * Fills a form with the run settings of one simulation, writes edits back as the user makes them,
 * and lets the run start once its settings pass a check. The simulation is held by id and looked
 * up again after a step that waits, because it may be removed meanwhile. Start goes through
 * CheckRun, then AskContinue, then stores whether to continue and accepts the dialog. For a remote
 * run both steps share one connection, and closing the dialog during a wait cancels that wait. The
 * handlers are wired by object name, so widget names and slot names must match.
 */
#include "modules/unstructured/unstructuredrundialog.h"

#include "core/filequestion.h"
#include "core/item.h"
#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "modules/unstructured/unstructuredsolversimulation.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/dialogs/remotebrowser.h"
#include "ui/dialogs/serverprocessdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/propertyeditor.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace
{
// The "Run." keys are read from and written to the simulation, the "Grid." keys to each block
// item. Several of them store a combo box index, so their meaning rests on the order of the
// entries in BuildForm.
const QString kParallelMethod = QStringLiteral("Run.ParallelMethod");
const QString kProcessCount = QStringLiteral("Run.ProcessCount");
const QString kThreadPerRank = QStringLiteral("Run.ThreadPerRank");
const QString kPerformanceBalance = QStringLiteral("Run.PerformanceBalance");
const QString kIsRemote = QStringLiteral("Run.IsRemoteServer");
// The two lists belong together by position: the count at index i is for the server at index i.
const QString kServerIds = QStringLiteral("Run.RemoteServerIdList");
const QString kServerCounts = QStringLiteral("Run.RemoteServerProcessCountList");
const QString kWorkingDirectory = QStringLiteral("Run.WorkingDirectory");
const QString kSolverPath = QStringLiteral("Run.SolverPath");
const QString kLocalGrid = QStringLiteral("Grid.AbsoluteFileName");
const QString kRemoteGrid = QStringLiteral("Grid.RemoteFileName");
const QString kBrowseIcon = QStringLiteral(":/Icons/Browse.png");
// The parallel method without a process count of its own.
constexpr int kMethodWithoutCount = 1;
// Index of "Remote" in the server box; it has to follow the order in which BuildForm adds the
// entries.
constexpr int kRemoteEntry = 1;

// The object name is what connectSlotsByName later matches, so a button made with another name
// loses its click handler without a build error.
QPushButton *MakeIconButton(const QString &name, const QString &icon)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(28, 28);
    button->setIcon(QIcon(icon));
    return button;
}

QLabel *MakeLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// "/data/run" becomes "/data/run/" and "/data/run/" stays as it is. An empty path becomes "/", so
// test for emptiness before calling this.
QString WithTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The sum of counts over the positions of the id list; a missing count is 0.
qint64 ListedProcessCount(const QVector<qint64> &ids, const QVector<qint64> &counts)
{
    qint64 total = 0;
    // The id list sets the length: ids {3, 7, 9} with counts {4, 8} give 4 + 8 + 0 = 12, and
    // counts beyond the last id are ignored.
    for (int i = 0; i < ids.size(); ++i)
        total += counts.value(i, 0);
    return total;
}
} // namespace

CUnstructuredRunDialog::CUnstructuredRunDialog(const QString &objectName, QWidget *parent) : QDialog(parent)
{
    // The form has to exist first, since connectSlotsByName connects only children that are
    // already there and named. It also means that signals sent while the form is built reach no
    // handler.
    BuildForm(objectName);
    QMetaObject::connectSlotsByName(this);
}

CUnstructuredRunDialog::~CUnstructuredRunDialog() = default;

QString CUnstructuredRunDialog::ContinueText()
{
    return tr("Continue Simulation");
}

QString CUnstructuredRunDialog::RestartText()
{
    return tr("Restart Simulation");
}

// Creates the widgets and places them in a three-column grid: label, field, button. Adding them to
// the layout makes the dialog their parent, which both deletes them and lets connectSlotsByName
// find them. Values come later, from SetSimulation.
void CUnstructuredRunDialog::BuildForm(const QString &objectName)
{
    setObjectName(objectName);
    setWindowTitle(tr("Start Run"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/media_play.png")));
    resize(752, 658);
    auto *grid = new QGridLayout(this);

    m_pParallelMethodT = MakeLabel(QStringLiteral("m_pParallelMethodT"), tr("Parallel Method"));
    m_pParallelMethodCB = new QComboBox;
    m_pParallelMethodCB->setObjectName(QStringLiteral("m_pParallelMethodCB"));
    // The index is what gets stored, and ApplyRowVisibility decides by it: 0 hides the thread row,
    // 1 hides the process count. An entry added here therefore takes on the behaviour of its
    // position.
    m_pParallelMethodCB->addItem(tr("MPI"));
    grid->addWidget(m_pParallelMethodT, 0, 0);
    grid->addWidget(m_pParallelMethodCB, 0, 1);

    m_pProcessCountT = MakeLabel(QStringLiteral("m_pProcessCountT"), tr("Process Count"));
    m_pProcessCountE = new QSpinBox;
    m_pProcessCountE->setObjectName(QStringLiteral("m_pProcessCountE"));
    // setValue clamps to this range, so the count of a local run read from the box is at least 1.
    m_pProcessCountE->setRange(1, 10000);
    grid->addWidget(m_pProcessCountT, 1, 0);
    grid->addWidget(m_pProcessCountE, 1, 1);

    m_pThreadT = MakeLabel(QStringLiteral("m_pThreadT"), tr("Threads Per Rank"));
    m_pThreadE = new QSpinBox;
    m_pThreadE->setObjectName(QStringLiteral("m_pThreadE"));
    m_pThreadE->setRange(1, 100000);
    grid->addWidget(m_pThreadT, 2, 0);
    grid->addWidget(m_pThreadE, 2, 1);

    m_pPerformanceBalanceT = MakeLabel(QStringLiteral("m_pPerformanceBalanceT"), tr("Performance Balance"));
    m_pPerformanceBalanceCB = new QComboBox;
    m_pPerformanceBalanceCB->setObjectName(QStringLiteral("m_pPerformanceBalanceCB"));
    // Stored by index, with 1 ("Balanced") as the default; reordering the entries would change the
    // meaning of saved simulations.
    m_pPerformanceBalanceCB->addItems({tr("Low memory & speed"), tr("Balanced"), tr("High memory & speed")});
    grid->addWidget(m_pPerformanceBalanceT, 3, 0);
    grid->addWidget(m_pPerformanceBalanceCB, 3, 1);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 4, 0, 1, 3);

    m_pServerT = MakeLabel(QStringLiteral("m_pServerT"), tr("Server"));
    m_pServerCB = new QComboBox;
    m_pServerCB->setObjectName(QStringLiteral("m_pServerCB"));
    // The order must agree with kRemoteEntry. SetRemoteEntryCount later replaces the text of the
    // second entry, so code should compare the index and not the text.
    m_pServerCB->addItems({tr("Local"), tr("Remote")});
    m_pServerB = MakeIconButton(QStringLiteral("m_pServerB"), QStringLiteral(":/Icons/computer.png"));
    grid->addWidget(m_pServerT, 5, 0);
    grid->addWidget(m_pServerCB, 5, 1);
    grid->addWidget(m_pServerB, 5, 2);

    m_pWorkingDirectoryT = MakeLabel(QStringLiteral("m_pWorkingDirectoryT"), tr("Working Directory"));
    m_pWorkingDirectoryE = new QLineEdit;
    m_pWorkingDirectoryE->setObjectName(QStringLiteral("m_pWorkingDirectoryE"));
    m_pWorkingDirectoryE->setPlaceholderText(tr("Not Set"));
    m_pWorkingDirectoryB = MakeIconButton(QStringLiteral("m_pWorkingDirectoryB"), kBrowseIcon);
    grid->addWidget(m_pWorkingDirectoryT, 6, 0);
    grid->addWidget(m_pWorkingDirectoryE, 6, 1);
    grid->addWidget(m_pWorkingDirectoryB, 6, 2);

    m_pSolverPathT = MakeLabel(QStringLiteral("m_pSolverPathT"), tr("Solver Path"));
    m_pSolverPathE = new QLineEdit;
    m_pSolverPathE->setObjectName(QStringLiteral("m_pSolverPathE"));
    m_pSolverPathE->setPlaceholderText(tr("Not Set"));
    m_pSolverPathB = MakeIconButton(QStringLiteral("m_pSolverPathB"), kBrowseIcon);
    grid->addWidget(m_pSolverPathT, 7, 0);
    grid->addWidget(m_pSolverPathE, 7, 1);
    grid->addWidget(m_pSolverPathB, 7, 2);

    m_pLocalRemoteGridTable = new QTableWidget(0, 2);
    m_pLocalRemoteGridTable->setObjectName(QStringLiteral("m_pLocalRemoteGridTable"));
    m_pLocalRemoteGridTable->setHorizontalHeaderLabels({tr("Local Grid Path"), tr("Remote Grid Path")});
    m_pLocalRemoteGridTable->horizontalHeader()->setDefaultSectionSize(150);
    m_pLocalRemoteGridTable->horizontalHeader()->setStretchLastSection(true);
    // Each cell holds its field over its button: the rows take the height
    // that needs, at any font size.
    m_pLocalRemoteGridTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->addWidget(m_pLocalRemoteGridTable, 8, 0, 1, 3);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pCancelB = new QPushButton(tr("Cancel"));
    m_pCancelB->setObjectName(QStringLiteral("m_pCancelB"));
    m_pStartB = new QPushButton(tr("Start"));
    m_pStartB->setObjectName(QStringLiteral("m_pStartB"));
    m_pStartB->setDefault(true);
    buttons->addWidget(m_pCancelB);
    buttons->addWidget(m_pStartB);
    grid->addLayout(buttons, 10, 0, 1, 3);

    // Each widget is chained to the one before it. All of them must already be in the dialog,
    // because setTabOrder works only within one window.
    QWidget *order[] = {m_pParallelMethodCB, m_pProcessCountE, m_pThreadE,          m_pPerformanceBalanceCB,
                        m_pServerCB,         m_pServerB,       m_pWorkingDirectoryE, m_pWorkingDirectoryB,
                        m_pSolverPathE,      m_pSolverPathB,   m_pLocalRemoteGridTable, m_pStartB,
                        m_pCancelB};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Looks the simulation up by id on each call instead of keeping a pointer. Null means that it is
// gone, that AcceptsSimulation declines it, or that it is of another class, so callers test the
// result, and test again after anything that runs an event loop.
CUnstructuredSolverSimulation *CUnstructuredRunDialog::Simulation() const
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    return AcceptsSimulation(simulation) ? dynamic_cast<CUnstructuredSolverSimulation *>(simulation) : nullptr;
}

// Scope guard naming the connection that done() should cancel. It remembers the previous one, so a
// wait begun inside another hands back to the outer wait when it ends. A null connection is
// allowed and means that there is nothing to cancel. Declare the guard after the owner of the
// connection, so that it is undone before the connection is deleted.
CUnstructuredRunDialog::CWaitingOn::CWaitingOn(CUnstructuredRunDialog &dialog, IRemoteConnection *connection)
    : m_dialog(dialog), m_previous(dialog.m_waitingOn)
{
    m_dialog.m_waitingOn = connection;
}

CUnstructuredRunDialog::CWaitingOn::~CWaitingOn()
{
    m_dialog.m_waitingOn = m_previous;
}

// accept() and reject() both end up here, so closing the dialog by either way breaks off a remote
// wait in progress. The accept() at the end of a remote start also passes through while its guard
// is alive, so CancelWait is then called after the checks have finished.
void CUnstructuredRunDialog::done(int result)
{
    if (m_waitingOn)
        m_waitingOn->CancelWait();
    QDialog::done(result);
}

void CUnstructuredRunDialog::Critical(const QString &title, const QString &text)
{
    // A look-up that the user broke off returns like a failed one; without this test, closing the
    // dialog would bring up a message about a missing folder or file.
    if (m_waitingOn && m_waitingOn->WasCancelled())
        return;
    Prompt::Critical(Simulation(), title, text);
}

// Binds the dialog to a simulation and shows its settings. An id that does not lead to an accepted
// simulation resets the id to -1 and rejects the dialog, so later handlers find no simulation and
// do nothing.
void CUnstructuredRunDialog::SetSimulation(qint64 simulationId)
{
    m_simulationId = simulationId;
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (!simulation) {
        m_simulationId = -1;
        reject();
        return;
    }
    // Setting the widgets fires their change handlers. The flag keeps those from writing values
    // back while the form is half filled.
    m_filling = true;
    m_pParallelMethodCB->setCurrentIndex(int(simulation->GetInt64(kParallelMethod, 0)));
    m_pProcessCountE->setValue(int(simulation->GetInt64(kProcessCount, 1)));
    m_pThreadE->setValue(int(simulation->GetInt64(kThreadPerRank, 1)));
    m_pPerformanceBalanceCB->setCurrentIndex(int(simulation->GetInt64(kPerformanceBalance, 1)));
    const bool remote = simulation->GetBool(kIsRemote, false);
    m_pServerCB->setCurrentIndex(remote ? kRemoteEntry : 0);
    SetRemoteEntryCount(simulation->GetRemoteProcessCount());
    m_pWorkingDirectoryE->setText(simulation->GetString(kWorkingDirectory, QString()));
    m_pSolverPathE->setText(simulation->GetString(kSolverPath, QString()));
    m_filling = false;
    // Called explicitly because currentIndexChanged is not sent when an index stays the same, and
    // because the handlers that ran during filling saw only part of the new values.
    ApplyRowVisibility();
    simulation->SetBool(kIsRemote, remote, false);
    FillGridTable(*simulation);
}

// Derives what is shown from the two combo boxes alone, so it can be called at any time. Local
// with method 0 shows the process count and hides the threads; local with method 1 does the
// reverse. Remote hides the process count for either method, as the counts then come from the
// server list, and shows the grid table.
void CUnstructuredRunDialog::ApplyRowVisibility()
{
    const int method = m_pParallelMethodCB->currentIndex();
    const bool remote = m_pServerCB->currentIndex() == kRemoteEntry;
    const bool countShown = method != kMethodWithoutCount && !remote;
    m_pProcessCountT->setVisible(countShown);
    m_pProcessCountE->setVisible(countShown);
    m_pThreadT->setVisible(method != 0);
    m_pThreadE->setVisible(method != 0);
    m_pServerB->setEnabled(remote);
    m_pLocalRemoteGridTable->setVisible(remote);
}

void CUnstructuredRunDialog::SetRemoteEntryCount(qint64 processes)
{
    m_pServerCB->setItemText(kRemoteEntry, tr("Remote (%1 processes)").arg(processes));
}

// Rebuilds the table with one row per block, local path in column 0 and remote path in column 1.
// Row r stands for block r of GetItemsOfKind, and the click handler relies on that same order.
void CUnstructuredRunDialog::FillGridTable(const CUnstructuredSolverSimulation &simulation)
{
    const QList<CItem *> blocks = simulation.GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind);
    m_pLocalRemoteGridTable->setRowCount(blocks.size());
    for (int row = 0; row < blocks.size(); ++row) {
        const CItem *block = blocks.at(row);
        auto *local = new CCustomDataWidget;
        // The cell carries (row, column) in x and y, the reverse of the usual reading of a point.
        // SlotCustomPushButtonClicked takes it apart the same way.
        local->SetCell(QPoint(row, 0));
        local->AddLineEditWithButton(block->GetString(kLocalGrid, QString()), QString(), true,
                                     QIcon(QStringLiteral(":/Icons/upload.png")), tr("Upload to working directory"));
        auto *remote = new CCustomDataWidget;
        remote->SetCell(QPoint(row, 1));
        remote->AddLineEditWithButton(block->GetString(kRemoteGrid, QString()), QString(), false, QIcon(kBrowseIcon),
                                      tr("Browse grid file"));
        for (CCustomDataWidget *cell : {local, remote})
            connect(cell, &CCustomDataWidget::SignalPushButton_clicked, this,
                    &CUnstructuredRunDialog::SlotCustomPushButtonClicked);
        // The table takes ownership of the cell widget and deletes the one it replaces, so filling
        // the table again does not pile up widgets.
        m_pLocalRemoteGridTable->setCellWidget(row, 0, local);
        m_pLocalRemoteGridTable->setCellWidget(row, 1, remote);
    }
    m_pLocalRemoteGridTable->resizeColumnsToContents();
}

// Null when the row or column has no cell widget, for instance after the table was refilled with
// fewer blocks; callers test for it.
QLineEdit *CUnstructuredRunDialog::GridCellEdit(int row, int column) const
{
    QWidget *cell = m_pLocalRemoteGridTable->cellWidget(row, column);
    return cell ? cell->findChild<QLineEdit *>() : nullptr;
}

// ------------------------------------------------------------ change handlers

void CUnstructuredRunDialog::on_m_pParallelMethodCB_currentIndexChanged(int index)
{
    // Runs before the m_filling test, since the rows have to follow the box no matter who changed
    // it; only the storing is held back.
    ApplyRowVisibility();
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (simulation && !m_filling)
        simulation->SetInt64(kParallelMethod, index, 0);
}

void CUnstructuredRunDialog::on_m_pProcessCountE_valueChanged(int value)
{
    // The last argument of the setter repeats the default with which SetSimulation reads the key,
    // here 1. Change the two together.
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (simulation && !m_filling)
        simulation->SetInt64(kProcessCount, value, 1);
}

void CUnstructuredRunDialog::on_m_pThreadE_valueChanged(int value)
{
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (simulation && !m_filling)
        simulation->SetInt64(kThreadPerRank, value, 1);
}

void CUnstructuredRunDialog::on_m_pPerformanceBalanceCB_currentIndexChanged(int index)
{
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (simulation && !m_filling)
        simulation->SetInt64(kPerformanceBalance, index, 1);
}

void CUnstructuredRunDialog::on_m_pServerCB_currentIndexChanged(int index)
{
    ApplyRowVisibility();
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (simulation && !m_filling)
        simulation->SetBool(kIsRemote, index == kRemoteEntry, false);
}

// Needs no m_filling test: editingFinished comes from the user leaving the field or pressing
// Enter, not from setText.
void CUnstructuredRunDialog::on_m_pWorkingDirectoryE_editingFinished()
{
    if (CUnstructuredSolverSimulation *simulation = Simulation())
        simulation->SetString(kWorkingDirectory, m_pWorkingDirectoryE->text(), QString());
}

void CUnstructuredRunDialog::on_m_pSolverPathE_editingFinished()
{
    if (CUnstructuredSolverSimulation *simulation = Simulation())
        simulation->SetString(kSolverPath, m_pSolverPathE->text(), QString());
}

void CUnstructuredRunDialog::on_m_pCancelB_clicked()
{
    reject();
}

// ------------------------------------------------------------ buttons

void CUnstructuredRunDialog::on_m_pServerB_clicked()
{
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (!simulation)
        return;
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kServerProcessDialogName), this);
    // The dialog is created by name and used through its interface. If none is made, or it lacks
    // the interface, the cast gives null and the click has no effect.
    auto *servers = dynamic_cast<IServerProcessDialog *>(dialog.get());
    if (!servers)
        return;
    dialog->setWindowTitle(tr("Remote Servers"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/Icons/computer.png")));
    servers->SetData(simulation->GetInt64List(kServerIds, {}), simulation->GetInt64List(kServerCounts, {}));
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    // The dialog waited: the simulation may be gone.
    simulation = Simulation();
    if (!simulation)
        return;
    // The interface pointer is still valid here because the dialog it belongs to lives until the
    // end of this function.
    const QVector<qint64> ids = servers->GetServerIds();
    const QVector<qint64> counts = servers->GetProcessCounts();
    simulation->SetInt64List(kServerIds, ids, {});
    simulation->SetInt64List(kServerCounts, counts, {});
    qint64 total = 0;
    // Counts {4, 8} change the entry to "Remote (12 processes)".
    for (qint64 count : counts)
        total += count;
    SetRemoteEntryCount(total);
}

void CUnstructuredRunDialog::on_m_pWorkingDirectoryB_clicked()
{
    ChoosePath(true, tr("Select Working Directory"));
}

// Only the caption is the caller's; the choice is made and stored as in ChoosePath, for a file
// rather than a folder.
void CUnstructuredRunDialog::ChooseSolverPath(const QString &title)
{
    ChoosePath(false, title);
}

// Lets the user pick the working directory or the solver file, on the first remote server when
// "Remote" is selected and on this machine otherwise. The current text of the field serves as the
// starting point.
void CUnstructuredRunDialog::ChoosePath(bool directory, const QString &caption)
{
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (!simulation)
        return;
    QLineEdit *edit = directory ? m_pWorkingDirectoryE : m_pSolverPathE;
    QString chosen;
    if (m_pServerCB->currentIndex() == kRemoteEntry) {
        const qint64 serverId = simulation->GetFirstRemoteServerId();
        if (serverId == -1) {
            Critical(tr("Remote Server"), tr("Please first select the remote server(s)"));
            return;
        }
        chosen = directory ? CRemoteBrowser::GetExistingDirectory(serverId, this, caption, edit->text())
                           : CRemoteBrowser::GetOpenFileName(serverId, this, caption, edit->text(), QString());
    } else {
        SPromptFiles request;
        request.mode = directory ? PromptFile_Directory : PromptFile_Open;
        request.title = caption;
        request.directory = edit->text();
        chosen = FileQuestion::AskOne(simulation, request);
    }
    // The browser or file question waited, so the simulation is looked up again. An empty answer
    // leaves both the field and the stored path as they were.
    simulation = Simulation();
    if (chosen.isEmpty() || !simulation)
        return;
    edit->setText(chosen);
    // setText does not send editingFinished, so the path has to be stored here as well.
    simulation->SetString(directory ? kWorkingDirectory : kSolverPath, chosen, QString());
}

// Serves the buttons of both grid columns: column 0 uploads the local grid, column 1 browses for a
// remote one. Both need a server, hence the check before the column is looked at.
void CUnstructuredRunDialog::SlotCustomPushButtonClicked(QPoint cell, qlonglong index)
{
    Q_UNUSED(index)
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const qint64 serverId = simulation->GetFirstRemoteServerId();
    if (serverId == -1) {
        Critical(tr("Remote Server"), tr("Please first select the remote server(s)"));
        return;
    }
    const QList<CItem *> blocks = simulation->GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind);
    const int row = cell.x();
    // The block list is read afresh and may be shorter than the table, so a row without a block is
    // ignored.
    if (row < 0 || row >= blocks.size())
        return;
    if (cell.y() == 0)
        UploadGrid(*blocks.at(row), row, serverId);
    else if (cell.y() == 1)
        BrowseRemoteGrid(*blocks.at(row), row, serverId);
}

// Copies the block's local grid to a "grids" folder below the working directory and makes the copy
// the block's remote grid. With "/data/run" and a local "/home/cfd/wing.cgns" the target is
// "/data/run/grids/wing.cgns". The new path is stored only after the upload reports success, so a
// failure leaves the former one in place.
void CUnstructuredRunDialog::UploadGrid(CItem &block, int row, qint64 serverId)
{
    QString directory = m_pWorkingDirectoryE->text().trimmed();
    if (directory.isEmpty()) {
        Critical(tr("Working Directory"), tr("Please set the simulation working directory"));
        return;
    }
    directory = WithTrailingSlash(directory);
    // Kept so that the block can be found again after the transfer, when the reference may no
    // longer be valid.
    const qint64 itemId = block.GetItemId();
    std::unique_ptr<IRemoteConnection> connection = RemoteConnections::Create();
    // From here on, closing the dialog cancels the connection's wait, and Critical stays silent
    // about the resulting failures.
    const CWaitingOn waiting(*this, connection.get());
    if (!connection || !connection->Connect(serverId))
        return;
    if (!connection->IsDirectory(directory)) {
        Critical(tr("Working Directory"), tr("Failed to locate working directory %1").arg(directory));
        return;
    }
    const QString grids = QStringLiteral("%1grids").arg(directory);
    // A grids directory left by an earlier upload is used as it is.
    if (!connection->IsDirectory(grids) && !connection->CreateDirectory(grids, false)) {
        Critical(tr("Grids Directory"), tr("Failed to grids directory in %1").arg(directory));
        return;
    }
    const QString local = block.GetString(kLocalGrid, QString());
    const QString remote = QStringLiteral("%1/%2").arg(grids, QFileInfo(local).fileName());
    // Only a return value of 1 counts as success.
    if (connection->UploadFile(local, remote, true) != 1) {
        Critical(tr("Upload Failed"), tr("Failed to upload grid file"));
        return;
    }
    // The upload waited: look the block up again.
    CUnstructuredSolverSimulation *current = Simulation();
    CItem *item = current ? current->GetItem(itemId, -1) : nullptr;
    if (!item)
        return;
    if (QLineEdit *edit = GridCellEdit(row, 1))
        edit->setText(remote);
    item->SetString(kRemoteGrid, remote, QString());
}

// Stores a file picked on the server as the block's remote grid, without copying anything. The
// block is found again by id after the browser closes; a cancelled choice or a removed block
// changes nothing.
void CUnstructuredRunDialog::BrowseRemoteGrid(CItem &block, int row, qint64 serverId)
{
    const qint64 itemId = block.GetItemId();
    QLineEdit *edit = GridCellEdit(row, 1);
    const QString chosen = CRemoteBrowser::GetOpenFileName(serverId, this, tr("Select remote file location"),
                                                           edit ? edit->text() : QString(), QString());
    CUnstructuredSolverSimulation *current = Simulation();
    CItem *item = current ? current->GetItem(itemId, -1) : nullptr;
    if (chosen.isEmpty() || !item)
        return;
    item->SetString(kRemoteGrid, chosen, QString());
    if (edit)
        edit->setText(chosen);
}

// ------------------------------------------------------------ start

void CUnstructuredRunDialog::on_m_pStartB_clicked()
{
    CUnstructuredSolverSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // Besides doing the remote work, the pointer tells CheckRun and AskContinue which kind of run
    // this is: null means local. A remote run without a connection therefore has to stop here, or
    // it would be checked against the local disk.
    std::unique_ptr<IRemoteConnection> connection;
    if (simulation->GetBool(kIsRemote, false)) {
        connection = RemoteConnections::Create();
        if (!connection)
            return;
    }
    const CWaitingOn waiting(*this, connection.get());
    QString directory;
    if (!CheckRun(*simulation, connection.get(), &directory))
        return;
    // Asked only after the check has passed, as it needs the verified directory and, for a remote
    // run, the open connection.
    const int answer = AskContinue(*simulation, connection.get(), directory);
    // The menu waited: the simulation may be gone.
    simulation = Simulation();
    if (answer < 0 || !simulation)
        return;
    simulation->SetContinueRun(answer == 1);
    accept();
}

// Tests the settings in turn, servers, process count, connection, working directory, solver and
// remote grids, and stops at the first failure with one message. What needs no network comes
// first, and Connect must precede the file queries that use it. The directory is handed out only
// on success, for a remote run with its trailing slash.
bool CUnstructuredRunDialog::CheckRun(CUnstructuredSolverSimulation &simulation, IRemoteConnection *connection, QString *directory)
{
    const bool remote = connection != nullptr;
    const QVector<qint64> ids = simulation.GetInt64List(kServerIds, {});
    const QVector<qint64> counts = simulation.GetInt64List(kServerCounts, {});
    if (remote && ids.isEmpty()) {
        Critical(tr("Invalid Servers"), tr("Please set the remote server(s)"));
        return false;
    }
    // A local run takes the number in the box, which cannot be 0. A remote run adds up its server
    // list, so ids {3} without a count give 0 and are refused.
    const qint64 total = remote ? ListedProcessCount(ids, counts) : m_pProcessCountE->value();
    if (total == 0) {
        Critical(tr("Invalid Process"), tr("Please set a valid process count"));
        return false;
    }
    if (remote && !connection->Connect(simulation.GetFirstRemoteServerId())) {
        Critical(tr("Connection"), tr("Failed to connect to remote server"));
        return false;
    }

    QString dir = m_pWorkingDirectoryE->text();
    if (remote)
        dir = WithTrailingSlash(dir);
    const bool dirFound = remote ? connection->IsDirectory(dir) : !dir.isEmpty() && QFileInfo::exists(dir);
    if (dir.isEmpty() || !dirFound) {
        Critical(tr("Working Directory"), tr("Please set a valid working directory"));
        return false;
    }
    const QString solver = m_pSolverPathE->text();
    const bool solverFound = !solver.isEmpty() && (remote ? connection->IsFile(solver) : QFileInfo::exists(solver));
    if (!solverFound) {
        Critical(tr("Solver Path"), tr("Please set a valid solver path"));
        return false;
    }
    if (remote) {
        // Grids are looked for only on the server; a local run gets no grid check here. The first
        // block whose file is not found ends the check and is named in the message.
        for (const CItem *block : simulation.GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind)) {
            const QString grid = block->GetString(kRemoteGrid, QString());
            if (!connection->IsFile(grid)) {
                Critical(tr("Invalid Grid"), tr("Failed to locate remote grid file '%1'").arg(grid));
                return false;
            }
        }
    }
    *directory = dir;
    return true;
}

// Returns 1 to continue, 0 to start anew and -1 not to start at all. The user is asked only when
// the "save" folder holds an entry that begins with the name of the first block; without blocks or
// without such an entry the answer is 0.
int CUnstructuredRunDialog::AskContinue(CUnstructuredSolverSimulation &simulation, IRemoteConnection *connection,
                                 const QString &directory)
{
    const QList<CItem *> blocks = simulation.GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind);
    if (blocks.isEmpty())
        return 0;
    const QString save = QStringLiteral("%1/save").arg(directory);
    QStringList entries;
    if (connection) {
        // A missing "save" folder is normal for a first run: the entries stay empty and the run
        // starts anew without a question.
        if (connection->GetPathInfo(save).GetBool(RemoteResult::IsDirectory(), false)) {
            const CDataPack listing = connection->ListDirectory(save);
            entries = listing.GetStringList(RemoteResult::DirectoryList(), QStringList()) +
                      listing.GetStringList(RemoteResult::FileList(), QStringList());
        }
        // A cancelled look-up decides nothing: the run does not start.
        if (connection->WasCancelled())
            return -1;
    } else if (QFileInfo(save).isDir()) {
        entries = QDir(save).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    const QString name = blocks.first()->GetNamePart(0);
    bool matched = false;
    // Compared as a prefix and with case: for a block named "Wing" the entry "Wing_200" brings up
    // the menu, "wing_200" does not.
    for (const QString &entry : qAsConst(entries))
        matched = matched || entry.startsWith(name, Qt::CaseSensitive);
    if (!matched)
        return 0;

    QMenu menu;
    QAction *continueRun = menu.addAction(ContinueText());
    QAction *restart = menu.addAction(RestartText());
    QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    if (chosen == continueRun)
        return 1;
    // Closing the menu without a choice matches neither action and gives -1, so the dialog stays
    // open and the run does not start.
    return chosen == restart ? 0 : -1;
}
