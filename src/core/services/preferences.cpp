/*
 * Holds the user's preferences as a keyed record inherited from CDataPack, stores it with the
 * variable lists through QSettings, and keeps passwords of remote servers apart from it. Load and
 * CopyFrom replace the record, then move any password found in it to the session map and the
 * secret store, and only then refresh the display fields and the log level. Save moves passwords
 * out first too, so that the settings file is written without them. Readers of display settings
 * use plain fields, which ApplyDisplayPreferences fills from the record.
 */
#include "core/services/preferences.h"

#include "core/debuglog.h"
#include "core/prompt.h"
#include "core/services/secretstore.h"

#include <QDir>
#include <QFileInfo>
#include <QRadialGradient>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <limits>

namespace
{
// These colours serve as defaults both in KeyTable and in ApplyDisplayPreferences. The numbers and
// flags have no such constant: they are written out in both places and have to be changed
// together.
const QColor AxesColorDefault(255, 0, 0);
const QColor HighlightColorDefault(255, 255, 255);
const QColor SelectColorDefault(255, 0, 255);
const QColor OutlineColorDefault(51, 153, 255);
const QColor PreviewColorDefault(255, 153, 51);
constexpr double AngleLimitDefault = 0.5235987755982988;

// The process-wide record, once made; the debug log reads its level there
// (on the record's own thread only).
const CPreferences *g_debugLevelRecord = nullptr;

// Called by the debug log to learn its level. It gives 0 until Instance has set the record
// pointer, which covers messages logged while the record is still being constructed.
qint64 DebugLevel()
{
    return g_debugLevelRecord ? g_debugLevelRecord->GetInt64(QStringLiteral("Data.DebugLevel"), 0) : 0;
}

std::shared_ptr<ISecretStore> PlatformSecretStore()
{
    // Made on the first call and shared by every CPreferences object that keeps its initial store.
    // Being local, it exists in time for the process-wide record, which is constructed before
    // main.
    static const std::shared_ptr<ISecretStore> store =
        std::make_shared<CKeychainSecretStore>(QStringLiteral("VORNA"));
    return store;
}

// Why the settings store could not write its file: the store itself only
// tells a format error from an access error, so the file and its folder are
// looked at for the access error's cause.
QString SettingsWriteFailure(const QSettings &settings)
{
    // A format error has nothing to do with the file's place on disk, so it is answered before the
    // file system is looked at.
    if (settings.status() == QSettings::FormatError)
        return QStringLiteral("the settings could not be put into the file's format");
    const QFileInfo file(settings.fileName());
    const QFileInfo folder(file.absolutePath());
    // The order of these checks matters: each one relies on the earlier ones having passed, so the
    // first that fits is the most basic cause. A missing folder, for instance, would also fail the
    // isDir and isWritable checks and be described wrongly.
    if (file.exists() && !file.isFile())
        return QStringLiteral("a folder or device of that name is in the way");
    if (!folder.exists())
        return QStringLiteral("its folder %1 cannot be made").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is no folder").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("its folder is not writable");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    // Reached when neither the file nor its folder shows an obstacle, so the text names only
    // possible causes.
    return QStringLiteral("the disk may be full, or another program holds the file");
}

// Constructed before main like the other process-wide objects.
CPreferences *const s_preferencesInstance = CPreferences::Instance();
} // namespace

CPreferences::CPreferences()
    : m_builtInBackgrounds{QColor(105, 146, 182), QColor(81, 113, 150), QColor(16, 56, 121),
                           QColor(255, 255, 255)},
      m_bindings(InputBindings::Defaults()),
      m_secretStore(PlatformSecretStore())
{
    // Runs after the member initialisers because it reads m_builtInBackgrounds. It gives the
    // display fields valid values even if Load is never called.
    ApplyDisplayPreferences();
}

CPreferences::~CPreferences() = default;

