#pragma once
// How many solver processes each configured remote server runs for one
// parallel remote run: one row per server of the preferences with a count
// spin box, where 0 means the server is not used.

#include "ui/dialogs/serverprocessdialoginterface.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class CServerProcessDialog;
}

// Callers replace the title "Dialog" with their own title and icon.
class CServerProcessDialog : public QDialog, public IServerProcessDialog
{
    Q_OBJECT

public:
    explicit CServerProcessDialog(QWidget *parent = nullptr);
    ~CServerProcessDialog() override;

    void SetData(QVector<qint64> serverIds, QVector<qint64> processCounts) override;
    QVector<qint64> GetServerIds() const override { return m_serverIds; }
    QVector<qint64> GetProcessCounts() const override { return m_processCounts; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    void FillTable();

    std::unique_ptr<Ui::CServerProcessDialog> m_ui;
    QVector<qint64> m_serverIds;
    QVector<qint64> m_processCounts;
};
