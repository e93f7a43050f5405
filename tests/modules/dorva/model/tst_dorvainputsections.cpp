// The solver sections of the Dorva input file, byte for byte against texts
// laid out by hand: the default record whole, then section by section for
// the gas models, the free-stream state, the systems, the solve section and
// the Krylov block; the request lines of a scope; numbers under a German
// locale; and the refusals (a stored value naming no option, user text that
// would break a line, no open simulation), which leave the stream untouched.

#include "../../../core/plaindoubles.h"
#include "dorvahelpfixture.h"

#include "core/flowconditions.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/kelvo/model/componentlists.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace
{
// The number itself is arbitrary. What matters is that init gives the same id to the simulation
// and to the solver record, and that noOpenSimulation uses the next one, which no simulation here
// carries.
const qint64 kSectionsSimulationId = 7;
// Stands in any component of a scope that is not narrowed down: (0, 5, kAnyPlace) is block 5 with
// no boundary named, and three of them together match every section.
const qint64 kAnyPlace = CDorvaSolver::kAnyScope;

// A simulation that makes no items; the writer reads only its record.
class CSectionsSimulation : public CPlainSimulation
{
public:
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// Answers one simulation; every other call does nothing.
class CSectionsHost : public CInstalledHost
{
public:
    // The pointer is not owned. The simulation has to outlive the host, which the order in init
    // and cleanup ensures.
    explicit CSectionsHost(ISimulation *simulation) : m_simulation(simulation) {}

    ISimulation *GetSimulation(qint64 simulationId) const override
    {
        // A foreign id gives null instead of the one simulation at hand. noOpenSimulation depends
        // on this to make the writer refuse.
        return m_simulation && m_simulation->GetSimulationId() == simulationId ? m_simulation : nullptr;
    }
    QList<qint64> GetViewersOfSimulation(qint64) const override { return {}; }
    void EmitSimulationNameChanged(qint64) override {}
    ISolverProcess *GetProcess(qint64) const override { return nullptr; }
    QList<ISelectable *> GetSelectables(qint64, qint64, qint64, bool) const override { return {}; }
    QList<ISelectable *> GetSelectablesOfSubItem(qint64, qint64, qint64, qint64) const override { return {}; }
    ISelectable *GetSelectable(qint64, qint64, qint64) const override { return nullptr; }
    void DeleteSelectable(ISelectable *, bool) override {}
    void UpdateSelectable(ISelectable *) override {}
    ISelectable *CreateItemSelectable(qint64, qint64, qint64, qint64) override { return nullptr; }
    void UpdateViewer(qint64, bool, bool) override {}

private:
    ISimulation *m_simulation;
};

// Stores every value as given, whatever the key's default.
void StoreSettings(CDataPack &record, const QVariantMap &settings)
{
    // A map iterates in key order, not in the order the row lists its entries, so a row cannot
    // express that one setting is stored before another. Every setter below gets a default that
    // differs from the value, with two exceptions to mind when adding rows: a vector of three -1
    // and an empty string list equal the default passed with them.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QVariant &value = it.value();
        // DVector3D is no built-in variant type and gets its type id at run time, so it cannot be
        // a case label and is handled before the switch.
        if (value.userType() == qMetaTypeId<DVector3D>()) {
            record.SetDVector3D(it.key(), value.value<DVector3D>(), DVector3D(-1.0, -1.0, -1.0));
            continue;
        }
        // The literal's C++ type picks the setter. A row must write 50.0 for a key read as a
        // double and 50 for one read as an integer; string literals arrive as QString. Int and
        // qint64 values both fall to the default branch and are stored as 64-bit integers.
        switch (int(value.type())) {
        case QMetaType::Bool:
            record.SetBool(it.key(), value.toBool(), !value.toBool());
            break;
        case QMetaType::Double:
            // Adding 1.0 makes a different default for the magnitudes used here, such as 1e6 or
            // 1e-05. It would no longer do so for values so large that 1.0 is lost in rounding.
            record.SetDouble(it.key(), value.toDouble(), value.toDouble() + 1.0);
            break;
        case QMetaType::QString:
            record.SetString(it.key(), value.toString(), value.toString() + QLatin1Char('x'));
            break;
        case QMetaType::QStringList:
            record.SetStringList(it.key(), value.toStringList(), QStringList());
            break;
        default:
            record.SetInt64(it.key(), value.toLongLong(), value.toLongLong() + 1);
            break;
        }
    }
}

// The text after the banner titled title up to the "\n\n" of the next
// banner; a null string when there is no such banner.
QString SectionAfterBanner(const QString &text, const QString &title)
{
    // Matching the whole line with both exclamation marks keeps a title from being found inside
    // other text, so \"Plot\" does not hit a \"-plot\" request line.
    const QString titleLine = QStringLiteral("\n! ") + title + QStringLiteral(" !\n");
    const int titleAt = text.indexOf(titleLine);
    if (titleAt < 0)
        return QString();
    // titleAt + titleLine.size() is the start of the closing percent line; the body begins after
    // that line's own newline.
    const int bodyAt = text.indexOf(QLatin1Char('\n'), titleAt + titleLine.size()) + 1;
    // A section ending in \"-ref.T 288\\n\" is followed by \"\\n\\n!%\", so three newlines stand
    // in a row. The search hits the second of them, and the body keeps the newline that ends its
    // last line. A section that closes with an empty line keeps that line too. The last section
    // has no banner after it and runs to the end of the text.
    const int nextBanner = text.indexOf(QStringLiteral("\n\n!"), bodyAt);
    return text.mid(bodyAt, nextBanner < 0 ? -1 : nextBanner - bodyAt);
}

QStringList BannerTitles(const QString &text)
{
    QStringList titles;
    // The pattern needs an exclamation mark in the first column and a blank after it. The percent
    // lines have no blank there, and the remarks in the Krylov block start with a tab, so neither
    // is taken for a title.
    const QRegularExpression titleLine(QStringLiteral("^! (.*) !$"), QRegularExpression::MultilineOption);
    auto it = titleLine.globalMatch(text);
    while (it.hasNext())
        titles.append(it.next().captured(1));
    return titles;
}

// Blanks and tabs count, also at the end of a line: \"-prefix $PATHPLOT/ \" and \"-ray \" both end
// in a blank that the writer puts out. The percent lines are as long as the title line, for
// example eight characters for \"! Plot !\". The laminar Krylov row and krylovSizes cut their
// expected text out of this constant, so a change in its \"--petsc\" part reaches them as well.
const char *const kDefaultSections =
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n"
    "! Equation Of State !\n"
    "!%%%%%%%%%%%%%%%%%%%!\n"
    "--equation.of.state\n"
    "\t-name IdealAir\n"
    "\t-type eos.ideal.gas\n"
    "\t-ref.p 101325\n"
    "\t-ref.T 288\n"
    "\n\n"
    "!%%%%%%%%%%%!\n"
    "! Molecular !\n"
    "!%%%%%%%%%%%!\n"
    "\n\n"
    "!%%%%%%!\n"
    "! Plot !\n"
    "!%%%%%%!\n"
    "--plot\n"
    "\t-name plot\n"
    "\t-prefix $PATHPLOT/ \n"
    "\t-interval 200\n"
    "\t-overwrite\n"
    "\t-cgns\n"
    "\n\n"
    "!%%%%%%!\n"
    "! Logs !\n"
    "!%%%%%%!\n"
    "--log\n"
    "\t-name convergence\n"
    "\t-prefix $PATHLOG/convergence\n"
    "\t-per iter\n"
    "\t-screen\n"
    "\n\n"
    "!%%%%%%%!\n"
    "! Table !\n"
    "!%%%%%%%!\n"
    "--table\n"
    "\t-name table\n"
    "\t-prefix $PATHTABLE/table\n"
    "\t-interval 200\n"
    "\t-overwrite\n"
    "\t-vertical\n"
    "\t-ray \n"
    "\n\n"
    "!%%%%%%%%%%%!\n"
    "! MF System !\n"
    "!%%%%%%%%%%%!\n"
    "--system\n"
    "\t-name meanflow\n"
    "\t-type ideal.gas.mf.tnt\n"
    "\t-time.step 1 50 cfl.exponential 50\n"
    "\t-cell.gradient green.gauss.node\n"
    "\t-face.gradient diamond\n"
    "\t-limiter mlp.3d\n"
    "\t-mlp.k 5\n"
    "\t-relax 0.6\n"
    "\t-iteration.convergence -6\n"
    "\t-plot plot velocity p mach\n"
    "\t-log convergence cfl residual log.residual\n"
    "\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n"
    "! Turbulence System !\n"
    "!%%%%%%%%%%%%%%%%%%%!\n"
    "--system\n"
    "\t-name trb\n"
    "\t-type turbulent.kw.tnt\n"
    "\t-time.step 1 50 cfl.exponential 50\n"
    "\t-cell.gradient green.gauss.node\n"
    "\t-face.gradient diamond\n"
    "\t-limiter 1st\n"
    "\t-relax 0.6\n"
    "\t-iteration.convergence -6\n"
    "\t-plot plot mt\n"
    "\t-log convergence cfl residual log.residual max(mt)\n"
    "\n"
    "\n\n"
    "!%%%%%%%!\n"
    "! Solve !\n"
    "!%%%%%%%!\n"
    "--solve\n"
    "\t-eos IdealAir\n"
    "\t-line.search iters 1\n"
    "\t-T 288\n"
    "\t-p 101325\n"
    "\t-Mach 0.4\n"
    "\t-alpha 0\n"
    "\t-beta 0\n"
    "\t-trb.intensity 0.001\n"
    "\t-trb.mt 0.01\n"
    "\t-time.march implicit.petsc\n"
    "\t-convection.flux hllc.roe\n"
    "\t-convection.jacobian hllc.roe\n"
    "\t-spatial.order 2\n"
    "\t-iterations 5000\n"
    "\t-save 200\n"
    "\t-time.step 4\n"
    "\t-wall.distance exact\n"
    "\t-save.path $PATHSAVE/\n"
    "\t-log convergence iter exec.time\n"
    "\n"
    "\n\n"
    "!%%%%%%%%!\n"
    "! Krylov !\n"
    "!%%%%%%%%!\n"
    "--petsc\n"
    "\t!ksp_view                       ! activate to view internal krylov solver iterations\n"
    "\t!ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n"
    "\t-ksp_norm_type unpreconditioned ! select type of norm used to determine convergence of krylov solver "
    "<none,preconditioned,unpreconditioned,natural>\n"
    "\t-ksp_max_it 100\t\t\t! maximum number of krylov solver iterations\n"
    "\t-ksp_rtol 2e-2\t\t\t! relative tolerance threshold for convergence (reduction in orders of magnitude)\n"
    "\t-ksp_atol 1e-30\t\t\t! absolute tolerance threshold for convergence (absolute size of residual, use when "
    "residuals approach machine accuracy)\n"
    "\t-ksp_type fgmres\t\t! select krylov solver (https://petsc.org/release/manualpages/KSP/KSPType/)\n"
    "\t! available options: cg groppcg pipecg pipecgrr pipelcg pipeprcg pipecg2 cgne nash stcg gltr richardson "
    "chebyshev gmres tcqmr fcg pipefcg bcgs ibcgs fbcgs pipebcgs fbcgsr bcgsl cgs tfqmr cr pipecr lsqr preonly qcg "
    "bicg fgmres pipefgmres minres symmlq lgmres lcd gcr pipegcr pgmres dgmres tsirm cgls fetidp\n"
    "\t-ksp_gmres_restart 30\t\t! select gmres restart length (increase to improve convergence on account of memory "
    "and cpu time, default: 30)\n"
    "\t-pc_type asm \t\t\t! select preconditioner (https://petsc.org/release/manualpages/PC/PCType/)\n"
    "\t! available options: none jacobi pbjacobi vpbjacobi bjacobi sor lu shell mg eisenstat ilu icc cholesky asm "
    "gasm ksp composite redundant nn mat fieldsplit galerkin exotic cp lsc redistribute svd gamg kaczmarz telescope "
    "patch hmg hypre pfmg syspfmg tfs bddc lmvm deflation\n"
    "\t-sub_pc_type ilu\t\t! select method used to invert the sub-domains created by the additive schwartz "
    "preconditioner\n"
    "\t-sub_pc_factor_levels 1 \t! ILU (1)\n"
    "\t-sub_pc_factor_fill 1\n"
    "\t-sub_ksp_type preonly\t\t! disable krylov solver in computing inverse of asm sub-domains\n"
    "\t!sys_trb_ksp_view                       ! activate to view internal krylov solver iterations\n"
    "\t!sys_trb_ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n"
    "\t-sys_trb_ksp_norm_type unpreconditioned ! select type of norm used to determine convergence of krylov solver "
    "<none,preconditioned,unpreconditioned,natural>\n"
    "\t-sys_trb_ksp_max_it 100                  ! maximum number of krylov solver iterations\n"
    "\t-sys_trb_ksp_rtol 1e-3                  ! relative tolerance threshold for convergence (reduction in orders "
    "of magnitude)\n"
    "\t-sys_trb_ksp_atol 1e-30                 ! absolute tolerance threshold for convergence (absolute size of "
    "residual, use when residuals approach machine accuracy)\n"
    "\t-sys_trb_ksp_type fgmres                ! select krylov solver "
    "(https://petsc.org/release/manualpages/KSP/KSPType/)\n"
    "\t! available options: cg groppcg pipecg pipecgrr pipelcg pipeprcg pipecg2 cgne nash stcg gltr richardson "
    "chebyshev gmres tcqmr fcg pipefcg bcgs ibcgs fbcgs pipebcgs fbcgsr bcgsl cgs tfqmr cr pipecr lsqr preonly qcg "
    "bicg fgmres pipefgmres minres symmlq lgmres lcd gcr pipegcr pgmres dgmres tsirm cgls fetidp\n"
    "\t-sys_trb_ksp_gmres_restart 30           ! select gmres restart length (increase to improve convergence on "
    "account of memory and cpu time, default: 30)\n"
    "\t-sys_trb_pc_type asm                    ! select preconditioner "
    "(https://petsc.org/release/manualpages/PC/PCType/)\n"
    "\t! available options: none jacobi pbjacobi vpbjacobi bjacobi sor lu shell mg eisenstat ilu icc cholesky asm "
    "gasm ksp composite redundant nn mat fieldsplit galerkin exotic cp lsc redistribute svd gamg kaczmarz telescope "
    "patch hmg hypre pfmg syspfmg tfs bddc lmvm deflation\n"
    "\t-sys_trb_sub_pc_type ilu                ! select method used to invert the sub-domains created by the "
    "additive schwartz preconditioner\n"
    "\t-sys_trb_sub_pc_factor_levels 1         ! ILU (2)\n"
    "\t-sys_trb_sub_pc_factor_fill 1\n"
    "\t-sys_trb_sub_ksp_type preonly           ! disable krylov solver in computing inverse of asm sub-domains\n";

// The default solve section's lines after the angles, for rows that change
// only what comes before them.
const char *const kDefaultSolveTail = "\t-trb.intensity 0.001\n"
                                      "\t-trb.mt 0.01\n"
                                      "\t-time.march implicit.petsc\n"
                                      "\t-convection.flux hllc.roe\n"
                                      "\t-convection.jacobian hllc.roe\n"
                                      "\t-spatial.order 2\n"
                                      "\t-iterations 5000\n"
                                      "\t-save 200\n"
                                      "\t-time.step 4\n"
                                      "\t-wall.distance exact\n"
                                      "\t-save.path $PATHSAVE/\n"
                                      "\t-log convergence iter exec.time\n"
                                      "\n";
} // namespace

