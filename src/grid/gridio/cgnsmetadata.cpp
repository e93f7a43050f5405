/*
 * Reads the reference state and convergence histories of CGNS files and caches them by path.
 * GetCgnsMetadata is the centre: it compares the file's stamp with the cached entry, and on a miss
 * opens the file, reads it under the CGNS lock and stores the result; the folder functions call it
 * for one file after another. The node readers depend on the library's current position, which
 * GotoAt sets, so a Goto must come before the array calls and no other thread may use the library
 * in between. The cache has its own mutex, held only for lookups and changes.
 */
#include "grid/gridio/cgnsmetadata.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr double kPi = 3.141592653589793;

// The mutex guards entries and is separate from the CGNS mutex, so a cache hit need not wait for a
// file being read elsewhere.
struct SMetadataCache
{
    QMutex mutex;
    QHash<QString, SCgnsMetadata> entries;
};

SMetadataCache &MetadataCache()
{
    // Built on first use; the language makes other threads wait until the initialisation is done.
    static SMetadataCache cache;
    return cache;
}

// Size and modification time together decide whether a cached entry still fits the file. Both are
// 0 when the file cannot be examined.
struct SFileStamp
{
    qint64 size = 0;
    qint64 modifiedMs = 0;
};

// Read straight from stat: QFileInfo::lastModified goes through local time,
// and glibc's time-zone set-up is not safe to race on from pool threads.
SFileStamp StampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    // Whole milliseconds: 12 s and 345678901 ns give 12345. Two writes within one millisecond that
    // leave the size unchanged look the same.
    const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000;
    return {qint64(status.st_size), modifiedMs};
}

void StoreMetadata(const QString &path, const SCgnsMetadata &metadata)
{
    SMetadataCache &cache = MetadataCache();
    QMutexLocker lock(&cache.mutex);
    // A full cache takes no new paths but still updates those it has; nothing is evicted, so a
    // file left out is read again on each request.
    if (cache.entries.size() >= kCgnsMetadataCacheLimit && !cache.entries.contains(path))
        return;
    cache.entries.insert(path, metadata);
}

// Returns -1 on failure, so loops running from 1 to the count do nothing and callers may simply
// test for less than 1.
int MetadataBaseCount(int fileIndex)
{
    int nbases = 0;
    return Cgns::NBases(fileIndex, &nbases) == Cgns::CG_OK ? nbases : -1;
}

int MetadataZoneCount(int fileIndex, int base)
{
    int nzones = 0;
    return Cgns::NZones(fileIndex, base, &nzones) == Cgns::CG_OK ? qMax(nzones, 0) : 0;
}

// A place to look for a node: a base (zone 0) or a zone of a base.
struct SMetadataPlace
{
    int base;
    int zone;
};

// Puts every base before any zone, so base-level values win over zone-level ones in a first-match
// search. Two bases with 2 and 1 zones give (1,0), (2,0), (1,1), (1,2), (2,1).
std::vector<SMetadataPlace> MetadataPlaces(int fileIndex, int nbases)
{
    std::vector<SMetadataPlace> places;
    for (int b = 1; b <= nbases; ++b)
        places.push_back({b, 0});
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = MetadataZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones; ++z)
            places.push_back({b, z});
    }
    return places;
}

// Goes to a place and below it down the given labels (each the first of its
// kind), optionally on to its array number arrayNumber.
bool GotoAt(int fileIndex, const SMetadataPlace &place, std::initializer_list<const char *> labels,
            int arrayNumber = 0)
{
    // For zone 2, the label ReferenceState_t and array number 3 the path below the base is Zone_t
    // 2, ReferenceState_t 1, DataArray_t 3. Zone 0 adds no zone step, and array number 0 stops at
    // the last label.
    std::vector<Cgns::SPathStep> steps;
    if (place.zone > 0)
        steps.push_back({QStringLiteral("Zone_t"), place.zone});
    for (const char *label : labels)
        steps.push_back({QLatin1String(label), 1});
    if (arrayNumber > 0)
        steps.push_back({QStringLiteral("DataArray_t"), arrayNumber});
    return Cgns::Goto(fileIndex, place.base, steps.data(), int(steps.size())) == Cgns::CG_OK;
}

