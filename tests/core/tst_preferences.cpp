/*
 * Checks the preferences record from end to end: typed values under dotted keys, their way into
 * the settings file and back, and the cached display values behind the plain getters. A record
 * stores its values as one byte pack, while user variables get settings entries of their own and
 * server passwords go to a secret store. Each test starts without a settings file and with a new
 * in-memory secret store. A second record made within a test shares that store and the file, and
 * so stands for a later session of the program.
 */
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace
{
// QSettings builds the file's folder and name from these two. SettingsFile() and the failed-save
// test spell the same names out, so they must be changed together.
const QString Org = QStringLiteral("QUELTA");
const QString App = QStringLiteral("VORNA");

using Getter = std::function<QVariant(const CPreferences &)>;

// Text as the record's bytes hold it (UTF-16, big-endian).
QByteArray Utf16(const QString &text)
{
    QByteArray bytes;
    // High byte first: 'P' is 0x0050 and becomes the bytes 00 50. Looking for a password in the
    // saved pack needs this form, as its UTF-8 bytes would not be found there.
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return bytes;
}
} // namespace

// Lets a table column hold a function, so that one test body can call a different getter for each
// row.
Q_DECLARE_METATYPE(Getter)

class TestPreferences : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Replaced before each test and shared by the records made within it, so a later record finds
    // the passwords an earlier one put away.
    std::shared_ptr<CMemorySecretStore> m_secrets;

    // Where QSettings keeps the native format on Unix once the path is redirected: a folder named
    // after the organisation, and in it the application's name with .conf.
    QString SettingsFile() const { return m_dir.path() + "/QUELTA/VORNA.conf"; }

    // The secret store is set before the record is used: loading and adding servers both hand
    // passwords to it.
    std::unique_ptr<CPreferences> NewRecord()
    {
        auto record = std::make_unique<CPreferences>();
        record->SetSecretStore(m_secrets);
        return record;
    }