// Each row of a data slot runs between init and cleanup and so starts from a fresh default record.
// The tests of good input store a few settings, call Write and compare one section, the banner
// titles or single lines. The refusal tests call the writer on a stream that already holds text,
// or on an empty one, and require that nothing was added and that the error names the key.
class TestDorvaInputSections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultRecord();
    void sections_data();
    void sections();
    void bannerOrder_data();
    void bannerOrder();
    void calibratedAirspeed_data();
    void calibratedAirspeed();
    void krylovSizes_data();
    void krylovSizes();
    void scopeLines_data();
    void scopeLines();
    void numbersUnderGermanLocale_data();
    void numbersUnderGermanLocale();
    void noOpenSimulation();
    void valueNamingNoOption_data();
    void valueNamingNoOption();
    void textBreakingALine_data();
    void textBreakingALine();
    void speciesNameBreakingALine();

private:
    // The solver sections of the record with settings stored over its
    // defaults; ok and error as the writer leaves them.
    QString Write(const QVariantMap &settings, bool *ok = nullptr, QString *error = nullptr);

    // Holds the help fixture file and lives as long as the test object, while the three members
    // below are renewed for every row.
    QTemporaryDir m_directory;
    // Destruction runs from the last member to the first, so even without cleanup the host goes
    // before the simulation it points to.
    std::unique_ptr<CSectionsSimulation> m_simulation;
    std::unique_ptr<CSectionsHost> m_host;
    std::unique_ptr<CDorvaSolver> m_solver;
};

void TestDorvaInputSections::initTestCase()
{
    QVERIFY(m_directory.isValid());
    // The parameter lists are process-wide and only grow, so one load before the first row serves
    // all of them.
    QVERIFY(LoadDorvaHelpFixture(m_directory.path()));
}

void TestDorvaInputSections::init()
{
    // The host keeps a bare pointer to the simulation, so the simulation is made first here and
    // dropped last in cleanup. The solver is tied to it by id alone: both get
    // kSectionsSimulationId, and the host answers that id with this simulation.
    m_simulation = std::make_unique<CSectionsSimulation>();
    m_simulation->SetSimulationId(kSectionsSimulationId);
    m_host = std::make_unique<CSectionsHost>(m_simulation.get());
    m_solver = std::make_unique<CDorvaSolver>();
    m_solver->InitDefaults();
    m_solver->SetInt64(QStringLiteral("#SimulationId"), kSectionsSimulationId, -1);
    // The position in this list is the number in the keys: Equillibrium.Active.0 is N2, 1 is O2
    // and 2 is NO. Index 3 is the first one without a species, which valueNamingNoOption uses.
    SetZultComponents({QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("NO")});
}

void TestDorvaInputSections::cleanup()
{
    // cleanup also runs after a failed row, so a comparison that stops numbersUnderGermanLocale
    // early does not leave the German locale behind for later tests.
    QLocale::setDefault(QLocale::c());
    SetZultComponents({});
    // The reverse order of init: whatever refers to the simulation goes before it.
    m_solver.reset();
    m_host.reset();
    m_simulation.reset();
}

