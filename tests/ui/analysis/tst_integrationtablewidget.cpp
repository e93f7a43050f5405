// A face of the unit cube under a pressure of 3 dropped on a force
// integration table: the table widget shows the pressure drag in the
// column the filter names, printed as the item's format asks.

#include "../../drawables/surfaceblockfixture.h"
#include "../../selectables/surfaceselectabledoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "analysis/integrationtableitems.h"
#include "frame/framedocumenthost.h"
#include "frame/itempanelpayload.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/analysis/numbertablewidgetitem.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

namespace
{
// The block fixture, the simulation time, the face and the drop payload all carry this viewer id,
// so the dropped ids refer to the objects built in the test.
const qint64 kCubeTableViewer = 77;
const qint64 kCubeTableItem = 1;
} // namespace

class TestIntegrationTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void droppedCubeFaceShowsItsDrag();
};

void TestIntegrationTableWidget::initTestCase()
{
    // Static because Install receives its address: a local host would be gone before the test slot
    // runs.
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
    // This has to come before the test asks the item for its widget and casts it to
    // CTableItemWidget.
    RegisterTableItemWidgetMakers();
}

void TestIntegrationTableWidget::droppedCubeFaceShowsItsDrag()
{
    CDataFilterManager filters;
    auto items = std::make_unique<CAnalyzeItemManager>(&filters);
    CSurfaceBlockFixture block(kCubeTableViewer);
    QVERIFY(block.IsValid());
    CSimulationManager::Instance()->SetSimulationTime(kCubeTableViewer, block.SimulationId(), 0.0);
    const IVector3D dims(2, 2, 2);
    block.Simulation()->AddBlockItem(kCubeTableItem, dims, QStringLiteral("cube"));
    // Subtracting 1 turns the indices 1 and 2 into the coordinates 0 and 1, which gives a face of
    // area 1.
    block.AddGrid(kCubeTableItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1), double(k - 1));
    });
    const QVector<qint64> pressure = block.AddFields(
        kCubeTableItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                                    return 3.0;
                                }}});
    // The face lives until the end of the test because the payload names it by id alone; its mask
    // 8 is repeated in the payload.
    CTestSurfaceSelectable face(8, block.SimulationId(), kCubeTableViewer, kCubeTableItem, 0, true);

    auto *item = new CForceIntegrationItem;
    auto *widget = qobject_cast<CTableItemWidget *>(item->GetWidget(0));
    QVERIFY(widget);
    item->InitializeWidget(0);

    SItemPanelPayload payload;
    payload.viewerId = kCubeTableViewer;
    payload.simulationId = block.SimulationId();
    payload.itemIds = {kCubeTableItem};
    payload.masks = {8};
    payload.selectableIds = {face.GetSelectableId()};
    QMimeData mime;
    mime.setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    QVERIFY(item->CanAcceptDrop(&mime));
    item->DropMimeData(&mime);
    QCOMPARE(item->GetDataSourceCount(), qint64(1));

    // This simulation presets no variables: the user's choice of pressure.
    auto *filter = qobject_cast<CForceIntegrationDataFilter *>(filters.GetDataFilter(item->GetDataSourceFilterId(0)));
    QVERIFY(filter);
    // The first input takes the pressure field and the other five hold -1, so no other field
    // enters the integration.
    filter->SetInputVariables({pressure.value(0), -1, -1, -1, -1, -1});
    filter->Evaluate();

    // The column is looked up by its header so that the test doesn't depend on the column order;
    // without a match the -1 stays and fails the check below.
    int dragColumn = -1;
    for (qint64 c = 0; c < item->GetColumnCount(); ++c) {
        if (item->GetColumnHeader(c) == QLatin1String("Drag Force [Pressure]"))
            dragColumn = int(c);
    }
    QVERIFY(dragColumn >= 0);
    QCOMPARE(widget->GetBlockCount(), qint64(1));
    // The widget's block has one more column in front of the item's: item column 4 would be read
    // from cell column 5.
    const CNumberTableWidgetItem *cell = widget->GetBlockCell(0, 0, dragColumn + 1);
    QVERIFY(cell);
    // Pressure 3 over area 1 has magnitude 3, the sign comes from the direction of the face, and
    // the text has no trailing decimals.
    QCOMPARE(cell->text(), QStringLiteral("-3"));
    items.reset();
    // Posted deletions run here, while the filters and the block, which are locals, still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestIntegrationTableWidget)
#include "tst_integrationtablewidget.moc"
