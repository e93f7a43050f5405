// Kelvo zones written as one PLOT3D grid file: the bytes against a file laid
// out by hand, read back by the CGNS library's converter, which zones go in,
// the file name, the question for it, and a zone without a grid failing the
// export instead of shifting the later blocks onto the wrong zones.

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"
#include "../convertedgridcheck.h"

#include "core/filequestion.h"
#include "frame/selectablemanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/zone.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Viewer id under which init makes the zones' selectables and SelectZones stores the selection. An
// export asked with another id, such as the -1 of the "no viewer" row, finds no selection to
// follow.
const qint64 kGridExportViewer = 67;

QByteArray GridExportBytes(const QString &path)
{
    // A file that cannot be opened reads as an empty array, so a missing export shows up as a byte
    // mismatch in the comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray LaidGridFile(const QVector<SP3dBlock> &blocks)
{
    SP3dVariant variant;
    variant.marker = 4;
    return BuildPlot3D(variant, blocks);
}
} // namespace

// Checks ExportZoneGrids on three zones that share one source grid file. init builds that file and
// the zones, a test exports them, and the result is compared byte for byte with what LaidGridFile
// makes of the expected blocks.
class TestZoneGridExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whichZones_data();
    void whichZones();
    void readBackByConverter();
    void fileName_data();
    void fileName();
    void askedForPath();
    void cancelledQuestion();
    void withoutZones();
    void zoneWithoutGridFailsWhole();

private:
    void SelectZones(const QVector<int> &zones);

    std::unique_ptr<CEnvironment> m_environment;
    // Handed to CShown in init and never deleted here; cleanup clears it once m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Entry z is the block zone z must export, wherever that block lies in the source file.
    QVector<SP3dBlock> m_blocks;
    QVector<CZone *> m_zones;
};

void TestZoneGridExport::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kGridExportViewer});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The source file holds the blocks in another order than the zones.
    m_blocks = {MakeP3dBlock(3, 4, 2, 11), MakeP3dBlock(2, 2, 5, 12), MakeP3dBlock(4, 2, 3, 13)};
    const QString source = m_dir->filePath(QStringLiteral("source grids.x"));
    QVERIFY(WriteBytes(source, LaidGridFile({m_blocks[2], m_blocks[0], m_blocks[1]})));
    // Position of each zone's block in the source file. The file holds blocks 2, 0, 1, so zone 0
    // reads index 1, zone 1 index 2 and zone 2 index 0; an export in source order would give other
    // bytes.
    const int fileIndex[3] = {1, 2, 0};
    m_zones.clear();
    for (int z = 0; z < 3; ++z) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
        QVERIFY(zone);
        zone->SetNamePart(QStringLiteral("Zone%1").arg(z), 0);
        zone->SetDimensions(IVector3D(m_blocks[z].i, m_blocks[z].j, m_blocks[z].k));
        zone->SetGridAbsoluteFileName(source);
        zone->SetGridFileIndex(fileIndex[z]);
        // Needs the dimensions, file name and index set above. An issue of -1 afterwards means the
        // grid was found and fits.
        zone->ResolveGrid();
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
        zone->CreateSelectables(-1);
        // SelectZones appends this selectable without a check, so a missing one has to stop the
        // test here.
        QVERIFY(zone->GetSelectable(kGridExportViewer));
        m_zones.append(zone);
    }
    // askedForPath expects the first question to be still pending, whatever test ran before it.
    FileQuestion::ResetFirstQuestion();
    m_environment->prompt.ClearTranscript();
}

// The zone pointers go before the simulation they belong to, and the temporary directory goes
// last, so the source grid stays on disk until the grid caches are emptied.
void TestZoneGridExport::cleanup()
{
    m_zones.clear();
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    CGridManager::Instance()->ClearCaches();
    m_dir.reset();
}

void TestZoneGridExport::SelectZones(const QVector<int> &zones)
{
    SelectableList list;
    for (int z : zones)
        list.append(m_zones.at(z)->GetSelectable(kGridExportViewer));
    CSelectableManager::Instance()->SetSelected(kGridExportViewer, m_shown->SimulationId(), list);
}

// A selection narrows the export when selectedOnly is set, the viewer is valid and something is
// selected. In the other rows all three zones are written.
void TestZoneGridExport::whichZones_data()
{
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<qint64>("viewer");
    QTest::addColumn<QVector<int>>("written");

    QTest::newRow("two selected") << QVector<int>{0, 2} << true << kGridExportViewer << QVector<int>{0, 2};
    QTest::newRow("one selected") << QVector<int>{1} << true << kGridExportViewer << QVector<int>{1};
    QTest::newRow("nothing selected") << QVector<int>() << true << kGridExportViewer << QVector<int>{0, 1, 2};
    QTest::newRow("selection ignored") << QVector<int>{1} << false << kGridExportViewer << QVector<int>{0, 1, 2};
    QTest::newRow("no viewer") << QVector<int>{1} << true << qint64(-1) << QVector<int>{0, 1, 2};
}

