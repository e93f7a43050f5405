#pragma once
// CKelvoPreferencesWidget: the Kelvo page of the preferences dialog. It
// shows the default Kelvo executable, the split-input-file choice and the
// remote/local prefix pairs of a preferences record, and writes them back;
// it keeps no state beyond its widgets.

#include <QWidget>

class CPreferences;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CKelvoPreferencesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CKelvoPreferencesWidget(QWidget *parent = nullptr);

    void LoadFrom(const CPreferences *record);
    // Keeps a prefix row only when both trimmed cells are set and differ.
    void ApplyTo(CPreferences *record) const;

private slots:
    void on_m_pAddPrefixB_clicked();
    // Removes every row that holds a selected cell.
    void on_m_pRemovePrefixB_clicked();
    void on_m_pKelvoB_clicked();

private:
    void BuildForm();

    QLineEdit *m_pKelvoE = nullptr;
    QPushButton *m_pKelvoB = nullptr;
    QCheckBox *m_pSeperateInputCB = nullptr;
    QTableWidget *m_pPrefixTable = nullptr;
    QPushButton *m_pRemovePrefixB = nullptr;
    QPushButton *m_pAddPrefixB = nullptr;
};
