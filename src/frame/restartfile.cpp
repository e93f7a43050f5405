/*
 * Turns a saved window state, or a single simulation, into bytes and back. Writers nest records as
 * length-prefixed byte arrays: the layout tree holds a blob per child splitter, and a complete
 * restart holds a blob per viewer. Readers take the fields in exactly the order the writers put
 * them, through a reader that checks the remaining size first, and pass the first failure up as a
 * result code with a reason. A complete restart is finally checked as a whole, because its pane
 * ids, next id and viewer list refer to one another.
 */
#include "frame/restartfile.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <cmath>
#include <limits>

namespace
{
// QDataStream writes this length for a null QByteArray and 0 for an empty one that is not null.
constexpr quint32 kNullLength = 0xFFFFFFFFu;

// Reads big-endian fields and refuses, with a reason, any field or count that
// needs more bytes than are left, before anything is allocated for it.
class CFieldReader
{
public:
    explicit CFieldReader(const QByteArray &bytes) : m_stream(bytes) {}

    bool Int64(qint64 &value, const char *what)
    {
        if (!Need(8, what))
            return false;
        m_stream >> value;
        return true;
    }

    bool Double(double &value, const char *what)
    {
        if (!Need(8, what))
            return false;
        m_stream >> value;
        return true;
    }

    // Reads the form QDataStream gives a byte array: a 32-bit length, then that many bytes. It is
    // decoded by hand so that a false length is refused before the buffer is allocated.
    bool Bytes(QByteArray &value, const char *what)
    {
        if (!Need(4, what))
            return false;
        quint32 length = 0;
        m_stream >> length;
        if (length == kNullLength) {
            value = QByteArray();
            return true;
        }
        if (!Need(length, what))
            return false;
        // QByteArray("") is empty but not null, so null and empty arrays both come back as they
        // were written. The cast follows the size test, which has bounded the length by the bytes
        // present.
        value = length == 0 ? QByteArray("") : QByteArray(int(length), Qt::Uninitialized);
        if (length > 0)
            m_stream.readRawData(value.data(), int(length));
        return true;
    }

    template <typename T>
    bool List(QList<T> &values, const char *what)
    {
        if (!Need(4, what))
            return false;
        quint32 count = 0;
        m_stream >> count;
        // The product is formed in 64 bits: 536870912 elements of 8 bytes make 4294967296, which
        // would wrap to 0 in 32 bits and pass the test. It takes sizeof(T) as the encoded size of
        // an element, so T must be a type whose stream form has that size, as qint64 has.
        if (!Need(qint64(count) * qint64(sizeof(T)), what))
            return false;
        values.clear();
        values.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            T value;
            m_stream >> value;
            values.append(value);
        }
        return true;
    }

    // A count of records each at least minimumSize bytes long.
    bool Count(qint64 &count, qint64 minimumSize, const char *what)
    {
        if (!Int64(count, what))
            return false;
        if (count < 0)
            return Fail(QStringLiteral("%1 is negative (%2)").arg(QLatin1String(what)).arg(count));
        // Dividing avoids the overflow that multiplying a huge count could cause. With 40 bytes
        // left and records of at least 16, 40 / 16 gives 2, so a count of 3 is refused.
        // minimumSize must be above zero.
        if (count > Left() / minimumSize)
            return Fail(QStringLiteral("%1 (%2) exceeds the bytes left").arg(QLatin1String(what)).arg(count));
        return true;
    }

    bool Fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    qint64 Left() const { return m_stream.device()->bytesAvailable(); }
    const QString &Reason() const { return m_reason; }

private:
    // Consumes nothing itself, so a caller that gets false has not touched the field it asked
    // about; the reason names that field.
    bool Need(qint64 size, const char *what)
    {
        if (Left() >= size)
            return true;
        return Fail(QStringLiteral("%1 is cut short").arg(QLatin1String(what)));
    }

    QDataStream m_stream;
    QString m_reason;
};

// Lets a reader record the reason and leave in a single return statement.
RestartRead_e Malformed(QString &reason, const QString &why)
{
    reason = why;
    return RestartRead_Malformed;
}

