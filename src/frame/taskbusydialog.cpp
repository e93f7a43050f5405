#include "frame/taskbusydialog.h"

#include <QIcon>
#include <QProgressDialog>

CTaskBusyDialog::CTaskBusyDialog(std::function<void()> onCancel) : m_dialog(new QProgressDialog())
{
    m_dialog->setCancelButtonText(QStringLiteral("Abort"));
    m_dialog->setLabelText(QStringLiteral("Task Progress Dialog"));
    m_dialog->setWindowIcon(QIcon(QStringLiteral(":Icons/sandglass.ico")));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimum(0);
    m_dialog->setMaximum(0);
    m_cancelConnection =
        QObject::connect(m_dialog.data(), &QProgressDialog::canceled, m_dialog.data(), std::move(onCancel));
}

CTaskBusyDialog::~CTaskBusyDialog()
{
    // The task may end while the dialog's own loop still runs; QDialog::exec
    // copes with its dialog being deleted under it.
    delete m_dialog.data();
}

void CTaskBusyDialog::SetCancelButtonText(const QString &text)
{
    if (m_dialog)
        m_dialog->setCancelButtonText(text);
}

void CTaskBusyDialog::SetLabelText(const QString &text)
{
    if (m_dialog)
        m_dialog->setLabelText(text);
}

void CTaskBusyDialog::Exec()
{
    if (m_closed || !m_dialog)
        return;
    // Nothing of this object is touched after exec returns: the task deletes
    // the indicator from inside the loop when its work has finished.
    m_dialog->exec();
}

void CTaskBusyDialog::Close()
{
    m_closed = true;
    if (!m_dialog)
        return;
    // A close by the task is not the user's cancel.
    QObject::disconnect(m_cancelConnection);
    m_dialog->cancel();
    m_dialog->close();
    m_dialog->hide();
}

TaskBusyIndicatorFactory CTaskBusyDialog::Factory()
{
    return [](std::function<void()> onCancel) -> std::unique_ptr<ITaskBusyIndicator> {
        return std::make_unique<CTaskBusyDialog>(std::move(onCancel));
    };
}
