#pragma once
// CFormationDataDock: edits the Kelvo formations last double-clicked in a
// simulation. The reference area, lengths and point are written into every
// formation shown, typed or, for the lengths and the point, picked in a 3-D
// view; the name, the position, the items inside and the motion stages need
// exactly one formation. The stage shown is addressed by its position in
// the formation's list, never by its id.
//
// A number field whose text is still the one the dock wrote stores nothing,
// so that leaving a field does not round the stored value to its text.

#include "modules/kelvo/docks/containeritemdock.h"

#include <QHash>

#include <memory>

class CFormation;
class QLineEdit;

namespace Ui
{
class CFormationDataDock;
}

class CFormationDataDock : public CContainerItemDock
{
    Q_OBJECT

public:
    // What the next 3-D pick fills.
    enum PickTarget_e
    {
        Pick_RefLength = 0,
        Pick_RefPoint = 1
    };

    explicit CFormationDataDock(QWidget *parent = nullptr);
    ~CFormationDataDock() override;

    qint64 GetPickTarget() const { return m_pickTarget; }

    // Gives the picks back, then fills the armed field with the point and
    // stores it as if typed.
    void PointPicked(DVector3D point, IVector3D indices) override;

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefLengthB_clicked();
    void on_m_pRefPointE_editingFinished();
    void on_m_pRefPointB_clicked();
    void on_actionSelect_Items_triggered();
    void on_actionModify_Items_Inside_triggered();
    void on_m_pStagesE_valueChanged(int value);
    void on_m_pStageRemoveB_clicked();
    void on_m_pStageAddB_clicked();
    void on_m_pSpanStartE_editingFinished();
    void on_m_pSpanEndE_editingFinished();

private:
    void RefreshAll() override;
    QWidget *NameField() const override;
    void ClearForm();
    void SetFormEnabled(bool enabled);
    CFormation *SingleFormation() const;
    // The formations of the current list that still exist.
    QList<CFormation *> CurrentFormations() const;

    // Writes a field's text and remembers it as the dock's own.
    void ShowText(QLineEdit *edit, const QString &text);
    // Whether the field still shows the text the dock wrote.
    bool IsUntouched(const QLineEdit *edit) const;

    // Both reference triples: "1D.RefLength" (lengths) or "1D.RefPoint".
    void ShowTriple(QLineEdit *edit, const QString &key);
    void WriteTriple(QLineEdit *edit, PickTarget_e target);

    // The stage spin box at count stages with the value shown, enabled by
    // the count; then the stage at that value is shown.
    void ShowStages(int count, int value);
    // Span start (false) or end (true) of the stage shown.
    void WriteSpan(bool end);

    std::unique_ptr<Ui::CFormationDataDock> m_form;
    qint64 m_pickTarget = Pick_RefLength;
    QHash<const QLineEdit *, QString> m_shownTexts;
};