QString TestDorvaInputSections::Write(const QVariantMap &settings, bool *ok, QString *error)
{
    // The settings stay in m_solver after the call. A second Write in the same test would build on
    // them, since only init brings back the defaults.
    StoreSettings(*m_solver, settings);
    QString text;
    QTextStream stream(&text);
    const bool written = m_solver->WriteInputSections(stream, error);
    stream.flush();
    // Without ok a refusal shows up only as a text that lacks the expected part, so the callers
    // here pass it and check it.
    if (ok)
        *ok = written;
    return text;
}

void TestDorvaInputSections::defaultRecord()
{
    bool ok = false;
    const QString text = Write({}, &ok);
    QVERIFY(ok);
    QCOMPARE(text, QString::fromUtf8(kDefaultSections));
}

void TestDorvaInputSections::sections_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");

    // Regime 1 is laminar, 0 inviscid, and an unset regime gives the turbulent default. The
    // mean-flow section differs from the default one in its -type line alone.
    const QVariantMap laminar{{"Physical.FlowRegime", 1}};
    QTest::newRow("laminar mean flow") << laminar << "MF System"
                                       << "--system\n\t-name meanflow\n\t-type ideal.gas.mf.viscous\n"
                                          "\t-time.step 1 50 cfl.exponential 50\n\t-cell.gradient green.gauss.node\n"
                                          "\t-face.gradient diamond\n\t-limiter mlp.3d\n\t-mlp.k 5\n\t-relax 0.6\n"
                                          "\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
                                          "\t-log convergence cfl residual log.residual\n\n";
    // Without turbulence both -trb lines disappear, and the reference velocity is written once.
    // The turbulent row \"components entry, references\" has it a second time as
    // -reference.velocity.trb.
    QTest::newRow("laminar solve, reference velocity")
        << QVariantMap{{"Physical.FlowRegime", 1}, {"Ref.Velocity", 120.0}} << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-reference.velocity 120\n\t-time.march implicit.petsc\n\t-convection.flux hllc.roe\n"
           "\t-convection.jacobian hllc.roe\n\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n"
           "\t-time.step 4\n\t-wall.distance exact\n\t-save.path $PATHSAVE/\n"
           "\t-log convergence iter exec.time\n\n";
    // The default block is taken from \"--petsc\" on, and section() with field 0 keeps what stands
    // before the first sys_trb line. A laminar run therefore has the first half of the block and
    // none of the options for the turbulence system.
    QTest::newRow("laminar krylov")
        << laminar << "Krylov"
        << QString::fromUtf8(kDefaultSections)
               .mid(QString::fromUtf8(kDefaultSections).indexOf(QStringLiteral("--petsc")))
               .section(QStringLiteral("\t!sys_trb_ksp_view"), 0, 0);

    // The species come out in index order, N2 before O2. The two blanks after -composition belong
    // to the mass form; the molar form has the word \"molar\" there. The reaction database and the
    // time split are set although gas 1 writes neither: the expected text has no -react.db and no
    // -coupling line, so stored values of another gas model must not leak into the file.
    QTest::newRow("equilibrium gas: gas model, species by mass")
        << QVariantMap{{"Physical.EOS", 1},
                       {"Equillibrium.Active.1.data", true},
                       {"Equillibrium.Active.0.data", true},
                       {"Equillibrium.ComponentFraction.0.data", 0.79},
                       {"Equillibrium.ComponentFraction.1.data", 0.21},
                       {"Equillibrium.ThermodynamicsModel", 1},
                       {"Equillibrium.TransportModel", 1},
                       {"Equillibrium.CanteraDatabase", "air.cti"},
                       {"Equillibrium.SchmidtValue", 0.7},
                       {"Equillibrium.TurbSchmidtValue", 0.9},
                       {"Equillibrium.TransportDatabase", "trns.dat"},
                       {"Equillibrium.ThermoDatabase", "thrm.dat"},
                       {"Equillibrium.ReactionDatabase", "never written for eos 1"},
                       {"Kinetics.TimeSplit", true}}
        << "Multi Component Gas"
        << "--multi.component.gas\n\t-name mcg\n\t-composition  N2=0.79, O2=0.21 composition.end\n"
           "\t-thrm cantera\n\t-trns cantera\n\t-cantera.db air.cti\n\t-Sc 0.7\n\t-Sc.trb 0.9\n"
           "\t-trns.db trns.dat\n\t-thrm.db thrm.dat\n";
    // An unset database name leaves its line out altogether instead of writing a keyword without a
    // value. The unset models give nasa and wilke.
    QTest::newRow("equilibrium gas: molar, no databases")
        << QVariantMap{{"Physical.EOS", 1},
                       {"Equillibrium.Molar", true},
                       {"Equillibrium.Active.1.data", true},
                       {"Equillibrium.ComponentFraction.1.data", 1.0}}
        << "Multi Component Gas"
        << "--multi.component.gas\n\t-name mcg\n\t-composition molar O2=1 composition.end\n"
           "\t-thrm nasa\n\t-trns wilke\n";
    QTest::newRow("equilibrium gas: no species") << QVariantMap{{"Physical.EOS", 1}} << "Multi Component Gas"
                                                 << "--multi.component.gas\n\t-name mcg\n composition.end\n"
                                                    "\t-thrm nasa\n\t-trns wilke\n";
    // The path, the ranges and the point counts are used when a table is created. The counts are
    // stored as doubles and still come out as 50 and 40, because six significant digits print
    // whole numbers without a decimal part.
    QTest::newRow("equilibrium gas: created table")
        << QVariantMap{{"Physical.EOS", 1},
                       {"Equillibrium.CreateTable", true},
                       {"Equillibrium.TablePath", "tables/air.tab"},
                       {"Equillibrium.DistributionType", 2},
                       {"Equillibrium.NumberOfPointsPressure", 50.0},
                       {"Equillibrium.MinPressure", 100.0},
                       {"Equillibrium.MaxPressure", 1e6},
                       {"Equillibrium.NumberOfPointsTemperture", 40.0},
                       {"Equillibrium.MinTemperture", 200.0},
                       {"Equillibrium.MaxTemperture", 6000.0}}
        << "Tabulate"
        << "--tabulate\n\t-name table\n\t-type create\n\t-key tables/air.tab\n\t-distribution log\n"
           "\t-pT.chemistry\n\t< -name p -n 50 -min 100 -max 1e+06 > \n\t< -name T -n 40 -min 200 -max 6000 > \n";
    // With CreateTable unset the section changes its type to read.dorva and has no ranges. The
    // -key line is missing as well, since no path is set.
    QTest::newRow("equilibrium gas: table read") << QVariantMap{{"Physical.EOS", 1}} << "Tabulate"
                                                 << "--tabulate\n\t-name table\n\t-type read.dorva\n"
                                                    "\t-distribution tahn\n";
    QTest::newRow("equilibrium gas: state section")
        << QVariantMap{{"Physical.EOS", 1}} << "Equation Of State"
        << "--equation.of.state\n\t-name EquilibriumGas\n\t-type eos.table\n\t-ref.p 101325\n\t-ref.T 288\n";
    // Flux and jacobian keep their default index, yet the words are ausm and steger instead of
    // hllc.roe: the same number is looked up in another keyword list once the gas is not ideal.
    QTest::newRow("equilibrium gas: solve head")
        << QVariantMap{{"Physical.EOS", 1}, {"Physical.FlowRegime", 0}} << "Solve"
        << "--solve\n\t-eos EquilibriumGas\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n"
           "\t-alpha 0\n\t-beta 0\n\t-time.march implicit.petsc\n\t-convection.flux ausm\n"
           "\t-convection.jacobian steger\n\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n\t-time.step 4\n"
           "\t-wall.distance exact\n\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // The type word joins the gas and the regime, here eqb and inviscid. Spatial order 0 is set as
    // well, which takes the limiter lines out of the section.
    QTest::newRow("equilibrium gas: mean-flow type")
        << QVariantMap{{"Physical.EOS", 1}, {"Physical.FlowRegime", 0}, {"Numerical.SpatialOrder", 0}}
        << "MF System"
        << "--system\n\t-name meanflow\n\t-type eqb.inviscid\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-relax 0.6\n"
           "\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
           "\t-log convergence cfl residual log.residual\n\n";

    // Shared by the gas-model row and the state row below. It switches on everything that gas 2
    // can add: kinetics, equilibrium constants, the reaction database and the time split. Species
    // 2 is NO, and its share of 1e-05 checks the exponent form inside the composition.
    const QVariantMap nonequilibrium{{"Physical.EOS", 2},
                                     {"Equillibrium.Active.2.data", true},
                                     {"Equillibrium.ComponentFraction.2.data", 1e-05},
                                     {"Equillibrium.KineticsModel", 1},
                                     {"Equillibrium.ReverseReactions", 1},
                                     {"Equillibrium.ReactionDatabase", "react.dat"},
                                     {"Equillibrium.ThermoDatabase", "thrm.dat"},
                                     {"Kinetics.TimeSplit", true}};
    QTest::newRow("nonequilibrium gas: gas model")
        << nonequilibrium << "Multi Component Gas"
        << "--multi.component.gas\n\t-name mcg\n\t-composition  NO=1e-05 composition.end\n\t-thrm nasa\n"
           "\t-trns wilke\n\t-kinetics cantera\n\t-eqconst gibbs\n\t-thrm.db thrm.dat\n\t-react.db react.dat\n"
           "\t-coupling time.split\n";
    // The counterpart with kinetics model and time split left alone: \"laminar\" is the word for
    // the unset kinetics model, 0 for the reverse reactions gives arrhenius instead of gibbs, and
    // the -coupling line is absent.
    QTest::newRow("nonequilibrium gas: arrhenius, no split")
        << QVariantMap{{"Physical.EOS", 2}, {"Equillibrium.ReverseReactions", 0}} << "Multi Component Gas"
        << "--multi.component.gas\n\t-name mcg\n composition.end\n\t-thrm nasa\n\t-trns wilke\n"
           "\t-kinetics laminar\n\t-eqconst arrhenius\n";
    QTest::newRow("nonequilibrium gas: state section")
        << nonequilibrium << "Equation Of State"
        << "--equation.of.state\n\t-name NonequilibriumGas\n\t-type eos.mcg\n\t-ref.p 101325\n\t-ref.T 288\n";
    // Turbulence model 2 shows up in the type of the mean-flow system as well. Models 0, 1 and 2
    // end in tnt, sst and sst.sas.
    QTest::newRow("nonequilibrium gas: mean-flow type")
        << QVariantMap{{"Physical.EOS", 2}, {"Turb.Model", 2}, {"Numerical.SpatialOrder", 0}} << "MF System"
        << "--system\n\t-name meanflow\n\t-type mcg.sst.sas\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-relax 0.6\n"
           "\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
           "\t-log convergence cfl residual log.residual\n\n";

    // The temperature of 300 and the pressure of 5 are decoys: with the standard atmosphere in use
    // they must not reach the file. At 11000 m without offset the temperature is 288.15 - 0.0065 *
    // 11000 = 216.65.
    const QVariantMap isa{{"Flow.UseISA", true},       {"Flow.ISA", 0},        {"Flow.Height", 11000.0},
                          {"Flow.Temperature", 300.0}, {"Flow.Pressure", 5.0}, {"Flow.R", 287.05}};
    // The pressure is computed rather than laid out by hand, and printed with the six significant
    // digits the writer uses. The temperature in the row below is a literal and so checks the
    // atmosphere on its own.
    const QString isaPressure = QString::number(StandardAtmospherePressure(0, 11000.0), 'g', 6);
    QTest::newRow("standard atmosphere at 11000 m, R set")
        << isa << "Equation Of State"
        << "--equation.of.state\n\t-name IdealAir\n\t-type eos.ideal.gas\n\t-R 287.05\n\t-ref.p " + isaPressure +
               "\n\t-ref.T 216.65\n";
    // -gamma and -ref.length, like -R in the row above, appear once their keys are set; the
    // default section has none of them. They stand between the type and the reference state, and
    // that place is part of the comparison.
    QTest::newRow("gamma and reference length set")
        << QVariantMap{{"Flow.Gamma", 1.3}, {"Ref.Length", 2.5}} << "Equation Of State"
        << "--equation.of.state\n\t-name IdealAir\n\t-type eos.ideal.gas\n\t-gamma 1.3\n\t-ref.length 2.5\n"
           "\t-ref.p 101325\n\t-ref.T 288\n";
    // Entry 1 replaces the Mach line with the speed and keeps both angles. The rest is the default
    // section, so the constant that starts after the angles is appended.
    QTest::newRow("velocity entry")
        << QVariantMap{{"Flow.Entry", 1}, {"Flow.Velocity", 85.5}, {"Flow.Alpha", 2.5}, {"Flow.Beta", -1.0}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n"
           "\t-velocity.magnitude 85.5\n\t-alpha 2.5\n\t-beta -1\n" +
               QString::fromUtf8(kDefaultSolveTail);
    // Entry 3 gives the direction through u, v and w, so the angles are left out. The intensity is
    // stored in thousandths: 5 is written as 0.005, just as the default comes out as 0.001.
    // Ref.Length is called -reference.longitudinal in this section and -ref.length in the state
    // section.
    QTest::newRow("components entry, references")
        << QVariantMap{{"Flow.Entry", 3},
                       {"Flow.U", 10.0},
                       {"Flow.V", -2.0},
                       {"Flow.W", 0.5},
                       {"Turb.Intensity", 5},
                       {"Turb.ViscosityRatio", 0.2},
                       {"Ref.Velocity", 50.0},
                       {"Ref.Length", 1.5},
                       {"Ref.Area", 3.25}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-u 10\n\t-v -2\n"
           "\t-w 0.5\n\t-trb.intensity 0.005\n\t-trb.mt 0.2\n\t-reference.velocity 50\n"
           "\t-reference.velocity.trb 50\n\t-reference.longitudinal 1.5\n\t-reference.area 3.25\n"
           "\t-time.march implicit.petsc\n\t-convection.flux hllc.roe\n\t-convection.jacobian hllc.roe\n"
           "\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n\t-time.step 4\n\t-wall.distance exact\n"
           "\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";

    // An entry outside the known ones is not refused, unlike the keyword lists in
    // valueNamingNoOption. The speed and angle lines are simply missing, and the section is
    // written.
    QTest::newRow("unknown entry: no speed, no angles")
        << QVariantMap{{"Flow.Entry", 4}, {"Physical.FlowRegime", 0}} << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n"
           "\t-time.march implicit.petsc\n\t-convection.flux hllc.roe\n\t-convection.jacobian hllc.roe\n"
           "\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n\t-time.step 4\n\t-wall.distance exact\n"
           "\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // Method 1 changes the time-march word to implicit.pgs and adds -sweeps after -save. A save
    // directory of its own replaces $PATHSAVE/ and is written as stored, with its final slash.
    QTest::newRow("method 1: sweeps, no krylov")
        << QVariantMap{{"Numerical.Method", 1}, {"Numerical.Sweeps", 12}, {"Steps.SaveDirectory", "/runs/save/"}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-trb.intensity 0.001\n\t-trb.mt 0.01\n\t-time.march implicit.pgs\n"
           "\t-convection.flux hllc.roe\n\t-convection.jacobian hllc.roe\n\t-spatial.order 2\n"
           "\t-iterations 5000\n\t-save 200\n\t-sweeps 12\n\t-time.step 4\n\t-wall.distance exact\n"
           "\t-save.path /runs/save/\n\t-log convergence iter exec.time\n\n";
    // The multi-stage word goes into the middle of the time-march keyword, implicit.rk5.R.petsc.
    // Time marching 1 adds -dual.time with count and step and keeps -iterations, which time
    // marching 2 drops. The three list settings each sit at the last entry of their list, the
    // highest index that is still accepted.
    QTest::newRow("implicit multi-stage, dual time")
        << QVariantMap{{"Numerical.ImplicitMultiStage", 2},
                       {"Numerical.TimeMarching", 1},
                       {"Steps.StepCount", 300},
                       {"Steps.TimeStep", 0.002},
                       {"CFL.Preset", 0},
                       {"Numerical.ConvectionFlux", 2},
                       {"Numerical.ConvectionJacobian", 3},
                       {"Numerical.WallDistanceEstimation", 2}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-trb.intensity 0.001\n\t-trb.mt 0.01\n\t-time.march implicit.rk5.R.petsc\n"
           "\t-convection.flux aufsr+\n\t-convection.jacobian matrix.free\n\t-spatial.order 2\n"
           "\t-iterations 5000\n\t-dual.time 300 0.002\n\t-save 200\n\t-time.step 6\n"
           "\t-wall.distance exact.hiorder\n\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // -1 is a legal value here and means that no -time.march line is written. The rest of the
    // section stays as it is by default.
    QTest::newRow("explicit -1, steady: no time march")
        << QVariantMap{{"Numerical.Method", 2}, {"Numerical.ExplicitMultiStage", -1}} << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-trb.intensity 0.001\n\t-trb.mt 0.01\n\t-convection.flux hllc.roe\n"
           "\t-convection.jacobian hllc.roe\n\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n"
           "\t-time.step 4\n\t-wall.distance exact\n\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // Time marching 2 replaces -iterations with two lines, and the count of 40 stands in both; the
    // second ends in a blank. With CFL preset 3 the -time.step value is the stored reduction, 8,
    // while preset 0 gave 6 and the default 4.
    QTest::newRow("explicit rk3, time marching 2: both time-march lines")
        << QVariantMap{{"Numerical.Method", 2},
                       {"Numerical.ExplicitMultiStage", 1},
                       {"Numerical.TimeMarching", 2},
                       {"Steps.StepCount", 40},
                       {"Steps.TimeStep", 1e-05},
                       {"CFL.Preset", 3},
                       {"CFL.TimeStepReduction", 8}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-trb.intensity 0.001\n\t-trb.mt 0.01\n\t-time.march explicit.rk3\n"
           "\t-convection.flux hllc.roe\n\t-convection.jacobian hllc.roe\n\t-spatial.order 2\n"
           "\t-time.accurate.explicit 40 1e-05\n\t-time.march 40 \n\t-save 200\n\t-time.step 8\n"
           "\t-wall.distance exact\n\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // Takes the vector branch of StoreSettings. Each component is printed like any other number,
    // so 1e6 becomes 1e+06 and 2.5 stays as it is. The lines are absent from the default section.
    QTest::newRow("moment length and point")
        << QVariantMap{{"Physical.FlowRegime", 0},
                       {"Ref.MomentLength", QVariant::fromValue(DVector3D(1.0, 2.5, 1e6))},
                       {"Ref.MomentPoint", QVariant::fromValue(DVector3D(0.0, -0.25, 3.0))}}
        << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-reference.len 1 2.5 1e+06\n\t-reference.point 0 -0.25 3\n"
           "\t-time.march implicit.petsc\n\t-convection.flux hllc.roe\n\t-convection.jacobian hllc.roe\n"
           "\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n\t-time.step 4\n\t-wall.distance exact\n"
           "\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";

    // The preset sets the last number of the -time.step line, the final CFL: 20 here, 50 by
    // default. Start value, step count and growth word stay at 1, 50 and cfl.exponential.
    QTest::newRow("preset 0") << QVariantMap{{"CFL.Preset", 0}, {"Physical.FlowRegime", 0}} << "MF System"
                              << "--system\n\t-name meanflow\n\t-type ideal.gas.mf.inviscid\n"
                                 "\t-time.step 1 50 cfl.exponential 20\n\t-cell.gradient green.gauss.node\n"
                                 "\t-face.gradient diamond\n\t-limiter mlp.3d\n\t-mlp.k 5\n\t-relax 0.6\n"
                                 "\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
                                 "\t-log convergence cfl residual log.residual\n\n";
    QTest::newRow("preset 2, mean flow")
        << QVariantMap{{"CFL.Preset", 2}, {"Turb.Model", 1}} << "MF System"
        << "--system\n\t-name meanflow\n\t-type ideal.gas.mf.sst\n\t-time.step 1 50 cfl.exponential 100\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter mlp.3d\n\t-mlp.k 5\n"
           "\t-relax 0.6\n\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
           "\t-log convergence cfl residual log.residual\n\n";
    // Preset 2 is where the two systems part: 500 for the turbulence against 100 for the mean flow
    // in the row above.
    QTest::newRow("preset 2, turbulence")
        << QVariantMap{{"CFL.Preset", 2}, {"Turb.Model", 1}} << "Turbulence System"
        << "--system\n\t-name trb\n\t-type turbulent.kw.sst\n\t-time.step 1 50 cfl.exponential 500\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter 1st\n\t-relax 0.6\n"
           "\t-iteration.convergence -6\n\t-plot plot mt\n"
           "\t-log convergence cfl residual log.residual max(mt)\n\n";
    // Under preset 3 each system reads its own four CFL values, so the two sets differ in every
    // one of them and a mix-up would show. Growth method 0 is linear and 2 tangential. A
    // ResConverge of 999999 leaves out the -iteration.convergence line in both systems. The
    // gradients and the relaxation are shared by both.
    const QVariantMap custom{{"CFL.Preset", 3},
                             {"CFL.MFInitialCFL", 0.5},
                             {"CFL.MFGrowthSteps", 120},
                             {"CFL.MFGrowthMethod", 0},
                             {"CFL.MFFinalCFL", 75.0},
                             {"CFL.TurbInitialCFL", 2.0},
                             {"CFL.TurbGrowthSteps", 30},
                             {"CFL.TurbGrowthMethod", 2},
                             {"CFL.TurbFinalCFL", 250.0},
                             {"Numerical.CellGradientEstimation", 4},
                             {"Numerical.FaceGradientEstimation", 1},
                             {"Numerical.Relaxation", 0.75},
                             {"Steps.ResConverge", 999999.0}};
    QTest::newRow("preset 3, mean flow, no convergence line")
        << custom << "MF System"
        << "--system\n\t-name meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 0.5 120 cfl.linear 75\n"
           "\t-cell.gradient lease.square.5\n\t-face.gradient thin.layer\n\t-limiter mlp.3d\n\t-mlp.k 5\n"
           "\t-relax 0.75\n\t-plot plot velocity p mach\n\t-log convergence cfl residual log.residual\n\n";
    QTest::newRow("preset 3, turbulence, no convergence line")
        << custom << "Turbulence System"
        << "--system\n\t-name trb\n\t-type turbulent.kw.tnt\n\t-time.step 2 30 cfl.tangential 250\n"
           "\t-cell.gradient lease.square.5\n\t-face.gradient thin.layer\n\t-limiter 1st\n\t-relax 0.75\n"
           "\t-plot plot mt\n\t-log convergence cfl residual log.residual max(mt)\n\n";
    // Spatial order 0 wins over a turbulence order of 1: the section has no limiter line, not even
    // the \"1st\" of the default.
    QTest::newRow("spatial order 0: no limiter lines, turbulence")
        << QVariantMap{{"Numerical.SpatialOrder", 0}, {"Turb.Order", 1}} << "Turbulence System"
        << "--system\n\t-name trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-relax 0.6\n"
           "\t-iteration.convergence -6\n\t-plot plot mt\n"
           "\t-log convergence cfl residual log.residual max(mt)\n\n";
    // The stored order counts from zero, so 0 is written as 1 and the default record writes 2.
    QTest::newRow("spatial order 0: solve order 1")
        << QVariantMap{{"Numerical.SpatialOrder", 0}, {"Physical.FlowRegime", 0}} << "Solve"
        << "--solve\n\t-eos IdealAir\n\t-line.search iters 1\n\t-T 288\n\t-p 101325\n\t-Mach 0.4\n\t-alpha 0\n"
           "\t-beta 0\n\t-time.march implicit.petsc\n\t-convection.flux hllc.roe\n"
           "\t-convection.jacobian hllc.roe\n\t-spatial.order 1\n\t-iterations 5000\n\t-save 200\n"
           "\t-time.step 4\n\t-wall.distance exact\n\t-save.path $PATHSAVE/\n\t-log convergence iter exec.time\n\n";
    // Turbulence order 1 gives the section the mean flow's limiter in place of \"1st\". With the
    // parameter unset the turbulence writes 0.5, whereas the mean flow writes 5 for the same unset
    // key.
    QTest::newRow("unset limiter parameter, turbulence order 1")
        << QVariantMap{{"Turb.Order", 1}} << "Turbulence System"
        << "--system\n\t-name trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter mlp.3d\n\t-mlp.k 0.5\n"
           "\t-relax 0.6\n\t-iteration.convergence -6\n\t-plot plot mt\n"
           "\t-log convergence cfl residual log.residual max(mt)\n\n";
    // The name of the parameter line follows the limiter: -venka.k here, -mlp.k for the default
    // one. A parameter that is set replaces the built-in number.
    QTest::newRow("venkatakrishnan limiter with parameter, mean flow")
        << QVariantMap{{"Numerical.Limiter", 3}, {"Numerical.LimiterParameter", 3}, {"Physical.FlowRegime", 0}}
        << "MF System"
        << "--system\n\t-name meanflow\n\t-type ideal.gas.mf.inviscid\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter venka.2d\n\t-venka.k 3\n"
           "\t-relax 0.6\n\t-iteration.convergence -6\n\t-plot plot velocity p mach\n"
           "\t-log convergence cfl residual log.residual\n\n";
    // A stored parameter of 3 is written as 3 for the turbulence too. The difference between 0.5
    // and 5 exists only while the key is unset.
    QTest::newRow("venkatakrishnan limiter with parameter, turbulence order 1")
        << QVariantMap{{"Numerical.Limiter", 1}, {"Numerical.LimiterParameter", 3}, {"Turb.Order", 1}}
        << "Turbulence System"
        << "--system\n\t-name trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 50\n"
           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter venka.3d\n\t-venka.k 3\n"
           "\t-relax 0.6\n\t-iteration.convergence -6\n\t-plot plot mt\n"
           "\t-log convergence cfl residual log.residual max(mt)\n\n";

    // Entry 1 has nothing but a name, so its other lines show what an unset key gives: 200,
    // -overwrite and -cgns. A single empty line parts the entries, and since no exclamation mark
    // follows it, SectionAfterBanner does not stop there.
    QTest::newRow("outputs: names, stamps and types")
        << QVariantMap{{"Output.0.Name", "flow"},
                       {"Output.0.WriteInterval", 50},
                       {"Output.0.PositionStamp", 0},
                       {"Output.0.Type", 1},
                       {"Output.1.Name", "second"}}
        << "Plot"
        << "--plot\n\t-name flow\n\t-prefix $PATHPLOT/ \n\t-interval 50\n\t-sequential\n\t-fvuns\n"
           "\n"
           "--plot\n\t-name second\n\t-prefix $PATHPLOT/ \n\t-interval 200\n\t-overwrite\n\t-cgns\n";
    // The entry numbers have a gap: 0 and 3 exist, 1 and 2 do not, and both entries are written
    // one after the other without empty blocks between. The interval is a choice here, not a
    // count: 1 is step and 2 is pos. Entry 3 never set WriteToScreen and has no -screen line.
    QTest::newRow("logs: two entries, no screen")
        << QVariantMap{{"Log.0.WriteToScreen", false}, {"Log.0.WriteInterval", 2}, {"Log.3.Name", "forces"},
                       {"Log.3.WriteInterval", 1}}
        << "Logs"
        << "--log\n\t-name convergence\n\t-prefix $PATHLOG/convergence\n\t-per pos\n"
           "\n"
           "--log\n\t-name forces\n\t-prefix $PATHLOG/forces\n\t-per step\n";
    // A coordinate marked as existing but never given a value is written as 0: the first ray ends
    // at 2 0 0. In the default record no point is marked, and -ray stands alone. Type 1 writes the
    // end point and the boundary name but no starting point. Type 2 writes only the name, and an
    // empty name leaves two blanks at the end of the line.
    QTest::newRow("tables: ray with points, plane, bc with an empty name")
        << QVariantMap{{"Table.0.ExistStartingPointX", true},
                       {"Table.0.ExistStartingPointY", true},
                       {"Table.0.ExistStartingPointZ", true},
                       {"Table.0.StartingPointX", 0.5},
                       {"Table.0.StartingPointY", -1.0},
                       {"Table.0.StartingPointZ", 1e6},
                       {"Table.0.ExistEndPointX", true},
                       {"Table.0.ExistEndPointY", true},
                       {"Table.0.ExistEndPointZ", true},
                       {"Table.0.EndPointX", 2.0},
                       {"Table.0.Shape", 1},
                       {"Table.1.Name", "cut"},
                       {"Table.1.Type", 1},
                       {"Table.1.PositionStamp", 0},
                       {"Table.1.BCName", "wing"},
                       {"Table.1.ExistEndPointX", true},
                       {"Table.1.ExistEndPointY", true},
                       {"Table.1.ExistEndPointZ", true},
                       {"Table.1.EndPointZ", 4.0},
                       {"Table.2.Name", "walls"},
                       {"Table.2.Type", 2},
                       {"Table.2.WriteInterval", 10}}
        << "Table"
        << "--table\n\t-name table\n\t-prefix $PATHTABLE/table\n\t-interval 200\n\t-overwrite\n\t-horizontal\n"
           "\t-ray 0.5 -1 1e+06 2 0 0 \n"
           "\n"
           "--table\n\t-name cut\n\t-prefix $PATHTABLE/cut\n\t-interval 200\n\t-sequential\n\t-vertical\n"
           "\t-plane.bc 0 0 4 wing \n"
           "\n"
           "--table\n\t-name walls\n\t-prefix $PATHTABLE/walls\n\t-interval 10\n\t-overwrite\n\t-vertical\n"
           "\t-bc  \n";
}

void TestDorvaInputSections::sections()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, title);
    QFETCH(QString, expected);

    bool ok = false;
    // The whole text is written, but a row answers for one section, so a fault elsewhere does not
    // fail it. If the banner is missing, the null string cannot equal the non-empty text a row
    // expects.
    const QString text = Write(settings, &ok);
    QVERIFY(ok);
    QCOMPARE(SectionAfterBanner(text, title), expected);
}

void TestDorvaInputSections::bannerOrder_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("titles");

    // The mean-flow system follows the three output sections in all rows, so it is kept in this
    // shared middle part. The gas model decides what stands before it, the regime and the method
    // what comes after.
    const QStringList outputs{"Plot", "Logs", "Table", "MF System"};
    QTest::newRow("default") << QVariantMap()
                             << QStringList{"Equation Of State", "Molecular"} + outputs +
                                    QStringList{"Turbulence System", "Solve", "Krylov"};
    // Regime 1 drops the turbulence banner and method 1 the Krylov banner, so the solve section is
    // the last one.
    QTest::newRow("laminar, method 1")
        << QVariantMap{{"Physical.FlowRegime", 1}, {"Numerical.Method", 1}}
        << QStringList{"Equation Of State", "Molecular"} + outputs + QStringList{"Solve"};
    // Tabulate belongs to gas 1; the row for gas 2 has the multi-component banner without it.
    // Method 2 drops the Krylov block just as method 1 does.
    QTest::newRow("equilibrium, inviscid, method 2")
        << QVariantMap{{"Physical.EOS", 1}, {"Physical.FlowRegime", 0}, {"Numerical.Method", 2}}
        << QStringList{"Equation Of State", "Molecular", "Multi Component Gas", "Tabulate"} + outputs +
               QStringList{"Solve"};
    QTest::newRow("nonequilibrium")
        << QVariantMap{{"Physical.EOS", 2}}
        << QStringList{"Equation Of State", "Molecular", "Multi Component Gas"} + outputs +
               QStringList{"Turbulence System", "Solve", "Krylov"};
}

void TestDorvaInputSections::bannerOrder()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, titles);
    bool ok = false;
    const QString text = Write(settings, &ok);
    QVERIFY(ok);
    // Comparing the complete list catches a missing, a surplus and a misplaced section alike. The
    // count that follows sees only the upper percent lines, because the closing one has a single
    // newline before it.
    QCOMPARE(BannerTitles(text), titles);
    // Two empty lines before every banner.
    QCOMPARE(text.count(QStringLiteral("\n\n!%")), titles.size());
}

