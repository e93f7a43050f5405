// Reading a drawable's display state back, for the base and the two kinds
// with fields of their own: a hand-laid record, what JSON keys leave,
// variables found by location, a legend that refuses its part, and the
// bounds held on counts and colormap indices from outside.

#include "doubles/bytelayout.h"
#include "doubles/selectiondoubles.h"
#include "doubles/testdrawable.h"

#include "drawables/isosurfacedrawable.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "solution/variables/variablemanager.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{
// A kind whose stages a test can mark up to date and read back.
template <typename Kind> class CMarked : public Kind
{
public:
    using Kind::Kind;
    // Call this before the load under test. A new drawable has no stage ready, so AllCleared would
    // otherwise be true before anything was read. The this-> is needed because the members come
    // from a base that depends on the template parameter.
    void MarkUpToDate()
    {
        this->m_geometryUpToDate = this->m_valuesUpToDate = this->m_thresholdUpToDate = true;
        this->m_vectorsUpToDate = this->m_colorsUpToDate = true;
    }
    // True when not one stage is left up to date; a single stage that survived a load makes it
    // false.
    bool AllCleared() const
    {
        return !this->IsGeometryUpToDate() && !this->IsValuesUpToDate() && !this->IsThresholdUpToDate()
               && !this->IsVectorsUpToDate() && !this->IsContoursUpToDate();
    }
};
using CIso = CMarked<CISOSurface>;
using CCloud = CMarked<CPointCloudDrawable>;

// The locations used here are 0 for a constant, 1 for vertices and 2 for cell centres. The caller
// gives the variable back through RemoveVariables.
IVariable *AddVariable(qint64 simulationId, const QString &name, int location)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    return variable;
}

// The manager is shared by the whole program, so a variable left in it could be found by name in a
// later test.
void RemoveVariables(const QList<IVariable *> &variables)
{
    for (IVariable *variable : variables)
        CVariableManager::Instance()->RemoveVariable(variable->GetId());
}

// The bytes carry the drawable id of this temporary legend. A reader therefore has to put its own
// id back after loading them, which the tests check through GetDrawableId.
QByteArray LegendTitled(const QString &title)
{
    CAnnotationColormap legend;
    legend.SetTitleText(title);
    return legend.Save();
}

// Every item away from the defaults; the display type carries bits above
// the low 32 that the reader drops.
QByteArray HandLaidRecord(const QByteArray &legend, const QByteArray &scalarDescription)
{
    CByteLayout layout;
    // 0x100000004 is 2^32 + 4, so keeping the low 32 bits leaves type 4. The items have no names
    // or tags in the record; their order and width alone tell the reader which is which.
    layout.Int64(7).Bool(false).Bool(true).Bool(true).Bool(false).Int64(0x100000004LL);
    layout.Bool(true).Bool(false).Bool(true).Bool(false).Bool(true).Bool(true).Int64(24);
    layout.Bool(true).Bool(true).Double(-1.5).Double(2.5);
    layout.Color(10, 20, 30).Double(2.25).Color(200, 100, 50).Double(0.5);
    layout.Int64(2).Int64(3).Double(1.25).Double(0.75);
    layout.Int64(16).Double(-4.0).Double(8.0).Bool(true);
    // The legend is followed by the descriptions of three variables, the scalar one first. The two
    // null ones leave the vector and threshold variables at -1.
    layout.Bytes(legend).Bytes(scalarDescription).NullBytes().NullBytes();
    // The time code comes first, then each extreme as its value followed by its position: -9 at
    // (1, 2, 3) and 9 at (4, 5, 6).
    layout.Double(3.5).Double(-9.0).Double(1).Double(2).Double(3).Double(9.0).Double(4).Double(5).Double(6);
    return layout.Get();
}

