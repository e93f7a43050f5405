// The font increase of the preferences applied to widgets, list, table and
// tree items.

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidgetItem>
#include <QTreeWidget>
#include <QtTest>

class TestFontIncrease : public QObject
{
    Q_OBJECT

private slots:
    void fontIncrease_data()
    {
        QTest::addColumn<qint64>("increase");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        QTest::newRow("raise") << qint64(2) << true << 10 << 12;
        // 3 - 5 would be -2, which is no valid point size, so the result stops at 1.
        QTest::newRow("lower to at least 1") << qint64(-5) << true << 3 << 1;
        QTest::newRow("not applied") << qint64(4) << false << 10 << 10;
        QTest::newRow("no increase") << qint64(0) << true << 10 << 10;
    }

    void fontIncrease()
    {
        QFETCH(qint64, increase);
        QFETCH(bool, apply);
        QFETCH(int, size);
        QFETCH(int, expected);
        CPreferences record;
        record.SetInt64("Data.FontInc", increase, 0);

        // Setting a point size gives a known start, since the default font depends on the platform
        // and pointSize() is -1 for a font sized in pixels.
        QWidget parent;
        QFont font = parent.font();
        font.setPointSize(size);
        parent.setFont(font);
        auto *child = new QLabel(&parent);
        auto *grandChild = new QLabel(child);
        // With an increase of 2 the grandchild must end at 12. Raising the parent first and then
        // adding to the font each child has just inherited would give 14 and 16.
        ApplyFontIncrease(record, &parent, apply);
        QCOMPARE(parent.font().pointSize(), expected);
        // Inherited fonts are raised once, not once per ancestor.
        QCOMPARE(child->font().pointSize(), expected);
        QCOMPARE(grandChild->font().pointSize(), expected);

        // Items are not widgets and carry a font of their own, so walking the child widgets does
        // not reach them and they are raised through separate functions.
        QListWidget list;
        auto *listItem = new QListWidgetItem("a", &list);
        listItem->setFont(font);
        ApplyFontIncreaseToList(record, &list, apply);
        QCOMPARE(listItem->font().pointSize(), expected);

        QTableWidgetItem tableItem;
        tableItem.setFont(font);
        ApplyFontIncreaseToTableItem(record, &tableItem, apply);
        QCOMPARE(tableItem.font().pointSize(), expected);

        QTreeWidget tree;
        tree.setColumnCount(2);
        tree.headerItem()->setFont(0, font);
        tree.headerItem()->setFont(1, font);
        auto *top = new QTreeWidgetItem(&tree);
        auto *nested = new QTreeWidgetItem(top);
        // Both columns of both items get the size, so a cell that is left alone shows exactly this
        // size and not a default.
        for (QTreeWidgetItem *item : {top, nested}) {
            item->setFont(0, font);
            item->setFont(1, font);
        }
        ApplyFontIncreaseToTree(record, &tree, apply);
        QCOMPARE(tree.headerItem()->font(1).pointSize(), expected);
        QCOMPARE(top->font(0).pointSize(), expected);
        QCOMPARE(top->font(1).pointSize(), expected);
        QCOMPARE(nested->font(0).pointSize(), size); // top-level items only

        QTreeWidgetItem loose;
        loose.setFont(0, font);
        loose.setFont(1, font);
        ApplyFontIncreaseToTreeItem(record, &loose, apply);
        QCOMPARE(loose.font(0).pointSize(), expected);
        QCOMPARE(loose.font(1).pointSize(), size); // one column outside a tree
    }

    void increaseAddsEachTime()
    {
        CPreferences record;
        record.SetInt64("Data.FontInc", 1, 0);
        QTableWidgetItem item;
        QFont font = item.font();
        font.setPointSize(9);
        item.setFont(font);
        // Each call starts from the item's current size: 9, then 10, then 11. A caller therefore
        // has to apply the increase once for each freshly built item.
        ApplyFontIncreaseToTableItem(record, &item, true);
        ApplyFontIncreaseToTableItem(record, &item, true);
        QCOMPARE(item.font().pointSize(), 11);
    }

    // The dialogs' and docks' call without an increase sets every font at its
    // own size, so a later change of the parent's font leaves them as built.
    void fontsSetWithoutIncrease_data()
    {
        // Both rows leave the size at 10; they differ in whether the apply flag or the preference
        // is what rules out a change.
        QTest::addColumn<qint64>("increase");
        QTest::addColumn<bool>("apply");
        QTest::newRow("not applied") << qint64(3) << false;
        QTest::newRow("applied, no increase") << qint64(0) << true;
    }

    void fontsSetWithoutIncrease()
    {
        QFETCH(qint64, increase);
        QFETCH(bool, apply);
        CPreferences record;
        record.SetInt64("Data.FontInc", increase, 0);

        QWidget parent;
        QFont font = parent.font();
        font.setPointSize(10);
        parent.setFont(font);
        auto *child = new QLabel(&parent);
        auto *grandChild = new QLabel(child);
        // The attribute is still unset here, so finding it below proves that the call set it and
        // not the construction of the label.
        QVERIFY(!child->testAttribute(Qt::WA_SetFont));
        ApplyFontIncrease(record, &parent, apply);
        for (QWidget *widget : {&parent, static_cast<QWidget *>(child), static_cast<QWidget *>(grandChild)}) {
            QVERIFY(widget->testAttribute(Qt::WA_SetFont));
            QCOMPARE(widget->font().pointSize(), 10);
        }
        // A parent's new font flows down to children for whatever they have not set themselves.
        // Staying at 10 shows that the size is now their own.
        font.setPointSize(20);
        parent.setFont(font);
        QCOMPARE(child->font().pointSize(), 10);
        QCOMPARE(grandChild->font().pointSize(), 10);
    }
};

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets;
// the guiless macro would give just a QCoreApplication.
QTEST_MAIN(TestFontIncrease)
#include "tst_fontincrease.moc"
