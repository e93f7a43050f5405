// The drawable's display state as a binary record and as JSON: the byte
// layout against a hand-laid record, the reader's rules, round trips and
// records cut short.

#include "doubles/bytelayout.h"
#include "doubles/testdrawable.h"

#include "core/colormaps/colormapnames.h"
#include "solution/variables/variablemanager.h"

#include <QtTest>

#include <cfloat>

namespace
{
QByteArray DefaultRecord(CTestDrawable &drawable)
{
    CByteLayout layout;
    layout.Int64(1).Bool(true).Bool(false).Bool(false).Bool(true).Int64(0);
    layout.Bool(false).Bool(false).Bool(false).Bool(true).Bool(true).Bool(false).Int64(16);
    layout.Bool(true).Bool(false).Double(1.0).Double(0.0);
    layout.Color(0xa0, 0xa0, 0xa4).Double(drawable.GetLineThickness()).Color(0, 0xff, 0).Double(1.0);
    layout.Int64(0).Int64(0).Double(1.0).Double(1.0);
    layout.Int64(17).Double(0.0).Double(1.0).Bool(false);
    layout.Bytes(drawable.GetAnnotation()->Save()).NullBytes().NullBytes().NullBytes();
    layout.Double(-1.0).Double(DBL_MAX).Double(0).Double(0).Double(0).Double(-DBL_MAX).Double(0).Double(0).Double(0);
    return layout.Get();
}

IVariable *DrawableRecordAddVariable(qint64 simulationId, const QString &name, int location)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    return variable;
}

// Every field of the record away from its default.
void ChangeEverything(CTestDrawable &d)
{
    d.SetVisible(false);
    d.SetForceInvisible(true);
    d.SetNodeVisible(true);
    d.SetDisplayOnNodes(false);
    d.ApplyDisplayType(3);
    d.SetDrawNodes(true);
    d.SetShowHoles(false);
    d.SetDrawContours(true);
    d.SetContourCount(42);
    d.SetThresholdEnable(true);
    d.SetThresholdRange(qMakePair(-2.5, 7.25));
    d.SetShadeColor(QColor(10, 20, 30, 40));
    d.SetLineThickness(3.5);
    d.SetWireframeColor(QColor(200, 100, 50));
    d.SetAlphaValue(0.25);
    d.SetVectorPlane(2);
    d.SetVectorSkip(5);
    d.SetVectorHeadScale(1.5);
    d.SetVectorBodyScale(0.75);
    SColormap colormap;
    colormap.index = 4;
    colormap.SetRange(qMakePair(-3.0, 9.0));
    d.SetColormap(colormap);
    d.SetColormapBindToLocal(true);
    d.GetAnnotation()->SetTitleText(QStringLiteral("Pressure legend"));
    d.SetTimeCode(12.5);
    d.SetRevision(9);
    d.SetValueRange(-4.0, DVector3D(1, 2, 3), 8.0, DVector3D(4, 5, 6));
}

