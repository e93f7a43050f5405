#include "ui/dialogs/remotecomputerdialog.h"

#include "ui_remotecomputerdialog.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QComboBox>

namespace
{
void RefuseRemoteComputerEntry(const QString &text)
{
    Prompt::Critical(nullptr, QStringLiteral("Invalid Data"), text);
}
} // namespace

CRemoteComputerDialog::CRemoteComputerDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CRemoteComputerDialog>())
{
    m_ui->setupUi(this);
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    on_m_pConnectionTypeCB_currentIndexChanged(m_ui->m_pConnectionTypeCB->currentIndex());
}

CRemoteComputerDialog::~CRemoteComputerDialog() = default;

void CRemoteComputerDialog::SetData(const QString &name, const QString &host, qint64 port, const QString &user,
                                    qint64 authenticationType, const QString &password, const QString &keyFile)
{
    m_ui->m_pComputerNameE->setText(name);
    m_ui->m_pHostE->setText(host);
    m_ui->m_pPortE->setValue(int(qBound<qint64>(m_ui->m_pPortE->minimum(), port, m_ui->m_pPortE->maximum())));
    m_ui->m_pUserE->setText(user);
    m_ui->m_pPasswordE->setText(password);
    m_ui->m_pKeyFileE->setText(keyFile);
    // A type the form does not offer selects nothing (cut to an int it could
    // pass for one that it does).
    QComboBox *types = m_ui->m_pConnectionTypeCB;
    types->setCurrentIndex(authenticationType >= 0 && authenticationType < types->count() ? int(authenticationType)
                                                                                          : -1);
    // The index may not have changed, so the rule is applied here as well.
    on_m_pConnectionTypeCB_currentIndexChanged(m_ui->m_pConnectionTypeCB->currentIndex());
}

void CRemoteComputerDialog::SetValues(const SRemoteComputerValues &values)
{
    SetData(values.name, values.host, values.port, values.user, values.authenticationType, values.password,
            values.keyFile);
}

void CRemoteComputerDialog::on_m_pOKB_clicked()
{
    // Field by field in the form's order, so only the first gap is reported;
    // the texts count as typed, blanks included.
    m_values.name = m_ui->m_pComputerNameE->text();
    if (m_values.name.isEmpty()) {
        RefuseRemoteComputerEntry(tr("Please enter valid computer name"));
        return;
    }
    m_values.host = m_ui->m_pHostE->text();
    if (m_values.host.isEmpty()) {
        RefuseRemoteComputerEntry(tr("Please enter valid host"));
        return;
    }
    m_values.port = m_ui->m_pPortE->value();
    m_values.user = m_ui->m_pUserE->text();
    if (m_values.user.isEmpty()) {
        RefuseRemoteComputerEntry(tr("Please enter valid user name"));
        return;
    }
    m_values.authenticationType = m_ui->m_pConnectionTypeCB->currentIndex();
    // A stored type the form does not offer leaves the combo without a
    // choice; the server could never be connected to with it.
    if (m_values.authenticationType != 0 && m_values.authenticationType != 1) {
        RefuseRemoteComputerEntry(tr("Please select valid connection type"));
        return;
    }
    // Both are kept whatever the type, so switching it loses neither.
    m_values.password = m_ui->m_pPasswordE->text();
    if (m_values.authenticationType == 0 && m_values.password.isEmpty()) {
        RefuseRemoteComputerEntry(tr("Please enter valid password"));
        return;
    }
    m_values.keyFile = m_ui->m_pKeyFileE->text();
    if (m_values.authenticationType == 1 && m_values.keyFile.isEmpty()) {
        RefuseRemoteComputerEntry(tr("Please select valid key file"));
        return;
    }
    accept();
}

void CRemoteComputerDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CRemoteComputerDialog::on_m_pConnectionTypeCB_currentIndexChanged(int index)
{
    m_ui->m_pPasswordT->setVisible(index == 0);
    m_ui->m_pPasswordE->setVisible(index == 0);
    m_ui->m_pKeyFileT->setVisible(index == 1);
    m_ui->m_pKeyFileE->setVisible(index == 1);
    m_ui->m_pKeyFileB->setVisible(index == 1);
}

void CRemoteComputerDialog::on_m_pKeyFileB_clicked()
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Browse Key File");
    request.directory = m_ui->m_pKeyFileE->text();
    // A chooser that names its own start still counts as the first one.
    if (!request.directory.isEmpty())
        FileQuestion::ClearFirstQuestion();
    const QString chosen = FileQuestion::AskOne(nullptr, request);
    if (!chosen.isEmpty())
        m_ui->m_pKeyFileE->setText(chosen);
}
