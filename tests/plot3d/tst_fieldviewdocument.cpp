// The display document a FieldView restart record stands for: the whole
// document against a golden one, the camera, and the drawable object of one
// display.

#include "modules/plot3d/restart/fieldviewdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{

// Returns true when the file opens and write reports the full byte count; write gives -1 on an
// error, which cannot equal a size. The file is opened without text mode, so "\n" stays one byte
// on every platform. QFile closes when it goes out of scope, which flushes the bytes before a
// reader opens the same path.
bool FieldViewDocumentWriteFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Malformed text ends the whole test program through qFatal instead of failing one case, since a
// broken expectation would make later comparisons meaningless.
QJsonObject ParseObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad golden JSON: %s at %d", qPrintable(error.errorString()), error.offset);
    // Valid JSON whose top level is an array gets past the check above and gives an empty object
    // here.
    return document.object();
}

// The drawable of a default display in a record of colour map 35 and no
// contour count, written out key by key.
const char kDefaultDrawable[] = R"({
    "alphaValue": 1.0, "colormapBindToLocal": false, "colormapName": "HOT", "colormapRange": [0, 0],
    "contourCount": 16, "displayOnNodes": true, "displayType": 2, "drawContours": false, "drawNodes": false,
    "drawOutlines": false, "drawShaded": true, "drawWireframe": false, "forceInvisible": false,
    "geometricColor": true, "lineThickness": 0, "nodeVisible": false, "scalarVariable": "",
    "shadeColor": [0.8, 0.8, 0.8, 1.0], "showHoles": false, "thresholdEnable": false, "thresholdRange": [0, 0],
    "thresholdVariable": "", "timeCode": -1.0, "vectorBodyScale": 0, "vectorHeadScale": 0, "vectorPlane": 0,
    "vectorSkip": 0, "vectorVariable": "", "visible": false,
    "wireframeColor": [0.8, 0.8, 0.8, 1.0]})";

// Builds on the default drawable, so a caller states just what differs. insert replaces the value
// of a key that exists and adds one that does not, which is how the seed drawable gains "xyzList".
// The result is JSON text, ready to be spliced into the golden document.
QByteArray Drawable(const QByteArray &overrides)
{
    QJsonObject drawable = ParseObject(kDefaultDrawable);
    const QJsonObject changes = ParseObject(overrides);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        drawable.insert(it.key(), it.value());
    return QJsonDocument(drawable).toJson(QJsonDocument::Compact);
}

// The golden document; "@name" strings stand for drawables.
const char kGoldenDocument[] = R"({
  "userCustomSettings": {
    "coordinateSurface.0.planeNormal": [1, 0, 0], "coordinateSurface.0.planeValue": 1.5,
    "coordinateSurface.1.planeNormal": [0, 1, 0], "coordinateSurface.1.planeValue": -2,
    "coordinateSurface.2.planeNormal": [0, 0, 1], "coordinateSurface.2.planeValue": 7,
    "coordinateSurface.3.planeNormal": [0, 1, 0], "coordinateSurface.3.planeValue": 0,
    "mirror.X": false, "mirror.Y": true, "mirror.Z": false,
    "mirror.offsetX": 0, "mirror.offsetY": 0, "mirror.offsetZ": 0,
    "surface.Inlet.0.constantDirection": 0, "surface.Inlet.0.constantValue": [1, 1, 1],
    "surface.Grid4.0.constantDirection": 2, "surface.Grid4.0.constantValue": [2, 3, 6],
    "surface.Grid4.1.constantDirection": 1, "surface.Grid4.1.constantValue": [1, 4, 1],
    "streamline.0.showSeeds": false, "streamline.0.seeds": [[0.5, -1, 2], [4, 5, 6]]
  },
  "userCustomSettings_comment": "Edit userCustomSettings above to customize display. Do not modify data below manually.",
  "version": 1.0,
  "viewer": {
    "camera": {
      "viewMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
      "viewSize": [1.6, 1.0],
      "viewCenter": [0.5, -1]
    },
    "rotationPoint": [0, 0, 0]
  },
  "viewportDisp": {
    "coordinateSurfaces": [
      {"selectable": {"planeNormal": [1, 0, 0], "planeValue": 1.5, "drawables": ["@red"], "subjects": []}},
      {"selectable": {"planeNormal": [0, 1, 0], "planeValue": -2, "drawables": ["@grey"], "subjects": []}},
      {"selectable": {"planeNormal": [0, 0, 1], "planeValue": 7, "drawables": ["@grey"], "subjects": []}},
      {"selectable": {"planeNormal": [0, 1, 0], "planeValue": 0, "drawables": ["@grey"], "subjects": []}}
    ],
    "meshBlocks": [
      {"blockName": "Inlet", "disp": {"surfaces": [
        {"constantDirection": 0, "constantValue": [1, 1, 1], "ijkMin": [1, 1, 1], "ijkMax": [9999, 9999, 9999],
         "drawables": ["@grey"]}]}},
      {"blockName": "Grid4", "disp": {"surfaces": [
        {"constantDirection": 2, "constantValue": [2, 3, 6], "ijkMin": [1, 1, 4], "ijkMax": [9, 9999, 5],
         "drawables": ["@red"]},
        {"constantDirection": 1, "constantValue": [1, 4, 1], "ijkMin": [1, 1, 1], "ijkMax": [9999, 9999, 9999],
         "drawables": ["@grey"]}]}}
    ],
    "streamlines": [
      {"streamlineDrawable": "@line", "seedDrawable": "@seed", "showSeeds": false}
    ],
    "isoSurfaces": [],
    "extremePoints": []
  }
})";

} // namespace

