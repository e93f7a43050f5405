#pragma once
// CShownNumber: a number as a form shows it, with six significant digits,
// together with the exact value behind the text. A field whose text is still
// the one shown gives the value back, not its rounded text, so that an edit
// of one field, or a plain OK, leaves the other values as they were.

#include <QString>

class CShownNumber
{
public:
    // The text for the field, six significant digits; remembers the value
    // with it.
    QString Show(double value);
    // The field now shows text, which the user typed and which reads as
    // value: the text gives the value back from now on.
    void Hold(const QString &text, double value);
    // Nothing is shown any more: no text gives a value back.
    void Forget();
    // Whether text is still the one Show gave.
    bool IsShown(const QString &text) const { return m_shown && text == m_text; }
    double GetValue() const { return m_value; }

    // "0.123457" for 0.1234567: the general format with six significant
    // digits.
    static QString Text(double value);
    // A field's text as a finite number in the C locale, blanks around it
    // ignored; false for an empty text, letters, NaN and infinities.
    static bool Parse(const QString &text, double &value);

private:
    bool m_shown = false;
    double m_value = 0.0;
    QString m_text;
};
