/*
 * Turns text of the solver's echo into typed values and writes them into a CDataPack. The text
 * passes through three stages: Section fetches lines, the splitting helpers cut out a piece, and
 * the Read functions convert it. The Store functions and StoreOption write to the record only
 * after a successful conversion or match, so a bad token leaves the record alone. CImportedZones
 * stands apart as a lookup table filled once in its constructor.
 */
#include "modules/kelvo/echo/echosettings.h"

#include "core/datapack.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/optiontable.h"

#include <QLocale>

#include <cmath>

namespace
{
// QLocale::c() takes "1,000" for a thousand; a value of the echo is a number
// as a whole or nothing.
QLocale EchoNumberLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

const QLocale &EchoLocale()
{
    // Built on the first call and then shared by the three Read functions, so doubles and integers
    // follow the same notation.
    static const QLocale locale = EchoNumberLocale();
    return locale;
}
} // namespace

QStringList EchoSettings::Section(const CKelvoSimulation &simulation, const QString &title)
{
    return simulation.ReadLogSection(title, QStringLiteral("#############"), QString());
}

QString EchoSettings::StripHashes(QString line)
{
    line.remove(QLatin1Char('#'));
    return line;
}

EchoSettings::SLabelValue EchoSettings::SplitLabelValue(const QString &line)
{
    // "## Steps: 500 ##" gives the label "Steps" and the value " 500 ". Dropping empty parts
    // shifts the rest forward: ": 500" gives the label "500" and no value.
    const QStringList parts = StripHashes(line).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {parts.value(0).trimmed(), parts.value(1)};
}

QStringList EchoSettings::Tokens(const QString &value)
{
    return value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString EchoSettings::TextAfterMarker(const QString &line, const QString &marker)
{
    QString copy = line;
    // Something must stand before the marker, if only a blank: "a -> b" with "->" gives " b", but
    // "-> b" leaves " b" as the first part and the result is empty.
    copy.replace(marker, QLatin1String("#"));
    return copy.split(QLatin1Char('#'), Qt::SkipEmptyParts).value(1);
}

QString EchoSettings::FirstListPart(const QString &text)
{
    // A part of blanks is not empty when the split drops parts: ";a" gives "a", while " ;a" gives
    // an empty text.
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
}

bool EchoSettings::ReadDouble(const QString &token, double *value)
{
    bool ok = false;
    const double number = EchoLocale().toDouble(token, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool EchoSettings::ReadInt32(const QString &token, qint32 *value)
{
    bool ok = false;
    const int number = EchoLocale().toInt(token, &ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

bool EchoSettings::ReadInt64(const QString &token, qint64 *value)
{
    bool ok = false;
    const qlonglong number = EchoLocale().toLongLong(token, &ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

bool EchoSettings::StoreDouble(CDataPack &record, const QString &key, const QString &token, double defaultValue)
{
    double value = 0.0;
    if (!ReadDouble(token, &value))
        return false;
    record.SetDouble(key, value, defaultValue);
    return true;
}

bool EchoSettings::StoreInt32(CDataPack &record, const QString &key, const QString &token, qint64 defaultValue)
{
    qint32 value = 0;
    if (!ReadInt32(token, &value))
        return false;
    record.SetInt64(key, value, defaultValue);
    return true;
}

bool EchoSettings::StoreInt64(CDataPack &record, const QString &key, const QString &token, qint64 defaultValue)
{
    qint64 value = 0;
    if (!ReadInt64(token, &value))
        return false;
    record.SetInt64(key, value, defaultValue);
    return true;
}

qint64 EchoSettings::OptionValue(const QVector<int> &order, const QStringList &texts, const QString &word,
                                 EOptionMatch match, bool *found)
{
    switch (match) {
    case EOptionMatch::Keyword:
        return OptionValueOfKeyword(order, texts, word, found);
    case EOptionMatch::LowerCasedText:
        return OptionValueOfLowerCasedText(order, texts, word, found);
    case EOptionMatch::ContainsKeyword:
    case EOptionMatch::ContainsLowerCasedText:
    case EOptionMatch::ContainsNonEmptyKeyword:
        break;
    }
    const bool lowerCased = match == EOptionMatch::ContainsLowerCasedText;
    const bool skipEmpty = match == EOptionMatch::ContainsNonEmptyKeyword;
    for (const int value : order) {
        bool inTable = false;
        const QString text = OptionAt(texts, value, &inTable);
        // Every text contains the empty one, so an empty keyword ends the search unless skipEmpty
        // is set. With "" for 0, "roe" for 1 and the order 1, 0, the word "ausm" gives 0 for
        // ContainsKeyword and -1 for ContainsNonEmptyKeyword. Only the table's text is
        // lower-cased, never the word.
        if (inTable && !(skipEmpty && text.isEmpty()) && word.contains(lowerCased ? text.toLower() : text)) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return -1;
}

bool EchoSettings::StoreOption(CDataPack &record, const QString &key, const QVector<int> &order,
                               const QStringList &texts, const QString &word, EOptionMatch match, qint64 defaultValue)
{
    bool found = false;
    const qint64 value = OptionValue(order, texts, word, match, &found);
    // Without this test the -1 of a failed match would be stored as the setting.
    if (found)
        record.SetInt64(key, value, defaultValue);
    return found;
}

// Keeps plain pointers it does not own, and the names as they are now: a zone renamed or created
// later is not found under its new name.
EchoSettings::CImportedZones::CImportedZones(const CKelvoSimulation &simulation)
{
    const qint64 base = simulation.GetImportBaseId();
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        if (!zone || zone->GetItemId() <= base)
            continue;
        m_zones.append(zone);
        // The first zone of a name keeps it.
        const QString name = zone->GetAnalyzeName();
        // QHash::insert replaces an existing entry, so without the test the last zone of a name
        // would win.
        if (!m_byName.contains(name))
            m_byName.insert(name, zone);
    }
}

qint64 EchoSettings::ReadThreadLoad(const QStringList &lines)
{
    static const QLatin1String marker("##### Maximal thread load :");
    for (const QString &line : lines) {
        if (!line.contains(marker))
            continue;
        qint32 value = 0;
        // The first line with the marker decides, even if its number is unreadable. "##### Maximal
        // thread load : 4000 ##" becomes " Maximal thread load : 4000 " once stripped; the blank
        // left in front is the first part, so the second is " 4000 ".
        return ReadInt32(TextAfterMarker(StripHashes(line), QStringLiteral("Maximal thread load :")), &value) ? value
                                                                                                              : 0;
    }
    return 0;
}