// The fields of HandLaidRecord other than the legend and the variables.
void CompareHandLaidFields(CDrawable &d)
{
    // Taking the base class lets the same checks serve the plain drawable and both kinds. A failed
    // QCOMPARE returns from this helper, not from the test that called it.
    QCOMPARE(d.GetStateVersion(), qint64(7));
    QVERIFY(!d.IsVisibleFlag());
    QVERIFY(d.IsForceInvisible());
    QVERIFY(d.IsNodeVisible());
    QVERIFY(!d.IsDisplayOnNodes());
    QCOMPARE(d.GetDisplayType(), 4);
    QVERIFY(d.IsDrawWireframe() && !d.IsDrawShaded() && d.IsDrawNodes() && !d.IsDrawOutlines());
    QVERIFY(d.IsShowHoles());
    QVERIFY(d.IsDrawContours());
    QCOMPARE(d.GetContourCount(), qint64(24));
    QVERIFY(d.IsGeometricColor());
    QVERIFY(d.IsThresholdEnable());
    QCOMPARE(d.GetThresholdRange(), qMakePair(-1.5, 2.5));
    QCOMPARE(d.GetShadeColor(), QColor(10, 20, 30));
    QCOMPARE(d.GetLineThickness(), 2.25);
    QCOMPARE(d.GetWireframeColor(), QColor(200, 100, 50));
    QCOMPARE(d.GetAlphaValue(), 0.5);
    QCOMPARE(d.GetVectorPlane(), qint64(2));
    QCOMPARE(d.GetVectorSkip(), qint64(3));
    QCOMPARE(d.GetVectorHeadScale(), 1.25);
    QCOMPARE(d.GetVectorBodyScale(), 0.75);
    QCOMPARE(d.GetColormapIndex(), 16);
    QCOMPARE(d.GetColormap().minimum, -4.0);
    QCOMPARE(d.GetColormap().maximum, 8.0);
    // Loading keeps the bind flag as written, together with the range -4 to 8. Setting the same
    // colormap through SetColormap would turn the flag off.
    QVERIFY(d.IsColormapBindToLocal());
    QCOMPARE(d.GetTimeCode(), 3.5);
    // GetMinimum and GetMaximum return the position and write the value through this reference.
    // The start value 0 equals neither -9 nor 9, so a call that wrote nothing would fail.
    double extreme = 0.0;
    QCOMPARE(d.GetMinimum(extreme), DVector3D(1, 2, 3));
    QCOMPARE(extreme, -9.0);
    QCOMPARE(d.GetMaximum(extreme), DVector3D(4, 5, 6));
    QCOMPARE(extreme, 9.0);
}

// Taken by base reference; the keys a kind adds for itself still come out, as kindsRoundTrip
// needs.
QJsonObject ToJson(const IDrawable &drawable)
{
    QJsonObject object;
    return drawable.ToJson(object);
}

// Text that does not parse gives an empty object, so a typing error in a row's JSON would look
// like a missing key.
QJsonObject Parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Counts the selectable manager's refreshes of one selectable.
class CRefreshCounter
{
public:
    explicit CRefreshCounter(ISelectable *watched)
    {
        // The connection has no context object to end it, and the lambda holds this. The
        // destructor must disconnect, because the manager outlives the counter and a later signal
        // would write to a destroyed object. Signals for other selectables add 0.
        m_connection = QObject::connect(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable,
                                        [this, watched](ISelectable *s) { m_count += s == watched ? 1 : 0; });
    }
    ~CRefreshCounter() { QObject::disconnect(m_connection); }
    int Count() const { return m_count; }

private:
    QMetaObject::Connection m_connection;
    int m_count = 0;
};
} // namespace

// Variables are looked up by name within one simulation, so the tests that register some use
// simulation numbers of their own, 31 to 36. A new test that registers variables should do the
// same, or it may find another test's Mach.
class TestDrawableState : public QObject
{
    Q_OBJECT

private slots:
    void handLaidRecordLoadsEveryField();
    void handLaidKindRecords();
    void kindsRoundTrip();
    void refusedLegendAppliesTheRest();
    void cutKindRecordsChangeNothing();
    void emptyJsonOnTheKinds();
    void displayTypeStoredAsRead();
    void colormapName_data();
    void colormapName();
    void colormapIndexFromARecord_data();
    void colormapIndexFromARecord();
    void contourCountFromOutside_data();
    void contourCountFromOutside();
    void pointList_data();
    void pointList();
    void variablesByLocationPass_data();
    void variablesByLocationPass();
    void annotationFromJson();
    void kindsRefreshTheirSelectable();
};

