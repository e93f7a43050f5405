// The base of the analysis item widgets: drags and drops go to the item, a
// double click activates it, and a widget whose item was deleted takes no
// drop and activates nothing; the filter of a source is found by index.

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/filters/datafiltermanager.h"
#include "analyzeitemdoubles.h"
#include "dropdoubles.h"
#include "frame/itempanelpayload.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// The caller owns the returned data, so the tests hold it in a unique_ptr. The same selectable id
// goes into two lists of the payload, which makes it the one thing that differs between one drag
// and another.
QMimeData *SurfaceDrag(qint64 selectableId)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kItemPanelMimeType),
                  WriteItemPanelPayload({3, 4, {selectableId}, {8}, {selectableId}}));
    return mime;
}

// Whether the widget accepted a drag entering with the data.
bool DragEnters(QWidget &widget, const QMimeData &mime)
{
    // The event is marked ignored before it is sent, so an accepted event can only be the work of
    // the widget's handler.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// sendEvent delivers synchronously, so an activation has been emitted by the time this returns and
// a spy can be read at once.
void DoubleClick(QWidget &widget)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
} // namespace

// Qt Test runs init and cleanup around every test row, so each one starts with empty managers and
// a single known surface.
class TestAnalyzeItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setUp();
    void liveItemTakesDropsAndActivates();
    void deletedItemTakesNothing();
    void filterOfSource_data();
    void filterOfSource();

private:
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CDropSurface> m_surface;
};

void TestAnalyzeItemWidget::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
    // 51 is the id the accepted drag carries. The refused drag carries 52, for which the fixture
    // makes no surface.
    m_surface = std::make_unique<CDropSurface>(51, 4, 3, QVector<qint64>{0});
    m_surface->variableId = 2;
}

void TestAnalyzeItemWidget::cleanup()
{
    // Pending deletions run first, while the managers and the surface still exist.
    FlushDeferredDeletes();
    // The item manager was given a raw pointer to the filter manager, so it has to go first.
    m_items.reset();
    m_filters.reset();
    m_surface.reset();
    m_keys.reset();
}

// Despite its name this is an ordinary test, not a fixture hook: Qt Test gives init and cleanup a
// special role, but not setUp.
void TestAnalyzeItemWidget::setUp()
{
    CAnalyzeItemWidget widget(7);
    QCOMPARE(widget.GetItemId(), qint64(7));
    QVERIFY(widget.acceptDrops());
    QVERIFY(widget.hasMouseTracking());
    // With the Ignored policy a layout disregards the size hint and gives the widget whatever room
    // there is.
    QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(widget.sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    widget.SetItemId(9);
    QCOMPARE(widget.GetItemId(), qint64(9));
}

void TestAnalyzeItemWidget::liveItemTakesDropsAndActivates()
{
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    CAnalyzeItemWidget widget(chart->GetId());
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);

    // A drop event keeps just a pointer to its data, so the data is declared before the event and
    // outlives it.
    const std::unique_ptr<QMimeData> drag(SurfaceDrag(51));
    QVERIFY(DragEnters(widget, *drag));
    const std::unique_ptr<QMimeData> stranger(SurfaceDrag(52));
    QVERIFY(!DragEnters(widget, *stranger));

    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drop);
    // Exactly one source: the two drags that entered add nothing, and the drop adds one.
    QCOMPARE(chart->GetDataSourceCount(), qint64(1));

    DoubleClick(widget);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toLongLong(), chart->GetId());
}

void TestAnalyzeItemWidget::deletedItemTakesNothing()
{
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    // The id is copied because the item pointer must not be used after the deletion below.
    const qint64 id = chart->GetId();
    CAnalyzeItemWidget widget(id);
    m_items->DeleteAnalyzeItem(id);
    FlushDeferredDeletes();
    QVERIFY(!m_items->GetAnalyzeItem(id));
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    // A drop that still made a filter for the deleted item would raise this count.
    const int filtersBefore = m_filters->GetDataFilters().size();

    const std::unique_ptr<QMimeData> drag(SurfaceDrag(51));
    QVERIFY(!DragEnters(widget, *drag));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drop);
    QCOMPARE(m_filters->GetDataFilters().size(), filtersBefore);

    DoubleClick(widget);
    QCOMPARE(activated.count(), 0);
    // Index 0 would be the first one valid on a live item; without the item even that gives null.
    QVERIFY(!widget.GetDataFilterOfSource(0));
}

void TestAnalyzeItemWidget::filterOfSource_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("filter");
    QTest::newRow("first") << qint64(0) << 0;
    QTest::newRow("second") << qint64(1) << 1;
    // Two sources have the indexes 0 and 1, so 2 is the first one past the end. A filter of -1 in
    // a row stands for an expected null.
    QTest::newRow("the source count") << qint64(2) << -1;
    QTest::newRow("negative") << qint64(-1) << -1;
}

void TestAnalyzeItemWidget::filterOfSource()
{
    QFETCH(qint64, index);
    QFETCH(int, filter);

    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    QVector<CDataFilter *> filters;
    for (int i = 0; i < 2; ++i) {
        filters.append(new CTextColumnsFilter);
        // The source names its filter by id, so source i leads to filters[i] and the order of
        // adding fixes the index.
        CDataSource source(chart->GetId(), filters.last()->GetId());
        source.SetIdList({1}, 0);
        chart->AddDataSource(source);
    }
    CAnalyzeItemWidget widget(chart->GetId());
    // Pointers are compared, so an equal but different filter would fail. The test on the sign
    // also keeps -1 away from at().
    QCOMPARE(widget.GetDataFilterOfSource(index), filter < 0 ? nullptr : filters.at(filter));
}

QTEST_MAIN(TestAnalyzeItemWidget)
#include "tst_analyzeitemwidget.moc"
