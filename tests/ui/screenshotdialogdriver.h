#pragma once
// Drives the screenshot dialog the way a user does: reads and types into its
// spin boxes, picks from its combo boxes and presses its buttons.

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest>

namespace ScreenshotDialogDriver
{
inline QSpinBox *Spin(QDialog &dialog, const char *name)
{
    return dialog.findChild<QSpinBox *>(QLatin1String(name));
}

inline QDoubleSpinBox *DoubleSpin(QDialog &dialog, const char *name)
{
    return dialog.findChild<QDoubleSpinBox *>(QLatin1String(name));
}

inline QComboBox *Combo(QDialog &dialog, const char *name)
{
    return dialog.findChild<QComboBox *>(QLatin1String(name));
}

inline QAbstractButton *Button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QAbstractButton *>(QLatin1String(name));
}

inline QSize ImageSize(QDialog &dialog)
{
    return QSize(Spin(dialog, "m_pImageWidthE")->value(), Spin(dialog, "m_pImageHeightE")->value());
}

inline double BitRate(QDialog &dialog)
{
    return DoubleSpin(dialog, "m_pBitRateE")->value();
}

// Typed in and confirmed, as with the keyboard.
inline void Type(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Enter);
}

inline void TypeWidth(QDialog &dialog, int width)
{
    Type(Spin(dialog, "m_pImageWidthE"), QString::number(width));
}

inline void TypeHeight(QDialog &dialog, int height)
{
    Type(Spin(dialog, "m_pImageHeightE"), QString::number(height));
}
} // namespace ScreenshotDialogDriver
