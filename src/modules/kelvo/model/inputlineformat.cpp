/*
 * Formats numbers, fills line patterns and screens texts for the input-file writers. Settings that
 * cannot be used end in one of two ways: StoredOptionText logs and gives an empty text so that
 * writing can go on, while RefuseInputSetting logs, reports and returns false so that the writer
 * can stop.
 */
#include "modules/kelvo/model/inputlineformat.h"

#include "core/datapack.h"
#include "core/debuglog.h"
#include "core/inputfiletext.h"
#include "modules/kelvo/model/optiontable.h"

bool IsInputValueSet(double value)
{
    return value != kInputValueUnset;
}

QString FormatInputDouble(double value, int digits)
{
    // QString::number never consults the default locale.
    return QString::number(value, 'g', digits);
}

QString FormatInputInteger(qint64 value)
{
    return QString::number(value);
}

QString FillInputLine(const QString &pattern, const QStringList &values)
{
    QString line;
    line.reserve(pattern.size() + 32);
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            // Characters below '0' give a negative number and "%0" gives 0, so both fail the range
            // test and the "%" is copied. One digit is read: "%12" becomes the first value
            // followed by "2".
            const int number = pattern.at(i + 1).unicode() - '0';
            if (number >= 1 && number <= 9 && number <= values.size()) {
                // The value goes straight to the output and is not scanned again: "%1 %2" with the
                // values "%2" and "x" gives "%2 x".
                line += values.at(number - 1);
                ++i;
                continue;
            }
        }
        line += c;
    }
    return line;
}

qint64 ReadListedOption(const CDataPack &record, const QString &key, qint64 def, const QVector<int> &order)
{
    return ListedOrFirst(order, record.GetInt64(key, def));
}

QString StoredOptionText(const QStringList &table, qint64 value, const QString &key)
{
    // The flag is needed because an empty text may be a legitimate table entry; only a value
    // outside the table is logged.
    bool found = false;
    const QString text = OptionAt(table, value, &found);
    if (!found)
        CDebugLog::Instance()->Log(
            QStringLiteral("Kelvo input file: %1 holds %2, which names no option; nothing is written for it")
                .arg(key, QString::number(value)),
            1);
    return text;
}

QString InputCommentText(QString text)
{
    for (QChar &c : text) {
        // The test is the one AcceptInputLineText applies to a whole text, so comments and option
        // lines agree on what may stand in a line.
        if (!IsInputFileLineText(QString(c)))
            c = QLatin1Char('?');
    }
    return text;
}

bool AcceptInputLineText(const QString &text, const QString &key, QString *error)
{
    if (IsInputFileLineText(text))
        return true;
    return RefuseInputSetting(key, QStringLiteral("holds a line break or another control character"), error);
}

bool RefuseInputSetting(const QString &key, const QString &why, QString *error)
{
    const QString message = QStringLiteral("Kelvo input file: %1 %2; the file is not written").arg(key, why);
    CDebugLog::Instance()->Log(message, 1);
    if (error)
        *error = message;
    return false;
}
