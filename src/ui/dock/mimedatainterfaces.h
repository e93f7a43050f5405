#pragma once
// The two hooks through which the program's trees and tables exchange dragged
// rows with their owners without knowing the owners' classes.

#include <QList>
#include <QtGlobal>

class QMimeData;
class QTableWidgetItem;
class QTreeWidgetItem;

// Builds the drag data of rows of a tree or cells of a table it owns. A
// supplier that serves only one kind answers the other with a new, empty
// QMimeData.
class IMimeDataSupplier
{
public:
    virtual ~IMimeDataSupplier() = default;

    // A new QMimeData describing the rows of the tree with that id; the caller
    // owns it.
    virtual QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) = 0;
    // The same for the cells of the table with that id.
    virtual QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) = 0;
};

// Takes rows dropped on one of its trees; keeps nothing of data.
class IMimeDataHandler
{
public:
    virtual ~IMimeDataHandler() = default;

    virtual void DropMimeData(qint64 treeId, const QMimeData *data) = 0;
};
