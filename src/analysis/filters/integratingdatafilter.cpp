/*
 * Carries the work shared by filters that integrate over surfaces: reacting to changes of the
 * evaluated surfaces, publishing a finished table, and writing and reading the saved tail. The
 * slots find a surface through the virtual index lookup, drop or invalidate its cache and then
 * call Evaluate, which the concrete filter supplies. PublishSamples resets the per-sample state
 * for a new total, recounts and announces the data. The base's simulation and viewer ids decide
 * which surfaces belong to the filter.
 */
#include "analysis/filters/integratingdatafilter.h"

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/variablecolumn.h"
#include "core/boundedread.h"
#include "core/dataproperty.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
const QString kIntegratingSourceCategory = QStringLiteral("Sample Source");
const QString kIntegratingEvaluatedItems = QStringLiteral("EvaluatedItems");
} // namespace

CIntegratingDataFilter::CIntegratingDataFilter(DataFilterType_e type, qint64 simulationId, qint64 viewerId)
    : CDataFilter(type, simulationId, true)
{
    // The base constructor receives only the simulation, so the viewer is set here.
    // IsOfSampleSource compares against both.
    SetViewerId(viewerId);
}

void CIntegratingDataFilter::RecountSamples(qint64 limit, bool notify)
{
    FilterSamples(limit, notify);
}

QByteArray CIntegratingDataFilter::EncodeColumnId(qint64 column) const
{
    QByteArray bytes;
    // QDataStream writes a qint64 as eight big-endian bytes by default, so column 5 becomes seven
    // zero bytes followed by 05.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << column;
    return bytes;
}

qint64 CIntegratingDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    QDataStream in(encoded);
    // A failed read stores 0, not the initial -1, and 0 could pass for a real column. The stream
    // status is therefore what tells a short array from a valid id. Bytes after the first eight
    // are ignored.
    qint64 column = -1;
    in >> column;
    return in.status() == QDataStream::Ok ? column : -1;
}

QByteArray CIntegratingDataFilter::EncodeVariableId(qint64 variableId) const
{
    return EncodeVariableColumnId(variableId);
}

qint64 CIntegratingDataFilter::DecodeVariableId(const QByteArray &encoded) const
{
    return DecodeVariableColumnId(encoded);
}

// ---- Sample source ---------------------------------------------------------------

void CIntegratingDataFilter::BuildSampleSourceProperties(int itemCount)
{
    // The simulation may not be found; the name is then shown as an empty string.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    AddCategory(kIntegratingSourceCategory, QString());
    SetProperty(CDataProperty::CreateText(kIntegratingSourceCategory, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    // PublishSamples writes its count under this same key, so the two uses of the name must stay
    // in step.
    SetProperty(CDataProperty::CreateTextWithButton(kIntegratingSourceCategory, kIntegratingEvaluatedItems,
                                                    QStringLiteral("Evaluated Items"), QStringLiteral("Not Set"),
                                                    QString(), QString::number(itemCount), true, 0));
}

bool CIntegratingDataFilter::IsOfSampleSource(const ISelectable *selectable) const
{
    // A null selectable is simply not of the source, which lets the slots pass their argument on
    // unchecked.
    return selectable && selectable->GetSimulationId() == GetSimulationId()
           && selectable->GetViewerId() == GetViewerId();
}

void CIntegratingDataFilter::SlotSelectableDeleted(ISelectable *selectable)
{
    // The id is read only after the source test has passed, so a null pointer or a surface of
    // another viewer ends as -1 and causes no evaluation.
    const int k = IsOfSampleSource(selectable) ? IndexOfEvaluatedItem(selectable->GetSelectableId()) : -1;
    if (k < 0)
        return;
    // The entry goes before Evaluate runs, since the new table must no longer include the deleted
    // surface.
    RemoveEvaluatedItemAt(k);
    Evaluate();
}

void CIntegratingDataFilter::SlotSelectableUpdated(ISelectable *selectable)
{
    const int k = IsOfSampleSource(selectable) ? IndexOfEvaluatedItem(selectable->GetSelectableId()) : -1;
    if (k < 0)
        return;
    // The surface changed: its cached records no longer hold.
    InvalidateEvaluatedItem(k);
    // The other surfaces keep their caches, so only the invalidated one has to be integrated
    // again.
    Evaluate();
}

void CIntegratingDataFilter::SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId)
{
    if (FollowsTimeOf(viewerId, simulationId))
        Evaluate();
}

bool CIntegratingDataFilter::AskEvaluatedItems(const QVector<qint64> &currentIds,
                                               const std::function<bool(const ISelectable &)> &offers,
                                               QVector<qint64> &tickedIds)
{
    SSelectableQuestion question;
    question.title = QStringLiteral("Evaluated Items");
    question.headline = QStringLiteral("Selected examined items");
    question.simulationId = GetSimulationId();
    question.viewerId = GetViewerId();
    // The null test comes first because offers takes a reference. The rows keep the order of the
    // manager's list.
    for (const ISelectable *selectable :
         CSelectableManager::Instance()->GetSelectableList(GetViewerId(), GetSimulationId())) {
        if (selectable && offers(*selectable))
            question.selectableIds.append(selectable->GetSelectableId());
    }
    question.checkedIds = currentIds;
    return AskSelectables(question, tickedIds);
}

void CIntegratingDataFilter::PublishSamples(qint64 total, int itemCount)
{
    // The flag vectors are indexed by int, so total has to fit into one. Clearing the kept list
    // below goes with this, because its entries refer to samples of the previous table.
    RemainingFlags().resize(int(total));
    SelectedFlags() = QVector<bool>(int(total), false);
    SetTotalSamples(total);
    if (!KeptSamples().isEmpty())
        KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), total);
    SetPropertyValue(kIntegratingEvaluatedItems, QString::number(itemCount));
    // The recount needs the new sizes and total, and the signal comes after it so that listeners
    // find flags and counts that match the new table.
    RecountSamples(0, true);
    emit SignalSampleDataChanged(GetId());
}

