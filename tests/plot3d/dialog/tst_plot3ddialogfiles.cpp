// The PLOT3D file dialog on files it did not write: grid and Q pairs made
// from a CGNS file by the CGNS tools' converter, chosen through the dialog's
// own questions, and numbered Q series written here, read as transient data.

#include "plot3ddialogfixture.h"

#include "core/filequestion.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <vector>

using namespace Plot3DDialogTest;

namespace
{
// Sizes count vertices, not cells; the cell counts are derived from them when the zone is written.
struct SConvertedZone
{
    const char *name;
    int ni, nj, nk;
};

// A structured CGNS file with conservative fields, as a flow solver leaves it.
bool WriteFlowCgns(const QString &path, const QVector<SConvertedZone> &zones)
{
    int fn = 0, base = 0;
    // The CGNS library takes a plain C path, so the name is converted to the encoding of the file
    // system.
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    // From here on the flag ok stops further writes after the first failure, yet control still
    // reaches the close at the end.
    bool ok = cg_base_write(fn, "Base", 3, 3, &base) == 0;
    // These are the standard CGNS names for coordinates and conservative variables, by which a
    // reader recognises the arrays.
    static const char *const coordinates[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    static const char *const fields[5] = {"Density", "MomentumX", "MomentumY", "MomentumZ",
                                          "EnergyStagnationDensity"};
    for (int z = 0; ok && z < zones.size(); ++z) {
        const SConvertedZone &zone = zones.at(z);
        // Three vertex counts, three cell counts and three boundary counts that stay zero for a
        // structured zone. A 3 x 4 x 2 zone gives 3, 4, 2, 2, 3, 1, 0, 0, 0.
        cgsize_t size[9] = {zone.ni, zone.nj, zone.nk, zone.ni - 1, zone.nj - 1, zone.nk - 1, 0, 0, 0};
        int zoneIndex = 0, index = 0, solution = 0;
        ok = cg_zone_write(fn, base, zone.name, size, CGNS_ENUMV(Structured), &zoneIndex) == 0;
        const size_t n = size_t(zone.ni) * size_t(zone.nj) * size_t(zone.nk);
        for (int axis = 0; ok && axis < 3; ++axis) {
            std::vector<double> values(n);
            // The values differ by zone, axis and point. In the second zone, the y coordinate of
            // point 3 is 10 + 1 + 1.5 = 12.5.
            for (size_t p = 0; p < n; ++p)
                values[p] = z * 10.0 + axis + double(p) * 0.5;
            ok = cg_coord_write(fn, base, zoneIndex, CGNS_ENUMV(RealDouble), coordinates[axis], values.data(),
                                &index) == 0;
        }
        // The solution is placed at the vertices, so a field has as many values as a coordinate
        // array.
        ok = ok && cg_sol_write(fn, base, zoneIndex, "FlowSolution", CGNS_ENUMV(Vertex), &solution) == 0;
        for (int f = 0; ok && f < 5; ++f) {
            // A constant per field, from 1 for density to 5 for energy, since these tests compare
            // dimensions and not flow values.
            std::vector<double> values(n, 1.0 + f);
            ok = cg_field_write(fn, base, zoneIndex, solution, CGNS_ENUMV(RealDouble), fields[f], values.data(),
                                &index) == 0;
        }
    }
    // The close comes first in the condition, so the file is closed even when an earlier write
    // failed.
    return cg_close(fn) == 0 && ok;
}
} // namespace

// Runs the dialog on pairs produced by an external converter. They are made once in initTestCase,
// and the tests depend on them: even the series test copies the converted wing grid.
class TestPlot3DDialogFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void convertedPairChosen();
    void convertedPairsAsTwoSets();
    void seriesReadAsTransient();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Converts the CGNS file into "<stem>.xyz" and "<stem>.q".
    bool Convert(const QString &stem, const QVector<SConvertedZone> &zones);

