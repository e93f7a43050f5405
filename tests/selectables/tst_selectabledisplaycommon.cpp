// What a selection has in common: the variables, thresholding and threshold
// range of several selectables, each shown by its own drawables.
#include "../drawables/doubles/testdrawable.h"
#include "selectabledoubles.h"
#include "selectables/selectablecommon.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using IdLists = QVector<QVector<qint64>>;
using RangeLists = QVector<QVector<QPointF>>;

// One selectable per entry of values, with one drawable per value, each
// given its value by apply.
template <typename Value>
class CSelection
{
public:
    // Each inner list becomes one selectable and each value in it one drawable, so {{3, 5}, {4}}
    // gives two selectables, the first holding two drawables that disagree. An empty inner list
    // gives a selectable without drawables, an empty outer list an empty selection.
    CSelection(const QVector<QVector<Value>> &values, const std::function<void(CTestDrawable &, Value)> &apply)
    {
        for (const QVector<Value> &perDrawable : values) {
            m_owned.push_back(std::make_unique<CTestSelectable>(1, 1, 7, 1, false));
            for (const Value &value : perDrawable) {
                auto *drawable = new CTestDrawable;
                apply(*drawable, value);
                // The value is applied before the drawable joins its selectable.
                m_owned.back()->AddOwnDrawable(drawable);
            }
            m_list.append(m_owned.back().get());
        }
    }
    // The pointers are borrowed: they are good only while this selection lives. Their order is
    // that of the values, which matters where the first selectable decides the answer.
    QList<ISelectable *> List() const { return m_list; }

private:
    // Held by pointer so that the addresses kept in m_list stay valid when the vector grows.
    std::vector<std::unique_ptr<CTestSelectable>> m_owned;
    QList<ISelectable *> m_list;
};

// Picks both the setter that fills the drawables and the getter under test. The data rows carry it
// as an int.
enum Variable_e
{
    Variable_Scalar,
    Variable_Vector,
    Variable_Threshold
};

} // namespace

// The macro specialises a template of the global namespace, so it has to stand outside the unnamed
// one.
Q_DECLARE_METATYPE(IdLists)
Q_DECLARE_METATYPE(RangeLists)

class TestSelectableDisplayCommon : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Qt Test runs each slot once per row of the _data slot with the same name.
    void variableIds_data();
    void variableIds();
    void thresholdEnable_data();
    void thresholdEnable();
    void thresholdRange_data();
    void thresholdRange();
};

