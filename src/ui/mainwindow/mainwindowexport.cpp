/*
 * Exports the active pane's display settings as a JSON file at a path the user picks. The slot
 * offers a time-stamped name, completes the suffix of the answer, and looks the simulation and the
 * pane up again by the ids it took before the question. The document joins the simulation's
 * display data, the custom settings derived from it and the pane's view.
 */
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/displaystatenames.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

QString SuggestedDisplayStateName(const QString &directory, const QDateTime &when)
{
    // The three values are put in by one arg() call, so a percent sign and digit inside the
    // directory are not taken for a placeholder.
    return QStringLiteral("%1%2%3~display.disp")
        .arg(directory, QDir::separator(), when.toString(QStringLiteral("yyyy-MM-dd~hh-mm-ss")));
}

QString WithDisplaySuffix(const QString &path)
{
    // Only the text after the last dot counts, in any case: "a.DISP" stays as it is, while "a"
    // becomes "a.disp" and "a.disp.bak" becomes "a.disp.bak.disp".
    if (QFileInfo(path).suffix().toLower() == QLatin1String("disp"))
        return path;
    return path + QStringLiteral(".disp");
}

void CMainWindow::SlotExportDisplayState()
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (!simulation)
        return;
    const qint64 simulationId = simulation->GetSimulationId();

    SPromptFiles request;
    request.mode = PromptFile_Save;
    request.title = tr("Export Display State");
    request.directory =
        SuggestedDisplayStateName(simulation->GetString(QStringLiteral("Directory"), QString()), m_services.now());
    request.filter = tr("Display Files (*.disp);; All Files (*)");
    // It starts on its own name, yet counts as the first file question.
    FileQuestion::ClearFirstQuestion();
    const QString answer = FileQuestion::AskOne(nullptr, request);
    if (answer.isEmpty())
        return;
    const QString path = WithDisplaySuffix(answer);

    // The data goes to a temporary file until commit(), so returning early, as for a vanished
    // simulation, leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::Critical(nullptr, tr("Export Display State"),
                         QStringLiteral("Failed to open file %1 for writing").arg(path));
        return;
    }
    // The question may have let the simulation or the pane go.
    simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return;
    // Stays null when the pane is gone; the export then goes on with an empty "viewer" object.
    IOglPane *pane = nullptr;
    for (IOglPane *candidate : qAsConst(m_oglViewers)) {
        if (candidate->GetViewerId() == viewerId) {
            pane = candidate;
            break;
        }
    }
    const QJsonObject viewportDisplay = simulation->BuildDisplayJson(viewerId);
    QJsonObject document;
    document.insert(QStringLiteral("userCustomSettings"),
                    m_services.buildUserCustomSettings(viewportDisplay, viewerId, simulationId));
    document.insert(QStringLiteral("version"), simulation->GetDisplayFileVersion());
    document.insert(QStringLiteral("viewer"), pane ? pane->SaveViewToJson() : QJsonObject());
    document.insert(QStringLiteral("viewportDisp"), viewportDisplay);
    // The result of write() can be ignored here: QSaveFile remembers a write error and makes
    // commit() return false.
    file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    // A failed write keeps whatever file was there and says so.
    if (!file.commit()) {
        Prompt::Critical(nullptr, tr("Export Display State"), QStringLiteral("Failed to write file %1").arg(path));
        return;
    }
    SPromptMessage done;
    done.icon = PromptIcon_Information;
    done.title = tr("Export Display State");
    done.text = QStringLiteral("Display state exported successfully to %1").arg(path);
    Prompt::Message(nullptr, done);
}
