#pragma once
// A Kelvo simulation shown in viewers, with zones named as an output of the
// echo names them, and the result files of a run laid out byte by byte in a
// temporary run directory.

#include "kelvofixture.h"
#include "../../solution/solutionfiletestutil.h"

#include "grid/gridio/gridfilecaches.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/runresults.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace RunResultsFixture
{
// PLOT3D codes: 3-D, markers, multi-block; Q and function files in double
// and single precision.
constexpr int kDoubleQ = 49;
constexpr int kDoubleFunction = 53;
constexpr int kSingleFunction = 69;

class CRun
{
public:
    explicit CRun(const QList<qint64> &viewers = {701})
    {
        CSolutionFileCaches::Instance()->ClearCaches();
        CGridFileCaches::Instance()->ClearCaches();
        simulation = new CTestKelvoSimulation;
        shown = std::make_unique<KelvoFixture::CShown>(simulation, viewers);
    }

    qint64 AddZone(const QString &name, const IVector3D &dims)
    {
        const qint64 id = simulation->CreateItem(0, 0, false, -1, -1, 0);
        auto *zone = dynamic_cast<CKelvoItem *>(simulation->GetItem(id, -1));
        zone->SetAnalyzeName(name);
        zone->SetDimensions(dims);
        return id;
    }

    QString Path(const QString &fileName) const { return dir.filePath(fileName); }
    QString LogPath() const { return Path(QStringLiteral("global.log")); }

    bool Write(const QString &fileName, const QByteArray &bytes) const { return WriteBytes(Path(fileName), bytes); }

    bool WriteGrid(const QString &fileName, const QVector<IVector3D> &dims) const
    {
        SP3dVariant variant;
        variant.marker = 4;
        QVector<SP3dBlock> blocks;
        for (int n = 0; n < dims.size(); ++n)
            blocks.append(MakeP3dBlock(dims.at(n).x, dims.at(n).y, dims.at(n).z, 11u + unsigned(n)));
        return Write(fileName, BuildPlot3D(variant, blocks));
    }

    bool WriteQ(const QString &fileName, const QVector<IVector3D> &dims) const
    {
        QVector<SSolBlock> blocks;
        for (int n = 0; n < dims.size(); ++n)
            blocks.append(MakeSolBlock(kDoubleQ, dims.at(n).x, dims.at(n).y, dims.at(n).z, 21u + unsigned(n)));
        return Write(fileName, BuildSolutionFile(SSolFileVariant{kDoubleQ}, blocks));
    }

    // A function file with its name file (one line per value of a point).
    bool WriteFunction(const QString &baseName, const QStringList &names, const QVector<SSolBlock> &blocks,
                       int code = kDoubleFunction) const
    {
        QByteArray nameText;
        for (const QString &name : names)
            nameText += name.toUtf8() + '\n';
        return Write(baseName + QStringLiteral(".nam"), nameText) &&
               Write(baseName + QStringLiteral(".f"), BuildSolutionFile(SSolFileVariant{code}, blocks));
    }

    qint64 Id() const { return simulation->GetSimulationId(); }

    qint64 Variable(const QString &name, int location) const
    {
        return CVariableManager::Instance()->FindVariable(Id(), name, location);
    }

    // The file names registered for the zone, without their directory.
    QSet<QString> RegisteredFiles(qint64 zoneId) const
    {
        QSet<QString> names;
        for (const QString &path : CSolutionManager::Instance()->GetItemSolutionNames(Id(), zoneId))
            names.insert(QFileInfo(path).fileName());
        return names;
    }

    QTemporaryDir dir;
    CTestKelvoSimulation *simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> shown;
};

inline SKelvoRunOutput Output(const QString &name, int location, const QStringList &zones,
                              const QVector<IVector3D> &dims)
{
    SKelvoRunOutput output;
    output.name = name;
    output.location = location;
    output.zoneNames = zones;
    for (const IVector3D &d : dims) {
        output.start.append(IVector3D(1, 1, 1));
        output.end.append(d);
    }
    return output;
}

// A function-file block whose values carry the given raw words: for single
// precision the 32-bit word, for double precision the 64-bit one.
inline SSolBlock WordBlock(const IVector3D &dims, const QVector<quint64> &words, bool isDouble)
{
    SSolBlock block;
    block.i = dims.x;
    block.j = dims.y;
    block.k = dims.z;
    block.arrays.resize(1);
    for (qint64 n = 0; n < block.Points(); ++n) {
        const quint64 word = n < words.size() ? words.at(int(n)) : 0;
        double value = 0.0;
        if (isDouble) {
            std::memcpy(&value, &word, sizeof(value));
        } else {
            const auto low = static_cast<quint32>(word);
            float single = 0.0f;
            std::memcpy(&single, &low, sizeof(single));
            value = double(single);
        }
        block.arrays[0].push_back(value);
    }
    return block;
}
} // namespace RunResultsFixture
