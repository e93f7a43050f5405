#pragma once
// CSubjectItemList: the table of a section editor that shows the subjects of
// its selectable (what a coordinate surface cuts, what an ISO surface is
// extracted from, where an extreme point searches), takes new ones dropped
// from the item panel and removes those of chosen rows. The subjects belong
// to the selectable; the table only shows them and is rebuilt whole after
// every change. A row leads to its subject through its table item, never its
// row number, so a sorted table still removes what it shows.

#include <QList>
#include <QVector>
#include <QtGlobal>

class CTableWidget;
class IModuleInterface;
class ISelectable;
class ISimulation;
class QMimeData;
class QTableWidgetItem;

class CSubjectItemList
{
public:
    // What a subject is and how the selectable keeps it.
    enum Variant_e
    {
        // Selectable ids, kept by the section's plane intersector.
        Variant_CoordinateSurface = 0,
        // Item ids of the simulation: the items the surface was given.
        Variant_ISOSurface = 1,
        // Selectable ids searched for the extremes, rows in subject order.
        Variant_ExtremePoint = 2
    };

    explicit CSubjectItemList(Variant_e variant) : m_variant(variant) {}

    Variant_e GetVariant() const { return m_variant; }
    // The table the list fills; not owned.
    void SetTable(CTableWidget *table) { m_table = table; }
    CTableWidget *GetTable() const { return m_table; }

    // The table items made by the last rebuild and their subjects, parallel.
    const QList<QTableWidgetItem *> &GetRows() const { return m_rows; }
    const QVector<qint64> &GetRowSubjectIds() const { return m_rowSubjectIds; }

    // The selectable's subjects as it keeps them, in its order; none for a
    // selectable of another kind or a section without an intersector.
    QVector<qint64> SubjectsOf(ISelectable *selectable) const;

    // No rows, both lists empty.
    void Clear();
    // Rebuilds the table from the selectable (null: none) of the current
    // (viewer, simulation) pair. A subject that no longer resolves gets no
    // row. The ISO list changes nothing at all while the simulation or its
    // module is missing.
    void Rebuild(ISelectable *selectable, qint64 viewerId, qint64 simulationId);

    // Adds the subjects that data, item panel rows of the simulation, names
    // and that pass the variant's test. False, with nothing read further,
    // for data of another source or simulation, bytes that do not decode, or
    // no rows; true when the rows were looked at.
    bool AddDropped(ISelectable *selectable, qint64 simulationId, const QMimeData *data) const;

    // The subjects of the given table items, in their order; items of no
    // row of the last rebuild are left out.
    QVector<qint64> SubjectIdsOf(const QList<QTableWidgetItem *> &items) const;
    // Removes the subjects of the given table items from the selectable.
    void RemoveSubjects(ISelectable *selectable, const QList<QTableWidgetItem *> &items) const;

private:
    // Makes the row of one subject, or null when the subject does not resolve.
    QTableWidgetItem *MakeRow(qint64 subjectId, qint64 viewerId, const ISimulation &simulation,
                              const IModuleInterface &module) const;

    const Variant_e m_variant;
    CTableWidget *m_table = nullptr;
    QList<QTableWidgetItem *> m_rows;
    QVector<qint64> m_rowSubjectIds;
};
