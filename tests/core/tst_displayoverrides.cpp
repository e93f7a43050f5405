// The user's hand edits of a display file written back into its data: one
// error line per key that cannot be applied, that key changing nothing, the
// others applied.

#include "core/usercustomsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace
{
// Ends the run through qFatal on a syntax error, because a failed parse yields an empty object and
// a mistyped row would then look like a file with no overrides. Valid JSON that is not an object
// also comes back empty, without a message.
QJsonObject OverrideJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in the test: %s", qPrintable(error.errorString()));
    return object;
}

// A display with two coordinate surfaces, an ISO surface with two drawables
// and one with none, an extreme point, a block "wing" with one surface and a
// block "wing.tip", an object streamline with zone and IJK seeds and one
// stored as bytes.
const QByteArray kDisplay = R"({
    "coordinateSurfaces": [{"selectable": {"planeNormal": [1, 0, 0], "planeValue": 0.5}}, {"selectable": {}}],
    "isoSurfaces": [{"drawables": [{"isoValue": 1, "isoVariable": "p"}, {"isoValue": 2}]}, {"drawables": []}],
    "extremePoints": [{"extremeVariable": "p"}],
    "meshBlocks": [{"blockName": "wing", "disp": {"surfaces": [{"constantDirection": 0}]}},
                   {"blockName": "wing.tip", "disp": {"surfaces": [{"constantDirection": 1}]}}],
    "streamlines": [{"showSeeds": true, "seedDrawable": {"xyzList": [[0, 0, 0]], "size": 3},
                     "seedZoneIds": [1], "seedIJKs": [[1, 2, 3]]}, "AAAA"]
})";

// The older layout: blocks under "blocks".
const QByteArray kOlderDisplay = R"({
    "blocks": [{"blockName": "wing", "disp": {"surfaces": [{"constantDirection": 0}]}}]
})";

