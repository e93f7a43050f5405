// The flat "userCustomSettings" object of a display file, built from a
// viewport display and the mirror and periodic settings.

#include "core/usercustomsettings.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{

// Parses one JSON literal of the rows into an object. The text must have an object at its top: a
// valid array would pass the check below and come back as an empty object.
QJsonObject Parse(const char *text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    // A failed parse yields an empty object, which a row could mistake for "nothing given", so a
    // typo in a literal aborts the whole run instead.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in the test: %s", qPrintable(error.errorString()));
    return object;
}

} // namespace

class TestUserCustomSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the one ending in _data runs first and fills the table,
    // then flatten runs once per row. Rename them together.
    void flatten_data();
    void flatten();
};

void TestUserCustomSettings::flatten_data()
{
    // Names and types here must match the QFETCH lines in flatten, which look the columns up by
    // name at run time.
    QTest::addColumn<QJsonObject>("viewportDisp");
    QTest::addColumn<QJsonObject>("mirror");
    QTest::addColumn<QJsonObject>("periodic");
    QTest::addColumn<QJsonObject>("expected");

    QTest::newRow("nothing given, nothing written") << QJsonObject() << QJsonObject() << QJsonObject() << QJsonObject();
    // The axis letter moves behind a dot, so mirrorX becomes mirror.X, while offsetX and sectorX
    // keep their names behind the prefix. Values of false and 0 are written too.
    QTest::newRow("mirror and periodic settings")
        << QJsonObject()
        << Parse(R"({"mirrorX": true, "mirrorY": false, "mirrorZ": false, "offsetX": 1.5, "offsetY": 0, "offsetZ": 0})")
        << Parse(R"({"periodicX": false, "periodicY": true, "periodicZ": false, "sectorX": 4, "sectorY": 6, "sectorZ": 4})")
        << Parse(R"({"mirror.X": true, "mirror.Y": false, "mirror.Z": false, "mirror.offsetX": 1.5,
                     "mirror.offsetY": 0, "mirror.offsetZ": 0, "periodicMirror.X": false, "periodicMirror.Y": true,
                     "periodicMirror.Z": false, "periodicMirror.sectorX": 4, "periodicMirror.sectorY": 6,
                     "periodicMirror.sectorZ": 4})");
    QTest::newRow("a key absent from its source is not written")
        << QJsonObject() << Parse(R"({"mirrorY": true})") << QJsonObject() << Parse(R"({"mirror.Y": true})");
    // The number in a key is the position in the source array, not a count of entries written: the
    // first iso-surface has no drawables, yet the second stays isoSurface.1. Of its drawables just
    // the first counts. Surface keys put the block name before the index, and xyzList comes out as
    // seeds. Fields such as mask, visible and ijkMin are dropped, and an empty entry, a non-object
    // (5) or a seedDrawable without points adds no key.
    QTest::newRow("objects of the viewport display")
        << Parse(R"({
               "coordinateSurfaces": [{"selectable": {"planeNormal": [1, 0, 0], "planeValue": 2, "mask": 3}},
                                      {"selectable": {"planeValue": -1}}],
               "isoSurfaces": [{"drawables": []},
                               {"drawables": [{"isoVariable": "P", "isoValue": 0.5, "scalarVariable": "T",
                                               "visible": true}, {"isoVariable": "ignored"}]}],
               "meshBlocks": [{"blockName": "Wing", "disp": {"surfaces": [
                                  {"constantDirection": 2, "constantValue": [1, 2, 3], "ijkMin": [1, 1, 1]},
                                  {"constantDirection": 0}]}}],
               "extremePoints": [{"extremeVariable": "M"}, {}],
               "streamlines": [{"showSeeds": true, "seedDrawable": {"xyzList": [[1, 2, 3]]}}, 5,
                               {"seedDrawable": {}}]})")
        << QJsonObject() << QJsonObject()
        << Parse(R"({
               "coordinateSurface.0.planeNormal": [1, 0, 0], "coordinateSurface.0.planeValue": 2,
               "coordinateSurface.1.planeValue": -1,
               "isoSurface.1.isoVariable": "P", "isoSurface.1.isoValue": 0.5, "isoSurface.1.scalarVariable": "T",
               "surface.Wing.0.constantDirection": 2, "surface.Wing.0.constantValue": [1, 2, 3],
               "surface.Wing.1.constantDirection": 0,
               "extremePoint.0.extremeVariable": "M",
               "streamline.0.showSeeds": true, "streamline.0.seeds": [[1, 2, 3]]})");
}

void TestUserCustomSettings::flatten()
{
    QFETCH(QJsonObject, viewportDisp);
    QFETCH(QJsonObject, mirror);
    QFETCH(QJsonObject, periodic);
    QFETCH(QJsonObject, expected);
    // Whole objects are compared, so a surplus key fails the row just as a missing or wrong one
    // does.
    QCOMPARE(BuildUserCustomSettings(viewportDisp, mirror, periodic), expected);
}

QTEST_GUILESS_MAIN(TestUserCustomSettings)
#include "tst_usercustomsettings.moc"
