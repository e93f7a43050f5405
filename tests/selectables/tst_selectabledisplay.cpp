// Display settings of a selectable as its drawables hold them: what reaches
// which drawables, what the getters read or combine, the extents and value
// ranges, and the copying of the settings to other selectables.
#include "../drawables/doubles/testdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <cfloat>
#include <functional>
#include <memory>

namespace
{
const qint64 kSelectableDisplayViewer = 7;

using DrawableSetup = std::function<void(CTestDrawable &)>;

// A selectable with one test drawable per setup, each set up in order. One
// filed with the selectable manager goes with its viewer.
struct SOwned
{
    // Each setup runs on its drawable before AddOwnDrawable(), so the selectable first meets a
    // drawable that is already configured. The order of the setups is the order of the drawables,
    // which the "first drawable" tests rely on.
    explicit SOwned(const QVector<DrawableSetup> &setups, qint64 mask = 1, qint64 simulationId = 1,
                    bool registerNow = false)
        : selectable(new CTestSelectable(mask, simulationId, kSelectableDisplayViewer, 1, registerNow))
    {
        // Only an unregistered selectable is owned here. A registered one is removed with its
        // viewer in cleanup(), and a second owner would delete it twice.
        if (!registerNow)
            owner.reset(selectable);
        for (const DrawableSetup &setup : setups) {
            auto *drawable = new CTestDrawable;
            setup(*drawable);
            drawables.append(drawable);
            selectable->AddOwnDrawable(drawable);
        }
    }
    // Valid in both cases, and the way the tests reach the selectable; owner may be empty and
    // should not be used for access.
    CTestSelectable *selectable;
    std::unique_ptr<CTestSelectable> owner;
    // Plain pointers for inspection. SOwned does not delete the drawables, so they must not be
    // used once the selectable is gone.
    QList<CTestDrawable *> drawables;
};

// The setup that changes nothing, for a drawable that keeps its initial settings, such as scalar
// variable -1.
void Plain(CTestDrawable &)
{
}

DrawableSetup Scalar(qint64 id)
{
    return [id](CTestDrawable &d) { d.SetScalarVariableId(id); };
}

// QVariant can be constructed from a QPointF but not from a pair of doubles, so ranges are turned
// into points wherever they are compared through a QVariant.
QPointF Point(const QPair<double, double> &pair)
{
    return QPointF(pair.first, pair.second);
}

// A simulation that counts how often its item rows are refreshed.
class CSelectableDisplayRefreshCountingSimulation : public CTreeSimulation
{
public:
    // Replaces the base implementation and only counts, so copyToAllOfKind() can read how many
    // refreshes were asked for.
    void RefreshItems() override { ++refreshes; }
    int refreshes = 0;
};

// One getter, wrapped so that results of different types can share a table: read() packs the
// answer into a QVariant, which is compared with expected.
struct SGetterCase
{
    const char *name;
    std::function<QVariant(const CSelectable &)> read;
    QVariant expected;
};

// A selectable without drawables.
const QVector<SGetterCase> &EmptyCases()
{
    // Built on the first call and kept until the program ends, so the references that the tests
    // take into it stay valid. The ranges expected here have their lower end above the upper one,
    // which no real range has, so "nothing there" cannot be mistaken for a value.
    static const QVector<SGetterCase> cases = {
        {"display type", [](const CSelectable &s) { return QVariant(s.GetDisplayType()); }, 1},
        {"display on nodes", [](const CSelectable &s) { return QVariant(s.IsDisplayOnNodes()); }, true},
        {"visible", [](const CSelectable &s) { return QVariant(s.IsVisible(false)); }, false},
        {"visible with sub-items", [](const CSelectable &s) { return QVariant(s.IsVisible(true)); }, false},
        {"line thickness", [](const CSelectable &s) { return QVariant(s.GetLineThickness()); }, -1.0},
        {"vector head scale", [](const CSelectable &s) { return QVariant(s.GetVectorHeadScale()); }, -1.0},
        {"vector body scale", [](const CSelectable &s) { return QVariant(s.GetVectorBodyScale()); }, -1.0},
        {"vector plane", [](const CSelectable &s) { return QVariant(s.GetVectorPlane()); }, qint64(-1)},
        {"vector skip", [](const CSelectable &s) { return QVariant(s.GetVectorSkip()); }, qint64(-1)},
        {"colormap index", [](const CSelectable &s) { return QVariant(s.GetColormapIndex()); }, 17},
        {"colormap", [](const CSelectable &s) {
             const SColormap c = s.GetColormap();
             // The fields are listed one by one, which lets a whole colormap be compared as a
             // single QVariant and shows the differing entry if it fails.
             return QVariant(QVariantList{c.index, c.minimum, c.maximum, c.localMinimum, c.bindToLocal});
         },
         QVariantList{17, 0.0, 1.0, DBL_MAX, false}},
        {"shade colour", [](const CSelectable &s) { return QVariant(s.GetShadeColor()); }, QColor(0, 0, 0, 255)},
        {"wireframe colour", [](const CSelectable &s) { return QVariant(s.GetWireframeColor()); },
         QColor(0, 0, 0, 255)},
        {"threshold range", [](const CSelectable &s) { return QVariant(Point(s.GetThresholdRange())); },
         QPointF(1.0, 0.0)},
        {"scalar variable", [](const CSelectable &s) { return QVariant(s.GetScalarVariableId()); }, qint64(-1)},
        {"vector variable", [](const CSelectable &s) { return QVariant(s.GetVectorVariableId()); }, qint64(-1)},
        {"threshold variable", [](const CSelectable &s) { return QVariant(s.GetThresholdVariableId()); },
         qint64(-1)},
        {"contour count", [](const CSelectable &s) { return QVariant(s.GetContourCount()); }, qint64(0)},
        {"draw contours", [](const CSelectable &s) { return QVariant(s.GetDrawContours()); }, 0},
        {"threshold enable", [](const CSelectable &s) { return QVariant(s.GetThresholdEnable()); }, 0},
        {"bind to local", [](const CSelectable &s) { return QVariant(s.GetColormapBindToLocal()); }, 0},
        {"geometric colour", [](const CSelectable &s) { return QVariant(s.IsGeometricColor()); }, false},
        {"annotation", [](const CSelectable &s) { return QVariant(s.GetAnnotationColormap() == nullptr); }, true},
        {"scalar variables", [](const CSelectable &s) {
             // Starts with a stray 99 to show that the getter clears the list and does not merely
             // append to it.
             QVector<qint64> ids{99};
             s.GetVariableIds(ids);
             return QVariant(ids.isEmpty());
         },
         true},
        {"stored value range", [](const CSelectable &s) {
             // Starts at 5 to 6 so that the expected 0 to 0 proves that the range is reset even
             // when the answer is false.
             QPair<double, double> range(5.0, 6.0);
             const bool valid = s.GetStoredValueRange(range);
             return QVariant(QVariantList{valid, Point(range)});
         },
         QVariantList{false, QPointF(0.0, 0.0)}},
        {"minimum point", [](const CSelectable &s) {
             // The value starts at 0, so DBL_MAX must have been written by the call. It is the
             // neutral start of a minimum search: any real value would be smaller.
             double value = 0.0;
             const DVector3D point = s.GetMinimumPoint(value);
             return QVariant(QVariantList{value, point.x, point.y, point.z});
         },
         QVariantList{DBL_MAX, 0.0, 0.0, 0.0}},
        {"maximum point", [](const CSelectable &s) {
             double value = 0.0;
             s.GetMaximumPoint(value);
             return QVariant(value);
         },
         -DBL_MAX},
        {"value range", [](const CSelectable &s) {
             // Without drawables the range is DBL_MAX to -DBL_MAX, which any later minimum and
             // maximum would replace. GetStoredValueRange() differs: it answers false and 0 to 0.
             QPair<double, double> range(0.0, 0.0);
             s.GetValueRange(range, true);
             return QVariant(QVariantList{range.first, range.second});
         },
         QVariantList{DBL_MAX, -DBL_MAX}},
    };
    return cases;
}

// Two drawables set up differently (or alike) and what the combined getters
// make of them.
struct SCombinedCase
{
    // The name becomes the name of the data row. The two setups are applied in this order, which
    // matters to getters that read the first drawable only.
    const char *name;
    DrawableSetup first;
    DrawableSetup second;
    std::function<QVariant(const CSelectable &)> read;
    QVariant expected;
};

// Copies the ids into a QVariantList, keeping their order, so that both order and duplicates show
// up in the comparison.
QVariant ScalarIds(const CSelectable &s)
{
    QVector<qint64> ids;
    s.GetVariableIds(ids);
    QVariantList list;
    for (const qint64 id : ids)
        list.append(id);
    return list;
}

// The rows fix how differing drawables are reported. Differing variables give -2, while -1 still
// means no variable; differing contour counts give -1, since 0 is the answer without drawables.
// Switches count in three steps: 0 for none on, 1 for some, 2 for all. Line thickness and
// visibility are not combined but read from the first drawable.
const QVector<SCombinedCase> &CombinedCases()
{
    const auto scalar = [](const CSelectable &s) { return QVariant(s.GetScalarVariableId()); };
    const auto contours = [](const CSelectable &s) { return QVariant(s.GetContourCount()); };
    const auto drawContours = [](const CSelectable &s) { return QVariant(s.GetDrawContours()); };
    const auto threshold = [](const CSelectable &s) { return QVariant(Point(s.GetThresholdRange())); };
    const auto range = [](double low, double high) {
        // Captures by value, because the setups live on in the static table after low and high are
        // gone.
        return [=](CTestDrawable &d) { d.SetThresholdRange(qMakePair(low, high)); };
    };
    // Threshold ranges are compared with a tolerance. An upper end of 1 and one of 1 + 1e-14 count
    // as the same, as do 0 and 1e-13, but 0 and 1e-11 do not. Ranges that differ are reported as 2
    // to 0, distinct from the 1 to 0 of a selectable without drawables. Among the id rows, a
    // drawable without a variable contributes -1 to the list, and an id held twice is listed once.
    static const QVector<SCombinedCase> cases = {
        {"scalar 3 and 5", Scalar(3), Scalar(5), scalar, qint64(-2)},
        {"scalar 4 and 4", Scalar(4), Scalar(4), scalar, qint64(4)},
        {"scalar ids 3 and 5", Scalar(3), Scalar(5), ScalarIds, QVariantList{qint64(3), qint64(5)}},
        {"scalar ids none and 3", Plain, Scalar(3), ScalarIds, QVariantList{qint64(-1), qint64(3)}},
        {"scalar ids 3 twice", Scalar(3), Scalar(3), ScalarIds, QVariantList{qint64(3)}},
        {"vector 2 and 8", [](CTestDrawable &d) { d.SetVectorVariableId(2); },
         [](CTestDrawable &d) { d.SetVectorVariableId(8); },
         [](const CSelectable &s) { return QVariant(s.GetVectorVariableId()); }, qint64(-2)},
        {"threshold variable 6 and 6", [](CTestDrawable &d) { d.SetThresholdVariableId(6); },
         [](CTestDrawable &d) { d.SetThresholdVariableId(6); },
         [](const CSelectable &s) { return QVariant(s.GetThresholdVariableId()); }, qint64(6)},
        {"contour count 16 and 20", [](CTestDrawable &d) { d.SetContourCount(16); },
         [](CTestDrawable &d) { d.SetContourCount(20); }, contours, qint64(-1)},
        {"contour count 16 and 16", [](CTestDrawable &d) { d.SetContourCount(16); },
         [](CTestDrawable &d) { d.SetContourCount(16); }, contours, qint64(16)},
        {"contours in one", [](CTestDrawable &d) { d.SetDrawContours(true); }, Plain, drawContours, 1},
        {"contours in both", [](CTestDrawable &d) { d.SetDrawContours(true); },
         [](CTestDrawable &d) { d.SetDrawContours(true); }, drawContours, 2},
        {"contours in neither", Plain, Plain, drawContours, 0},
        {"threshold on in second", Plain, [](CTestDrawable &d) { d.SetThresholdEnable(true); },
         [](const CSelectable &s) { return QVariant(s.GetThresholdEnable()); }, 1},
        {"bound to local in both", [](CTestDrawable &d) { d.SetColormapBindToLocal(true); },
         [](CTestDrawable &d) { d.SetColormapBindToLocal(true); },
         [](const CSelectable &s) { return QVariant(s.GetColormapBindToLocal()); }, 2},
        {"threshold ranges a hair apart", range(0.0, 1.0), range(0.0, 1.0 + 1e-14), threshold, QPointF(0.0, 1.0)},
        {"threshold ranges apart", range(0.0, 1.0), range(0.0, 2.0), threshold, QPointF(2.0, 0.0)},
        {"threshold ranges near 0", range(0.0, 0.0), range(1e-13, 0.0), threshold, QPointF(0.0, 0.0)},
        {"threshold ranges off 0", range(0.0, 0.0), range(0.0, 1e-11), threshold, QPointF(2.0, 0.0)},
        {"first drawable's line thickness", [](CTestDrawable &d) { d.SetLineThickness(3.0); },
         [](CTestDrawable &d) { d.SetLineThickness(5.0); },
         [](const CSelectable &s) { return QVariant(s.GetLineThickness()); }, 3.0},
        {"first drawable's visibility", [](CTestDrawable &d) { d.SetVisible(false); },
         [](CTestDrawable &d) { d.SetVisible(true); },
         [](const CSelectable &s) { return QVariant(s.IsVisible(false)); }, false},
    };
    return cases;
}

// A setter called on the selectable and what it leaves in a drawable.
struct SSetterCase
{
    const char *name;
    // The flag is passed on as the setter's last argument and decides whether sub-items are
    // included.
    std::function<void(CSelectable &, bool)> set;
    // Must be false for an untouched drawable, since setterReach() checks that first. A new case
    // therefore needs a value that differs from the drawable's initial one.
    std::function<bool(const CTestDrawable &)> reached;
};

const QVector<SSetterCase> &SetterCases()
{
    // Visibility, geometric colour and holes are switched off here because a fresh drawable has
    // them on; the other switches are turned on. An alpha of 50 percent arrives as 0.5. The
    // fractional values, such as 0.25 and 4.5, are exact in binary, so comparing them with == is
    // sound.
    static const QVector<SSetterCase> cases = {
        {"visible", [](CSelectable &s, bool sub) { s.SetVisible(false, sub); },
         [](const CTestDrawable &d) { return !d.IsVisible(); }},
        {"node visible", [](CSelectable &s, bool sub) { s.SetNodeVisible(true, sub); },
         [](const CTestDrawable &d) { return d.IsNodeVisible(); }},
        {"display type", [](CSelectable &s, bool sub) { s.SetDisplayType(3, sub); },
         [](const CTestDrawable &d) { return d.GetDisplayType() == 3; }},
        {"alpha percent", [](CSelectable &s, bool sub) { s.SetAlphaPercent(50, sub); },
         [](const CTestDrawable &d) { return d.GetAlphaValue() == 0.5; }},
        {"draw contours", [](CSelectable &s, bool sub) { s.SetDrawContours(true, sub); },
         [](const CTestDrawable &d) { return d.IsDrawContours(); }},
        {"contour count", [](CSelectable &s, bool sub) { s.SetContourCount(33, sub); },
         [](const CTestDrawable &d) { return d.GetContourCount() == 33; }},
        {"scalar variable", [](CSelectable &s, bool sub) { s.SetScalarVariableId(12, sub); },
         [](const CTestDrawable &d) { return d.GetScalarVariable() == 12; }},
        {"vector variable", [](CSelectable &s, bool sub) { s.SetVectorVariableId(13, sub); },
         [](const CTestDrawable &d) { return d.GetVectorVariable() == 13; }},
        {"vector plane", [](CSelectable &s, bool sub) { s.SetVectorPlane(2, sub); },
         [](const CTestDrawable &d) { return d.GetVectorPlane() == 2; }},
        {"vector skip", [](CSelectable &s, bool sub) { s.SetVectorSkip(4, sub); },
         [](const CTestDrawable &d) { return d.GetVectorSkip() == 4; }},
        {"vector head scale", [](CSelectable &s, bool sub) { s.SetVectorHeadScale(0.25, sub); },
         [](const CTestDrawable &d) { return d.GetVectorHeadScale() == 0.25; }},
        {"vector body scale", [](CSelectable &s, bool sub) { s.SetVectorBodyScale(0.75, sub); },
         [](const CTestDrawable &d) { return d.GetVectorBodyScale() == 0.75; }},
        {"threshold enable", [](CSelectable &s, bool sub) { s.SetThresholdEnable(true, sub); },
         [](const CTestDrawable &d) { return d.IsThresholdEnable(); }},
        {"threshold variable", [](CSelectable &s, bool sub) { s.SetThresholdVariableId(14, sub); },
         [](const CTestDrawable &d) { return d.GetThresholdVariable() == 14; }},
        {"threshold range", [](CSelectable &s, bool sub) { s.SetThresholdRange(-2.0, 3.0, sub); },
         [](const CTestDrawable &d) { return d.GetThresholdRange() == qMakePair(-2.0, 3.0); }},
        {"geometric colour", [](CSelectable &s, bool sub) { s.SetGeometricColor(false, sub); },
         [](const CTestDrawable &d) { return !d.IsGeometricColor(); }},
        {"show holes", [](CSelectable &s, bool sub) { s.SetShowHoles(false, sub); },
         [](const CTestDrawable &d) { return !d.IsShowHoles(); }},
        {"shade colour", [](CSelectable &s, bool sub) { s.SetShadeColor(Qt::red, sub); },
         [](const CTestDrawable &d) { return d.GetShadeColor() == QColor(Qt::red); }},
        {"wireframe colour", [](CSelectable &s, bool sub) { s.SetWireframeColor(Qt::blue, sub); },
         [](const CTestDrawable &d) { return d.GetWireframeColor() == QColor(Qt::blue); }},
        {"line thickness", [](CSelectable &s, bool sub) { s.SetLineThickness(4.5, sub); },
         [](const CTestDrawable &d) { return d.GetLineThickness() == 4.5; }},
        {"colormap", [](CSelectable &s, bool sub) {
             SColormap colormap;
             colormap.index = 5;
             s.SetColormap(colormap, sub);
         },
         [](const CTestDrawable &d) { return d.GetColormapIndex() == 5; }},
        {"colormap range", [](CSelectable &s, bool sub) { s.SetColormapRange(-4.0, 9.0, sub); },
         [](const CTestDrawable &d) { return d.GetEffectiveColormapRange() == qMakePair(-4.0, 9.0); }},
        {"bind to local", [](CSelectable &s, bool sub) { s.SetColormapBindToLocal(true, sub); },
         [](const CTestDrawable &d) { return d.IsColormapBindToLocal(); }},
        {"preview visible", [](CSelectable &s, bool sub) { s.SetPreviewVisible(true, sub); },
         [](const CTestDrawable &d) { return d.IsPreviewVisible(); }},
    };
    return cases;
}

// Operations that reach the own and the children's drawables only.
const QVector<SSetterCase> &OwnAndChildrenCases()
{
    // These lambdas ignore the flag, as the operations take none. The predicates are read after
    // the call only: the colormap one is already true for an untouched drawable.
    static const QVector<SSetterCase> cases = {
        {"invalidate", [](CSelectable &s, bool) { s.InvalidateDrawables(); },
         [](const CTestDrawable &d) { return d.ClearedStages() != 0; }},
        {"save and restore colormap",
         [](CSelectable &s, bool) {
             s.SaveColormap();
             SColormap colormap;
             colormap.index = 5;
             // Passing true sends index 5 to the sub-item as well. The restore then brings back
             // the own and the child's drawable, while the boundary keeps 5, and this is how its
             // predicate can tell that it was left out.
             s.SetColormap(colormap, true);
             s.RestoreColormap();
         },
         [](const CTestDrawable &d) { return d.GetColormapIndex() != 5; }},
        {"preview transform",
         [](CSelectable &s, bool) {
             STransform transform;
             // Any transform other than the identity would do; the predicate only asks whether the
             // drawable's preview transform still equals a default one.
             transform.PreTranslate(DVector3D(1.0, 2.0, 3.0));
             s.SetPreviewTransform(transform);
         },
         [](const CTestDrawable &d) { return !(d.GetPreviewTransform() == STransform()); }},
    };
    return cases;
}

// A zone whose own drawable comes first, with an ordinary child and a
// boundary condition hung under it as a sub-item, each with one drawable.
struct SZone
{
    // Members are destroyed in reverse order, so the boundary and the child go before the zone
    // they hang under. Keep zone declared first.
    SZone() : zone({Plain}), child({Plain}), boundary({Plain})
    {
        child.selectable->SetParent(zone.selectable, false);
        // The second argument of SetParent() makes the difference between the two: false hangs an
        // ordinary child, true a sub-item.
        boundary.selectable->SetParent(zone.selectable, true);
        // Done after the hanging, so that ClearedStages() tells what the tested call cleared and
        // nothing left over from the setup.
        for (CTestDrawable *d : {Own(), Child(), Boundary()})
            d->MarkUpToDate();
    }
    CTestDrawable *Own() const { return zone.drawables.first(); }
    CTestDrawable *Child() const { return child.drawables.first(); }
    CTestDrawable *Boundary() const { return boundary.drawables.first(); }

