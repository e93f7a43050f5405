// The Dorva and Fenro solver docks against the input file: for each setting
// below, what the dock shows on a simulation is what the next export of
// that simulation writes.

#include "dorva/dorvasimulationfixture.h"
#include "unstructured/unsfixture.h"

#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "modules/fenro/model/fenrosolver.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextStream>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
const qint64 kDockExportViewer = 131;

enum DockExportSetUp_e
{
    DockExportSetUp_New,                 // a new simulation as the module makes it
    DockExportSetUp_StartPoint,          // the table's start point given whole
    DockExportSetUp_PartOfStartPoint,    // x and y of the start point only
    DockExportSetUp_DropUncheckedInDock, // the user unchecks "NS Residual Drop Of"
    DockExportSetUp_DropFlagOff,         // a record whose flag is off, drop not touched
};

// The dock's widgets as one text each: a line edit's text (its placeholder
// in angle brackets when empty), a check box's state, a spin box's text.
QString DockExportShown(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? QStringLiteral("<%1>").arg(edit->placeholderText()) : edit->text();
    if (const auto *box = qobject_cast<const QAbstractButton *>(widget))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(widget))
        return spin->isEnabled() ? spin->text() : QStringLiteral("disabled");
    return QStringLiteral("?");
}

// The lines of text that start with prefix; empty when none does.
QStringList DockExportLines(const QString &text, const QString &prefix)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            lines.append(line);
    }
    return lines;
}

// A simulation of either solver shown in a viewer, with its solver dock
// shown on it.
class CDockExportCase
{
public:
    explicit CDockExportCase(bool dorva)
    {
        if (dorva) {
            auto *simulation = new CTestDorvaSimulation;
            m_record = &simulation->GetSolver();
            m_shown = std::make_unique<UnsFixture::CShown>(simulation, QList<qint64>{kDockExportViewer});
            auto dock = std::make_unique<CDorvaSolverDataDock>();
            dock->show();
            dock->SetSimulation(m_shown->SimulationId());
            m_dock = std::move(dock);
            m_simulation = simulation;
            return;
        }
        auto *simulation = new CFenroSimulation;
        m_record = &simulation->GetSolver();
        m_shown = std::make_unique<UnsFixture::CShown>(simulation, QList<qint64>{kDockExportViewer});
        auto dock = std::make_unique<CFenroSolverDataDock>();
        dock->show();
        dock->SetActiveSimulationId(m_shown->SimulationId());
        m_dock = std::move(dock);
        m_simulation = simulation;
    }
    ~CDockExportCase()
    {
        UnsFixture::WaitForClearButtonFades(m_dock.get());
        m_dock.reset();
        m_shown.reset();
    }
    CDockExportCase(const CDockExportCase &) = delete;
    CDockExportCase &operator=(const CDockExportCase &) = delete;

    CDataPack &Record() const { return *m_record; }
    QWidget *Widget(const QString &name) const { return m_dock->findChild<QWidget *>(name); }
    // Shows the record again, as the dock does for a simulation it takes.
    void Refresh() const { QMetaObject::invokeMethod(m_dock.get(), "SlotRefreshAll", Qt::DirectConnection); }
    QString Export() const
    {
        QString text;
        QTextStream stream(&text);
        const bool written = m_simulation->WriteInputFile(stream);
        stream.flush();
        return written ? text : QString();
    }

private:
    CDataPack *m_record = nullptr;
    CUnstructuredSolverSimulation *m_simulation = nullptr;
    std::unique_ptr<UnsFixture::CShown> m_shown;
    std::unique_ptr<CDockWidget> m_dock;
};
} // namespace

class TestDockExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dockShowsWhatTheFileGets_data();
    void dockShowsWhatTheFileGets();

private:
    std::unique_ptr<UnsFixture::CEnvironment> m_environment;
};

void TestDockExport::init()
{
    m_environment = std::make_unique<UnsFixture::CEnvironment>();
}

void TestDockExport::cleanup()
{
    m_environment.reset();
}

