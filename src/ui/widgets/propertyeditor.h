#pragma once
// A small widget that builds its editors from data: in property mode one
// labelled editor for a CDataProperty, chosen by the property's editor kind
// and hints; in row mode a stack of labels, line edits and push buttons.
//
// Every user edit is reported through a signal whose first argument is the
// cell the owner assigned. The widget never writes into a property: the owner
// stores the reported value and calls RefreshValues, which goes through the
// editors' ordinary setters, so a changed value comes back as an edit signal
// (only a combo box rebuild is silent).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

class CDataProperty;
class CRangeSlider;
class CSingleSlider;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CCustomDataWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCustomDataWidget(QWidget *parent = nullptr);
    ~CCustomDataWidget() override;

    // Row mode. Each Add* places its widget as the next row and returns its
    // index in the list the matching signal reports.
    int AddWidget(QWidget *widget);
    int AddLabel(const QString &text);
    int AddLineEditWidget(QLineEdit *lineEdit, const QString &placeHolder, qint64 validationMode);
    int AddLineEdit(const QString &text, const QString &placeHolder);
    int AddPushButtonWidget(QPushButton *button);
    int AddPushButton(const QString &text, const QIcon &icon);
    void AddLineEditWithButton(const QString &text, const QString &placeHolder, bool isReadOnly, const QIcon &icon,
                               const QString &toolTip);

    // Property mode: builds the editors for the property (once, on a fresh
    // widget), then refreshes them from the property's current hints.
    void AddProperty(const CDataProperty &property);
    void RefreshValues(const CDataProperty &property);

    void SetCell(const QPoint &cell) { m_cell = cell; }
    QPoint GetCell() const { return m_cell; }

signals:
    void SignalLineEdit_editingFinished(QPoint cell, qlonglong index);
    void SignalLineEdit_textChanged(QPoint cell, qlonglong index, QString text);
    // Reserved for spin-box rows, which this widget does not place.
    void SignalSpinBox_valueChanged(QPoint cell, qlonglong index, qlonglong value);
    void SignalPushButton_clicked(QPoint cell, qlonglong index);
    // Reserved for combo-box and tool-button rows, likewise never placed.
    void SignalComboBox_currentIndexChanged(QPoint cell, qlonglong index, qlonglong value);
    void SignalToolButton_actionTriggered(QPoint cell, qlonglong button, qlonglong action);
    void SignalFontChanged(QPoint cell, QFont font);
    void SignalColorChanged(QPoint cell, QColor color);
    void SignalTextChanged(QPoint cell, QString text);
    void SignalComboBoxChanged(QPoint cell, qlonglong index);
    void SignalSpinBoxChanged(QPoint cell, qlonglong value);
    void SignalSliderChanged(QPoint cell, double value);
    // One side of a minimum/maximum pair; the other side is 999999.0, which a
    // receiver reads as "unchanged".
    void SignalMinMaxChanged(QPoint cell, QPointF pair);
    void SignalCheckboxChanged(QPoint cell, bool checked);
    void SignalButtonPressed(QPoint cell);

private slots:
    void SlotLineEdit_editingFinished();
    void SlotLineEdit_textChanged(QString text);
    void SlotPushButton_clicked();
    void SlotChooseFont();
    void SlotChooseColor();
    void SlotTextChanged();
    void SlotComboBoxChanged(int index);
    void SlotSpinBoxChanged(int value);
    void SlotSpinBoxEditingFinished();
    void SlotSliderChanged(double value);
    void SlotMinIntChanged(int value);
    void SlotMaxIntChanged(int value);
    void SlotMinDoubleChanged(double value);
    void SlotMaxDoubleChanged(double value);
    void SlotCheckboxChecked();
    void SlotButtonClicked();

private:
    int NextRow() const;
    void PlaceRow(QWidget *widget);
    QLineEdit *CreateLineEdit(const QString &text);
    // Restores the line-edit palette and answers true when the text is valid
    // in the mode; otherwise shows the text in red.
    bool CheckText(QLineEdit *lineEdit, qint64 mode);

    void BuildText(QGridLayout *grid, const CDataProperty &property);
    void BuildColor(QGridLayout *grid, const CDataProperty &property);
    void BuildFont(QGridLayout *grid, const CDataProperty &property);
    void BuildChoice(QGridLayout *grid, const CDataProperty &property);
    void BuildTextWithButton(QGridLayout *grid, const CDataProperty &property);
    void BuildIconButton(QGridLayout *grid, const CDataProperty &property);
    void BuildCheckBox(QGridLayout *grid, const CDataProperty &property);
    void BuildSpinBox(QGridLayout *grid, const CDataProperty &property);
    void BuildSlider(QGridLayout *grid, const CDataProperty &property);
    void BuildMinMax(QGridLayout *grid, const CDataProperty &property);

    void RefreshChoice(const CDataProperty &property);
    void RefreshSpinBox(const CDataProperty &property);
    void RefreshMinMax(const CDataProperty &property);

    QGridLayout *m_pLayout = nullptr;
    bool m_refreshing = false;
    QPoint m_cell{-1, -1};
    QList<QWidget *> m_rowWidgets;
    QList<QWidget *> m_customWidgets;
    QList<QGridLayout *> m_subGrids;
    QList<QLineEdit *> m_lineEdits;
    QList<qint64> m_validationModes;
    QList<QSpinBox *> m_spinBoxes;
    QList<QPushButton *> m_pushButtons;
    QList<QComboBox *> m_comboBoxes;
    QList<QCheckBox *> m_checkBoxes;
    QList<CSingleSlider *> m_sliders;
    QList<CRangeSlider *> m_rangeSliders;
    QPalette m_lineEditPalette;
    QFont m_font;
    QColor m_color;
};