CPreferences *CPreferences::Instance()
{
    static CPreferences preferences;
    // The static makes this run once, after the record is fully constructed. The pointer is set
    // before the level function is installed, since DebugLevel reads the record through it.
    static const bool levelInstalled = [] {
        g_debugLevelRecord = &preferences;
        CDebugLog::Instance()->SetLevelFunction(&DebugLevel);
        return true;
    }();
    Q_UNUSED(levelInstalled);
    return &preferences;
}

// A %1 in a key stands for an index or a server id: GetBackgroundColor(2) reads Color.BG.2. The
// Remote keys include no password, because passwords are not kept in the record.
const QVector<SPreferenceKey> &CPreferences::KeyTable()
{
    static const QVector<SPreferenceKey> table = {
        {QStringLiteral("Basic.UseDisplayLists"), true},
        {QStringLiteral("Basic.SelectionArea"), qint64(4)},
        {QStringLiteral("Basic.UseOutlineColor"), true},
        {QStringLiteral("Basic.MouseSensitivity"), 0.06},
        {QStringLiteral("Basic.KeyboardSensitivity"), 0.1},
        {QStringLiteral("Basic.ZoomSensitivity"), qint64(50)},
        {QStringLiteral("Basic.ZoomOnMouse"), true},
        {QStringLiteral("Basic.FlipZoomDirection"), false},
        {QStringLiteral("Basic.KeyPreset"), qint64(0)},
        {QStringLiteral("Display.HighlightSelectInAnalyze"), false},
        {QStringLiteral("Display.HighlightSelectOutline"), false},
        {QStringLiteral("Display.PointSize"), qint64(8)},
        {QStringLiteral("Display.LineThickness"), 2.0},
        {QStringLiteral("Display.ShowAxes"), true},
        {QStringLiteral("Display.RotationAxisVisibility"), qint64(1)},
        {QStringLiteral("Display.ShowScaling"), false},
        {QStringLiteral("Display.DefaultColormap"), qint64(17)},
        {QStringLiteral("Color.AxesColor"), AxesColorDefault},
        {QStringLiteral("Color.HighlightColor"), HighlightColorDefault},
        {QStringLiteral("Color.SelectColor"), SelectColorDefault},
        {QStringLiteral("Color.OutlineColor"), OutlineColorDefault},
        {QStringLiteral("Color.PreviewColor"), PreviewColorDefault},
        // The default of a background colour is the built-in one of its index.
        {QStringLiteral("Color.BG.%1"), QColor()},
        {QStringLiteral("Data.AngleLimit"), AngleLimitDefault},
        {QStringLiteral("Data.MemoryLimitByte"), qint64(0)},
        {QStringLiteral("Data.UseParallelSurfacePrep"), false},
        {QStringLiteral("Data.ParallelSurfacePrepThreads"), qint64(0)},
        {QStringLiteral("Data.FontInc"), qint64(0)},
        {QStringLiteral("Data.DefaultFace"), qint64(4)},
        {QStringLiteral("Data.DebugLevel"), qint64(0)},
        {QStringLiteral("GUI.Theme"), qint64(0)},
        {QStringLiteral("GUI.SplitterWidth"), qint64(2)},
        {QStringLiteral("IO.RecentDirectory"), QString()},
        {QStringLiteral("IO.RecentFiles"), QStringList()},
        {QStringLiteral("Remote.%1.Name"), QString()},
        {QStringLiteral("Remote.%1.Host"), QString()},
        {QStringLiteral("Remote.%1.Port"), qint64(0)},
        {QStringLiteral("Remote.%1.User"), QString()},
        {QStringLiteral("Remote.%1.AuthenticationType"), qint64(0)},
        {QStringLiteral("Remote.%1.KeyFile"), QString()},
        {QStringLiteral("Kelvo.PhantomDetail"), qint64(0)},
        {QStringLiteral("Kelvo.DefaultKelvoExec"), QString()},
        {QStringLiteral("KELVO.IsSplitInputFile"), true},
        {QStringLiteral("KELVO.PrefixTranslationList"), QStringList()},
    };
    return table;
}

