// The advanced-options switches: read from the simulation's own record,
// stored there outside the edit history and saved with it.

#include "kelvofixture.h"

#include "modules/kelvo/model/advancebutton.h"

#include <QtTest>

namespace
{
const qint64 kAdvanceButtonViewer = 81;
} // namespace

class TestAdvanceButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void neverStoredIsOff();
    void switchIsNoUndoStep();
    void togglesAreIndependent();

private:
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
};

void TestAdvanceButton::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kAdvanceButtonViewer});
}

void TestAdvanceButton::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestAdvanceButton::neverStoredIsOff()
{
    for (qint64 toggle = 0; toggle <= 4; ++toggle)
        QVERIFY(!IsAdvanceButtonOn(*m_simulation, toggle));
    // The solver record is not the switch's home.
    m_simulation->GetSolver().SetBool(QStringLiteral("AdvanceButton.2"), true, false);
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, 2));
}

void TestAdvanceButton::switchIsNoUndoStep()
{
    const QByteArray before = m_simulation->Save();
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Turbulence, true);
    QVERIFY(IsAdvanceButtonOn(*m_simulation, 2));
    QVERIFY(m_simulation->Save() != before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);

    // Off removes the key: the bytes are those of a switch never stored.
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Turbulence, false);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, 2));
    QVERIFY(m_simulation->GetBool(QStringLiteral("AdvanceButton.2"), true));
    QCOMPARE(m_simulation->Save(), before);
}

void TestAdvanceButton::togglesAreIndependent()
{
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Zone, true);
    QVERIFY(IsAdvanceButtonOn(*m_simulation, 3));
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, 4));
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, 33));
    // A saved switch comes back with the simulation.
    const QByteArray saved = m_simulation->Save();
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Zone, false);
    QVERIFY(m_simulation->Load(saved, 1.0));
    QVERIFY(IsAdvanceButtonOn(*m_simulation, 3));
}

QTEST_MAIN(TestAdvanceButton)
#include "tst_advancebutton.moc"
