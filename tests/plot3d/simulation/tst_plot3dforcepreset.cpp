// The force preset of a PLOT3D simulation on a grid and Q file: every input
// slot gets a variable that resolves, and the velocity it picks carries the
// wall shear of a Couette-like flow into a surface's force integration on
// three grids, one of them also written left-handed.

#include "plot3dsimulationfixture.h"

#include "solution/derivedsolutions.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
const qint64 kPlot3DForcePresetViewer = 43;
const int kNone = -1;

// Over the wall z = 0 of a unit square, up to z = 1: a plate moving at 10
// and a pressure-driven part, u = 10 z + 10 z (1 - z). The wall shear is
// mu du/dz = 20 mu; the one-sided difference the integration takes over a
// first layer of height h reads (20 - 10 h) mu.
double CouetteU(double z)
{
    return 10.0 * z + 10.0 * z * (1.0 - z);
}
const double kWallGradient = 20.0;
const double kDensity = 1.2;
const double kTemperature = 300.0;

double Sutherland(double t)
{
    return std::sqrt(t) * t * 1.458e-06 / (t + 110.3);
}

// A 3 x 3 x nk block over the unit cube; K counted from the top when
// reversed, which makes it left-handed and puts the wall on K-max.
SP3dBlock ChannelBlock(qint64 nk, bool reversed)
{
    SP3dBlock block;
    block.i = 3, block.j = 3, block.k = nk;
    for (qint64 k = 1; k <= nk; ++k)
        for (qint64 j = 1; j <= 3; ++j)
            for (qint64 i = 1; i <= 3; ++i) {
                const qint64 layer = reversed ? nk - k : k - 1;
                block.xyz[0].push_back(0.5 * double(i - 1));
                block.xyz[1].push_back(0.5 * double(j - 1));
                block.xyz[2].push_back(double(layer) / double(nk - 1));
            }
    return block;
}

// The conserved values of the flow at the block's points, at the given
// temperature for the gas constants.
SSolBlock ChannelQ(const SP3dBlock &grid, double gamma, double gasConstant)
{
    SSolBlock q;
    q.i = grid.i, q.j = grid.j, q.k = grid.k;
    q.arrays.assign(5, std::vector<double>());
    const double pressure = kDensity * gasConstant * kTemperature;
    for (qint64 n = 0; n < grid.Points(); ++n) {
        const double u = CouetteU(grid.xyz[2][size_t(n)]);
        q.arrays[0].push_back(kDensity);
        q.arrays[1].push_back(kDensity * u);
        q.arrays[2].push_back(0.0);
        q.arrays[3].push_back(0.0);
        q.arrays[4].push_back(pressure / (gamma - 1.0) + 0.5 * kDensity * u * u);
    }
    q.conditions[0] = 0.5;
    return q;
}
} // namespace

class TestPlot3DForcePreset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everySlotResolves_data();
    void everySlotResolves();
    void couetteShearThroughThePreset();

private:
    // The blocks' grid and Q files loaded into the simulation.
    void LoadChannel();
    QVector<qint64> PresetIds(int type);

    CBlockTestHost m_host;
    QTemporaryDir m_dir;
    CDerivedFlowVariables m_builder;
    CPlot3DSimulation *m_simulation = nullptr;
    // Layers in K of the blocks; the last one is the finest, reversed.
    const QVector<qint64> m_layers{3, 5, 9, 9};
};

void TestPlot3DForcePreset::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    DerivedVariableBuilder::Install(&m_builder);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
}

void TestPlot3DForcePreset::cleanupTestCase()
{
    CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr);
    DerivedVariableBuilder::Install(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
}

void TestPlot3DForcePreset::init()
{
    m_simulation = new CPlot3DSimulation(1);
    CSimulationManager::Instance()->AddSimulation(m_simulation, kPlot3DForcePresetViewer);
}