void TestDorvaInputSections::calibratedAirspeed_data()
{
    // The settings go to the writer; offset, height and R repeat what they amount to, for the
    // expected side of the test. R is 287.04 wherever Flow.R is unset.
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("R");

    // Away from sea level, where calibrated and true airspeed differ.
    QTest::newRow("given state") << QVariantMap{{"Flow.Temperature", 250.0}, {"Flow.Pressure", 50000.0}}
                                 << qint64(0) << 0.0 << 287.04;
    // The offset moves the sea-level temperature only with the standard
    // atmosphere in use.
    QTest::newRow("given state, offset ignored")
        << QVariantMap{{"Flow.Temperature", 250.0}, {"Flow.Pressure", 50000.0}, {"Flow.ISA", 15}} << qint64(0)
        << 0.0 << 287.04;
    QTest::newRow("standard atmosphere, offset, R set")
        << QVariantMap{{"Flow.UseISA", true}, {"Flow.ISA", 15}, {"Flow.Height", 6000.0}, {"Flow.R", 287.05}}
        << qint64(15) << 6000.0 << 287.05;
    // Again a stored temperature and pressure that must be ignored, this time because they would
    // also change the computed speed.
    QTest::newRow("standard atmosphere at 11000 m, R set")
        << QVariantMap{{"Flow.UseISA", true}, {"Flow.Height", 11000.0}, {"Flow.R", 287.05},
                       {"Flow.Temperature", 300.0}, {"Flow.Pressure", 5.0}}
        << qint64(0) << 11000.0 << 287.05;
}

