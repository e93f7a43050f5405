// The busy dialog of tasks: shown modally until the task closes it, its
// cancel button reaches the task, and a task ending inside the dialog's loop
// may delete it there.

#include "frame/taskbusydialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
QProgressDialog *ShownDialog()
{
    return qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
}
} // namespace

class TestTaskBusyDialog : public QObject
{
    Q_OBJECT

private slots:
    void closeEndsExecWithoutCancel()
    {
        int cancels = 0;
        CTaskBusyDialog dialog([&cancels] { ++cancels; });
        dialog.SetLabelText(QStringLiteral("Saving grids"));
        QString label;
        QTimer::singleShot(20, [&] {
            if (QProgressDialog *shown = ShownDialog())
                label = shown->labelText();
            dialog.Close();
        });
        dialog.Exec();
        QCOMPARE(label, QStringLiteral("Saving grids"));
        QCOMPARE(cancels, 0);
        // Closed before Exec: returns at once.
        dialog.Exec();
    }

    void cancelButtonReachesTheTask()
    {
        int cancels = 0;
        auto dialog = std::make_unique<CTaskBusyDialog>([&cancels] { ++cancels; });
        dialog->SetCancelButtonText(QStringLiteral("Stop"));
        QTimer::singleShot(20, [&] {
            QProgressDialog *shown = ShownDialog();
            QVERIFY(shown);
            const QList<QPushButton *> buttons = shown->findChildren<QPushButton *>();
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.first()->text(), QStringLiteral("Stop"));
            buttons.first()->click();
            // The task answers a cancel by finishing, which closes and deletes the dialog.
            dialog->Close();
            dialog.reset();
        });
        auto *raw = dialog.get();
        raw->Exec();
        QCOMPARE(cancels, 1);
        QVERIFY(!dialog);
    }
};

QTEST_MAIN(TestTaskBusyDialog)
#include "tst_taskbusydialog.moc"