    SOwned zone;
    SOwned child;
    SOwned boundary;
};

} // namespace

class TestSelectableDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void withoutDrawables_data();
    void withoutDrawables();
    void settersWithoutDrawablesDoNothing();
    void combined_data();
    void combined();
    void firstDrawableIsOwnThenChildren_data();
    void firstDrawableIsOwnThenChildren();
    void setterReach_data();
    void setterReach();
    void ownAndChildrenOnly_data();
    void ownAndChildrenOnly();
    void onlyScalarVariableAnnounces();
    void storedValueRange();
    void extremePointsCountHiddenDrawables();
    void boundingBoxCountsVisibleDrawables();
    void valueRange_data();
    void valueRange();
    void copyAlphaToNearestPercent_data();
    void copyAlphaToNearestPercent();
    void copyDisplay_data();
    void copyDisplay();
    void copyToAllOfKind();

private:
    CFrameDocumentHost m_host;
};

// Once for the whole run; the host is a member and so lives as long as the test object.
void TestSelectableDisplay::initTestCase()
{
    DocumentHost::Install(&m_host);
}

// Runs after each data row. Removing the viewers takes the registered selectables with them, so
// the raw pointers in SOwned objects of a finished test are dead from here on.
void TestSelectableDisplay::cleanup()
{
    // A copy of the ids, so that removing viewers in the loop does not disturb the list being
    // walked.
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        CSimulationManager::Instance()->RemoveViewer(viewerId);
    // copyToAllOfKind() installs a factory in the shared simulation manager; it is taken out again
    // so that later tests do not create panels.
    CSimulationManager::Instance()->SetItemPanelFactory(nullptr);
    // Twice: selectables deleted in the first round dispose of drawables.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSelectableDisplay::withoutDrawables_data()
{
    // The row carries just an index into the table. The cases hold std::function members, and an
    // int avoids registering such a type with Qt.
    QTest::addColumn<int>("index");
    for (int i = 0; i < EmptyCases().size(); ++i)
        QTest::newRow(EmptyCases()[i].name) << i;
}

void TestSelectableDisplay::withoutDrawables()
{
    QFETCH(int, index);
    const SGetterCase &c = EmptyCases()[index];
    const SOwned empty({});
    QCOMPARE(c.read(*empty.selectable), c.expected);

    // Children without drawables leave the answers as they are.
    const SOwned child({});
    // The child is declared after its parent and is therefore destroyed before it.
    child.selectable->SetParent(empty.selectable, false);
    QCOMPARE(c.read(*empty.selectable), c.expected);
}

// Runs every case of both setter tables on a selectable that has no drawable to take the setting,
// and copies to a null target. All of it has to be accepted without effect.
void TestSelectableDisplay::settersWithoutDrawablesDoNothing()
{
    const SOwned empty({});
    for (const SSetterCase &c : SetterCases())
        c.set(*empty.selectable, true);
    for (const SSetterCase &c : OwnAndChildrenCases())
        c.set(*empty.selectable, true);
    empty.selectable->CopyDisplayTo(nullptr);
    // The loops have called SetDisplayType(3) and SetScalarVariableId(12). Still reading 1 and -1
    // shows that the selectable keeps no copy of its own: the settings live in the drawables.
    QCOMPARE(empty.selectable->GetDisplayType(), 1);
    QCOMPARE(empty.selectable->GetScalarVariableId(), qint64(-1));
}

void TestSelectableDisplay::combined_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < CombinedCases().size(); ++i)
        QTest::newRow(CombinedCases()[i].name) << i;
}

