#pragma once
// Doubles for the data filter tests: a filter kind over a table the test lays
// out, a registry that numbers and owns filters, a directory of data
// sources, and dialogs that answer from a script.

#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/randomkey.h"
#include "core/dataproperty.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QQueue>
#include <QStringList>

#include <memory>
#include <vector>

// Installs a fixed source of random values for as long as it lives.
class CFixedKeySource
{
public:
    explicit CFixedKeySource(quint32 value) { SetRandomKeySource([value] { return value; }); }
    ~CFixedKeySource() { SetRandomKeySource(RandomKeySource()); }
    CFixedKeySource(const CFixedKeySource &) = delete;
    CFixedKeySource &operator=(const CFixedKeySource &) = delete;
};

// What a load may change of any filter, as text: quicker to compare, cut
// after cut, than the whole saved bytes.
inline QString FilterState(const CDataFilter &filter)
{
    QStringList parts;
    parts << QString::number(filter.GetSaveIndex()) << QString::number(filter.GetRandomKey())
          << QString::number(filter.GetTotalSamples()) << QString::number(filter.GetUseCount());
    for (qint64 s = 0; s < filter.GetTotalSamples(); ++s)
        parts << QStringLiteral("%1%2").arg(filter.IsSampleSelected(int(s))).arg(filter.IsSampleVisible(int(s)));
    for (qint64 v : filter.GetKeptSamples() + filter.GetRangeFilterColumnIds())
        parts << QString::number(v);
    for (const QPointF &range : filter.GetRangeFilterRanges())
        parts << QString::number(range.x()) << QString::number(range.y());
    parts << filter.GetPropertyString(QStringLiteral("Name"), QString());
    return parts.join(QLatin1Char(' '));
}

// Where to cut saved bytes: every point of the first and the last bytes
// given, and every stride-th point between, where a long property sheet
// lies whose own cuts its tests cover.
inline QVector<int> CutPoints(int size, int head, int tail, int stride)
{
    QVector<int> points;
    for (int cut = 0; cut < size; cut += (cut < head || cut >= size - tail) ? 1 : stride)
        points.append(cut);
    return points;
}

// Columns by id, each with a name and a value per sample (999999.0 past the
// end); the recount is the plain filtering step unless a test sets steps.
class CTableDataFilter : public CDataFilter
{
public:
    explicit CTableDataFilter(qint64 simulationId = 1, DataFilterType_e type = DataFilter_Flux,
                              bool registerNow = false)
        : CDataFilter(type, simulationId, registerNow)
    {
    }

    using CDataFilter::FilterSamples;
    using CDataFilter::GetPickTarget;
    using CDataFilter::GetSampleTags;
    using CDataFilter::KeptSamples;
    using CDataFilter::RemainingFlags;
    using CDataFilter::RequestPick;
    using CDataFilter::SelectedFlags;
    using CDataFilter::SetItemId;
    using CDataFilter::SetSelectableId;
    using CDataFilter::SetViewerId;
    using CDataFilter::SFilterSteps;

    // As a kind lays out a fresh table: the remaining flags keep what they
    // had (new ones false), the selection and the kept list are cleared.
    void SetTable(qint64 total)
    {
        RemainingFlags().resize(int(total));
        SelectedFlags() = QVector<bool>(int(total), false);
        SetTotalSamples(total);
        KeptSamples().clear();
        RecountSamples(0, true);
    }
    void AddColumn(qint64 id, const QString &name, const QVector<double> &values)
    {
        m_ids.append(id);
        m_names.insert(id, name);
        m_values.insert(id, values);
    }
    void SetColumnIds(const QVector<qint64> &ids) { m_ids = ids; }

    void RecountSamples(qint64 limit, bool notify) override
    {
        ++recounts;
        FilterSamples(limit, notify, steps);
    }
    QVector<qint64> GetColumnIds() const override
    {
        ++idReads;
        return m_ids;
    }
    QString GetColumnName(qint64 column) const override { return m_names.value(column); }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override
    {
        ++valueReads;
        lastRange = range;
        QVector<double> values;
        for (qint64 s = range.x(); s <= range.y(); ++s) {
            if (onlyRemaining && !IsSampleVisible(int(s)))
                continue;
            if (s < 0 || s >= GetTotalSamples())
                continue;
            values.append(GetValue(s, column));
        }
        return values;
    }
    double GetValue(qint64 sample, qint64 column) const override
    {
        const QVector<double> values = m_values.value(column);
        return sample >= 0 && sample < values.size() ? values.at(int(sample)) : kDataFilterNoValue;
    }
    QByteArray EncodeColumnId(qint64 column) const override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << column;
        return bytes;
    }
    qint64 DecodeColumnId(const QByteArray &encoded) const override
    {
        QDataStream in(encoded);
        qint64 column = -1;
        in >> column;
        return m_ids.contains(column) ? column : -1;
    }

    SFilterSteps steps;
    int recounts = 0;
    mutable int valueReads = 0;
    mutable int idReads = 0;
    mutable QPoint lastRange;

