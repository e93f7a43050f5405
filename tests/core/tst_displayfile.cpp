// The names new display files get in a simulation's directory, the
// document's top level and the write: whole, never over another file,
// nothing into the file-system root.

#include "core/debuglog.h"
#include "core/displayfile.h"

#include "warningscope.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Hour, minute and second are single digits on purpose: the expected names spell them 09-08-07, so
// a missing zero pad shows up in each comparison with a full name.
const QDateTime kDisplayFileTime(QDate(2026, 12, 15), QTime(9, 8, 7));

// Creates the file or truncates an existing one, and is true only when the whole content was
// accepted. The file closes on return, so a test can list or read it at once.
bool Touch(const QString &path, const QByteArray &content = QByteArray("taken"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An unreadable file and an empty one both give an empty array, so only a comparison with
// non-empty bytes also proves that the file exists.
QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Each test that touches the disk works in a temporary directory of its own, made anew for each
// data row, so names taken in one never count in another. What outlives a test is the CDebugLog
// singleton, whose level function writeRefused sets and takes back.
class TestDisplayFile : public QObject
{
    Q_OBJECT

private slots:
    void freeName_data();
    void freeName();
    void namesSortInWritingOrder();
    void nameWithoutDirectory();
    void everyCounterTaken();
    void documentKeysInOrder();
    void writeAnalyze();
    void writeNeverReplaces();
    void writeRefused_data();
    void writeRefused();
    void listsFit_data();
    void listsFit();
    void readContent_data();
    void readContent();
};

// Each row lists the names already in the directory and the name that must come next for the same
// fixed time.
void TestDisplayFile::freeName_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    const QString plain = QStringLiteral("2026-12-15~09-08-07~analyze.disp");
    QTest::newRow("empty directory") << QStringList() << plain;
    QTest::newRow("plain taken") << QStringList{plain} << "2026-12-15~09-08-07~analyze_002.disp";
    QTest::newRow("plain and second taken")
        << QStringList{plain, "2026-12-15~09-08-07~analyze_002.disp"} << "2026-12-15~09-08-07~analyze_003.disp";
    // The lowest free counter wins, not the highest plus one: with the plain name and 003 present,
    // the answer is 002.
    QTest::newRow("a gap is filled")
        << QStringList{plain, "2026-12-15~09-08-07~analyze_003.disp"} << "2026-12-15~09-08-07~analyze_002.disp";
    // The counter belongs to one second: a file from 09-08-06 leaves the plain name of 09-08-07
    // free.
    QTest::newRow("another second does not count")
        << QStringList{"2026-12-15~09-08-06~analyze.disp"} << plain;
    QTest::newRow("the export's name does not count")
        << QStringList{"2026-12-15~09-08-07~display.disp"} << plain;
}

void TestDisplayFile::freeName()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : taken)
        QVERIFY(Touch(dir.filePath(name)));
    const QString path = DisplayFile::FreeAnalyzePath(dir.path(), kDisplayFileTime);
    QCOMPARE(path, dir.path() + QDir::separator() + expected);
    // No ':' anywhere in the name a file system may refuse.
    QVERIFY(!QFileInfo(path).fileName().contains(QLatin1Char(':')));
}

// Plain string order must equal writing order. The unnumbered name comes first because '.' sorts
// before '_', and the padding to three digits keeps _010 behind _009. The loop yields the plain
// name and then _002 to _012; the next second, 09-08-08, sorts after them all.
void TestDisplayFile::namesSortInWritingOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList written;
    // Past ten files in one second and on into the next.
    for (int n = 0; n < 12; ++n) {
        const QString path = DisplayFile::FreeAnalyzePath(dir.path(), kDisplayFileTime);
        // The file must exist before the next call, since the search goes by what is in the
        // directory; without it each round would get the same name.
        QVERIFY(Touch(path));
        written.append(QFileInfo(path).fileName());
    }
    const QString next = DisplayFile::FreeAnalyzePath(dir.path(), kDisplayFileTime.addSecs(1));
    QVERIFY(Touch(next));
    written.append(QFileInfo(next).fileName());

    QStringList sorted = QDir(dir.path()).entryList({QStringLiteral("*.disp")}, QDir::Files);
    // Sorted again by character code, because entryList by default orders names without regard to
    // case.
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(sorted, written);
    QCOMPARE(QSet<QString>(written.cbegin(), written.cend()).size(), written.size());
}

// With no directory there is no path at all, rather than a bare file name that would land in the
// working directory.
void TestDisplayFile::nameWithoutDirectory()
{
    QCOMPARE(DisplayFile::FreeAnalyzePath(QString(), kDisplayFileTime), QString());
}

