// The output and log declarations the echo of a run repeats: output entries
// for the run files, and log items for the tables the solver appends to.

#include "core/debuglog.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/itemtables.h"

#include <QDir>

namespace
{
const QString kOutHeading = QStringLiteral("###### Out ######");
const QString kOutEnd = QStringLiteral("#############");

// Blanks inside the text go as well, not just those at its ends, so keywords compare equal however
// the echo pads them. Texts whose inner blanks matter have to be cut from the original line
// instead.
QString WithoutBlanksAndHashes(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('#'));
    text.remove(QLatin1Char('\t'));
    return text;
}

// The parameter texts of a "contain:" line as the echo writes them: the
// descriptions may hold blanks, so they are cut from the line before its
// blanks go, each trimmed; empty texts are kept.
QStringList ContainedParameterTexts(QString line)
{
    line.remove(QLatin1Char('#'));
    line.remove(QLatin1Char('\t'));
    // The list runs from the first "contain:" to the next ";", so a word after the semicolon, such
    // as "separated", does not become a parameter. "contain: a b, c; separated" gives "a b" and
    // "c".
    const QString list = line.section(QLatin1String("contain:"), 1, -1).section(QLatin1Char(';'), 0, 0);
    QStringList texts = list.split(QLatin1Char(','));
    for (QString &text : texts)
        text = text.trimmed();
    return texts;
}

// The text after the last ":" of an "fn:" line, trimmed.
QString FunctionLineText(QString line)
{
    line.remove(QLatin1Char('#'));
    line.remove(QLatin1Char('\t'));
    return line.section(QLatin1Char(':'), -1).trimmed();
}

// The two flags come from the words "start" and "end" anywhere in the field. Step and interval are
// read only from three pieces with an "end" among them: "10:end:5" gives first step 10 and
// interval 5, while "start:end:5" gives interval 5 and leaves the first step at its initial value.
// A piece that is no number reads as 0.
void ReadOutputSchedule(const QString &field, SOutputEntry &entry)
{
    entry.atStart = field.contains(QLatin1String("start"));
    entry.atEnd = field.contains(QLatin1String("end"));
    const QStringList parts = field.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || !entry.atEnd)
        return;
    if (!entry.atStart)
        entry.firstStep = parts.at(0).toLongLong(nullptr, 10);
    entry.interval = parts.at(2).toLongLong(nullptr, 10);
}

// 1 stands for nodes and 2 for cells; a field without "node" counts as cells. IsWholeZoneEntry
// measures a zone by the same 1.
qint32 OutputLocation(const QString &field)
{
    return field.contains(QLatin1String("node")) ? 1 : 2;
}

// Needs at least six fields, because the sixth is read for the type; ReadOutputEntries calls it
// with six or seven.
SOutputEntry ReadFullOutput(const QStringList &fields)
{
    SOutputEntry entry;
    // The first field holds kind and name around a colon: "p3d:flow" gives type 0 and the name
    // "flow". For other kinds the sixth field decides between types 1 and 2.
    const QString kind = fields.at(0).split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
    if (kind.contains(QLatin1String("p3d")))
        entry.type = 0;
    else
        entry.type = fields.at(5).contains(QLatin1String("horizontal")) ? 1 : 2;
    entry.name = fields.at(0).trimmed().split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1);
    entry.name.remove(QLatin1Char(' '));
    entry.location = OutputLocation(fields.at(1));
    // The stored number is the keyword's place in the list. An unknown keyword keeps the entry's
    // initial value.
    const int overwrite = GetOutputOverwriteKeywords().indexOf(fields.at(2).trimmed());
    if (overwrite >= 0)
        entry.overwrite = overwrite;
    // The schedule is taken from the last field, so it is found with six fields and with seven.
    ReadOutputSchedule(fields.last(), entry);
    return entry;
}