private:
    QVector<qint64> m_ids;
    QMap<qint64, QString> m_names;
    QMap<qint64, QVector<double>> m_values;
};

// Numbers filters as the manager does (the last id plus one) and owns them.
class CTestFilterRegistry : public IDataFilterRegistry
{
public:
    CTestFilterRegistry() { SetDataFilterRegistry(this); }
    ~CTestFilterRegistry() override
    {
        SetDataFilterRegistry(nullptr);
        for (CDataFilter *filter : m_filters)
            delete filter;
    }

    void AddDataFilter(CDataFilter *filter) override
    {
        calls.append(QStringLiteral("add"));
        if (m_filters.contains(filter))
            return;
        filter->SetId(m_filters.isEmpty() ? 1 : m_filters.last()->GetId() + 1);
        m_filters.append(filter);
    }
    void DeleteDataFilter(qint64 id) override
    {
        calls.append(QStringLiteral("delete %1").arg(id));
        for (int i = 0; i < m_filters.size(); ++i) {
            if (m_filters.at(i)->GetId() == id) {
                delete m_filters.takeAt(i);
                return;
            }
        }
    }
    bool Lists(const CDataFilter *filter) const { return m_filters.contains(const_cast<CDataFilter *>(filter)); }

    QStringList calls;

private:
    QVector<CDataFilter *> m_filters;
};

// The data sources of the analysis items, in the order the test adds them.
class CTestSourceDirectory : public IDataSourceDirectory
{
public:
    CTestSourceDirectory() { SetDataSourceDirectory(this); }
    ~CTestSourceDirectory() override { SetDataSourceDirectory(nullptr); }

    CDataSource *Add(qint64 dataFilterId)
    {
        m_sources.push_back(std::make_unique<CDataSource>(-1, dataFilterId));
        return m_sources.back().get();
    }
    QVector<CDataSource *> GetAllDataSources() const override
    {
        QVector<CDataSource *> all;
        for (const auto &source : m_sources)
            all.append(source.get());
        return all;
    }

private:
    std::vector<std::unique_ptr<CDataSource>> m_sources;
};

// Answers range questions from a queue: an entry accepts with its lists, an
// empty queue cancels. Records each question.
class CScriptedFilterDialogs : public IDataFilterDialogs
{
public:
    struct SRangeAnswer
    {
        QVector<qint64> columnIds;
        QVector<QPointF> ranges;
    };

    CScriptedFilterDialogs() { SetDataFilterDialogs(this); }
    ~CScriptedFilterDialogs() override { SetDataFilterDialogs(nullptr); }

    bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &) override
    {
        asked.append(QStringLiteral("selectables ") + question.title);
        return false;
    }
    bool AskColumns(const SColumnQuestion &question, QVector<qint64> &) override
    {
        asked.append(QStringLiteral("columns ") + question.title);
        return false;
    }
    bool AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds, QVector<QPointF> &ranges) override
    {
        asked.append(QStringLiteral("ranges %1").arg(dataFilterId));
        if (rangeAnswers.isEmpty())
            return false;
        const SRangeAnswer answer = rangeAnswers.dequeue();
        columnIds = answer.columnIds;
        ranges = answer.ranges;
        return true;
    }

    bool AskDataSourceColumns(const SDataSourceQuestion &question, QVector<qint64> &columns) override
    {
        asked.append(QStringLiteral("data source ") + question.title);
        dataSourceQuestions.append(question);
        if (columnAnswers.isEmpty())
            return false;
        columns = columnAnswers.dequeue();
        return true;
    }
    bool AskCheckList(const SCheckListQuestion &question, QVector<bool> &checked) override
    {
        asked.append(QStringLiteral("check list ") + question.title);
        checkListQuestions.append(question);
        if (checkAnswers.isEmpty())
            return false;
        checked = checkAnswers.dequeue();
        return true;
    }

    QQueue<SRangeAnswer> rangeAnswers;
    // Accepted answers in turn; an empty queue cancels.
    QQueue<QVector<qint64>> columnAnswers;
    QQueue<QVector<bool>> checkAnswers;
    QVector<SDataSourceQuestion> dataSourceQuestions;
    QVector<SCheckListQuestion> checkListQuestions;
    QStringList asked;
};
