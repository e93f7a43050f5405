// The start of a Kelvo run: the solver is started in the prepared run
// directory with its argument list, never through a shell.

#include "modules/kelvo/kelvosimulation.h"

#include "core/prompt.h"
#include "core/services/process.h"
#include "frame/simulationmanager.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
const QString kRunSolverPath = QStringLiteral("Run.SolverPath");
const QString kRunWorkingDirectory = QStringLiteral("Run.WorkingDirectory");

QString KelvoRunText(const char *text)
{
    return QCoreApplication::translate("CKelvoSimulation", text);
}
} // namespace

void CKelvoSimulation::SetWorkingDirectory(const QString &directory)
{
    SetString(kRunWorkingDirectory, directory, QString());
}

QStringList CKelvoSimulation::GetRunArguments() const
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("input_file")};
    if (m_continueRun)
        arguments << QStringLiteral("-sim") << QStringLiteral("load") << QStringLiteral("./restart/");
    arguments << QStringLiteral("-parallel") << QString::number(GetBoardCount())
              << QString::number(GetCorePerBoardCount());
    return arguments;
}

bool CKelvoSimulation::StartRun()
{
    auto *process = dynamic_cast<CProcess *>(GetProcess());
    if (!process)
        return false;
    if (IsRunning())
        return true;
    if (GetFilePath().isEmpty())
        return false;
    // A Kelvo run is always local.
    process->SetServerId(-1);

    const QString solverPath = GetString(kRunSolverPath, QString());
    const QFileInfo solver(solverPath);
    if (solverPath.isEmpty() || !solver.exists())
        return false;
    if (!solver.isFile() || !solver.isExecutable()) {
        Prompt::Critical(this, KelvoRunText("Invalid Solver"), KelvoRunText("Please select the desired solver to run"));
        return false;
    }
    // Kept from when the solver line went through a shell; users know it.
    if (solverPath.contains(QLatin1Char(' '))) {
        Prompt::Critical(this, KelvoRunText("Invalid Path"),
                         KelvoRunText("The entered KELVO solver path should not contain any spaces"));
        return false;
    }
    if (!PrepareRunDirectory(true))
        return false;

    if (!m_continueRun)
        CSimulationManager::Instance()->ClearProcessOutput(GetSimulationId());
    // A start that fails at once is told through the process's error output.
    return process->Start(solverPath, GetRunArguments());
}