void TestDockExport::dockShowsWhatTheFileGets_data()
{
    QTest::addColumn<bool>("dorva");
    QTest::addColumn<int>("setUp");
    QTest::addColumn<QStringList>("widgets");
    QTest::addColumn<QStringList>("shown");
    // The lines of the export that start with the prefix, in order.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("lines");

    const QStringList acceleration{"m_pExternalAccelerationXE", "m_pExternalAccelerationYE",
                                   "m_pExternalAccelerationZE"};
    const QStringList points{"m_pStartingPointXE", "m_pStartingPointYE", "m_pStartingPointZE",
                             "m_pEndPointXE",      "m_pEndPointYE",      "m_pEndPointZE"};
    const QStringList drop{"m_pNSResDropT", "m_pNSResDropE"};
    const QString none("<Default>");
    // The export has no line for the external acceleration at all.
    QTest::newRow("Dorva external acceleration, new")
        << true << int(DockExportSetUp_New) << acceleration << QStringList{none, none, none}
        << "\t-external.acceleration" << QStringList();
    QTest::newRow("Dorva table points, new")
        << true << int(DockExportSetUp_New) << points << QStringList{none, none, none, none, none, none} << "\t-ray"
        << QStringList{"\t-ray "};
    QTest::newRow("Dorva table start point")
        << true << int(DockExportSetUp_StartPoint) << points << QStringList{"1", "2.5", "-3", none, none, none}
        << "\t-ray" << QStringList{"\t-ray 1 2.5 -3 "};
    QTest::newRow("Dorva table part of a start point")
        << true << int(DockExportSetUp_PartOfStartPoint) << points << QStringList{none, none, none, none, none, none}
        << "\t-ray" << QStringList{"\t-ray "};
    // Dorva writes the drop in the mean-flow and the turbulence systems.
    QTest::newRow("Dorva residual drop, new")
        << true << int(DockExportSetUp_New) << drop << QStringList{"checked", "6.00 [Magnitude]"}
        << "\t-iteration.convergence" << QStringList{"\t-iteration.convergence -6", "\t-iteration.convergence -6"};
    QTest::newRow("Dorva residual drop, unchecked")
        << true << int(DockExportSetUp_DropUncheckedInDock) << drop << QStringList{"unchecked", "disabled"}
        << "\t-iteration.convergence" << QStringList();
    QTest::newRow("Fenro residual drop, new")
        << false << int(DockExportSetUp_New) << drop << QStringList{"checked", "6.00 [Magnitude]"}
        << "\t-iteration.convergence" << QStringList{"\t-iteration.convergence -6"};
    QTest::newRow("Fenro residual drop, flag off in the record")
        << false << int(DockExportSetUp_DropFlagOff) << drop << QStringList{"checked", "6.00 [Magnitude]"}
        << "\t-iteration.convergence" << QStringList{"\t-iteration.convergence -6"};
    QTest::newRow("Fenro residual drop, unchecked")
        << false << int(DockExportSetUp_DropUncheckedInDock) << drop << QStringList{"unchecked", "disabled"}
        << "\t-iteration.convergence" << QStringList();
}

void TestDockExport::dockShowsWhatTheFileGets()
{
    QFETCH(bool, dorva);
    QFETCH(int, setUp);
    QFETCH(QStringList, widgets);
    QFETCH(QStringList, shown);
    QFETCH(QString, prefix);
    QFETCH(QStringList, lines);

    CDockExportCase c(dorva);
    CDataPack &record = c.Record();
    const auto setPoint = [&record](const char *axis, double value) {
        record.SetDouble(QStringLiteral("Table.0.StartingPoint%1").arg(QLatin1String(axis)), value, 0.0);
        record.SetBool(QStringLiteral("Table.0.ExistStartingPoint%1").arg(QLatin1String(axis)), true, false);
    };
    switch (setUp) {
    case DockExportSetUp_StartPoint:
        setPoint("Z", -3.0);
        Q_FALLTHROUGH();
    case DockExportSetUp_PartOfStartPoint:
        setPoint("X", 1.0);
        setPoint("Y", 2.5);
        c.Refresh();
        break;
    case DockExportSetUp_DropUncheckedInDock: {
        auto *box = qobject_cast<QAbstractButton *>(c.Widget(QStringLiteral("m_pNSResDropT")));
        QVERIFY(box && box->isChecked());
        box->click();
        break;
    }
    case DockExportSetUp_DropFlagOff:
        record.SetBool(QStringLiteral("Steps.UseResConverge"), false, true);
        c.Refresh();
        break;
    default:
        break;
    }

    QStringList texts;
    for (const QString &name : qAsConst(widgets)) {
        const QWidget *widget = c.Widget(name);
        QVERIFY2(widget, qPrintable(name));
        texts.append(DockExportShown(widget));
    }
    QCOMPARE(texts, shown);
    const QString exported = c.Export();
    QVERIFY(!exported.isEmpty());
    QCOMPARE(DockExportLines(exported, prefix), lines);
}

QTEST_MAIN(TestDockExport)
#include "tst_dockexport.moc"