// A scalar array at the current position: one dimension, one element.
bool ReadScalarArray(int array, QString *name, double *value)
{
    // Works on the node the last Goto reached. The name is written only on success, but the value
    // may have been touched by a failed read.
    QString arrayName;
    Cgns::DataType_e type = Cgns::DataTypeNull;
    int ndims = 0;
    qint64 dims[12] = {};
    if (Cgns::ArrayInfo(array, &arrayName, &type, &ndims, dims) != Cgns::CG_OK)
        return false;
    // Must come before the read: value has room for a single double, and a longer array would be
    // written past it.
    if (ndims != 1 || dims[0] != 1)
        return false;
    if (Cgns::ArrayReadAsDouble(array, value) != Cgns::CG_OK)
        return false;
    *name = arrayName.trimmed();
    return true;
}

// The units stay at their null values when the file gives none, and the conversions below then
// fall back on degrees and kelvin.
struct SReferenceValue
{
    double value = 0.0;
    Cgns::AngleUnits_e angle = Cgns::AngleUnitsNull;
    Cgns::TemperatureUnits_e temperature = Cgns::TemperatureUnitsNull;
};

// The scalar values of the place's reference state with their units.
QHash<QString, SReferenceValue> ReadReferenceValues(int fileIndex, const SMetadataPlace &place)
{
    // Stays empty when the place has no reference state or no scalar in it, which the caller takes
    // as a sign to try the next place.
    QHash<QString, SReferenceValue> values;
    if (!GotoAt(fileIndex, place, {"ReferenceState_t"}))
        return values;
    int narrays = 0;
    if (Cgns::NArrays(&narrays) != Cgns::CG_OK)
        return values;
    for (int a = 1; a <= narrays; ++a) {
        QString name;
        SReferenceValue value;
        const bool taken = ReadScalarArray(a, &name, &value.value);
        if (taken) {
            Cgns::MassUnits_e mass;
            Cgns::LengthUnits_e length;
            Cgns::TimeUnits_e time;
            Cgns::TemperatureUnits_e temperature;
            Cgns::AngleUnits_e angle;
            // Units belong to the array node, so the position moves from the reference state down
            // to array a. If they cannot be read, the value is kept without them.
            if (GotoAt(fileIndex, place, {"ReferenceState_t"}, a)
                && Cgns::UnitsRead(&mass, &length, &time, &temperature, &angle) == Cgns::CG_OK) {
                value.angle = angle;
                value.temperature = temperature;
            }
            values.insert(name, value);
        }
        // Goes back up to the reference state, because the next ReadScalarArray counts arrays from
        // the current position. If that fails, the values gathered so far are returned.
        if (!GotoAt(fileIndex, place, {"ReferenceState_t"}))
            break;
    }
    return values;
}

// Anything not marked as radians is taken as degrees, including an angle without units: 180
// becomes 3.14159.
double ToRadians(const SReferenceValue &value)
{
    return value.angle == Cgns::Radian ? value.value : value.value * kPi / 180.0;
}

// 15 Celsius, 59 Fahrenheit and 518.67 Rankine all give 288.15. Kelvin and missing units pass
// through unchanged.
double ToKelvin(const SReferenceValue &value)
{
    switch (value.temperature) {
    case Cgns::Celsius: return value.value + 273.15;
    case Cgns::Rankine: return value.value * 5.0 / 9.0;
    case Cgns::Fahrenheit: return (value.value + 459.67) * 5.0 / 9.0;
    default: return value.value;
    }
}

