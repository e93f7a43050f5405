#pragma once
// IPlot3DRecordSource: prepares the grid, Q and function-file records of a
// PLOT3D load from stored file names, without asking the user. The PLOT3D
// file dialog implements it; the reload of a simulation makes one through the
// installed factory.

#include "core/datapack.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class IPlot3DRecordSource
{
public:
    virtual ~IPlot3DRecordSource() = default;

    // Describes the files and keeps the records and the read-transient flag.
    virtual void SetSingleFiles(const QString &gridFile, const QVector<qint64> &gridBlockIndices,
                                const QString &qFile, const QStringList &functionFiles,
                                const QList<QStringList> &functionVariableNames, bool readTransient) = 0;
    virtual CDataPack GetGridRecord() const = 0;
    virtual CDataPack GetQRecord() const = 0;
    virtual QList<CDataPack> GetFunctionRecords() const = 0;
    virtual bool IsReadTransient() const = 0;
};

using Plot3DRecordSourceFactory = std::function<std::unique_ptr<IPlot3DRecordSource>()>;

// Installs the factory (an empty one removes it); returns the previous one.
Plot3DRecordSourceFactory InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory factory);
// A new source from the installed factory; null when none is installed.
std::unique_ptr<IPlot3DRecordSource> CreatePlot3DRecordSource();
