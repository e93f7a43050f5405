// The PLOT3D simulation's bytes: the wrapped simulation bytes, their load,
// and the data reference by which filters find the simulation again.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/boundedread.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace
{
// Reads a QString list's form, its count bounded by the bytes left.
bool ReadStringList(QDataStream &in, QStringList &list)
{
    int count = 0;
    if (!BoundedRead::Count(in, 4, count))
        return false;
    list.clear();
    for (int n = 0; n < count; ++n) {
        QString text;
        if (!BoundedRead::String(in, text))
            return false;
        list.append(text);
    }
    return true;
}

bool ReadString(QDataStream &in, QString &text)
{
    return BoundedRead::String(in, text);
}
} // namespace

QByteArray CPlot3DSimulation::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << ISimulation::Save();
    return bytes;
}

bool CPlot3DSimulation::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray inner;
    if (!BoundedRead::Bytes(in, inner) || !ISimulation::Load(inner, version))
        return false;
    BuildSelectables(-1, -1);
    if (GetDirectory().isEmpty() && !GetGridFile().isEmpty())
        SetString(QStringLiteral("Directory"), QFileInfo(GetGridFile()).absolutePath(), QString());

    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(GetSimulationId());
    for (qint64 viewerId : viewers) {
        if (ChooseDisplayFile(viewerId))
            return true;
    }
    SetFunctionFileList(QStringList());
    return ReloadData();
}

QByteArray CPlot3DSimulation::WriteDataReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << GetModuleId() << GetFilePath() << GetDirectory() << GetGridFile() << GetGridFileIndexList()
        << GetQFile() << GetFunctionFileList() << GetFunctionVariableNames() << IsReadTransient();
    return bytes;
}

bool CPlot3DSimulation::MatchesDataReference(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    qint64 moduleId = 0;
    in >> moduleId;
    if (in.status() != QDataStream::Ok || moduleId != GetModuleId())
        return false;
    QString text;
    if (!ReadString(in, text) || text != GetFilePath())
        return false;
    if (!ReadString(in, text) || text != GetDirectory())
        return false;
    if (!ReadString(in, text) || text != GetGridFile())
        return false;

    int count = 0;
    if (!BoundedRead::Count(in, 8, count))
        return false;
    const QVector<qint64> indices = GetGridFileIndexList();
    if (count != indices.size())
        return false;
    for (qint64 index : indices) {
        qint64 stored = 0;
        in >> stored;
        if (in.status() != QDataStream::Ok || stored != index)
            return false;
    }

    if (!ReadString(in, text) || text != GetQFile())
        return false;
    QStringList list;
    if (!ReadStringList(in, list) || list != GetFunctionFileList())
        return false;

    const QList<QStringList> names = GetFunctionVariableNames();
    if (!BoundedRead::Count(in, 4, count) || count != names.size())
        return false;
    for (const QStringList &expected : names) {
        if (!ReadStringList(in, list) || list != expected)
            return false;
    }

    bool readTransient = false;
    in >> readTransient;
    return in.status() == QDataStream::Ok && readTransient == IsReadTransient();
}