// Sets only the values whose names are found, leaving the rest unset. Apart from angles and
// temperature, numbers are taken as stored, without unit conversion.
void PickReferenceValues(const QHash<QString, SReferenceValue> &values, SCgnsReferenceState *state)
{
    const auto plain = [&values](const char *name, SCgnsOptionalValue *target) {
        const auto it = values.constFind(QLatin1String(name));
        if (it != values.constEnd())
            target->Set(it->value);
    };
    plain("Mach", &state->mach);
    plain("Reynolds", &state->reynolds);
    plain("Pressure", &state->pressure);
    plain("Density", &state->density);
    plain("VelocitySound", &state->speedOfSound);
    auto it = values.constFind(QStringLiteral("AngleofAttack"));
    if (it != values.constEnd())
        state->angleOfAttack.Set(ToRadians(*it));
    it = values.constFind(QStringLiteral("AngleofYaw"));
    if (it != values.constEnd())
        state->angleOfYaw.Set(ToRadians(*it));
    it = values.constFind(QStringLiteral("Temperature"));
    if (it != values.constEnd())
        state->temperature.Set(ToKelvin(*it));
    it = values.constFind(QStringLiteral("VelocityX"));
    // VelocityX decides whether there is a velocity at all. An absent Y or Z counts as 0 through
    // the default SReferenceValue, so X = 3 and Y = 4 alone give a magnitude of 5.
    if (it != values.constEnd()) {
        const double vy = values.value(QStringLiteral("VelocityY")).value;
        const double vz = values.value(QStringLiteral("VelocityZ")).value;
        state->velocityMagnitude.Set(std::sqrt(it->value * it->value + vy * vy + vz * vz));
    }
}

// Each of the two values is taken from the first place that has it, so they may come from
// different places. The search ends as soon as both are set.
void ReadGasModel(int fileIndex, const std::vector<SMetadataPlace> &places, SCgnsReferenceState *state)
{
    for (const SMetadataPlace &place : places) {
        if (state->specificHeatRatio.isSet && state->idealGasConstant.isSet)
            return;
        if (!GotoAt(fileIndex, place, {"FlowEquationSet_t", "GasModel_t"}))
            continue;
        int narrays = 0;
        if (Cgns::NArrays(&narrays) != Cgns::CG_OK)
            continue;
        for (int a = 1; a <= narrays; ++a) {
            QString name;
            double value = 0.0;
            if (!ReadScalarArray(a, &name, &value))
                continue;
            if (name == QLatin1String("SpecificHeatRatio") && !state->specificHeatRatio.isSet)
                state->specificHeatRatio.Set(value);
            else if (name == QLatin1String("IdealGasConstant") && !state->idealGasConstant.isSet)
                state->idealGasConstant.Set(value);
        }
    }
}

// Zone 0 stands for the base's own history. On success the position is left on the history node,
// where ReadCgnsHistoryArrays expects it.
bool GotoHistory(int fileIndex, int base, int zone)
{
    return GotoAt(fileIndex, {base, zone}, {"ConvergenceHistory_t"});
}

} // namespace

bool SCgnsReferenceState::HasAnyValue() const
{
    // A value added to the reference state must be listed here too, or a state holding only that
    // value counts as empty and GetFolderReferenceState passes over it.
    const SCgnsOptionalValue *all[] = {&mach, &angleOfAttack, &angleOfYaw, &reynolds, &pressure, &density,
                                       &temperature, &speedOfSound, &velocityMagnitude, &specificHeatRatio,
                                       &idealGasConstant};
    for (const SCgnsOptionalValue *value : all)
        if (value->isSet)
            return true;
    return false;
}

// The named values come from one place only, the first with any scalar in its reference state,
// even if none of the names is a known one. States of several places are not merged. The caller
// holds the CGNS lock.
SCgnsReferenceState ReadCgnsReferenceState(int fileIndex)
{
    SCgnsReferenceState state;
    const int nbases = MetadataBaseCount(fileIndex);
    if (nbases < 1)
        return state;
    const std::vector<SMetadataPlace> places = MetadataPlaces(fileIndex, nbases);
    for (const SMetadataPlace &place : places) {
        const QHash<QString, SReferenceValue> values = ReadReferenceValues(fileIndex, place);
        if (!values.isEmpty()) {
            PickReferenceValues(values, &state);
            break;
        }
    }
    ReadGasModel(fileIndex, places, &state);
    return state;
}