// Each case is read twice: with both drawables on one selectable, and with the second one on a
// child. The answer must be the same, so getters treat own and children's drawables as one
// sequence.
void TestSelectableDisplay::combined()
{
    QFETCH(int, index);
    const SCombinedCase &c = CombinedCases()[index];
    const SOwned owned({c.first, c.second});
    QCOMPARE(c.read(*owned.selectable), c.expected);

    // The same drawables split between the selectable and its child.
    const SOwned parent({c.first});
    const SOwned child({c.second});
    child.selectable->SetParent(parent.selectable, false);
    QCOMPARE(c.read(*parent.selectable), c.expected);
}

void TestSelectableDisplay::firstDrawableIsOwnThenChildren_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<double>("expected");
    QTest::newRow("own drawable") << true << 1.5;
    QTest::newRow("child's drawable") << false << 2.5;
}

void TestSelectableDisplay::firstDrawableIsOwnThenChildren()
{
    QFETCH(bool, own);
    QFETCH(double, expected);
    QVector<DrawableSetup> setups;
    // Without this setup the parent has no drawable, and the getter has to go on to the child,
    // giving 2.5. A result of 9.0 would mean that the sub-item was taken.
    if (own)
        setups.append([](CTestDrawable &d) { d.SetLineThickness(1.5); });
    const SOwned parent(setups);
    // The sub-item is hung first; it is never the first drawable.
    const SOwned boundary({[](CTestDrawable &d) { d.SetLineThickness(9.0); }});
    boundary.selectable->SetParent(parent.selectable, true);
    const SOwned child({[](CTestDrawable &d) { d.SetLineThickness(2.5); }});
    child.selectable->SetParent(parent.selectable, false);

    QCOMPARE(parent.selectable->GetLineThickness(), expected);
}

