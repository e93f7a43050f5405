#pragma once
// How every writer of the Dorva input file lays out its text: the banner
// before a section and real numbers; and CDorvaInputCheck, which a writer
// passes every keyword look-up and every user text through. The grammar has
// no escapes, so text that cannot stand inside one line is refused, never
// altered; a writer that meets a refusal writes nothing.

#include <QString>
#include <QStringList>

// "\n\n" and the three banner lines of title: the frame "!", one "%" per
// title-line character but two, "!"; then "! title !"; then the frame again.
QString DorvaInputBanner(const QString &title);

// %g with six significant digits, "." whatever the locale (1e+06, 0.001).
QString DorvaInputReal(double value);

// Collects the refusals of one write. Ok until the first refusal; Error()
// names the setting of the first one, for the caller's message, and each
// refusal goes to the debug log.
class CDorvaInputCheck
{
public:
    // file: what the refusals name ("Dorva input file").
    explicit CDorvaInputCheck(const QString &file = QStringLiteral("Dorva input file")) : m_file(file) {}

    bool IsOk() const { return m_ok; }
    const QString &Error() const { return m_error; }

    // Element value of keywords; a value outside the list (an edited file,
    // an undo across an equation-of-state change) is refused, naming key,
    // and gives an empty text.
    QString Keyword(const QStringList &keywords, qint64 value, const QString &key);
    // True when text can stand inside one line (no line break, no other
    // control character); otherwise the text is refused, naming key.
    bool AcceptText(const QString &text, const QString &key);
    void Refuse(const QString &key, const QString &why);

private:
    QString m_file;
    bool m_ok = true;
    QString m_error;
};
