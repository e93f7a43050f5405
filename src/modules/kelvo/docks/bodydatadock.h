#pragma once
// CBodyDataDock: edits the Kelvo bodies last double-clicked in a simulation.
// Name, position and the three switches the solver reads (multiblock,
// external, cut zones) are written into every body shown, the switches also
// into the bodies linked with them; the zones inside need exactly one body.
// A simulation opened from a run's results keeps its switches and zones as
// they are, while names and positions stay editable.

#include "modules/kelvo/docks/containeritemdock.h"

#include <memory>

class QComboBox;

namespace Ui
{
class CBodyDataDock;
}

class CBodyDataDock : public CContainerItemDock
{
    Q_OBJECT

public:
    explicit CBodyDataDock(QWidget *parent = nullptr);
    ~CBodyDataDock() override;

public slots:
    // Bodies list no relative items.
    void SlotRefreshRelativeLists();

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pMultiblockCB_currentIndexChanged(int index);
    void on_m_pExternalCB_currentIndexChanged(int index);
    void on_m_pCutZonesCB_currentIndexChanged(int index);
    void on_actionSelect_Zones_Items_triggered();
    void on_actionModify_Zones_Inside_triggered();

private:
    void RefreshAll() override;
    QWidget *NameField() const override;
    void ClearForm();
    void SetDescriptionEnabled(bool enabled);
    // "Yes" for all true, "No" for all false, no entry when they differ.
    void ShowSwitch(QComboBox *combo, const QString &key, bool defaultValue);
    // Index 1 ("Yes") true, anything else false, into every current body
    // and the bodies linked with it.
    void WriteSwitch(const QString &key, int index, bool defaultValue);
    // Part 0 the name, 1 the position, into each current body whose part
    // differs; false when nothing was written.
    bool WriteNamePart(qint64 part, const QString &text);

    std::unique_ptr<Ui::CBodyDataDock> m_form;
};