// ---- Saved tail -----------------------------------------------------------------

QByteArray CIntegratingDataFilter::SaveIntegrationTail(const QVector<qint64> &variableIds,
                                                       const QVector<qint64> &selectableIds) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The qualified call matters: a plain Save() would dispatch to the concrete filter's override,
    // and one built on this tail would then call itself without end. LoadIntegrationTail reads the
    // fields in exactly this order, so both must change together.
    out << CDataFilter::Save();
    out << qint64(variableIds.size());
    // Each variable is written as its own length-prefixed block, because a description has no
    // fixed size. Two variables give a count of 2 followed by two blocks.
    for (qint64 id : variableIds)
        out << EncodeVariableId(id);
    out << GetRangeFilterColumnIds();
    out << CSelectableManager::Instance()->WriteSelectableList(selectableIds);
    return bytes;
}

bool CIntegratingDataFilter::LoadIntegrationTail(const QByteArray &bytes, double version,
                                                 QVector<qint64> &variableIds, QVector<qint64> &selectableIds)
{
    // The whole tail is read before the base changes anything.
    QDataStream in(bytes);
    QByteArray baseBytes;
    if (!BoundedRead::Bytes(in, baseBytes))
        return false;
    qint64 variableCount = 0;
    in >> variableCount;
    // Each encoded variable takes at least its four-byte length.
    if (in.status() != QDataStream::Ok || variableCount < 0 || variableCount > in.device()->bytesAvailable() / 4)
        return false;
    // The count was held against the bytes left before this allocation, so a corrupt value cannot
    // request a huge vector. With 40 bytes left at most 10 variables are accepted.
    QVector<QByteArray> encodedVariables(static_cast<int>(variableCount));
    for (QByteArray &encoded : encodedVariables) {
        if (!BoundedRead::Bytes(in, encoded))
            return false;
    }
    int columnCount = 0;
    if (!BoundedRead::Count(in, 8, columnCount))
        return false;
    QVector<qint64> columns(columnCount);
    for (qint64 &column : columns)
        in >> column;
    QByteArray selectableBytes;
    // One check covers the whole column loop, because a QDataStream keeps its first error until it
    // is reset.
    if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, selectableBytes))
        return false;

    if (!CDataFilter::Load(baseBytes, version))
        return false;
    // The tail repeats the base's list; a list that does not pair with the
    // base's ranges would break every recount, so the base's stays.
    ReplaceRangeColumnIds(columns);
    // The output lists are touched only from here on, so a caller's lists stay as they were on
    // failure. A variable that cannot be found is appended as -1, not dropped, which keeps the
    // saved length and order; the caller has to handle that value.
    variableIds.clear();
    for (const QByteArray &encoded : encodedVariables)
        variableIds.append(DecodeVariableId(encoded));
    selectableIds = CSelectableManager::Instance()->ReadSelectableList(selectableBytes, GetViewerId(),
                                                                       GetSimulationId());
    return true;
}
