// The drawable's display settings: defaults, which preparation stages each
// setter clears, the display-type rules and the colormap range.

#include "doubles/testdrawable.h"

#include <QtTest>

#include <cfloat>
#include <functional>

namespace
{
// The values are single bits, so stages combine with |: DrawableSettingsValues | Contours is 2 +
// 16 = 18, and All is 1 + 2 + 4 + 8 + 16. A set bit means that the stage is no longer up to date.
enum DrawableSettingsStage_e
{
    Geometry = 1,
    DrawableSettingsValues = 2,
    Threshold = 4,
    Vectors = 8,
    Contours = 16,
    All = 31
};

// A row runs in the order setup, MarkUpToDate, change, comparison with cleared, then check. The
// rows fill the members by position, so a member added in the middle shifts the values after it.
struct SSetterCase
{
    const char *name;
    // Handed to the CTestDrawable constructor. With false the kind lists the types 0, 2, 1, 3 and
    // 5, so 4 (contours) and 6 (vectors) are missing.
    bool valueTypes;
    // Runs before the stages are marked up to date.
    std::function<void(CTestDrawable &)> setup;
    std::function<void(CTestDrawable &)> change;
    // Compared for equality, so a setter that clears one stage too many fails just like one that
    // clears too few.
    int cleared;
    // Checked after the change.
    std::function<bool(const CTestDrawable &)> check;
};

// Stands in the rows where the cleared stages are the whole expectation. Calling an empty
// std::function throws, so such a row still needs a real function, as it needs Nothing for an
// unused setup.
bool Always(const CTestDrawable &)
{
    return true;
}

void Nothing(CTestDrawable &)
{
}

// The colormap's own range, -10 to 10, differs from the local ranges the tests pass, so the result
// shows which of the two was taken.
SColormap BoundColormap(double localMinimum, double localMaximum)
{
    SColormap colormap;
    colormap.index = 3;
    colormap.SetRange(qMakePair(-10.0, 10.0));
    colormap.localMinimum = localMinimum;
    colormap.localMaximum = localMaximum;
    colormap.bindToLocal = true;
    return colormap;
}

// The table is built on the first call and lives until the program ends, so a reference to a row
// stays valid and a row number means the same case in the data function and in the test.
const QVector<SSetterCase> &SetterCases()
{
    // Rows named "held" pass the value the drawable already has and expect 0, except that
    // SetColormapBindToLocal clears Contours even then. SetScalarVariableId(-1) clears nothing
    // either, yet it turns off the geometric colour that is on by default. The row for an unlisted
    // type sets a scalar variable first, so that the refusal comes from the kind's list and not
    // from a missing variable.
    static const QVector<SSetterCase> cases = {
        {"contour type without scalar variable", true, Nothing, [](CTestDrawable &d) { d.SetDisplayType(4); }, 0,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 0 && d.IsDrawOutlines(); }},
        {"vector type without vector variable", true, Nothing, [](CTestDrawable &d) { d.SetDisplayType(6); }, 0,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 0 && !d.IsDrawVectors(); }},
        {"type the kind does not list", false, [](CTestDrawable &d) { d.SetScalarVariableId(7); },
         [](CTestDrawable &d) { d.SetDisplayType(4); }, 0,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 0; }},
        {"type the kind does not list, applied", false, Nothing, [](CTestDrawable &d) { d.ApplyDisplayType(4); }, 0,
         [](const CTestDrawable &d) {
             // ApplyDisplayType does not consult the kind's list: type 4 is taken where
             // SetDisplayType refuses it, and the draw flags follow. It also clears no stage,
             // while an accepted change through SetDisplayType clears all five.
             return d.GetDisplayType() == 4 && d.IsDrawContours() && !d.IsDrawOutlines();
         }},
        {"held type", true, Nothing, [](CTestDrawable &d) { d.SetDisplayType(0); }, 0, Always},
        {"new type", true, Nothing, [](CTestDrawable &d) { d.SetDisplayType(3); }, All,
         [](const CTestDrawable &d) {
             // Type 3 stands for shaded and wireframe together. The outlines flag of the former
             // type 0 has to go off, or both looks would be drawn.
             return d.GetDisplayType() == 3 && d.IsDrawShaded() && d.IsDrawWireframe() && !d.IsDrawOutlines()
                    && !d.IsDrawContours() && !d.IsDrawNodes() && !d.IsDrawVectors();
         }},
        {"contour type with scalar variable", true, [](CTestDrawable &d) { d.SetScalarVariableId(7); },
         [](CTestDrawable &d) { d.SetDisplayType(4); }, All,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 4 && d.IsContoursShown(); }},
        {"held show holes", true, Nothing, [](CTestDrawable &d) { d.SetShowHoles(true); }, 0, Always},
        {"new show holes", true, Nothing, [](CTestDrawable &d) { d.SetShowHoles(false); }, All,
         [](const CTestDrawable &d) { return !d.IsShowHoles(); }},
        {"held display on nodes", true, Nothing, [](CTestDrawable &d) { d.SetDisplayOnNodes(true); }, 0, Always},
        {"new display on nodes", true, Nothing, [](CTestDrawable &d) { d.SetDisplayOnNodes(false); }, All,
         [](const CTestDrawable &d) { return !d.IsDisplayOnNodes(); }},
        {"held contour count", true, Nothing, [](CTestDrawable &d) { d.SetContourCount(16); }, 0, Always},
        {"new contour count", true, Nothing, [](CTestDrawable &d) { d.SetContourCount(8); }, Contours,
         [](const CTestDrawable &d) { return d.GetContourCount() == 8; }},
        {"held scalar variable", true, Nothing, [](CTestDrawable &d) { d.SetScalarVariableId(-1); }, 0,
         [](const CTestDrawable &d) { return !d.IsGeometricColor(); }},
        {"new scalar variable", true, Nothing, [](CTestDrawable &d) { d.SetScalarVariableId(7); }, DrawableSettingsValues | Contours,
         [](const CTestDrawable &d) { return d.GetScalarVariable() == 7 && d.IsScalarColored(); }},
        {"new threshold variable", true, Nothing, [](CTestDrawable &d) { d.SetThresholdVariableId(7); }, Threshold,
         [](const CTestDrawable &d) { return d.GetThresholdVariable() == 7; }},
        {"held threshold variable", true, Nothing, [](CTestDrawable &d) { d.SetThresholdVariableId(-1); }, 0, Always},
        {"vector variable switches to vectors", true, Nothing, [](CTestDrawable &d) { d.SetVectorVariableId(7); },
         All,
         [](const CTestDrawable &d) {
             // Choosing a vector variable moves the drawable from type 0 to type 6 by itself and
             // changes the shader program from 0 to 1. The next row shows the limit: where type 6
             // is not listed, the variable is stored but the type stays 0.
             return d.GetDisplayType() == 6 && d.IsVectorsShown() && d.GetShaderProgramId() == 1;
         }},
        {"vector variable on a kind without vectors", false, Nothing,
         [](CTestDrawable &d) { d.SetVectorVariableId(7); }, Vectors,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 0 && d.GetVectorVariable() == 7; }},
        {"removed vector variable returns to shaded", true, [](CTestDrawable &d) { d.SetVectorVariableId(7); },
         [](CTestDrawable &d) { d.SetVectorVariableId(-1); }, All,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 2 && d.IsDrawShaded(); }},
        {"removed vector variable keeps another type", true,
         [](CTestDrawable &d) {
             // The variable moves the type to 6, so type 1 has to be chosen after it. In the other
             // order type 6 would still be held, and removing the variable would switch to type 2
             // as in the row above.
             d.SetVectorVariableId(7);
             d.SetDisplayType(1);
         },
         [](CTestDrawable &d) { d.SetVectorVariableId(-1); }, Vectors,
         [](const CTestDrawable &d) { return d.GetDisplayType() == 1; }},
        {"held bind to local", true, Nothing, [](CTestDrawable &d) { d.SetColormapBindToLocal(false); }, Contours,
         Always},
        {"colormap", true, Nothing, [](CTestDrawable &d) { d.SetColormap(SColormap()); }, Contours, Always},
        {"colormap range", true, Nothing, [](CTestDrawable &d) { d.SetColormapRange(qMakePair(2.0, 3.0)); },
         Contours, [](const CTestDrawable &d) { return d.GetEffectiveColormapRange() == qMakePair(2.0, 3.0); }},
        {"restored colormap", true,
         [](CTestDrawable &d) {
             // The save must come before the two changes. It covers the contour count as well as
             // the range: 4 lines over 2 to 3 go back to the defaults of 16 lines over 0 to 1.
             d.SaveColormap();
             d.SetColormapRange(qMakePair(2.0, 3.0));
             d.SetContourCount(4);
         },
         [](CTestDrawable &d) { d.RestoreColormap(); }, Contours,
         [](const CTestDrawable &d) {
             return d.GetContourCount() == 16 && d.GetEffectiveColormapRange() == qMakePair(0.0, 1.0);
         }},
        {"plain stores", true, Nothing,
         [](CTestDrawable &d) {
             // None of these setters clears a stage, not even the draw flags, although
             // SetDisplayType clears all stages when it changes the same flags. A setter that
             // starts to feed a stage needs a row of its own.
             d.SetVisible(false);
             d.SetForceInvisible(true);
             d.SetNodeVisible(true);
             d.SetDrawWireframe(true);
             d.SetDrawShaded(true);
             d.SetDrawNodes(true);
             d.SetDrawOutlines(false);
             d.SetDrawContours(true);
             d.SetDrawVectors(true);
             d.SetGeometricColor(false);
             d.SetThresholdEnable(true);
             d.SetThresholdRange(qMakePair(1.0, 2.0));
             d.SetShadeColor(Qt::red);
             d.SetWireframeColor(Qt::blue);
             d.SetLineThickness(5.0);
             d.SetAlphaValue(0.5);
             d.SetVectorPlane(2);
             d.SetVectorSkip(3);
             d.SetVectorHeadScale(2.0);
             d.SetVectorBodyScale(3.0);
             d.SetPreviewVisible(true);
             d.SetPreviewTransform(STransform());
         },
         0, [](const CTestDrawable &d) { return !d.IsVisible() && d.IsPreviewVisible(); }},
        {"geometry", true, Nothing, [](CTestDrawable &d) { d.InvalidateGeometry(); }, Geometry, Always},
        {"values", true, Nothing, [](CTestDrawable &d) { d.InvalidateValues(); }, DrawableSettingsValues, Always},
        {"threshold", true, Nothing, [](CTestDrawable &d) { d.InvalidateThreshold(); }, Threshold, Always},
        {"vectors", true, Nothing, [](CTestDrawable &d) { d.InvalidateVectors(); }, Vectors, Always},
        {"contours", true, Nothing, [](CTestDrawable &d) { d.InvalidateContours(); }, Contours, Always},
        {"all", true, Nothing, [](CTestDrawable &d) { d.InvalidateAll(); }, All, Always},
    };
    return cases;
}
} // namespace

