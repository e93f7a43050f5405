#include "ui/docks/shownnumbers.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace
{
// Far below the last digit a shown value keeps, far above the rounding
// errors of the arithmetic that computed it.
constexpr double kRelativeNoise = 1e-9;
} // namespace

QString CShownNumbers::Text(double value, double scale, int precision)
{
    const double resolution = std::isfinite(scale) ? std::fabs(scale) * kRelativeNoise : 0.0;
    return DisplayNumberText(value, 'g', precision, resolution);
}

double CShownNumbers::Scale(const DVector3D &v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

void CShownNumbers::Show(QLineEdit *edit, double value, double scale, int precision)
{
    double shown = 0.0;
    if (Read(edit, shown) && shown == value)
        return;
    const QString text = Text(value, scale, precision);
    m_shown.insert(edit, {text, value});
    edit->setText(text);
    edit->setCursorPosition(0);
}

bool CShownNumbers::Read(const QLineEdit *edit, double &value) const
{
    const auto shown = m_shown.constFind(edit);
    // setText clears the modified flag; the user's editing sets it.
    if (shown != m_shown.cend() && !edit->isModified() && edit->text() == shown->text) {
        value = shown->value;
        return true;
    }
    bool ok = false;
    const double read = edit->text().toDouble(&ok);
    if (ok)
        value = read;
    return ok;
}
