/*
 * Reduces the choice between the entire grid and one boundary-condition type to two integers. The
 * constructor builds the form, connects the slots by object name and then fills the type combo
 * from the shared name table. OK copies the state of the widgets into the two result members
 * before it accepts; Cancel leaves them as they were.
 */
#include "modules/kelvo/dialogs/outputdatatypedialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/kelvo/dialogs/cancelokrow.h"
#include "modules/kelvo/model/itemtables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

COutputDataTypeDialog::COutputDataTypeDialog(QWidget *parent) : QDialog(parent)
{
    BuildForm();
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // The combo index is handed out as the type, so the names must stay in table order; sorting or
    // filtering them here would change what the result means.
    m_pBCTypeCB->addItems(GetBCTypeNames());
    m_pBCTypeCB->setCurrentIndex(0);
    m_boundaryFlag = 0;
}

void COutputDataTypeDialog::BuildForm()
{
    setObjectName(QLatin1String(kKelvoOutputDataTypeDialogName));
    setWindowTitle(tr("Output Data"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/save.png")));
    setModal(true);
    resize(251, 178);
    auto *layout = new QVBoxLayout(this);

    auto *rows = new QGridLayout;
    m_pHeadline = new QLabel(tr("Choose desired output data"));
    m_pHeadline->setObjectName(QStringLiteral("m_pHeadline"));
    QFont bold = m_pHeadline->font();
    bold.setWeight(75);
    m_pHeadline->setFont(bold);
    // Siblings in one parent: the two buttons exclude each other.
    m_pEntireGridCB = new QRadioButton(tr("Entire Grid"));
    m_pEntireGridCB->setObjectName(QStringLiteral("m_pEntireGridCB"));
    m_pEntireGridCB->setChecked(true);
    m_pBCCB = new QRadioButton(tr("Boundary"));
    m_pBCCB->setObjectName(QStringLiteral("m_pBCCB"));
    m_pBCTypeCB = new QComboBox;
    m_pBCTypeCB->setObjectName(QStringLiteral("m_pBCTypeCB"));
    rows->addWidget(m_pHeadline, 0, 0, 1, 2);
    rows->addWidget(m_pEntireGridCB, 1, 0);
    rows->addWidget(m_pBCCB, 2, 0);
    rows->addWidget(m_pBCTypeCB, 2, 1);
    layout->addLayout(rows);
    const SCancelOKRow buttons = AddCancelOKRow(*layout);
    m_pCancelB = buttons.cancel;
    m_pOKB = buttons.ok;
}

void COutputDataTypeDialog::on_m_pOKB_clicked()
{
    // One radio button starts checked and the pair is exclusive, so testing one is enough.
    // Boundary with the third type chosen gives flag 1 and type 2.
    m_boundaryFlag = m_pEntireGridCB->isChecked() ? 0 : 1;
    m_bcType = m_pBCTypeCB->currentIndex();
    accept();
}

void COutputDataTypeDialog::on_m_pCancelB_clicked()
{
    reject();
}