// Qt Test runs a slot whose name ends in _data first, then the slot of the same name once for each
// row it added.
class TestDrawableSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void idsFollowEachOther();
    void settersClearTheirStages_data();
    void settersClearTheirStages();
    void boundColormapGivesItsLocalRange_data();
    void boundColormapGivesItsLocalRange();
    void effectiveRangeFollowsTheBindFlag();
    void previewTransformKeepsItsIdentityFlag();
};

void TestDrawableSettings::defaults()
{
    CTestDrawable drawable;
    QCOMPARE(drawable.GetDisplayType(), 0);
    QVERIFY(drawable.IsDrawOutlines());
    QVERIFY(!drawable.IsDrawShaded() && !drawable.IsDrawWireframe() && !drawable.IsDrawNodes());
    QVERIFY(drawable.IsShowHoles());
    QVERIFY(drawable.IsDisplayOnNodes());
    QVERIFY(drawable.IsVisible());
    QCOMPARE(drawable.GetContourCount(), qint64(16));
    QVERIFY(drawable.IsGeometricColor());
    // The minimum starts above the maximum, so no value lies inside the default threshold range.
    QCOMPARE(drawable.GetThresholdRange(), qMakePair(1.0, 0.0));
    QCOMPARE(drawable.GetShadeColor(), QColor(Qt::gray));
    QCOMPARE(drawable.GetWireframeColor(), QColor(Qt::green));
    QCOMPARE(drawable.GetAlphaValue(), 1.0);
    QCOMPARE(drawable.GetColormapIndex(), 17);
    QCOMPARE(drawable.GetEffectiveColormapRange(), qMakePair(0.0, 1.0));
    QCOMPARE(drawable.GetScalarVariable(), qint64(-1));
    QCOMPARE(drawable.GetVectorVariable(), qint64(-1));
    QCOMPARE(drawable.GetThresholdVariable(), qint64(-1));
    QCOMPARE(drawable.GetTimeCode(), -1.0);
    // The ends start reversed at the extremes, so the first ordinary value folded in with min and
    // max replaces both.
    QCOMPARE(drawable.GetCachedValueRange(), qMakePair(DBL_MAX, -DBL_MAX));
    // A new drawable has no stage ready. The cast is there because QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(drawable.ClearedStages(), int(All));
    QCOMPARE(drawable.GetStateVersion(), qint64(1));
    QCOMPARE(drawable.GetShaderProgramId(), 0);
    // With auto-delete on, which is QRunnable's default, a thread pool would delete the drawable
    // after running it.
    QVERIFY(!drawable.autoDelete());
    QCOMPARE(drawable.GetAnnotation()->GetDrawableId(), drawable.GetId());
    QVERIFY(drawable.GetPreviewTransform().isIdentity);
    QCOMPARE(drawable.GetPreviewTransform().qMatrix, QMatrix4x4());
    // The order of the list is part of the comparison. The types 4 and 6, which depend on a scalar
    // and a vector variable, come last and drop out when the constructor gets false.
    QCOMPARE(drawable.GetAllowedDisplayTypes(), QVector<int>({0, 2, 1, 3, 5, 4, 6}));
    QCOMPARE(CTestDrawable(false).GetAllowedDisplayTypes(), QVector<int>({0, 2, 1, 3, 5}));
}