// The value at a slash-separated path of keys and indices; undefined when
// a step is missing.
QJsonValue ValueAt(const QJsonValue &root, const QString &path)
{
    QJsonValue value = root;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // A number counts as an index only while the walk stands at an array. At an object the
        // same step is tried as a key by the next branch.
        if (isIndex && value.isArray()) {
            const QJsonArray array = value.toArray();
            // An index equal to the size is already past the end: in a list of two, step "2" gives
            // undefined.
            if (index >= array.size())
                return QJsonValue(QJsonValue::Undefined);
            value = array.at(index);
        } else if (value.isObject() && value.toObject().contains(step)) {
            value = value.toObject().value(step);
        } else {
            // Reached when a key is absent or when steps are left over at a plain value. Undefined
            // differs from JSON null, so a missing key and a stored null stay apart.
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return value;
}

// "<where>/<path>" -> expected value as JSON text ("undefined": absent);
// where is display, mirror or periodic.
using SChecks = QMap<QString, QByteArray>;

QJsonValue ExpectedValue(const QByteArray &text)
{
    if (text == "undefined")
        return QJsonValue(QJsonValue::Undefined);
    // The parser takes only an array or object at the top level, so a bare value is wrapped first:
    // "7" becomes "[7]" and element 0 is the number 7.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}
} // namespace

// Lets the test table carry the map as a column. The macro has to stand at global scope, and the
// alias keeps the comma of the map's template arguments out of its single parameter.
Q_DECLARE_METATYPE(SChecks)

class TestDisplayOverrides : public QObject
{
    Q_OBJECT

private slots:
    // Supplies the rows for apply(); Qt Test pairs the two by the _data suffix.
    void apply_data();
    void apply();
    void oneLinePerFaultyKeyInKeyOrder();
    void missingCopyTargetsMakeTheirKeysUnknown();
};

// Each row is one override file with the exact error lines it must give. Error rows hold a single
// key, which is why apply() can demand that they leave all three objects untouched.
void TestDisplayOverrides::apply_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("overrides");
    QTest::addColumn<QStringList>("errors");
    // Paths that must hold the values; with errors, nothing may change.
    QTest::addColumn<SChecks>("checks");

    // A row with neither errors nor checks is a claim of its own: the overrides are accepted
    // silently and nothing changes. The default display suits every row but the one on the older
    // layout.
    const auto row = [](const char *name, const QByteArray &overrides, const QStringList &errors,
                        const SChecks &checks = {}, const QByteArray &display = kDisplay) {
        QTest::newRow(name) << display << overrides << errors << checks;
    };

    row("mirror flag as a string", R"({"mirror.X": "true"})", {"'mirror.X': must be true/false"});
    // The one-letter field is stored under a prefixed name, Y as mirrorY, while offsetX in the
    // next row keeps its name.
    row("mirror flag", R"({"mirror.Y": true})", {}, {{"mirror/mirrorY", "true"}});
    row("mirror offset as a number", R"({"mirror.offsetX": 2})", {}, {{"mirror/offsetX", "2"}});
    row("mirror offset as text", R"({"mirror.offsetZ": "2"})", {"'mirror.offsetZ': must be a number"});
    // The empty part after the dot still counts as a field name, so the complaint is about the
    // field and not about the form of the key.
    row("mirror key ending in the dot", R"({"mirror.": true})", {"Unknown mirror field: 'mirror.'"});
    row("mirror field unknown", R"({"mirror.W": true})", {"Unknown mirror field: 'mirror.W'"});
    // Mirror keys have exactly two parts; a third makes the whole key unknown, even though
    // "mirror.X" alone would be accepted.
    row("mirror key of three parts", R"({"mirror.X.Y": true})", {"Unknown override key: 'mirror.X.Y'"});
    row("key without a dot", R"({"mirrorX": true})", {"Invalid override key: 'mirrorX'"});
    row("periodic flag", R"({"periodicMirror.Z": true})", {}, {{"periodic/periodicZ", "true"}});
    // The fraction must survive: 4.9 is neither cut to 4 nor rounded to 5.
    row("periodic sector kept as given", R"({"periodicMirror.sectorX": 4.9})", {},
        {{"periodic/sectorX", "4.9"}});
    row("periodic field unknown", R"({"periodicMirror.offsetX": 1})",
        {"Unknown periodicMirror field: 'periodicMirror.offsetX'"});

    row("negative index", R"({"coordinateSurface.-1.planeValue": 1})",
        {"Invalid index: 'coordinateSurface.-1.planeValue'"});
    row("index not a number", R"({"coordinateSurface.x.planeValue": 1})",
        {"Invalid index: 'coordinateSurface.x.planeValue'"});
    // Twenty digits overflow a 64-bit integer. The key must be refused as an invalid index, not
    // wrapped round to some other surface.
    row("index beyond 64 bits", R"({"coordinateSurface.99999999999999999999.planeValue": 1})",
        {"Invalid index: 'coordinateSurface.99999999999999999999.planeValue'"});
    // Surface 1 exists, so only the sign is at fault here: an index is accepted as plain digits
    // alone.
    row("index with a sign", R"({"coordinateSurface.+1.planeValue": 1})",
        {"Invalid index: 'coordinateSurface.+1.planeValue'"});
    // Two surfaces have indices 0 and 1, so 2 is the first one out of range. This message names
    // the family and the index, not the whole key.
    row("index past the last of two", R"({"coordinateSurface.2.planeValue": 1})",
        {"coordinateSurface index 2 out of range"});
    row("plane normal of two numbers", R"({"coordinateSurface.1.planeNormal": [0, 1]})",
        {"'coordinateSurface.1.planeNormal': must be [x, y, z]"});
    // Surface 1 starts with an empty "selectable", so the field has to be created, while the
    // normal of surface 0 must stay as it was.
    row("plane normal", R"({"coordinateSurface.1.planeNormal": [0, 0, 1]})", {},
        {{"display/coordinateSurfaces/1/selectable/planeNormal", "[0, 0, 1]"},
         {"display/coordinateSurfaces/0/selectable/planeNormal", "[1, 0, 0]"}});
    row("plane value", R"({"coordinateSurface.0.planeValue": -3})", {},
        {{"display/coordinateSurfaces/0/selectable/planeValue", "-3"}});
    row("coordinate surface field unknown", R"({"coordinateSurface.0.colour": 1})",
        {"Unknown field: 'coordinateSurface.0.colour'"});

    // One key fans out to the whole surface: the drawables hold 1 and 2 before and both hold 7
    // after. The variable beside the value is kept.
    row("ISO value into every drawable", R"({"isoSurface.0.isoValue": 7})", {},
        {{"display/isoSurfaces/0/drawables/0/isoValue", "7"}, {"display/isoSurfaces/0/drawables/1/isoValue", "7"},
         {"display/isoSurfaces/0/drawables/0/isoVariable", "\"p\""}});
    // Surface 1 exists but its drawable list is empty, so there is nothing to write to. That is no
    // error, and the display must equal the original.
    row("ISO value without drawables changes nothing", R"({"isoSurface.1.isoValue": 7})", {});
    row("ISO variable not a string", R"({"isoSurface.0.isoVariable": 3})",
        {"'isoSurface.0.isoVariable': must be a string"});
    row("ISO index out of range", R"({"isoSurface.2.isoValue": 7})", {"isoSurface index 2 out of range"});

    row("extreme variable", R"({"extremePoint.0.extremeVariable": "T"})", {},
        {{"display/extremePoints/0/extremeVariable", "\"T\""}});
    row("extreme index out of range", R"({"extremePoint.1.extremeVariable": "T"})",
        {"extremePoint index 1 out of range"});

    // Block names are compared whole: "wing" changes from 0 to 2, and "wing.tip", which begins the
    // same way, keeps its 1.
    row("surface direction", R"({"surface.wing.0.constantDirection": 2})", {},
        {{"display/meshBlocks/0/disp/surfaces/0/constantDirection", "2"},
         {"display/meshBlocks/1/disp/surfaces/0/constantDirection", "1"}});
    row("surface direction as text", R"({"surface.wing.0.constantDirection": "K"})",
        {"'surface.wing.0.constantDirection': must be a number (0=I, 1=J, 2=K)"});
    row("surface value of two", R"({"surface.wing.0.constantValue": [1, 2]})",
        {"'surface.wing.0.constantValue': must be [i, j, k]"});
    row("surface of an unknown block", R"({"surface.nose.0.constantDirection": 2})", {"Block 'nose' not found"});
    row("surface index too large", R"({"surface.wing.1.constantDirection": 2})",
        {"surface index 1 out of range in block 'wing'"});
    // Both the block and the index are wrong, but one line is expected. It fixes the order of the
    // checks: index first, then block.
    row("surface index checked before the block", R"({"surface.nose.x.constantDirection": 2})",
        {"Invalid index: 'surface.nose.x.constantDirection'"});
    // Keys are split at every dot, which gives five parts here where a surface key has four. A
    // block with a dot in its name therefore cannot be reached by an override.
    row("dotted block name", R"({"surface.wing.tip.0.constantDirection": 2})",
        {"Unknown override key: 'surface.wing.tip.0.constantDirection'"});
    // This display does have a block "wing", but under "blocks"; the search goes through
    // "meshBlocks" alone.
    row("blocks of the older layout are not looked in", R"({"surface.wing.0.constantDirection": 2})",
        {"Block 'wing' not found"}, {}, kOlderDisplay);

    // Writing seeds replaces the point list, even by an empty one, and drops the zone and IJK
    // seeds, so the given points are the only seeds left. Other settings of the drawable, such as
    // size 3, are kept.
    row("empty seeds", R"({"streamline.0.seeds": []})", {},
        {{"display/streamlines/0/seedDrawable/xyzList", "[]"},
         {"display/streamlines/0/seedDrawable/size", "3"},
         {"display/streamlines/0/seedZoneIds", "undefined"},
         {"display/streamlines/0/seedIJKs", "undefined"}});
    row("seeds not an array", R"({"streamline.0.seeds": "here"})",
        {"'streamline.0.seeds': must be array of [x, y, z]"});
    row("show seeds", R"({"streamline.0.showSeeds": false})", {},
        {{"display/streamlines/0/showSeeds", "false"}});
    // Numbers are not converted to flags: 0 is refused rather than read as false.
    row("show seeds as a number", R"({"streamline.0.showSeeds": 0})",
        {"'streamline.0.showSeeds': must be true/false"});
    // Entry 1 is a string, not an object, so it has no fields to set. The index is in range, hence
    // a message different from the next row's.
    row("streamline stored as bytes", R"({"streamline.1.showSeeds": true})",
        {"streamline 1 is legacy binary, cannot override"});
    row("streamline index out of range", R"({"streamline.2.showSeeds": true})",
        {"streamline index 2 out of range"});

    // Keys that begin with "dataFiles." are passed over without an error, whatever their value,
    // and leave the display alone.
    row("data file keys are someone else's", R"({"dataFiles.x": 1, "dataFiles.gridFile": "a.x"})", {});
    // Without a dot the key does not get the exemption of the row above and fails like any other
    // undotted key.
    row("data files alone", R"({"dataFiles": 1})", {"Invalid override key: 'dataFiles'"});
    row("unknown family", R"({"camera.zoom": 2})", {"Unknown override key: 'camera.zoom'"});
}

