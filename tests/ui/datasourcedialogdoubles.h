#pragma once
// Doubles for the data source and range filter dialog tests: a filter whose
// columns have names, icons and values the test lays out, an analysis item
// whose roles, pick range and step count the test chooses, and helpers that
// drive the dialogs' real widgets.

#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/datafilterdoubles.h"
#include "ui/runner/dialogrunner.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// CTableDataFilter with an icon of its own colour per column and a sample
// count to match the values.
class CIconColumnsFilter : public CTableDataFilter
{
public:
    CIconColumnsFilter() : CTableDataFilter(1, DataFilter_Flux, true) {}

    void AddIconColumn(qint64 id, const QString &name, const QColor &color, const QVector<double> &values)
    {
        AddColumn(id, name, values);
        QPixmap pixmap(16, 16);
        pixmap.fill(color);
        m_icons.insert(id, QIcon(pixmap));
        if (values.size() > GetTotalSamples())
            SetTable(values.size());
    }
    QIcon GetColumnIcon(qint64 column) const override { return m_icons.value(column); }

private:
    QMap<qint64, QIcon> m_icons;
};

// An item whose roles, pick range and step count the test sets.
class CRoleAnalyzeItem : public CTestAnalyzeItem
{
public:
    CRoleAnalyzeItem(const QStringList &labels, const QPoint &range, qint64 steps = 1)
        : CTestAnalyzeItem(AnalyzeItem_Custom2D), m_labels(labels), m_range(range), m_steps(steps)
    {
    }

    QStringList GetCoordinateNames() const override { return m_labels; }
    QPoint GetCoordinateCountRange() const override { return m_range; }
    qint64 GetIdListCount() const override { return m_steps; }

private:
    QStringList m_labels;
    QPoint m_range;
    qint64 m_steps;
};

namespace DialogDriving
{
inline QTreeWidgetItem *TreeRow(const QDialog &dialog, const QString &plainName)
{
    const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        if (row->data(0, Qt::StatusTipRole).toString() == plainName)
            return row;
    }
    return nullptr;
}

// A mouse click on the row's check box, where a user would click.
inline void ClickRow(QDialog &dialog, const QString &plainName)
{
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
    QTreeWidgetItem *row = TreeRow(dialog, plainName);
    QVERIFY2(tree && row, qPrintable(plainName));
    tree->scrollToItem(row);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(row);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

inline void ClickButton(QDialog &dialog, const char *name)
{
    auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each row's text, ticked rows marked with a leading "+".
inline QStringList TreeRows(const QDialog &dialog)
{
    QStringList rows;
    const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        rows.append((row->checkState(0) == Qt::Checked ? QStringLiteral("+") : QString()) + row->text(0));
    }
    return rows;
}

// A runner step that drives the shown dialog (QCOMPARE may leave early) and
// rejects it unless the driving finished it.
inline CScriptedDialogRunner::DialogStep Driving(const std::function<void(QDialog &)> &drive)
{
    return [drive](QDialog &shown) {
        drive(shown);
        return int(QDialog::Rejected);
    };
}

inline QImage IconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace DialogDriving