// The record holds a description of the scalar variable, not its id. The drawable belongs to
// simulation 31, where Mach is registered, so the description leads to that variable's current id.
void TestDrawableState::handLaidRecordLoadsEveryField()
{
    IVariable *mach = AddVariable(31, QStringLiteral("Mach"), 1);
    CTestDrawable drawable(true, 31);
    // Without this the 31 at the end, all five stages, would already be true before the load.
    drawable.MarkUpToDate();
    QVERIFY(drawable.LoadState(HandLaidRecord(LegendTitled(QStringLiteral("Mach legend")), mach->Serialize()), 1.0));
    CompareHandLaidFields(drawable);
    QCOMPARE(drawable.GetAnnotation()->GetTitleText(), QStringLiteral("Mach legend"));
    QCOMPARE(drawable.GetAnnotation()->GetDrawableId(), drawable.GetId());
    QCOMPARE(drawable.GetScalarVariable(), mach->GetId());
    QCOMPARE(drawable.GetVectorVariable(), qint64(-1));
    QCOMPARE(drawable.GetThresholdVariable(), qint64(-1));
    QCOMPARE(drawable.ClearedStages(), 31);
    RemoveVariables({mach});
}

// A kind's record is the base record with its own items after it: a variable description and a
// value for the ISO surface, a point count and the coordinates for the cloud.
void TestDrawableState::handLaidKindRecords()
{
    IVariable *density = AddVariable(32, QStringLiteral("Density"), 2);
    const QByteArray base = HandLaidRecord(LegendTitled(QStringLiteral("ISO legend")), QByteArray());

    CIso iso(32, 2, 3);
    iso.MarkUpToDate();
    QVERIFY(iso.LoadState(CByteLayout().Bytes(base).Bytes(density->Serialize()).Double(0.125).Get(), 1.0));
    CompareHandLaidFields(iso);
    QCOMPARE(iso.GetIsoVariableId(), density->GetId());
    QCOMPARE(iso.GetIsoValue(), 0.125);
    QVERIFY(iso.AllCleared());
    // A null description unsets the ISO variable.
    QVERIFY(iso.LoadState(CByteLayout().Bytes(base).NullBytes().Double(-2.0).Get(), 1.0));
    QCOMPARE(iso.GetIsoVariableId(), qint64(-1));
    QCOMPARE(iso.GetIsoValue(), -2.0);

    // Starts with a point that is not in the record, so a reader that appended instead of
    // replacing would leave three points.
    CCloud cloud({{9, 9, 9}}, 32, 2, 3);
    cloud.MarkUpToDate();
    CByteLayout points;
    // The count is of points, not of numbers: 2 is followed by six doubles. A count of 0, loaded
    // further down, is valid and empties the list.
    points.Bytes(base).Int32(2).Double(1).Double(2).Double(3).Double(-4).Double(-5).Double(-6);
    QVERIFY(cloud.LoadState(points.Get(), 1.0));
    CompareHandLaidFields(cloud);
    QCOMPARE(cloud.GetPoints(), QVector<DVector3D>({{1, 2, 3}, {-4, -5, -6}}));
    QVERIFY(cloud.AllCleared());
    QVERIFY(cloud.LoadState(CByteLayout().Bytes(base).Int32(0).Get(), 1.0));
    QVERIFY(cloud.GetPoints().isEmpty());
    RemoveVariables({density});
}

