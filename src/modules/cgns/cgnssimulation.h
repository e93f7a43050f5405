#pragma once
// TCgnsSimulation: what turns a simulation class into a CGNS simulation: the
// file's reference state, its convergence histories shown as items, and the
// free-stream and gas answers taken from the reference state first, the base
// class answering where the file gives no usable value.

#include "core/item.h"
#include "grid/gridio/cgnsmetadata.h"
#include "modules/cgns/cgnsconvergenceitem.h"

#include <QList>

#include <QString>
#include <QVector>

template <typename T>
class TCgnsSimulation : public T
{
public:
    TCgnsSimulation(qint64 moduleId, qint64 convergenceItemKind, qint64 convergenceSelectableType)
        : T(moduleId), m_convergenceItemKind(convergenceItemKind),
          m_convergenceSelectableType(convergenceSelectableType)
    {
        this->SetName(QStringLiteral("CGNS"));
    }

    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        if (kind != m_convergenceItemKind)
            return T::CreateItem(kind, subKind, createSelectables, listIndex, itemId, secondaryKey);
        auto *item = new CCgnsConvergenceItem(m_convergenceItemKind, m_convergenceSelectableType);
        const qint64 id = itemId == -1 ? this->GetNextItemId() : itemId;
        item->SetItemId(id);
        item->SetSecondaryKey(secondaryKey);
        item->SetSimulationId(this->GetSimulationId());
        this->InsertItem(item, listIndex == -1 ? this->GetItemCount() : listIndex);
        if (createSelectables)
            item->CreateSelectables(-1);
        return id;
    }

    double GetGamma() const override
    {
        return HasUsableGamma() ? m_referenceState.specificHeatRatio.value : T::GetGamma();
    }
    double GetGasConstant() const override
    {
        return HasUsableGasConstant() ? m_referenceState.idealGasConstant.value : T::GetGasConstant();
    }
    // True while the specific heat ratio is assumed. Without a reference
    // state the values are the base class's, and so is the answer.
    bool IsGasPropertySeeded() const override
    {
        if (!m_referenceState.HasAnyValue())
            return T::IsGasPropertySeeded();
        return !HasUsableGamma();
    }
    double GetFreeStreamPressure() const override
    {
        return HasPositive(m_referenceState.pressure) ? m_referenceState.pressure.value : T::GetFreeStreamPressure();
    }
    double GetFreeStreamDensity() const override
    {
        double density = 0.0;
        return ReferenceDensity(&density) ? density : T::GetFreeStreamDensity();
    }
    double GetFreeStreamVelocity() const override
    {
        bool ok = false;
        const double velocity = GetReferenceVelocity(m_referenceState, &ok);
        return ok && velocity > 0.0 ? velocity : T::GetFreeStreamVelocity();
    }
    // True unless velocity, pressure and density all come from the file;
    // the base class's answer for a file without a reference state.
    bool IsFreeStreamSeeded() const override
    {
        if (!m_referenceState.HasAnyValue())
            return T::IsFreeStreamSeeded();
        bool ok = false;
        const double velocity = GetReferenceVelocity(m_referenceState, &ok);
        double density = 0.0;
        return !(ok && velocity > 0.0 && HasPositive(m_referenceState.pressure) && ReferenceDensity(&density));
    }

    // The reference state and the histories of a path (a file or a folder,
    // as the kind reads them).
    virtual SCgnsReferenceState GetCgnsReferenceState(const QString &path) const = 0;
    virtual QVector<SCgnsConvergenceHistory> GetCgnsConvergenceHistories(const QString &path) const = 0;

    const SCgnsReferenceState &GetReferenceState() const { return m_referenceState; }
    void SetReferenceState(const SCgnsReferenceState &state) { m_referenceState = state; }
    const QVector<SCgnsConvergenceHistory> &GetConvergenceHistories() const { return m_histories; }
    bool HasConvergenceHistory() const { return m_hasHistory; }
    qint64 GetConvergenceItemKind() const { return m_convergenceItemKind; }
    qint64 GetConvergenceSelectableType() const { return m_convergenceSelectableType; }

    // Makes one item per history on the first load; later loads only give
    // the existing items the history at their index again, and an item
    // whose index is now out of range keeps its data.
    void UpdateConvergenceItems()
    {
        const QList<CItem *> items = this->GetItemsOfKind(m_convergenceItemKind);
        if (items.isEmpty()) {
            for (int i = 0; i < m_histories.size(); ++i) {
                const qint64 id = this->CreateItem(m_convergenceItemKind, -1, false, -1, -1, -1);
                auto *item = dynamic_cast<CCgnsConvergenceItem *>(this->GetItem(id, -1));
                if (!item)
                    continue;
                const QString name = GetConvergenceHistoryName(m_histories[i]);
                item->SetNamePart(name, 0);
                item->SetString(QStringLiteral("LogName"), name, QString());
                item->SetString(QStringLiteral("FileName"), m_histories[i].filePath, QString());
                item->SetInt64(QStringLiteral("HistoryIndex"), i, CCgnsConvergenceItem::kNoHistoryIndex);
                item->SetHistory(m_histories[i]);
                item->CreateSelectables(-1);
            }
            return;
        }
        for (CItem *candidate : items) {
            auto *item = dynamic_cast<CCgnsConvergenceItem *>(candidate);
            if (!item)
                continue;
            const qint64 index =
                item->GetInt64(QStringLiteral("HistoryIndex"), CCgnsConvergenceItem::kNoHistoryIndex);
            if (index >= 0 && index < m_histories.size())
                item->SetHistory(m_histories[int(index)]);
        }
    }

protected:
    // Keeps the histories that have rows and column names.
    void SetConvergenceHistories(const QVector<SCgnsConvergenceHistory> &histories)
    {
        m_histories.clear();
        for (const SCgnsConvergenceHistory &history : histories) {
            if (!history.rows.isEmpty() && !history.columnNames.isEmpty())
                m_histories.append(history);
        }
        m_hasHistory = !m_histories.isEmpty();
    }

private:
    static bool HasPositive(const SCgnsOptionalValue &value) { return value.isSet && value.value > 0.0; }
    bool HasUsableGamma() const
    {
        const SCgnsOptionalValue &gamma = m_referenceState.specificHeatRatio;
        return gamma.isSet && gamma.value > 1.0 && gamma.value < 100.0;
    }
    bool HasUsableGasConstant() const
    {
        const SCgnsOptionalValue &r = m_referenceState.idealGasConstant;
        return r.isSet && r.value > 0.0 && r.value < 100000.0;
    }
    // The file's density, or one derived from its pressure, temperature and
    // gas constant; false when neither can be had.
    bool ReferenceDensity(double *density) const
    {
        if (HasPositive(m_referenceState.density)) {
            *density = m_referenceState.density.value;
            return true;
        }
        if (HasPositive(m_referenceState.pressure) && HasPositive(m_referenceState.temperature)
            && HasUsableGasConstant()) {
            *density = m_referenceState.pressure.value / (GetGasConstant() * m_referenceState.temperature.value);
            return true;
        }
        return false;
    }

    SCgnsReferenceState m_referenceState;
    const qint64 m_convergenceItemKind;
    const qint64 m_convergenceSelectableType;
    QVector<SCgnsConvergenceHistory> m_histories;
    bool m_hasHistory = false;
};