// Ids grow by one with each new drawable, so no other drawable may be made between these two. A
// later SetId must reach the annotation too, as it refers to its drawable by id.
void TestDrawableSettings::idsFollowEachOther()
{
    CTestDrawable first;
    CTestDrawable second;
    QCOMPARE(second.GetId(), first.GetId() + 1);
    second.SetId(500);
    QCOMPARE(second.GetId(), qint64(500));
    QCOMPARE(second.GetAnnotation()->GetDrawableId(), qint64(500));
}

void TestDrawableSettings::settersClearTheirStages_data()
{
    // The table carries just the row number, because a column type must be known to Qt's meta-type
    // system and SSetterCase is not registered there.
    QTest::addColumn<int>("row");
    for (int row = 0; row < SetterCases().size(); ++row)
        QTest::newRow(SetterCases().at(row).name) << row;
}

void TestDrawableSettings::settersClearTheirStages()
{
    QFETCH(int, row);
    const SSetterCase &c = SetterCases().at(row);
    CTestDrawable drawable(c.valueTypes);
    c.setup(drawable);
    // Must stand between setup and change. A new drawable starts with all stages cleared, so
    // without this line a row would read 31 whatever its setter did.
    drawable.MarkUpToDate();
    c.change(drawable);
    QCOMPARE(drawable.ClearedStages(), c.cleared);
    QVERIFY(c.check(drawable));
}