void TestPlot3DForcePreset::cleanup()
{
    CSimulationManager::Instance()->RemoveViewer(kPlot3DForcePresetViewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_simulation = nullptr;
}

void TestPlot3DForcePreset::LoadChannel()
{
    QVector<SP3dBlock> grids;
    QVector<SSolBlock> qs;
    QVector<IVector3D> dims;
    for (int b = 0; b < m_layers.size(); ++b) {
        grids.append(ChannelBlock(m_layers[b], b == m_layers.size() - 1));
        qs.append(ChannelQ(grids.last(), m_simulation->GetGamma(), m_simulation->GetGasConstant()));
        dims.append(IVector3D(3, 3, m_layers[b]));
    }
    const QString grid = m_dir.filePath(QStringLiteral("channel.x"));
    const QString q = m_dir.filePath(QStringLiteral("channel.q"));
    QVERIFY(WriteGridFile(grid, grids));
    QVERIFY(WriteSolutionFile(q, 49, qs));
    QVERIFY(m_simulation->LoadData(GridRecord(grid, {0, 1, 2, 3}, dims), SolutionRecord({q}), {}, false, false));
    QCOMPARE(m_simulation->GetItemCount(), m_layers.size());
}

QVector<qint64> TestPlot3DForcePreset::PresetIds(int type)
{
    // Through the hook the analysis items call on any kind of simulation.
    CForceFilterDouble filter(type);
    static_cast<ISimulation *>(m_simulation)->PrepareDataFilter(&filter);
    return filter.inputs;
}

void TestPlot3DForcePreset::everySlotResolves_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("force distribution") << 4;
    QTest::newRow("force integration") << 5;
}

// Pressure, velocity and temperature come from the Q file's derived
// variables at the vertices, the factor from a cell-centre "nf".
void TestPlot3DForcePreset::everySlotResolves()
{
    QFETCH(int, type);
    LoadChannel();
    auto *factor = new IVariable(m_simulation->GetSimulationId(), true);
    factor->SetName(QStringLiteral("nf"));
    factor->SetLocation(2);
    const QVector<qint64> ids = PresetIds(type);
    QCOMPARE(ids.size(), 6);
    const QStringList names{"P[Q]", "U[Q]", "V[Q]", "W[Q]", "T[Q]", "nf"};
    for (int slot = 0; slot < 6; ++slot) {
        const IVariable *variable = CVariableManager::Instance()->GetVariable(ids[slot]);
        QVERIFY2(variable, qPrintable(names[slot]));
        QCOMPARE(variable->GetName(), names[slot]);
        QCOMPARE(variable->GetLocation(), slot == 5 ? 2 : 1);
    }
    CVariableManager::Instance()->RemoveVariable(factor->GetId());
}

// The wall shear from the preset's velocity and temperature approaches
// 20 mu A as the first layer thins, within 10 % on the finest grid; the
// left-handed copy of that grid gives the same force on its K-max wall.
void TestPlot3DForcePreset::couetteShearThroughThePreset()
{
    LoadChannel();
    const QVector<qint64> ids = PresetIds(5);
    QCOMPARE(ids.size(), 6);
    for (int slot = 0; slot < 5; ++slot)
        QVERIFY2(ids[slot] != kNone, QByteArray::number(slot).constData());
    const double tauA = kWallGradient * Sutherland(kTemperature) * 1.0;
    const double pressure = kDensity * m_simulation->GetGasConstant() * kTemperature;

    QVector<SForceRecord> walls;
    for (int b = 0; b < m_layers.size(); ++b) {
        const bool reversed = b == m_layers.size() - 1;
        CTestFaceSelectable wall(CBlock::kFaceMask, m_simulation->GetSimulationId(), kPlot3DForcePresetViewer,
                                 m_simulation->FindBlockIdByFileIndex(b), reversed ? 5 : 4, false);
        const QVector<SForceRecord> records = wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(),
                                                                  ids[0], ids[1], ids[2], ids[3], ids[4], ids[5],
                                                                  -1.0);
        QCOMPARE(records.size(), 1);
        walls.append(records[0]);
    }
    double previous = 1.0;
    for (int b = 0; b < m_layers.size(); ++b) {
        const SForceRecord &wall = walls[b];
        const double error = std::fabs(wall.viscousForce.x - tauA) / tauA;
        const QByteArray text = QByteArray::number(b) + ": " + QByteArray::number(wall.viscousForce.x) + " of "
                                + QByteArray::number(tauA);
        // The first layer's height halves from grid to grid.
        const double h = 1.0 / double(m_layers[b] - 1);
        QVERIFY2(std::fabs(error - 10.0 * h / kWallGradient) < 1e-6, text.constData());
        QVERIFY2(std::fabs(wall.viscousForce.y) < 1e-12 && std::fabs(wall.viscousForce.z) < 1e-12,
                 text.constData());
        QVERIFY2(error <= previous + 1e-12, text.constData());
        previous = error;
        // The fluid presses the wall down, into z < 0.
        QVERIFY2(std::fabs(wall.pressureForce.z + pressure) < 1e-9 * pressure, text.constData());
        QCOMPARE(wall.areaVector, DVector3D(0.0, 0.0, 1.0));
    }
    QVERIFY2(previous < 0.1, QByteArray::number(previous).constData());
}

QTEST_MAIN(TestPlot3DForcePreset)
#include "tst_plot3dforcepreset.moc"
