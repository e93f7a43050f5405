// Formations, their reference values and the placement of formations,
// bodies and zones read back from the echo's transformation blocks.

#include "core/transform.h"
#include "modules/kelvo/echo/globallog.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/kelvosimulation.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace
{
const QLatin1String kPlacementHeading("# Transformations for ");
const QLatin1String kPlacementEnd("#############");
// The echo's own name of the formation shown as "Default Formation".
const QLatin1String kEchoDefaultFormation("formation");
const QLatin1String kDefaultFormation("Default Formation");

const QStringList &PlacementEndMarkers()
{
    static const QStringList markers = {kPlacementEnd, QStringLiteral("# Transformations for")};
    return markers;
}

// Lines that close a block unless they are one of its own conversion lines.
const QStringList &PlacementExceptions()
{
    static const QStringList exceptions = {QStringLiteral("convert I"), QStringLiteral("convert J"),
                                           QStringLiteral("convert K")};
    return exceptions;
}

QString PlacementHeading(const QString &kind, const QString &name)
{
    return QStringLiteral("# Transformations for %1: %2 ").arg(kind, name);
}

// The name after the first ":" of a transformation heading line.
QString TransformHeadingName(const QString &line)
{
    QString name = line.split(QLatin1Char(':'), Qt::KeepEmptyParts).mid(1).join(QLatin1Char(':'));
    name.remove(QLatin1Char('#'));
    return name.trimmed();
}

// "(a, b, c)" (or, with wordSeparated, "(a b c)") anywhere in the line,
// with exactly one pair of parentheses.
bool ParseParenthesisedTriple(const QString &line, bool wordSeparated, DVector3D &value)
{
    const QStringList open = line.split(QLatin1Char('('), Qt::KeepEmptyParts);
    if (open.size() != 2)
        return false;
    const QStringList close = open.at(1).split(QLatin1Char(')'), Qt::KeepEmptyParts);
    if (close.size() != 2)
        return false;
    const QStringList texts = close.first().split(wordSeparated ? QLatin1Char(' ') : QLatin1Char(','),
                                                  Qt::KeepEmptyParts);
    if (texts.size() != 3)
        return false;
    double numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = texts.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    value = DVector3D(numbers[0], numbers[1], numbers[2]);
    return true;
}

// "(x, y, z)" up to its first ")", blanks ignored.
bool ParseReferenceTriple(const QString &text, DVector3D &value)
{
    QString compact = text;
    compact.remove(QLatin1Char('('));
    compact.remove(QLatin1Char(' '));
    const QStringList closed = compact.split(QLatin1Char(')'), Qt::SkipEmptyParts);
    if (closed.isEmpty())
        return false;
    const QStringList texts = closed.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.size() != 3)
        return false;
    double numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = texts.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    value = DVector3D(numbers[0], numbers[1], numbers[2]);
    return true;
}

// The placement a block gives: rotation rows three lines apart, offsets
// and scales in the order the solver applied them.
STransform TransformOfBlock(const QStringList &block)
{
    STransform transform;
    for (int index = 0; index < block.size(); ++index) {
        const QString &line = block.at(index);
        DVector3D triple;
        if (line.contains(QLatin1String("offset"))) {
            if (!ParseParenthesisedTriple(line, false, triple))
                continue;
            transform.PreTranslate(triple);
        }
        if (line.contains(QLatin1String("scale"))) {
            if (!ParseParenthesisedTriple(line, false, triple))
                continue;
            transform.ScaleAbout(triple, DVector3D(0.0, 0.0, 0.0));
        }
        if (line.contains(QLatin1String("rotate")) && index + 6 < block.size()) {
            DVector3D rows[3];
            if (!ParseParenthesisedTriple(line, true, rows[0]) ||
                !ParseParenthesisedTriple(block.at(index + 3), true, rows[1]) ||
                !ParseParenthesisedTriple(block.at(index + 6), true, rows[2]))
                continue;
            DMatrix4x4 rotation;
            for (int row = 0; row < 3; ++row) {
                rotation.m[4 * row + 0] = rows[row].x;
                rotation.m[4 * row + 1] = rows[row].y;
                rotation.m[4 * row + 2] = rows[row].z;
            }
            transform.PreMultiplyMatrix(rotation);
            index += 6;
        }
    }
    return transform;
}