// Writes both kinds as a record and as JSON, reads them into new drawables, then writes those
// again. Comparing the second output with the first also covers fields that have no check of their
// own here.
void TestDrawableState::kindsRoundTrip()
{
    IVariable *pressure = AddVariable(33, QStringLiteral("Pressure"), 1);
    CIso iso(33, 2, 3);
    iso.SetIsoVariableId(pressure->GetId());
    iso.SetIsoValue(101325.0);
    iso.SetScalarVariableId(pressure->GetId());
    // Has to stay at or below 512, the largest count the readers keep, to come back unchanged.
    iso.SetContourCount(40);
    iso.SetShadeColor(QColor(1, 2, 3, 4));
    // 1e300 does not fit in a float, so it comes back intact only if the coordinates stay doubles
    // the whole way.
    CCloud cloud({{1.5, 2.5, 3.5}, {-1, 0, 1e300}}, 33, 2, 3);
    cloud.SetAlphaValue(0.3);
    cloud.SetLineThickness(4.5);

    CIso isoFromRecord(33, 2, 3), isoFromJson(33, 2, 3);
    QVERIFY(isoFromRecord.LoadState(iso.SaveState(), 1.0));
    QVERIFY(isoFromJson.FromJson(ToJson(iso), 1.0));
    CCloud cloudFromRecord(33, 2, 3), cloudFromJson(33, 2, 3);
    QVERIFY(cloudFromRecord.LoadState(cloud.SaveState(), 1.0));
    QVERIFY(cloudFromJson.FromJson(ToJson(cloud), 1.0));

    for (CIso *read : {&isoFromRecord, &isoFromJson}) {
        QCOMPARE(read->GetIsoVariableId(), pressure->GetId());
        QCOMPARE(read->GetIsoValue(), 101325.0);
        QCOMPARE(read->GetContourCount(), qint64(40));
        QCOMPARE(read->GetShadeColor(), QColor(1, 2, 3, 4));
        // The legend carries the drawable's id, so compare with the reader's.
        iso.SetId(read->GetId());
        QCOMPARE(ToJson(*read), ToJson(iso));
    }
    // The loop leaves iso with the id of isoFromJson, its last reader. The legend inside the
    // record carries the id, so it must be set again before the bytes can match those of
    // isoFromRecord.
    iso.SetId(isoFromRecord.GetId());
    QCOMPARE(isoFromRecord.SaveState(), iso.SaveState());
    for (CCloud *read : {&cloudFromRecord, &cloudFromJson}) {
        QCOMPARE(read->GetPoints(), cloud.GetPoints());
        QCOMPARE(read->GetAlphaValue(), 0.3);
        cloud.SetId(read->GetId());
        QCOMPARE(ToJson(*read), ToJson(cloud));
    }
    // The id is set back for the same reason as for the ISO surface: the loop ended on
    // cloudFromJson.
    cloud.SetId(cloudFromRecord.GetId());
    QCOMPARE(cloudFromRecord.SaveState(), cloud.SaveState());
    RemoveVariables({pressure});
}

// A false answer from LoadState has two meanings. When the legend's bytes are refused, as here,
// the other base fields are applied and the stages are cleared; when the record is cut short, as
// in cutKindRecordsChangeNothing, nothing changes.
void TestDrawableState::refusedLegendAppliesTheRest()
{
    const QByteArray base = HandLaidRecord("not a legend", QByteArray());
    CTestDrawable drawable;
    // The title marks the old legend, so the test can see that the refused bytes did not replace
    // it.
    drawable.GetAnnotation()->SetTitleText(QStringLiteral("kept"));
    drawable.MarkUpToDate();
    QVERIFY(!drawable.LoadState(base, 1.0));
    CompareHandLaidFields(drawable);
    QCOMPARE(drawable.GetAnnotation()->GetTitleText(), QStringLiteral("kept"));
    QCOMPARE(drawable.GetAnnotation()->GetDrawableId(), drawable.GetId());
    QCOMPARE(drawable.ClearedStages(), 31);

    // The kinds answer false and leave their own fields.
    CIso iso(1, 2, 3);
    // Differs from the 0.125 in the record. The base part is loaded, as the contour count of 24
    // shows, but the kind stops there and keeps its 6.
    iso.SetIsoValue(6.0);
    QVERIFY(!iso.LoadState(CByteLayout().Bytes(base).NullBytes().Double(0.125).Get(), 1.0));
    QCOMPARE(iso.GetContourCount(), qint64(24));
    QCOMPARE(iso.GetIsoValue(), 6.0);
    CCloud cloud({{7, 8, 9}}, 1, 2, 3);
    QVERIFY(!cloud.LoadState(CByteLayout().Bytes(base).Int32(1).Double(1).Double(2).Double(3).Get(), 1.0));
    QCOMPARE(cloud.GetContourCount(), qint64(24));
    QCOMPARE(cloud.GetPoints(), QVector<DVector3D>({{7, 8, 9}}));
}

