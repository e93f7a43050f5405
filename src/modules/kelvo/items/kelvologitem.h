#pragma once
// CLogItem: a log file of a Kelvo run (kind 6). Its record holds the log's
// name, file and writing period; the table is read from the file again after
// every load, and the (subject, parameter) pairs it records live only until
// the import has turned them into the solver's log settings.

#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/model/logtable.h"

#include <QVector>

class CLogItem : public CKelvoItem
{
public:
    CLogItem();

    // Reads the file named by "FileName"; false, with the table as it was,
    // for a missing file or one without a readable header block.
    bool LoadFile();
    // Subject: an item id, or -1 global, -2 all zones, -3 all bodies, -4 all
    // formations, -5 all forces.
    void AddSubject(qint64 subjectId, const QString &parameterName);
    QVector<qint64> GetSubjectIds() const { return m_subjectIds; }
    QStringList GetSubjectParameters() const { return m_subjectParameters; }

    bool IsLogItem() const override;
    QString GetLogFileName() const override;
    QStringList GetLogColumnNames() const override;
    int GetLogRowCount() const override;
    QList<QStringList> GetLogRows() const override;
    QVector<QVector<double>> GetLogColumnValues() const override;
    // False for a column beyond the table.
    bool IsLogColumnNumeric(int column) const override;

private:
    SKelvoLogTable m_table;
    QVector<qint64> m_subjectIds;
    QStringList m_subjectParameters;
};