// Qt Test finds the cases through the private slots. A slot whose name ends in _data fills a table
// first, and the slot of the same name without the suffix then runs once per row;
// documentOfFixtureSet and drawableKeys have no table and run once.
class TestFieldViewDocument : public QObject
{
    Q_OBJECT

private slots:
    void documentOfFixtureSet();
    void camera_data();
    void camera();
    void mirror_data();
    void mirror();
    void drawableKeys();
    void displayTypes_data();
    void displayTypes();
    void contourCount_data();
    void contourCount();
    void colors_data();
    void colors();
    void trilinear_data();
    void trilinear();
};

// Runs the whole path: restart files are written, read into a record, completed with surfaces
// built by hand, turned into a document and compared with the golden one. A new key in the
// document therefore needs a matching one in kGoldenDocument or kDefaultDrawable.
void TestFieldViewDocument::documentOfFixtureSet()
{
    // The directory and its files are deleted when this goes out of scope, so it has to outlive
    // the Read call below.
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The axis counts from 1 in the file and from 0 in the record: 2 is read as 1, which the
    // golden document shows as mirror.Y.
    QVERIFY(FieldViewDocumentWriteFile(d, "case.dat", "dataset_dup_mode: 2\ndataset_dup_mirror_axis: 2\n"));
    // Type 35 is the "HOT" of the default drawable. The second line stores red under index 3, the
    // index used by the first coordinate surface, the first rake and the first hand-made surface.
    QVERIFY(FieldViewDocumentWriteFile(d, "case.map", "color_map_type: 35\n3: 255 0 0\n"));
    // No rotation is given, so the golden view matrix is the identity. The view height is 2 *
    // scale / zoom = 2 * 1 / 2 = 1.0 and the width 1.6 times that.
    QVERIFY(FieldViewDocumentWriteFile(d, "case.gvc", "zoom: 2\nscale: 1\ntranslation: 0.5 -1 0\n"));
    // Each colormap_atts_restart_version line closes one surface. Axes 4, 5 and 6 give planes
    // normal to x, y and z, and axis 2 gives y as 5 does. The value comes from the cursor of the
    // plane's own axis: the last surface is normal to y but sets xcur alone, so its value is 0,
    // not 3. Colour 3 does not carry over to the later surfaces, which stay grey.
    QVERIFY(FieldViewDocumentWriteFile(d, "case.crd",
                      "number_of_surfaces: 4\nactive_axis: 4\nxcur: 1.5\ncolor: 3\ncolormap_atts_restart_version: 1\n"
                      "active_axis: 5\nycur: -2\ncolormap_atts_restart_version: 1\n"
                      "active_axis: 6\nzcur: 7\ncolormap_atts_restart_version: 1\n"
                      "active_axis: 2\nxcur: 3\ncolormap_atts_restart_version: 1\n"));
    // A seed counts in the document when a seed_xyz follows its seed_ijk; the leading 1 is not a
    // coordinate. The first rake has three seed_ijk lines but two positions, so two seeds are
    // expected. The second rake has no position at all: it is read as a rake, yet the golden
    // document holds a single streamline.
    QVERIFY(FieldViewDocumentWriteFile(d, "case.stl",
                      "num_rakes: 2\ncolor: 3\nvisibility: 1\nseed_ijk: 1 1 1 1\nseed_xyz: 1 0.5 -1 2\n"
                      "seed_ijk: 1 2 2 2\nseed_ijk: 1 3 3 3\nseed_xyz: 1 4 5 6\ncolormap_atts_restart_version: 1\n"
                      "seed_ijk: 1 2 2 2\n"));
    SFieldViewRestart restart;
    // The path of the .dat file is enough: the surfaces and rakes counted next come from the .crd
    // and .stl files of the same base name.
    restart.Read(d.filePath("case.dat"));
    QCOMPARE(restart.coordSurfaces.size(), 4);
    QCOMPARE(restart.rakes.size(), 2);
    QCOMPARE(restart.datasetDupMirrorAxis, 1);

    // Computational surfaces of grid 3 (two, in file order), one without a
    // plane, and one of grid -2 filed under block 0.
    SFieldViewSurface third;
    // The name list below has two entries, so grid 3, counted from 0, lies past its end and
    // becomes "Grid4".
    third.grid = 3;
    // The current indices are written as they are, even outside the limits: k stays 6 although the
    // k range below is 4 to 5.
    third.currI = 2, third.currJ = 3, third.currK = 6;
    // A limit of -1 means unbounded: minI becomes 1 here and maxJ becomes 9999 below, while limits
    // such as 4, 9 and 5 are kept.
    third.minI = -1, third.minJ = 1, third.minK = 4;
    third.maxI = 9, third.maxJ = -1, third.maxK = 5;
    // Plane directions count from 1 in the record and from 0 in the document, so 3 is written as
    // constantDirection 2.
    third.directionPlane = 3;
    third.display.color = 3;
    SFieldViewSurface noPlane;
    // Direction 0 names no plane, so this surface must leave no trace in the document.
    noPlane.directionPlane = 0;
    SFieldViewSurface negative;
    // A negative grid falls back to block 0, which is "Inlet". The indices and limits are left at
    // their defaults, which appear as 1, 1, 1 and as the range 1 to 9999.
    negative.grid = -2;
    negative.directionPlane = 1;
    SFieldViewSurface thirdAgain;
    thirdAgain.grid = 3;
    thirdAgain.currJ = 4;
    thirdAgain.directionPlane = 2;
    // Grid 3 comes first here, but the golden document lists Inlet before Grid4, so blocks follow
    // their index. Within a block the record's order holds: third becomes surface.Grid4.0 and
    // thirdAgain surface.Grid4.1.
    restart.surfaces = {third, noPlane, negative, thirdAgain};

    const QByteArray red = Drawable(R"({"shadeColor": [1, 0, 0, 1], "wireframeColor": [1, 0, 0, 1]})");
    // Kept without braces so that the line and the seed drawable can share it and the seed can
    // append its own keys.
    const QByteArray rake = R"("shadeColor": [1, 0, 0, 1], "wireframeColor": [1, 0, 0, 1], "visible": true,
                               "drawWireframe": true, "drawShaded": false)";
    // A writable copy, since replace works in place. The quotes belong to the search text, so an
    // object takes the place of the whole string and the result is still valid JSON.
    QByteArray golden(kGoldenDocument);
    golden.replace("\"@grey\"", Drawable("{}"));
    golden.replace("\"@red\"", red);
    golden.replace("\"@line\"", Drawable("{" + rake + "}"));
    golden.replace("\"@seed\"", Drawable("{" + rake + R"(, "drawNodes": true, "nodeVisible": true,
                                         "geometricColor": true, "xyzList": [[0.5, -1, 2], [4, 5, 6]]})"));

    // "Outlet" has no surface in the record and so gets no entry under meshBlocks.
    const QJsonObject document = BuildFieldViewDisplayDocument(restart, 1.0, {"Inlet", "Outlet"});
    const QJsonObject expected = ParseObject(golden);
    // Prints the complete document before the comparison fails, so that it can be set against the
    // golden text.
    if (document != expected)
        qWarning("%s", QJsonDocument(document).toJson().constData());
    QCOMPARE(document, expected);

    // Written as the display files are: keys of every object ascending.
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    // The closing quote is part of the search text; without it the first search would also match
    // the longer key. indexOf gives -1 for an absent key, but the comparison with the golden
    // document has already shown that these keys exist.
    QVERIFY(text.indexOf("\"userCustomSettings\"") < text.indexOf("\"userCustomSettings_comment\""));
    QVERIFY(text.indexOf("\"version\"") < text.indexOf("\"viewer\""));
    QVERIFY(text.indexOf("\"viewer\"") < text.indexOf("\"viewportDisp\""));
}