void TestDorvaInputSections::calibratedAirspeed()
{
    QFETCH(QVariantMap, settings);
    QFETCH(qint64, offset);
    QFETCH(double, height);
    QFETCH(double, R);
    const double V = 120.0;
    // Entry 2 takes Flow.Velocity as a calibrated airspeed. QFETCH made a copy, so adding keys
    // here does not alter the row.
    settings.insert(QStringLiteral("Flow.Entry"), 2);
    settings.insert(QStringLiteral("Flow.Velocity"), V);
    bool ok = false;
    const QString text = Write(settings, &ok);
    QVERIFY(ok);

    // A row that does not mention the key yields an invalid variant, which converts to false, and
    // the stored state is used.
    const bool isa = settings.value(QStringLiteral("Flow.UseISA")).toBool();
    const double T = isa ? StandardAtmosphereTemperature(offset, height)
                         : settings.value(QStringLiteral("Flow.Temperature")).toDouble();
    const double p = isa ? StandardAtmospherePressure(offset, height)
                         : settings.value(QStringLiteral("Flow.Pressure")).toDouble();
    // The sea-level state is needed for both kinds of row. For a given state the row's offset is 0
    // even where Flow.ISA is 15, which is how the ignored offset is checked: a writer that applied
    // it would arrive at another speed.
    const double T0 = StandardAtmosphereTemperature(offset, 0.0);
    const double p0 = 101325.0;
    // The expected speed comes from the same functions for atmosphere, density and speed that are
    // available to the writer, so this test checks which values are passed, not the formula. 1.4
    // is the gamma of an unset Flow.Gamma.
    const double trueAirspeed =
        SolveSpeedCubic(V, 1.4, R, p, p0, T, T0, IdealGasDensity(p, T, R), IdealGasDensity(p0, T0, R));
    // Guards the test itself: the speed has to exceed 144, so a writer that passed the calibrated
    // 120 through unchanged could not be mistaken for a right one.
    QVERIFY(trueAirspeed > V * 1.2);
    // Four neighbouring lines are compared as one piece. This also fixes that the speed stands in
    // the place of the Mach line and that the state written is the one the speed was computed
    // from.
    const QString expected = QStringLiteral("\t-T %1\n\t-p %2\n\t-velocity.magnitude %3\n\t-alpha 0\n")
                                 .arg(QString::number(T, 'g', 6), QString::number(p, 'g', 6),
                                      QString::number(trueAirspeed, 'g', 6));
    QVERIFY2(SectionAfterBanner(text, QStringLiteral("Solve")).contains(expected), qPrintable(text));
}