// The fields are a snapshot of the record, so this has to run again after the record changes, as
// Load and CopyFrom do.
void CPreferences::ApplyDisplayPreferences()
{
    QRadialGradient gradient;
    // Coordinates are fractions of the painted shape's bounding box, so 0.5, 0.5 is its centre at
    // any size. The radius stays at Qt's default of 1: a corner, about 0.71 from the centre, falls
    // between the stops at 0.4 and 0.8 and shows a mix of colours 1 and 2.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setCenter(0.5, 0.5);
    gradient.setFocalPoint(0.5, 0.5);
    gradient.setColorAt(0.0, GetBackgroundColor(0));
    gradient.setColorAt(0.4, GetBackgroundColor(1));
    gradient.setColorAt(0.8, GetBackgroundColor(2));
    m_backgroundBrush = QBrush(gradient);

    m_useDisplayLists = GetBool(QStringLiteral("Basic.UseDisplayLists"), true);
    m_highlightSelectInAnalyze = GetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), false);
    m_highlightSelectOutline = GetBool(QStringLiteral("Display.HighlightSelectOutline"), false);
    m_pointSize = GetInt64(QStringLiteral("Display.PointSize"), 8);
    // Rounded to single precision on the way, so the field can differ slightly from the stored
    // value: 0.1 becomes about 0.1000000015.
    m_lineThickness = double(float(GetDouble(QStringLiteral("Display.LineThickness"), 2.0)));
    m_selectionArea = GetInt64(QStringLiteral("Basic.SelectionArea"), 4);
    m_showAxes = GetBool(QStringLiteral("Display.ShowAxes"), true);
    const qint64 axisVisibility = GetInt64(QStringLiteral("Display.RotationAxisVisibility"), 1);
    // The unsigned cast lets one comparison reject both ends: -1 turns into a huge number and,
    // like 3, falls back to 1, while 0, 1 and 2 are kept.
    m_rotationAxisVisibility = quint64(axisVisibility) < 3 ? int(axisVisibility) : 1;
    m_showScaling = GetBool(QStringLiteral("Display.ShowScaling"), false);
    m_axesColor = GetColor(QStringLiteral("Color.AxesColor"), AxesColorDefault);
    m_highlightColor = GetColor(QStringLiteral("Color.HighlightColor"), HighlightColorDefault);
    m_selectColor = GetColor(QStringLiteral("Color.SelectColor"), SelectColorDefault);
    m_outlineColor = GetColor(QStringLiteral("Color.OutlineColor"), OutlineColorDefault);
    m_previewColor = GetColor(QStringLiteral("Color.PreviewColor"), PreviewColorDefault);
    m_useOutlineColor = GetBool(QStringLiteral("Basic.UseOutlineColor"), true);
    m_mouseSensitivity = GetDouble(QStringLiteral("Basic.MouseSensitivity"), 0.06);
    m_keyboardSensitivity = GetDouble(QStringLiteral("Basic.KeyboardSensitivity"), 0.1);
    m_zoomSensitivity = GetInt64(QStringLiteral("Basic.ZoomSensitivity"), 50);
    m_zoomOnMouse = GetBool(QStringLiteral("Basic.ZoomOnMouse"), true);
    m_flipZoomDirection = GetBool(QStringLiteral("Basic.FlipZoomDirection"), false);
    m_keyPreset = GetInt64(QStringLiteral("Basic.KeyPreset"), 0);
    m_defaultColormap = GetInt64(QStringLiteral("Display.DefaultColormap"), 17);
}

QColor CPreferences::GetBackgroundColor(qint64 index) const
{
    // The range is checked on the 64-bit index before it is narrowed to int. An index outside 0 to
    // 3 falls back to white, but a colour stored under that index still wins over the fallback.
    const QColor builtIn = index >= 0 && index < m_builtInBackgrounds.size()
        ? m_builtInBackgrounds.at(int(index))
        : QColor(255, 255, 255);
    return GetColor(QStringLiteral("Color.BG.%1").arg(index), builtIn);
}

