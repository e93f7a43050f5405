#pragma once
// CFenroBCDataDock: the thermal boundary conditions of Fenro blocks: the
// type, a wall's sub-type and the thirteen parameters of the selected BCs,
// with their opacity and colormap. Only the parameters the sub-type (or
// the "2D" type) offers are editable; a change of type or sub-type removes
// the others from the selected BCs in the same undo step. Combo entries map
// to codes by position.

#include "modules/fenro/model/fenrooptiontables.h"
#include "modules/unstructured/unsbcdatadock.h"

#include <QList>
#include <QStringList>

#include <memory>

class CLineEdit;

namespace Ui
{
class CFenroBCDataDock;
}

class CFenroBCDataDock : public CUnsBCDataDock
{
    Q_OBJECT

public:
    explicit CFenroBCDataDock(QWidget *parent = nullptr);
    ~CFenroBCDataDock() override;

    // The parameter names, in the order of the form's edits.
    static const QStringList &ParameterNames();
    // The parameters a wall of the sub-type offers; none for a value that is
    // no sub-type.
    static QStringList ParametersOfSubType(int subType);
    // The parameters a "2D" boundary offers.
    static QStringList ParametersOf2D();

protected:
    void Refresh() override;

private slots:
    void on_m_pTypeCB_currentIndexChanged(int index);
    void on_m_pSubTypeCB_currentIndexChanged(int index);
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pRobin_AE_editingFinished();
    void on_m_pRobin_GE_editingFinished();
    void on_m_pQsE_editingFinished();
    void on_m_pRadEqE_editingFinished();
    void on_m_pTInfE_editingFinished();
    void on_m_pConvE_editingFinished();
    void on_m_pHrE_editingFinished();
    void on_m_pLambdaE_editingFinished();
    void on_m_pNodeXE_editingFinished();
    void on_m_pNodeYE_editingFinished();
    void on_m_pNodeZE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pColormapB_clicked();

private:
    // Empties the edits and keeps the refreshing flag set until a refresh
    // finds BCs again: without BCs the widgets write nothing.
    void ClearParameterFields();
    // Type and sub-type rows and the parameters page.
    void SetEditingEnabled(bool enabled);
    // Fills the sub-type combo with the common type's sub-types; with apply
    // the first one is stored.
    void RefreshSubTypeCombo(bool apply);
    // Each edit of enabled is enabled; every other one is emptied, its
    // parameter removed from the selected BCs (nothing is written while
    // refreshing) and disabled.
    void changeVisibilityOfFields(const QList<CLineEdit *> &enabled, const QList<CLineEdit *> &all,
                                  const QStringList &names);
    void enableFieldsInParametersTab(FenroBCSubType_e subType);
    void enableFieldsOf2D();
    void disableAll();
    // The edits of the named parameters.
    QList<CLineEdit *> EditsOf(const QStringList &names) const;
    void EditParameter(int index);

    std::unique_ptr<Ui::CFenroBCDataDock> m_form;
    // Parallel: the edits and their parameter names.
    QList<CLineEdit *> m_edits;
    QStringList m_names;
    // Held while the dock shows no BCs.
    std::unique_ptr<CRefreshScope> m_emptyHold;
};
