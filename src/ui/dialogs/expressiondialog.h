#pragma once
// The editor of a calculated variable: its name and the formula that derives
// it from the variables of one simulation (or of several simulations and
// times when comparing). It offers the usable variables as a tree, inserts
// operators and functions from buttons, checks the formula on every
// keystroke, and stores the variable only when the formula compiles.

#include "solution/variables/variable.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// What checking a formula found: an empty message when it can be stored.
struct SFormulaCheck
{
    QString message;
    int shape = 0;
    bool usesGradients = false;
};

class CExpressionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CExpressionDialog(QWidget *parent = nullptr);
    ~CExpressionDialog() override;

    // Called once before the dialog runs; variableId -1 defines a new
    // variable. The location (0 constant, 1 vertex, 2 cell centre) only
    // decides which variables are offered and how the name is checked.
    void SetUp(qint64 simulationId, int location, qint64 variableId, bool readOnly);

    // After a successful OK: the stored variable.
    qint64 GetVariableId() const { return m_variableId; }
    qint64 GetSimulationId() const { return m_simulationId; }
    int GetLocation() const { return m_location; }
    // The variables the input tree offers, in the order they were added.
    VariableIdList GetOfferedVariableIds() const { return m_offeredIds; }

    void RebuildInputTree();
    // Inserts at the cursor (replacing a selection) and moves the cursor
    // back by stepsBack characters; nothing while the editor is read-only.
    void InsertFormulaText(const QString &text, int stepsBack);
    SFormulaCheck ValidateFormula() const;
    void SetAdvancedVisible(bool visible);

public slots:
    void updateResultPreview();

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pSimulationCompareCB_clicked();
    void on_m_pTimeCompareCB_clicked();
    void on_m_pInputTree_itemActivated(QTreeWidgetItem *item, int column);

    void on_m_pPlusB_clicked();
    void on_m_pMinusB_clicked();
    void on_m_pMultiplyB_clicked();
    void on_m_pDevideB_clicked();
    void on_m_pPiB_clicked();
    void on_m_pTanB_clicked();
    void on_m_pCosB_clicked();
    void on_m_pSinB_clicked();
    void on_m_pLogB_clicked();
    void on_m_pMaxB_clicked();
    void on_m_pMinB_clicked();
    void on_m_pAbsB_clicked();
    void on_m_pFloorB_clicked();
    void on_m_pCeilB_clicked();
    void on_m_pExpB_clicked();
    void on_m_pPowB_clicked();
    void on_m_pSqrtB_clicked();
    void on_m_pCloseBracketB_clicked();
    void on_m_pOpenBracketB_clicked();

private:
    void BuildForm();
    void BuildFunctionPanel();
    void Refuse(const QString &title, const QString &text);
    bool IsOffered(const IVariable *variable) const;

    QLabel *m_pVariableNameT = nullptr;
    QLineEdit *m_pVariableNameE = nullptr;
    QTreeWidget *m_pInputTree = nullptr;
    QCheckBox *m_pSimulationCompareCB = nullptr;
    QCheckBox *m_pTimeCompareCB = nullptr;
    QPlainTextEdit *m_pExpressionT = nullptr;
    QLabel *m_pResultT = nullptr;
    QVBoxLayout *m_pOperatorsL = nullptr;
    QGroupBox *m_pMathGB = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;
    QPushButton *m_pAdvancedB = nullptr;

    qint64 m_simulationId = -1;
    int m_location = VariableLocation_Vertex;
    qint64 m_variableId = -1;
    VariableIdList m_offeredIds;
    QStringList m_offeredNames;
    VariableIdList m_offeredNameIds;
    QList<QGroupBox *> m_advancedBoxes;
};
