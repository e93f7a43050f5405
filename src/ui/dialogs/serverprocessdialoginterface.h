#pragma once
// What the run dialogs ask of the dialog that spreads a remote run over the
// configured servers, made through the dialog factories under
// kServerProcessDialogName.

#include <QVector>

inline constexpr char kServerProcessDialogName[] = "CServerProcessDialog";

class IServerProcessDialog
{
public:
    virtual ~IServerProcessDialog() = default;

    // Shows the process count of each listed server that is still
    // configured; a missing count shows as 0.
    virtual void SetData(QVector<qint64> serverIds, QVector<qint64> processCounts) = 0;
    // Once the dialog was accepted: the servers given a count above 0, in
    // the preferences' order, and their counts.
    virtual QVector<qint64> GetServerIds() const = 0;
    virtual QVector<qint64> GetProcessCounts() const = 0;
};
