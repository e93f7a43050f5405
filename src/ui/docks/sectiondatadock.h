#pragma once
// CSectionDataDock: an editor whose selectable acts on a list of subjects
// (coordinate surfaces, ISO surfaces, extreme points). Beside the common
// editor it keeps the subject table: rows dropped from the item panel add
// subjects, Delete or Backspace on chosen rows removes theirs as one undo
// step, and every change runs the dock's result refresh and then rebuilds
// the table.

#include "ui/dock/mimedatainterfaces.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/docks/subjectitemlist.h"

class CTableWidget;

class CSectionDataDock : public CSelectableDataDock, public IMimeDataHandler
{
    Q_OBJECT

public:
    CSectionDataDock(qint64 dataDockMask, CSubjectItemList::Variant_e variant, QWidget *parent);

    const CSubjectItemList &GetSubjectList() const { return m_subjects; }

    // Rows of the item panel dropped on the table; not an undo step.
    void DropMimeData(qint64 tableId, const QMimeData *data) override;

public slots:
    // Rebuilds the table from the current selectable.
    void SlotRefreshRelativeLists();
    // Removes the subjects of the rows as one undo step.
    void SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId);
    void SlotMouseRelease(Qt::MouseButton button, qlonglong tableId);

protected:
    // Makes the dock the table's drop handler and takes its delete signal;
    // called once the form exists.
    void ConnectSubjectTable(CTableWidget *table);
    // Empties the table and the row lists (the not-selected state).
    void ClearSubjectList();
    // What depends on the subjects (a value range, the extremes, the plane's
    // range); runs before the table is rebuilt after a change of subjects.
    virtual void RefreshResults() = 0;
    // After every rebuild, also one that found no selectable.
    virtual void SubjectListRefreshed() {}

private:
    // The results, the table and a redraw of the current viewer.
    void RefreshAfterSubjectsChanged();

    CSubjectItemList m_subjects;
};
