#pragma once
// The modal busy dialog that tasks show in the interactive program.

#include "core/services/taskbusyindicator.h"

#include <QMetaObject>
#include <QPointer>

class QProgressDialog;

class CTaskBusyDialog : public ITaskBusyIndicator
{
public:
    explicit CTaskBusyDialog(std::function<void()> onCancel);
    ~CTaskBusyDialog() override;

    CTaskBusyDialog(const CTaskBusyDialog &) = delete;
    CTaskBusyDialog &operator=(const CTaskBusyDialog &) = delete;

    void SetCancelButtonText(const QString &text) override;
    void SetLabelText(const QString &text) override;
    void Exec() override;
    void Close() override;

    // The factory to install for the interactive program.
    static TaskBusyIndicatorFactory Factory();

private:
    QPointer<QProgressDialog> m_dialog;
    QMetaObject::Connection m_cancelConnection;
    bool m_closed = false;
};