void TestDrawableSettings::boundColormapGivesItsLocalRange_data()
{
    QTest::addColumn<double>("localMinimum");
    QTest::addColumn<double>("localMaximum");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("set local range") << 2.0 << 5.0 << 2.0 << 5.0;
    // The reversed extremes mean that no local range is set, so the colormap's own -10 to 10 is
    // expected back.
    QTest::newRow("unset local range") << DBL_MAX << -DBL_MAX << -10.0 << 10.0;
}

// SetColormap resolves a bound colormap instead of storing it as given. With a local range of 2 to
// 5, these become the minimum and maximum, the bind flag goes off and the local range returns to
// its unset value.
void TestDrawableSettings::boundColormapGivesItsLocalRange()
{
    QFETCH(double, localMinimum);
    QFETCH(double, localMaximum);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    CTestDrawable drawable;
    drawable.SetColormap(BoundColormap(localMinimum, localMaximum));
    const SColormap colormap = drawable.GetColormap();
    QCOMPARE(colormap.index, 3);
    QCOMPARE(colormap.minimum, minimum);
    QCOMPARE(colormap.maximum, maximum);
    QVERIFY(!colormap.bindToLocal);
    QCOMPARE(colormap.localMinimum, DBL_MAX);
    QCOMPARE(drawable.GetEffectiveColormapRange(), qMakePair(minimum, maximum));
}

void TestDrawableSettings::effectiveRangeFollowsTheBindFlag()
{
    CTestDrawable drawable;
    drawable.SetColormap(BoundColormap(2.0, 5.0));
    // The flag has to be raised here, since SetColormap does not take it over from the colormap
    // passed in. With no local range to use, the effective range falls back to the stored 2 to 5.
    drawable.SetColormapBindToLocal(true);
    // Its own local range is unset.
    QCOMPARE(drawable.GetEffectiveColormapRange(), qMakePair(2.0, 5.0));
    QVERIFY(drawable.IsColormapBindToLocal());
}

void TestDrawableSettings::previewTransformKeepsItsIdentityFlag()
{
    CTestDrawable drawable;
    // Made before the move, so that a transform shared between drawables would show up in it.
    const CTestDrawable other;
    STransform moved;
    moved.PreTranslate(DVector3D(1.0, 2.0, 3.0));
    // Makes the flag disagree with the matrix. SetPreviewTransform must work the flag out from the
    // matrix, so the drawable is expected to report false.
    moved.isIdentity = true;
    drawable.SetPreviewTransform(moved);
    QVERIFY(!drawable.GetPreviewTransform().isIdentity);
    // Row 0, column 3 holds the x part of the translation, here 1 from (1, 2, 3). QMatrix4x4
    // stores floats, hence the f.
    QCOMPARE(drawable.GetPreviewTransform().qMatrix(0, 3), 1.0f);
    // Moving one drawable's preview leaves the others where they are.
    QVERIFY(other.GetPreviewTransform().isIdentity);
    QCOMPARE(other.GetPreviewTransform().qMatrix(0, 3), 0.0f);
    drawable.SetPreviewTransform(STransform());
    QVERIFY(drawable.GetPreviewTransform().isIdentity);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestDrawableSettings)
#include "tst_drawablesettings.moc"