void TestZoneGridExport::whichZones()
{
    QFETCH(QVector<int>, selected);
    QFETCH(bool, selectedOnly);
    QFETCH(qint64, viewer);
    QFETCH(QVector<int>, written);
    SelectZones(selected);
    QVector<SP3dBlock> expected;
    for (int z : written)
        expected.append(m_blocks.at(z));
    const QString path = m_dir->filePath(QStringLiteral("zones.x"));
    QVERIFY(m_simulation->ExportZoneGrids(viewer, path, selectedOnly));
    QCOMPARE(GridExportBytes(path), LaidGridFile(expected));
    // A path was given, so no question may have been asked.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

// Compares through an independent reader, so a misreading of the format shared by the exporter and
// LaidGridFile would still show. Skipped where the converter is not installed.
void TestZoneGridExport::readBackByConverter()
{
    if (ConvertedGridCheck::Converter().isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    const QString grid = m_dir->filePath(QStringLiteral("all.x"));
    QVERIFY(m_simulation->ExportZoneGrids(kGridExportViewer, grid, false));
    const QString mismatch =
        ConvertedGridCheck::Mismatch(grid, m_dir->filePath(QStringLiteral("all.cgns")), m_blocks);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The suffix is judged on the file name alone: "case.v2/out" has a dot in its directory and still
// gets ".x", while "out.grid" stays as it is.
void TestZoneGridExport::fileName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix") << "out" << "out.x";
    QTest::newRow("own suffix") << "out.grid" << "out.grid";
    QTest::newRow("dotted directory") << "case.v2/out" << "case.v2/out.x";
}

void TestZoneGridExport::fileName()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("case.v2")));
    // Nothing is selected, so although selectedOnly is set, all three blocks are expected.
    QVERIFY(m_simulation->ExportZoneGrids(kGridExportViewer, m_dir->filePath(given), true));
    QCOMPARE(GridExportBytes(m_dir->filePath(written)), LaidGridFile(m_blocks));
    if (given != written)
        QVERIFY(!QFile::exists(m_dir->filePath(given)));
}

// An empty path makes the export ask. The queued answer "chosen" has no suffix and goes through
// the same rule as a given path, giving "chosen.x".
void TestZoneGridExport::askedForPath()
{
    const QString path = m_dir->filePath(QStringLiteral("chosen"));
    m_environment->prompt.QueueFiles({path});
    QVERIFY(FileQuestion::IsFirstQuestionPending());
    QVERIFY(m_simulation->ExportZoneGrids(kGridExportViewer, QString(), true));
    QCOMPARE(m_environment->prompt.Transcript().size(), 1);
    QCOMPARE(m_environment->prompt.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(m_environment->prompt.Transcript().first().title, QStringLiteral("Select grid file"));
    // The question went through the program's one file question.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
    QCOMPARE(GridExportBytes(path + QStringLiteral(".x")), LaidGridFile(m_blocks));
}

// No file is queued, so the question comes back without an answer: the export returns false after
// one question and the directory listing is unchanged.
void TestZoneGridExport::cancelledQuestion()
{
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    QVERIFY(!m_simulation->ExportZoneGrids(kGridExportViewer, QString(), true));
    QCOMPARE(m_environment->prompt.Transcript().size(), 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
}

void TestZoneGridExport::withoutZones()
{
    // The pointers would dangle once the zones are removed on the next line.
    m_zones.clear();
    m_simulation->RemoveItemsOfKind(CKelvoItem::kZoneKind);
    QVERIFY(!m_simulation->ExportZoneGrids(kGridExportViewer, QString(), false));
    // The path was empty, yet nothing was asked: the export gives up before the question when
    // there is nothing to write.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestZoneGridExport::zoneWithoutGridFailsWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("kept.x"));
    QVERIFY(WriteBytes(path, QByteArray("old grid")));
    // The middle zone's grid file is gone: writing the other two would put
    // the third zone's block where a reader expects the second zone's.
    const QString missing = m_dir->filePath(QStringLiteral("missing.x"));
    m_zones[1]->SetGridAbsoluteFileName(missing);
    m_zones[1]->ReloadGrid();
    // Drops grids already read, so that zone 1 cannot be served from memory.
    CGridManager::Instance()->ClearCaches();
    // The failure names the zone.
    const QRegularExpression named(QStringLiteral("No grid for item %1\\b").arg(m_zones[1]->GetItemId()));
    // One call covers one message, so it is repeated before the second export. A warning that
    // never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, named);
    QVERIFY(!m_simulation->ExportZoneGrids(kGridExportViewer, path, false));
    // The old content survives, so the target must not be opened for writing before all grids are
    // known to be there.
    QCOMPARE(GridExportBytes(path), QByteArray("old grid"));
    QTest::ignoreMessage(QtWarningMsg, named);
    QVERIFY(!m_simulation->ExportZoneGrids(kGridExportViewer, m_dir->filePath(QStringLiteral("new.x")), false));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("new.x"))));
}

QTEST_MAIN(TestZoneGridExport)
#include "tst_zonegridexport.moc"
