// Unstructured solutions: a CGNS node field read on its first use from
// files written by the CGNS library (its bytes counted by the memory
// manager, reloaded after an unload, a failed load never retried), over
// several partitions and with a grid; the storage operations; and the
// blend of two levels.

#include "../grid/logcollector.h"

#include "core/services/memorymanager.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "solution/solutionio/solutionio.h"
#include "solution/solutionranges.h"
#include "solution/unstructuredsolution.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <cmath>
#include <vector>

namespace {

// One unstructured zone of nodes on a line, cut into bars, with the given
// node fields.
void WriteZone(const QString &path, const std::vector<double> &x, const QMap<QString, std::vector<double>> &fields)
{
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, E = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    QCOMPARE(cg_base_write(fn, "Base", 3, 3, &B), 0);
    const cgsize_t n = cgsize_t(x.size());
    cgsize_t size[3] = {n, n - 1, 0};
    QCOMPARE(cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z), 0);
    const std::vector<double> zero(x.size(), 0.0);
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &C), 0);
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", zero.data(), &C), 0);
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", zero.data(), &C), 0);
    std::vector<cgsize_t> bars;
    for (cgsize_t e = 1; e < n; ++e) {
        bars.push_back(e);
        bars.push_back(e + 1);
    }
    QCOMPARE(cg_section_write(fn, B, Z, "Bars", CGNS_ENUMV(BAR_2), 1, n - 1, 0, bars.data(), &E), 0);
    if (!fields.isEmpty())
        QCOMPARE(cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S), 0);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const QByteArray name = it.key().toLatin1();
        QCOMPARE(cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), name.constData(), it.value().data(), &F), 0);
    }
    QCOMPARE(cg_close(fn), 0);
}

qint64 ManagerTotal()
{
    return CMemoryManager::Instance()->GetMemoryStatus().z;
}

// A field held in memory: count values given, no files.
std::unique_ptr<CSolutionCGNS> Held(const std::vector<double> &values)
{
    auto solution = std::make_unique<CSolutionCGNS>();
    solution->SetValueCount(qint64(values.size()));
    solution->Allocate(qint64(values.size()));
    solution->CopyValues(values.data(), qint64(values.size()));
    return solution;
}

// Collects what is handed back to the solution manager.
class CReleaser : public ISolutionReleaser
{
public:
    void ReleaseSolution(ISolution *solution) override { released.append(solution); }
    QVector<ISolution *> released;
};

} // namespace

class TestUnstructuredSolution : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { TestLog::Start(); }
    void cleanup() { TestLog::Stop(); }

    void firstReadLoadsAndCounts();
    void reloadsAfterAnUnload();
    void failedLoadIsNotRetried();
    void partitionsWithAGrid();
    void failedPartitionFailsTheLoad();
    void noFilesNothingToRead();
    void storageOperations();
    void rangesAreStoredNeverComputed();
    void blendOfTwoLevels();
    void disposeGoesToTheManager();

private:
    QTemporaryDir m_dir;
};

void TestUnstructuredSolution::firstReadLoadsAndCounts()
{
    const QString path = m_dir.filePath(QStringLiteral("four.cgns"));
    WriteZone(path, {0, 1, 2, 3}, {{"Pressure", {1, 2, 3, 4}}});
    CSolutionCGNS solution;
    solution.Init({path}, path, 0, 3);
    solution.SetFieldName(QStringLiteral("Pressure"));
    QCOMPARE(solution.GetFullSize(), qint64(0));
    QCOMPARE(solution.GetPrecision(), 1);
    const qint64 before = ManagerTotal();
    QCOMPARE(solution.GetValue(2), 3.0);
    QCOMPARE(solution.GetFullSize(), qint64(32));
    QCOMPARE(solution.GetMemorySize(), qint64(32));
    QCOMPARE(solution.GetValueCount(), qint64(4));
    QCOMPARE(ManagerTotal() - before, qint64(32));
    QCOMPARE(solution.GetVector(3).z, 4.0);
    QCOMPARE(solution.GetValue(4), 0.0);
    QCOMPARE(solution.GetValue(-1), 0.0);
    // A second read loads nothing more.
    QCOMPARE(solution.GetValue(0), 1.0);
    QCOMPARE(ManagerTotal() - before, qint64(32));
}