// Fills the whole range for one second: the plain name plus 002 to 999 makes 999 files. The search
// must then end with an empty path instead of going on to a fourth digit, and the write must give
// up with a warning that carries the caller's label, "Wing".
void TestDisplayFile::everyCounterTaken()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(Touch(dir.filePath(QStringLiteral("2026-12-15~09-08-07~analyze.disp"))));
    for (int n = 2; n <= 999; ++n)
        QVERIFY(Touch(dir.filePath(
            QStringLiteral("2026-12-15~09-08-07~analyze_%1.disp").arg(n, 3, 10, QLatin1Char('0')))));
    QCOMPARE(DisplayFile::FreeAnalyzePath(dir.path(), kDisplayFileTime), QString());

    CWarningScope warnings;
    QCOMPARE(DisplayFile::WriteAnalyze(dir.path(), kDisplayFileTime, QJsonObject(), QStringLiteral("Wing")),
             QString());
    // Still the 999 files made above: the refused write added nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 999);
    QVERIFY2(warnings.Warnings().join('\n').contains(QStringLiteral("Wing: no free display file name")),
             qPrintable(warnings.Warnings().join('\n')));
}

// Compares the text byte for byte, so key names, indentation and the comment's wording are all
// pinned. QJsonObject keeps its keys sorted, which is why userCustomSettings stands directly
// before its _comment, followed by version, viewer and viewportDisp, whatever the order of
// insertion.
void TestDisplayFile::documentKeysInOrder()
{
    const QJsonObject settings{{QStringLiteral("mirror.X"), false}};
    const QJsonObject viewer{{QStringLiteral("rotationPoint"), QJsonArray{1, 2, 3}}};
    const QJsonObject display{{QStringLiteral("meshBlocks"), QJsonArray()}};
    const QByteArray text =
        QJsonDocument(DisplayFile::Document(settings, viewer, display)).toJson(QJsonDocument::Indented);
    const QByteArray expected = "{\n"
                                "    \"userCustomSettings\": {\n"
                                "        \"mirror.X\": false\n"
                                "    },\n"
                                "    \"userCustomSettings_comment\": \"Edit userCustomSettings above to customize "
                                "display. Do not modify data below manually.\",\n"
                                "    \"version\": 1,\n"
                                "    \"viewer\": {\n"
                                "        \"rotationPoint\": [\n"
                                "            1,\n"
                                "            2,\n"
                                "            3\n"
                                "        ]\n"
                                "    },\n"
                                "    \"viewportDisp\": {\n"
                                "        \"meshBlocks\": [\n"
                                "        ]\n"
                                "    }\n"
                                "}\n";
    QCOMPARE(text, expected);
}

void TestDisplayFile::writeAnalyze()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QJsonObject document{{QStringLiteral("version"), 1.0}, {QStringLiteral("viewer"), QJsonObject()}};
    const QString path = DisplayFile::WriteAnalyze(dir.path(), kDisplayFileTime, document, QStringLiteral("Wing"));
    QCOMPARE(path, dir.filePath(QStringLiteral("2026-12-15~09-08-07~analyze.disp")));
    QCOMPARE(Content(path), QJsonDocument(document).toJson(QJsonDocument::Indented));
    // Whole: no temporary file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// Two writes within the same second: the second must move on to _002, and both contents are read
// back to show that neither file took the other's place.
void TestDisplayFile::writeNeverReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("2026-12-15~09-08-07~analyze.disp"));
    QVERIFY(Touch(first, "the first simulation's display"));
    const QJsonObject document{{QStringLiteral("version"), 1.0}};
    const QString second = DisplayFile::WriteAnalyze(dir.path(), kDisplayFileTime, document, QStringLiteral("Wing"));
    QCOMPARE(second, dir.filePath(QStringLiteral("2026-12-15~09-08-07~analyze_002.disp")));
    QCOMPARE(Content(first), QByteArray("the first simulation's display"));
    QCOMPARE(Content(second), QJsonDocument(document).toJson(QJsonDocument::Indented));
}

// An empty directory joined with a separator and a name would give a path in the root, which is
// the case the first row guards.
void TestDisplayFile::writeRefused_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("level"); // the debug level from which it is logged
    // A simulation without a folder is no failure: a trace only.
    QTest::newRow("no directory: not into the root")
        << QString() << "Wing: no directory to write the display file into" << 1;
    QTest::newRow("missing directory") << "no such directory" << "Wing: could not write display file" << 0;
}