void CompareEverything(CTestDrawable &d)
{
    QCOMPARE(d.GetStateVersion(), qint64(9));
    QVERIFY(!d.IsVisibleFlag());
    QVERIFY(d.IsForceInvisible());
    QVERIFY(d.IsNodeVisible());
    QVERIFY(!d.IsDisplayOnNodes());
    QCOMPARE(d.GetDisplayType(), 3);
    QVERIFY(d.IsDrawWireframe() && d.IsDrawShaded() && d.IsDrawNodes() && !d.IsDrawOutlines());
    QVERIFY(!d.IsShowHoles());
    QVERIFY(d.IsDrawContours());
    QCOMPARE(d.GetContourCount(), qint64(42));
    QVERIFY(d.IsThresholdEnable());
    QCOMPARE(d.GetThresholdRange(), qMakePair(-2.5, 7.25));
    QCOMPARE(d.GetShadeColor(), QColor(10, 20, 30, 40));
    QCOMPARE(d.GetLineThickness(), 3.5);
    QCOMPARE(d.GetWireframeColor(), QColor(200, 100, 50));
    QCOMPARE(d.GetAlphaValue(), 0.25);
    QCOMPARE(d.GetVectorPlane(), qint64(2));
    QCOMPARE(d.GetVectorSkip(), qint64(5));
    QCOMPARE(d.GetVectorHeadScale(), 1.5);
    QCOMPARE(d.GetVectorBodyScale(), 0.75);
    QCOMPARE(d.GetColormapIndex(), 4);
    QCOMPARE(d.GetEffectiveColormapRange(), qMakePair(-3.0, 9.0));
    QVERIFY(d.IsColormapBindToLocal());
    QCOMPARE(d.GetAnnotation()->GetTitleText(), QStringLiteral("Pressure legend"));
    QCOMPARE(d.GetAnnotation()->GetDrawableId(), d.GetId());
    QCOMPARE(d.GetTimeCode(), 12.5);
    double extreme = 0.0;
    QCOMPARE(d.GetMinimum(extreme).y, 2.0);
    QCOMPARE(extreme, -4.0);
    QCOMPARE(d.GetMaximum(extreme).z, 6.0);
    QCOMPARE(extreme, 8.0);
    QCOMPARE(d.ClearedStages(), 31);
}

QJsonObject Json(const CTestDrawable &drawable)
{
    QJsonObject object;
    return drawable.ToJson(object);
}
} // namespace

class TestDrawableRecord : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordMatchesTheLayout();
    void recordRoundTrip();
    void recordFindsVariablesByDescription();
    void boundLocalRangeComesBackAsThePlainRange();
    void cutRecordsApplyNothing();
    void damagedLegendAppliesTheRest();
    void defaultJson();
    void jsonRoundTrip();
    void jsonFindsVariablesByNameAndLocation();
    void emptyJsonClearsOnlyTheVariables();
    void jsonFallsBackOnWrongTypes();
    void jsonArrays_data();
    void jsonArrays();
    void colormapIndexOutsideTheNames();
};

void TestDrawableRecord::defaultRecordMatchesTheLayout()
{
    CTestDrawable drawable;
    const QByteArray record = drawable.SaveState();
    QCOMPARE(record.size(), 235 + CAnnotationColormap().Save().size());
    QCOMPARE(record.toHex(), DefaultRecord(drawable).toHex());
}

void TestDrawableRecord::recordRoundTrip()
{
    CTestDrawable written;
    ChangeEverything(written);
    CTestDrawable read;
    read.MarkUpToDate();
    QVERIFY(read.LoadState(written.SaveState(), 1.0));
    CompareEverything(read);
    // The legend's state carries its drawable's id.
    written.SetId(read.GetId());
    QCOMPARE(read.SaveState(), written.SaveState());
}

void TestDrawableRecord::recordFindsVariablesByDescription()
{
    IVariable *pressure = DrawableRecordAddVariable(41, QStringLiteral("Pressure"), 1);
    IVariable *velocity = DrawableRecordAddVariable(41, QStringLiteral("Velocity"), 1);
    CTestDrawable written(true, 41);
    written.SetScalarVariableId(pressure->GetId());
    written.SetVectorVariableId(velocity->GetId());
    written.SetThresholdVariableId(pressure->GetId());
    const QByteArray record = written.SaveState();

    CTestDrawable read(true, 41);
    QVERIFY(read.LoadState(record, 1.0));
    QCOMPARE(read.GetScalarVariable(), pressure->GetId());
    QCOMPARE(read.GetVectorVariable(), velocity->GetId());
    QCOMPARE(read.GetThresholdVariable(), pressure->GetId());
    QCOMPARE(read.GetDisplayType(), 6);

    const qint64 velocityId = velocity->GetId();
    CVariableManager::Instance()->RemoveVariable(velocityId);
    CTestDrawable later(true, 41);
    QVERIFY(later.LoadState(record, 1.0));
    QCOMPARE(later.GetScalarVariable(), pressure->GetId());
    QCOMPARE(later.GetVectorVariable(), qint64(-1));
    // The reader does not switch off a type whose variable is gone.
    QCOMPARE(later.GetDisplayType(), 6);
    CVariableManager::Instance()->RemoveVariable(pressure->GetId());
}

