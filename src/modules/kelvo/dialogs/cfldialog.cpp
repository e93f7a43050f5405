/*
 * Asks for a growth type, an iteration count and a final CFL number. The constructor builds the
 * widgets, connects the slots by object name and then fills the growth list; the setters load the
 * fields. OK copies the fields into the members only once the CFL text is accepted, and Cancel
 * leaves the members alone.
 */
#include "modules/kelvo/dialogs/cfldialog.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/kelvo/dialogs/cancelokrow.h"
#include "modules/kelvo/model/itemtables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
constexpr int kCFLMaximumIterations = 9999999;
constexpr int kCFLStartIterations = 100;
} // namespace

CCFLDialog::CCFLDialog(QWidget *parent) : QDialog(parent)
{
    BuildForm();
    // Must follow BuildForm, since it finds only children that already exist and carry the names
    // used in the slots.
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // Replaces the entries from BuildForm, so the growth index follows the order of
    // GetCFLGrowthNames.
    m_pGrowthCB->clear();
    m_pGrowthCB->addItems(GetCFLGrowthNames());
}

void CCFLDialog::BuildForm()
{
    setObjectName(QLatin1String(kKelvoCFLDialogName));
    setWindowTitle(tr("CFL Growth"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/preferences.png")));
    setModal(true);
    resize(291, 178);
    auto *layout = new QVBoxLayout(this);

    auto *rows = new QGridLayout;
    m_pGrowthT = new QLabel(tr("Growth"));
    m_pGrowthT->setObjectName(QStringLiteral("m_pGrowthT"));
    m_pGrowthCB = new QComboBox;
    m_pGrowthCB->setObjectName(QStringLiteral("m_pGrowthCB"));
    m_pGrowthCB->addItems({tr("Linear"), tr("Exponential"), tr("TanH")});
    m_pIterationsT = new QLabel(tr("Iterations"));
    m_pIterationsT->setObjectName(QStringLiteral("m_pIterationsT"));
    m_pIterationsE = new QSpinBox;
    m_pIterationsE->setObjectName(QStringLiteral("m_pIterationsE"));
    // The range comes before the value: a new spin box stops at 99 and would cut the start value
    // of 100.
    m_pIterationsE->setRange(0, kCFLMaximumIterations);
    m_pIterationsE->setValue(kCFLStartIterations);
    m_pCFLT = new QLabel(tr("Final CFL"));
    m_pCFLT->setObjectName(QStringLiteral("m_pCFLT"));
    m_pCFLE = new QLineEdit;
    m_pCFLE->setObjectName(QStringLiteral("m_pCFLE"));
    rows->addWidget(m_pGrowthT, 0, 0);
    rows->addWidget(m_pGrowthCB, 0, 1);
    rows->addWidget(m_pIterationsT, 1, 0);
    rows->addWidget(m_pIterationsE, 1, 1);
    rows->addWidget(m_pCFLT, 2, 0);
    rows->addWidget(m_pCFLE, 2, 1);
    layout->addLayout(rows);
    const SCancelOKRow buttons = AddCancelOKRow(*layout);
    m_pCancelB = buttons.cancel;
    m_pOKB = buttons.ok;
}

void CCFLDialog::SetGrowthType(int growthType)
{
    // An index outside the list clears the selection, and OK would then store -1.
    m_pGrowthCB->setCurrentIndex(growthType);
}

void CCFLDialog::SetIterations(int iterations)
{
    m_pIterationsE->setValue(iterations);
}

void CCFLDialog::SetFinalCFL(double cfl)
{
    m_pCFLE->setText(m_shownCFL.Show(cfl));
}

void CCFLDialog::on_m_pOKB_clicked()
{
    const QString text = m_pCFLE->text();
    double cfl = 0.0;
    // The field still shows what SetFinalCFL wrote: the value set, unrounded.
    if (m_shownCFL.IsShown(text)) {
        cfl = m_shownCFL.GetValue();
    } else if (!CShownNumber::Parse(text, cfl)) {
        Prompt::Critical(nullptr, tr("Input Error"), tr("Invalid CFL Value"));
        // Returning without accept() keeps the dialog open for another try.
        return;
    }
    m_finalCFL = cfl;
    m_growthType = m_pGrowthCB->currentIndex();
    m_iterations = m_pIterationsE->value();
    accept();
}

void CCFLDialog::on_m_pCancelB_clicked()
{
    reject();
}