void TestSelectableDisplay::setterReach_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("includeSubItems");
    for (int i = 0; i < SetterCases().size(); ++i) {
        // Two rows per setter, one for each value of the flag; addRow() formats the name so that
        // they can be told apart.
        QTest::addRow("%s, own and children", SetterCases()[i].name) << i << false;
        QTest::addRow("%s, with sub-items", SetterCases()[i].name) << i << true;
    }
}

void TestSelectableDisplay::setterReach()
{
    QFETCH(int, index);
    QFETCH(bool, includeSubItems);
    const SSetterCase &c = SetterCases()[index];
    SZone zone;
    // Guards the checks below: if an untouched drawable already passed, they would prove nothing.
    QVERIFY(!c.reached(*zone.Own()));

    c.set(*zone.zone.selectable, includeSubItems);
    QVERIFY(c.reached(*zone.Own()));
    QVERIFY(c.reached(*zone.Child()));
    // The one result that depends on the flag: the boundary's drawable changes exactly when
    // sub-items are included.
    QCOMPARE(c.reached(*zone.Boundary()), includeSubItems);
}

void TestSelectableDisplay::ownAndChildrenOnly_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < OwnAndChildrenCases().size(); ++i)
        QTest::newRow(OwnAndChildrenCases()[i].name) << i;
}