void CPreferences::Load(const QString &organisation, const QString &application)
{
    QSettings settings(QSettings::UserScope, organisation, application);
    if (settings.contains(QStringLiteral("data"))) {
        const QByteArray bytes = settings.value(QStringLiteral("data")).toByteArray();
        // A failed load may leave the record partly replaced, so its present content is kept here
        // and loaded back on failure.
        const QByteArray current = CDataPack::Save();
        if (!CDataPack::Load(bytes, -1.0)) {
            CDataPack::Load(current, -1.0);
            CDebugLog::Instance()->Log(
                QStringLiteral("Stored preferences could not be read; keeping the current ones"), 0);
        }
    }
    // Also done when nothing was stored or the stored data were rejected, since the current record
    // can hold passwords as well.
    TakePasswordsOutOfRecord();
    ApplyDisplayPreferences();
    // Threads that log take the level from the log, never from the record.
    CDebugLog::Instance()->RefreshLevel();

    // The current list is passed as the default, so a key missing from the settings leaves that
    // list unchanged.
    m_variableIds = settings.value(QStringLiteral("variable/id"), m_variableIds).toStringList();
    m_variableNames = settings.value(QStringLiteral("variable/name"), m_variableNames).toStringList();
    m_variableFormulas = settings.value(QStringLiteral("variable/formula"), m_variableFormulas).toStringList();
    m_variablePositions =
        settings.value(QStringLiteral("variable/position"), m_variablePositions).toStringList();
    // One list is read per variable id: with three ids, usedvar0 to usedvar2. A missing key keeps
    // the current list of that position, or gives an empty one, and current lists beyond the last
    // id are dropped. The result is collected apart because the old lists are still read in the
    // loop.
    QVector<QStringList> used;
    used.reserve(m_variableIds.size());
    for (int i = 0; i < m_variableIds.size(); ++i) {
        const QStringList current = i < m_usedVariables.size() ? m_usedVariables.at(i) : QStringList();
        used.append(settings.value(QStringLiteral("variable/usedvar%1").arg(i), current).toStringList());
    }
    m_usedVariables = used;
}

bool CPreferences::Save(const QString &organisation, const QString &application)
{
    // Has to come before CDataPack::Save below, or a password still in the record would be written
    // to the settings file as part of the data.
    TakePasswordsOutOfRecord();
    QSettings settings(QSettings::UserScope, organisation, application);
    settings.setValue(QStringLiteral("data"), CDataPack::Save());
    settings.setValue(QStringLiteral("variable/id"), m_variableIds);
    settings.setValue(QStringLiteral("variable/name"), m_variableNames);
    settings.setValue(QStringLiteral("variable/formula"), m_variableFormulas);
    settings.setValue(QStringLiteral("variable/position"), m_variablePositions);
    // Load reads back one list per id, not one per entry written here, so the ids and these lists
    // need equal lengths to survive a save and a load unchanged.
    for (int i = 0; i < m_usedVariables.size(); ++i)
        settings.setValue(QStringLiteral("variable/usedvar%1").arg(i), m_usedVariables.at(i));
    // Forces the write now, so that status() can report its outcome. Left to the destructor of
    // settings, a failure would come too late to be told to the user or returned.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // The record stays as it is, so a later save can still succeed; the
        // file the store had keeps its old content.
        const QString text = QStringLiteral("The preferences could not be saved to %1: %2.")
                                 .arg(QDir::toNativeSeparators(settings.fileName()), SettingsWriteFailure(settings));
        CDebugLog::Instance()->Log(text, 0);
        Prompt::Critical(nullptr, QStringLiteral("Save Preferences"), text);
        return false;
    }
    return true;
}

