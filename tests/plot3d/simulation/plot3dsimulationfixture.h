#pragma once
// What the PLOT3D simulation tests share: a simulation whose display choice
// is scripted, record sources that describe files as the PLOT3D dialog does,
// hand-laid grid, Q and function files, and the records of a load.

#include "../block/blockfixture.h"
#include "../../solution/solutionfiletestutil.h"

#include "core/forcedatafilter.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "solution/variables/variablemanager.h"

#include <QList>
#include <QSet>

#include <memory>

// Answers the display choice of each viewer from a script and counts the
// reloads.
class CScriptedPlot3DSimulation : public CPlot3DSimulation
{
public:
    explicit CScriptedPlot3DSimulation(qint64 moduleId = 1) : CPlot3DSimulation(moduleId) {}

    bool ChooseDisplayFile(qint64 viewerId) override
    {
        askedViewers.append(viewerId);
        return acceptingViewers.contains(viewerId);
    }
    bool ReloadData() override
    {
        ++reloads;
        functionFilesAtReload = GetFunctionFileList();
        return CPlot3DSimulation::ReloadData();
    }

    QSet<qint64> acceptingViewers;
    QList<qint64> askedViewers;
    int reloads = 0;
    QStringList functionFilesAtReload{QStringLiteral("unset")};
};

// What a reload asked of its record source.
struct SRecordRequest
{
    int requests = 0;
    QString gridFile;
    QVector<qint64> indices;
    QString qFile;
    QStringList functionFiles;
    QList<QStringList> names;
    bool readTransient = false;
};

// Gives the records the test prepared and notes what was asked.
class CRecordSourceDouble : public IPlot3DRecordSource
{
public:
    CRecordSourceDouble(std::shared_ptr<SRecordRequest> request, const CDataPack &grid, const CDataPack &q)
        : m_request(std::move(request)), m_grid(grid), m_q(q)
    {
    }
    void SetSingleFiles(const QString &gridFile, const QVector<qint64> &gridBlockIndices, const QString &qFile,
                        const QStringList &functionFiles, const QList<QStringList> &functionVariableNames,
                        bool readTransient) override
    {
        ++m_request->requests;
        m_request->gridFile = gridFile;
        m_request->indices = gridBlockIndices;
        m_request->qFile = qFile;
        m_request->functionFiles = functionFiles;
        m_request->names = functionVariableNames;
        m_request->readTransient = readTransient;
    }
    CDataPack GetGridRecord() const override { return m_grid; }
    CDataPack GetQRecord() const override { return m_q; }
    QList<CDataPack> GetFunctionRecords() const override { return {}; }
    bool IsReadTransient() const override { return m_request->readTransient; }

private:
    std::shared_ptr<SRecordRequest> m_request;
    CDataPack m_grid;
    CDataPack m_q;
};

// Installs a factory of such sources; returns what they will note.
inline std::shared_ptr<SRecordRequest> InstallRecordSourceDouble(const CDataPack &grid = CDataPack(),
                                                                 const CDataPack &q = CDataPack())
{
    auto request = std::make_shared<SRecordRequest>();
    InstallPlot3DRecordSourceFactory([request, grid, q] {
        return std::unique_ptr<IPlot3DRecordSource>(new CRecordSourceDouble(request, grid, q));
    });
    return request;
}

// A force filter that records what the simulation set.
class CForceFilterDouble : public IForceDataFilter
{
public:
    explicit CForceFilterDouble(int type) : m_type(type)
    {
        CDataProperty direction;
        direction.SetString(QStringLiteral("Name"), QStringLiteral("ProjectDirection"), QString());
        SetProperty(direction);
    }
    int GetDataFilterType() const override { return m_type; }
    void SetInputVariables(const QVector<qint64> &variableIds) override
    {
        inputs = variableIds;
        ++inputCalls;
    }
    void OnPropertyParameterChanged(const QString &key, const QString &parameter) override
    {
        notifications.append(key + QLatin1Char('.') + parameter);
    }
    DVector3D Direction()
    {
        return GetProperty(QStringLiteral("ProjectDirection"))
            .GetDVector3D(QStringLiteral("Value"), DVector3D(999999.0, 0.0, 0.0));
    }

    QVector<qint64> inputs;
    int inputCalls = 0;
    QStringList notifications;

private:
    int m_type;
};

// A grid record of one file, as the dialog describes it.
inline CDataPack GridRecord(const QString &file, const QVector<qint64> &indices, const QVector<IVector3D> &dims)
{
    CDataPack record;
    record.SetString(QStringLiteral("FileName"), file, QString());
    record.SetInt64List(QStringLiteral("FileIndexList"), indices, QVector<qint64>());
    record.SetInt64List(QStringLiteral("GridDimList"), record.FlattenIVector3DList(dims), QVector<qint64>());
    record.SetBool(QStringLiteral("IsTransient"), false, true);
    return record;
}

// A solution record of one file or, with codes, of a series.
inline CDataPack SolutionRecord(const QStringList &files, const QVector<qint64> &codes = QVector<qint64>())
{
    CDataPack record;
    record.SetString(QStringLiteral("FileName"), files.value(0), QString());
    record.SetBool(QStringLiteral("IsTransient"), !codes.isEmpty(), true);
    if (!codes.isEmpty()) {
        record.SetStringList(QStringLiteral("TransientFileList"), files, QStringList());
        record.SetInt64List(QStringLiteral("TransientTimeCodeList"), codes, QVector<qint64>());
    }
    return record;
}

inline QVector<SP3dBlock> GridBlocks(const QVector<IVector3D> &dims, unsigned seed)
{
    QVector<SP3dBlock> blocks;
    for (const IVector3D &d : dims)
        blocks.append(MakeP3dBlock(d.x, d.y, d.z, seed++));
    return blocks;
}

// A multi-block double-precision PLOT3D grid with record markers.
inline bool WriteGridFile(const QString &path, const QVector<SP3dBlock> &blocks)
{
    SP3dVariant variant;
    variant.marker = 4;
    return WriteBytes(path, BuildPlot3D(variant, blocks));
}

// 3-D double multi-block Q (49) or function (53) file blocks of the dims.
inline QVector<SSolBlock> SolutionBlocks(int code, const QVector<IVector3D> &dims, unsigned seed,
                                         int functionValues = 3)
{
    QVector<SSolBlock> blocks;
    for (const IVector3D &d : dims)
        blocks.append(MakeSolBlock(code, d.x, d.y, d.z, seed++, functionValues));
    return blocks;
}

inline bool WriteSolutionFile(const QString &path, int code, const QVector<SSolBlock> &blocks)
{
    SSolFileVariant variant;
    variant.code = code;
    return WriteBytes(path, BuildSolutionFile(variant, blocks));
}

inline qint64 VertexVariable(qint64 simulationId, const QString &name)
{
    return CVariableManager::Instance()->FindVariable(simulationId, name, 1);
}