void TestFieldViewDocument::camera_data()
{
    // Qt Test requires the type of a streamed value to match its column exactly, so the rows write
    // 2.0, not 2, for a double.
    QTest::addColumn<double>("angle");
    QTest::addColumn<QVector<double>>("axis");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QVector<double>>("translation");
    QTest::addColumn<QVector<double>>("matrix");
    QTest::addColumn<QVector<double>>("size");
    QTest::addColumn<QVector<double>>("center");

    const QVector<double> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A zero axis has no length to divide by, so normalising it blindly would fill the matrix with
    // NaN.
    QTest::newRow("angle 0 about no axis at all stays the identity")
        << 0.0 << QVector<double>{0, 0, 0} << 2.0 << 1.0 << QVector<double>{0, 0} << identity
        << QVector<double>{1.6, 1.0} << QVector<double>{0, 0};
    // Row by row: the first row of a quarter turn about z is (0, -1, 0, 0).
    QTest::newRow("quarter turn about z, row by row")
        << M_PI / 2 << QVector<double>{0, 0, 1} << 1.0 << 1.0 << QVector<double>{0, 0}
        << QVector<double>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} << QVector<double>{3.2, 2.0}
        << QVector<double>{0, 0};
    // The axis has length 2 and must be scaled to 1 for the matrix to be a pure rotation, which
    // negates y and z. The height is 2 * 2 / 8 = 0.5, the width 0.8, and the centre (2 * 2, -1 *
    // 2) = (4, -2).
    QTest::newRow("half turn about an unnormalised x axis")
        << M_PI << QVector<double>{2, 0, 0} << 8.0 << 2.0 << QVector<double>{2, -1}
        << QVector<double>{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1} << QVector<double>{0.8, 0.5}
        << QVector<double>{4, -2};
}