void TestSelectableDisplayCommon::cleanup()
{
    // Carries out pending deleteLater calls after each row, so that no object waiting for deletion
    // reaches the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In the expected column, -1 means that no variable is set and -2 that the selection disagrees.
void TestSelectableDisplayCommon::variableIds_data()
{
    QTest::addColumn<int>("variable");
    QTest::addColumn<IdLists>("ids");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty list") << int(Variable_Scalar) << IdLists{} << qint64(-1);
    QTest::newRow("4 and 4") << int(Variable_Scalar) << IdLists{{4}, {4}} << qint64(4);
    QTest::newRow("4 and 7") << int(Variable_Scalar) << IdLists{{4}, {7}} << qint64(-2);
    QTest::newRow("one mixed alone") << int(Variable_Scalar) << IdLists{{3, 5}} << qint64(-2);
    // The first selectable disagrees within itself, and the two agreeing ones after it must not
    // bring the answer back to 4.
    QTest::newRow("mixed then agreeing") << int(Variable_Scalar) << IdLists{{3, 5}, {4}, {4}} << qint64(-2);
    QTest::newRow("none in both") << int(Variable_Scalar) << IdLists{{-1}, {-1, -1}} << qint64(-1);
    // A selectable without drawables is not passed over: beside one showing 4 it makes the
    // selection disagree.
    QTest::newRow("without drawables and 4") << int(Variable_Scalar) << IdLists{{}, {4}} << qint64(-2);
    QTest::newRow("vector 2 and 2") << int(Variable_Vector) << IdLists{{2}, {2, 2}} << qint64(2);
    QTest::newRow("vector 2 and 3") << int(Variable_Vector) << IdLists{{2}, {3}} << qint64(-2);
    QTest::newRow("threshold 9 and 9") << int(Variable_Threshold) << IdLists{{9}, {9}} << qint64(9);
    QTest::newRow("threshold 9 and mixed") << int(Variable_Threshold) << IdLists{{9}, {9, 1}} << qint64(-2);
}

void TestSelectableDisplayCommon::variableIds()
{
    QFETCH(int, variable);
    QFETCH(IdLists, ids);
    QFETCH(qint64, expected);
    // The lambda runs only inside the constructor, once per drawable.
    const CSelection<qint64> selection(ids, [variable](CTestDrawable &d, qint64 id) {
        if (variable == Variable_Scalar)
            d.SetScalarVariableId(id);
        else if (variable == Variable_Vector)
            d.SetVectorVariableId(id);
        else
            d.SetThresholdVariableId(id);
    });
    const QList<ISelectable *> list = selection.List();
    if (variable == Variable_Scalar)
        QCOMPARE(GetCommonScalarVariableId(list), expected);
    else if (variable == Variable_Vector)
        QCOMPARE(GetCommonVectorVariableId(list), expected);
    else
        QCOMPARE(GetCommonThresholdVariableId(list), expected);
}

void TestSelectableDisplayCommon::thresholdEnable_data()
{
    // 1 on, 0 off per drawable.
    QTest::addColumn<IdLists>("enabled");
    // 0 is off everywhere, 1 is mixed and 2 is on everywhere; an empty list counts as off.
    QTest::addColumn<int>("expected");
    QTest::newRow("empty list") << IdLists{} << 0;
    QTest::newRow("on and off") << IdLists{{1}, {0}} << 1;
    QTest::newRow("on and on") << IdLists{{1}, {1, 1}} << 2;
    QTest::newRow("off and off") << IdLists{{0}, {0}} << 0;
    QTest::newRow("one mixed alone") << IdLists{{1, 0}} << 1;
    QTest::newRow("mixed then on") << IdLists{{0, 1}, {1}} << 1;
}

void TestSelectableDisplayCommon::thresholdEnable()
{
    QFETCH(IdLists, enabled);
    QFETCH(int, expected);
    const CSelection<qint64> selection(enabled, [](CTestDrawable &d, qint64 on) { d.SetThresholdEnable(on != 0); });
    QCOMPARE(GetCommonThresholdEnable(selection.List()), expected);
}

void TestSelectableDisplayCommon::thresholdRange_data()
{
    // Each QPointF carries a range, x the first bound and y the second. Two results are marks,
    // told from an ordered range by their first bound being the larger: (1, 0) for no range and
    // (2, 0) for a mixed one.
    QTest::addColumn<RangeLists>("ranges");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("empty list") << RangeLists{} << QPointF(1.0, 0.0);
    QTest::newRow("a hair apart") << RangeLists{{{0.0, 1.0}}, {{0.0, 1.0 + 1e-14}}} << QPointF(0.0, 1.0);
    // Unlike the variable ids, ranges that differ between selectables give no mark: the first
    // selectable's range is the answer.
    QTest::newRow("apart: the first") << RangeLists{{{0.0, 1.0}}, {{0.0, 2.0}}} << QPointF(0.0, 1.0);
    QTest::newRow("mixed second") << RangeLists{{{0.0, 1.0}}, {{0.0, 1.0}, {0.0, 2.0}}} << QPointF(0.0, 1.0);
    // The mixed mark appears when the first selectable's own drawables differ; in the row above,
    // the same mixture in the second one changes nothing.
    QTest::newRow("one mixed alone") << RangeLists{{{0.0, 1.0}, {0.0, 2.0}}} << QPointF(2.0, 0.0);
    QTest::newRow("mixed first") << RangeLists{{{0.0, 1.0}, {0.0, 2.0}}, {{0.0, 1.0}}} << QPointF(2.0, 0.0);
    QTest::newRow("agreeing three") << RangeLists{{{-1.0, 4.0}}, {{-1.0, 4.0}}, {{-1.0, 4.0}}}
                                    << QPointF(-1.0, 4.0);
    // The first selectable decides here too: having no drawables it gives the empty mark, although
    // the second has a range.
    QTest::newRow("without drawables first") << RangeLists{{}, {{0.0, 1.0}}} << QPointF(1.0, 0.0);
}

void TestSelectableDisplayCommon::thresholdRange()
{
    QFETCH(RangeLists, ranges);
    QFETCH(QPointF, expected);
    const CSelection<QPointF> selection(
        ranges, [](CTestDrawable &d, QPointF range) { d.SetThresholdRange(qMakePair(range.x(), range.y())); });
    const QPair<double, double> common = GetCommonThresholdRange(selection.List());
    // Exact: the answer is one of the ranges or a mark, never a mixture.
    QCOMPARE(common.first, expected.x());
    QCOMPARE(common.second, expected.y());
}

QTEST_MAIN(TestSelectableDisplayCommon)
#include "tst_selectabledisplaycommon.moc"
