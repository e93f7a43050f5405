#pragma once
// The product's version line, the OpenGL information of the active 3-D view
// and the maker's notice, with the two logos.

#include <QDialog>

class QLabel;

class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget *parent = nullptr);
    ~CAboutDialog() override;

    QLabel *VersionLabel() const { return m_pVORNAVersionT; }
    QLabel *SystemInfoLabel() const { return m_pCompatibleT; }

private slots:
    void on_m_pCloseB_clicked();

private:
    QLabel *m_pVORNAVersionT = nullptr;
    QLabel *m_pCompatibleT = nullptr;
};