// Sets the camera fields of a default record directly, without files, and reads back just the
// camera part of the document.
void TestFieldViewDocument::camera()
{
    QFETCH(double, angle);
    QFETCH(QVector<double>, axis);
    QFETCH(double, zoom);
    QFETCH(double, scale);
    QFETCH(QVector<double>, translation);
    QFETCH(QVector<double>, matrix);
    QFETCH(QVector<double>, size);
    QFETCH(QVector<double>, center);

    SFieldViewRestart restart;
    restart.angle = angle;
    restart.axisX = axis[0], restart.axisY = axis[1], restart.axisZ = axis[2];
    restart.zoom = zoom;
    restart.scale = scale;
    restart.translationX = translation[0], restart.translationY = translation[1];
    const QJsonObject camera = BuildFieldViewDisplayDocument(restart, 1.0, {})
                                   .value("viewer").toObject().value("camera").toObject();
    // keys() returns the names sorted, so the list is alphabetical whatever the order of
    // insertion. It also rules out further keys in the camera.
    QCOMPARE(camera.keys(), (QStringList{"viewCenter", "viewMatrix", "viewSize"}));
    const QJsonArray written = camera.value("viewMatrix").toArray();
    QCOMPARE(written.size(), 16);
    for (int n = 0; n < 16; ++n) {
        // The rotation is built in single precision.
        if (std::abs(written.at(n).toDouble() - matrix[n]) > 1e-6)
            QFAIL(qPrintable(QStringLiteral("element %1: %2, not %3").arg(n).arg(written.at(n).toDouble()).arg(matrix[n])));
    }
    // Compared exactly, unlike the matrix: size and centre come from plain products and quotients
    // of the row's values, not from the rotation.
    QCOMPARE(camera.value("viewSize").toArray(), QJsonArray({size[0], size[1]}));
    QCOMPARE(camera.value("viewCenter").toArray(), QJsonArray({center[0], center[1]}));
}

