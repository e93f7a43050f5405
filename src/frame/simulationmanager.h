#pragma once
// The process-wide registry of open simulations, their solver processes and
// output lines, and of the viewers that show them with the per-pair time,
// copies and item panel. Everything is addressed by id.

#include "core/geometry.h"
#include "core/services/processoutput.h"
#include "frame/copytransforms.h"
#include "frame/itempanel.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QVector>

class CProcess;
class ISimulation;

class CSimulationManager : public QObject
{
    Q_OBJECT

public:
    static CSimulationManager *Instance();

    CSimulationManager(const CSimulationManager &) = delete;
    CSimulationManager &operator=(const CSimulationManager &) = delete;

    // Simulations. The new id is the last open id plus one (1 when none is
    // open); stored files rely on that.
    qint64 AddSimulation(ISimulation *simulation, qint64 viewerId);
    ISimulation *GetSimulation(qint64 simulationId) const;
    CProcess *GetProcess(qint64 simulationId) const;
    // 9 (no module) when the id is not open.
    qint64 GetSimulationModuleId(qint64 simulationId) const;
    qint64 FindSimulationByReference(const QByteArray &bytes) const;
    QList<qint64> GetSimulationIds() const;

    // Output lines of the solver process, bounded: past the limit the oldest
    // go and the first line says how many (CProcessOutputLines).
    QStringList GetProcessOutput(qint64 simulationId) const;
    // For a reader that keeps up: the lines numbered from number on while
    // clearCount is the list's, else the whole list
    // (CProcessOutputLines::GetPart); an unknown id gives a whole empty list.
    SProcessOutputPart GetProcessOutputPart(qint64 simulationId, qint64 clearCount, qint64 number) const;
    void AppendProcessOutput(qint64 simulationId, const QString &line);
    void ClearProcessOutput(qint64 simulationId);

    // Viewers.
    void AddSimulationToViewer(qint64 simulationId, qint64 viewerId, qint64 sourceViewerId);
    void CopySimulationToViewer(qint64 simulationId, qint64 fromViewerId, qint64 toViewerId);
    void CloseSimulationInViewer(qint64 simulationId, qint64 viewerId);
    // The same for a simulation whose open was refused: what was read of it
    // is no display anybody made, so no display file is written.
    void DiscardSimulationInViewer(qint64 simulationId, qint64 viewerId);
    void RemoveViewer(qint64 viewerId);
    QList<qint64> GetViewerIds() const;
    const QList<qint64> &GetSimulationsInViewer(qint64 viewerId) const;
    QList<qint64> GetViewersOfSimulation(qint64 simulationId) const;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId);
    qint64 GetActiveSimulationId(qint64 viewerId) const;
    ISimulation *GetActiveSimulation(qint64 viewerId) const;
    IItemPanel *GetItemPanel(qint64 viewerId, qint64 simulationId) const;
    bool IsTimeFollowed(qint64 viewerId, qint64 simulationId) const;
    void SetTimeFollowed(qint64 viewerId, qint64 simulationId, bool follow);
    double GetSimulationTime(qint64 viewerId, qint64 simulationId, bool ignoreFollow) const;
    void SetSimulationTime(qint64 viewerId, qint64 simulationId, double time);

    // Copies of a simulation in a viewer.
    SMirrorSettings GetMirrorSettings(qint64 viewerId, qint64 simulationId) const;
    SPeriodicSettings GetPeriodicSettings(qint64 viewerId, qint64 simulationId) const;
    DVector3D GetDisplayExtension(qint64 viewerId, qint64 simulationId) const;
    // Empty when the pair does not exist.
    TransformList GetTransforms(qint64 viewerId, qint64 simulationId) const;
    void SetMirrorSettings(qint64 viewerId, qint64 simulationId, const SMirrorSettings &settings);
    void SetPeriodicSettings(qint64 viewerId, qint64 simulationId, const SPeriodicSettings &settings);
    void SetDisplayExtension(qint64 viewerId, qint64 simulationId, const DVector3D &extension);
    void SetTransforms(qint64 viewerId, qint64 simulationId, const TransformList &transforms);
    static TransformList BuildMirrorTransforms(const SMirrorSettings &mirror);
    static TransformList BuildPeriodicTransforms(const SMirrorSettings &mirror, const SPeriodicSettings &periodic);

    // Closing with display files. False: the user cancelled the close.
    bool AskSaveDisplayFile(qint64 simulationId);
    void WriteDisplayFiles();
    // Copies the display file each simulation wrote to the name chosen for
    // it; a failed copy is reported. False when any copy failed.
    bool CopyChosenDisplayFiles();

    // The panel maker of the program's window; none in batch runs.
    void SetItemPanelFactory(ItemPanelFactory factory) { m_panelFactory = std::move(factory); }