// Copies by saving the other pack and loading the result. Any CDataPack will do as a source; the
// fields outside the record are copied only when it is a CPreferences.
void CPreferences::CopyFrom(const CDataPack &other)
{
    CDataPack::Load(other.Save(), -1.0);
    const auto *preferences = dynamic_cast<const CPreferences *>(&other);
    if (preferences) {
        // Session passwords are not in the record, so they are merged separately: those of the
        // source replace ones with the same id, and other ids keep theirs. This comes before
        // TakePasswordsOutOfRecord, so a password found in the copied record has the last word.
        for (auto it = preferences->m_sessionPasswords.cbegin(); it != preferences->m_sessionPasswords.cend(); ++it)
            m_sessionPasswords.insert(it.key(), it.value());
    }
    TakePasswordsOutOfRecord();
    ApplyDisplayPreferences();
    CDebugLog::Instance()->RefreshLevel();
    if (preferences) {
        m_renderScale = preferences->m_renderScale;
        m_variableIds = preferences->m_variableIds;
        m_variablePositions = preferences->m_variablePositions;
        m_variableNames = preferences->m_variableNames;
        m_variableFormulas = preferences->m_variableFormulas;
        m_usedVariables = preferences->m_usedVariables;
    }
}

// Names the entry in the secret store, for example Remote.3.Password for server 3. With a
// different form, passwords stored earlier would no longer be found.
QString CPreferences::SecretKey(qint64 id)
{
    return QStringLiteral("Remote.%1.Password").arg(id);
}

qint64 CPreferences::AddRemoteServer(const QString &name, const QString &host, qint64 port, const QString &user,
                                     qint64 authenticationType, const QString &password, const QString &keyFile)
{
    // One more than the largest id, not the last: ids are listed in the order
    // their groups were made, and that of a removed server can come back.
    qint64 largest = 0;
    // Ids 1, 3 and 2 give a new id of 4, and an empty list gives 1. Starting from 0 means negative
    // ids have no influence.
    for (qint64 stored : GetSubPackIds(QStringLiteral("Remote")))
        largest = qMax(largest, stored);
    // Checked before adding one, because signed overflow is undefined behaviour. Nothing has been
    // written yet when -1 is returned.
    if (largest == std::numeric_limits<qint64>::max()) {
        CDebugLog::Instance()->Log(QStringLiteral("No remote server id is left to give a new server"), 0);
        return -1;
    }
    const qint64 id = largest + 1;
    const QString group = QStringLiteral("Remote.%1.").arg(id);
    // The last argument of each setter repeats the default that KeyTable lists for the key.
    SetString(group + QStringLiteral("Name"), name, QString());
    SetString(group + QStringLiteral("Host"), host, QString());
    SetInt64(group + QStringLiteral("Port"), port, 0);
    SetString(group + QStringLiteral("User"), user, QString());
    SetInt64(group + QStringLiteral("AuthenticationType"), authenticationType, 0);
    // An id can be handed out again after a removal: the new server must not
    // inherit an earlier server's password.
    SetRemotePassword(id, password);
    SetString(group + QStringLiteral("KeyFile"), keyFile, QString());
    return id;
}

void CPreferences::RemoveRemoteServer(qint64 id)
{
    // An id without a group is left alone entirely, including any password held for it.
    if (!GetSubPackIds(QStringLiteral("Remote")).contains(id))
        return;
    RemoveSubPack(QStringLiteral("Remote.%1").arg(id));
    // An empty password means removal: it clears the session entry and asks the secret store to
    // remove its own.
    SetRemotePassword(id, QString());
}

QString CPreferences::GetRemotePassword(qint64 id)
{
    // The session map is asked first, so the secret store is read at most once for a password that
    // it delivers. It also means that a later change made directly in the store goes unnoticed
    // while the entry is held.
    const auto it = m_sessionPasswords.constFind(id);
    if (it != m_sessionPasswords.constEnd())
        return it.value();
    QString password;
    if (m_secretStore && m_secretStore->Read(SecretKey(id), &password)) {
        m_sessionPasswords.insert(id, password);
        return password;
    }
    // A failed read is not remembered, so the next call asks the store again.
    return QString();
}

