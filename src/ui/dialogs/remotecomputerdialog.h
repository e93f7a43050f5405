#pragma once
// The form in which the user enters one remote server: name, host, port,
// user and either a password or a private key file. It only edits values;
// the caller stores them. The password goes back to the caller alone: the
// dialog neither logs nor stores it.

#include "ui/dialogs/remotecomputerdialoginterface.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class CRemoteComputerDialog;
}

class CRemoteComputerDialog : public QDialog, public IRemoteComputerDialog
{
    Q_OBJECT

public:
    explicit CRemoteComputerDialog(QWidget *parent = nullptr);
    ~CRemoteComputerDialog() override;

    // Fills the fields; the type (0 password, 1 key file) picks the row shown.
    void SetData(const QString &name, const QString &host, qint64 port, const QString &user,
                 qint64 authenticationType, const QString &password, const QString &keyFile);

    void SetValues(const SRemoteComputerValues &values) override;
    // The values taken by OK; meaningful once the dialog was accepted.
    SRemoteComputerValues GetValues() const override { return m_values; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pConnectionTypeCB_currentIndexChanged(int index);
    void on_m_pKeyFileB_clicked();

private:
    std::unique_ptr<Ui::CRemoteComputerDialog> m_ui;
    SRemoteComputerValues m_values;
};
