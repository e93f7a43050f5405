/*
 * Turns a run's lists of server ids and process counts into machine file text, a first server id
 * and a process total. All three results start from ConfiguredEntries, which pairs the two lists
 * by position and drops servers missing from the preferences. Counts of 0 or less pass through it,
 * so Write and GetProcessCount each skip them, while GetFirstServerId looks at the id alone.
 */
#include "core/machinefile.h"

#include "core/datapack.h"

#include <QTextStream>

namespace
{
const QString kServerIds = QStringLiteral("Run.RemoteServerIdList");
const QString kServerCounts = QStringLiteral("Run.RemoteServerProcessCountList");
const QString kRemote = QStringLiteral("Remote");
const QString kServerName = QStringLiteral("Remote.%1.Name");
} // namespace

bool CMachineFile::IsValidServerName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // A blank in a name would end it early on its "name slots=n" line, and a line break would
    // start a new entry.
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QVector<CMachineFile::SEntry> CMachineFile::ConfiguredEntries(const CDataPack &run, const CDataPack &preferences)
{
    const QVector<qint64> configured = preferences.GetSubPackIds(kRemote);
    const QVector<qint64> ids = run.GetInt64List(kServerIds, QVector<qint64>());
    const QVector<qint64> counts = run.GetInt64List(kServerCounts, QVector<qint64>());
    QVector<SEntry> entries;
    for (int i = 0; i < ids.size(); ++i) {
        // Skipping an id doesn't shift the counts: ids 4, 7, 9 with counts 2, 3, 5 and 7 not
        // configured give 4 with 2 and 9 with 5.
        if (!configured.contains(ids.at(i)))
            continue;
        entries.append({ids.at(i), i < counts.size() ? counts.at(i) : 0});
    }
    return entries;
}

bool CMachineFile::Write(const CDataPack &run, const CDataPack &preferences, QByteArray &text, QString &error)
{
    text.clear();
    error.clear();
    // Lines collect in a local buffer, so a bad name on a later server leaves no half-written text
    // with the caller.
    QByteArray bytes;
    {
        QTextStream out(&bytes, QIODevice::WriteOnly);
        out.setCodec("UTF-8");
        for (const SEntry &entry : ConfiguredEntries(run, preferences)) {
            // A negative count has no meaning as a number of slots.
            if (entry.count <= 0)
                continue;
            const QString name = preferences.GetString(kServerName.arg(entry.id), QString());
            // Checked after the count, so a bad name on a server without processes doesn't fail
            // the write.
            if (!IsValidServerName(name)) {
                error = QStringLiteral("Remote server %1 has a name that cannot stand in a machine file: \"%2\"")
                            .arg(QString::number(entry.id), name);
                return false;
            }
            // One pass, so a "%2" inside a name stays as written.
            out << QStringLiteral("%1 slots=%2\n").arg(name, QString::number(entry.count));
        }
        out.flush();
    }
    text = bytes;
    return true;
}

qint64 CMachineFile::GetFirstServerId(const CDataPack &run, const CDataPack &preferences)
{
    const QVector<SEntry> entries = ConfiguredEntries(run, preferences);
    return entries.isEmpty() ? -1 : entries.first().id;
}

qint64 CMachineFile::GetProcessCount(const CDataPack &run, const CDataPack &preferences)
{
    qint64 total = 0;
    for (const SEntry &entry : ConfiguredEntries(run, preferences)) {
        if (entry.count > 0)
            total += entry.count;
    }
    return total;
}
