// Formations, their reference values and the placement of formations,
// bodies and zones read back from the echo's transformation blocks.

#include "core/transform.h"
#include "modules/kelvo/bodies.h"
#include "modules/kelvo/kelvosimulation.h"

namespace
{
// The name after the first ":" of a transformation heading line.
QString TransformHeadingName(const QString &line)
{
    // Only the first colon ends the heading; later ones are joined back, so "# Transformations for
    // body: a:b #" gives "a:b". A line without a colon gives an empty name.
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
    // Empty pieces are kept and counted, so in the word-separated form "(1 0 0)" passes while "(1
    // 0 0)", with a doubled blank, has four pieces and is refused.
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
    // Written only once all three numbers are read, so a refused line leaves the caller's value as
    // it was.
    value = DVector3D(numbers[0], numbers[1], numbers[2]);
    return true;
}

// "(x, y, z)" up to its first ")", blanks ignored.
bool ParseReferenceTriple(const QString &text, DVector3D &value)
{
    QString compact = text;
    compact.remove(QLatin1Char('('));
    compact.remove(QLatin1Char(' '));
    // Whatever follows the first ")" is dropped: "(0.25, 0, 0) #" is cut to "0.25,0,0". A missing
    // ")" is tolerated, as the whole text is then the first piece.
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
} // namespace

// Works in two passes: the transformation blocks create the formations and attach their bodies,
// then the forces section fills in reference values on those formations. Absent sections and
// unreadable values are passed over; the result is true on every path.
bool CKelvoSimulation::ReadFormations()
{
    // An index found in this table is used directly on the list of bodies below, so both must keep
    // the same order and length.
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
            const QString name = echoName == QLatin1String("formation") ? QStringLiteral("Default Formation") : echoName;
            const qint64 id = CreateItem(CKelvoItem::kFormationKind, -1, false, -1, -1, 0);
            // When the cast fails this becomes null, so the bodies that follow are dropped rather
            // than added to the formation before.
            formation = dynamic_cast<CFormation *>(GetItem(id, -1));
            if (formation) {
                SetNamePartsFromAnalyzeName(*formation, name);
                formations.append({echoName, formation});
            }
        }
        // A body belongs to the last formation heading above it; one that comes before any
        // formation is ignored.
        if (formation && line.contains(QLatin1String("Transformations for body:"))) {
            const int index = bodyNames.indexOf(TransformHeadingName(line));
            // An unnamed table entry would otherwise match a heading whose name is empty.
            if (index >= 0 && !bodyNames.at(index).isEmpty())
                formation->AddChild(bodies.at(index)->GetItemId(), false);
        }
    }

    // Without this reset, values ahead of the first formation line would land on the last
    // formation created above.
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
            // Cleared before the search, so the values under an unknown name are skipped instead
            // of overwriting the previous formation's. Of equal names the first created wins.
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
            // Only the first word counts: " 12.5 in" gives 12.5, and an empty value fails the
            // conversion.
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
    // The blank after the name keeps the heading for "wing" from being the start of the one for
    // "wing2". Both texts go in with one arg call, so a "%2" inside a kind is not replaced.
    return ReadLogSectionLines(QStringLiteral("# Transformations for %1: %2 ").arg(kind, name),
                               {QStringLiteral("#############"), QStringLiteral("# Transformations for")},
                               {QStringLiteral("convert I"), QStringLiteral("convert J"), QStringLiteral("convert K")});
}

// Steps are gathered in the order the block lists them, and that order matters: moving x = 1 by 1
// and then doubling gives 4, doubling first gives 3. Without a usable line the transform stays as
// constructed.
STransform CKelvoSimulation::ReadItemTransform(const QString &kind, const QString &name) const
{
    STransform transform;
    const QStringList block = ReadItemBlock(kind, name);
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
        // The rows of the matrix stand three lines apart, the first on the "rotate" line itself.
        // With that line at index 4 they are read from 4, 7 and 10, so the block needs at least 11
        // lines.
        if (line.contains(QLatin1String("rotate")) && index + 6 < block.size()) {
            DVector3D rows[3];
            // One bad row discards the whole rotation, and reading goes on at the very next line.
            if (!ParseParenthesisedTriple(line, true, rows[0]) ||
                !ParseParenthesisedTriple(block.at(index + 3), true, rows[1]) ||
                !ParseParenthesisedTriple(block.at(index + 6), true, rows[2]))
                continue;
            // The rows fill m[0] to m[2], m[4] to m[6] and m[8] to m[10]; the other entries keep
            // what the constructor gave them.
            DMatrix4x4 rotation;
            for (int row = 0; row < 3; ++row) {
                rotation.m[4 * row + 0] = rows[row].x;
                rotation.m[4 * row + 1] = rows[row].y;
                rotation.m[4 * row + 2] = rows[row].z;
            }
            transform.PreMultiplyMatrix(rotation);
            // Together with the loop's own increment this resumes just after the third row.
            index += 6;
        }
    }
    return transform;
}

// Gives 1 for each axis whose convert line is in the item's block and 0 for the others; repeated
// lines change nothing, and an empty block gives (0, 0, 0).
IVector3D CKelvoSimulation::ReadGridConvert(const QString &kind, const QString &name) const
{
    IVector3D flags(0, 0, 0);
    for (const QString &line : ReadItemBlock(kind, name)) {
        if (line.contains(QLatin1String("convert I")))
            flags.x = 1;
        else if (line.contains(QLatin1String("convert J")))
            flags.y = 1;
        else if (line.contains(QLatin1String("convert K")))
            flags.z = 1;
    }
    return flags;
}
