// The Kelvo simulation file: a new simulation, the ".vorna" file opened
// whole or for its data only, saved or written as a copy, and opened again
// from the reference a restart file keeps.

#include "modules/kelvo/kelvomodule.h"

#include "core/datareferencehead.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/mainwindow/simulationfile.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace
{
// The simulation and look formats the file's head gives.
constexpr double kKelvoFileDataVersion = 1.0;
constexpr double kKelvoFileLookVersion = 1.0;
} // namespace

qint64 CKelvoModule::NewSimulation()
{
    auto made = std::make_unique<CKelvoSimulation>();
    made->SetMode(CKelvoSimulation::kSetUpMode);
    // The plain pointer is taken before release() empties the unique_ptr, since the simulation is
    // still needed after the hand-over.
    CKelvoSimulation *simulation = made.get();
    const qint64 id = CSimulationManager::Instance()->AddSimulation(made.release(), GetActiveViewerId());
    // The id enters the solver record: only now are the bytes those a save
    // would write.
    simulation->SetSavedBytes(simulation->Save());
    return id;
}

qint64 CKelvoModule::OpenSimulation(const QString &path, qint64 viewerId)
{
    // 0 and an empty group ask for the whole file, with the batch flag at 0.
    return LoadSimulationFile(path, viewerId, 0, QString());
}

// dataOnly has two uses: its value is stored as the batch flag, but only exactly 1 opens the data
// alone. With 2, the flag becomes 2 and the file still opens whole.
qint64 CKelvoModule::LoadSimulationFile(const QString &path, qint64 viewerId, int dataOnly, const QString &osGroup)
{
    // osGroup is held by reference, so this maker must not be kept beyond the call. Mode, flag and
    // group are set before the opener receives the simulation.
    const auto make = [dataOnly, &osGroup]() -> ISimulation * {
        auto simulation = std::make_unique<CKelvoSimulation>();
        simulation->SetMode(CKelvoSimulation::kSetUpMode);
        simulation->SetBatchFlag(dataOnly);
        simulation->SetOSGroup(osGroup);
        return simulation.release();
    };
    const SimulationFile::SFormat format{GetName(), kKelvoFileDataVersion, kKelvoFileLookVersion};
    return SimulationFile::Open(path, viewerId, GetActiveViewerId(), format, make,
                                dataOnly == 1 ? SimulationFile::OpenPart_DataOnly : SimulationFile::OpenPart_Whole);
}

bool CKelvoModule::SaveSimulation(const QString &path, qint64 simulationId)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    // An unknown id or a simulation outside set-up mode gives false before the path is touched.
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return false;
    const SimulationFile::SFormat format{GetName(), kKelvoFileDataVersion, kKelvoFileLookVersion};
    return SimulationFile::Save(*simulation, path, format, GetActiveViewerId());
}

bool CKelvoModule::SaveSimulationCopy(const QString &path, qint64 simulationId)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return false;
    // The same three values as in opening and saving; change them together, or a copy gets a
    // different head from a saved file.
    const SimulationFile::SFormat format{GetName(), kKelvoFileDataVersion, kKelvoFileLookVersion};
    return SimulationFile::SaveCopy(*simulation, path, format, GetActiveViewerId());
}

namespace
{
// The echo of an analysed run's reference; empty for a set-up one or bytes
// that do not read.
QString AnalysedRunEcho(const QByteArray &reference, SDataReferenceHead &head)
{
    QDataStream in(reference);
    qint64 mode = CKelvoSimulation::kSetUpMode;
    if (!ReadDataReferenceHead(in, head))
        return QString();
    in >> mode;
    // The mode follows the head in the stream, so it can only be read after it. Bytes that end too
    // early show up in the status, not in the value.
    if (in.status() != QDataStream::Ok || mode == CKelvoSimulation::kSetUpMode)
        return QString();
    // A relative directory counts from the current directory: "runs/a" under "/work" gives
    // "/work/runs/a/global.log".
    return QFileInfo(QDir::current().absoluteFilePath(head.directory + QStringLiteral("/global.log"))).absoluteFilePath();
}
} // namespace

QStringList CKelvoModule::GetReferencedFiles(const QByteArray &reference) const
{
    SDataReferenceHead head;
    const QString echo = AnalysedRunEcho(reference, head);
    return echo.isEmpty() ? CModuleInterface::GetReferencedFiles(reference) : QStringList{echo};
}

QByteArray CKelvoModule::RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const
{
    SDataReferenceHead head;
    const QString echo = AnalysedRunEcho(reference, head);
    if (echo.isEmpty())
        return CModuleInterface::RelocateReference(reference, moved);
    // The lookup needs the very string GetReferencedFiles returns, because both build it through
    // AnalysedRunEcho.
    const auto to = moved.constFind(echo);
    if (to == moved.constEnd())
        return reference;
    // Only the folder of the new place is kept: "/b/c/global.log" gives "/b/c".
    head.directory = QFileInfo(*to).absolutePath();
    return ReplaceDataReferenceHead(reference, head);
}

qint64 CKelvoModule::OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId)
{
    if (bytes.isEmpty())
        return -1;
    QDataStream in(bytes);
    SDataReferenceHead head;
    // A reference written for another module is refused here, before its mode is read.
    if (!ReadDataReferenceHead(in, head) || head.moduleId != GetId())
        return -1;
    qint64 mode = CKelvoSimulation::kSetUpMode;
    in >> mode;
    if (in.status() != QDataStream::Ok)
        return -1;
    // The mode picks which field of the head counts: the directory for an analysed run, the file
    // path for a set-up simulation.
    if (mode != CKelvoSimulation::kSetUpMode)
        return OpenSolutionDirectory(head.directory, viewerId);
    return OpenSimulation(head.filePath, viewerId);
}
