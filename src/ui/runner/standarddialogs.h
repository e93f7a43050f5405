#pragma once
// Qt's colour, font and input dialogs as the program asks them: always Qt's
// own (never the platform's native) dialog objects, run through the dialog
// runner, so that tests can drive them and batch runs never wait on them.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace StandardDialogs
{
// The chosen colour, or an invalid colour when the dialog was not accepted.
QColor AskColor(const QColor &initial, QWidget *parent, const QString &title, bool withAlpha = false);
// The chosen font, or nothing when the dialog was not accepted.
std::optional<QFont> AskFont(const QFont &initial, QWidget *parent, const QString &title);
// The entered text, or nothing when the dialog was not accepted.
std::optional<QString> AskText(QWidget *parent, const QString &title, const QString &label,
                               const QString &initial = QString());
std::optional<int> AskInteger(QWidget *parent, const QString &title, const QString &label, int initial,
                              int minimum, int maximum, int step = 1);
std::optional<double> AskDouble(QWidget *parent, const QString &title, const QString &label,
                                double initial, double minimum, double maximum, int decimals);
} // namespace StandardDialogs