// Builds a table from the arrays at the current position: column 0 is the iteration number from 1,
// then one column for each array that could be read. Returns false, with history untouched, when
// nothing usable is found or memory runs out.
bool ReadCgnsHistoryArrays(SCgnsConvergenceHistory *history)
{
    int narrays = 0;
    if (Cgns::NArrays(&narrays) != Cgns::CG_OK || narrays < 1)
        return false;
    // The 1-D arrays and the longest of them, so that the table is laid out
    // once and each array passes through one buffer of its own length.
    QVector<int> candidates;
    qint64 planned = 0;
    for (int a = 1; a <= narrays; ++a) {
        QString name;
        Cgns::DataType_e type = Cgns::DataTypeNull;
        int ndims = 0;
        qint64 dims[12] = {};
        if (Cgns::ArrayInfo(a, &name, &type, &ndims, dims) != Cgns::CG_OK || ndims != 1 || dims[0] < 1)
            continue;
        candidates.append(a);
        planned = qMax(planned, dims[0]);
    }
    // Row numbers are int in QVector, so a longer array is refused before the narrowing below.
    if (candidates.isEmpty() || planned > std::numeric_limits<int>::max())
        return false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVector<QVector<double>> rows;
    QStringList names;
    std::vector<double> values;
    qint64 longest = 0;
    try {
        rows.reserve(int(planned));
        for (qint64 i = 0; i < planned; ++i) {
            // Cells start as NaN, so a shorter array leaves gaps and not zeros. With arrays of 3
            // and 5 values there are 5 rows, and the first array's column is NaN in rows 4 and 5.
            QVector<double> row(candidates.size() + 1, nan);
            row[0] = double(i + 1);
            rows.append(row);
        }
        for (int a : qAsConst(candidates)) {
            QString name;
            Cgns::DataType_e type = Cgns::DataTypeNull;
            int ndims = 0;
            qint64 dims[12] = {};
            if (Cgns::ArrayInfo(a, &name, &type, &ndims, dims) != Cgns::CG_OK)
                continue;
            values.resize(size_t(dims[0]));
            if (Cgns::ArrayReadAsDouble(a, values.data()) != Cgns::CG_OK)
                continue;
            // Counted from the names taken so far and not from the candidates, so an array that
            // fails leaves no gap: if the first of two fails, the second goes into column 1.
            const int column = names.size() + 1;
            names.append(name.trimmed());
            for (qint64 i = 0; i < dims[0]; ++i)
                rows[int(i)][column] = values[size_t(i)];
            // Only arrays really read count. If the one with 5 values fails and the one with 3
            // succeeds, the table is cut to 3 rows below.
            longest = qMax(longest, dims[0]);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (names.isEmpty() || longest < 1)
        return false;
    // Arrays that could not be read leave no column; shrinking keeps storage.
    rows.resize(int(longest));
    const int columns = names.size() + 1;
    if (columns < candidates.size() + 1) {
        for (QVector<double> &row : rows)
            row.resize(columns);
    }
    history->columnNames = QStringList(QStringLiteral("Iteration")) + names;
    history->columnShown = QVector<bool>(columns, true);
    history->rows = rows;
    return true;
}

// For each base in turn, its own history comes first and then those of its zones. A history
// without a usable array is left out, and a base that cannot be read is skipped with its zones.
// The caller holds the CGNS lock.
QVector<SCgnsConvergenceHistory> ReadCgnsConvergenceHistories(int fileIndex, const QString &path)
{
    QVector<SCgnsConvergenceHistory> histories;
    const int nbases = MetadataBaseCount(fileIndex);
    for (int b = 1; b <= nbases; ++b) {
        QString baseName;
        int cellDim = 0;
        int physDim = 0;
        if (Cgns::BaseRead(fileIndex, b, &baseName, &cellDim, &physDim) != Cgns::CG_OK)
            continue;
        if (GotoHistory(fileIndex, b, 0)) {
            SCgnsConvergenceHistory history;
            history.kind = QStringLiteral("GlobalConvergenceHistory");
            history.filePath = path;
            history.baseName = baseName;
            if (ReadCgnsHistoryArrays(&history))
                histories.append(history);
        }
        const int nzones = MetadataZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones; ++z) {
            QString zoneName;
            qint64 size[9] = {};
            // GotoHistory comes last, so the position is on this zone's history when the arrays
            // are read.
            if (Cgns::ZoneRead(fileIndex, b, z, &zoneName, size) != Cgns::CG_OK || !GotoHistory(fileIndex, b, z))
                continue;
            SCgnsConvergenceHistory history;
            history.kind = QStringLiteral("ZoneConvergenceHistory");
            history.filePath = path;
            history.baseName = baseName;
            history.zoneName = zoneName.trimmed();
            if (ReadCgnsHistoryArrays(&history))
                histories.append(history);
        }
    }
    return histories;
}

// Tests only for the node and reads no array, so it can say yes where ReadCgnsConvergenceHistories
// finds nothing usable.
bool HasCgnsConvergenceHistory(int fileIndex)
{
    const int nbases = MetadataBaseCount(fileIndex);
    for (int b = 1; b <= nbases; ++b) {
        if (GotoHistory(fileIndex, b, 0))
            return true;
        const int nzones = MetadataZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones; ++z)
            if (GotoHistory(fileIndex, b, z))
                return true;
    }
    return false;
}

