#pragma once
// The machine file of a run on remote servers: one "<name> slots=<count>"
// line per chosen server that is configured and runs processes.

#include <QByteArray>
#include <QString>
#include <QVector>

class CDataPack;

class CMachineFile
{
public:
    // A name the file's lines can carry: not empty, no blanks, line breaks or
    // other control characters.
    static bool IsValidServerName(const QString &name);

    // The text for the run's servers ("Run.RemoteServerIdList" and
    // "Run.RemoteServerProcessCountList" of run) with the names configured
    // under "Remote" in preferences. Servers no longer configured, and those
    // without a positive count, are left out. False, with error set and text
    // empty, when a server's name would break the file.
    static bool Write(const CDataPack &run, const CDataPack &preferences, QByteArray &text, QString &error);

    // The first chosen server that is configured, -1 when none.
    static qint64 GetFirstServerId(const CDataPack &run, const CDataPack &preferences);
    // The processes over the chosen servers that are configured.
    static qint64 GetProcessCount(const CDataPack &run, const CDataPack &preferences);

private:
    struct SEntry
    {
        qint64 id = -1;
        qint64 count = 0;
    };
    // The chosen servers that are configured, with the count at the same
    // place of the count list (0 where the count list is shorter).
    static QVector<SEntry> ConfiguredEntries(const CDataPack &run, const CDataPack &preferences);
};
