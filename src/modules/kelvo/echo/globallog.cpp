/*
 * Turns the solver's log into a list of kept lines and cuts named sections out of it on request.
 * ReadGlobalLog streams the file through ReadEchoLines, which drops unwanted lines before they
 * take memory, and hands the result to SetEchoLines. The section readers then search those lines
 * and remember each answer in a cache shared by all of them. That cache is valid only for the
 * current lines, so both must change together, and a log must be loaded before a section can be
 * found.
 */
#include "modules/kelvo/kelvosimulation.h"

#include "core/prompt.h"
#include "modules/kelvo/echo/globallog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace
{
const QLatin1String kExecutionStart("# Execution H-hour:");
const QLatin1String kExecutionBanner("##### Execution #####");
const QLatin1String kRuler("---");

// readLine() fills at most one byte less than this and adds a terminating zero, so a line of 10000
// bytes arrives in pieces of 4095, 4095 and 1810.
constexpr int kLineChunk = 4096;

// Reads one line, its end of line included, into line, reusing its storage:
// readLine() without a limit makes a chunk-sized array for every line, which
// costs far more than the short lines of an echo. A line that does not start
// with "#" is read past and left empty (iteration output and other such lines
// can be huge). False when nothing could be read.
bool ReadRawLine(QIODevice &device, QByteArray &line)
{
    // Unlike clear(), this keeps the storage the caller reserved.
    line.resize(0);
    char chunk[kLineChunk];
    bool first = true;
    bool keep = true;
    for (;;) {
        const qint64 read = device.readLine(chunk, kLineChunk);
        // A last line without an end of line still counts as read; only a call that gets nothing
        // at all returns false.
        if (read <= 0)
            return !first;
        // Only the first piece decides, since a "#" opening a later piece is the middle of the
        // same line.
        if (first)
            keep = chunk[0] == '#';
        first = false;
        if (keep)
            line.append(chunk, int(read));
        if (chunk[read - 1] == '\n')
            return true;
    }
}

// An empty list matches nothing, but an empty text in the list matches every line.
bool ContainsAny(const QString &line, const QStringList &texts)
{
    for (const QString &text : texts) {
        if (line.contains(text))
            return true;
    }
    return false;
}
} // namespace

bool GlobalLog::EndsSection(const QString &line, const QStringList &endMarkers, const QStringList &exceptions)
{
    // An exception outweighs a marker when a line holds both.
    return ContainsAny(line, endMarkers) && !ContainsAny(line, exceptions);
}

QStringList GlobalLog::ReadEchoLines(QIODevice &device)
{
    QStringList lines;
    bool skipping = false;
    QByteArray raw;
    raw.reserve(kLineChunk);
    while (ReadRawLine(device, raw)) {
        // Lines without "#" are dropped before any decoding.
        if (raw.isEmpty())
            continue;
        QString line = QString::fromUtf8(raw.constData(), raw.size());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Tested first, so a line holding a ruler can neither start an execution nor end one.
        if (line.contains(kRuler))
            continue;
        const bool banner = line.contains(kExecutionBanner);
        if (line.contains(kExecutionStart)) {
            // Each start discards what was kept before: start A, x, banner, y, start B, z leaves
            // start B and z. Without any start line, the lines up to the first banner stay.
            lines.clear();
            skipping = banner;
            if (!banner)
                lines.append(line);
            continue;
        }
        if (skipping)
            continue;
        skipping = banner;
        if (!banner)
            lines.append(line);
    }
    return lines;
}

QStringList GlobalLog::ReadSection(const QStringList &lines, const QString &heading, const QStringList &endMarkers,
                                   const QStringList &exceptions)
{
    QStringList section;
    int index = 0;
    while (index < lines.size() && !lines.at(index).contains(heading))
        ++index;
    // Steps past the heading first, so a heading that itself contains an end marker does not close
    // its own section. If no heading was found, the index is already past the end and the result
    // is empty.
    for (++index; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        if (EndsSection(line, endMarkers, exceptions))
            break;
        section.append(line);
    }
    return section;
}

void CKelvoSimulation::SetEchoLines(const QStringList &lines)
{
    m_echoLines = lines;
    // The cache keys do not include the lines, so sections cut from the old ones would otherwise
    // still be returned.
    m_sectionCache.clear();
}

bool CKelvoSimulation::ReadGlobalLog(const QString &path)
{
    // Emptied before the file is opened, so a failed open leaves no earlier echo; a caller that
    // wants it back must keep a copy, as ImportRunDirectory does.
    SetEchoLines(QStringList());
    QString filePath = path;
    if (filePath.isEmpty())
        filePath = QStringLiteral("%1/global.log").arg(GetString(QStringLiteral("Directory"), QString()));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::Critical(this, QCoreApplication::translate("CKelvoSimulation", "Read File"),
                         QStringLiteral("Failed to open global.log file for reading"));
        return false;
    }
    m_echoDirectory = QFileInfo(filePath).absolutePath();
    SetEchoLines(GlobalLog::ReadEchoLines(file));
    return !m_echoLines.isEmpty();
}

QString CKelvoSimulation::GetEchoDirectory() const
{
    return m_echoDirectory.isEmpty() ? GetString(QStringLiteral("Directory"), QString()) : m_echoDirectory;
}

QStringList CKelvoSimulation::ReadLogSection(const QString &heading, const QString &endMarker,
                                             const QString &secondEndMarker) const
{
    QStringList markers;
    // An empty marker is contained in every line and would close the section at once, so it is
    // left out.
    if (!endMarker.isEmpty())
        markers.append(endMarker);
    if (!secondEndMarker.isEmpty())
        markers.append(secondEndMarker);
    return ReadLogSectionLines(heading, markers, QStringList());
}

QStringList CKelvoSimulation::ReadLogSectionLines(const QString &heading, const QStringList &endMarkers,
                                                  const QStringList &exceptions) const
{
    const QChar unitSeparator(0x1f);
    // The list sizes tell an empty list from a list of one empty text, which join to the same
    // string.
    const QString key = heading + unitSeparator + endMarkers.join(QChar(0x1e)) + unitSeparator +
                        exceptions.join(QChar(0x1e)) + unitSeparator + QString::number(endMarkers.size()) +
                        unitSeparator + QString::number(exceptions.size());
    const auto cached = m_sectionCache.constFind(key);
    if (cached != m_sectionCache.constEnd())
        return cached.value();
    const QStringList section = GlobalLog::ReadSection(m_echoLines, heading, endMarkers, exceptions);
    // Empty results are kept too, so an absent heading is searched for only once per echo.
    m_sectionCache.insert(key, section);
    return section;
}
