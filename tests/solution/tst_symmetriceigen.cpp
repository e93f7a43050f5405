/*
 * Checks a closed-form eigenvalue solver for symmetric 3x3 matrices against Eigen and against the
 * definition of an eigenpair. Helpers build a repeatable set of matrices and flatten each to nine
 * doubles. Two tests walk that set: one compares the eigenvalues with Eigen's, the other passes
 * the solver's sorted values on to its eigenpair function and checks the vectors. The other tests
 * use small fixed matrices for special input: diagonal, repeated, non-finite, huge and identity.
 */
#include "solution/formula/symmetriceigen.h"

#include <Eigen/Dense>

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using Matrix = Eigen::Matrix3d;

// Q diag(values) Q^T with a random rotation Q.
Matrix WithEigenvalues(QRandomGenerator &random, double a, double b, double c)
{
    // Four numbers in [-1, 1) taken as a quaternion. Only its direction matters: normalizing gives
    // it the unit length without which the matrix would not be orthogonal.
    Eigen::Vector4d q;
    for (int i = 0; i < 4; ++i)
        q[i] = random.generateDouble() * 2.0 - 1.0;
    const Matrix rotation = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized().toRotationMatrix();
    // Rounding in the two products can split a repeated eigenvalue in its last digits, so these
    // cases also cover nearly equal roots.
    return rotation * Eigen::Vector3d(a, b, c).asDiagonal() * rotation.transpose();
}

Matrix RandomSymmetric(QRandomGenerator &random, double scale)
{
    // Six numbers are drawn for the upper triangle and mirrored, so the matrix is exactly
    // symmetric.
    Matrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            m(i, j) = m(j, i) = (random.generateDouble() * 2.0 - 1.0) * scale;
    return m;
}

void RowMajor(const Matrix &m, double *out)
{
    // Eigen stores a Matrix3d column by column, so the elements are copied one at a time: (1, 2)
    // goes to out[5].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * i + j] = m(i, j);
}

// Eigen's values largest first.
Eigen::Vector3d Reference(const Matrix &m)
{
    const Eigen::Vector3d ascending = Eigen::SelfAdjointEigenSolver<Matrix>(m, Eigen::EigenvaluesOnly).eigenvalues();
    return Eigen::Vector3d(ascending[2], ascending[1], ascending[0]);
}

// The test set: general matrices and ones with repeated and zero eigenvalues.
QVector<Matrix> Cases()
{
    // The fixed seed gives both callers, on every run, the same 600 matrices: 200 general ones,
    // then 100 rounds of four.
    QRandomGenerator random(77);
    QVector<Matrix> cases;
    for (int i = 0; i < 200; ++i)
        cases.append(RandomSymmetric(random, i % 3 == 0 ? 1e-3 : i % 3 == 1 ? 1.0 : 1e4));
    for (int i = 0; i < 100; ++i) {
        // Both lie in [-5, 5), so the double eigenvalue can be the larger or the smaller one and
        // have either sign.
        const double a = random.generateDouble() * 10.0 - 5.0;
        const double b = random.generateDouble() * 10.0 - 5.0;
        cases.append(WithEigenvalues(random, a, a, b));      // a double eigenvalue
        cases.append(WithEigenvalues(random, 0.0, 0.0, b));  // two zeros
        cases.append(WithEigenvalues(random, 0.0, a, b));    // one zero
        cases.append(WithEigenvalues(random, a, a, a));      // a multiple of the identity
    }
    return cases;
}

} // namespace

class TestSymmetricEigen : public QObject
{
    Q_OBJECT

private slots:
    void eigenvaluesMatchEigen();
    void eigenpairsAreOrthonormal();
    void diagonalPath();
    void doubleEigenvaluePair();
    void nonFiniteElementsFail();
    void hugeOffDiagonalIsNotDiagonal_data();
    void hugeOffDiagonalIsNotDiagonal();
    void eigenvectorOfIdentityFails();
};