void TestSelectableDisplay::ownAndChildrenOnly()
{
    QFETCH(int, index);
    const SSetterCase &c = OwnAndChildrenCases()[index];
    SZone zone;
    // The flag has no effect here, as the cases of this table ignore it. There is no check
    // beforehand as in setterReach(), because the colormap predicate holds from the start.
    c.set(*zone.zone.selectable, true);
    QVERIFY(c.reached(*zone.Own()));
    QVERIFY(c.reached(*zone.Child()));
    QVERIFY(!c.reached(*zone.Boundary()));
}

// The spy is attached to the shared manager after the selectable is built, so nothing from the
// setup is counted. Three neighbouring setters must stay silent before the scalar variable gives
// exactly one signal.
void TestSelectableDisplay::onlyScalarVariableAnnounces()
{
    const SOwned owned({Plain});
    QSignalSpy spy(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
    owned.selectable->SetContourCount(12, false);
    owned.selectable->SetVectorVariableId(3, false);
    owned.selectable->SetThresholdVariableId(3, false);
    QCOMPARE(spy.count(), 0);

    owned.selectable->SetScalarVariableId(4, false);
    QCOMPARE(spy.count(), 1);
    // The signal's first argument is the selectable. The cast brings both sides to the same
    // pointer type, which QCOMPARE requires.
    QCOMPARE(spy.first().first().value<ISelectable *>(), static_cast<ISelectable *>(owned.selectable));
}

void TestSelectableDisplay::storedValueRange()
{
    const auto values = [](double minimum, double maximum) {
        return [=](CTestDrawable &d) { d.SetValueRange(minimum, DVector3D(), maximum, DVector3D()); };
    };
    // The minimum comes from the third drawable and the maximum from the first: 1 and -2 give -2,
    // 5 and 3 give 5. Plain has no stored values, and 4 to 3 is inverted and so no valid range.
    const SOwned owned({values(1.0, 5.0), Plain, values(-2.0, 3.0), values(4.0, 3.0)});
    QPair<double, double> range;
    QVERIFY(owned.selectable->GetStoredValueRange(range));
    QCOMPARE(range, qMakePair(-2.0, 5.0));
    // Stored values only: nothing was prepared for them.
    for (const CTestDrawable *d : owned.drawables)
        QCOMPARE(d->m_prepareCount, 0);

    // Just the two kinds of drawable that do not count, so the answer is false. The range still
    // holds -2 to 5 from before and must be reset to 0 to 0.
    const SOwned none({Plain, values(4.0, 3.0)});
    QVERIFY(!none.selectable->GetStoredValueRange(range));
    QCOMPARE(range, qMakePair(0.0, 0.0));
}

void TestSelectableDisplay::extremePointsCountHiddenDrawables()
{
    // The hidden drawable in the middle holds both extremes. Were it skipped, the results would be
    // -3 and 8 instead of -5 and 9. The points repeat the size of their values, so (5, 0, 0) can
    // only belong to -5.
    const SOwned owned({
        [](CTestDrawable &d) { d.SetValueRange(-1.0, DVector3D(1, 0, 0), 8.0, DVector3D(0, 8, 0)); },
        [](CTestDrawable &d) {
            d.SetValueRange(-5.0, DVector3D(5, 0, 0), 9.0, DVector3D(0, 9, 0));
            d.SetVisible(false);
        },
        [](CTestDrawable &d) { d.SetValueRange(-3.0, DVector3D(3, 0, 0), 2.0, DVector3D(0, 2, 0)); },
    });
    double value = 0.0;
    QCOMPARE(owned.selectable->GetMinimumPoint(value), DVector3D(5, 0, 0));
    QCOMPARE(value, -5.0);
    QCOMPARE(owned.selectable->GetMaximumPoint(value), DVector3D(0, 9, 0));
    QCOMPARE(value, 9.0);
}

void TestSelectableDisplay::boundingBoxCountsVisibleDrawables()
{
    // Captured by value, so the setup can run after the arguments of this call are gone.
    const auto box = [](const DVector3D &min, const DVector3D &max, bool visible) {
        return [=](CTestDrawable &d) {
            d.SetBounds(min, max);
            d.SetVisible(visible);
        };
    };
    const SOwned owned({box(DVector3D(0, 0, 0), DVector3D(1, 1, 1), true),
                        box(DVector3D(-9, -9, -9), DVector3D(9, 9, 9), false),
                        box(DVector3D(-1, 0.5, 0), DVector3D(0.5, 2, 3), true)});
    DVector3D lower;
    DVector3D upper;
    owned.selectable->GetBoundingBoxMin(lower);
    owned.selectable->GetBoundingBoxMax(upper);
    // The corners are taken per axis and need not belong to one box. For the lower one, x is -1
    // from the third box, while y is 0 from the first, as the third starts at 0.5. The hidden box
    // from -9 to 9 would have swallowed both.
    QCOMPARE(lower, DVector3D(-1, 0, 0));
    QCOMPARE(upper, DVector3D(1, 2, 3));

    for (IDrawable *d : owned.drawables)
        d->SetVisible(false);
    owned.selectable->GetBoundingBoxMin(lower);
    owned.selectable->GetBoundingBoxMax(upper);
    // With everything hidden the corners are inverted, lower above upper, and the earlier results
    // are overwritten. Callers have to expect such a box before using its size.
    QCOMPARE(lower, DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    QCOMPARE(upper, DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
}

void TestSelectableDisplay::valueRange_data()
{
    QTest::addColumn<bool>("dataRange");
    QTest::addColumn<QPointF>("expected");
    // Joined over the two drawables that count: colormaps 0 to 10 and -3 to 4 give -3 to 10, data
    // 1 to 6 and -1 to 2 give -1 to 6.
    QTest::newRow("colormap ranges") << false << QPointF(-3.0, 10.0);
    QTest::newRow("data ranges") << true << QPointF(-1.0, 6.0);
}

void TestSelectableDisplay::valueRange()
{
    QFETCH(bool, dataRange);
    QFETCH(QPointF, expected);
    // Colormap range, data range, scalar variable, visible.
    const auto drawable = [](double cmin, double cmax, double dmin, double dmax, qint64 variable, bool visible) {
        return [=](CTestDrawable &d) {
            d.SetScalarVariableId(variable);
            d.SetColormapRange(qMakePair(cmin, cmax));
            d.SetValueRange(dmin, DVector3D(), dmax, DVector3D());
            d.SetVisible(visible);
            // Comes last, after the setters, so that their changes do not leave the drawable
            // marked as outdated when the range is read.
            d.MarkUpToDate();
        };
    };
    // The last two must not count: one is hidden, the other is visible but has no scalar variable.
    // Their ranges of 100 and 50 to either side are wide enough to show in the result if they did.
    const SOwned owned({drawable(0.0, 10.0, 1.0, 6.0, 3, true), drawable(-3.0, 4.0, -1.0, 2.0, 3, true),
                        drawable(-100.0, 100.0, -100.0, 100.0, 3, false),
                        drawable(-50.0, 50.0, -50.0, 50.0, -1, true)});
    QPair<double, double> range;
    owned.selectable->GetValueRange(range, dataRange);
    QCOMPARE(Point(range), expected);
}

// The copy passes alpha on in whole percent: 0.254 is 25.4 percent and arrives as 0.25, 0.256 as
// 0.26. The half is tested with 0.125, which is exact in binary, so 12.5 percent really is a tie
// and goes up to 13.
void TestSelectableDisplay::copyAlphaToNearestPercent_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("copied");
    QTest::newRow("0.254") << 0.254 << 0.25;
    QTest::newRow("0.256") << 0.256 << 0.26;
    QTest::newRow("half upwards") << 0.125 << 0.13;
    QTest::newRow("opaque") << 1.0 << 1.0;
}

void TestSelectableDisplay::copyAlphaToNearestPercent()
{
    QFETCH(double, alpha);
    QFETCH(double, copied);
    const SOwned source({[alpha](CTestDrawable &d) { d.SetAlphaValue(alpha); }});
    // Starts at 0.7, which no row expects, so a copy that left the target alone would fail in each
    // of them.
    const SOwned target({[](CTestDrawable &d) { d.SetAlphaValue(0.7); }});
    source.selectable->CopyDisplayTo(target.selectable);
    QCOMPARE(target.drawables.first()->GetAlphaValue(), copied);
}

void TestSelectableDisplay::copyDisplay_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("vectorsCopied");
    QTest::newRow("shaded") << 2 << false;
    QTest::newRow("contours") << 4 << false;
    QTest::newRow("vectors") << 6 << true;
}

// Copies from a fully configured source and checks each drawable of the target. The vector
// settings must arrive for the vector display type and stay behind for the other two.
void TestSelectableDisplay::copyDisplay()
{
    QFETCH(int, displayType);
    QFETCH(bool, vectorsCopied);
    const SOwned source({[displayType](CTestDrawable &d) {
        d.SetScalarVariableId(7);
        d.SetVectorVariableId(8);
        d.SetDisplayType(displayType);
        d.SetVectorHeadScale(0.3);
        d.SetVectorBodyScale(0.6);
        d.SetVectorPlane(2);
        d.SetVectorSkip(3);
        SColormap colormap;
        colormap.index = 4;
        colormap.SetRange(qMakePair(-1.0, 2.0));
        d.SetColormap(colormap);
        d.SetWireframeColor(Qt::blue);
        d.SetShadeColor(Qt::red);
        d.SetLineThickness(4.0);
        d.SetContourCount(21);
        d.SetVisible(false);
    }});
    // Makes sure that the source really holds the display type of this row, since what is copied
    // depends on it.
    QCOMPARE(source.selectable->GetDisplayType(), displayType);
    // A target without variables, as a newly shown item has.
    const SOwned target({Plain, Plain});
    source.selectable->CopyDisplayTo(target.selectable);

    for (const CTestDrawable *d : target.drawables) {
        QCOMPARE(d->GetDisplayType(), displayType);
        QCOMPARE(d->GetScalarVariable(), qint64(7));
        // Visibility is copied too, so copying from a hidden source hides the target.
        QCOMPARE(d->IsVisible(), false);
        QCOMPARE(d->GetColormapIndex(), 4);
        QCOMPARE(d->GetEffectiveColormapRange(), qMakePair(-1.0, 2.0));
        QCOMPARE(d->GetWireframeColor(), QColor(Qt::blue));
        QCOMPARE(d->GetShadeColor(), QColor(Qt::red));
        QCOMPARE(d->GetLineThickness(), 4.0);
        QCOMPARE(d->GetContourCount(), qint64(21));
        // Comparing the equality with the flag checks both directions. In the rows without vectors
        // the target must not hold these values, so they have to differ from a drawable's initial
        // ones.
        QCOMPARE(d->GetVectorVariable() == 8, vectorsCopied);
        QCOMPARE(d->GetVectorHeadScale() == 0.3, vectorsCopied);
        QCOMPARE(d->GetVectorBodyScale() == 0.6, vectorsCopied);
        QCOMPARE(d->GetVectorPlane() == 2, vectorsCopied);
        QCOMPARE(d->GetVectorSkip() == 3, vectorsCopied);
    }
}

void TestSelectableDisplay::copyToAllOfKind()
{
    // Set before the simulation is added, so that panels made for it come from this factory;
    // cleanup() removes it again.
    CSimulationManager::Instance()->SetItemPanelFactory([]() { return new CCountingPanel; });
    auto *simulation = new CSelectableDisplayRefreshCountingSimulation;
    // The simulation is handed to the manager, and the pointer is kept to read its counter. It
    // must not be used after cleanup() has removed the viewer.
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kSelectableDisplayViewer);
    const auto thick = [](double thickness) { return [=](CTestDrawable &d) { d.SetLineThickness(thickness); }; };
    // All three are registered, because the source is given no target and has to find the others
    // through the manager. The first two share mask 1 and so are of one kind; the third has mask 2
    // and must keep its thickness of 1.0.
    const SOwned source({thick(6.0)}, 1, simulationId, true);
    const SOwned sameKind({thick(1.0)}, 1, simulationId, true);
    const SOwned otherKind({thick(1.0)}, 2, simulationId, true);
    // Attached after the selectables are registered, so that only signals from the copying are
    // counted.
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    source.selectable->CopyDisplayToAllOfKind();
    QCOMPARE(sameKind.drawables.first()->GetLineThickness(), 6.0);
    QCOMPARE(otherKind.drawables.first()->GetLineThickness(), 1.0);
    QCOMPARE(simulation->refreshes, 1);
    // Each copy announces its target through the scalar variable; the
    // source was not copied onto itself.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.first().first().value<ISelectable *>(), static_cast<ISelectable *>(sameKind.selectable));
}

QTEST_MAIN(TestSelectableDisplay)
#include "tst_selectabledisplay.moc"
