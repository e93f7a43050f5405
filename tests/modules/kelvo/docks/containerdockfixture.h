#pragma once
// What the tests of the body and formation docks share: the Kelvo docks
// bench with the dock made and registered, containers added with their
// selectables, several of them double-clicked at once, and the table of
// children read and driven as a user does (rows found by their text, since
// the table sorts).

#include "../../../ui/docks/kelvodocksfixture.h"

#include "ui/widgets/tablewidget.h"

#include <QLineEdit>
#include <QtTest>

template <typename TDock>
class CContainerDockFixture
{
protected:
    // A fresh bench and dock; false when either could not be made.
    bool MakeBench()
    {
        m_bench = std::make_unique<CKelvoDocksBench>();
        m_dock = m_bench->IsValid() ? m_bench->AddDock<TDock>() : nullptr;
        return m_dock != nullptr;
    }
    void DropBench()
    {
        m_dock = nullptr;
        m_bench.reset();
    }

    // A new item of the kind in the bench's simulation, with its
    // selectables; its id.
    qint64 AddItem(qint64 kind, const QString &name) const
    {
        CKelvoSimulation *simulation = m_bench->Simulation();
        const qint64 id = simulation->CreateItem(kind, -1, true, -1, -1, 0);
        if (CItem *item = simulation->GetItem(id, -1))
            item->SetNamePart(name, 0);
        return id;
    }

    // The item's main selectable in the first viewer, null when none.
    ISelectable *SelectableOf(qint64 itemId) const
    {
        const CItem *item = m_bench->Simulation()->GetItem(itemId, -1);
        return item ? item->GetSelectable(CKelvoDocksBench::kFirstViewer) : nullptr;
    }

    // One double-click of the items' selectables in the first viewer;
    // whether the dock took exactly them and shows.
    bool Open(const QVector<qint64> &itemIds)
    {
        QVector<ISelectable *> selectables;
        for (qint64 id : itemIds) {
            ISelectable *selectable = SelectableOf(id);
            if (!selectable)
                return false;
            selectables.append(selectable);
        }
        m_dock->SlotSelectableDoubleClicked(selectables);
        return m_dock->isVisible() && m_dock->GetCurrentIds() == itemIds;
    }

    template <typename T>
    T *Find(const char *name) const
    {
        return m_dock->template findChild<T *>(QLatin1String(name));
    }
    CTableWidget *Table() const { return Find<CTableWidget>("m_pItemsInsideTable"); }
    // The names the table shows, alphabetical whatever the table's order.
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < Table()->rowCount(); ++row)
            rows.append(Table()->item(row, 0) ? Table()->item(row, 0)->text() : QString());
        rows.sort();
        return rows;
    }
    // Selects the one row that shows the name and gives the table the focus.
    bool SelectRow(const QString &name) const
    {
        CTableWidget *table = Table();
        table->clearSelection();
        const QList<QTableWidgetItem *> found = table->findItems(name, Qt::MatchExactly);
        if (found.size() != 1)
            return false;
        table->selectRow(found.first()->row());
        table->setFocus();
        return true;
    }
    void RightClickTable() const
    {
        QWidget *viewport = Table()->viewport();
        QTest::mouseRelease(viewport, Qt::RightButton, {}, viewport->rect().center());
    }

    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<CKelvoDocksBench> m_bench;
    TDock *m_dock = nullptr;
};
