#pragma once
// The rules every reader of the solver's settings echo follows: which lines
// a section holds, how a line splits into a label, a value and its words,
// how a number is read, how a value is stored, how a word becomes the value
// of an enumerated setting, and which zones a reader may change. The echo
// comes from another program and may hold anything; none of these fails on
// it, and none sizes anything by a number it reads.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class CDataPack;
class CKelvoSimulation;
class CZone;

namespace EchoSettings
{
// The lines after the first echo line that contains title (case-sensitive),
// up to the next one holding thirteen "#"; to the last line without such a
// line, and empty without the title.
QStringList Section(const CKelvoSimulation &simulation, const QString &title);

// The line without any "#", wherever it stands.
QString StripHashes(QString line);

struct SLabelValue
{
    QString label;
    QString value;
};
// Every "#" stripped, then split at ":" with empty parts dropped: the label
// is the first part trimmed, the value the second as it stands (blanks kept),
// and later parts are ignored. Missing parts are empty.
SLabelValue SplitLabelValue(const QString &line);

// The words of a value: split at " " with empty parts dropped.
QStringList Tokens(const QString &value);

// The text after a marker: every marker in the line replaced by "#", the
// line split at "#" with empty parts dropped, and the second part taken
// (empty when missing). Meant for lines whose "#" are already stripped.
QString TextAfterMarker(const QString &line, const QString &marker);

// The first ";"-separated part of a text (empty parts dropped), trimmed.
QString FirstListPart(const QString &text);

// A number read in the C locale from the whole token, blanks around it
// allowed: false for an empty token, anything else beside the number, a
// group separator ("1,5"), a value beyond the type and, for doubles, a
// value that is not finite ("nan", "inf", "1e400"), which would otherwise
// reach the next input file.
bool ReadDouble(const QString &token, double *value);
bool ReadInt32(const QString &token, qint32 *value);
bool ReadInt64(const QString &token, qint64 *value);

// Reads the token and stores it under key with the key's default, so that a
// value equal to the default removes the key. An unreadable token stores
// nothing: the key keeps what it held. True when something was stored.
bool StoreDouble(CDataPack &record, const QString &key, const QString &token, double defaultValue);
bool StoreInt32(CDataPack &record, const QString &key, const QString &token, qint64 defaultValue);
bool StoreInt64(CDataPack &record, const QString &key, const QString &token, qint64 defaultValue);

// How the word of the echo is matched with an option table's texts: equal
// to a keyword or to a display text in lower case, or containing one of
// them (an empty text is contained in every word), or containing a keyword
// that is not empty (empty keywords are passed over).
enum class EOptionMatch
{
    Keyword,
    LowerCasedText,
    ContainsKeyword,
    ContainsLowerCasedText,
    ContainsNonEmptyKeyword
};
// The values of the order list are tried in its order; the first whose text
// matches is the answer: the value itself, never its position in the list.
// -1 and *found false without a match.
qint64 OptionValue(const QVector<int> &order, const QStringList &texts, const QString &word, EOptionMatch match,
                   bool *found = nullptr);
// Stores that value under key with the default given (most settings: the
// order list's first entry, FirstListed); without a match the key is left
// as it was. True when something was stored.
bool StoreOption(CDataPack &record, const QString &key, const QVector<int> &order, const QStringList &texts,
                 const QString &word, EOptionMatch match, qint64 defaultValue);

// The zones the running import made (ids above the import base id), in item
// order, and the first of them with a given analyze name. Built once per
// reader: a name is then found without walking the zones.
class CImportedZones
{
public:
    explicit CImportedZones(const CKelvoSimulation &simulation);
    const QList<CZone *> &Zones() const { return m_zones; }
    // Null when no zone of the import has that analyze name (exactly).
    CZone *Find(const QString &analyzeName) const { return m_byName.value(analyzeName, nullptr); }

private:
    QList<CZone *> m_zones;
    QHash<QString, CZone *> m_byName;
};

// The value of the first line holding "##### Maximal thread load :": the
// text after the label, read whole as a decimal 32-bit integer; 0 without
// the line or for a value that cannot be read.
qint64 ReadThreadLoad(const QStringList &lines);
} // namespace EchoSettings