// Tries the records cut at each length from 0 up to one byte short of complete. The reader must
// therefore read and check the whole record before it stores the first field, the kind's own items
// included.
void TestDrawableState::cutKindRecordsChangeNothing()
{
    const QByteArray base = HandLaidRecord(LegendTitled(QString()), QByteArray());
    const QByteArray isoRecord = CByteLayout().Bytes(base).NullBytes().Double(0.125).Get();
    const QByteArray cloudRecord = CByteLayout().Bytes(base).Int32(1).Double(1).Double(2).Double(3).Get();
    CIso iso(1, 2, 3);
    iso.SetIsoValue(6.0);
    CCloud cloud({{7, 8, 9}}, 1, 2, 3);
    const QByteArray isoBefore = iso.SaveState();
    const QByteArray cloudBefore = cloud.SaveState();
    for (int size = 0; size < isoRecord.size(); ++size) {
        // Marked anew in each round, so that the check below shows whether this very load cleared
        // the geometry stage.
        iso.MarkUpToDate();
        // The message gives the length of the cut, which points to the item where reading went
        // wrong.
        QVERIFY2(!iso.LoadState(isoRecord.left(size), 1.0), qPrintable(QString::number(size)));
        QCOMPARE(iso.SaveState(), isoBefore);
        QVERIFY(iso.IsGeometryUpToDate());
    }
    for (int size = 0; size < cloudRecord.size(); ++size) {
        QVERIFY2(!cloud.LoadState(cloudRecord.left(size), 1.0), qPrintable(QString::number(size)));
        QCOMPARE(cloud.SaveState(), cloudBefore);
    }
    // A count beyond the bytes left is refused before anything is allocated.
    const QByteArray huge = CByteLayout().Bytes(base).Int32(0x7fffffff).Double(1).Double(2).Double(3).Get();
    // 0x7fffffff points of 24 bytes would need about 51 GB, while the record has 24 bytes left
    // after the count, enough for one point.
    QVERIFY(!cloud.LoadState(huge, 1.0));
    QCOMPARE(cloud.SaveState(), cloudBefore);
}

// Missing keys are not treated alike. The ISO variable is unset and the point list emptied, while
// the ISO value, the contour count and the line thickness keep what they had. The stages are
// cleared even though no key was read.
void TestDrawableState::emptyJsonOnTheKinds()
{
    IVariable *mach = AddVariable(34, QStringLiteral("Mach"), 1);
    CIso iso(34, 2, 3);
    iso.SetIsoVariableId(mach->GetId());
    iso.SetIsoValue(0.8);
    iso.SetContourCount(9);
    iso.MarkUpToDate();
    QVERIFY(iso.FromJson(QJsonObject(), 1.0));
    QCOMPARE(iso.GetIsoVariableId(), qint64(-1));
    QCOMPARE(iso.GetIsoValue(), 0.8);
    QCOMPARE(iso.GetContourCount(), qint64(9));
    QVERIFY(iso.AllCleared());

    CCloud cloud({{1, 2, 3}}, 34, 2, 3);
    cloud.SetLineThickness(4.0);
    cloud.MarkUpToDate();
    QVERIFY(cloud.FromJson(QJsonObject(), 1.0));
    QVERIFY(cloud.GetPoints().isEmpty());
    QCOMPARE(cloud.GetLineThickness(), 4.0);
    QVERIFY(cloud.AllCleared());
    RemoveVariables({mach});
}

