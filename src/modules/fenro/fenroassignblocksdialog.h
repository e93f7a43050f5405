#pragma once
// CFenroAssignBlocksDialog: the small dialog in which the user picks the grid
// blocks a material is made of. One check box per block, top to bottom in
// the order given; a block that another material holds is offered disabled,
// since a block is made of one material only. Each box carries its block's
// id as the property "blockId".

#include <QDialog>
#include <QString>
#include <QVector>

class QCheckBox;

// A grid block as the dialog offers it.
struct SFenroAssignableBlock
{
    qint64 id = -1;
    QString name;
    bool assigned = false;       // part of the material already
    bool otherMaterial = false;  // held by another material
};

class CFenroAssignBlocksDialog : public QDialog
{
    Q_OBJECT

public:
    CFenroAssignBlocksDialog(const QString &materialName, const QVector<SFenroAssignableBlock> &blocks,
                             QWidget *parent = nullptr);

    // The ids of the checked boxes, in box order.
    QVector<qint64> GetCheckedBlockIds() const;

private:
    QVector<QCheckBox *> m_boxes;
};