    // Full path of the converter, looked up once; when it is empty the tests are skipped.
    QString m_converter;
    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestPlot3DDialogFiles::initTestCase()
{
    // Looked up before anything else, because a skip in initTestCase skips the test functions as
    // well.
    m_converter = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (m_converter.isEmpty())
        QSKIP("cgns_to_plot3d (cgns-convert) is not installed");
    InitializeUiResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    FileQuestion::ClearFirstQuestion();
    // The wing has blocks of 3 x 4 x 2 and 2 x 2 x 5, the tail one of 4 x 3 x 3. The differing
    // sizes let the dialog notice a wing Q file beside the tail grid.
    QVERIFY(Convert(QStringLiteral("wing"), {{"Zone1", 3, 4, 2}, {"Zone2", 2, 2, 5}}));
    QVERIFY(Convert(QStringLiteral("tail"), {{"Zone1", 4, 3, 3}}));
}

void TestPlot3DDialogFiles::cleanupTestCase()
{
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestPlot3DDialogFiles::init()
{
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CPickingListDialog); });
}

void TestPlot3DDialogFiles::cleanup()
{
    // Ended before the runner is replaced in the next init, as the scope refers to it.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestPlot3DDialogFiles::Convert(const QString &stem, const QVector<SConvertedZone> &zones)
{
    const QString cgns = Path(stem + QStringLiteral(".cgns"));
    if (!WriteFlowCgns(cgns, zones))
        return false;
    QProcess convert;
    // The arguments are passed as a list, so paths with spaces need no quoting.
    convert.start(m_converter, {QStringLiteral("-d"), cgns, Path(stem + QStringLiteral(".xyz")),
                                Path(stem + QStringLiteral(".q"))});
    // The wait also fails when the program could not be started or takes longer than a minute. The
    // exit status is tested before the code because the code means nothing after a crash.
    return convert.waitForFinished(60000) && convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
}

// Chosen through the set's questions: the grid's blocks picked, its Q file
// of the same blocks, accepted by OK.
void TestPlot3DDialogFiles::convertedPairChosen()
{
    CPlot3DDialog dialog;
    // The answers are taken in the order the questions are asked, so the grid is queued before its
    // Q file.
    m_prompt.QueueFiles({Path("wing.xyz")});
    m_prompt.QueueFiles({Path("wing.q")});
    QStringList offered;
    m_runner.QueueDialog([&](QDialog &shown) {
        // With an empty list of rows the initial selection stands, and the record below holds both
        // blocks.
        m_runner.QueueDialog(PickBlocks({}, &offered));
        // This script returns an int, so the QtTest macros with their bare return do not fit here.
        // A click that misses shows up in the checks after the run.
        Click(shown, 0, -1, 0);
        Click(shown, 1, 1, 1);
        PressOK(shown);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QVERIFY2(m_prompt.Messages().isEmpty(), qPrintable(m_prompt.Messages().join('\n')));
    QCOMPARE(offered, (QStringList{"1.\t3 x 4 x 2", "2.\t2 x 2 x 5"}));
    const CDataPack grid = dialog.GetGridRecord();
    const CDataPack q = dialog.GetQRecord();
    QCOMPARE(grid.GetInt64List(QStringLiteral("FileIndexList"), {}), (QVector<qint64>{0, 1}));
    // The list is flat, with three numbers per block: 3, 4, 2 for the first and 2, 2, 5 for the
    // second.
    QCOMPARE(grid.GetInt64List(QStringLiteral("GridDimList"), {}), (QVector<qint64>{3, 4, 2, 2, 2, 5}));
    QCOMPARE(q.GetInt64List(QStringLiteral("GridDimList"), {}), grid.GetInt64List(QStringLiteral("GridDimList"), {}));
    QCOMPARE(RowText(dialog, 0, 1), Path("wing.xyz") + QStringLiteral("\t(2 / 2 grids)"));
    QCOMPARE(RowText(dialog, 1, 1), Path("wing.q") + QStringLiteral("\t(2 grids)"));
}

// Two converted pairs as two sets; a Q file paired with the other grid is
// refused by OK.
void TestPlot3DDialogFiles::convertedPairsAsTwoSets()
{
    CPlot3DDialog dialog;
    // Both sets start with the wing's Q file, which is wrong for the tail grid in set 2.
    dialog.PrepareDataFiles({Path("wing.xyz"), Path("tail.xyz")}, {1}, {Path("wing.q"), Path("wing.q")}, {}, {},
                            false);
    m_prompt.QueueFiles({Path("tail.xyz")});
    m_prompt.QueueFiles({Path("tail.q")});
    QStringList messages;
    m_runner.QueueDialog([&](QDialog &shown) {
        // The second set's blocks, then its own Q file.
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, 2, 1);
        // This OK is refused and the dialog stays open, so the script can correct the Q file and
        // press OK again.
        PressOK(shown);
        // Copied before the second OK, so the list holds just what the refused attempt reported.
        messages = m_prompt.Messages();
        Click(shown, 1, 2, 1);
        PressOK(shown);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(messages, (QStringList{QStringLiteral("Dimensions Mismatch: Q file %1 does not match its grid file")
                                        .arg(Path("wing.q"))}));
    // One record carries the files of both sets, listed in the order of the sets.
    QCOMPARE(dialog.GetGridRecord().GetStringList(QStringLiteral("FileNameList"), {}),
             (QStringList{Path("wing.xyz"), Path("tail.xyz")}));
    QCOMPARE(dialog.GetQRecord().GetStringList(QStringLiteral("FileNameList"), {}),
             (QStringList{Path("wing.q"), Path("tail.q")}));
}

// A numbered Q series beside the grid: every file of it in the record, the
// box counting its time codes, read as transient once checked.
void TestPlot3DDialogFiles::seriesReadAsTransient()
{
    // A folder of its own keeps the numbered files apart from the other Q files.
    QDir().mkpath(Path("series"));
    QVERIFY(QFile::copy(Path("wing.xyz"), Path("series/wing.xyz")));
    // Must equal the zones of the converted wing, or OK would refuse the pair.
    const QVector<IVector3D> dims{IVector3D(3, 4, 2), IVector3D(2, 2, 5)};
    for (int step : {100, 200, 300, 400})
        QVERIFY(WriteSolution(Path(QStringLiteral("series/flow.%1.q").arg(step)), kQCode, dims, 3, unsigned(step)));
    CPlot3DDialog dialog;
    // The chosen file is the second of the series, so the dialog has to find members both before
    // and after it.
    dialog.SetSingleFiles(Path("series/wing.xyz"), {0, 1}, Path("series/flow.200.q"), {}, {}, false);
    // Starts as true, so the check for an unchecked box fails if the script does not run.
    bool before = true;
    QString text;
    m_runner.QueueDialog([&](QDialog &shown) {
        QCheckBox *box = TransientBox(shown);
        before = box->isChecked();
        // A hidden box yields an empty text, which lets the one comparison below cover both
        // visibility and wording.
        text = box->isVisible() ? box->text() : QString();
        box->setChecked(true);
        PressOK(shown);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QVERIFY(!before);
    QCOMPARE(text, QStringLiteral("Read transient data (4 files)"));
    QVERIFY(dialog.IsReadTransient());
    const CDataPack q = dialog.GetQRecord();
    // The codes match the numbers in the file names and are in rising order, including 100, which
    // precedes the chosen file.
    QCOMPARE(q.GetInt64List(QStringLiteral("TransientTimeCodeList"), {}), (QVector<qint64>{100, 200, 300, 400}));
    QCOMPARE(q.GetStringList(QStringLiteral("TransientFileList"), {}).size(), 4);
    // The row still names the chosen file; the series appears as a count beside the number of
    // grids.
    QCOMPARE(RowText(dialog, 1, 1), Path("series/flow.200.q") + QStringLiteral("\t(2 grids, 4 transient files)"));
}

QTEST_MAIN(TestPlot3DDialogFiles)
#include "tst_plot3ddialogfiles.moc"
