#include "modules/kelvo/shownnumber.h"

#include <cmath>

QString CShownNumber::Show(double value)
{
    m_shown = true;
    m_value = value;
    m_text = Text(value);
    return m_text;
}

void CShownNumber::Hold(const QString &text, double value)
{
    m_shown = true;
    m_value = value;
    m_text = text;
}

void CShownNumber::Forget()
{
    m_shown = false;
    m_value = 0.0;
    m_text.clear();
}

QString CShownNumber::Text(double value)
{
    return QString::number(value, 'g', 6);
}

bool CShownNumber::Parse(const QString &text, double &value)
{
    bool ok = false;
    // QString reads numbers in the C locale whatever the user's locale is.
    const double parsed = text.trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, but no solver input takes them.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