void TestDrawableRecord::boundLocalRangeComesBackAsThePlainRange()
{
    CTestDrawable written;
    written.SetColormapRange(qMakePair(-1.0, 1.0));
    written.SetLocalRange(0.0, 100.0);
    written.SetColormapBindToLocal(true);
    QCOMPARE(Json(written).value(QStringLiteral("colormapRange")).toArray(), QJsonArray({0.0, 100.0}));
    QCOMPARE(written.SaveState().mid(130, 16), CByteLayout().Double(0.0).Double(100.0).Get());

    CTestDrawable read;
    QVERIFY(read.LoadState(written.SaveState(), 1.0));
    QCOMPARE(read.GetColormap().minimum, 0.0);
    QCOMPARE(read.GetColormap().maximum, 100.0);
    QVERIFY(read.IsColormapBindToLocal());
    // The reader leaves the local range unset, so the plain range shows.
    QCOMPARE(read.GetEffectiveColormapRange(), qMakePair(0.0, 100.0));
    CTestDrawable fromJson;
    QVERIFY(fromJson.FromJson(Json(written), 1.0));
    QCOMPARE(fromJson.GetColormap().minimum, 0.0);
    QCOMPARE(fromJson.GetColormap().maximum, 100.0);
}

void TestDrawableRecord::cutRecordsApplyNothing()
{
    CTestDrawable written;
    ChangeEverything(written);
    const QByteArray record = written.SaveState();
    CTestDrawable read;
    const QByteArray before = read.SaveState();
    for (int size = 0; size < record.size(); ++size) {
        read.MarkUpToDate();
        QVERIFY2(!read.LoadState(record.left(size), 1.0), qPrintable(QString::number(size)));
        QCOMPARE(read.SaveState(), before);
        QCOMPARE(read.ClearedStages(), 0);
    }
}

void TestDrawableRecord::damagedLegendAppliesTheRest()
{
    CTestDrawable drawable;
    QByteArray record = DefaultRecord(drawable);
    // The legend's length field is bytes 147 to 150; its own bytes follow.
    const int legendSize = CAnnotationColormap().Save().size();
    QByteArray damaged = record.left(155) + QByteArray(legendSize, '\xff') + record.mid(155 + legendSize);
    drawable.SetContourCount(3);
    drawable.GetAnnotation()->SetTitleText(QStringLiteral("kept"));
    // The legend refuses its part and keeps its state; the rest applies.
    QVERIFY(!drawable.LoadState(damaged, 1.0));
    QCOMPARE(drawable.GetContourCount(), qint64(16));
    QCOMPARE(drawable.GetAnnotation()->GetTitleText(), QStringLiteral("kept"));
    // A length beyond the bytes left is a corrupt record: nothing applies.
    damaged = record;
    damaged[147] = '\x7f';
    drawable.SetContourCount(3);
    QVERIFY(!drawable.LoadState(damaged, 1.0));
    QCOMPARE(drawable.GetContourCount(), qint64(3));
    QVERIFY(drawable.LoadState(record, 1.0));
    QCOMPARE(drawable.GetContourCount(), qint64(16));
}

void TestDrawableRecord::defaultJson()
{
    CTestDrawable drawable;
    const QJsonObject object = Json(drawable);
    QCOMPARE(object.size(), 36);
    QCOMPARE(object.value(QStringLiteral("thresholdRange")).toArray(), QJsonArray({1.0, 0.0}));
    QCOMPARE(object.value(QStringLiteral("timeCode")).toDouble(), -1.0);
    QCOMPARE(object.value(QStringLiteral("colormapName")).toString(), QStringLiteral("RGB LINEAR"));
    QCOMPARE(object.value(QStringLiteral("contourCount")).toInt(), 16);
    QCOMPARE(object.value(QStringLiteral("scalarVariable")).toString(), QString());
    QCOMPARE(object.value(QStringLiteral("annotationColor_comment")).toString(),
             QStringLiteral("binary data - do not edit manually"));
    QCOMPARE(object.value(QStringLiteral("shadeColor")).toArray().size(), 4);
    QCOMPARE(object.value(QStringLiteral("minValue")).toDouble(), DBL_MAX);
    QVERIFY(!object.contains(QStringLiteral("drawVectors")));
}