void TestDorvaInputSections::krylovSizes_data()
{
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<QString>("restart");
    QTest::addColumn<QString>("ilu");
    QTest::newRow("balance 0") << qint64(0) << "20" << "0";
    QTest::newRow("balance 1") << qint64(1) << "30" << "1";
    QTest::newRow("balance 2") << qint64(2) << "100" << "2";
    // A balance above 2 is treated like 2 and not refused, unlike an index outside a keyword list.
    QTest::newRow("balance 9") << qint64(9) << "100" << "2";
}

void TestDorvaInputSections::krylovSizes()
{
    QFETCH(qint64, balance);
    QFETCH(QString, restart);
    QFETCH(QString, ilu);
    // The balance is a key of the simulation's record, not of the solver's, so it cannot go
    // through Write and is set here before the empty call.
    m_simulation->SetInt64(QStringLiteral("Run.PerformanceBalance"), balance, -1);
    bool ok = false;
    const QString krylov = SectionAfterBanner(Write({}, &ok), QStringLiteral("Krylov"));
    QVERIFY(ok);
    QString expected = QString::fromUtf8(kDefaultSections);
    expected = expected.mid(expected.indexOf(QStringLiteral("--petsc")));
    // replace changes every occurrence, so the options of both systems follow. The remarks are
    // left alone, because they say \"default: 30\" and not \"restart 30\".
    expected.replace(QStringLiteral("restart 30"), QStringLiteral("restart ") + restart);
    // The blank after the number is part of the pattern and is put back, so the alignment of the
    // line stays. The remark behind the value is the same for all balances.
    expected.replace(QStringLiteral("levels 1 "), QStringLiteral("levels ") + ilu + QLatin1Char(' '));
    // The newline in the pattern ties it to the end of the line, where the fill value stands.
    // Level and fill get the same number, for example 2 and 2 at balance 9.
    expected.replace(QStringLiteral("fill 1\n"), QStringLiteral("fill ") + ilu + QLatin1Char('\n'));
    QCOMPARE(krylov, expected);
}