signals:
    void SignalSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);
    void SignalSimulationNameChanged(qlonglong simulationId);
    void SignalSimulationTransientChanged(qlonglong simulationId);
    void SignalSimulationProcessStateChanged(qlonglong simulationId, QProcess::ProcessState state);
    void SignalSimulationProcessDataChanged(qlonglong simulationId);
    void SignalSimulationProcessReadyReadStandardError(qlonglong simulationId);
    void SignalSimulationProcessReadyReadStandardOutput(qlonglong simulationId);

public slots:
    void SlotItemPanelDeleted(qlonglong viewerId, qlonglong simulationId);
    void SlotSimulationNameChanged(qlonglong simulationId);
    void SlotSimulationTransientChanged(qlonglong simulationId);
    void SlotProcessStateChanged(qint64 id, QProcess::ProcessState state);
    void SlotProcessReadyReadStandardError(qint64 id);
    void SlotProcessReadyReadStandardOutput(qint64 id);

private:
    CSimulationManager();
    ~CSimulationManager() override;

    struct SSimulationEntry
    {
        qint64 id = -1;
        ISimulation *simulation = nullptr;
        CProcess *process = nullptr;
        CProcessOutputLines lines;
        qint64 viewerCount = 0;
    };

    struct SPairEntry
    {
        double time = -1.0;
        bool timeFollowed = true;
        DVector3D displayExtension;
        TransformList transforms{QMatrix4x4()};
        SMirrorSettings mirror;
        SPeriodicSettings periodic;
        QPointer<IItemPanel> panel;
        bool panelDeleted = false;
    };

    struct SViewerEntry
    {
        qint64 viewerId = -1;
        qint64 activeSimulationId = -1;
        QList<qint64> simulationIds;
        QVector<SPairEntry> pairs; // parallel to simulationIds
    };

    struct SDisplayFileChoice
    {
        QString directory;
        QString path;
        QString name;
    };

    int IndexOfSimulation(qint64 simulationId) const;
    int IndexOfProcess(const QObject *sender) const;
    int IndexOfViewer(qint64 viewerId) const;
    SPairEntry *FindPair(qint64 viewerId, qint64 simulationId);
    const SPairEntry *FindPair(qint64 viewerId, qint64 simulationId) const;
    void RefreshSimulation(qint64 simulationId);
    // Writes the simulation's display in the viewer; notes the file written
    // when the user chose a new name for it.
    void WriteDisplayFile(qint64 simulationId, ISimulation *simulation, qint64 viewerId);
    void CloseInViewer(qint64 simulationId, qint64 viewerId, bool writeDisplayFile);
    void DetachPanel(IItemPanel *panel);
    void TakeProcessOutput(bool standardError);

    mutable QMutex m_outputMutex;
    QVector<SSimulationEntry> m_simulations;
    QVector<SViewerEntry> m_viewers;
    QMap<qint64, SDisplayFileChoice> m_displayFileChoices;
    // The display file each simulation with a choice wrote last.
    QMap<qint64, QString> m_writtenDisplayFiles;
    const QList<qint64> m_emptyIds;
    ItemPanelFactory m_panelFactory;
};