// The axis counts from 0, as it does in the record after reading, and the flags stand in the order
// x, y, z.
void TestFieldViewDocument::mirror_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QVector<bool>>("flags");

    QTest::newRow("mode 2 about x") << 2 << 0 << QVector<bool>{true, false, false};
    QTest::newRow("mode 2 about z") << 2 << 2 << QVector<bool>{false, false, true};
    // The axis is a valid one here, so the mode alone has to keep mirror.Y false.
    QTest::newRow("another mode mirrors nothing") << 1 << 1 << QVector<bool>{false, false, false};
}

void TestFieldViewDocument::mirror()
{
    QFETCH(int, mode);
    QFETCH(int, axis);
    QFETCH(QVector<bool>, flags);
    SFieldViewRestart restart;
    restart.datasetDupMode = mode;
    restart.datasetDupMirrorAxis = axis;
    const QJsonObject settings = BuildFieldViewDisplayDocument(restart, 1.0, {}).value("userCustomSettings").toObject();
    // A key that is absent reads as undefined, which differs from false, so the three flags must
    // be written even when nothing is mirrored. The same holds for the offsets below.
    QCOMPARE(settings.value("mirror.X"), QJsonValue(flags[0]));
    QCOMPARE(settings.value("mirror.Y"), QJsonValue(flags[1]));
    QCOMPARE(settings.value("mirror.Z"), QJsonValue(flags[2]));
    for (const char *offset : {"mirror.offsetX", "mirror.offsetY", "mirror.offsetZ"})
        QCOMPARE(settings.value(offset), QJsonValue(0.0));
    // No periodic keys: the document is given no periodic settings.
    for (const QString &key : settings.keys())
        QVERIFY2(!key.startsWith("periodic"), qPrintable(key));
}

// Gives the display values that differ from the defaults where it can, so that a field written
// under the wrong key, or not written, shows up in the comparison.
void TestFieldViewDocument::drawableKeys()
{
    SFieldViewRestart restart;
    restart.colorMapType = 54;
    // Used because the display's own count is set to 0 further down, hence contourCount 9.
    restart.numberOfContours = 9;
    // The components are divided by 255: 51 becomes 0.2 and 255 becomes 1. The alpha of 128 is
    // dropped and 1.0 written in its place.
    restart.colors.insert(5, QColor(0, 51, 255, 128));
    SFieldViewDisplay display;
    display.visible = true;
    // Type 5 draws contours without a wireframe, so the expected drawWireframe comes from this
    // flag.
    display.showMesh = true;
    display.displayType = 5;
    display.color = 5;
    // Transparency is turned into opacity: 1 - 0.25 gives alphaValue 0.75.
    display.transparency = 0.25;
    display.lineThickness = 2.5;
    // Function names are translated through a table: this one becomes "P[Q]", and the density and
    // x-momentum names below become "R" and "RU". The mixed case here and the lower case there are
    // both recognised.
    display.scalarFunction = "Pressure [PLOT3D]";
    display.scalarMin = -1.5;
    display.scalarMax = 2.5;
    display.thresholdFunction = "density [plot3d]";
    display.thresholdMin = 0.5;
    display.thresholdMax = 0.75;
    display.thresholdOn = true;
    display.vectorFunction = "x-momentum [plot3d]";
    display.vectorSkip = 4;
    display.vectorLengthScale = 0.7;
    display.vectorHeadScale = 0.9;
    display.numberOfContours = 0;
    display.vectorDisplayType = 2;
    display.useLocalScalarRange = true;

    const QJsonObject expected = ParseObject(R"({
        "alphaValue": 0.75, "colormapBindToLocal": true, "colormapName": "Viridis", "colormapRange": [-1.5, 2.5],
        "contourCount": 9, "displayOnNodes": true, "displayType": 4, "drawContours": true, "drawNodes": false,
        "drawOutlines": false, "drawShaded": false, "drawWireframe": true, "forceInvisible": false,
        "geometricColor": false, "lineThickness": 2.5, "nodeVisible": false, "scalarVariable": "P[Q]",
        "shadeColor": [0, 0.2, 1, 1.0], "showHoles": false, "thresholdEnable": true, "thresholdRange": [0.5, 0.75],
        "thresholdVariable": "R", "timeCode": -1.0, "vectorBodyScale": 0.7, "vectorHeadScale": 0.9,
        "vectorPlane": 2, "vectorSkip": 4, "vectorVariable": "RU", "visible": true,
        "wireframeColor": [0, 0.2, 1, 1.0]})");
    // Objects are equal when their keys and values are, so an additional or absent key fails as
    // well as a wrong value; the order of the keys does not matter.
    QCOMPARE(BuildFieldViewDrawableJson(restart, display), expected);

    // A name the table does not hold passes through in its own case.
    display.scalarFunction = "Entropy";
    QCOMPARE(BuildFieldViewDrawableJson(restart, display).value("scalarVariable").toString(), QString("Entropy"));
}