void TestDorvaInputSections::scopeLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    // The components are section, block and boundary. The sections in use are 0 for a block, 1 for
    // a boundary, 2 for the solve section, 3 for the mean flow and 4 for the turbulence.
    QTest::addColumn<IVector3D>("scope");
    QTest::addColumn<QString>("expected");

    // The default entries' own requests are cleared by every row.
    const QVariantMap everywhere{{"Output.0.ParameterList", QStringList{"p"}},
                                 {"Table.0.ParameterList", QStringList{"cp"}},
                                 {"Log.0.ParameterList", QStringList{"iter", "force"}}};
    const QVariantMap onlyTheLog{{"Log.0.ParameterList", QStringList{"force", "mass.flow"}}};
    // What a scope gets when only the requests for any place match. The table line and the log
    // line each bring an empty line after them, the plot line does not; the rows with a log entry
    // alone and a plot entry alone show the two cases separately.
    const QString all = QStringLiteral("\t-plot plot p\n\t-table table cp\n\n\t-log convergence iter\n\n");
    // \"force\" is tied to block 5 and joins \"iter\" on the same log line. The next row asks for
    // block 6 and gets \"iter\" alone.
    QTest::newRow("any place and the block's own")
        << everywhere << IVector3D(0, 5, kAnyPlace)
        << QStringLiteral("\t-plot plot p\n\t-table table cp\n\n\t-log convergence iter force\n\n");
    QTest::newRow("any place, another block") << everywhere << IVector3D(0, 6, kAnyPlace) << all;
    QTest::newRow("any place, boundary") << everywhere << IVector3D(1, 5, 2) << all;
    QTest::newRow("any place, solve") << everywhere << IVector3D(2, kAnyPlace, kAnyPlace) << all;
    QTest::newRow("any place, mean flow") << everywhere << IVector3D(3, kAnyPlace, kAnyPlace) << all;
    QTest::newRow("any place, turbulence") << everywhere << IVector3D(4, kAnyPlace, kAnyPlace) << all;
    QTest::newRow("only a log entry") << onlyTheLog << IVector3D(0, 5, kAnyPlace)
                                      << QStringLiteral("\t-log convergence force\n\n");
    // The same entry as above seen from boundary 2 of block 5: \"force\" belongs to the block and
    // is left out, \"mass.flow\" belongs here.
    QTest::newRow("only a log entry, its boundary")
        << onlyTheLog << IVector3D(1, 5, 2) << QStringLiteral("\t-log convergence mass.flow\n\n");
    // No match writes nothing at all, not even the entry's keyword or an empty line, and the call
    // still succeeds.
    QTest::newRow("nothing requested") << onlyTheLog << IVector3D(0, 6, kAnyPlace) << QString();
    QTest::newRow("plot alone: no empty line")
        << QVariantMap{{"Output.0.ParameterList", QStringList{"p", "mach"}}} << IVector3D(3, kAnyPlace, kAnyPlace)
        << QStringLiteral("\t-plot plot p mach\n");
}

void TestDorvaInputSections::scopeLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(IVector3D, scope);
    QFETCH(QString, expected);

    // Has to run before StoreSettings, or it would wipe the row's own lists. Tables need no such
    // loop, since the default table entry requests nothing.
    for (int i = 0; i < m_solver->GetLogCount(); ++i)
        m_solver->SetLogParameterList(i, {});
    for (int i = 0; i < m_solver->GetOutputCount(); ++i)
        m_solver->SetOutputParameterList(i, {});
    StoreSettings(*m_solver, settings);
    // Scopes in list order: "p", "cp" and "iter" anywhere; "force" in block
    // 5; "mass.flow" on boundary 2 of block 5.
    const auto scopesOf = [](const QStringList &parameters) {
        // A scope belongs to the parameter at the same position, so the list must have the length
        // and the order of the parameter list.
        QVector<IVector3D> scopes;
        for (const QString &parameter : parameters) {
            if (parameter == QLatin1String("force"))
                scopes.append(IVector3D(0, 5, kAnyPlace));
            else if (parameter == QLatin1String("mass.flow"))
                scopes.append(IVector3D(1, 5, 2));
            else if (parameter == QLatin1String("mach"))
                scopes.append(IVector3D(3, kAnyPlace, kAnyPlace));
            else
                scopes.append(IVector3D(kAnyPlace, kAnyPlace, kAnyPlace));
        }
        return scopes;
    };
    // The lists are read back from the record instead of from the row, so an entry the row leaves
    // out gets an empty scope list to match its empty parameter list.
    m_solver->SetOutputScopeInfoList(0, scopesOf(m_solver->GetOutputParameterList(0)));
    m_solver->SetLogScopeInfoList(0, scopesOf(m_solver->GetLogParameterList(0)));
    m_solver->SetIVector3DList(QStringLiteral("Table.0.ScopeInfoList"), scopesOf(m_solver->GetTableParameterList(0)),
                               {});

    // Text already in the stream has to survive, and the new lines have to follow it.
    QString text = QStringLiteral("before\n");
    QTextStream stream(&text);
    QVERIFY(m_solver->WriteScopeOutputs(scope, stream));
    stream.flush();
    QCOMPARE(text, QStringLiteral("before\n") + expected);
}

void TestDorvaInputSections::numbersUnderGermanLocale_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("line");
    QTest::newRow("1e+06") << QVariantMap{{"Flow.Pressure", 1e6}} << "\t-ref.p 1e+06\n";
    QTest::newRow("1e-05") << QVariantMap{{"Ref.Area", 1e-05}} << "\t-reference.area 1e-05\n";
    QTest::newRow("0.001") << QVariantMap() << "\t-trb.intensity 0.001\n";
    // Numbers carry six significant digits, so 0.123456789 is rounded to 0.123457.
    QTest::newRow("six digits") << QVariantMap{{"Flow.Mach", 0.123456789}} << "\t-Mach 0.123457\n";
    QTest::newRow("relaxation") << QVariantMap{{"Numerical.Relaxation", 0.25}} << "\t-relax 0.25\n";
}

void TestDorvaInputSections::numbersUnderGermanLocale()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, line);
    // init and the default record were made under the C locale; the change comes just before
    // writing, so it is the output that is tested.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Makes sure the change took effect. Without it the rows would pass even if the writer
    // formatted with the default locale, which would now turn 0.25 into 0,25.
    QCOMPARE(QLocale().decimalPoint(), QLatin1Char(','));
    bool ok = false;
    const QString text = Write(settings, &ok);
    QVERIFY(ok);
    QVERIFY2(text.contains(line), qPrintable(line));
}

void TestDorvaInputSections::noOpenSimulation()
{
    // The simulation still exists, but the record now names id 8 and the host answers null for it.
    m_solver->SetInt64(QStringLiteral("#SimulationId"), kSectionsSimulationId + 1, -1);
    QString text = QStringLiteral("header\n");
    QTextStream stream(&text);
    QString error;
    QVERIFY(!m_solver->WriteInputSections(stream, &error));
    stream.flush();
    // The text that was there before is unchanged, so the simulation is looked up before the first
    // banner goes out.
    QCOMPARE(text, QStringLiteral("header\n"));
    QVERIFY(!error.isEmpty());
}