// SetDisplayType refuses type 6 while there is no vector variable. The JSON reader stores the type
// as it stands and does not derive the draw flags from it, so IsDrawVectors stays false beside
// type 6.
void TestDrawableState::displayTypeStoredAsRead()
{
    CTestDrawable drawable;
    // Remembered before the load, since the test is about the flags not changing, whatever their
    // defaults are.
    const bool wireframe = drawable.IsDrawWireframe();
    const bool shaded = drawable.IsDrawShaded();
    QVERIFY(drawable.FromJson(Parse(R"({"displayType": 6})"), 1.0));
    QCOMPARE(drawable.GetDisplayType(), 6);
    QCOMPARE(drawable.GetVectorVariable(), qint64(-1));
    QCOMPARE(drawable.IsDrawWireframe(), wireframe);
    QCOMPARE(drawable.IsDrawShaded(), shaded);
    QVERIFY(!drawable.IsDrawVectors());
}

// A name must match in case as well. A number must be whole and lie within the tables, whose last
// index is 17. Whatever fails this leaves the index 5 that the test sets beforehand.
void TestDrawableState::colormapName_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("index");
    QTest::newRow("known name") << QByteArray(R"({"colormapName": "Viridis"})") << 16;
    QTest::newRow("name in another case") << QByteArray(R"({"colormapName": "viridis"})") << 5;
    QTest::newRow("unknown name") << QByteArray(R"({"colormapName": "Sunset"})") << 5;
    QTest::newRow("index") << QByteArray(R"({"colormapName": 3})") << 3;
    QTest::newRow("last index") << QByteArray(R"({"colormapName": 17})") << 17;
    QTest::newRow("index past the tables") << QByteArray(R"({"colormapName": 18})") << 5;
    QTest::newRow("negative index") << QByteArray(R"({"colormapName": -1})") << 5;
    QTest::newRow("fraction") << QByteArray(R"({"colormapName": 2.5})") << 5;
    QTest::newRow("null") << QByteArray(R"({"colormapName": null})") << 5;
    QTest::newRow("missing") << QByteArray("{}") << 5;
}

void TestDrawableState::colormapName()
{
    QFETCH(QByteArray, json);
    QFETCH(int, index);
    CTestDrawable drawable;
    SColormap colormap;
    // 5 is neither the default 17 nor an index that an accepted row expects, so a reset to the
    // default cannot pass for a kept value.
    colormap.index = 5;
    drawable.SetColormap(colormap);
    QVERIFY(drawable.FromJson(Parse(json), 1.0));
    QCOMPARE(drawable.GetColormapIndex(), index);
}

void TestDrawableState::colormapIndexFromARecord_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << qint64(0) << 0;
    QTest::newRow("last") << qint64(17) << 17;
    // An index outside the tables does not make the load fail: LoadState still answers true and
    // the drawable keeps its 5.
    QTest::newRow("past the tables") << qint64(18) << 5;
    QTest::newRow("negative") << qint64(-1) << 5;
    // Only the low 32 bits are the index.
    QTest::newRow("bits above the index") << qint64(0x100000003LL) << 3;
}

void TestDrawableState::colormapIndexFromARecord()
{
    QFETCH(qint64, written);
    QFETCH(int, index);
    CTestDrawable drawable;
    SColormap colormap;
    colormap.index = 5;
    drawable.SetColormap(colormap);
    // The index is item 25, at byte 122 of the record.
    QByteArray record = drawable.SaveState();
    // The items before it take 8 + 4 + 8 + 6 + 8 + 2 + 16 = 52 bytes up to the threshold range,
    // then 2 * 11 for the colours, 2 * 8 for thickness and alpha and 4 * 8 for the vector
    // settings, which makes 122. Writing 8 bytes over 8 keeps the later items in place. An item
    // added or widened before the index moves this offset.
    record.replace(122, 8, CByteLayout().Int64(written).Get());
    QVERIFY(drawable.LoadState(record, 1.0));
    QCOMPARE(drawable.GetColormapIndex(), index);
}

