/*
 * Builds the foot of a dialog and returns both buttons, so the caller can keep them without a
 * search by name.
 */
#include "modules/kelvo/dialogs/cancelokrow.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>
#include <QSpacerItem>

SCancelOKRow AddCancelOKRow(QBoxLayout &layout)
{
    layout.addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    SCancelOKRow row;
    row.cancel = new QPushButton(QCoreApplication::translate("CancelOKRow", "Cancel"));
    row.cancel->setObjectName(QStringLiteral("m_pCancelB"));
    row.ok = new QPushButton(QCoreApplication::translate("CancelOKRow", "OK"));
    row.ok->setObjectName(QStringLiteral("m_pOKB"));
    // Enter presses OK unless another auto-default button has the focus.
    row.ok->setDefault(true);
    buttons->addWidget(row.cancel);
    buttons->addWidget(row.ok);
    // Through this call the buttons get their parent widget.
    layout.addLayout(buttons);
    return row;
}
