/*
 * Edits one angle in degrees while the preferences hold it in radians. The constructor builds the
 * widgets in code, loads the stored value into the spin box and then connects the slots by object
 * name. OK converts the box's value back and writes it; Cancel leaves the record as it was.
 * Reading and writing share one default, looked up in the preferences' key table.
 */
#include "ui/dialogs/anglelimitdialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
const QString kAngleDialogKey = QStringLiteral("Data.AngleLimit");

// The default the record's writes pass, so that 30 degrees removes the key.
double AngleDialogDefaultRadians()
{
    for (const SPreferenceKey &entry : CPreferences::KeyTable()) {
        if (entry.key == kAngleDialogKey)
            return entry.defaultValue.toDouble();
    }
    // Reached only when the key table has no entry for the key; pi / 6 is 30 degrees.
    return M_PI / 6.0;
}
} // namespace

CAngleLimitDialog::CAngleLimitDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Angle Limit"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/angle.png")));
    setModal(true);
    resize(320, 151);

    auto *label = new QLabel(tr("Angle Limit [deg] "), this);
    label->setObjectName(QStringLiteral("m_pAngleT"));
    m_pAngleE = new QDoubleSpinBox(this);
    m_pAngleE->setObjectName(QStringLiteral("m_pAngleE"));
    // Stepping up from 360 goes on at 0, and stepping down from 0 at 360.
    m_pAngleE->setWrapping(true);
    m_pAngleE->setDecimals(2);
    m_pAngleE->setRange(0.0, 360.0);
    m_pAngleE->setToolTip(tr("Adjacent Selection Angle Limit"));
    m_pAngleE->setStatusTip(tr("Defines the angle limit between adjacent faces selection"));
    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("m_pApplyB"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("m_pCancelB"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pAngleE, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);

    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    const double radians = CPreferences::Instance()->GetDouble(kAngleDialogKey, AngleDialogDefaultRadians());
    // The box rounds to its two decimals: a stored 0.5 radians is 28.6479 degrees and shows as
    // 28.65, which is what OK then writes back.
    m_pAngleE->setValue(radians * 180.0 / M_PI);
    // Looks the children up by object name, so it has to follow the setObjectName calls; the two
    // buttons have no other connection.
    QMetaObject::connectSlotsByName(this);
}

CAngleLimitDialog::~CAngleLimitDialog() = default;

void CAngleLimitDialog::on_m_pApplyB_clicked()
{
    // Multiplied first: 30 degrees gives exactly the default and removes the key.
    const double radians = m_pAngleE->value() * M_PI / 180.0;
    CPreferences::Instance()->SetDouble(kAngleDialogKey, radians, AngleDialogDefaultRadians());
    accept();
}

void CAngleLimitDialog::on_m_pCancelB_clicked()
{
    reject();
}
