/*
 * Translates between stored option values, their texts or keywords, and positions in a combo.
 * Table reads go through the two OptionAt overloads, which answer a stored value outside the table
 * with an empty text or -1. The searches by word share one template that differs just in how a
 * table entry is prepared for comparison.
 */
#include "modules/kelvo/model/optiontable.h"

namespace
{

void ReportOptionFound(bool *found, bool value)
{
    if (found)
        *found = value;
}

// The first value of the order list whose word (after wordOf) equals word.
// An empty word matches nothing, neither an empty entry nor a value outside
// the table.
template <typename WordOf>
qint64 FirstValueWithWord(const QVector<int> &order, const QStringList &words, const QString &word, bool *found,
                          WordOf wordOf)
{
    if (!word.isEmpty()) {
        for (const int value : order) {
            if (wordOf(OptionAt(words, value)) == word) {
                ReportOptionFound(found, true);
                return value;
            }
        }
    }
    ReportOptionFound(found, false);
    return -1;
}

} // namespace

QString OptionAt(const QStringList &table, qint64 value, bool *found)
{
    // The range is tested on the 64-bit value before the cast to int; casting first could turn a
    // huge value into a valid index.
    const bool inside = value >= 0 && value < table.size();
    ReportOptionFound(found, inside);
    return inside ? table.at(static_cast<int>(value)) : QString();
}

int OptionAt(const QVector<int> &table, qint64 index, bool *found)
{
    const bool inside = index >= 0 && index < table.size();
    ReportOptionFound(found, inside);
    return inside ? table.at(static_cast<int>(index)) : -1;
}

// A count of zero or less gives an empty list; qMax keeps the negative number away from reserve.
QVector<int> IndexOrder(int count)
{
    QVector<int> order;
    order.reserve(qMax(count, 0));
    for (int value = 0; value < count; ++value)
        order.append(value);
    return order;
}

QStringList OfferedTexts(const QStringList &texts, const QVector<int> &order)
{
    QStringList offered;
    offered.reserve(order.size());
    for (const int value : order)
        offered.append(OptionAt(texts, value));
    return offered;
}

// With the order 3, 1, 2 the value 1 gives position 1, and the unlisted 7 gives position 0. That
// is the entry ListedOrFirst falls back to as well, so the combo and that function agree on 3.
int OptionPosition(const QVector<int> &order, qint64 value)
{
    if (order.isEmpty())
        return -1;
    for (int position = 0; position < order.size(); ++position) {
        if (order.at(position) == value)
            return position;
    }
    return 0;
}

// found tells a position outside the list from a listed entry that is itself -1.
qint64 OptionValueAtPosition(const QVector<int> &order, int position, bool *found)
{
    return OptionAt(order, position, found);
}

qint64 ListedOrFirst(const QVector<int> &order, qint64 value)
{
    if (order.isEmpty())
        return -1;
    for (const int listed : order) {
        if (listed == value)
            return value;
    }
    return order.first();
}

qint64 FirstListed(const QVector<int> &order)
{
    return order.isEmpty() ? -1 : order.first();
}

QVector<int> OrderWithoutLastEntry(const QVector<int> &order)
{
    // A list of one entry becomes empty, and qMax keeps the length at 0 for an empty one;
    // QVector::mid takes a length of -1 as "up to the end".
    return order.mid(0, qMax(order.size() - 1, 0));
}

qint64 OptionValueOfKeyword(const QVector<int> &order, const QStringList &keywords, const QString &word, bool *found)
{
    return FirstValueWithWord(order, keywords, word, found, [](const QString &keyword) { return keyword; });
}

qint64 OptionValueOfLowerCasedText(const QVector<int> &order, const QStringList &texts, const QString &word,
                                   bool *found)
{
    // Just the table's text is lowered, not the word: "roe" matches an entry "Roe", while the word
    // "Roe" matches nothing.
    return FirstValueWithWord(order, texts, word, found, [](const QString &text) { return text.toLower(); });
}
