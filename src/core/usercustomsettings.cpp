/*
 * Translates between the nested JSON of a display and a flat list of dotted keys, in both
 * directions. BuildUserCustomSettings reads the adjustable values out of the viewport, mirror and
 * periodic objects and names each by family, position and field. ApplyDisplayOverrides takes such
 * keys back, checks each against a table of known fields and types, and writes the value to its
 * place in the nested objects. The two directions must agree on key names and positions, so a
 * field added to one normally needs its counterpart in the other.
 */
#include "core/usercustomsettings.h"

#include <QJsonArray>

namespace
{

// A field missing from the source stays missing from the settings, with no default put in its
// place. A field that is present but null is copied as null.
void CopyIfPresent(QJsonObject &settings, const QString &key, const QJsonObject &source, const QString &sourceKey)
{
    const auto found = source.constFind(sourceKey);
    if (found != source.constEnd())
        settings.insert(key, found.value());
}

// The key names differ from the source names. For the mirror, mirrorX becomes "mirror.X" and
// offsetX becomes "mirror.offsetX"; for the periodic copy, periodicX becomes "periodicMirror.X"
// and sectorX becomes "periodicMirror.sectorX". ApplyCopyKey does the reverse.
void CopyAxes(QJsonObject &settings, const QString &prefix, const QJsonObject &source, const QString &flagPrefix,
              const QString &amountPrefix, const QString &amountName)
{
    for (const QString &axis : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}) {
        CopyIfPresent(settings, prefix + axis, source, flagPrefix + axis);
        CopyIfPresent(settings, prefix + amountName + axis, source, amountPrefix + axis);
    }
}

} // namespace

