#pragma once
// Doubles for the force-integration filter tests: a surface that answers a
// canned force record and logs every integration it is asked for, and
// dialogs that answer the selectable and column questions from a script.

#include "analysis/filters/datafilterdialogs.h"
#include "selectables/selectable.h"

#include <QQueue>
#include <QStringList>

// Registered with the selectable manager for its viewer, simulation and
// item; found again after a save by its id in its display state.
class CCannedForceSurface : public CSelectable
{
public:
    static constexpr qint64 kMask = 8;

    CCannedForceSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, QStringList *log)
        : CSelectable(kMask, simulationId, viewerId, itemId, true), m_log(log)
    {
        SetCanIntegrateForce(true);
    }

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return "canned " + QByteArray::number(GetSelectableId()); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }

    // Logs "<id>@<time>" and answers the record with the time and the id.
    QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range, int count,
                                         const DVector3D &pivot, qint64 pressureId, qint64 uId, qint64 vId,
                                         qint64 wId, qint64 temperatureId, qint64 factorId, double time) override
    {
        if (m_log)
            m_log->append(QStringLiteral("%1@%2").arg(GetSelectableId()).arg(time));
        lastDirection = direction;
        lastRange = range;
        lastCount = count;
        lastPivot = pivot;
        lastInputs = {pressureId, uId, vId, wId, temperatureId, factorId};
        if (answersNothing)
            return QVector<SForceRecord>();
        SForceRecord answer = record;
        answer.time = time;
        answer.selectableId = GetSelectableId();
        return QVector<SForceRecord>{answer, SForceRecord()};
    }

    SForceRecord record;
    bool answersNothing = false;
    DVector3D lastDirection{9.0, 9.0, 9.0};
    QPair<double, double> lastRange{9.0, 9.0};
    int lastCount = 0;
    DVector3D lastPivot;
    QVector<qint64> lastInputs;

private:
    QStringList *m_log;
};

// Each question takes the next answer of its queue (accepted with the ids);
// an empty queue cancels. Every question is kept.
class CScriptedForceDialogs : public IDataFilterDialogs
{
public:
    CScriptedForceDialogs() { SetDataFilterDialogs(this); }
    ~CScriptedForceDialogs() override { SetDataFilterDialogs(nullptr); }

    bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds) override
    {
        selectableQuestions.append(question);
        if (selectableAnswers.isEmpty())
            return false;
        tickedIds = selectableAnswers.dequeue();
        return true;
    }
    bool AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds) override
    {
        columnQuestions.append(question);
        if (columnAnswers.isEmpty())
            return false;
        pickedIds = columnAnswers.dequeue();
        return true;
    }
    bool AskRangeFilters(qint64, QVector<qint64> &, QVector<QPointF> &) override { return false; }

    QQueue<QVector<qint64>> selectableAnswers;
    QQueue<QVector<qint64>> columnAnswers;
    QVector<SSelectableQuestion> selectableQuestions;
    QVector<SColumnQuestion> columnQuestions;
};
