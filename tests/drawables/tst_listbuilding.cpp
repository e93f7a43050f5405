// The steps shared by the kinds' list builders: the cached "a_value"
// attribute and the batching of long vertex runs.

#include "doubles/gltrace.h"

#include "drawables/listbuilding.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <limits>

// Calls the ListBuilding helpers directly and reads their effect from a recording GL object.
// SetValue keeps the last value sent in the shader program, so each row needs a fresh program to
// start with nothing remembered. EmitBatches calls back once per vertex, and the test rebuilds the
// runs from the glBegin, glVertex3f and glEnd calls.
class TestListBuilding : public QObject
{
    Q_OBJECT

private slots:
    void valueSentOnlyWhenItChanges_data();
    void valueSentOnlyWhenItChanges();
    void batchesShareOneVertex_data();
    void batchesShareOneVertex();
};

void TestListBuilding::valueSentOnlyWhenItChanges_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("next");
    QTest::addColumn<int>("sends");
    // The count covers both calls. The first is always sent, so 1 means the second was held back
    // and 2 means it went out.
    QTest::newRow("equal") << 1.5 << 1.5 << 1;
    QTest::newRow("different") << 1.5 << 2.5 << 2;
    QTest::newRow("NaN after a number") << 1.5 << nan << 2;
    QTest::newRow("number after NaN") << nan << 1.5 << 2;
    // NaN is unequal even to itself, so a repeated NaN is sent again.
    QTest::newRow("NaN after NaN") << nan << nan << 2;
    // Equal once in single precision, as the attribute holds it.
    QTest::newRow("equal as floats") << 0.1 << 0.1 + 1e-12 << 1;
}

void TestListBuilding::valueSentOnlyWhenItChanges()
{
    QFETCH(double, previous);
    QFETCH(double, next);
    QFETCH(int, sends);
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    // A fresh program holds no value: the first is always sent.
    ListBuilding::SetValue(gl, program, previous);
    ListBuilding::SetValue(gl, program, next);
    const QVector<SGLCall> calls = gl.CallsNamed("glVertexAttrib1f");
    QCOMPARE(calls.size(), sends);
    for (const SGLCall &call : calls)
        QCOMPARE(call.numbers[0], 2.0);
}

void TestListBuilding::batchesShareOneVertex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("batches");
    QTest::newRow("none") << 0 << 3 << QStringList();
    QTest::newRow("within the limit") << 3 << 3 << QStringList{QStringLiteral("0 1 2")};
    // A batch ends with the vertex the next one starts from, so it may hold limit + 1. Four
    // vertices fit in one batch, with no second run of a single vertex. With six, vertex 3 is sent
    // twice: 0 to 3, then 3 to 5.
    QTest::newRow("limit plus the shared one") << 4 << 3 << QStringList{QStringLiteral("0 1 2 3")};
    QTest::newRow("two batches") << 6 << 3 << QStringList{QStringLiteral("0 1 2 3"), QStringLiteral("3 4 5")};
    QTest::newRow("three batches") << 9 << 3
                                   << QStringList{QStringLiteral("0 1 2 3"), QStringLiteral("3 4 5 6"),
                                                  QStringLiteral("6 7 8")};
}

void TestListBuilding::batchesShareOneVertex()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(QStringList, batches);
    CRecordingGLFunctions gl;
    // The vertex index is sent as x, so the first number of each glVertex3f tells which vertex it
    // was.
    ListBuilding::EmitBatches(
        gl, GL_LINE_STRIP, count,
        [&](qint64 i) { ListBuilding::EmitPosition(gl, DVector3D(double(i), 0, 0)); }, limit);
    QStringList seen;
    QStringList current;
    for (const SGLCall &call : gl.Calls()) {
        if (call.name == "glBegin") {
            QCOMPARE(call.numbers[0], double(GL_LINE_STRIP));
            current.clear();
        } else if (call.name == "glVertex3f") {
            current << QString::number(call.numbers[0]);
        } else if (call.name == "glEnd") {
            // A run is stored only at its glEnd, so one left open would be absent from the
            // comparison.
            seen << current.join(QLatin1Char(' '));
        }
    }
    QCOMPARE(seen, batches);
}

QTEST_GUILESS_MAIN(TestListBuilding)
#include "tst_listbuilding.moc"