SCgnsMetadata GetCgnsMetadata(const QString &path, bool withHistories)
{
    // Taken before the file is read: if the file changes meanwhile, the entry carries the old
    // stamp and the next lookup reads it afresh.
    const SFileStamp stamp = StampOf(path);
    {
        SMetadataCache &cache = MetadataCache();
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.entries.constFind(path);
        // An entry stored without histories still answers a request for them when it says the file
        // has none; otherwise the file is read again in full.
        if (it != cache.entries.constEnd() && it->fileSize == stamp.size && it->modifiedMs == stamp.modifiedMs
            && (!withHistories || it->historiesLoaded || !it->hasHistory))
            return *it;
    }
    SCgnsMetadata metadata;
    metadata.fileSize = stamp.size;
    metadata.modifiedMs = stamp.modifiedMs;
    {
        // The cache lock has been released by now, and this one is released before StoreMetadata,
        // so the two are never nested here. Two threads may both miss and read the same file; the
        // later store then replaces the earlier.
        QMutexLocker lock(&GetCgnsMutex());
        int fileIndex = -1;
        if (Cgns::Open(path, &fileIndex) != Cgns::CG_OK) {
            CDebugLog::Instance()->Log(QStringLiteral("CGNS: could not open %1 for metadata - %2")
                                           .arg(path, Cgns::GetError()), 2);
            // Leaves without storing, so a file that could not be opened is tried again on the
            // next call.
            return metadata;
        }
        metadata.referenceState = ReadCgnsReferenceState(fileIndex);
        if (withHistories) {
            metadata.histories = ReadCgnsConvergenceHistories(fileIndex, path);
            metadata.hasHistory = !metadata.histories.isEmpty();
        } else {
            metadata.hasHistory = HasCgnsConvergenceHistory(fileIndex);
        }
        Cgns::Close(fileIndex);
    }
    metadata.historiesLoaded = withHistories;
    StoreMetadata(path, metadata);
    return metadata;
}

// Fills the cache from a file the caller already has open, which saves opening it again for the
// reference state. It neither locks nor closes the file, so the caller holds the CGNS lock
// throughout.
void PrimeCgnsMetadata(int fileIndex, const QString &path)
{
    const SFileStamp stamp = StampOf(path);
    {
        SMetadataCache &cache = MetadataCache();
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.entries.constFind(path);
        // A current entry with histories is kept, because the one built below has none and would
        // replace it.
        if (it != cache.entries.constEnd() && it->fileSize == stamp.size && it->modifiedMs == stamp.modifiedMs
            && it->historiesLoaded)
            return;
    }
    SCgnsMetadata metadata;
    metadata.fileSize = stamp.size;
    metadata.modifiedMs = stamp.modifiedMs;
    metadata.referenceState = ReadCgnsReferenceState(fileIndex);
    metadata.hasHistory = HasCgnsConvergenceHistory(fileIndex);
    StoreMetadata(path, metadata);
}

void ClearCgnsMetadataCache()
{
    SMetadataCache &cache = MetadataCache();
    QMutexLocker lock(&cache.mutex);
    cache.entries.clear();
}

SCgnsReferenceState GetCgnsReferenceState(const QString &path)
{
    return GetCgnsMetadata(path, false).referenceState;
}

QVector<SCgnsConvergenceHistory> GetCgnsConvergenceHistories(const QString &path)
{
    return GetCgnsMetadata(path, true).histories;
}