// The expected value is the smaller of the written one and 512. There is no lower bound, so 0 and
// -4 come back as written.
void TestDrawableState::contourCountFromOutside_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("read");
    QTest::newRow("ordinary") << qint64(30) << qint64(30);
    QTest::newRow("the dialog's largest") << qint64(512) << qint64(512);
    QTest::newRow("one more") << qint64(513) << qint64(512);
    QTest::newRow("huge") << qint64(2000000000) << qint64(512);
    // Below one draws no line; the value is kept.
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("negative") << qint64(-4) << qint64(-4);
}

// Both readers are run on the same count, because a record and a JSON file must end at the same
// bound.
void TestDrawableState::contourCountFromOutside()
{
    QFETCH(qint64, written);
    QFETCH(qint64, read);
    CTestDrawable writer;
    writer.SetContourCount(written);
    CTestDrawable fromRecord, fromJson;
    QVERIFY(fromRecord.LoadState(writer.SaveState(), 1.0));
    QCOMPARE(fromRecord.GetContourCount(), read);
    QVERIFY(fromJson.FromJson(ToJson(writer), 1.0));
    QCOMPARE(fromJson.GetContourCount(), read);
}

// One list element makes one point, so a bad element does not shift those after it. [4, 5] is too
// short and gives a default point, not (4, 5, 0). Within a long enough element a string counts as
// 0 and a fourth entry is ignored.
void TestDrawableState::pointList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVector<DVector3D>>("points");
    QTest::newRow("short and wrong elements")
        << QByteArray(R"({"xyzList": [[1, 2, 3], [4, 5], "x"]})") << QVector<DVector3D>({{1, 2, 3}, {}, {}});
    QTest::newRow("extra entries and a string entry")
        << QByteArray(R"({"xyzList": [[1, "a", 3, 4]]})") << QVector<DVector3D>({{1, 0, 3}});
    QTest::newRow("not an array") << QByteArray(R"({"xyzList": 5})") << QVector<DVector3D>();
    QTest::newRow("empty") << QByteArray(R"({"xyzList": []})") << QVector<DVector3D>();
}

void TestDrawableState::pointList()
{
    QFETCH(QByteArray, json);
    QFETCH(QVector<DVector3D>, points);
    // Two points to begin with, so the rows that expect an empty list show that the old points
    // were dropped.
    CCloud cloud({{7, 7, 7}, {8, 8, 8}}, 1, 2, 3);
    cloud.MarkUpToDate();
    QVERIFY(cloud.FromJson(Parse(json), 1.0));
    QCOMPARE(cloud.GetPoints(), points);
    QVERIFY(cloud.AllCleared());
}

// The search tries location 0, then 1, then 2, and takes the first variable of that name. The rows
// with two locations register the later choice first, so taking whichever was registered first
// would fail them.
void TestDrawableState::variablesByLocationPass_data()
{
    QTest::addColumn<QList<int>>("locations");
    QTest::addColumn<int>("found");
    QTest::newRow("cell centres only") << QList<int>{2} << 2;
    QTest::newRow("constant and vertices") << QList<int>{1, 0} << 0;
    QTest::newRow("vertices and cell centres") << QList<int>{2, 1} << 1;
    // Location 3 is not among those searched, so the variable is not found although the name and
    // the simulation match.
    QTest::newRow("another location code") << QList<int>{3} << -1;
    QTest::newRow("none") << QList<int>{} << -1;
}