QJsonObject BuildUserCustomSettings(const QJsonObject &viewportDisp, const QJsonObject &mirror,
                                    const QJsonObject &periodic)
{
    QJsonObject settings;
    if (!mirror.isEmpty())
        CopyAxes(settings, QStringLiteral("mirror."), mirror, QStringLiteral("mirror"), QStringLiteral("offset"),
                 QStringLiteral("offset"));
    if (!periodic.isEmpty())
        CopyAxes(settings, QStringLiteral("periodicMirror."), periodic, QStringLiteral("periodic"),
                 QStringLiteral("sector"), QStringLiteral("sector"));

    const QJsonArray coordinateSurfaces = viewportDisp.value(QStringLiteral("coordinateSurfaces")).toArray();
    for (int i = 0; i < coordinateSurfaces.size(); ++i) {
        // The number in the key is the position in the array, which is also how ApplyOneOverride
        // finds the element again. Reordering the surfaces therefore makes older keys point at
        // other ones.
        const QString prefix = QStringLiteral("coordinateSurface.%1.").arg(i);
        const QJsonObject selectable = coordinateSurfaces.at(i).toObject().value(QStringLiteral("selectable")).toObject();
        for (const QString &key : {QStringLiteral("planeNormal"), QStringLiteral("planeValue")})
            CopyIfPresent(settings, prefix + key, selectable, key);
    }

    const QJsonArray isoSurfaces = viewportDisp.value(QStringLiteral("isoSurfaces")).toArray();
    for (int i = 0; i < isoSurfaces.size(); ++i) {
        const QJsonArray drawables = isoSurfaces.at(i).toObject().value(QStringLiteral("drawables")).toArray();
        if (drawables.isEmpty())
            continue;
        const QString prefix = QStringLiteral("isoSurface.%1.").arg(i);
        // One drawable speaks for the whole surface here, while an override is written to all of
        // its drawable objects. Where they differ, only the values of the first are reported.
        const QJsonObject first = drawables.first().toObject();
        for (const QString &key : {QStringLiteral("isoVariable"), QStringLiteral("isoValue"), QStringLiteral("scalarVariable")})
            CopyIfPresent(settings, prefix + key, first, key);
    }

    const QJsonArray meshBlocks = viewportDisp.value(QStringLiteral("meshBlocks")).toArray();
    for (const QJsonValue &blockValue : meshBlocks) {
        const QJsonObject block = blockValue.toObject();
        const QString name = block.value(QStringLiteral("blockName")).toString();
        const QJsonArray surfaces =
            block.value(QStringLiteral("disp")).toObject().value(QStringLiteral("surfaces")).toArray();
        for (int j = 0; j < surfaces.size(); ++j) {
            // Surfaces are counted within their block, so the key needs the block name as well:
            // the first surface of a block named "wing" gives "surface.wing.0.constantValue".
            const QString prefix = QStringLiteral("surface.%1.%2.").arg(name).arg(j);
            const QJsonObject surface = surfaces.at(j).toObject();
            for (const QString &key : {QStringLiteral("constantDirection"), QStringLiteral("constantValue")})
                CopyIfPresent(settings, prefix + key, surface, key);
        }
    }

    const QJsonArray extremePoints = viewportDisp.value(QStringLiteral("extremePoints")).toArray();
    for (int i = 0; i < extremePoints.size(); ++i)
        CopyIfPresent(settings, QStringLiteral("extremePoint.%1.extremeVariable").arg(i),
                      extremePoints.at(i).toObject(), QStringLiteral("extremeVariable"));

    const QJsonArray streamlines = viewportDisp.value(QStringLiteral("streamlines")).toArray();
    for (int i = 0; i < streamlines.size(); ++i) {
        // An entry that is not an object has no fields to read, and ApplyOneOverride refuses to
        // change it. Skipping it does not shift the numbers of the later streamlines, because i
        // counts array positions.
        if (!streamlines.at(i).isObject())
            continue;
        const QString prefix = QStringLiteral("streamline.%1.").arg(i);
        const QJsonObject streamline = streamlines.at(i).toObject();
        CopyIfPresent(settings, prefix + QStringLiteral("showSeeds"), streamline, QStringLiteral("showSeeds"));
        // The list is stored one level down, as xyzList in seedDrawable, but appears in the key
        // simply as "seeds".
        const auto seed = streamline.constFind(QStringLiteral("seedDrawable"));
        if (seed != streamline.constEnd())
            CopyIfPresent(settings, prefix + QStringLiteral("seeds"), seed.value().toObject(),
                          QStringLiteral("xyzList"));
    }
    return settings;
}

