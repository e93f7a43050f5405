#pragma once
// What CGNS result files say besides grids and solutions: the reference
// state (free stream), the gas constants and the convergence histories, read
// through one process-wide cache so that an unchanged file is opened once.
//
// Any thread may call these. Locks: the CGNS mutex (GetCgnsMutex) and the
// cache's own mutex; the cache mutex is never held while the CGNS mutex is
// being taken. The readers that take an open file expect their caller to
// hold the CGNS mutex.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// An optional double: value 0.0 while unset.
struct SCgnsOptionalValue
{
    double value = 0.0;
    bool isSet = false;

    void Set(double v)
    {
        value = v;
        isSet = true;
    }
};

struct SCgnsReferenceState
{
    SCgnsOptionalValue mach;
    SCgnsOptionalValue angleOfAttack;      // radians
    SCgnsOptionalValue angleOfYaw;         // radians
    SCgnsOptionalValue reynolds;
    SCgnsOptionalValue pressure;
    SCgnsOptionalValue density;
    SCgnsOptionalValue temperature;        // kelvin
    SCgnsOptionalValue speedOfSound;
    SCgnsOptionalValue velocityMagnitude;
    SCgnsOptionalValue specificHeatRatio;
    SCgnsOptionalValue idealGasConstant;

    bool HasAnyValue() const;
};

struct SCgnsConvergenceHistory
{
    QString kind;        // "GlobalConvergenceHistory" or "ZoneConvergenceHistory"
    QString filePath;    // as given to the cache
    QString baseName;
    QString zoneName;    // trimmed; empty for a base history
    QStringList columnNames;          // "Iteration", then the arrays
    QVector<bool> columnShown;
    QVector<QVector<double>> rows;    // NaN where an array is shorter
};

struct SCgnsMetadata
{
    SCgnsReferenceState referenceState;
    QVector<SCgnsConvergenceHistory> histories;
    bool historiesLoaded = false;
    bool hasHistory = false;
    qint64 fileSize = 0;
    qint64 modifiedMs = 0;
};

// The cache holds at most this many paths; further paths are read each time.
constexpr int kCgnsMetadataCacheLimit = 8192;

// Cached or freshly read metadata of the file; the path as given is the key.
SCgnsMetadata GetCgnsMetadata(const QString &path, bool withHistories);
// Stores a history-less entry built from a file the caller holds open under
// the CGNS mutex (the file stays open).
void PrimeCgnsMetadata(int fileIndex, const QString &path);
void ClearCgnsMetadataCache();

SCgnsReferenceState GetCgnsReferenceState(const QString &path);
QVector<SCgnsConvergenceHistory> GetCgnsConvergenceHistories(const QString &path);
// The first file of the folder (ListCgnsFiles order) with any value set.
SCgnsReferenceState GetFolderReferenceState(const QString &folder);
// The first file of the folder with at least one history.
QVector<SCgnsConvergenceHistory> GetFolderConvergenceHistories(const QString &folder);

// Absolute paths of the folder's "*.cgns" files by name, then those of each
// sub-folder (by name, links not followed).
QStringList ListCgnsFiles(const QString &folder);
QString FindFirstCgnsFile(const QString &folder);
// Whether the first zone that is structured or unstructured is structured;
// found (may be null) tells whether such a zone was met. When the file does
// not open, or none was met because a zone could not be read, *error (if
// given) names the file and the cause; it stays empty for a file without
// zones.
bool IsStructuredCgnsFile(const QString &path, bool *found, QString *error = nullptr);

// "ZoneConvergenceHistory [Zone 1]", or the kind alone for a base history.
QString GetConvergenceHistoryName(const SCgnsConvergenceHistory &history);
// Velocity magnitude; else Mach x speed of sound; else Mach; else ok false, 0.
double GetReferenceVelocity(const SCgnsReferenceState &state, bool *ok);

// Readers of an open file; the caller holds the CGNS mutex.
SCgnsReferenceState ReadCgnsReferenceState(int fileIndex);
QVector<SCgnsConvergenceHistory> ReadCgnsConvergenceHistories(int fileIndex, const QString &path);
bool HasCgnsConvergenceHistory(int fileIndex);
// Fills the history's columns and rows from the arrays at the position the
// caller's Cgns::Goto selected.
bool ReadCgnsHistoryArrays(SCgnsConvergenceHistory *history);
