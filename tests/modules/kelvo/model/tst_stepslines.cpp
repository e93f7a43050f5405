// The steps and CFL lines of the solver section, byte for byte against
// lines laid by hand: time marching, backups, restart saving, the
// convergence stop, saved-data directories, and the CFL schedules.

#include "modules/kelvo/model/solversectionlines.h"

#include "solverlinesfixture.h"

#include <QtTest>

// Fills solver records from tables of keys and compares the text that the steps and CFL writers
// produce from them. Each row starts with a new CSolver, stores its keys and, for the CFL rows,
// its segments, and only then hands the record to ReadSolverSectionChoices and the writer, so
// every store has to come before that call. The refused rows turn the check round: the writer must
// return false, leave no text and name the key in its error. init and cleanup put each row under a
// German default locale, which the expected text must not show.
class TestStepsLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsLines_data();
    void stepsLines();
    void refusedDirectory_data();
    void refusedDirectory();
    void cflLines_data();
    void cflLines();
};

namespace
{

// What the writer adds while no backup or save key is set: one backup, and an overwriting save
// every 100. Rows that change those keys spell out both lines themselves.
const char kSavingLines[] = "-sim backup 1 ./backup/\n-sim save.overwrite 100 ./restart/\n";

// {schedule, growth, iterations, cfl}
QVariantList Segment(qint64 schedule, qint64 growth, qint64 iterations, double cfl)
{
    // The order has to match the indexes 0 to 3 that StoreSegments reads back.
    return {schedule, growth, iterations, cfl};
}

// Schedule 0 feeds the mean-flow line, 1 the turbulence line and 2 the non-equilibrium line, as
// the rows of cflLines_data show.
void StoreSegments(CSolver &solver, const QVariantList &segments)
{
    // SetCFLSegments takes the whole list of one schedule, so the segments are grouped first.
    // Segment(0, 0, 100, 5.0) and Segment(0, 1, 500, 50.0) end in a single call for schedule 0
    // with two entries, in the order of the row.
    QMap<qint64, QList<SCFLSegment>> schedules;
    for (const QVariant &entry : segments) {
        const QVariantList fields = entry.toList();
        SCFLSegment segment;
        segment.growth = static_cast<qint32>(fields.at(1).toLongLong());
        segment.iterations = fields.at(2).toLongLong();
        segment.cfl = fields.at(3).toDouble();
        schedules[fields.at(0).toLongLong()].append(segment);
    }
    for (auto it = schedules.cbegin(); it != schedules.cend(); ++it)
        solver.SetCFLSegments(it.key(), it.value());
}

} // namespace