namespace
{
enum class OverrideType_e { Boolean, Number, String, Triple, Array };

// JSON has a single number type, so Number takes whole numbers and fractions alike. Triple asks
// for exactly three elements and Array for a list of whatever length; neither looks at the
// elements.
bool HasType(const QJsonValue &value, OverrideType_e type)
{
    switch (type) {
    case OverrideType_e::Boolean:
        return value.isBool();
    case OverrideType_e::Number:
        return value.isDouble();
    case OverrideType_e::String:
        return value.isString();
    case OverrideType_e::Triple:
        return value.isArray() && value.toArray().size() == 3;
    case OverrideType_e::Array:
        return value.isArray();
    }
    return false;
}

// One row of the tables below: the last part of a key, the JSON type its value must have and the
// message when it has another. Supporting a further field starts with a row here, but its place in
// the JSON is still decided in ApplyOneOverride.
struct SOverrideField
{
    const char *name;
    OverrideType_e type;
    const char *typeError; // %1 the whole key
};

const char kMustBeBool[] = "'%1': must be true/false";
const char kMustBeNumber[] = "'%1': must be a number";
const char kMustBeString[] = "'%1': must be a string";

const SOverrideField kMirrorFields[] = {
    {"X", OverrideType_e::Boolean, kMustBeBool},         {"Y", OverrideType_e::Boolean, kMustBeBool},
    {"Z", OverrideType_e::Boolean, kMustBeBool},         {"offsetX", OverrideType_e::Number, kMustBeNumber},
    {"offsetY", OverrideType_e::Number, kMustBeNumber}, {"offsetZ", OverrideType_e::Number, kMustBeNumber}};
const SOverrideField kPeriodicFields[] = {
    {"X", OverrideType_e::Boolean, kMustBeBool},         {"Y", OverrideType_e::Boolean, kMustBeBool},
    {"Z", OverrideType_e::Boolean, kMustBeBool},         {"sectorX", OverrideType_e::Number, kMustBeNumber},
    {"sectorY", OverrideType_e::Number, kMustBeNumber}, {"sectorZ", OverrideType_e::Number, kMustBeNumber}};
const SOverrideField kCoordinateFields[] = {{"planeNormal", OverrideType_e::Triple, "'%1': must be [x, y, z]"},
                                            {"planeValue", OverrideType_e::Number, kMustBeNumber}};
const SOverrideField kIsoFields[] = {{"isoVariable", OverrideType_e::String, kMustBeString},
                                     {"scalarVariable", OverrideType_e::String, kMustBeString},
                                     {"isoValue", OverrideType_e::Number, kMustBeNumber}};
const SOverrideField kExtremeFields[] = {{"extremeVariable", OverrideType_e::String, kMustBeString}};
const SOverrideField kSurfaceFields[] = {
    {"constantDirection", OverrideType_e::Number, "'%1': must be a number (0=I, 1=J, 2=K)"},
    {"constantValue", OverrideType_e::Triple, "'%1': must be [i, j, k]"}};
const SOverrideField kStreamlineFields[] = {{"showSeeds", OverrideType_e::Boolean, kMustBeBool},
                                            {"seeds", OverrideType_e::Array, "'%1': must be array of [x, y, z]"}};

// The array length is deduced from the argument, so tables of different lengths need no count
// passed along. Null means that the family has no such field, which callers must test before using
// the type.
template <size_t N>
const SOverrideField *FieldOf(const SOverrideField (&fields)[N], const QString &name)
{
    for (const SOverrideField &field : fields) {
        if (name == QLatin1String(field.name))
            return &field;
    }
    return nullptr;
}

// A plain decimal index of zero or more; a sign, blanks or an overflow make
// none.
bool ParseOverrideIndex(const QString &text, qint64 &index)
{
    if (text.isEmpty())
        return false;
    // toLongLong by itself would accept "+3" or " 3", so the characters are checked first; its ok
    // flag then catches only numbers too large for 64 bits.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    index = text.toLongLong(&ok, 10);
    return ok;
}

QString TypeError(const SOverrideField &field, const QString &key)
{
    return QString::fromLatin1(field.typeError).arg(key);
}

// A mirror or periodicMirror key: flags go under prefix + field, amounts
// under the field itself.
QString ApplyCopyKey(const QString &key, const QString &field, const QJsonValue &value, const SOverrideField *found,
                     const QString &unknownText, const QString &flagPrefix, QJsonObject &target)
{
    if (!found)
        return unknownText.arg(key);
    if (!HasType(value, found->type))
        return TypeError(*found, key);
    // The Boolean type tells a flag from an amount: "mirror.X" is stored as mirrorX, whereas
    // "mirror.offsetX" is stored as offsetX.
    target.insert(found->type == OverrideType_e::Boolean ? flagPrefix + field : field, value);
    return QString();
}

QString UnknownKey(const QString &key)
{
    return QStringLiteral("Unknown override key: '%1'").arg(key);
}

// Applies one key and returns an empty text, or the reason for refusing it. All checks come before
// the first write to the objects passed in, so a refused key leaves them unchanged. For example,
// "isoSurface.2.isoValue" with 0.5 sets isoValue in the drawables of the third iso-surface, and
// with the text "0.5" it returns the type error.
QString ApplyOneOverride(const QString &key, const QJsonValue &value, QJsonObject &display, QJsonObject *mirror,
                         QJsonObject *periodic)
{
    // Empty parts are kept so that a malformed key such as "mirror..X" counts three parts and is
    // refused, and does not pass for "mirror.X".
    const QStringList parts = key.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QStringLiteral("Invalid override key: '%1'").arg(key);
    const QString &family = parts.first();
    // Keys of this family are accepted without effect: neither an error nor a change results.
    if (family == QLatin1String("dataFiles"))
        return QString();
    // When the caller passes no mirror object the key falls through to the checks below and ends
    // as an unknown key; the same holds for periodicMirror.
    if (family == QLatin1String("mirror") && parts.size() == 2 && mirror)
        return ApplyCopyKey(key, parts[1], value, FieldOf(kMirrorFields, parts[1]),
                            QStringLiteral("Unknown mirror field: '%1'"), QStringLiteral("mirror"), *mirror);
    if (family == QLatin1String("periodicMirror") && parts.size() == 2 && periodic)
        return ApplyCopyKey(key, parts[1], value, FieldOf(kPeriodicFields, parts[1]),
                            QStringLiteral("Unknown periodicMirror field: '%1'"), QStringLiteral("periodic"),
                            *periodic);

    // Two shapes remain: family.index.field with three parts, and surface.block.index.field with
    // four. In both the index is the last part but one and the field is the last, which the code
    // after this relies on.
    const bool indexed = parts.size() == 3
                         && (family == QLatin1String("coordinateSurface") || family == QLatin1String("isoSurface")
                             || family == QLatin1String("extremePoint") || family == QLatin1String("streamline"));
    const bool surface = parts.size() == 4 && family == QLatin1String("surface");
    if (!indexed && !surface)
        return UnknownKey(key);

    const QString &indexText = parts.at(parts.size() - 2);
    const QString &field = parts.last();
    qint64 index = 0;
    if (!ParseOverrideIndex(indexText, index))
        return QStringLiteral("Invalid index: '%1'").arg(key);

    if (surface) {
        const QString &blockName = parts[1];
        QJsonArray blocks = display.value(QStringLiteral("meshBlocks")).toArray();
        int blockAt = -1;
        // The first block with a matching name is used. Blocks whose blockName is missing or not a
        // string are passed over, so an empty name in the key does not match them.
        for (int n = 0; n < blocks.size() && blockAt < 0; ++n) {
            const QJsonValue name = blocks.at(n).toObject().value(QStringLiteral("blockName"));
            if (name.isString() && name.toString() == blockName)
                blockAt = n;
        }
        if (blockAt < 0)
            return QStringLiteral("Block '%1' not found").arg(blockName);
        // Qt's JSON classes are values, so each level taken out here is a copy. The changed
        // element has to be put back level by level, from surfaces through disp and block to
        // display; leaving out one step would lose the change.
        QJsonObject block = blocks.at(blockAt).toObject();
        QJsonObject disp = block.value(QStringLiteral("disp")).toObject();
        QJsonArray surfaces = disp.value(QStringLiteral("surfaces")).toArray();
        // Compared as a 64-bit number, before the index is narrowed to int, so a huge index is
        // reported as out of range and cannot wrap to a valid position.
        if (index >= surfaces.size())
            return QStringLiteral("surface index %1 out of range in block '%2'").arg(index).arg(blockName);
        const SOverrideField *found = FieldOf(kSurfaceFields, field);
        if (!found)
            return QStringLiteral("Unknown field: '%1'").arg(key);
        if (!HasType(value, found->type))
            return TypeError(*found, key);
        QJsonObject element = surfaces.at(int(index)).toObject();
        element.insert(field, value);
        surfaces.replace(int(index), element);
        disp.insert(QStringLiteral("surfaces"), surfaces);
        block.insert(QStringLiteral("disp"), disp);
        blocks.replace(blockAt, block);
        display.insert(QStringLiteral("meshBlocks"), blocks);
        return QString();
    }

    QString arrayKey;
    const SOverrideField *found = nullptr;
    // Picks the array in display and the table of permitted fields for the family. An unknown
    // field is not reported yet, since the range check comes first and its message takes
    // precedence.
    if (family == QLatin1String("coordinateSurface")) {
        arrayKey = QStringLiteral("coordinateSurfaces");
        found = FieldOf(kCoordinateFields, field);
    } else if (family == QLatin1String("isoSurface")) {
        arrayKey = QStringLiteral("isoSurfaces");
        found = FieldOf(kIsoFields, field);
    } else if (family == QLatin1String("extremePoint")) {
        arrayKey = QStringLiteral("extremePoints");
        found = FieldOf(kExtremeFields, field);
    } else {
        arrayKey = QStringLiteral("streamlines");
        found = FieldOf(kStreamlineFields, field);
    }
    QJsonArray elements = display.value(arrayKey).toArray();
    if (index >= elements.size())
        return QStringLiteral("%1 index %2 out of range").arg(family).arg(index);
    const int at = int(index);
    // Tested before the field name, because a streamline stored in this form cannot be changed
    // whatever field the key names.
    if (family == QLatin1String("streamline") && !elements.at(at).isObject())
        return QStringLiteral("streamline %1 is legacy binary, cannot override").arg(index);
    if (!found)
        return QStringLiteral("Unknown field: '%1'").arg(key);
    if (!HasType(value, found->type))
        return TypeError(*found, key);

    QJsonObject element = elements.at(at).toObject();
    if (family == QLatin1String("coordinateSurface")) {
        QJsonObject selectable = element.value(QStringLiteral("selectable")).toObject();
        selectable.insert(field, value);
        element.insert(QStringLiteral("selectable"), selectable);
    } else if (family == QLatin1String("isoSurface")) {
        QJsonArray drawables = element.value(QStringLiteral("drawables")).toArray();
        // A surface with no drawables has nowhere to keep the value, so the key is accepted and
        // nothing changes. BuildUserCustomSettings likewise writes no keys for such a surface.
        if (drawables.isEmpty())
            return QString();
        for (int n = 0; n < drawables.size(); ++n) {
            // Entries that are not objects stay as they are; turning one into an object would
            // throw away its content.
            if (!drawables.at(n).isObject())
                continue;
            QJsonObject drawable = drawables.at(n).toObject();
            drawable.insert(field, value);
            drawables.replace(n, drawable);
        }
        element.insert(QStringLiteral("drawables"), drawables);
    } else if (family == QLatin1String("extremePoint")) {
        element.insert(field, value);
    } else if (field == QLatin1String("showSeeds")) {
        element.insert(field, value);
    } else {
        // A missing seedDrawable reads as an empty object, so it is created here with just the
        // list. The zone ids and the IJK seeds are removed along with this, so that no other
        // description of the seeds stays beside the new points.
        QJsonObject seeds = element.value(QStringLiteral("seedDrawable")).toObject();
        seeds.insert(QStringLiteral("xyzList"), value);
        element.insert(QStringLiteral("seedDrawable"), seeds);
        element.remove(QStringLiteral("seedZoneIds"));
        element.remove(QStringLiteral("seedIJKs"));
    }
    elements.replace(at, element);
    display.insert(arrayKey, elements);
    return QString();
}
} // namespace

QStringList ApplyDisplayOverrides(const QJsonObject &overrides, QJsonObject &viewportDisp, QJsonObject *mirror,
                                  QJsonObject *periodic)
{
    QStringList errors;
    // Each key stands by itself: a refused one adds its message and the others are still applied,
    // so a non-empty result can come with a partly changed display. With one good key and one of
    // an unknown family, the good one takes effect and the list holds one text. QJsonObject keeps
    // its keys sorted, so the messages follow the order of the keys.
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        const QString error = ApplyOneOverride(it.key(), it.value(), viewportDisp, mirror, periodic);
        if (!error.isEmpty())
            errors.append(error);
    }
    return errors;
}
