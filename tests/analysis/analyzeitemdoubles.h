#pragma once
// Doubles for the analysis item tests: an item kind whose type and answers
// the test chooses, widgets that write down what their item tells them, a
// work table that follows its chart, and a counting source of random keys.

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/randomkey.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QStringList>

// Keys 1, 2, 3 ... in the order they are drawn, for as long as it lives.
class CCountingKeySource
{
public:
    CCountingKeySource()
    {
        SetRandomKeySource([this] {
            ++m_drawn;
            // The value whose key is m_drawn.
            return quint32(((quint64(m_drawn) << 32) + 0x7FFFFFFEull) / 0x7FFFFFFFull);
        });
    }
    ~CCountingKeySource() { SetRandomKeySource(RandomKeySource()); }
    CCountingKeySource(const CCountingKeySource &) = delete;
    CCountingKeySource &operator=(const CCountingKeySource &) = delete;

private:
    qint64 m_drawn = 0;
};

// Writes each notification as "<widget> <what> <arguments>" into a log
// shared by the widgets of a test.
class CRecordingItemWidget : public CAnalyzeItemWidget
{
public:
    CRecordingItemWidget(qint64 itemId, int index, QStringList *log)
        : CAnalyzeItemWidget(itemId)
        , m_index(index)
        , m_log(log)
    {
    }

    void Refresh() override { Note(QStringLiteral("refresh")); }
    void OnDataSourceAdded(qint64 i) override { Note(QStringLiteral("added %1").arg(i)); }
    void OnDataSourceRemoved(qint64 i) override { Note(QStringLiteral("removed %1").arg(i)); }
    void OnDataSourceChanged(qint64 i) override { Note(QStringLiteral("changed %1").arg(i)); }
    void OnSampleCountChanged(qint64 i, qint64 n) override { Note(QStringLiteral("count %1 %2").arg(i).arg(n)); }
    void OnSampleDataChanged(qint64 i) override { Note(QStringLiteral("data %1").arg(i)); }
    void OnSampleSelected(qint64 i, const QVector<qint64> &samples, qint64 sender) override
    {
        Note(QStringLiteral("selected %1 %2 %3").arg(i).arg(Join(samples)).arg(sender));
    }
    void OnSampleSelectionChanged(qint64 i, qint64 sample, qint64 sender) override
    {
        Note(QStringLiteral("selection %1 %2 %3").arg(i).arg(sample).arg(sender));
    }
    void OnSampleVisibleChanged(qint64 i, qint64 sample) override
    {
        Note(QStringLiteral("visible %1 %2").arg(i).arg(sample));
    }
    void OnSampleVisibleChanged(qint64 i, const QVector<qint64> &samples) override
    {
        Note(QStringLiteral("visibles %1 %2").arg(i).arg(Join(samples)));
    }

private:
    static QString Join(const QVector<qint64> &values)
    {
        QStringList texts;
        for (qint64 v : values)
            texts << QString::number(v);
        return texts.join(QLatin1Char(','));
    }
    void Note(const QString &text) { m_log->append(QStringLiteral("w%1 %2").arg(m_index).arg(text)); }

    int m_index;
    QStringList *m_log;
};

// An item of any type: it registers with the installed manager, makes a
// recording widget for each index asked, and counts OnDataSourcesChanged.
class CTestAnalyzeItem : public CAnalyzeItem
{
public:
    explicit CTestAnalyzeItem(int type, const QVector<qint64> &supported = {}, bool single = false,
                              bool registerNow = true)
        : m_single(single)
    {
        SetType(type);
        SetSupportedDataFilterTypes(supported);
        BuildGraphicsProperties();
        if (registerNow)
            Register();
    }

    using CAnalyzeItem::SetWidget;

    bool IsSingleDataSource() const override { return m_single; }
    void OnDataSourcesChanged() override { ++sourcesChanged; }
    CAnalyzeItemWidget *GetWidget(int index) override
    {
        if (!ExistingWidget(index) && (index == 0 || index == 1))
            SetWidget(index, new CRecordingItemWidget(GetId(), index, &widgetLog));
        return ExistingWidget(index);
    }
    bool BuildDataProperties(CDataSource &source) override
    {
        return refuseSources ? false : CAnalyzeItem::BuildDataProperties(source);
    }

    QStringList widgetLog;
    int sourcesChanged = 0;
    bool refuseSources = false;

private:
    bool m_single;
};

// The companion of a chart: its reference names the chart's key, and it
// names the chart as its linked item.
class CTestWorkTable : public CTestAnalyzeItem
{
public:
    explicit CTestWorkTable(qint64 chartId)
        : CTestAnalyzeItem(AnalyzeItem_WorkTable, {}, false, false)
        , m_chartId(chartId)
    {
        Register();
    }

    qint64 GetLinkedItemId() const override { return m_chartId; }
    QByteArray GetReference() const override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(AnalyzeItem_WorkTable) << ChartKey();
        return bytes;
    }
    bool IsReference(const QByteArray &reference) const override { return reference == GetReference(); }

private:
    qint64 ChartKey() const
    {
        const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
        const CAnalyzeItem *chart = manager ? manager->GetAnalyzeItem(m_chartId) : nullptr;
        return chart ? chart->GetRandomKey() : -1;
    }

    qint64 m_chartId;
};

// Makers of the test kinds for types 0 to 6 and the work table.
inline void RegisterTestKinds(CAnalyzeItemManager &manager)
{
    for (int type = AnalyzeItem_CustomTable; type <= AnalyzeItem_TimeHistory; ++type) {
        const bool chart = type >= AnalyzeItem_Custom2D;
        const QVector<qint64> supported = chart ? QVector<qint64>{0, 1, 6} : QVector<qint64>{};
        const bool single = type == AnalyzeItem_TimeHistory;
        manager.SetItemMaker(type, [type, supported, single] { return new CTestAnalyzeItem(type, supported, single); });
    }
    manager.SetWorkTableMaker([](qint64 chartId) { return new CTestWorkTable(chartId); });
}

// Runs the deletions handed to the event loop.
inline void FlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