void TestStepsLines::init()
{
    // German writes 0.001 as 0,001, so a number formatted with the default locale would fail the
    // comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestStepsLines::cleanup()
{
    // Qt Test calls this after a failed row too, so the German default does not outlast the row.
    QLocale::setDefault(QLocale::c());
}

void TestStepsLines::stepsLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    // A QString rather than the raw array, because two character literals cannot be joined with +.
    const QString saving = QLatin1String(kSavingLines);
    QTest::newRow("no key set") << QVariantMap() << "-solve iters 500\n" + saving;
    QTest::newRow("unsteady")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(2)}} << "-sim unsteady 0.001 500\n" + saving;
    // Time marching 2 takes its count from Steps.Steps: 2000 is written, and the 7 of
    // Steps.Iterations appears nowhere.
    QTest::newRow("unsteady with its own step and count")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(2)}, {"Steps.TimeStep", 2.5e-5},
                       {"Steps.Steps", LineInt(2000)}, {"Steps.Iterations", LineInt(7)}}
        << "-sim unsteady 2.5e-05 2000\n" + saving;
    // Dual time writes two lines, the time step with its step count and then the iterations. Both
    // counts are 500 by default; the next row tells them apart by setting only Steps.Iterations to
    // 20.
    QTest::newRow("dual time 1st")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(1)}, {"Numerical.TemporalOrder", LineInt(1)}}
        << "-sim dualtime.1st 0.001 500\n-solve iters 500\n" + saving;
    QTest::newRow("dual time 2nd has no suffix")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(1)}, {"Numerical.TemporalOrder", LineInt(0)},
                       {"Steps.Iterations", LineInt(20)}}
        << "-sim dualtime 0.001 500\n-solve iters 20\n" + saving;
    QTest::newRow("dual time, unlisted order is 1st")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(1)}, {"Numerical.TemporalOrder", LineInt(7)}}
        << "-sim dualtime.1st 0.001 500\n-solve iters 500\n" + saving;
    QTest::newRow("unlisted marching is steady")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(5)}} << "-solve iters 500\n" + saving;
    // An amount of 0 or below drops the whole backup line, while the save line stays.
    QTest::newRow("backups 0") << QVariantMap{{"Steps.BackupAmount", LineInt(0)}}
                               << "-solve iters 500\n-sim save.overwrite 100 ./restart/\n";
    QTest::newRow("negative backups") << QVariantMap{{"Steps.BackupAmount", LineInt(-3)}}
                                      << "-solve iters 500\n-sim save.overwrite 100 ./restart/\n";
    QTest::newRow("save without overwriting")
        << QVariantMap{{"Steps.SaveOverwrite", false}, {"Steps.SaveEvery", LineInt(250)},
                       {"Steps.BackupAmount", LineInt(3)}}
        << "-solve iters 500\n-sim backup 3 ./backup/\n-sim save 250 ./restart/\n";
    // The drop is stored as a positive number and written negated: 4.5 becomes -4.5, and without a
    // stored value the line says -6.
    QTest::newRow("convergence stop")
        << QVariantMap{{"Steps.UseNSResDrop", true}} << "-solve iters 500\n" + saving + "-solve convstop LOG(NS) < -6\n";
    QTest::newRow("convergence stop 4.5")
        << QVariantMap{{"Steps.UseNSResDrop", true}, {"Steps.NSResDrop", 4.5}}
        << "-solve iters 500\n" + saving + "-solve convstop LOG(NS) < -4.5\n";
    QTest::newRow("drop without its switch") << QVariantMap{{"Steps.NSResDrop", 4.5}} << "-solve iters 500\n" + saving;
    // A blank in a directory is written as a question mark and a missing final slash is added, so
    // "my run/wd" becomes "my?run/wd/".
    QTest::newRow("wall distance with a blank")
        << QVariantMap{{"Chimera.WallDistanceSave", "my run/wd"}}
        << "-solve iters 500\n" + saving + "-sim wall.distance save my?run/wd/\n";
    // QVariantMap sorts its keys, so the order of this initializer means nothing. The writer sets
    // the order: wall distance before chimera, save before load. A final slash already there is
    // not doubled, as "c load/" shows.
    QTest::newRow("all four directories in order")
        << QVariantMap{{"Chimera.ChimeraLoad", "c load/"}, {"Chimera.ChimeraSave", "cs"},
                       {"Chimera.WallDistanceLoad", "/abs/wd/"}, {"Chimera.WallDistanceSave", "wd"}}
        << "-solve iters 500\n" + saving
               + "-sim wall.distance save wd/\n-sim wall.distance load /abs/wd/\n-sim chimera save cs/\n"
                 "-sim chimera load c?load/\n";
}

void TestStepsLines::stepsLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    // Starts as the opposite of what is expected, so the check passes only if the writer ran and
    // returned true.
    bool result = false;
    QString error;
    const QString text = WrittenLines([&](QTextStream &out) {
        result = WriteStepsLines(solver, ReadSolverSectionChoices(solver), out, &error);
    });
    QVERIFY(result);
    QCOMPARE(text, expected);
}

void TestStepsLines::refusedDirectory_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("directory");

    // Written as it stands, this value would end its line early and begin a second command,
    // "-solve iters 1".
    QTest::newRow("wall distance save, line feed") << "Chimera.WallDistanceSave" << "wd\n-solve iters 1";
    QTest::newRow("wall distance load, carriage return") << "Chimera.WallDistanceLoad" << "wd\r";
    // The NUL is appended as a QChar because a character literal would end at it. The outer
    // QString gives the cell the exact type of its column.
    QTest::newRow("chimera save, NUL") << "Chimera.ChimeraSave" << QString(QStringLiteral("c") + QChar(0));
    // U+2028 is neither a line feed nor a carriage return, yet it counts as a line break in
    // Unicode, so a check for the two ASCII characters alone would miss it.
    QTest::newRow("chimera load, line separator") << "Chimera.ChimeraLoad" << QString(QChar(0x2028));
}