// "i=1,97": the first and the last number after the last "=".
void ReadOutputRange(const QString &field, qint64 &first, qint64 &last)
{
    // A single number serves as both ends: "k=5" gives 5 and 5. Splitting without skipping empty
    // parts yields at least one part, so first() and last() have something to return.
    const QStringList parts = field.section(QLatin1Char('='), -1).split(QLatin1Char(','));
    first = parts.first().toLongLong(nullptr, 10);
    last = parts.last().toLongLong(nullptr, 10);
}

// Appends one name, one start and one end per call, so that the same index in the three lists
// means the same zone line. WriteOutputEntry walks them by that index. The field must have a head
// and one range for each of i, j and k.
void ReadOutputZone(const QStringList &fields, SOutputEntry &entry)
{
    const QString &head = fields.at(0);
    // With a colon the name is what follows the first one; without a colon the whole field is the
    // name.
    entry.zoneNames.append((head.contains(QLatin1Char(':')) ? head.section(QLatin1Char(':'), 1) : head).trimmed());
    IVector3D start;
    IVector3D end;
    ReadOutputRange(fields.at(1), start.x, end.x);
    ReadOutputRange(fields.at(2), start.y, end.y);
    ReadOutputRange(fields.at(3), start.z, end.z);
    entry.start.append(start);
    entry.end.append(end);
}

// Log names become file names in the run directory; one that could name a
// file elsewhere is refused.
bool IsPlainLogName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

const QStringList &LogPeriodWords()
{
    // The place in this list is the number stored as "LogEvery", so "per.step" is 1. Reordering
    // the words would change the stored meaning.
    static const QStringList words = {QStringLiteral("per.iter"), QStringLiteral("per.step"),
                                      QStringLiteral("per.cycle")};
    return words;
}

// Group words become negative ids by their place, "global" -1, "all.zones" -2 and so on to
// "all.forces" -5. 0 means the word is no group and has to be looked up as an item name.
qint64 LogSubjectId(const QString &word)
{
    static const QStringList words = {QStringLiteral("global"), QStringLiteral("all.zones"),
                                      QStringLiteral("all.bodies"), QStringLiteral("all.formations"),
                                      QStringLiteral("all.forces")};
    const int index = words.indexOf(word);
    return index < 0 ? 0 : -1 - index;
}
} // namespace

// The number of fields between semicolons tells the lines apart. Six or seven open a full entry,
// three may open a short one, and what remains adds zones or parameters to the entry opened last.
// Such lines before the first entry are dropped.
QVector<SOutputEntry> CKelvoSimulation::ReadOutputEntries() const
{
    QVector<SOutputEntry> entries;
    // Once a full entry was read, a line of three fields no longer opens an entry of its own.
    bool fullSeen = false;
    for (const QString &line : ReadLogSection(kOutHeading, kOutEnd, QString())) {
        const QString text = WithoutBlanksAndHashes(line);
        const QStringList fields = text.split(QLatin1Char(';'));
        if (fields.size() == 6 || fields.size() == 7) {
            entries.append(ReadFullOutput(fields));
            fullSeen = true;
        } else if (fields.size() == 3 && !fullSeen &&
                   (fields.at(1) == QLatin1String("node") || fields.at(1) == QLatin1String("cell")) &&
                   !text.contains(QLatin1String("contain")) && !text.contains(QLatin1Char('!'))) {
            SOutputEntry entry;
            entry.name = fields.at(0).trimmed();
            entry.location = OutputLocation(fields.at(1));
            ReadOutputSchedule(fields.at(2), entry);
            entries.append(entry);
        } else if (!entries.isEmpty()) {
            // The reference stays valid because this branch appends nothing to entries itself.
            SOutputEntry &entry = entries.last();
            // Tested before the field count, so a parameter list that happens to have four fields
            // is not taken for a zone line. Several such lines for one entry add up.
            if (text.startsWith(QLatin1String("contain:"))) {
                entry.hasParameterList = true;
                entry.isCombined = !text.contains(QLatin1String("separated"));
                entry.parameters += ContainedParameterTexts(line);
            } else if (fields.size() == 4) {
                ReadOutputZone(fields, entry);
            } else if (fields.size() == 1 && text.startsWith(QLatin1String("fn:"))) {
                entry.parameters.append(FunctionLineText(line));
            }
        }
    }
    return entries;
}