void TestSymmetricEigen::eigenvaluesMatchEigen()
{
    for (const Matrix &m : Cases()) {
        double a[9];
        RowMajor(m, a);
        double values[3];
        QVERIFY(SymmetricEigenvalues3x3(a, values));
        const Eigen::Vector3d expected = Reference(m);
        // The closed form loses digits near a double root, like any
        // trigonometric solution: a relative 1e-7 of the matrix size.
        const double tolerance = 1e-7 * std::max(m.cwiseAbs().maxCoeff(), 1e-300);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(std::fabs(values[k] - expected[k]) <= tolerance,
                     qPrintable(QStringLiteral("%1 vs %2").arg(values[k], 0, 'g', 17).arg(expected[k], 0, 'g', 17)));
        // The order is checked without a tolerance: nearly equal roots must still come out sorted.
        QVERIFY(values[0] >= values[1] && values[1] >= values[2]);
    }
}

void TestSymmetricEigen::eigenpairsAreOrthonormal()
{
    for (const Matrix &m : Cases()) {
        double a[9];
        RowMajor(m, a);
        double sorted[3];
        QVERIFY(SymmetricEigenvalues3x3(a, sorted));
        double values[3];
        double vectors[9];
        const bool zero = m.cwiseAbs().maxCoeff() == 0.0;
        if (!SymmetricEigenpairs3x3(a, sorted, values, vectors)) {
            // Only a multiple of the identity has no distinguished direction.
            QVERIFY((m - m(0, 0) * Matrix::Identity()).cwiseAbs().maxCoeff() <= 1e-12 * std::fabs(m(0, 0)) || zero);
            continue;
        }
        const double size = m.cwiseAbs().maxCoeff();
        Eigen::Vector3d v[3];
        // Vector k fills elements 3k to 3k + 2, so the second one is elements 3, 4 and 5.
        for (int k = 0; k < 3; ++k)
            v[k] = Eigen::Vector3d(vectors[3 * k], vectors[3 * k + 1], vectors[3 * k + 2]);
        // Lengths and right angles are held to 1e-12, but the residual only to 1e-6 of the matrix
        // size, since it also carries the error of the eigenvalue itself.
        for (int k = 0; k < 3; ++k) {
            QVERIFY(std::fabs(v[k].norm() - 1.0) < 1e-12);
            for (int l = k + 1; l < 3; ++l)
                QVERIFY(std::fabs(v[k].dot(v[l])) < 1e-12);
            QVERIFY2((m * v[k] - values[k] * v[k]).norm() <= 1e-6 * size,
                     qPrintable(QString::number((m * v[k] - values[k] * v[k]).norm() / size)));
        }
    }
}

void TestSymmetricEigen::diagonalPath()
{
    double values[3];
    const double zero[9] = {};
    QVERIFY(SymmetricEigenvalues3x3(zero, values));
    QCOMPARE(values[0], 0.0);
    QCOMPARE(values[2], 0.0);
    // The diagonal 1, 3, 2 is out of order, so copying it without sorting would fail.
    const double diagonal[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2};
    QVERIFY(SymmetricEigenvalues3x3(diagonal, values));
    QCOMPARE(values[0], 3.0);
    QCOMPARE(values[1], 2.0);
    QCOMPARE(values[2], 1.0);
    // Off-diagonal noise far below the diagonal's size counts as diagonal.
    const double nearly[9] = {1, 1e-17, 0, 1e-17, 3, 0, 0, 0, 2};
    // The true eigenvalues move by only about (1e-17)^2 / 2 = 5e-35, so the plain diagonal is
    // still the right answer.
    QVERIFY(SymmetricEigenvalues3x3(nearly, values));
    QCOMPARE(values[0], 3.0);
    QCOMPARE(values[1], 2.0);
    QCOMPARE(values[2], 1.0);
}

