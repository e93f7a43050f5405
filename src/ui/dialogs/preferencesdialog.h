#pragma once
// The application preferences: display colours and options, the mouse and
// keyboard preset, memory, parallel surface preparation, remote servers and
// one page per module that offers one. Edits go to a working copy; only
// Apply (and OK) validate the module pages, hand the copy to the
// process-wide record, save it and have the main window re-read it. The
// copy keeps no secret store: passwords reach the platform store on Apply.

#include "core/services/preferences.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;

class CPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPreferencesDialog(QWidget *parent = nullptr);
    ~CPreferencesDialog() override;

    // The edited record, not yet applied.
    const CPreferences &WorkingCopy() const { return m_copy; }
    const QVector<qint64> &PageModuleIds() const { return m_pageModuleIds; }

    // Replaces the usable core count for the threads maximum (an empty
    // function restores it); returns the previous one.
    using ThreadCountFunction = std::function<int()>;
    static ThreadCountFunction SetIdealThreadCountFunction(ThreadCountFunction function);

private slots:
    void on_m_pListWidget_clicked(const QModelIndex &index);
    void on_m_pListWidget_currentRowChanged(int row);
    void on_m_pApplyB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

    void on_m_pThemeCB_currentIndexChanged(int index);
    void on_m_pDefaultColormapCB_currentIndexChanged(int index);
    void on_m_pBGColorB1_clicked();
    void on_m_pBGColorB2_clicked();
    void on_m_pBGColorB3_clicked();
    void on_m_pHighlightColorB_clicked();
    void on_m_pSelectColorB_clicked();
    void on_m_pOutlineColorB_clicked();
    void on_m_pAxesColorB_clicked();
    void on_m_pPreviewColorB_clicked();
    void on_m_pHighlightSelectInAnalyze_clicked(bool checked);
    void on_m_pHighlightSelectOutline_clicked(bool checked);
    void on_m_pUseOutlineColorCB_clicked(bool checked);
    void on_m_pShowAxesCB_clicked(bool checked);
    void on_m_pShowScaling_clicked(bool checked);
    void on_m_pZoomOnMouseCB_clicked(bool checked);
    void on_m_pFlipDirectionCB_clicked(bool checked);
    void on_m_pPointSizeE_valueChanged(int value);
    void on_m_pLineThicknessE_valueChanged(double value);
    void on_m_pMouseSensitivityE_valueChanged(int value);
    void on_m_pKeyboardSensitivityE_editingFinished();
    void on_m_pZoomSensitivityE_valueChanged(int value);
    void on_m_pPhantomDetailLevelCB_currentIndexChanged(int index);
    void on_m_pFontIncE_valueChanged(int value);
    void on_m_pResetColorsB_clicked();

    void on_m_pAcceleratorKeysE_activated(int index);

    void on_m_pMemoryLimitE_valueChanged(int gibibytes);
    void on_m_pParallelPrepGB_toggled(bool checked);
    void on_m_pParallelThreadsE_valueChanged(int threads);
    void on_m_pClearMemoryB_clicked();

    void on_m_pAddComputerB_clicked();
    void on_m_pRemoveComputerB_clicked();
    void on_m_pRemoteComputerTable_itemActivated(QTableWidgetItem *item);

private:
    void BuildForm();
    QWidget *BuildDisplayPage();
    QWidget *BuildAcceleratorPage();
    QWidget *BuildMemoryPage();
    QWidget *BuildRemoteServersPage();
    void FillPages();
    void AddModulePages();
    void RefreshDisplayPage();
    void RefreshKeysColumn();
    void RefreshMemoryInfo();
    void RefreshRemoteServers();
    // Validates and stores the module pages, then hands the copy over, saves
    // and announces it. False, with the refusing page named, when a module
    // refused: then nothing was stored.
    bool Apply();
    // Tells the user which servers' passwords last only for this session.
    static void TellSessionOnlyPasswords(const QStringList &servers);

    void PickColor(QPushButton *button, const QString &key);
    void PickBackground(QPushButton *button, int index);
    void ShowColor(QPushButton *button, const QColor &color);
    void StoreBool(const QString &key, bool value);

    CPreferences m_copy;
    QVector<qint64> m_pageModuleIds;
    QList<QWidget *> m_pageWidgets;
    // Passwords of servers added, edited or removed (empty) since the last
    // Apply, by server id; the live record's secret store gets them on Apply.
    QHash<qint64, QString> m_pendingPasswords;

    QListWidget *m_pListWidget = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QPushButton *m_pApplyB = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;

    QComboBox *m_pThemeCB = nullptr;
    QComboBox *m_pDefaultColormapCB = nullptr;
    QPushButton *m_pBGColorB1 = nullptr;
    QPushButton *m_pBGColorB2 = nullptr;
    QPushButton *m_pBGColorB3 = nullptr;
    QPushButton *m_pHighlightColorB = nullptr;
    QPushButton *m_pSelectColorB = nullptr;
    QPushButton *m_pOutlineColorB = nullptr;
    QPushButton *m_pAxesColorB = nullptr;
    QPushButton *m_pPreviewColorB = nullptr;
    QCheckBox *m_pHighlightSelectInAnalyze = nullptr;
    QCheckBox *m_pHighlightSelectOutline = nullptr;
    QCheckBox *m_pUseOutlineColorCB = nullptr;
    QCheckBox *m_pShowAxesCB = nullptr;
    QCheckBox *m_pShowScaling = nullptr;
    QCheckBox *m_pZoomOnMouseCB = nullptr;
    QCheckBox *m_pFlipDirectionCB = nullptr;
    QSpinBox *m_pPointSizeE = nullptr;
    QDoubleSpinBox *m_pLineThicknessE = nullptr;
    QSpinBox *m_pMouseSensitivityE = nullptr;
    QSpinBox *m_pKeyboardSensitivityE = nullptr;
    QSpinBox *m_pZoomSensitivityE = nullptr;
    QComboBox *m_pPhantomDetailLevelCB = nullptr;
    QSpinBox *m_pFontIncE = nullptr;
    QPushButton *m_pResetColorsB = nullptr;

    QComboBox *m_pAcceleratorKeysE = nullptr;
    QTableWidget *m_pAcceleratorKeysTable = nullptr;

    QSpinBox *m_pMemoryLimitE = nullptr;
    QLabel *m_pMemoryWarn = nullptr;
    QGroupBox *m_pParallelPrepGB = nullptr;
    QSpinBox *m_pParallelThreadsE = nullptr;
    QLineEdit *m_pTotalMemoryE = nullptr;
    QLineEdit *m_pFreeMemoryE = nullptr;
    QLineEdit *m_pUsedMemoryE = nullptr;
    QPushButton *m_pClearMemoryB = nullptr;

    QTableWidget *m_pRemoteComputerTable = nullptr;
    QPushButton *m_pRemoveComputerB = nullptr;
    QPushButton *m_pAddComputerB = nullptr;
};