void TestDrawableState::variablesByLocationPass()
{
    QFETCH(QList<int>, locations);
    QFETCH(int, found);
    QList<IVariable *> variables;
    // Stays -1 in the rows whose found is -1, because no location has that code.
    qint64 expected = -1;
    for (int location : locations) {
        variables.append(AddVariable(35, QStringLiteral("Mach"), location));
        if (location == found)
            expected = variables.last()->GetId();
    }
    // Another simulation's variable of that name is never taken.
    variables.append(AddVariable(36, QStringLiteral("Mach"), 0));

    CIso iso(35, 2, 3);
    // Gives the drawable a scalar variable from simulation 36 to start with. In the rows where
    // nothing is found, the reader must unset it and not leave it standing.
    iso.SetScalarVariableId(variables.last()->GetId());
    // Neither this type nor the geometric colour would survive if the reader used the ordinary
    // setters: SetVectorVariableId can switch to the vector type, and SetScalarVariableId turns
    // the geometric colour off.
    iso.ApplyDisplayType(DisplayType_Wireframe);
    // Must follow SetScalarVariableId, which would turn the flag off again.
    iso.SetGeometricColor(true);
    const QByteArray json =
        R"({"scalarVariable": "Mach", "vectorVariable": "Mach", "thresholdVariable": "Mach", "isoVariable": "Mach"})";
    QVERIFY(iso.FromJson(Parse(json), 1.0));
    QCOMPARE(iso.GetScalarVariable(), expected);
    QCOMPARE(iso.GetVectorVariable(), expected);
    QCOMPARE(iso.GetThresholdVariable(), expected);
    QCOMPARE(iso.GetIsoVariableId(), expected);
    // Reading a variable is not choosing one: the look stays as it was.
    QVERIFY(iso.IsGeometricColor());
    QCOMPARE(iso.GetDisplayType(), int(DisplayType_Wireframe));
    RemoveVariables(variables);
}

void TestDrawableState::annotationFromJson()
{
    CTestDrawable source;
    source.GetAnnotation()->SetTitleText(QStringLiteral("From the file"));
    // JSON cannot hold raw bytes, so the legend's record travels as Base64 text.
    const QString base64 = QString::fromLatin1(source.GetAnnotation()->Save().toBase64());

    CTestDrawable drawable;
    QJsonObject object;
    object.insert(QStringLiteral("annotationColormap"), base64);
    QVERIFY(drawable.FromJson(object, 1.0));
    QCOMPARE(drawable.GetAnnotation()->GetTitleText(), QStringLiteral("From the file"));
    // The text was saved from source, so its id must be replaced by that of the reader.
    QCOMPARE(drawable.GetAnnotation()->GetDrawableId(), drawable.GetId());

    // Bytes the legend refuses leave it, and the reader still answers true.
    object.insert(QStringLiteral("annotationColormap"), QStringLiteral("bm90IGEgbGVnZW5k"));
    // Shows that the keys beside the refused legend are still read. LoadState applies the rest in
    // this case too, but answers false.
    object.insert(QStringLiteral("lineThickness"), 6.0);
    QVERIFY(drawable.FromJson(object, 1.0));
    QCOMPARE(drawable.GetAnnotation()->GetTitleText(), QStringLiteral("From the file"));
    QCOMPARE(drawable.GetLineThickness(), 6.0);
}

// A successful read through either way tells the selectable manager once, so that the owner of the
// drawable is refreshed.
void TestDrawableState::kindsRefreshTheirSelectable()
{
    CFlagSelectable selectable;
    // Declared after the selectable it watches, so it is destroyed first and its pointer stays
    // valid for as long as it is connected.
    CRefreshCounter refreshes(&selectable);
    CIso iso(1, 2, 3);
    iso.SetSelectable(&selectable);
    QVERIFY(iso.FromJson(QJsonObject(), 1.0));
    QVERIFY(iso.LoadState(iso.SaveState(), 1.0));
    CCloud cloud(1, 2, 3);
    cloud.SetSelectable(&selectable);
    QVERIFY(cloud.FromJson(QJsonObject(), 1.0));
    QVERIFY(cloud.LoadState(cloud.SaveState(), 1.0));
    // Two kinds with two reads each make 4. Setting the selectable is not counted, so it must not
    // send the signal itself.
    QCOMPARE(refreshes.Count(), 4);
    // A refused record does not refresh.
    QVERIFY(!cloud.LoadState(QByteArray("\x00", 1), 1.0));
    // The refused record was one byte long and ended inside its first item, an eight-byte number.
    // Its length is passed explicitly because a plain C string would end at the zero byte and give
    // an empty array.
    QCOMPARE(refreshes.Count(), 4);
}

QTEST_MAIN(TestDrawableState)
#include "tst_drawablestate.moc"
