// The inverse of placement matrices: products with the original give the
// identity, singular matrices are refused without touching the output.

#include "core/matrixinverse.h"
#include "core/transform.h"

#include <QtTest>

#include <cmath>

// The matrix has to be a known metatype because the data tables hand it from addColumn to QFETCH
// inside a QVariant.
Q_DECLARE_METATYPE(DMatrix4x4)

namespace
{
DMatrix4x4 InverseTestPlacement(double angle, const DVector3D &axis, const DVector3D &scale, const DVector3D &move)
{
    DMatrix4x4 m;
    m.Scale(scale);
    m.Rotate(angle, axis);
    m.Translate(move);
    return m;
}
} // namespace

class TestMatrixInverse : public QObject
{
    Q_OBJECT

private slots:
    void inverse_data();
    void inverse();
    void singular_data();
    void singular();
};

void TestMatrixInverse::inverse_data()
{
    QTest::addColumn<DMatrix4x4>("matrix");
    QTest::newRow("identity") << DMatrix4x4();
    QTest::newRow("turn and move") << InverseTestPlacement(0.7, DVector3D(1, 2, 3), DVector3D(1, 1, 1),
                                                          DVector3D(4, -5, 6));
    QTest::newRow("mirror and scale") << InverseTestPlacement(-1.3, DVector3D(0, 0, 1), DVector3D(-2, 0.5, 3),
                                                             DVector3D(0, 1, 0));
    // A zero on the diagonal needs a row swap.
    DMatrix4x4 swap;
    // The writes start from the identity, so the upper left block becomes 0 1 / 1 0. That block is
    // symmetric and reads the same by rows or by columns.
    swap.m[0] = 0.0;
    swap.m[1] = 1.0;
    swap.m[4] = 1.0;
    swap.m[5] = 0.0;
    swap.m[3] = 7.0;
    QTest::newRow("axes swapped") << swap;
}

void TestMatrixInverse::inverse()
{
    QFETCH(DMatrix4x4, matrix);
    DMatrix4x4 inverse;
    QVERIFY(InvertMatrix(matrix, inverse));
    // Both orders are multiplied out, so the result has to work as a right and as a left inverse.
    const DMatrix4x4 product = matrix.Multiply(inverse);
    const DMatrix4x4 reverse = inverse.Multiply(matrix);
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        const double expected = (i % 5 == 0) ? 1.0 : 0.0;
        QVERIFY2(std::fabs(product.m[i] - expected) < 1e-12, qPrintable(QString::number(i)));
        QVERIFY2(std::fabs(reverse.m[i] - expected) < 1e-12, qPrintable(QString::number(i)));
    }
}

void TestMatrixInverse::singular_data()
{
    QTest::addColumn<DMatrix4x4>("matrix");
    DMatrix4x4 flat;
    flat.Scale(DVector3D(1, 0, 1));
    QTest::newRow("flattened axis") << flat;
    DMatrix4x4 twins;
    // Entries 4 to 7 become 1 0 0 0, the same as entries 0 to 3.
    twins.m[4] = 1.0;
    twins.m[5] = 0.0;
    QTest::newRow("two equal rows") << twins;
    DMatrix4x4 notNumber;
    // Every ordered comparison with NaN is false, so a check that only asks whether a pivot is too
    // small would let it through.
    notNumber.m[0] = std::nan("");
    QTest::newRow("not a number") << notNumber;
}

void TestMatrixInverse::singular()
{
    QFETCH(DMatrix4x4, matrix);
    DMatrix4x4 inverse;
    // The output starts as something other than the identity, so a refused inversion that resets
    // or partly fills it is noticed.
    inverse.Translate(DVector3D(1, 2, 3));
    const DMatrix4x4 before = inverse;
    QVERIFY(!InvertMatrix(matrix, inverse));
    QVERIFY(inverse == before);
}

QTEST_GUILESS_MAIN(TestMatrixInverse)
#include "tst_matrixinverse.moc"
