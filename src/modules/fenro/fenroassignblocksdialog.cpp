/*
 * Turns a list of blocks into check boxes and the checked boxes back into block ids. The
 * constructor stores each id on its box and keeps the boxes in m_boxes; GetCheckedBlockIds walks
 * that list, so no table from row to block is needed. The dialog changes no material itself: the
 * ids are its only result.
 */
#include "modules/fenro/fenroassignblocksdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVariant>
#include <QVBoxLayout>

CFenroAssignBlocksDialog::CFenroAssignBlocksDialog(const QString &materialName,
                                                   const QVector<SFenroAssignableBlock> &blocks, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CFenroAssignBlocksDialog"));
    setWindowTitle(tr("Assign Blocks to %1").arg(materialName));
    setModal(true);

    // Many blocks scroll rather than grow the dialog past the screen.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *boxes = new QWidget(scroll);
    auto *boxLayout = new QVBoxLayout(boxes);
    for (const SFenroAssignableBlock &block : blocks) {
        auto *box = new QCheckBox(block.name, boxes);
        box->setProperty("blockId", block.id);
        box->setChecked(block.assigned);
        // Only the box is disabled; the check state set above stays, and GetCheckedBlockIds does
        // not look at otherMaterial.
        if (block.otherMaterial) {
            box->setEnabled(false);
            box->setToolTip(tr("Already assigned to another material"));
        }
        boxLayout->addWidget(box);
        m_boxes.append(box);
    }
    // The stretch takes the spare height, so a few boxes stay together at the top.
    boxLayout->addStretch(1);
    scroll->setWidget(boxes);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("m_pOkB"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("m_pCancelB"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons);
}

// Reads the current check states whichever button closed the dialog, so a caller has to test the
// dialog's result before using the ids.
QVector<qint64> CFenroAssignBlocksDialog::GetCheckedBlockIds() const
{
    QVector<qint64> ids;
    for (const QCheckBox *box : m_boxes) {
        if (box->isChecked())
            ids.append(box->property("blockId").toLongLong());
    }
    return ids;
}
