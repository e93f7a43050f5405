#pragma once
// The model every Kelvo option table follows. A setting is stored as a small
// integer, the value; its display texts and input keywords are lists indexed
// by that value, and its order list gives the values in the order a combo
// offers them (entry i shows the text of value order[i] and stores that
// value). A setting without an order list offers its values in index order.
//
// The tables themselves are process-wide constants, but a stored value comes
// from a record or a file and may lie outside them: every read of a table by
// a stored value goes through OptionAt, never through operator[] or at().

#include <QString>
#include <QStringList>
#include <QVector>

// The entry of a text table at a stored value. Outside the table the answer
// is the empty text and *found (when given) is false, so that a caller can
// tell a missing entry from one that is empty on purpose.
QString OptionAt(const QStringList &table, qint64 value, bool *found = nullptr);
// The same for the integer tables (order lists, variable indices); outside
// the table the answer is -1 and *found is false.
int OptionAt(const QVector<int> &table, qint64 index, bool *found = nullptr);

// The order of a setting without an order list: 0 to count - 1.
QVector<int> IndexOrder(int count);

// The texts a combo shows, one per entry of the order list (or of any
// narrower offer a module builds from it), in its order. An entry naming no
// text shows an empty one, so that positions still match the order list.
QStringList OfferedTexts(const QStringList &texts, const QVector<int> &order);

// Value to combo position: the position of value in order; a value missing
// from the order list gives 0, the first entry, which is also what a writer
// falls back to. An empty order list gives -1 (no entry to show).
int OptionPosition(const QVector<int> &order, qint64 value);
// Combo position back to value: order[position]. A position outside the
// list (a cleared combo reports -1) gives -1 and *found false: nothing to
// store.
qint64 OptionValueAtPosition(const QVector<int> &order, int position, bool *found = nullptr);

// The value when the order list holds it, else the order list's first entry
// (-1 for an empty list). This is both a writer's check of a stored value
// and the default of the form "v if listed".
qint64 ListedOrFirst(const QVector<int> &order, qint64 value);
// The first entry of the order list, the default of most settings; -1 for an
// empty list.
qint64 FirstListed(const QVector<int> &order);

// The order list without its last entry: what the solver level offers of a
// setting whose last entry is the "Default" a zone uses to follow the
// solver. At solver level that entry has nothing to follow.
QVector<int> OrderWithoutLastEntry(const QVector<int> &order);

// Reading a word of the solver's echo back into a value: the values of the
// order list are tried in its order, and the first whose word equals the
// echoed one (exactly, case included) wins. Empty words never match: an
// empty keyword is one the writer never writes. Without a match the answer
// is -1 and *found is false.
qint64 OptionValueOfKeyword(const QVector<int> &order, const QStringList &keywords, const QString &word,
                            bool *found = nullptr);
// The same for settings written as their display text in lower case.
qint64 OptionValueOfLowerCasedText(const QVector<int> &order, const QStringList &texts, const QString &word,
                                   bool *found = nullptr);
