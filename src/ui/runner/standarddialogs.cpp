/*
 * Builds each dialog on the stack, fills it in, hands it to the dialog runner and reads the answer
 * from the same object once the runner returns. Any result other than Accepted gives the empty
 * answer, which is also what callers get when no runner is installed.
 */
#include "ui/runner/standarddialogs.h"

#include "ui/runner/dialogrunner.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>

namespace StandardDialogs
{
QColor AskColor(const QColor &initial, QWidget *parent, const QString &title, bool withAlpha)
{
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setOption(QColorDialog::ShowAlphaChannel, withAlpha);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return QColor();
    // The selected colour is settled when the dialog is accepted, unlike the current colour, which
    // follows each pick.
    return dialog.selectedColor();
}

std::optional<QFont> AskFont(const QFont &initial, QWidget *parent, const QString &title)
{
    QFontDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

std::optional<QString> AskText(QWidget *parent, const QString &title, const QString &label,
                               const QString &initial)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty text comes back as an empty string, which callers can tell from a
    // dismissed dialog.
    return dialog.textValue();
}

std::optional<int> AskInteger(QWidget *parent, const QString &title, const QString &label, int initial,
                              int minimum, int maximum, int step)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(minimum, maximum);
    dialog.setIntStep(step);
    // Set after the range, because the value is limited to the range in force: with 1 to 10, an
    // initial 50 starts as 10.
    dialog.setIntValue(initial);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

std::optional<double> AskDouble(QWidget *parent, const QString &title, const QString &label,
                                double initial, double minimum, double maximum, int decimals)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    // Decimals come first, because range and value are rounded to the decimals in force: 0.0005
    // set while two are allowed would become 0.
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleValue(initial);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}
} // namespace StandardDialogs