// Reads one splitter and recurses into its children, each parsed by a reader of its own over its
// own blob, so a child cannot read into its sibling. The root has depth 0 and a depth equal to the
// limit is still accepted; the limit bounds the recursion a file can cause.
RestartRead_e ReadLayout(const QByteArray &blob, SPaneLayout &layout, int depth, QString &reason)
{
    if (depth > RestartFile::kMaxSplitterDepth)
        return Malformed(reason, QStringLiteral("splitters nest deeper than %1").arg(RestartFile::kMaxSplitterDepth));
    CFieldReader in(blob);
    qint64 children = 0;
    if (!in.Int64(layout.orientation, "the splitter orientation") || !in.List(layout.sizes, "the splitter sizes") ||
        !in.Int64(children, "the splitter child count"))
        return Malformed(reason, in.Reason());
    if (layout.orientation != 1 && layout.orientation != 2)
        return Malformed(reason, QStringLiteral("unknown splitter orientation %1").arg(layout.orientation));

    // The caller's layout may hold an earlier tree; after clearing, a node ends up with either two
    // children or one pane, not both.
    layout.children.clear();
    layout.panes.clear();
    if (children == 2) {
        layout.children.resize(2);
        for (SPaneLayout &child : layout.children) {
            QByteArray childBlob;
            if (!in.Bytes(childBlob, "a child splitter"))
                return Malformed(reason, in.Reason());
            // The nested call has already set the reason, so it is passed on unchanged.
            if (ReadLayout(childBlob, child, depth + 1, reason) != RestartRead_Ok)
                return RestartRead_Malformed;
        }
        return RestartRead_Ok;
    }
    // The window's trees hold one pane per leaf splitter and nothing else.
    if (children != 1)
        return Malformed(reason, QStringLiteral("a splitter holds %1 children").arg(children));
    SRestartPane pane;
    if (!in.Int64(pane.kind, "a pane record") || !in.Int64(pane.paneId, "a pane record") ||
        !in.Int64(pane.viewerId, "a pane record") || !in.Int64(pane.value, "a pane record"))
        return Malformed(reason, in.Reason());
    if (pane.kind != RestartPane_Ogl && pane.kind != RestartPane_Analysis)
        return Malformed(reason, QStringLiteral("unknown pane kind %1").arg(pane.kind));
    layout.panes.append(pane);
    return RestartRead_Ok;
}

// Depth first: a node's own panes, then those of its children in order, so the panes come out in
// the order of the leaves.
void AppendPanes(const SPaneLayout &layout, QVector<SRestartPane> &panes)
{
    panes += layout.panes;
    for (const SPaneLayout &child : layout.children)
        AppendPanes(child, panes);
}

// The tree must be one the window can hold: a 3-D pane to keep, distinct
// positive pane ids below the next one, and viewers that 3-D panes show.
RestartRead_e CheckConsistency(const SCompleteRestart &restart, QString &reason)
{
    const QVector<SRestartPane> panes = RestartFile::CollectPanes(restart.layout);
    QSet<qint64> paneIds;
    QSet<qint64> oglViewers;
    for (const SRestartPane &pane : panes) {
        // With a next id of 5, the ids 1 to 4 pass. An id at or above the next one could be handed
        // out again to a new pane.
        if (pane.paneId < 1 || pane.paneId >= restart.nextPaneId)
            return Malformed(reason, QStringLiteral("pane id %1 is outside 1 to %2")
                                         .arg(pane.paneId)
                                         .arg(restart.nextPaneId - 1));
        if (paneIds.contains(pane.paneId))
            return Malformed(reason, QStringLiteral("pane id %1 appears twice").arg(pane.paneId));
        paneIds.insert(pane.paneId);
        // Viewer ids are checked for 3-D panes alone; an analysis pane keeps whatever it carries.
        // Since the ids go into a set, several 3-D panes may share a viewer.
        if (pane.kind == RestartPane_Ogl) {
            if (pane.viewerId < 0)
                return Malformed(reason, QStringLiteral("viewer id %1 is negative").arg(pane.viewerId));
            oglViewers.insert(pane.viewerId);
        }
    }
    if (oglViewers.isEmpty())
        return Malformed(reason, QStringLiteral("the layout has no 3-D pane"));
    // The largest value leaves no room to count on from it.
    if (restart.nextPaneId == std::numeric_limits<qint64>::max())
        return Malformed(reason, QStringLiteral("the next pane id is out of range"));
    // The check runs one way: a listed viewer needs a 3-D pane, but a viewer that a pane shows may
    // be absent from the list.
    QSet<qint64> listed;
    for (const qint64 viewerId : restart.viewerIds) {
        if (!oglViewers.contains(viewerId))
            return Malformed(reason, QStringLiteral("viewer %1 has no 3-D pane").arg(viewerId));
        if (listed.contains(viewerId))
            return Malformed(reason, QStringLiteral("viewer %1 is listed twice").arg(viewerId));
        listed.insert(viewerId);
    }
    return RestartRead_Ok;
}

