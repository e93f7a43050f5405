#pragma once
// What the PLOT3D simulation's import asks of the PLOT3D file chooser, which
// is made through the dialog factories under kPlot3DDialogName and run
// through the dialog runner.

#include "modules/plot3d/plot3drecordsource.h"
#include "modules/plot3d/restart/fieldviewrestart.h"

inline constexpr char kPlot3DDialogName[] = "CPlot3DDialog";

class IPlot3DDialog : public IPlot3DRecordSource
{
public:
    // Pre-fills a series of file sets; the indices are those of the first
    // grid file.
    virtual void PrepareDataFiles(const QStringList &gridFiles, const QVector<qint64> &gridFileIndices,
                                  const QStringList &qFiles, const QStringList &functionFiles,
                                  const QList<QStringList> &functionVariableNames, bool readTransient) = 0;
    // Shows the names of the display file and restart already applied; an
    // empty path leaves its row as it is.
    virtual void SetPreviousFiles(const QString &displayFile, const QString &fieldViewRestartFile) = 0;

    // After an accepted run: one record per file set, grid and Q paired by
    // position (an empty Q record for a set without one).
    virtual QList<CDataPack> GetGridRecords() const = 0;
    virtual QList<CDataPack> GetQRecords() const = 0;
    // Whether a restart was chosen and parsed, and its record.
    virtual bool IsFieldViewChosen() const = 0;
    virtual SFieldViewRestart GetFieldViewRestart() const = 0;
    virtual QString GetFieldViewRestartPath() const = 0;
    // The display file chosen; empty when none.
    virtual QString GetDisplayFilePath() const = 0;
    // True when the dialog has its "No Data Read" check box and it is checked.
    virtual bool IsNoDataRead() const = 0;
};
