#pragma once
// Line edits for numbers: the text is checked against a number format on
// every change, shown in red while it does not pass, and only a passing text
// is reported.

#include <QLineEdit>

class CLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // valueType: a NumberTextMode_e (1 integer, 2 real, 3 three reals, 4 three
    // integers); any other value takes free text.
    CLineEdit(QWidget *parent, int valueType);

    // The text as a number; 999999.0 (not set) when the text is empty or does
    // not pass. A passing triple does not read as one number and gives 0.0.
    double GetValue() const;
    bool IsValid() const;
    // The range a number must lie in to pass; the full double range unless
    // set.
    void SetRange(double minimum, double maximum);

signals:
    // Every change to a passing text, typed or set by the program.
    void SignalTextChanged(QString text);

public slots:
    void SlotTextChanged(const QString &text);

private:
    int m_valueType;
    double m_minimum;
    double m_maximum;
};

// A line edit for three reals, as in "1, 2, 3" or "1 2 3".
class CDVectorLineEdit : public CLineEdit
{
    Q_OBJECT

public:
    explicit CDVectorLineEdit(QWidget *parent = nullptr);
};

// A line edit for one real number, as forms declare it.
class CRealLineEdit : public CLineEdit
{
    Q_OBJECT

public:
    explicit CRealLineEdit(QWidget *parent = nullptr);
};
