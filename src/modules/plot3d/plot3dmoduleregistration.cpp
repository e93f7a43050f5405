#include "modules/plot3d/plot3dmoduleregistration.h"

#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "modules/plot3d/registeredblockmaker.h"
#include "solution/solutionio/solutionfileprobe.h"

namespace
{
// The records of a reload, described from the stored file names as the
// PLOT3D dialog describes chosen files.
class CDescribedRecordSource : public IPlot3DRecordSource
{
public:
    void SetSingleFiles(const QString &gridFile, const QVector<qint64> &gridBlockIndices, const QString &qFile,
                        const QStringList &functionFiles, const QList<QStringList> &functionVariableNames,
                        bool readTransient) override
    {
        const CSolutionFileProbe probe;
        m_grid = gridFile.isEmpty() ? CDataPack() : DescribeDataFile(gridFile, &probe);
        if (!gridBlockIndices.isEmpty())
            m_grid.SetInt64List(QStringLiteral("FileIndexList"), gridBlockIndices, {});
        m_q = qFile.isEmpty() ? CDataPack() : DescribeDataFile(qFile, &probe);
        m_functions.clear();
        for (int n = 0; n < functionFiles.size(); ++n) {
            CDataPack function = DescribeDataFile(functionFiles.at(n), &probe);
            if (n < functionVariableNames.size())
                function.SetStringList(QStringLiteral("VariableNameList"), functionVariableNames.at(n), {});
            m_functions.append(function);
        }
        m_readTransient = readTransient;
    }
    CDataPack GetGridRecord() const override { return m_grid; }
    CDataPack GetQRecord() const override { return m_q; }
    QList<CDataPack> GetFunctionRecords() const override { return m_functions; }
    bool IsReadTransient() const override { return m_readTransient; }

private:
    CDataPack m_grid;
    CDataPack m_q;
    QList<CDataPack> m_functions;
    bool m_readTransient = false;
};
} // namespace

namespace Plot3DModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    if (id != CPlot3DModule::kModuleId)
        return nullptr;
    static CRegisteredBlockSelectableMaker maker;
    CBlock::InstallSelectableMaker(&maker);
    CBlock::RegisterZoneSearch();
    InstallPlot3DRecordSourceFactory([] { return std::make_unique<CDescribedRecordSource>(); });
    return new CPlot3DModule(id, name);
}
} // namespace Plot3DModuleRegistration