// Collects the names an "items" line may refer to, then walks the lines: a "log" line creates an
// item, and the "items" lines after it add their subjects to that item. The caller owns what is
// put into items; nothing is inserted into the simulation here.
void CKelvoSimulation::ReadLogItems(const QString &directory, std::vector<std::unique_ptr<CLogItem>> &items) const
{
    QString folder = QDir(directory).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const qint64 base = GetImportBaseId();
    QStringList itemNames;
    QVector<qint64> itemIds;
    for (CItem *item : GetItemsOfKind(-1)) {
        // Only items with an id above the import's base can be named by a log, so an older item of
        // the same name is not picked. The two lists grow together and share their index.
        const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
        if (!kelvoItem || item->GetItemId() <= base)
            continue;
        itemNames.append(kelvoItem->GetAnalyzeName());
        itemIds.append(item->GetItemId());
    }

    // Points at an object owned through items. Growth of the vector moves the owning pointers but
    // not the object, so this one stays valid.
    CLogItem *current = nullptr;
    for (const QString &line : ReadLogSection(kOutHeading, kOutEnd, QString())) {
        const QStringList parts = WithoutBlanksAndHashes(line).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString head = parts.value(0);
        if (head == QLatin1String("log")) {
            const QStringList fields = parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QString name = fields.value(0).trimmed();
            const int period = LogPeriodWords().indexOf(fields.value(1));
            if (period < 0)
                continue;
            if (!IsPlainLogName(name)) {
                CDebugLog::Instance()->Log(QStringLiteral("Log \"%1\" of the echo ignored: not a file name").arg(name),
                                           1);
                // Without a current log, the "items" lines of the refused one are skipped instead
                // of being added to the log before it.
                current = nullptr;
                continue;
            }
            auto item = std::make_unique<CLogItem>();
            item->SetAnalyzeName(name);
            item->SetNamePart(name, 0);
            item->SetString(QStringLiteral("LogName"), name, QString());
            // Both texts are filled in by one arg call, so a "%1" or "%2" within the folder's own
            // name is not replaced in turn. The folder already ends in a slash.
            item->SetString(QStringLiteral("FileName"), QStringLiteral("%1%2.log").arg(folder, name), QString());
            item->SetInt64(QStringLiteral("LogEvery"), period, 2);
            // Taken before the move, which leaves the local pointer empty.
            current = item.get();
            items.push_back(std::move(item));
        } else if (head == QLatin1String("items")) {
            if (!current)
                continue;
            for (const QString &entry : parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QStringList pair = entry.split(QLatin1Char('@'), Qt::SkipEmptyParts);
                const QString parameter = pair.value(0);
                if (!GetLogParameterNames(2).contains(parameter))
                    continue;
                // A parameter written without a scope ("default") is the
                // whole simulation's.
                qint64 subject = entry.contains(QLatin1Char('@')) ? LogSubjectId(pair.value(1)) : -1;
                // Not a group word, so the scope must be the name of an imported item. An empty
                // scope, as in "x@", is refused even if some item has an empty name; with equal
                // names the first item is used.
                if (subject == 0) {
                    const int index = itemNames.indexOf(pair.value(1));
                    if (index < 0 || pair.value(1).isEmpty())
                        continue;
                    subject = itemIds.at(index);
                }
                current->AddSubject(subject, parameter);
            }
        } else {
            // Another head ends the log, so "items" lines count only while nothing else stands
            // between them and their "log" line.
            current = nullptr;
        }
    }
}