// Returns false only for a non-empty password that could not be put into the secret store; it then
// still works until the program ends.
bool CPreferences::SetRemotePassword(qint64 id, const QString &password)
{
    // Done before the store is tried, so the password is usable in this session whatever the store
    // answers.
    KeepSessionPassword(id, password);
    if (!m_secretStore)
        return password.isEmpty();
    const bool stored = password.isEmpty() ? m_secretStore->Remove(SecretKey(id))
                                           : m_secretStore->Write(SecretKey(id), password);
    if (!stored && !password.isEmpty())
        CDebugLog::Instance()->Log(
            QStringLiteral("Remote server %1: the credential store is not available (%2); "
                           "the password is kept for this session only")
                .arg(id)
                .arg(m_secretStore->LastError()),
            0);
    return stored || password.isEmpty();
}

void CPreferences::KeepSessionPassword(qint64 id, const QString &password)
{
    // An empty password is never entered here: an entry would stop GetRemotePassword from going on
    // to the store.
    if (password.isEmpty())
        m_sessionPasswords.remove(id);
    else
        m_sessionPasswords.insert(id, password);
}

// The store may be null, and passwords then last for the session only. Passwords already in the
// session map stay and take precedence over what the new store holds.
void CPreferences::SetSecretStore(std::shared_ptr<ISecretStore> store)
{
    m_secretStore = std::move(store);
}

void CPreferences::TakePasswordsOutOfRecord()
{
    // Every password leaves the record, also from groups that no server's
    // keys are read from ("01", "+1", " 1" or a second "1" for server 1):
    // only the group named by the id's own digits hands its password on.
    QSet<qint64> handedOn;
    for (const auto &found : TakeSubPackStrings(QStringLiteral("Remote"), QStringLiteral("Password"))) {
        bool ok = false;
        const qint64 id = found.first.toLongLong(&ok, 10);
        // Converting the number back to text rejects other spellings: "01" parses as 1, but 1
        // prints as "1". Of two groups named "1" the first one counts.
        if (ok && QString::number(id) == found.first && !handedOn.contains(id)) {
            // The id is claimed even if this group's password is empty, so a second group of the
            // same name cannot supply one.
            handedOn.insert(id);
            // An empty string must not be passed on, because SetRemotePassword would take it as a
            // removal and delete the password already stored for the server.
            if (!found.second.isEmpty())
                SetRemotePassword(id, found.second);
        } else if (!found.second.isEmpty()) {
            // The message gives the group's name but not the password itself.
            CDebugLog::Instance()->Log(
                QStringLiteral("A password under remote group \"%1\" names no server and was dropped").arg(found.first),
                0);
        }
    }
}

QString CPreferences::GetBindingText(const SInputBinding &binding)
{
    return InputBindings::Text(binding);
}

SInputBinding CPreferences::GetBinding(int interaction, int preset) const
{
    // Both numbers are checked before Index combines them into one position. Anything out of range
    // gets a default-constructed binding.
    if (interaction < 0 || interaction >= InputBindings::InteractionCount || preset < 0
        || preset >= InputBindings::PresetCount)
        return SInputBinding();
    return m_bindings.value(InputBindings::Index(interaction, preset));
}

// Entry i of usedVariables belongs to ids[i], which is how Load pairs them. Lengths are not
// checked, and nothing reaches the settings file before the next Save.
void CPreferences::SetVariables(const QStringList &ids, const QStringList &positions, const QStringList &names,
                                const QStringList &formulas, const QVector<QStringList> &usedVariables)
{
    m_variableIds = ids;
    m_variablePositions = positions;
    m_variableNames = names;
    m_variableFormulas = formulas;
    m_usedVariables = usedVariables;
}

qint64 CPreferences::FontIncrease(bool apply) const
{
    // Gives 0 when apply is false, so a caller can add the result without a test of its own. The
    // value comes from the record at each call, so a change takes effect without
    // ApplyDisplayPreferences.
    return apply ? GetInt64(QStringLiteral("Data.FontInc"), 0) : 0;
}

