#pragma once
// How every Kelvo input-file writer turns settings into text: numbers in the
// C locale with 'g' at a fixed number of significant digits, the unset
// value, placeholders filled in one pass, and enumerated settings read with
// the order-list fallback or, where a setting is used as stored, through a
// checked look-up that names a bad key in the debug log.

#include <QString>
#include <QStringList>
#include <QVector>

class CDataPack;

// A number the user has not set, in records and written files alike.
constexpr double kInputValueUnset = 999999.0;

// Unset means exactly 999999.0; anything else, however close, is a value.
bool IsInputValueSet(double value);

// 'g' with the given significant digits in the C locale, whatever the
// default locale: 1e-05, 5e+06, 0.4. The writers use 6, 10, 15 and 20.
QString FormatInputDouble(double value, int digits = 6);
inline QString FormatInputDouble10(double value) { return FormatInputDouble(value, 10); }
inline QString FormatInputDouble15(double value) { return FormatInputDouble(value, 15); }
inline QString FormatInputDouble20(double value) { return FormatInputDouble(value, 20); }
QString FormatInputInteger(qint64 value);

// pattern with %1 to %9 replaced by values[0] to values[8] in one pass, so a
// value that itself holds "%2" stays as it is. A placeholder without a value
// and a "%" before anything but 1 to 9 are kept.
QString FillInputLine(const QString &pattern, const QStringList &values);

// An enumerated setting as the writers use it: the stored value (def when
// the key is absent), replaced by the order list's first entry when the
// order list does not hold it.
qint64 ReadListedOption(const CDataPack &record, const QString &key, qint64 def, const QVector<int> &order);

// The text at a value that is used as stored, without the fallback: a value
// from an edited or newer file may lie outside the table. There the text is
// empty and one debug-log line names the key and the value.
QString StoredOptionText(const QStringList &table, qint64 value, const QString &key);

// A name placed in a "#" line with each control character as "?": a line
// break would end the comment and start a line the solver reads as a command.
QString InputCommentText(QString text);

// A user text about to be placed in an option line: true when it can stand
// there. A refused text sets *error (when given) to a message naming key and
// logs it, and the writer then stops.
bool AcceptInputLineText(const QString &text, const QString &key, QString *error);

// The refusal of a stored setting the writer cannot turn into a sound line:
// *error (when given) names key and why, and the debug log gets the same.
// Always false, for "return RefuseInputSetting(...)".
bool RefuseInputSetting(const QString &key, const QString &why, QString *error);