// Types 1 to 8 are mapped to the document's own numbering and a set of draw flags. Types 1, 2, 3
// and 8 share display type 2, and the nodes flag is what sets 8 apart.
void TestFieldViewDocument::displayTypes_data()
{
    QTest::addColumn<int>("fieldViewType");
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("shaded");
    QTest::addColumn<bool>("contours");
    QTest::addColumn<bool>("nodes");
    QTest::addColumn<bool>("wireframe");

    QTest::newRow("1") << 1 << 2 << true << false << false << false;
    QTest::newRow("2") << 2 << 2 << true << false << false << false;
    QTest::newRow("3") << 3 << 2 << true << false << false << false;
    QTest::newRow("4 draws the wireframe without showMesh") << 4 << 1 << false << false << false << true;
    QTest::newRow("5") << 5 << 4 << false << true << false << false;
    // Type 6 draws none of the four, and its display type 0 is a real result of the mapping, not a
    // fallback.
    QTest::newRow("6") << 6 << 0 << false << false << false << false;
    QTest::newRow("7") << 7 << 5 << false << false << true << false;
    QTest::newRow("8") << 8 << 2 << true << false << true << false;
    // Values on both sides of the range 1 to 8 fall back to the result of type 1 instead of being
    // passed on.
    QTest::newRow("0 as 1") << 0 << 2 << true << false << false << false;
    QTest::newRow("9 as 1") << 9 << 2 << true << false << false << false;
    QTest::newRow("-1 as 1") << -1 << 2 << true << false << false << false;
}

void TestFieldViewDocument::displayTypes()
{
    QFETCH(int, fieldViewType);
    QFETCH(int, displayType);
    QFETCH(bool, shaded);
    QFETCH(bool, contours);
    QFETCH(bool, nodes);
    QFETCH(bool, wireframe);
    SFieldViewDisplay display;
    display.displayType = fieldViewType;
    // With the mesh switched off, a wireframe can come from the type alone, as row 4 expects.
    display.showMesh = false;
    const QJsonObject drawable = BuildFieldViewDrawableJson(SFieldViewRestart(), display);
    QCOMPARE(drawable.value("displayType").toInt(), displayType);
    QCOMPARE(drawable.value("drawShaded").toBool(), shaded);
    QCOMPARE(drawable.value("drawContours").toBool(), contours);
    QCOMPARE(drawable.value("drawNodes").toBool(), nodes);
    QCOMPARE(drawable.value("drawWireframe").toBool(), wireframe);
}

// The display's own count is taken if positive, then the record's if positive, and 16 otherwise.
void TestFieldViewDocument::contourCount_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("expected");

    QTest::newRow("0 and 0 give 16") << 0 << 0 << 16;
    QTest::newRow("own count wins") << 5 << 12 << 5;
    // Separates a test for a positive count from one for more than one contour: the record's 12
    // must not replace it.
    QTest::newRow("own 1 is a count") << 1 << 12 << 1;
    QTest::newRow("record's count without an own one") << 0 << 12 << 12;
    QTest::newRow("negative counts give 16") << -3 << -1 << 16;
}