void TestDisplayOverrides::apply()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, overrides);
    QFETCH(QStringList, errors);
    QFETCH(SChecks, checks);

    const QJsonObject original = OverrideJson(display);
    // A copy by value: the call edits this one, and the original stays as the reference for the
    // check that nothing changed.
    QJsonObject viewportDisp = original;
    QJsonObject mirror;
    QJsonObject periodic;
    QCOMPARE(ApplyDisplayOverrides(OverrideJson(overrides), viewportDisp, &mirror, &periodic), errors);

    // The order must match the indices chosen below: 0 display, 1 mirror, 2 periodic.
    const QJsonObject roots[] = {viewportDisp, mirror, periodic};
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        // The text before the first slash picks the object, the rest is the path inside it:
        // "mirror/offsetX" looks up "offsetX" in the mirror object.
        const QString where = it.key().section(QLatin1Char('/'), 0, 0);
        const int root = where == QLatin1String("display") ? 0 : (where == QLatin1String("mirror") ? 1 : 2);
        // Two undefined values compare equal, so a check of "undefined" passes exactly when the
        // path is absent.
        QVERIFY2(ValueAt(roots[root], it.key().section(QLatin1Char('/'), 1)) == ExpectedValue(it.value()),
                 qPrintable(it.key()));
    }
    if (!errors.isEmpty() || checks.isEmpty()) {
        QCOMPARE(viewportDisp, original);
        QVERIFY(mirror.isEmpty());
        QVERIFY(periodic.isEmpty());
    }
}

