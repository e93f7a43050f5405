#pragma once
// CEnvelopeDataDock: edits one envelope of a Kelvo zone, the one whose
// selectable was last double-clicked: its index box (a start and an end in I,
// J and K, typed or dragged on range sliders), whether it kills or revives
// holes, and the zones, bodies and formations it cuts holes in. Every edit is
// one undo step; showing an envelope writes nothing.
//
// The dock remembers per simulation the envelope it showed there and follows
// the active simulation. It holds ids (simulation, zone, envelope) and looks
// them up at every use, so an edit after the envelope went does nothing.

#include "ui/dock/dockwidget.h"
#include "ui/dock/mimedatainterfaces.h"

#include <QList>
#include <QVector>

#include <memory>

class CZone;
class ISimulation;
class QSpinBox;
class QTableWidgetItem;

namespace Ui
{
class CEnvelopeDataDock;
}

class CEnvelopeDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT

public:
    explicit CEnvelopeDataDock(QWidget *parent = nullptr);
    ~CEnvelopeDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetZoneId() const { return m_zoneId; }
    qint64 GetEnvelopeId() const { return m_envelopeId; }
    // The item each row of the cut list shows, in the order the rows were
    // filled.
    const QVector<qint64> &GetCutIds() const { return m_cutIds; }

    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // Item panel rows dropped on the cut list.
    void DropMimeData(qint64 tableId, const QMimeData *data) override;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotDeleteCutItem(QList<QTableWidgetItem *> cells, qlonglong tableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton button, qlonglong tableId);
    // From the window: only while shown.
    void SlotRefreshAll();
    void SlotIMinChanged(double value);
    void SlotIMaxChanged(double value);
    void SlotJMinChanged(double value);
    void SlotJMaxChanged(double value);
    void SlotKMinChanged(double value);
    void SlotKMaxChanged(double value);

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pISE_valueChanged(int value);
    void on_m_pIEE_valueChanged(int value);
    void on_m_pJSE_valueChanged(int value);
    void on_m_pJEE_valueChanged(int value);
    void on_m_pKSE_valueChanged(int value);
    void on_m_pKEE_valueChanged(int value);
    void on_m_pKillRegionCB_clicked(bool checked);
    void on_m_pReviveRegionCB_clicked(bool checked);
    void on_actionSelect_Items_triggered();
    void on_actionModify_Cutted_Items_triggered();

private:
    void Init();
    ISimulation *FindSimulation() const;
    // The zone while it still holds the current envelope.
    CZone *FindZone() const;
    bool IsResultsOnly() const;

    void RefreshAll();
    void ClearForm();
    void SetEditingEnabled(bool enabled);
    // Ranges and values of the box widgets from the record, every spin box
    // but the one left alone.
    void UpdateRangeWidgets(const QSpinBox *leaveAlone);
    void SetRangeValue(int direction, bool isStart, int value);
    // A slider handle moves its spin box, which edits.
    void MoveSpinBox(QSpinBox *box, double value);
    void SetUsage(qint64 usage);
    void AddCutItem(CZone &zone, qint64 envelopeId, qint64 itemId);
    void RemoveCutItem(CZone &zone, qint64 envelopeId, qint64 itemId);
    QVector<qint64> ListedCutIds(const CZone &zone) const;
    void SwitchSimulation(qint64 simulationId);
    void ForgetSelection(qint64 simulationId);

    std::unique_ptr<Ui::CEnvelopeDataDock> m_form;
    // The envelope last shown per simulation: parallel lists.
    QVector<qint64> m_selectionSimulations;
    QVector<qint64> m_selectionZones;
    QVector<qint64> m_selectionEnvelopes;
    qint64 m_simulationId = -1;
    qint64 m_zoneId = -1;
    qint64 m_envelopeId = -1;
    // Parallel: each cell of the cut list and the item it shows.
    QList<QTableWidgetItem *> m_cutCells;
    QVector<qint64> m_cutIds;
    bool m_refreshing = false;
};