void TestUnstructuredSolution::reloadsAfterAnUnload()
{
    const QString path = m_dir.filePath(QStringLiteral("reload.cgns"));
    WriteZone(path, {0, 1, 2}, {{"T", {5, 6, 7}}});
    CSolutionCGNS solution;
    solution.Init({path}, path, 0, 3);
    solution.SetFieldName(QStringLiteral("T"));
    const qint64 before = ManagerTotal();
    QCOMPARE(solution.GetValue(1), 6.0);
    CMemoryManager::Instance()->UnloadUnused();
    QCOMPARE(solution.GetMemorySize(), qint64(0));
    QCOMPARE(ManagerTotal(), before);
    // Less than the whole field is held: the read loads it again, through
    // the memory manager, which counts it.
    QCOMPARE(solution.GetValue(1), 6.0);
    QCOMPARE(solution.GetMemorySize(), qint64(24));
    QCOMPARE(ManagerTotal() - before, qint64(24));
}

void TestUnstructuredSolution::failedLoadIsNotRetried()
{
    const QString path = m_dir.filePath(QStringLiteral("late.cgns"));
    CSolutionCGNS solution;
    solution.Init({path}, path, 0, 3);
    solution.SetFieldName(QStringLiteral("P"));
    QCOMPARE(solution.GetValue(0), 0.0);
    QCOMPARE(solution.GetState(), int(ItemStateFailed));
    QVERIFY(!TestLog::Messages().isEmpty());
    // The file appears later: reads still give 0.0 without trying again.
    WriteZone(path, {0, 1}, {{"P", {9, 8}}});
    TestLog::Messages().clear();
    QCOMPARE(solution.GetValue(0), 0.0);
    QCOMPARE(solution.GetValueWith(1, nullptr), 0.0);
    QVERIFY(TestLog::Messages().isEmpty());
    QCOMPARE(CMemoryManager::Instance()->LoadItem(&solution), int(LoadStatusFailed));
}

// Two partitions: 3 and 2 nodes. Their values follow each other, and a read
// with a grid fills that grid's coordinates from the same files.
void TestUnstructuredSolution::partitionsWithAGrid()
{
    const QString first = m_dir.filePath(QStringLiteral("part1.cgns"));
    const QString second = m_dir.filePath(QStringLiteral("part2.cgns"));
    WriteZone(first, {0.0, 0.5, 1.0}, {{"U", {10, 11, 12}}, {"V", {-1, -2, -3}}});
    WriteZone(second, {2.0, 2.5}, {{"U", {13, 14}}, {"V", {-4, -5}}});
    CSolutionCGNS solution;
    solution.Init({first, second}, first, 0, 4);
    solution.SetFieldName(QStringLiteral("V"));
    CUnstructuredGridArrays grid(first, 0);
    QCOMPARE(solution.GetValueWith(4, &grid), -5.0);
    QCOMPARE(solution.GetValueCount(), qint64(5));
    QCOMPARE(grid.GetPointCount(), qint64(5));
    QCOMPARE(grid.GetDoubleCoordinates(0)[3], 2.0);
    const double *values = solution.GetDoubleData();
    QVERIFY(values);
    QCOMPARE(std::vector<double>(values, values + 5), (std::vector<double>{-1, -2, -3, -4, -5}));

    // Loaded values are not read again, with or without a grid.
    CUnstructuredGridArrays other(first, 0);
    QCOMPARE(solution.LoadWith(&other), 0);
    QCOMPARE(other.GetPointCount(), qint64(0));
}

// The second partition lacks the field: the load fails (status 3) and
// nothing of the first partition is served.
void TestUnstructuredSolution::failedPartitionFailsTheLoad()
{
    const QString first = m_dir.filePath(QStringLiteral("good.cgns"));
    const QString second = m_dir.filePath(QStringLiteral("nofield.cgns"));
    WriteZone(first, {0, 1}, {{"W", {1, 2}}});
    WriteZone(second, {2, 3}, {{"Other", {3, 4}}});
    CSolutionCGNS solution;
    solution.Init({first, second}, first, 0, 3);
    solution.SetFieldName(QStringLiteral("W"));
    QCOMPARE(solution.Load(), int(LoadStatusFailed));
    QCOMPARE(solution.GetMemorySize(), qint64(0));
    QVERIFY(!solution.GetDoubleData());
    QVERIFY2(TestLog::Logged(QStringLiteral("Failed to read the node values of 'W'")), TestLog::All().constData());
}

