// The force directions, the envelopes the solver lists for zones and its
// legends, read back from the echo.

#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"

namespace
{
// The three numbers of "(x, y, z)" after the first "(" of the line.
bool ParseDirectionTriple(const QString &line, DVector3D &value)
{
    // "Drag direction vector (1, 0, 0)" leaves "1, 0, 0" once the ")" is gone. Without a "(" the
    // text is empty and the count below fails.
    QString inner = line.split(QLatin1Char('('), Qt::SkipEmptyParts).value(1);
    inner.remove(QLatin1Char(')'));
    const QStringList texts = inner.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.size() != 3)
        return false;
    double numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = texts.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    // Assigned only after all three numbers parsed, so a failed call leaves value alone.
    value = DVector3D(numbers[0], numbers[1], numbers[2]);
    return true;
}

// "i,j,k-i,j,k" as a box that ends inside dims; the start may be below 1.
bool ParseListedEnvelopeBox(const QString &text, const IVector3D &dims, IVector3D &start, IVector3D &end)
{
    // A minus sign also splits here: "-1,1,1-5,5,1" gives three parts and is refused. The lowest
    // start that gets through is therefore 0.
    const QStringList corners = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (corners.size() != 2)
        return false;
    const QStringList first = corners.at(0).split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QStringList second = corners.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (first.size() != 3 || second.size() != 3)
        return false;
    const qint64 limits[3] = {dims.x, dims.y, dims.z};
    qint64 from[3];
    qint64 to[3];
    for (int axis = 0; axis < 3; ++axis) {
        bool okFrom = false;
        bool okTo = false;
        from[axis] = first.at(axis).toLongLong(&okFrom);
        to[axis] = second.at(axis).toLongLong(&okTo);
        // On each axis the start may equal the end, for a box one index thick, but the end may not
        // pass the zone's dimension.
        if (!okFrom || !okTo || from[axis] > to[axis] || to[axis] > limits[axis])
            return false;
    }
    start = IVector3D(from[0], from[1], from[2]);
    end = IVector3D(to[0], to[1], to[2]);
    return true;
}
} // namespace

bool CKelvoSimulation::ReadForceDirections()
{
    // The x, y and z axes stand in for a direction that is missing from the echo or can't be read.
    DVector3D directions[3] = {DVector3D(1.0, 0.0, 0.0), DVector3D(0.0, 1.0, 0.0), DVector3D(0.0, 0.0, 1.0)};
    const QLatin1String texts[3] = {QLatin1String("Drag direction vector"), QLatin1String("Side direction vector"),
                                    QLatin1String("Lift direction vector")};
    const QStringList lines = ReadLogSection(QStringLiteral("## Forces "), QStringLiteral("#############"), QString());
    for (const QString &line : lines) {
        QString text = line;
        text.remove(QLatin1Char('#'));
        for (int n = 0; n < 3; ++n) {
            DVector3D value;
            // If a direction is listed more than once, the last readable one counts.
            if (text.contains(texts[n]) && ParseDirectionTriple(text, value))
                directions[n] = value;
        }
    }
    // Runs even when the section is empty, which sets the three axes.
    SetForceDirections(directions[0], directions[1], directions[2]);
    return true;
}

bool CKelvoSimulation::ReadEnvelopes()
{
    // A line that starts with one of these ends the subject list of the envelope before it.
    static const QStringList labels = {QStringLiteral("# Zone"), QStringLiteral("# Body"),
                                       QStringLiteral("# Formation"), QStringLiteral("# Phantom"),
                                       QStringLiteral("# Envelope")};
    const QStringList lines = ReadLogSection(QStringLiteral("### Legends"), QStringLiteral("#############"), QString());
    const QList<CItem *> items = GetItemsOfKind(-1);
    // Built with the same -1 as items, because a position found in one list is used in the other.
    const QStringList names = ImportedNameTable(-1);
    const auto findItem = [&items, &names](const QString &name) -> CItem * {
        // An empty name is refused beforehand, since indexOf could match an empty entry of the
        // table.
        const int index = name.isEmpty() ? -1 : names.indexOf(name);
        return index < 0 ? nullptr : items.at(index);
    };

    // The zone whose envelope is collecting subjects, null while there is none. envelopeId means
    // something only while owner is set.
    CZone *owner = nullptr;
    qint64 envelopeId = -1;
    for (const QString &line : lines) {
        bool isLabel = false;
        for (const QString &label : labels)
            isLabel = isLabel || line.startsWith(label);
        if (isLabel)
            owner = nullptr;

        if (line.startsWith(QLatin1String("# Envelope"))) {
            const QStringList parts = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
            if (parts.size() != 2)
                continue;
            // "# Envelope" is 10 characters long. "# Envelope z1: [0,1,1 - 41,21,1]" gives the
            // owner "z1" and, further down, the box "0,1,1-41,21,1".
            QString ownerName = parts.at(0).mid(10);
            ownerName.remove(QLatin1Char(' '));
            auto *zone = dynamic_cast<CZone *>(findItem(ownerName));
            // The item must be a CZone and also be of the zone kind; the cast alone doesn't decide
            // it.
            if (!zone || zone->GetKind() != CKelvoItem::kZoneKind)
                continue;
            const int open = parts.at(1).indexOf(QLatin1Char('['));
            if (open < 0)
                continue;
            QString box = parts.at(1).mid(open);
            box.remove(QLatin1Char('['));
            box.remove(QLatin1Char(']'));
            box.remove(QLatin1Char(' '));
            IVector3D start;
            IVector3D end;
            if (!ParseListedEnvelopeBox(box, zone->GetDimensions(), start, end))
                continue;
            // The id is kept for the subject lines that follow, whose keys contain it.
            envelopeId = zone->AddEnvelope(start, end, false);
            owner = zone;
            continue;
        }
        if (!owner)
            continue;
        QString subjectName = line;
        subjectName.remove(QLatin1Char('#'));
        subjectName.remove(QLatin1Char(' '));
        // A subject line is just a name behind hashes and blanks; names that match no item are
        // skipped. The item id is part of the key, so a repeated name sets the same entry again.
        if (const CItem *subject = findItem(subjectName)) {
            owner->SetInt64(
                QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(envelopeId).arg(subject->GetItemId()), 1, 0);
        }
    }
    return true;
}

void CKelvoSimulation::ReadLegends()
{
    QStringList texts;
    QVector<double> values;
    const QStringList lines =
        ReadLogSection(QStringLiteral("##### Legends "), QStringLiteral("#############"), QString());
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        // Empty parts are kept, so the number must follow the colon directly: "a: 3" starts with
        // an empty word and is skipped. It also means first() has an element even when nothing
        // follows the colon.
        const QStringList words = parts.at(1).split(QLatin1Char(' '), Qt::KeepEmptyParts);
        bool ok = false;
        const double value = words.first().toDouble(&ok);
        if (!ok)
            continue;
        QString text = parts.at(0);
        // The words after the number are joined to the text before the colon: "a:3 b c" gives the
        // text "a b c" and the value -3.
        for (int n = 1; n < words.size(); ++n)
            text += QLatin1Char(' ') + words.at(n);
        texts.append(text);
        // Stored with its sign turned. Both lists grow together, so a text and its value share an
        // index.
        values.append(-value);
    }
    // Called even without a readable line, with two empty lists.
    SetLegends(texts, values);
}
