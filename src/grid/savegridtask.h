#pragma once
// The task that writes structured blocks into a binary multi-block PLOT3D
// grid file.

#include "core/geometry.h"
#include "core/services/task.h"

#include <QString>
#include <QVector>

class IGrid;

class CSaveGridTask : public CTask
{
    Q_OBJECT

public:
    // Only the precision and record-marker properties of the format code
    // are used. Blocks without an entry in first or last indices are written
    // from their own first or last index.
    CSaveGridTask(CTaskCreator *creator, const QString &fileName, int formatCode, const QVector<IGrid *> &grids,
                  const QVector<IVector3D> &firstIndices, const QVector<IVector3D> &lastIndices);

    // Writes the file on the calling thread. The old file, if any, is
    // replaced only when the whole file has been written.
    TaskStatus_e Run();

    void Abort() override;
    void Start() override;
    void ShowProgressDialog() override;

private:
    QString m_fileName;
    int m_formatCode = 0;
    QVector<IGrid *> m_grids;
    QVector<IVector3D> m_firstIndices;
    QVector<IVector3D> m_lastIndices;
};