// NaN compares false with everything, so it is caught before the version test.
RestartRead_e ReadVersion(CFieldReader &in, double &version, QString &reason)
{
    if (!in.Double(version, "the format version"))
        return Malformed(reason, in.Reason());
    if (!std::isfinite(version))
        return Malformed(reason, QStringLiteral("the format version is not a number"));
    // Older and equal versions go on to be read. A newer one has its own result and leaves the
    // reason untouched, as the data is not known to be damaged.
    return version > RestartFile::kVersion ? RestartRead_TooNew : RestartRead_Ok;
}

// Leaves out the time, which the callers write separately, further on in their records.
QDataStream &operator<<(QDataStream &out, const SRestartSimulation &simulation)
{
    return out << simulation.moduleId << simulation.reference << simulation.displayState;
}
} // namespace

namespace RestartFile
{
// A child goes out as a byte array, so its length precedes it and ReadLayout can cut it out whole.
// Children take precedence: panes held by a node that also has children are not written.
// ReadLayout accepts two children or one pane, so a tree of another shape does not read back.
QByteArray WritePaneLayout(const SPaneLayout &layout)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out << layout.orientation << layout.sizes;
    if (!layout.children.empty()) {
        out << qint64(layout.children.size());
        for (const SPaneLayout &child : layout.children)
            out << WritePaneLayout(child);
        return blob;
    }
    out << qint64(layout.panes.size());
    for (const SRestartPane &pane : layout.panes)
        out << pane.kind << pane.paneId << pane.viewerId << pane.value;
    return blob;
}

// The times follow as a second counted list after the entries, so a record without them is simply
// shorter. One simulation with null reference and display state takes 8 + 16 + 8 + 8 = 40 bytes.
QByteArray WriteViewerRecord(const QVector<SRestartSimulation> &simulations)
{
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out << qint64(simulations.size());
    for (const SRestartSimulation &simulation : simulations)
        out << simulation;
    out << qint64(simulations.size());
    for (const SRestartSimulation &simulation : simulations)
        out << simulation.time;
    return record;
}

// No count of viewer records is written; ReadComplete takes it from the viewer ids. The viewers
// must therefore match viewerIds in number and order, or the fields after them are misread.
QByteArray WriteComplete(const SCompleteRestart &restart)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << restart.version << restart.dataFilters << restart.analyzeItems << restart.nextPaneId
        << WritePaneLayout(restart.layout) << restart.viewerIds;
    for (const QVector<SRestartSimulation> &viewer : restart.viewers)
        out << WriteViewerRecord(viewer);
    out << qint64(restart.oglStates.size());
    for (const QByteArray &state : restart.oglStates)
        out << state;
    out << qint64(restart.analysisReferences.size());
    for (const QByteArray &reference : restart.analysisReferences)
        out << reference;
    return bytes;
}

// The time comes last, behind the camera, so that ReadSimulation can treat it as optional.
QByteArray WriteSimulation(const SSimulationRestart &restart)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << restart.version << restart.simulation << restart.camera << restart.simulation.time;
    return bytes;
}

QVector<SRestartPane> CollectPanes(const SPaneLayout &layout)
{
    QVector<SRestartPane> panes;
    AppendPanes(layout, panes);
    return panes;
}

RestartRead_e ReadPaneLayout(const QByteArray &blob, SPaneLayout &layout, QString &reason)
{
    return ReadLayout(blob, layout, 0, reason);
}