IVector3D GridConvertOfBlock(const QStringList &block)
{
    IVector3D flags(0, 0, 0);
    for (const QString &line : block) {
        if (line.contains(QLatin1String("convert I")))
            flags.x = 1;
        else if (line.contains(QLatin1String("convert J")))
            flags.y = 1;
        else if (line.contains(QLatin1String("convert K")))
            flags.z = 1;
    }
    return flags;
}

// The blocks of the items one reading asks for, found in one pass over the
// echo: a section read per item would go through the whole echo for each
// of thousands of zones. Block(heading) is what the section read of that
// heading gives.
class CPlacementBlocks
{
public:
    CPlacementBlocks(const QStringList &lines, const QSet<QString> &headings) : m_lines(lines)
    {
        int longest = 0;
        for (const QString &heading : headings)
            longest = qMax(longest, heading.size());
        // A heading ends with a blank and may hold blanks: every text from
        // the start of a heading to a blank, no longer than the longest
        // heading asked for, may be one.
        for (int index = 0; index < lines.size(); ++index) {
            const QString &line = lines.at(index);
            for (int at = line.indexOf(kPlacementHeading); at >= 0; at = line.indexOf(kPlacementHeading, at + 1)) {
                for (int blank = line.indexOf(QLatin1Char(' '), at + kPlacementHeading.size());
                     blank >= 0 && blank - at < longest; blank = line.indexOf(QLatin1Char(' '), blank + 1)) {
                    const QString candidate = line.mid(at, blank - at + 1);
                    if (headings.contains(candidate) && !m_firstLine.contains(candidate))
                        m_firstLine.insert(candidate, index);
                }
            }
        }
        // For each line, the first line from it on that closes a block.
        m_nextEnd.resize(lines.size() + 1);
        m_nextEnd[lines.size()] = lines.size();
        for (int index = lines.size() - 1; index >= 0; --index) {
            const bool closes = GlobalLog::EndsSection(lines.at(index), PlacementEndMarkers(), PlacementExceptions());
            m_nextEnd[index] = closes ? index : m_nextEnd[index + 1];
        }
    }

    QStringList Block(const QString &heading) const
    {
        const int at = m_firstLine.value(heading, -1);
        if (at < 0)
            return QStringList();
        return m_lines.mid(at + 1, m_nextEnd.at(at + 1) - (at + 1));
    }

private:
    const QStringList &m_lines;
    QHash<QString, int> m_firstLine;
    QVector<int> m_nextEnd;
};

// The name the echo gives an item's block.
QString PlacementEchoName(qint64 kind, const QString &analyzeName)
{
    if (kind == CKelvoItem::kFormationKind && analyzeName == kDefaultFormation)
        return kEchoDefaultFormation;
    return analyzeName;
}
} // namespace