// Reads files in ListCgnsFiles order and stops at the first with a value, so later files are not
// opened. One that cannot be opened comes back without values and is passed over.
SCgnsReferenceState GetFolderReferenceState(const QString &folder)
{
    for (const QString &path : ListCgnsFiles(folder)) {
        const SCgnsReferenceState state = GetCgnsMetadata(path, false).referenceState;
        if (state.HasAnyValue())
            return state;
    }
    return SCgnsReferenceState();
}

QVector<SCgnsConvergenceHistory> GetFolderConvergenceHistories(const QString &folder)
{
    for (const QString &path : ListCgnsFiles(folder)) {
        const QVector<SCgnsConvergenceHistory> histories = GetCgnsMetadata(path, true).histories;
        if (!histories.isEmpty())
            return histories;
    }
    return {};
}

// Files of the folder itself come first, sorted by name, then those of each subfolder in the same
// way. Only the lower-case ending matches.
QStringList ListCgnsFiles(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    // The empty name needs its own test, since QDir would take it as the current directory.
    if (folder.isEmpty() || !dir.exists())
        return paths;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.cgns")}, QDir::Files | QDir::CaseSensitive,
                                                  QDir::Name);
    for (const QFileInfo &file : files)
        paths.append(file.absoluteFilePath());
    // Linked folders are not followed, so a link back to a parent cannot make the recursion
    // endless.
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                    QDir::Name);
    for (const QFileInfo &sub : folders)
        paths += ListCgnsFiles(sub.absoluteFilePath());
    return paths;
}

QString FindFirstCgnsFile(const QString &folder)
{
    const QStringList paths = ListCgnsFiles(folder);
    return paths.isEmpty() ? QString() : paths.first();
}

// The first zone that is structured or unstructured decides for the whole file. A false result
// means unstructured only if found is true; otherwise the file did not open or had no such zone,
// and error may hold the reason.
bool IsStructuredCgnsFile(const QString &path, bool *found, QString *error)
{
    if (found)
        *found = false;
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = -1;
    if (Cgns::Open(path, &fileIndex) != Cgns::CG_OK) {
        if (error)
            *error = Cgns::GetError();
        return false;
    }
    QString unreadZone;
    const int nbases = MetadataBaseCount(fileIndex);
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = MetadataZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones; ++z) {
            Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
            if (Cgns::ZoneType(fileIndex, b, z, &type) != Cgns::CG_OK) {
                // Keeps the first message at once, because later library calls may replace it. It
                // is reported only if no other zone decides the matter.
                if (unreadZone.isEmpty())
                    unreadZone = Cgns::GetError();
                continue;
            }
            if (type == Cgns::Structured || type == Cgns::Unstructured) {
                if (found)
                    *found = true;
                Cgns::Close(fileIndex);
                return type == Cgns::Structured;
            }
        }
    }
    Cgns::Close(fileIndex);
    if (error && !unreadZone.isEmpty())
        *error = QStringLiteral("'%1': %2").arg(path, unreadZone);
    return false;
}

QString GetConvergenceHistoryName(const SCgnsConvergenceHistory &history)
{
    const QString kind = history.kind.isEmpty() ? QStringLiteral("ConvergenceHistory") : history.kind;
    // Gives, for example, "ZoneConvergenceHistory [wing]". The two-argument arg fills both places
    // in one pass, so a % in the zone name is not taken for a placeholder.
    return history.zoneName.isEmpty() ? kind : QStringLiteral("%1 [%2]").arg(kind, history.zoneName);
}

// Prefers the stored velocity, then Mach times speed of sound, then the Mach number alone: Mach
// 0.8 with a sound speed of 340 gives 272, without one 0.8. Zero, negative and NaN values count as
// absent, and if nothing is left the result is 0 with ok false.
double GetReferenceVelocity(const SCgnsReferenceState &state, bool *ok)
{
    if (ok)
        *ok = true;
    if (state.velocityMagnitude.isSet && state.velocityMagnitude.value > 0.0)
        return state.velocityMagnitude.value;
    if (state.mach.isSet && state.mach.value > 0.0) {
        if (state.speedOfSound.isSet && state.speedOfSound.value > 0.0)
            return state.mach.value * state.speedOfSound.value;
        return state.mach.value;
    }
    if (ok)
        *ok = false;
    return 0.0;
}