void TestSymmetricEigen::doubleEigenvaluePair()
{
    const double a[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    const double sorted[3] = {2, 1, 1};
    double values[3];
    double vectors[9];
    QVERIFY(SymmetricEigenpairs3x3(a, sorted, values, vectors));
    QCOMPARE(values[0], 2.0);
    QCOMPARE(values[1], 1.0);
    QCOMPARE(values[2], 1.0);
    // The sign of an eigenvector is free, so only the size along x is fixed.
    QCOMPARE(std::fabs(vectors[0]), 1.0);
    QCOMPARE(vectors[1], 0.0);
    QCOMPARE(vectors[2], 0.0);
    // The other two come from the helper axis (0, 1, 0): e x h = (0, 0, +-1).
    QCOMPARE(std::fabs(vectors[3] * vectors[0]) + std::fabs(vectors[6] * vectors[0]), 0.0);
    Eigen::Vector3d u(vectors[3], vectors[4], vectors[5]);
    Eigen::Vector3d w(vectors[6], vectors[7], vectors[8]);
    QCOMPARE(u.norm(), 1.0);
    QCOMPARE(w.norm(), 1.0);
    QCOMPARE(u.dot(w), 0.0);
    // Both vectors lie in the y-z plane, so a sum of 1 means one runs along y and the other along
    // z. A pair turned by 45 degrees would give 1.414.
    QCOMPARE(std::fabs(u.z()) + std::fabs(w.z()), 1.0);
}

void TestSymmetricEigen::nonFiniteElementsFail()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two diagonal and two upper off-diagonal positions. The mirrored element below the diagonal
    // stays finite, so the bad value has to be noticed in the upper one.
    for (int position : {0, 1, 5, 8}) {
        for (double bad : {nan, inf, -inf}) {
            double a[9] = {1, 0.5, 0.25, 0.5, 2, 0.125, 0.25, 0.125, 3};
            a[position] = bad;
            double values[3];
            QVERIFY(!SymmetricEigenvalues3x3(a, values));
            // A failure must also overwrite all three outputs with NaN.
            QVERIFY(std::isnan(values[0]) && std::isnan(values[1]) && std::isnan(values[2]));
        }
    }
}

void TestSymmetricEigen::hugeOffDiagonalIsNotDiagonal_data()
{
    QTest::addColumn<double>("offDiagonal");
    // 1.3e154 squared is 1.69e308, still a double, but adding the square of the half-sized element
    // gives 2.1e308, which overflows.
    QTest::newRow("1.3e154, where the squares overflow") << 1.3e154;
    QTest::newRow("1e200") << 1e200;
    QTest::newRow("1e300") << 1e300;
}

void TestSymmetricEigen::hugeOffDiagonalIsNotDiagonal()
{
    QFETCH(double, offDiagonal);
    Matrix m;
    m << 1.0, offDiagonal, 0.0, offDiagonal, 1.0, 0.5 * offDiagonal, 0.0, 0.5 * offDiagonal, 1.0;
    double a[9];
    RowMajor(m, a);
    double values[3];
    QVERIFY(SymmetricEigenvalues3x3(a, values));
    // Eigen on the matrix scaled down, scaled back: the values are about
    // +-1.118 times the off-diagonal and the diagonal 1.
    const Eigen::Vector3d expected = Reference(m / offDiagonal) * offDiagonal;
    // The tolerance scales with the off-diagonal, so the middle value, 1, only has to be
    // negligible beside it.
    for (int k = 0; k < 3; ++k)
        QVERIFY2(std::fabs(values[k] - expected[k]) <= 1e-9 * std::max(offDiagonal, 1.0),
                 qPrintable(QStringLiteral("%1 vs %2").arg(values[k]).arg(expected[k])));
    QVERIFY(values[0] > 1.1 * offDiagonal);
}

void TestSymmetricEigen::eigenvectorOfIdentityFails()
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double vector[3];
    // The identity minus 1 times the identity is zero, which leaves no direction to choose.
    QVERIFY(!SymmetricEigenvector3x3(identity, 1.0, vector));
    // 2 is no eigenvalue of the identity, yet the call succeeds: a true result does not confirm
    // the value passed in.
    QVERIFY(SymmetricEigenvector3x3(identity, 2.0, vector));
    const double sorted[3] = {1, 1, 1};
    double values[3];
    double vectors[9];
    QVERIFY(!SymmetricEigenpairs3x3(identity, sorted, values, vectors));
}

QTEST_GUILESS_MAIN(TestSymmetricEigen)
#include "tst_symmetriceigen.moc"