void TestDrawableRecord::jsonRoundTrip()
{
    CTestDrawable written;
    ChangeEverything(written);
    CTestDrawable read;
    read.SetRevision(9);
    read.MarkUpToDate();
    QVERIFY(read.FromJson(Json(written), 1.0));
    CompareEverything(read);
    written.SetId(read.GetId());
    QCOMPARE(Json(read), Json(written));
}

void TestDrawableRecord::jsonFindsVariablesByNameAndLocation()
{
    IVariable *cells = DrawableRecordAddVariable(42, QStringLiteral("Mach"), 2);
    IVariable *nodes = DrawableRecordAddVariable(42, QStringLiteral("Mach"), 1);
    IVariable *elsewhere = DrawableRecordAddVariable(43, QStringLiteral("Density"), 1);
    CTestDrawable read(true, 42);
    QJsonObject object;
    object.insert(QStringLiteral("scalarVariable"), QStringLiteral("Mach"));
    object.insert(QStringLiteral("thresholdVariable"), QStringLiteral("Density"));
    QVERIFY(read.FromJson(object, 1.0));
    // The vertex location is asked before the cell centres.
    QCOMPARE(read.GetScalarVariable(), nodes->GetId());
    QCOMPARE(read.GetThresholdVariable(), qint64(-1));

    CTestDrawable written(true, 42);
    written.SetScalarVariableId(cells->GetId());
    written.SetThresholdVariableId(elsewhere->GetId());
    QCOMPARE(Json(written).value(QStringLiteral("scalarVariable")).toString(), QStringLiteral("Mach"));
    QCOMPARE(Json(written).value(QStringLiteral("thresholdVariable")).toString(), QStringLiteral("Density"));
    for (IVariable *variable : {cells, nodes, elsewhere})
        CVariableManager::Instance()->RemoveVariable(variable->GetId());
}

void TestDrawableRecord::emptyJsonClearsOnlyTheVariables()
{
    CTestDrawable drawable;
    ChangeEverything(drawable);
    drawable.SetScalarVariableId(7);
    drawable.SetVectorVariableId(8);
    drawable.SetThresholdVariableId(9);
    const QJsonObject before = Json(drawable);
    drawable.MarkUpToDate();
    QVERIFY(drawable.FromJson(QJsonObject(), 1.0));
    QCOMPARE(drawable.GetScalarVariable(), qint64(-1));
    QCOMPARE(drawable.GetVectorVariable(), qint64(-1));
    QCOMPARE(drawable.GetThresholdVariable(), qint64(-1));
    QCOMPARE(drawable.ClearedStages(), 31);
    QCOMPARE(Json(drawable), before);
}

void TestDrawableRecord::jsonFallsBackOnWrongTypes()
{
    CTestDrawable drawable;
    const QByteArray legend = drawable.GetAnnotation()->Save();
    QJsonObject object;
    object.insert(QStringLiteral("visible"), QStringLiteral("no"));
    object.insert(QStringLiteral("contourCount"), QStringLiteral("8"));
    object.insert(QStringLiteral("alphaValue"), true);
    object.insert(QStringLiteral("vectorSkip"), 4.0);
    object.insert(QStringLiteral("annotationColormap"), 5);
    QVERIFY(drawable.FromJson(object, 1.0));
    QVERIFY(drawable.IsVisible());
    QCOMPARE(drawable.GetContourCount(), qint64(16));
    QCOMPARE(drawable.GetAlphaValue(), 1.0);
    QCOMPARE(drawable.GetVectorSkip(), qint64(4));
    QCOMPARE(drawable.GetAnnotation()->Save(), legend);
}