void TestDorvaInputSections::valueNamingNoOption_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("key");

    // Each keyword list at -1 and at its length, with what makes the list
    // be read.
    struct SListCase
    {
        const char *key;
        // The number of keywords, which is also the first index past the end.
        qint64 length;
        // Settings under which the writer reads the list at all. The gas keys, for instance, play
        // no part for the ideal gas, and the growth methods none outside preset 3.
        QVariantMap context;
    };
    const QVariantMap equilibrium{{"Physical.EOS", 1}};
    const QVariantMap nonequilibrium{{"Physical.EOS", 2}};
    const QVariantMap custom{{"CFL.Preset", 3}};
    const QVector<SListCase> cases{
        {"Physical.EOS", 3, {}},
        {"Equillibrium.ThermodynamicsModel", 2, equilibrium},
        {"Equillibrium.TransportModel", 2, nonequilibrium},
        {"Equillibrium.KineticsModel", 2, nonequilibrium},
        {"Equillibrium.DistributionType", 3, equilibrium},
        {"Output.0.PositionStamp", 2, {}},
        {"Output.0.Type", 2, {}},
        {"Log.0.WriteInterval", 3, {}},
        {"Table.0.PositionStamp", 2, {}},
        {"Table.0.Shape", 2, {}},
        {"Table.0.Type", 3, {}},
        {"CFL.MFGrowthMethod", 3, custom},
        {"CFL.TurbGrowthMethod", 3, custom},
        {"Numerical.CellGradientEstimation", 5, {}},
        {"Numerical.FaceGradientEstimation", 3, {}},
        {"Numerical.Limiter", 5, {}},
        {"Numerical.ImplicitMultiStage", 4, {}},
        {"Numerical.Method", 3, {}},
        {"Numerical.ConvectionFlux", 3, {}},
        {"Numerical.ConvectionJacobian", 4, {}},
        {"Numerical.WallDistanceEstimation", 3, {}},
    };
    for (const SListCase &c : cases) {
        // Both sides of the valid range: for Numerical.Limiter with five keywords the values are
        // -1 and 5. The 21 lists give 42 rows.
        for (const qint64 value : {qint64(-1), c.length}) {
            QVariantMap settings = c.context;
            settings.insert(QString::fromLatin1(c.key), value);
            QTest::addRow("%s %lld", c.key, value) << settings << QString::fromLatin1(c.key);
        }
    }
    // -1 is "no explicit scheme" there.
    for (const qint64 value : {qint64(-2), qint64(2)}) {
        // The valid values are -1, 0 and 1, so the first bad ones are -2 and 2. Method 2 is set
        // because the explicit scheme is read for that method.
        QTest::addRow("Numerical.ExplicitMultiStage %lld", value)
            << QVariantMap{{"Numerical.Method", 2}, {"Numerical.ExplicitMultiStage", value}}
            << "Numerical.ExplicitMultiStage";
    }
    // 1 is a valid jacobian for the ideal gas, whose list has four entries, but not for gas 1. It
    // must be refused with the key in the error and not be replaced by some other entry.
    QTest::newRow("real-gas jacobian above 0 after an undo across the gas change")
        << QVariantMap{{"Physical.EOS", 1}, {"Numerical.ConvectionJacobian", 1}} << "Numerical.ConvectionJacobian";
    QTest::newRow("real-gas flux at the ideal gas's last entry")
        << QVariantMap{{"Physical.EOS", 2}, {"Numerical.ConvectionFlux", 3}} << "Numerical.ConvectionFlux";
    QTest::newRow("turbulence limiter at first order of its own")
        << QVariantMap{{"Turb.Order", 1}, {"Numerical.Limiter", 7}} << "Numerical.Limiter";
    // init installs three species, so 3 is one past the last. Species 0 is active too, which shows
    // that one valid species does not excuse the other.
    QTest::newRow("species beyond the species list")
        << QVariantMap{{"Physical.EOS", 1}, {"Equillibrium.Active.0.data", true}, {"Equillibrium.Active.3.data", true}}
        << "Equillibrium.Active";
}

void TestDorvaInputSections::valueNamingNoOption()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, key);
    StoreSettings(*m_solver, settings);
    // The header plays the part of what the caller has already written. It must be the whole text
    // afterwards, so every value has to be checked before the first line goes out, even one that
    // belongs to a late section such as the solve section.
    QString text = QStringLiteral("header\n");
    QTextStream stream(&text);
    QString error;
    QVERIFY(!m_solver->WriteInputSections(stream, &error));
    stream.flush();
    QCOMPARE(text, QStringLiteral("header\n"));
    // The user needs the key to find the setting, so an error without it counts as a failure.
    QVERIFY2(error.contains(key), qPrintable(error));
}

void TestDorvaInputSections::textBreakingALine_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("key");

    struct STextCase
    {
        const char *key;
        // As in the list cases, the settings that make the text be written. The boundary name, for
        // example, needs table type 2, and the reaction database needs gas 2.
        QVariantMap context;
    };
    const QVariantMap equilibrium{{"Physical.EOS", 1}};
    const QVariantMap nonequilibrium{{"Physical.EOS", 2}};
    const QVector<STextCase> cases{
        {"Output.0.Name", {}},
        {"Log.0.Name", {}},
        {"Table.0.Name", {}},
        {"Table.0.BCName", {{"Table.0.Type", 2}}},
        {"Equillibrium.CanteraDatabase", equilibrium},
        {"Equillibrium.TransportDatabase", nonequilibrium},
        {"Equillibrium.ThermoDatabase", equilibrium},
        {"Equillibrium.ReactionDatabase", nonequilibrium},
        {"Equillibrium.TablePath", equilibrium},
        {"Steps.SaveDirectory", {}},
    };
    // Besides LF and CR these are characters that some readers also take as the end of a line, and
    // two control characters that are none: NUL and ESC.
    const QVector<QPair<const char *, QChar>> breaks{
        {"LF", QChar(0x0a)},        {"CR", QChar(0x0d)},        {"VT", QChar(0x0b)},
        {"FF", QChar(0x0c)},        {"NEL", QChar(0x85)},       {"LS", QChar(0x2028)},
        {"PS", QChar(0x2029)},      {"NUL", QChar(0x00)},       {"ESC", QChar(0x1b)},
    };
    for (const STextCase &c : cases) {
        for (const auto &lineBreak : breaks) {
            QVariantMap settings = c.context;
            // Written as it is, this would put \"--solve\" at the start of a line, where the input
            // file has its section keywords. NUL survives in the middle because a QString carries
            // its length.
            const QString text = QStringLiteral("x") + lineBreak.second + QStringLiteral("--solve");
            settings.insert(QString::fromLatin1(c.key), text);
            QTest::addRow("%s %s", c.key, lineBreak.first) << settings << QString::fromLatin1(c.key);
        }
    }
    for (const auto &lineBreak : breaks) {
        // The bad name is the second in its list and has the character at its end, so looking at
        // the first parameter, or only at inner characters, is not enough.
        QTest::addRow("parameter name %s", lineBreak.first)
            << QVariantMap{{"Log.0.ParameterList",
                            QStringList{QStringLiteral("cfl"), QStringLiteral("p") + lineBreak.second}}}
            << "Log.0.ParameterList";
    }
}

void TestDorvaInputSections::textBreakingALine()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, key);
    StoreSettings(*m_solver, settings);
    // Every request anywhere, so that each parameter reaches the file.
    const int count = m_solver->GetLogParameterList(0).size();
    // The count is taken after the settings are stored, so there is one scope for each parameter.
    // With the wildcard in all three places no section can pass over the bad name.
    m_solver->SetLogScopeInfoList(0, QVector<IVector3D>(count, IVector3D(kAnyPlace, kAnyPlace, kAnyPlace)));

    QString text = QStringLiteral("header\n");
    QTextStream stream(&text);
    QString error;
    QVERIFY(!m_solver->WriteInputSections(stream, &error));
    stream.flush();
    QCOMPARE(text, QStringLiteral("header\n"));
    QVERIFY2(error.contains(key), qPrintable(error));

    QString scopeText;
    QTextStream scopeStream(&scopeText);
    // The request lines can also be written on their own, without WriteInputSections, so this call
    // has to check the names itself. The mean-flow scope is used because the default output and
    // log entries both have requests there.
    const bool scopeWritten =
        m_solver->WriteScopeOutputs(IVector3D(3, kAnyPlace, kAnyPlace), scopeStream, &error);
    scopeStream.flush();
    // Only the names and parameters reach the request lines.
    if (key.endsWith(QLatin1String("ParameterList")) || key == QLatin1String("Log.0.Name") ||
        key == QLatin1String("Output.0.Name")) {
        // For the other keys the result is left open, since their text has no place on a request
        // line. Where the call refuses, its stream stays empty as well.
        QVERIFY(!scopeWritten);
        QVERIFY(scopeText.isEmpty());
    }
}

void TestDorvaInputSections::speciesNameBreakingALine()
{
    // The species list comes from a database file, not from the record.
    SetZultComponents({QStringLiteral("N2\n--solve")});
    // Species 0 has to be active, because an inactive name is not written into the composition.
    StoreSettings(*m_solver, {{"Physical.EOS", 1}, {"Equillibrium.Active.0.data", true}});
    QString text;
    QTextStream stream(&text);
    QString error;
    QVERIFY(!m_solver->WriteInputSections(stream, &error));
    stream.flush();
    QVERIFY(text.isEmpty());
    // The name has no key of its own in the record, so the error points to the setting that made
    // the species active.
    QVERIFY2(error.contains(QLatin1String("Equillibrium.Active")), qPrintable(error));
}

// The tests need an application object but no window system, so they also run where there is no
// display.
QTEST_GUILESS_MAIN(TestDorvaInputSections)
#include "tst_dorvainputsections.moc"