RestartRead_e ReadViewerRecord(const QByteArray &record, QVector<SRestartSimulation> &simulations, QString &reason)
{
    CFieldReader in(record);
    qint64 count = 0;
    // An entry is a module id and two byte-array lengths at least.
    if (!in.Count(count, 16, "the viewer's simulation count"))
        return Malformed(reason, in.Reason());
    simulations.clear();
    simulations.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        SRestartSimulation simulation;
        if (!in.Int64(simulation.moduleId, "a simulation entry") ||
            !in.Bytes(simulation.reference, "a simulation entry") ||
            !in.Bytes(simulation.displayState, "a simulation entry"))
            return Malformed(reason, in.Reason());
        simulations.append(simulation);
    }
    // The times of the entries, in files that carry them.
    if (in.Left() == 0)
        return RestartRead_Ok;
    qint64 times = 0;
    if (!in.Count(times, 8, "the viewer's time count"))
        return Malformed(reason, in.Reason());
    // Times are matched to entries by position, so the two counts must agree.
    if (times != count)
        return Malformed(reason, QStringLiteral("the viewer's time count (%1) differs from its simulation count (%2)")
                                     .arg(times)
                                     .arg(count));
    for (SRestartSimulation &simulation : simulations) {
        if (!in.Double(simulation.time, "a simulation's time"))
            return Malformed(reason, in.Reason());
    }
    return RestartRead_Ok;
}

// Fills restart while reading, so after any result but RestartRead_Ok it may be partly filled and
// must not be used. The version comes first, and a newer file is given up before its other fields
// are interpreted.
RestartRead_e ReadComplete(const QByteArray &bytes, SCompleteRestart &restart, QString &reason)
{
    CFieldReader in(bytes);
    const RestartRead_e version = ReadVersion(in, restart.version, reason);
    if (version != RestartRead_Ok)
        return version;

    QByteArray layoutBlob;
    if (!in.Bytes(restart.dataFilters, "the data filters") || !in.Bytes(restart.analyzeItems, "the analysis items") ||
        !in.Int64(restart.nextPaneId, "the next pane id") || !in.Bytes(layoutBlob, "the pane layout") ||
        !in.List(restart.viewerIds, "the viewer ids"))
        return Malformed(reason, in.Reason());
    if (ReadPaneLayout(layoutBlob, restart.layout, reason) != RestartRead_Ok)
        return RestartRead_Malformed;

    restart.viewers.clear();
    for (int i = 0; i < restart.viewerIds.size(); ++i) {
        QByteArray record;
        if (!in.Bytes(record, "a viewer record"))
            return Malformed(reason, in.Reason());
        QVector<SRestartSimulation> simulations;
        if (ReadViewerRecord(record, simulations, reason) != RestartRead_Ok)
            return RestartRead_Malformed;
        restart.viewers.append(simulations);
    }

    // Both lists have the same form, a count followed by byte arrays, and are read in the order
    // they were written. The minimum of 4 is the length prefix that even a null entry has. Neither
    // count is compared with the panes in the layout.
    for (QVector<QByteArray> *list : {&restart.oglStates, &restart.analysisReferences}) {
        const bool ogl = list == &restart.oglStates;
        qint64 count = 0;
        if (!in.Count(count, 4, ogl ? "the 3-D pane count" : "the analysis pane count"))
            return Malformed(reason, in.Reason());
        list->clear();
        list->reserve(int(count));
        for (qint64 i = 0; i < count; ++i) {
            QByteArray entry;
            if (!in.Bytes(entry, ogl ? "a 3-D pane state" : "an analysis pane reference"))
                return Malformed(reason, in.Reason());
            list->append(entry);
        }
    }
    // Comes last because it needs the layout, the next pane id and the viewer ids together.
    return CheckConsistency(restart, reason);
}

RestartRead_e ReadSimulation(const QByteArray &bytes, SSimulationRestart &restart, QString &reason)
{
    CFieldReader in(bytes);
    const RestartRead_e version = ReadVersion(in, restart.version, reason);
    if (version != RestartRead_Ok)
        return version;
    if (!in.Int64(restart.simulation.moduleId, "the module id") ||
        !in.Bytes(restart.simulation.reference, "the data reference") ||
        !in.Bytes(restart.simulation.displayState, "the display state") || !in.Bytes(restart.camera, "the camera"))
        return Malformed(reason, in.Reason());
    // Set explicitly, so that a file ending after the camera yields -1 and not a time left in the
    // caller's record. If 1 to 7 bytes remain, the time counts as cut short and the read fails.
    restart.simulation.time = -1.0;
    if (in.Left() > 0 && !in.Double(restart.simulation.time, "the simulation's time"))
        return Malformed(reason, in.Reason());
    return RestartRead_Ok;
}
} // namespace RestartFile
