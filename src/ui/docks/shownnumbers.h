#pragma once
// CShownNumbers: the numbers a dock fills into its edits from computed
// values. Each edit shows its value as the user reads it (DisplayNumberText)
// and keeps the exact value behind the text: an edit left as shown reads
// back exactly, so that leaving a field does not move what it shows by the
// digits cut off; a text the user typed is read as typed.

#include "core/numbertext.h"

#include <QHash>
#include <QString>

class QLineEdit;

class CShownNumbers
{
public:
    // The text of value for the user: precision significant digits, and "0"
    // for a value below the rounding noise of scale, the largest value shown
    // beside it (a range's bound, a vector's longest component).
    static QString Text(double value, double scale, int precision = kDisplayPrecision);
    // The scale of a vector's components (a normal, a point): the largest.
    static double Scale(const DVector3D &v);

    // Shows value in edit with its start in view. An edit whose number is
    // value already keeps its text, so that what the user typed stays as
    // typed.
    void Show(QLineEdit *edit, double value, double scale, int precision = kDisplayPrecision);
    // The edit's number: the exact value while the edit shows what Show put
    // there, untouched by the user; otherwise its text read by
    // QString::toDouble. False, with value untouched, for a text that is no
    // number (an empty one among them).
    bool Read(const QLineEdit *edit, double &value) const;

private:
    struct SShown
    {
        QString text;
        double value = 0.0;
    };
    QHash<const QLineEdit *, SShown> m_shown;
};