bool CKelvoSimulation::ReadFormations()
{
    const QStringList bodyNames = ImportedNameTable(CKelvoItem::kBodyKind);
    const QList<CItem *> bodies = GetItemsOfKind(CKelvoItem::kBodyKind);
    // Each new formation with the name the echo gives it: the forces pass
    // looks formations up by that name, not by the one shown.
    QList<QPair<QString, CFormation *>> formations;
    CFormation *formation = nullptr;

    const QStringList blocks = ReadLogSection(QStringLiteral("# Transformations for :  "),
                                              QStringLiteral("###################################"), QString());
    for (const QString &line : blocks) {
        if (line.contains(QLatin1String("Transformations for formation:"))) {
            const QString echoName = TransformHeadingName(line);
            const QString name = echoName == kEchoDefaultFormation ? QString(kDefaultFormation) : echoName;
            const qint64 id = CreateItem(CKelvoItem::kFormationKind, -1, false, -1, -1, 0);
            formation = dynamic_cast<CFormation *>(GetItem(id, -1));
            if (formation) {
                SetNamePartsFromAnalyzeName(*formation, name);
                formations.append({echoName, formation});
            }
        }
        if (formation && line.contains(QLatin1String("Transformations for body:"))) {
            const int index = bodyNames.indexOf(TransformHeadingName(line));
            if (index >= 0 && !bodyNames.at(index).isEmpty())
                formation->AddChild(bodies.at(index)->GetItemId(), false);
        }
    }

    formation = nullptr;
    const QStringList forces = ReadLogSection(QStringLiteral("## Forces "), QStringLiteral("#############"), QString());
    for (const QString &line : forces) {
        QString text = line;
        text.remove(QLatin1Char('#'));
        const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        if (QString(pieces.first()).remove(QLatin1Char(' ')) == QLatin1String("formation")) {
            const QString wanted = QString(pieces.value(1)).remove(QLatin1Char(' '));
            formation = nullptr;
            for (const auto &entry : qAsConst(formations)) {
                if (entry.first == wanted) {
                    formation = entry.second;
                    break;
                }
            }
            continue;
        }
        if (!formation)
            continue;
        const QString key = pieces.first().trimmed();
        const QString value = pieces.value(1);
        DVector3D triple;
        if (key == QLatin1String("Ref. Area")) {
            // A value that is no number stays unset: 0 would divide every
            // coefficient by zero.
            bool ok = false;
            const double area = value.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0).toDouble(&ok);
            if (ok)
                formation->SetRefArea(area);
        } else if (key == QLatin1String("Ref. Len")) {
            if (ParseReferenceTriple(value, triple))
                formation->SetRefLength(triple);
        } else if (key == QLatin1String("Ref. Point")) {
            if (ParseReferenceTriple(value, triple))
                formation->SetRefPoint(triple);
        }
    }
    return true;
}

QStringList CKelvoSimulation::ReadItemBlock(const QString &kind, const QString &name) const
{
    return ReadLogSectionLines(PlacementHeading(kind, name), PlacementEndMarkers(), PlacementExceptions());
}

STransform CKelvoSimulation::ReadItemTransform(const QString &kind, const QString &name) const
{
    return TransformOfBlock(ReadItemBlock(kind, name));
}

IVector3D CKelvoSimulation::ReadGridConvert(const QString &kind, const QString &name) const
{
    return GridConvertOfBlock(ReadItemBlock(kind, name));
}

bool CKelvoSimulation::ReadItemTransforms(bool applyFlips)
{
    // Formations, then bodies, then zones: each placement replaces the one
    // of the zones below, so a zone ends with the last that gives one.
    const struct
    {
        qint64 kind;
        QLatin1String word;
    } placed[] = {{CKelvoItem::kFormationKind, QLatin1String("formation")},
                  {CKelvoItem::kBodyKind, QLatin1String("body")},
                  {CKelvoItem::kZoneKind, QLatin1String("zone")}};

    QVector<QPair<CKelvoItem *, QString>> items[3];
    QSet<QString> headings;
    for (int n = 0; n < 3; ++n) {
        for (CItem *item : GetItemsOfKind(placed[n].kind)) {
            auto *kelvoItem = dynamic_cast<CKelvoItem *>(item);
            if (!kelvoItem || item->GetItemId() <= GetImportBaseId())
                continue;
            const QString heading =
                PlacementHeading(placed[n].word, PlacementEchoName(placed[n].kind, kelvoItem->GetAnalyzeName()));
            items[n].append({kelvoItem, heading});
            headings.insert(heading);
        }
    }

    const CPlacementBlocks blocks(GetEchoLines(), headings);
    for (int n = 0; n < 3; ++n) {
        for (const auto &item : qAsConst(items[n])) {
            const QStringList block = blocks.Block(item.second);
            const STransform transform = TransformOfBlock(block);
            if (!transform.isIdentity)
                item.first->ApplyToTree(transform, false);
            if (placed[n].kind == CKelvoItem::kZoneKind)
                item.first->SetGridConvert(GridConvertOfBlock(block), applyFlips);
        }
    }
    return true;
}