void TestDisplayOverrides::oneLinePerFaultyKeyInKeyOrder()
{
    QJsonObject viewportDisp = OverrideJson(kDisplay);
    QJsonObject mirror;
    QJsonObject periodic;
    // The keys are deliberately out of order. QJsonObject keeps its keys sorted, so the errors
    // come as coordinateSurface, extremePoint, mirror, zeta, not as written here.
    const QJsonObject overrides = OverrideJson(R"({
        "zeta": 1, "mirror.X": true, "mirror.Q": 1, "coordinateSurface.9.planeValue": 1,
        "coordinateSurface.0.planeValue": 4, "extremePoint.0.extremeVariable": false
    })");
    QCOMPARE(ApplyDisplayOverrides(overrides, viewportDisp, &mirror, &periodic),
             QStringList({"coordinateSurface index 9 out of range", "'extremePoint.0.extremeVariable': must be a string",
                          "Unknown mirror field: 'mirror.Q'", "Invalid override key: 'zeta'"}));
    // The keys that pass are applied all the same.
    QCOMPARE(mirror, QJsonObject({{"mirrorX", true}}));
    // Was 0.5 before. The bad index 9 in the same family comes later in key order and must not
    // undo or block this value.
    QCOMPARE(ValueAt(viewportDisp, "coordinateSurfaces/0/selectable/planeValue"), QJsonValue(4));
}

void TestDisplayOverrides::missingCopyTargetsMakeTheirKeysUnknown()
{
    // An empty display is enough, since mirror and periodic keys write to their own objects.
    QJsonObject viewportDisp;
    const QJsonObject overrides = OverrideJson(R"({"mirror.X": true, "periodicMirror.Y": true})");
    // A null target switches its family off: its keys get the same line as a family nobody knows,
    // and the null pointer is not written through.
    QCOMPARE(ApplyDisplayOverrides(overrides, viewportDisp, nullptr, nullptr),
             QStringList({"Unknown override key: 'mirror.X'", "Unknown override key: 'periodicMirror.Y'"}));
    QJsonObject mirror;
    // The two targets are judged separately, so with only the mirror given its key is applied and
    // the periodic one is still refused.
    QCOMPARE(ApplyDisplayOverrides(overrides, viewportDisp, &mirror, nullptr),
             QStringList({"Unknown override key: 'periodicMirror.Y'"}));
    QCOMPARE(mirror, QJsonObject({{"mirrorX", true}}));
}

QTEST_GUILESS_MAIN(TestDisplayOverrides)
#include "tst_displayoverrides.moc"