void TestDrawableRecord::jsonArrays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("read");
    QTest::newRow("colour of three") << "shadeColor" << QJsonValue(QJsonArray({1.0, 0.0, 0.0})) << "invalid";
    QTest::newRow("colour not an array") << "wireframeColor" << QJsonValue(3.0) << "invalid";
    QTest::newRow("colour of five") << "shadeColor" << QJsonValue(QJsonArray({1.0, 0.0, 0.0, 1.0, 9.0}))
                                    << "#ffff0000";
    QTest::newRow("colour with a string") << "shadeColor" << QJsonValue(QJsonArray({1.0, "x", 0.0, 1.0}))
                                          << "#ffff0000";
    QTest::newRow("pair of one") << "thresholdRange" << QJsonValue(QJsonArray({5.0})) << "0,0";
    QTest::newRow("pair with a string") << "thresholdRange" << QJsonValue(QJsonArray({"a", 3.0})) << "0,3";
    QTest::newRow("pair not an array") << "thresholdRange" << QJsonValue(QStringLiteral("1,2")) << "0,0";
    QTest::newRow("point of two") << "minPoint" << QJsonValue(QJsonArray({5.0, 6.0})) << "0,0,0";
    QTest::newRow("point") << "maxPoint" << QJsonValue(QJsonArray({5.0, 6.0, 7.0})) << "5,6,7";
}

void TestDrawableRecord::jsonArrays()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, read);
    CTestDrawable drawable;
    drawable.SetThresholdRange(qMakePair(8.0, 9.0));
    drawable.SetValueRange(0, DVector3D(1, 1, 1), 0, DVector3D(1, 1, 1));
    QJsonObject object;
    object.insert(key, value);
    QVERIFY(drawable.FromJson(object, 1.0));
    QString got;
    if (key == QLatin1String("shadeColor"))
        got = drawable.GetShadeColor().isValid() ? drawable.GetShadeColor().name(QColor::HexArgb) : "invalid";
    else if (key == QLatin1String("wireframeColor"))
        got = drawable.GetWireframeColor().isValid() ? drawable.GetWireframeColor().name(QColor::HexArgb)
                                                     : "invalid";
    else if (key == QLatin1String("thresholdRange"))
        got = QStringLiteral("%1,%2").arg(drawable.GetThresholdRange().first).arg(drawable.GetThresholdRange().second);
    else {
        double extreme = 0.0;
        const DVector3D p =
            key == QLatin1String("minPoint") ? drawable.GetMinimum(extreme) : drawable.GetMaximum(extreme);
        got = QStringLiteral("%1,%2,%3").arg(p.x).arg(p.y).arg(p.z);
    }
    QCOMPARE(got, read);
}

void TestDrawableRecord::colormapIndexOutsideTheNames()
{
    CTestDrawable written;
    SColormap colormap;
    colormap.index = int(GetColormapNames().size()) + 5;
    written.SetColormap(colormap);
    const QJsonObject object = Json(written);
    QCOMPARE(object.value(QStringLiteral("colormapName")).toInt(), 23);

    // An index without a colour table is not taken from either form.
    CTestDrawable read;
    QVERIFY(read.FromJson(object, 1.0));
    QCOMPARE(read.GetColormapIndex(), 17);
    QVERIFY(read.LoadState(written.SaveState(), 1.0));
    QCOMPARE(read.GetColormapIndex(), 17);

    // An unknown name leaves the index alone; a known one sets it.
    QJsonObject named;
    named.insert(QStringLiteral("colormapName"), QStringLiteral("no such map"));
    QVERIFY(read.FromJson(named, 1.0));
    QCOMPARE(read.GetColormapIndex(), 17);
    named.insert(QStringLiteral("colormapName"), GetColormapNames().at(2));
    QVERIFY(read.FromJson(named, 1.0));
    QCOMPARE(read.GetColormapIndex(), 2);
}

QTEST_MAIN(TestDrawableRecord)
#include "tst_drawablerecord.moc"
