/*
 * Checks the text against a number format and a range, and lets the result decide both the text
 * colour and whether the change is reported. Typed text, text set by the program and a new range
 * all end in the same slot.
 */
#include "ui/widgets/lineedit.h"

#include "core/numbertext.h"

#include <QApplication>
#include <limits>

namespace
{
constexpr double kLineEditNotSet = 999999.0;
}

CLineEdit::CLineEdit(QWidget *parent, int valueType)
    : QLineEdit(parent), m_valueType(valueType), m_minimum(std::numeric_limits<double>::lowest()),
      m_maximum(std::numeric_limits<double>::max())
{
    connect(this, &QLineEdit::textChanged, this, &CLineEdit::SlotTextChanged);
}

double CLineEdit::GetValue() const
{
    if (text().isEmpty() || !IsValid())
        return kLineEditNotSet;
    return text().toDouble();
}

bool CLineEdit::IsValid() const
{
    return ValidateNumberText(text(), m_valueType, m_minimum, m_maximum);
}

void CLineEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Checks the present text against the new limits. If it passes, it is reported again although
    // it did not change.
    SlotTextChanged(text());
}

void CLineEdit::SlotTextChanged(const QString &text)
{
    if (ValidateNumberText(text, m_valueType, m_minimum, m_maximum)) {
        // Takes the application's palette for this widget, which drops the red along with any
        // other palette set on the edit.
        setPalette(QApplication::palette(this));
        emit SignalTextChanged(text);
        return;
    }
    QPalette invalid = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        invalid.setBrush(group, QPalette::Text, QBrush(Qt::red));
    setPalette(invalid);
}

CDVectorLineEdit::CDVectorLineEdit(QWidget *parent) : CLineEdit(parent, NumberText_RealTriple) {}

CRealLineEdit::CRealLineEdit(QWidget *parent) : CLineEdit(parent, NumberText_Real) {}