private slots:
    // Runs once before the tests. The user's settings path is turned to the temporary folder,
    // which has to happen before a QSettings object is made, since setPath does not affect
    // existing ones. Without it the tests would write into the real settings of whoever runs them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    // Qt Test calls this before each test and before each row of a table, so rows do not see each
    // other's file or passwords.
    void init()
    {
        QFile::remove(SettingsFile());
        m_secrets = std::make_shared<CMemorySecretStore>();
    }

    void emptyStoreGivesDefaults_data()
    {
        QTest::addColumn<Getter>("get");
        QTest::addColumn<QVariant>("expected");
        // The parameter types turn a bare lambda into a Getter and a constant into a QVariant. The
        // table's << operator insists on the exact type its column was declared with.
        const auto row = [](const char *name, Getter get, QVariant expected) {
            QTest::newRow(name) << get << expected;
        };
        row("Basic.UseDisplayLists", [](const CPreferences &p) { return p.GetUseDisplayLists(); }, true);
        row("Basic.SelectionArea", [](const CPreferences &p) { return p.GetSelectionArea(); }, qint64(4));
        row("Basic.UseOutlineColor", [](const CPreferences &p) { return p.GetUseOutlineColor(); }, true);
        row("Basic.MouseSensitivity", [](const CPreferences &p) { return p.GetMouseSensitivity(); }, 0.06);
        row("Basic.KeyboardSensitivity", [](const CPreferences &p) { return p.GetKeyboardSensitivity(); }, 0.1);
        row("Basic.ZoomSensitivity", [](const CPreferences &p) { return p.GetZoomSensitivity(); }, qint64(50));
        row("Basic.ZoomOnMouse", [](const CPreferences &p) { return p.GetZoomOnMouse(); }, true);
        row("Basic.FlipZoomDirection", [](const CPreferences &p) { return p.GetFlipZoomDirection(); }, false);
        row("Basic.KeyPreset", [](const CPreferences &p) { return p.GetKeyPreset(); }, qint64(0));
        row("Display.HighlightSelectInAnalyze",
            [](const CPreferences &p) { return p.GetHighlightSelectInAnalyze(); }, false);
        row("Display.HighlightSelectOutline", [](const CPreferences &p) { return p.GetHighlightSelectOutline(); },
            false);
        row("Display.PointSize", [](const CPreferences &p) { return p.GetPointSize(); }, qint64(8));
        row("Display.LineThickness", [](const CPreferences &p) { return p.GetLineThickness(); }, 2.0);
        row("Display.ShowAxes", [](const CPreferences &p) { return p.GetShowAxes(); }, true);
        row("Display.RotationAxisVisibility", [](const CPreferences &p) { return p.GetRotationAxisVisibility(); },
            1);
        row("Display.ShowScaling", [](const CPreferences &p) { return p.GetShowScaling(); }, false);
        row("Display.DefaultColormap", [](const CPreferences &p) { return p.GetDefaultColormap(); }, qint64(17));
        row("Color.AxesColor", [](const CPreferences &p) { return p.GetAxesColor(); }, QColor(255, 0, 0));
        row("Color.HighlightColor", [](const CPreferences &p) { return p.GetHighlightColor(); },
            QColor(255, 255, 255));
        row("Color.SelectColor", [](const CPreferences &p) { return p.GetSelectColor(); }, QColor(255, 0, 255));
        row("Color.OutlineColor", [](const CPreferences &p) { return p.GetOutlineColor(); }, QColor(51, 153, 255));
        row("Color.PreviewColor", [](const CPreferences &p) { return p.GetPreviewColor(); }, QColor(255, 153, 51));
        row("Color.BG.0", [](const CPreferences &p) { return p.GetBackgroundColor(0); }, QColor(105, 146, 182));
        row("Color.BG.1", [](const CPreferences &p) { return p.GetBackgroundColor(1); }, QColor(81, 113, 150));
        row("Color.BG.2", [](const CPreferences &p) { return p.GetBackgroundColor(2); }, QColor(16, 56, 121));
        row("Color.BG.3", [](const CPreferences &p) { return p.GetBackgroundColor(3); }, QColor(255, 255, 255));
        // An index past those in the rows above is answered too, with the same white as index 3.
        row("Color.BG.7", [](const CPreferences &p) { return p.GetBackgroundColor(7); }, QColor(255, 255, 255));
        row("render scale", [](const CPreferences &p) { return p.GetRenderScale(); }, 1.0);
        row("empty record", [](const CPreferences &p) { return p.IsEmpty(); }, true);
        row("no variables", [](const CPreferences &p) { return p.GetVariableIds(); }, QStringList());
    }

    void emptyStoreGivesDefaults()
    {
        QFETCH(Getter, get);
        QFETCH(QVariant, expected);
        auto record = NewRecord();
        // With no file to read, Load still has to fill the cached values that most of these
        // getters return.
        record->Load(Org, App);
        QCOMPARE(get(*record), expected);
    }

    // Setting a color changes the stored value only. ApplyDisplayPreferences then carries it over
    // into the brush.
    void backgroundBrush()
    {
        auto record = NewRecord();
        record->SetColor("Color.BG.0", QColor(1, 2, 3), QColor(105, 146, 182));
        // Color 3 takes no part in the gradient: (9, 9, 9) must not turn up among the stops.
        record->SetColor("Color.BG.3", QColor(9, 9, 9), QColor(255, 255, 255));
        record->ApplyDisplayPreferences();
        // gradient() returns the base type, or null for a brush without a gradient. The type is
        // checked before center() and focalPoint() are read through the cast.
        const auto *gradient = static_cast<const QRadialGradient *>(record->GetBackgroundBrush().gradient());
        QVERIFY(gradient);
        QCOMPARE(gradient->type(), QGradient::RadialGradient);
        QCOMPARE(gradient->coordinateMode(), QGradient::ObjectBoundingMode);
        QCOMPARE(gradient->center(), QPointF(0.5, 0.5));
        QCOMPARE(gradient->focalPoint(), QPointF(0.5, 0.5));
        // Only color 0 was set, so the stops at 0.4 and 0.8 show the defaults of colors 1 and 2.
        const QGradientStops expected = {{0.0, QColor(1, 2, 3)}, {0.4, QColor(81, 113, 150)},
                                         {0.8, QColor(16, 56, 121)}};
        QCOMPARE(gradient->stops(), expected);
    }

    void allDefaultSavesEmptyPack()
    {
        auto record = NewRecord();
        record->SetInt64("Display.PointSize", 12, 8);
        // The last argument is the key's default. Setting a value equal to it takes the entry out
        // again, so the 12 stored just before is gone and the record is empty.
        record->SetInt64("Display.PointSize", 8, 8);
        record->SetBool("KELVO.IsSplitInputFile", true, true);
        QVERIFY(record->Save(Org, App));
        QSettings settings(Org, App);
        QVERIFY(QFile::exists(SettingsFile()));
        // The file is written even when there is nothing to keep, and holds the bytes of an empty
        // pack.
        QCOMPARE(settings.value("data").toByteArray(), CDataPack().Save());

        auto loaded = NewRecord();
        // Load replaces what the record held: this 3 must give way to the default 8, although the
        // file has no entry for the key.
        loaded->SetInt64("Display.PointSize", 3, 8);
        loaded->Load(Org, App);
        QVERIFY(loaded->IsEmpty());
        QCOMPARE(loaded->GetPointSize(), 8);
    }

    void valueSurvivesSaveAndLoad_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Display.PointSize") << "Display.PointSize" << QVariant(qint64(12));
        // 2^34 does not fit in 32 bits, so a narrowing anywhere on the way to the file and back
        // would show.
        QTest::newRow("Data.MemoryLimitByte") << "Data.MemoryLimitByte" << QVariant(qint64(1) << 34);
        QTest::newRow("Data.AngleLimit") << "Data.AngleLimit" << QVariant(0.25);
        QTest::newRow("Basic.ZoomOnMouse") << "Basic.ZoomOnMouse" << QVariant(false);
        QTest::newRow("KELVO.IsSplitInputFile") << "KELVO.IsSplitInputFile" << QVariant(false);
        QTest::newRow("Kelvo.DefaultKelvoExec") << "Kelvo.DefaultKelvoExec" << QVariant("/opt/solver/bin/run");
        QTest::newRow("IO.RecentFiles") << "IO.RecentFiles" << QVariant(QStringList{"/a b/c.vorna", "d.vorna"});
        QTest::newRow("Color.BG.2") << "Color.BG.2" << QVariant(QColor(10, 20, 30));
    }

    void valueSurvivesSaveAndLoad()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // Reads with the getter that fits the value's type. The fallbacks differ from the stored
        // values, -7 or the opposite bool for instance, so a lost entry cannot pass as a saved
        // one.
        const auto read = [&](const CPreferences &p) -> QVariant {
            switch (value.userType()) {
            case QMetaType::LongLong: return p.GetInt64(key, -7);
            case QMetaType::Double: return p.GetDouble(key, -7.0);
            case QMetaType::Bool: return p.GetBool(key, !value.toBool());
            case QMetaType::QString: return p.GetString(key, QString());
            case QMetaType::QStringList: return p.GetStringList(key, QStringList());
            case QMetaType::QColor: return p.GetColor(key, QColor());
            }
            // A row of a type not listed above ends here with an invalid value and fails the
            // comparison.
            return QVariant();
        };
        auto record = NewRecord();
        // The defaults passed here must differ from the row's value, since a value equal to its
        // default is not stored.
        switch (value.userType()) {
        case QMetaType::LongLong: record->SetInt64(key, value.toLongLong(), -7); break;
        case QMetaType::Double: record->SetDouble(key, value.toDouble(), -7.0); break;
        case QMetaType::Bool: record->SetBool(key, value.toBool(), !value.toBool()); break;
        case QMetaType::QString: record->SetString(key, value.toString(), QString()); break;
        case QMetaType::QStringList: record->SetStringList(key, value.toStringList(), QStringList()); break;
        case QMetaType::QColor: record->SetColor(key, value.value<QColor>(), QColor()); break;
        }
        QVERIFY(record->Save(Org, App));
        auto loaded = NewRecord();
        loaded->Load(Org, App);
        QCOMPARE(read(*loaded), value);
        QVERIFY(!loaded->IsEmpty());
    }

    // The short getters return cached values. Load refreshes them by itself, with no call to
    // ApplyDisplayPreferences.
    void cachedValuesFollowLoad()
    {
        auto record = NewRecord();
        record->SetInt64("Display.PointSize", 12, 8);
        record->SetInt64("Basic.KeyPreset", 4, 0);
        record->SetColor("Color.SelectColor", QColor(1, 1, 1), QColor(255, 0, 255));
        QVERIFY(record->Save(Org, App));
        auto loaded = NewRecord();
        loaded->Load(Org, App);
        QCOMPARE(loaded->GetPointSize(), 12);
        QCOMPARE(loaded->GetKeyPreset(), 4);
        QCOMPARE(loaded->GetSelectColor(), QColor(1, 1, 1));
    }

    void corruptStoreKeepsValues()
    {
        {
            // The block ends the QSettings object, which writes its changes to the file before the
            // record loads it.
            QSettings settings(Org, App);
            settings.setValue("data", QByteArray::fromHex("00007fff20676172626167"));
        }
        auto record = NewRecord();
        record->SetInt64("Display.PointSize", 12, 8);
        record->Load(Org, App);
        // Bytes that cannot be read as a pack leave the stored values alone. The cache is brought
        // up to date all the same: it shows 12 although ApplyDisplayPreferences was not called.
        QCOMPARE(record->GetInt64("Display.PointSize", 8), 12);
        QCOMPARE(record->GetPointSize(), qint64(12));
    }

    // Only 0, 1 and 2 are usable as the cached value, and anything else turns into 1.
    void rotationAxisVisibility_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("cached");
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("3") << qint64(3) << 1;
        QTest::newRow("-1") << qint64(-1) << 1;
        // The low 32 bits of 2^40 are zero, so narrowing to int before the range check would yield
        // a valid-looking 0 instead of 1.
        QTest::newRow("huge") << (qint64(1) << 40) << 1;
    }

    void rotationAxisVisibility()
    {
        QFETCH(qint64, stored);
        QFETCH(int, cached);
        auto record = NewRecord();
        record->SetInt64("Display.RotationAxisVisibility", stored, 1);
        record->ApplyDisplayPreferences();
        QCOMPARE(record->GetRotationAxisVisibility(), cached);
    }

    void lineThicknessIsSinglePrecision()
    {
        auto record = NewRecord();
        record->SetDouble("Display.LineThickness", 0.1, 2.0);
        record->ApplyDisplayPreferences();
        // The cached thickness passes through a float, and 0.1 comes back as about 0.1000000015.
        // Code that compares it with a double must allow for that.
        QCOMPARE(record->GetLineThickness(), double(0.1f));
        QVERIFY(record->GetLineThickness() != 0.1);
    }

    // A new server gets the largest id in use plus one. After server 2 is removed, 1 is the
    // largest and 2 is given again. After server 1 is removed, 2 is the largest, so the next is 3
    // and the gap at 1 stays open.
    void remoteServerIds()
    {
        auto record = NewRecord();
        QCOMPARE(record->AddRemoteServer("one", "h1", 22, "u", 0, "pw1", ""), 1);
        QCOMPARE(record->AddRemoteServer("two", "h2", 22, "u", 1, "", "/home/u/.ssh/id"), 2);
        record->RemoveRemoteServer(2);
        QCOMPARE(record->GetSubPackIds("Remote"), QVector<qint64>{1});
        QCOMPARE(record->AddRemoteServer("two again", "h2", 0, "", 0, "", ""), 2);
        record->RemoveRemoteServer(1);
        QCOMPARE(record->AddRemoteServer("three", "h3", 0, "", 0, "", ""), 3);
        record->RemoveRemoteServer(42); // unknown: nothing happens
        QCOMPARE(record->GetSubPackIds("Remote"), (QVector<qint64>{2, 3}));
        QCOMPARE(record->GetString("Remote.3.Host", ""), "h3");
        // A fallback of -1 shows that the entry is absent, where a fallback of 0 would look the
        // same as a stored 0.
        QCOMPARE(record->GetInt64("Remote.3.Port", -1), -1); // 0 is the default: not stored
    }

    void newServerTakesLargestIdPlusOne_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("none") << QStringList() << qint64(1);
        // The order in which the servers were stored does not matter, only the largest id.
        QTest::newRow("2 made before 1") << QStringList{"2", "1"} << qint64(3);
        QTest::newRow("5, 9, 7") << QStringList{"5", "9", "7"} << qint64(10);
        QTest::newRow("+4 counts as 4") << QStringList{"+4", "2"} << qint64(5);
        // Negative ids do not pull the result down: it is 1 and not -2.
        QTest::newRow("negative ids only") << QStringList{"-3"} << qint64(1);
        QTest::newRow("names that are no ids") << QStringList{"abc", "3x"} << qint64(1);
        // This is the largest qint64, so adding one would overflow. The call answers -1 instead
        // and adds nothing.
        QTest::newRow("no id left") << QStringList{"9223372036854775807"} << qint64(-1);
    }

    // Servers keep their ids: a new one never takes a stored server's id.
    void newServerTakesLargestIdPlusOne()
    {
        QFETCH(QStringList, stored);
        QFETCH(qint64, expected);
        auto record = NewRecord();
        for (const QString &name : stored)
            record->SetString(QString("Remote.%1.Name").arg(name), "server " + name, "");
        // Taken before the call, to show that a refused server leaves no half-made group behind.
        const QStringList groupsBefore = record->GetSubPackNames("Remote");

        QCOMPARE(record->AddRemoteServer("new", "h", 22, "u", 0, "", ""), expected);
        for (const QString &name : stored)
            QCOMPARE(record->GetString(QString("Remote.%1.Name").arg(name), ""), "server " + name);
        if (expected == -1) {
            QCOMPARE(record->GetSubPackNames("Remote"), groupsBefore);
        } else {
            // The new group comes last and the others keep their order: "2", "1" becomes "2", "1",
            // "3".
            QCOMPARE(record->GetSubPackNames("Remote"), groupsBefore + QStringList{QString::number(expected)});
            QCOMPARE(record->GetString(QString("Remote.%1.Name").arg(expected), ""), "new");
        }
    }

    void passwordUnderLookAlikeGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("withServer");
        // The first four read as the number 1 once converted, with a leading zero, a sign or a
        // blank ignored. Matching groups by that number instead of by the exact name would confuse
        // them with server 1. The fifth repeats the server's name.
        for (const char *group : {"01", "+1", " 1", "1 ", "one"}) {
            QTest::newRow(qPrintable(QString("\"%1\" beside server 1").arg(group))) << group << true;
            QTest::newRow(qPrintable(QString("\"%1\" alone").arg(group))) << group << false;
        }
        QTest::newRow("a second group named 1") << "second 1" << true;
    }

    // Groups whose names parse to a server's id, or repeat its name, are not
    // that server's: their passwords leave the record all the same, and do
    // not become the server's password.
    void passwordUnderLookAlikeGroup()
    {
        QFETCH(QString, group);
        QFETCH(bool, withServer);
        const QString right = QStringLiteral("right-Pa55");
        const QString wrong = QStringLiteral("wrong-Pa55");
        // The pack is built directly, not through a record, because a record would move the
        // passwords out before they reached the file.
        CDataPack stored;
        if (withServer) {
            stored.SetString("Remote.1.Name", "one", "");
            stored.SetString("Remote.1.Password", right, "");
        }
        // A second group named "1" is laid as "Z" and renamed in the bytes.
        const bool repeat = group == QLatin1String("second 1");
        stored.SetString(QString("Remote.%1.Password").arg(repeat ? "Z" : group), wrong, "");
        QByteArray bytes = stored.Save();
        if (repeat) {
            // Exactly one match ensures that the replacement touches only the group's name. Both
            // patterns have the same length, so the rest of the pack stays in place.
            QVERIFY(bytes.count(QByteArray::fromHex("00000002005a")) == 1);
            bytes.replace(QByteArray::fromHex("00000002005a"), QByteArray::fromHex("000000020031"));
        }
        // The temporary QSettings ends with this statement and so writes the file before it is
        // loaded.
        QSettings(Org, App).setValue("data", bytes);

        auto record = NewRecord();
        record->Load(Org, App);
        // Save without arguments returns the pack's bytes, so this looks at the record in memory
        // right after loading, before the file is written anew.
        QVERIFY(!record->Save().contains(Utf16(wrong)));
        QVERIFY(!record->Save().contains(Utf16(right)));
        QCOMPARE(record->GetRemotePassword(1), withServer ? right : QString());
        // With a null target, Read only tells whether an entry exists. Without a real server 1,
        // the look-alike's password must not have been filed under its name.
        QCOMPARE(m_secrets->Read("Remote.1.Password", nullptr), withServer);
        QVERIFY(record->Save(Org, App));
        QVERIFY(!QSettings(Org, App).value("data").toByteArray().contains(Utf16(wrong)));
    }

    void remoteServerFields()
    {
        auto record = NewRecord();
        const qint64 id = record->AddRemoteServer("Cluster", "hpc.example.org", 2222, "ann", 1, "", "/k/id_ed25519");
        QCOMPARE(record->GetString(QString("Remote.%1.Name").arg(id), ""), "Cluster");
        QCOMPARE(record->GetString(QString("Remote.%1.Host").arg(id), ""), "hpc.example.org");
        QCOMPARE(record->GetInt64(QString("Remote.%1.Port").arg(id), 0), 2222);
        QCOMPARE(record->GetString(QString("Remote.%1.User").arg(id), ""), "ann");
        QCOMPARE(record->GetInt64(QString("Remote.%1.AuthenticationType").arg(id), 0), 1);
        QCOMPARE(record->GetString(QString("Remote.%1.KeyFile").arg(id), ""), "/k/id_ed25519");
        // The fallback "none" comes back, so with an empty password the key is absent and not
        // stored as empty text.
        QCOMPARE(record->GetString(QString("Remote.%1.Password").arg(id), "none"), "none");
        QCOMPARE(record->GetRemotePassword(id), QString());
    }

    // Passwords never reach the record or the settings file.
    void passwordsStayOutOfTheStore()
    {
        const QString secret = QStringLiteral("s3cr3t-Pa55");
        auto record = NewRecord();
        const qint64 id = record->AddRemoteServer("Cluster", "hpc", 22, "ann", 0, secret, "");
        QCOMPARE(record->GetString(QString("Remote.%1.Password").arg(id), ""), QString());
        QCOMPARE(record->GetRemotePassword(id), secret);
        QString kept;
        QVERIFY(m_secrets->Read(QString("Remote.%1.Password").arg(id), &kept));
        QCOMPARE(kept, secret);

        // A password put into the record directly (an edited copy) is moved out too.
        const QString other = QStringLiteral("other-Pa55");
        const qint64 second = record->AddRemoteServer("Second", "h2", 22, "bob", 0, "", "");
        // Goes around AddRemoteServer, which would have put the password into the secret store at
        // once. Here Save has to find it and move it.
        record->SetString(QString("Remote.%1.Password").arg(second), other, "");
        QVERIFY(record->Save(Org, App));
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Shows that the file really has content. The checks for missing passwords would also pass
        // on an empty one.
        QVERIFY(bytes.contains("data"));
        QVERIFY(!bytes.contains(secret.toUtf8()));
        QVERIFY(!bytes.contains(other.toUtf8()));
        QVERIFY(!record->Save().contains(Utf16(other)));
        // In the file's text the pack's bytes are escaped, so a UTF-16 password would not stand
        // there literally. The decoded value is searched as well.
        QVERIFY(!QSettings(Org, App).value("data").toByteArray().contains(Utf16(other)));

        // A new session without the session passwords reads them from the secret store.
        auto loaded = NewRecord();
        loaded->Load(Org, App);
        QCOMPARE(loaded->GetString(QString("Remote.%1.Host").arg(id), ""), "hpc");
        QCOMPARE(loaded->GetRemotePassword(id), secret);
        QCOMPARE(loaded->GetRemotePassword(second), other);

        // Without a secret store the password lasts the session only.
        auto sessionOnly = std::make_unique<CPreferences>();
        sessionOnly->SetSecretStore(nullptr);
        const qint64 third = sessionOnly->AddRemoteServer("x", "h", 0, "", 0, "pw", "");
        QCOMPARE(sessionOnly->GetRemotePassword(third), "pw");

        // Removing a server forgets its password; a reused id does not inherit it.
        loaded->RemoveRemoteServer(second);
        QVERIFY(!m_secrets->Read(QString("Remote.%1.Password").arg(second), nullptr));
        // The removed server had the largest id, so the new one receives the same number. The old
        // password must be gone from the session as well as from the store by then.
        QCOMPARE(loaded->AddRemoteServer("new", "h9", 0, "", 0, "", ""), second);
        QCOMPARE(loaded->GetRemotePassword(second), QString());
    }

    void userVariables()
    {
        auto record = NewRecord();
        // Five lists run side by side, one entry per variable. The last holds a list for each
        // variable and is saved under numbered keys counting from 0, so usedvar3 belongs to "d".
        record->SetVariables({"a", "b", "c", "d", "e"}, {"0", "1", "0", "1", "0"}, {"A", "B", "C", "D", "E"},
                             {"x+1", "y*2", "z", "w", "v"}, {{"x"}, {"y"}, {"z"}, {"w", "x"}, {"v"}});
        QVERIFY(record->Save(Org, App));
        {
            QSettings settings(Org, App);
            QCOMPARE(settings.value("variable/usedvar3").toStringList(), (QStringList{"w", "x"}));
            // Shortens the ids alone, leaving the other lists in the file at five entries.
            settings.setValue("variable/id", QStringList{"a", "b", "c", "d"});
        }
        auto loaded = NewRecord();
        loaded->Load(Org, App);
        QCOMPARE(loaded->GetVariableIds(), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(loaded->GetVariableFormulas(), (QStringList{"x+1", "y*2", "z", "w", "v"}));
        QCOMPARE(loaded->GetVariableNames().size(), 5);
        QCOMPARE(loaded->GetVariablePositions().size(), 5);
        // The number of ids decides how many numbered lists are read back: four here. The plain
        // lists keep the five entries they were saved with.
        QCOMPARE(loaded->GetUsedVariables(),
                 (QVector<QStringList>{{"x"}, {"y"}, {"z"}, {"w", "x"}}));
    }

    void copyFrom()
    {
        auto source = NewRecord();
        source->SetInt64("Display.PointSize", 5, 8);
        source->SetInt64("Data.FontInc", 2, 0);
        source->SetRenderScale(2.5);
        source->SetVariables({"a"}, {"0"}, {"A"}, {"x"}, {{"x"}});
        auto target = NewRecord();
        // Something only the target has. Copying replaces the record and does not merge into it,
        // so this key reads as its default 0 afterwards.
        target->SetInt64("GUI.Theme", 1, 0);
        target->CopyFrom(*source);
        QCOMPARE(target->GetInt64("Display.PointSize", 8), 5);
        // The cached value follows the copy without a call to ApplyDisplayPreferences.
        QCOMPARE(target->GetPointSize(), 5);
        QCOMPARE(target->GetInt64("GUI.Theme", 0), 0);
        QCOMPARE(target->GetRenderScale(), 2.5);
        QCOMPARE(target->GetVariableIds(), QStringList{"a"});
        QCOMPARE(target->GetUsedVariables(), QVector<QStringList>{{"x"}});
        QCOMPARE(target->GetBindings(), InputBindings::Defaults());
    }

    void bindingsOfTheRecord_data()
    {
        QTest::addColumn<int>("interaction");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("text");
        QTest::newRow("Zoom To Fit, preset 0") << 12 << 0 << "Middle Mouse Button";
        QTest::newRow("Zoom In, preset 4") << 1 << 4 << "Middle Mouse Button + Drag Up";
        // Key names differ between platforms, so the expected text comes from QKeySequence and is
        // not spelled out.
        QTest::newRow("Toggle Hover") << 0 << 2 << QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText);
        QTest::newRow("Zoom To Selection") << 13 << 1
                                           << QKeySequence(Qt::ShiftModifier).toString(QKeySequence::NativeText)
                + " " + QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText);
        // The first interaction past the end, as 30 is the first in the next row's sense that 5 is
        // for presets. Both give a binding whose text is empty.
        QTest::newRow("interaction out of range") << 30 << 0 << QString();
        QTest::newRow("preset out of range") << 0 << 5 << QString();
    }

    void bindingsOfTheRecord()
    {
        QFETCH(int, interaction);
        QFETCH(int, preset);
        QFETCH(QString, text);
        auto record = NewRecord();
        // 30 interactions times 5 presets.
        QCOMPARE(record->GetBindings().size(), 150);
        QCOMPARE(CPreferences::GetBindingText(record->GetBinding(interaction, preset)), text);
    }

    void keyTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::newRow("1") << "Data.AngleLimit" << QVariant(0.5235987755982988);
        QTest::newRow("2") << "Data.MemoryLimitByte" << QVariant(qint64(0));
        QTest::newRow("3") << "Data.DefaultFace" << QVariant(qint64(4));
        QTest::newRow("4") << "GUI.SplitterWidth" << QVariant(qint64(2));
        QTest::newRow("5") << "Kelvo.PhantomDetail" << QVariant(qint64(0));
        QTest::newRow("6") << "Kelvo.DefaultKelvoExec" << QVariant(QString());
        QTest::newRow("7") << "KELVO.IsSplitInputFile" << QVariant(true);
        QTest::newRow("8") << "KELVO.PrefixTranslationList" << QVariant(QStringList());
        // A key that exists once per server stands in the table as a pattern, with %1 in place of
        // the id.
        QTest::newRow("9") << "Remote.%1.AuthenticationType" << QVariant(qint64(0));
        QTest::newRow("10") << "Display.DefaultColormap" << QVariant(qint64(17));
    }

    void keyTable()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        const QVector<SPreferenceKey> &table = CPreferences::KeyTable();
        const auto it = std::find_if(table.begin(), table.end(), [&](const SPreferenceKey &k) { return k.key == key; });
        // Stops the test before the iterator is used: for a missing key it points past the end.
        QVERIFY2(it != table.end(), qPrintable(key));
        // Types are compared separately because QVariant equality may convert between number
        // types, so that an int 0 would pass for a qint64 0.
        QCOMPARE(it->defaultValue.userType(), defaultValue.userType());
        QCOMPARE(it->defaultValue, defaultValue);
        for (const SPreferenceKey &k : table)
            QVERIFY2(!k.key.contains("Password"), "a password has no place in the record");
    }

    void failedSaveIsTold_data()
    {
        QTest::addColumn<bool>("folderInTheWay"); // else a file where the folder goes
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder where the file goes") << true << "a folder or device of that name is in the way";
        QTest::newRow("file where the folder goes") << false << "is no folder";
    }

    // The user learns which file was not written and why; the record keeps
    // its values, and once the way is clear they are saved.
    void failedSaveIsTold()
    {
        QFETCH(bool, folderInTheWay);
        QFETCH(QString, reason);
        const QString folder = m_dir.path() + "/QUELTA";
        // Clears what earlier tests left, so that the obstacle can be put where the folder or file
        // would go.
        QVERIFY(QDir(folder).removeRecursively());
        if (folderInTheWay) {
            // Makes a folder with the settings file's own name.
            QVERIFY(QDir().mkpath(SettingsFile()));
        } else {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        CScriptedPromptService prompts;
        // Install returns the service in use so far. It is put back right after saving and before
        // the first check on the result: a failing QVERIFY leaves the function, and the installed
        // pointer would outlive this local object.
        IPromptService *previous = Prompt::Install(&prompts);
        auto record = NewRecord();
        record->SetInt64("Display.PointSize", 12, 8);
        const bool saved = record->Save(Org, App);
        Prompt::Install(previous);
        // The obstacle also goes before the checks. init() removes only a file, so a folder left
        // behind by a failed check would block the tests that follow.
        if (folderInTheWay)
            QVERIFY(QDir(SettingsFile()).removeRecursively());
        else
            QVERIFY(QFile::remove(folder));

        QVERIFY(!saved);
        // One message for one failed save, not one for each thing that could not be written.
        QCOMPARE(prompts.Transcript().size(), 1);
        const CScriptedPromptService::SAsked &told = prompts.Transcript().first();
        QCOMPARE(told.icon, PromptIcon_Critical);
        QCOMPARE(told.title, QStringLiteral("Save Preferences"));
        QVERIFY2(told.text.contains(QDir::toNativeSeparators(SettingsFile())), qPrintable(told.text));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
        QCOMPARE(record->GetInt64("Display.PointSize", 8), qint64(12));

        // The same record is saved again without setting anything anew, which shows that the
        // failure cost it no values.
        QVERIFY(record->Save(Org, App));
        auto loaded = NewRecord();
        loaded->Load(Org, App);
        QCOMPARE(loaded->GetPointSize(), qint64(12));
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