void TestUnstructuredSolution::noFilesNothingToRead()
{
    CSolutionCGNS solution;
    solution.SetFieldName(QStringLiteral("P"));
    QCOMPARE(solution.Load(), int(CSolutionIO::NothingToRead));
    QCOMPARE(solution.GetValue(0), 0.0);
    QCOMPARE(solution.GetState(), int(ItemStateUsable));
}

void TestUnstructuredSolution::storageOperations()
{
    CSolutionCGNS solution;
    QVERIFY(!solution.GetDoubleData());
    QVERIFY(!solution.GetFloatData());
    QVERIFY(solution.Allocate(3));
    const double three[3] = {0.1, -2.5, 1e300};
    solution.CopyValues(three, 3);
    QCOMPARE(std::vector<double>(solution.GetDoubleData(), solution.GetDoubleData() + 3),
             (std::vector<double>{0.1, -2.5, 1e300}));
    const float *floats = solution.GetFloatData();
    QVERIFY(floats);
    QCOMPARE(floats[0], 0.1f);
    QVERIFY(std::isinf(floats[2]));
    solution.ReleaseConvertedData();

    // Never past the end of the storage.
    const double five[5] = {1, 2, 3, 4, 5};
    solution.CopyValues(five, 5);
    const qint32 ints[4] = {7, -8, 9, 10};
    solution.SetValues(ints, 2);
    QCOMPARE(std::vector<double>(solution.GetDoubleData(), solution.GetDoubleData() + 3),
             (std::vector<double>{7, -8, 3}));
    solution.SetValues(ints, 4);
    QCOMPARE(solution.GetMemorySize(), qint64(24));

    solution.Unload();
    QCOMPARE(solution.GetMemorySize(), qint64(0));
    QVERIFY(!solution.GetDoubleData());
    QVERIFY(!solution.Allocate(-1));
}

void TestUnstructuredSolution::rangesAreStoredNeverComputed()
{
    auto solution = Held({3.0, -1.0});
    QVERIFY(IsUnsetSolutionRange(solution->GetRange(0, true)));
    solution->SetRange(1, QPointF(-1.0, 3.0));
    QCOMPARE(solution->GetRange(1, true), QPointF(-1.0, 3.0));
    QVERIFY(IsUnsetSolutionRange(solution->GetRange(2, false)));
    QVERIFY(IsUnsetSolutionRange(solution->GetRange(5, true)));
}

void TestUnstructuredSolution::blendOfTwoLevels()
{
    // Without a solution manager handing back leaves both levels here.
    std::unique_ptr<CSolutionCGNS> earlier = Held({4.0, 4.0, 4.0});
    std::unique_ptr<CSolutionCGNS> later = Held({8.0, 8.0});
    CInterpUnstructredSolution blend(earlier.get(), later.get(), 0.75);
    QCOMPARE(blend.GetValue(1), 5.0);
    QCOMPARE(blend.GetValueWith(0, nullptr), 5.0);
    const DVector3D v = blend.GetVector(1);
    QCOMPARE(v.x, 5.0);
    QCOMPARE(v.y, 5.0);
    QCOMPARE(v.z, 5.0);
    // As many values as the smaller level, read as doubles.
    QCOMPARE(blend.GetValueCount(), qint64(2));
    QCOMPARE(blend.GetPrecision(), 1);
    QVERIFY(blend.IsReady());
}

// The stored fields go back to the solution manager; a blend deletes
// itself and hands back both levels.
void TestUnstructuredSolution::disposeGoesToTheManager()
{
    CReleaser releaser;
    CSolution::SetSolutionReleaser(&releaser);
    auto first = Held({1.0});
    auto second = Held({2.0});
    auto *blend = new CInterpUnstructredSolution(first.get(), second.get(), 0.5);
    blend->Dispose();
    QCOMPARE(releaser.released, (QVector<ISolution *>{first.get(), second.get()}));
    first->Dispose();
    QCOMPARE(releaser.released.size(), 3);
    CSolution::SetSolutionReleaser(nullptr);
}

QTEST_GUILESS_MAIN(TestUnstructuredSolution)
#include "tst_unstructuredsolution.moc"