void TestFieldViewDocument::contourCount()
{
    QFETCH(int, own);
    QFETCH(int, record);
    QFETCH(int, expected);
    SFieldViewRestart restart;
    restart.numberOfContours = record;
    SFieldViewDisplay display;
    display.numberOfContours = own;
    QCOMPARE(BuildFieldViewDrawableJson(restart, display).value("contourCount").toInt(), expected);
}

void TestFieldViewDocument::colors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonArray>("expected");

    // Blue is stored as 51, and 51 / 255 is a fifth, hence 0.2.
    QTest::newRow("stored colour") << 7 << QJsonArray{1.0, 0.0, 0.2, 1.0};
    QTest::newRow("stored alpha is not written") << 8 << QJsonArray{0.0, 1.0, 0.0, 1.0};
    // Neither 99 nor -1 is inserted by the test, so the lookup has to supply the grey itself.
    QTest::newRow("unknown index is light grey") << 99 << QJsonArray{0.8, 0.8, 0.8, 1.0};
    QTest::newRow("negative index is light grey") << -1 << QJsonArray{0.8, 0.8, 0.8, 1.0};
}

void TestFieldViewDocument::colors()
{
    QFETCH(int, index);
    QFETCH(QJsonArray, expected);
    SFieldViewRestart restart;
    restart.colors.insert(7, QColor(255, 0, 51));
    restart.colors.insert(8, QColor(0, 255, 0, 10));
    // Checks the lookup and conversion alone first, then the same colour in a drawable, where a
    // single index sets both the shade and the wireframe colour.
    QCOMPARE(ColorToJsonArray(restart.LookUpColor(index)), expected);
    SFieldViewDisplay display;
    display.color = index;
    QCOMPARE(BuildFieldViewDrawableJson(restart, display).value("shadeColor").toArray(), expected);
    QCOMPARE(BuildFieldViewDrawableJson(restart, display).value("wireframeColor").toArray(), expected);
}

void TestFieldViewDocument::trilinear_data()
{
    // The first three numbers are the lowest node of the cell and the last three the fractions
    // across it, from 0 to 1.
    QTest::addColumn<QVector<double>>("position"); // i0 j0 k0 fi fj fk
    QTest::addColumn<double>("expected");

    // Values v(i, j, k) = 1 + i + 10 j + 100 k on a 3 x 3 x 2 block: linear,
    // so the blend gives the function itself.
    QTest::newRow("lowest corner") << QVector<double>{0, 0, 0, 0, 0, 0} << 1.0;
    // The node (2, 2, 1) is reached from cell (1, 1, 0) with fractions of 1, because a cell
    // starting at it would need nodes beyond the block. The value is 1 + 2 + 20 + 100 = 123.
    QTest::newRow("far corner of the last cell") << QVector<double>{1, 1, 0, 1, 1, 1} << 123.0;
    // The point is i = 1.25, j = 0.5, k = 0.75, which gives 1 + 1.25 + 5 + 75 = 82.25.
    QTest::newRow("inside a cell") << QVector<double>{1, 0, 0, 0.25, 0.5, 0.75} << 1 + 1.25 + 5 + 75.0;
}

void TestFieldViewDocument::trilinear()
{
    QFETCH(QVector<double>, position);
    QFETCH(double, expected);
    QVector<float> values;
    // i runs fastest, then j, then k, so node (i, j, k) is at index i + 3 * j + 9 * k of the 18
    // values. Another nesting would hand the interpolation the wrong corners. The values are whole
    // numbers that a float holds exactly.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                values.append(float(1 + i + 10 * j + 100 * k));
    STrilinearPosition p;
    // The row stores whole node indices as doubles to keep one vector per position, so they are
    // converted back here.
    p.i0 = qint64(position[0]), p.j0 = qint64(position[1]), p.k0 = qint64(position[2]);
    p.fi = position[3], p.fj = position[4], p.fk = position[5];
    // The two sizes are those of i and j, which fix the strides 3 and 9; the size in k is not
    // needed to find a node.
    QCOMPARE(TrilinearInterpolate(values.constData(), 3, 3, p), expected);
}

// Runs the tests with a QCoreApplication, so no display is needed; QColor works without a GUI
// application. The moc file is included after it because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestFieldViewDocument)
#include "tst_fieldviewdocument.moc"