void TestDisplayFile::writeRefused()
{
    QFETCH(QString, directory);
    QFETCH(QString, logged);
    QFETCH(int, level);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty row value must stay empty here: filePath of an empty name returns the temporary
    // directory itself, where the write would succeed.
    const QString target = directory.isEmpty() ? QString() : dir.filePath(directory);
    CWarningScope warnings;
    QCOMPARE(DisplayFile::WriteAnalyze(target, kDisplayFileTime, QJsonObject(), QStringLiteral("Wing")), QString());
    // At the default level only the level 0 message appears; the level 1 message must be absent
    // until the level is raised below.
    QCOMPARE(warnings.Warnings().join('\n').contains(logged), level == 0);
    if (level > 0) {
        // A static local can be read without a capture, which keeps the lambda convertible to a
        // plain function pointer.
        static int s_level = 0;
        s_level = level;
        CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return s_level; });
        QCOMPARE(DisplayFile::WriteAnalyze(target, kDisplayFileTime, QJsonObject(), QStringLiteral("Wing")),
                 QString());
        // Taken back because the log is shared by the whole process; later rows and tests count on
        // the default level.
        CDebugLog::Instance()->SetLevelFunction(nullptr);
    }
    QVERIFY2(warnings.Warnings().join('\n').contains(logged), qPrintable(warnings.Warnings().join('\n')));
    // Directories are listed too, so this also shows that the missing directory was not created on
    // the way.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(!QFile::exists(QDir::rootPath() + QStringLiteral("2026-12-15~09-08-07~analyze.disp")));
}

// Two rules meet here. Entries of meshBlocks, or of the older key blocks, may number at most the
// simulation's items: 6000 of 6000 fit, 6001 do not. The other lists have the fixed bound
// kMaxListEntries and ignore the items.
void TestDisplayFile::listsFit_data()
{
    QTest::addColumn<QString>("list");   // the display's key
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("items");   // the simulation's
    QTest::addColumn<bool>("fits");
    // A large case's looks, one per zone, load whatever their number.
    QTest::newRow("looks of a large case") << "meshBlocks" << 6000 << qint64(6000) << true;
    QTest::newRow("one look past the items") << "meshBlocks" << 6001 << qint64(6000) << false;
    QTest::newRow("older key, past the items") << "blocks" << 3 << qint64(2) << false;
    // One item and a full list still fit, and the next row fails despite 100000 items, so the item
    // count plays no part. The cast matches the column's declared int, which QtTest checks by
    // type.
    QTest::newRow("streamlines at the bound")
        << "streamlines" << int(DisplayFile::kMaxListEntries) << qint64(1) << true;
    QTest::newRow("streamlines past the bound")
        << "streamlines" << int(DisplayFile::kMaxListEntries) + 1 << qint64(100000) << false;
    QTest::newRow("extreme points past the bound")
        << "extremePoints" << int(DisplayFile::kMaxListEntries) + 1 << qint64(1) << false;
}

// The lists of a display are measured before anything is applied: looks
// against the simulation's items, post-processing objects against a bound.
void TestDisplayFile::listsFit()
{
    QFETCH(QString, list);
    QFETCH(int, entries);
    QFETCH(qint64, items);
    QFETCH(bool, fits);
    // Empty objects are enough, as only the number of entries is measured.
    QJsonArray array;
    for (int n = 0; n < entries; ++n)
        array.append(QJsonObject());
    const QJsonObject display{{list, array}};
    QString why;
    QCOMPARE(DisplayFile::ListsFit(display, items, &why), fits);
    // A refusal must name the list in quotes and its actual length, for example "meshBlocks" and
    // 6001, so that a user can find the entry.
    if (!fits) {
        QVERIFY2(why.contains(QLatin1Char('"') + list + QLatin1Char('"')), qPrintable(why));
        QVERIFY2(why.contains(QString::number(entries)), qPrintable(why));
    }
}

void TestDisplayFile::readContent_data()
{
    QTest::addColumn<QString>("path"); // empty: a file of content in a temporary folder
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QString() << QByteArray();
    QTest::newRow("a display") << QString() << QByteArray("{\"version\": 1.0}\n");
    // A file whose size reads as 0 and whose text is there all the same.
    QTest::newRow("size not its content") << "/proc/self/cmdline" << Content(QStringLiteral("/proc/self/cmdline"));
}

// The whole file, whatever its size says; too large or missing are told.
void TestDisplayFile::readContent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("input.disp"));
        QVERIFY(Touch(path, content));
    }
    // Filled beforehand so that the empty file row proves the buffer is replaced; an untouched
    // empty buffer would pass unnoticed.
    QByteArray read("stale");
    QCOMPARE(DisplayFile::ReadContent(path, read), DisplayFile::ReadResult_e::Read);
    QCOMPARE(read, content);

    const QString large = dir.filePath(QStringLiteral("large.disp"));
    QFile file(large);
    // One byte over the limit, the smallest size to be refused. Growing the file by resize avoids
    // building that much content in memory.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(DisplayFile::kMaxBytes + 1));
    file.close();
    QCOMPARE(DisplayFile::ReadContent(large, read), DisplayFile::ReadResult_e::TooLarge);
    QCOMPARE(DisplayFile::ReadContent(dir.filePath(QStringLiteral("missing.disp")), read),
             DisplayFile::ReadResult_e::CannotOpen);
}

QTEST_GUILESS_MAIN(TestDisplayFile)
#include "tst_displayfile.moc"