void TestStepsLines::refusedDirectory()
{
    QFETCH(QString, key);
    QFETCH(QString, directory);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, {{key, directory}}));
    bool result = true;
    QString error;
    const QString text = WrittenLines([&](QTextStream &out) {
        result = WriteStepsLines(solver, ReadSolverSectionChoices(solver), out, &error);
    });
    QVERIFY(!result);
    // In accepted output the iteration and saving lines come before any directory, so empty text
    // means that these are held back as well.
    QCOMPARE(text, QString());
    QVERIFY2(error.contains(key), qPrintable(error));
}

void TestStepsLines::cflLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QVariantList>("segments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no key set") << QVariantMap() << QVariantList() << "-solve cfl 1\n-solve cfl.tu finite\n";
    // The stored segment shows that unsteady marching suppresses the CFL lines even when a
    // schedule exists.
    QTest::newRow("unsteady has none")
        << QVariantMap{{"Numerical.TimeMarching", LineInt(2)}} << QVariantList{Segment(0, 0, 100, 5.0)} << QString();
    // The initial CFL comes first, then iterations, growth word and target for each segment.
    // Growth 0 is linear and 1 exponential, giving "1", "100 linear 5", "500 exponential 50".
    QTest::newRow("two mean-flow segments")
        << QVariantMap() << QVariantList{Segment(0, 0, 100, 5.0), Segment(0, 1, 500, 50.0)}
        << "-solve cfl 1 100 linear 5 500 exponential 50\n-solve cfl.tu finite\n";
    QTest::newRow("growth 2 is tangential")
        << QVariantMap{{"CFL.InitialMFCFL", 0.5}} << QVariantList{Segment(0, 2, 1000, 2.5)}
        << "-solve cfl 0.5 1000 tangential 2.5\n-solve cfl.tu finite\n";
    QTest::newRow("infinite turbulence CFL")
        << QVariantMap{{"CFL.TurbCFL", LineInt(0)}} << QVariantList() << "-solve cfl 1\n-solve cfl.tu infinite\n";
    // With 2 the line carries a number, here the default initial value 1, in place of the words
    // finite or infinite.
    QTest::newRow("explicit turbulence CFL without segments")
        << QVariantMap{{"CFL.TurbCFL", LineInt(2)}} << QVariantList() << "-solve cfl 1\n-solve cfl.tu 1\n";
    // Each schedule goes to its own line: the segment of schedule 0 must not appear after cfl.tu,
    // nor that of schedule 1 after cfl.
    QTest::newRow("explicit turbulence CFL with its own segments")
        << QVariantMap{{"CFL.TurbCFL", LineInt(5)}, {"CFL.InitialTurbCFL", 0.25}}
        << QVariantList{Segment(0, 0, 100, 5.0), Segment(1, 1, 200, 10.0)}
        << "-solve cfl 1 100 linear 5\n-solve cfl.tu 0.25 200 exponential 10\n";
    QTest::newRow("laminar: no turbulence CFL")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}} << QVariantList() << "-solve cfl 1\n";
    // A stored CFL.NeqCFL has no effect until Numerical.PhysicalModel is 4. Equation set 0 drops
    // the turbulence line too.
    QTest::newRow("non-equilibrium only with the mixture model")
        << QVariantMap{{"Numerical.EquationSet", LineInt(0)}, {"CFL.NeqCFL", LineInt(0)}} << QVariantList()
        << "-solve cfl 1\n";
    QTest::newRow("mixture model, finite")
        << QVariantMap{{"Numerical.PhysicalModel", LineInt(4)}} << QVariantList()
        << "-solve cfl 1\n-solve cfl.tu finite\n-solve cfl.neq finite\n";
    // Equation set 1 removes only the turbulence line; the non-equilibrium line depends on the
    // physical model and stays.
    QTest::newRow("mixture model, explicit with segments")
        << QVariantMap{{"Numerical.PhysicalModel", LineInt(4)}, {"Numerical.EquationSet", LineInt(1)},
                       {"CFL.NeqCFL", LineInt(3)}, {"CFL.InitialNeqCFL", 0.1}}
        << QVariantList{Segment(2, 2, 300, 1.5)} << "-solve cfl 1\n-solve cfl.neq 0.1 300 tangential 1.5\n";
}

void TestStepsLines::cflLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantList, segments);
    QFETCH(QString, expected);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    StoreSegments(solver, segments);
    // WriteCFLLines reports no result or error here, so the text is all there is to check.
    const QString text = WrittenLines(
        [&solver](QTextStream &out) { WriteCFLLines(solver, ReadSolverSectionChoices(solver), out); });
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestStepsLines)
#include "tst_stepslines.moc"
