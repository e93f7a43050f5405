// A module clearing the data caches before it opens or reloads a simulation:
// the grid manager's per-file caches empty, loaded grids stay loaded.

#include "core/services/memorymanager.h"
#include "frame/moduleinterface.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmanager.h"
#include "grid/gridmask.h"

#include <QtTest>

namespace
{

class CReloadingModule : public CPlainModule
{
public:
    CReloadingModule()
        : CPlainModule(0, QStringLiteral("Reloading"))
    {
    }

    using CModuleInterface::ClearDataCaches;
};

// A grid fixture of the grid tests.
const QString kFile = QDir::cleanPath(QStringLiteral(VORNA_TEST_DATA_DIR "/../../grid/data/savegrid/two_blocks_code2.xyz"));

} // namespace

class TestModuleDataCaches : public QObject
{
    Q_OBJECT

private slots:
    void clearingEmptiesTheFileCachesAndUnloadsNothing_data();
    void clearingEmptiesTheFileCachesAndUnloadsNothing();
};

void TestModuleDataCaches::clearingEmptiesTheFileCachesAndUnloadsNothing_data()
{
    QTest::addColumn<bool>("gridManagerExists");

    // Without a grid manager there is nothing of it to clear; the caches stay.
    QTest::newRow("no grid manager yet") << false;
    QTest::newRow("grid manager") << true;
}

void TestModuleDataCaches::clearingEmptiesTheFileCachesAndUnloadsNothing()
{
    QFETCH(bool, gridManagerExists);
    if (gridManagerExists)
        CGridManager::Instance();

    CGridFileCaches *caches = CGridFileCaches::Instance();
    caches->ClearCaches();
    CGridMask mask;
    mask.Init(kFile, 0, IVector3D(3, 2, 1), IVector3D(1, 1, 1), true);
    mask.MakeReady();
    QCOMPARE(mask.GetPoint(IVector3D(2, 1, 1)), DVector3D(2.0, 0.5, 0.0));
    // Detection and reading filled the file's caches.
    QCOMPARE(caches->FindFormatCode(kFile), 2);
    QVERIFY(caches->HasDescriptor(kFile));
    const qint64 itemId = mask.GetMemoryItemId();
    IMemoryItem *concrete = CMemoryManager::Instance()->GetItem(itemId, false);
    QVERIFY(concrete);
    const qint64 loaded = concrete->GetMemorySize();
    QVERIFY(loaded > 0);

    CReloadingModule module;
    module.ClearDataCaches();

    QCOMPARE(caches->FindFormatCode(kFile), gridManagerExists ? 0 : 2);
    QCOMPARE(caches->HasDescriptor(kFile), !gridManagerExists);
    QCOMPARE(concrete->GetMemorySize(), loaded);
    QCOMPARE(mask.GetPoint(IVector3D(3, 2, 1)), DVector3D(3.0, 1.0, 0.0));
    // The next look at the file reads it afresh.
    QCOMPARE(DetectGridFormat(kFile, true, false), 2);
    QCOMPARE(caches->FindFormatCode(kFile), 2);
}

QTEST_GUILESS_MAIN(TestModuleDataCaches)
#include "tst_moduledatacaches.moc"
