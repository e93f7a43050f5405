// Writing a viewer's display file: a changed display makes a new file, which
// becomes the simulation's; the same display again writes nothing, so that
// closing twice (the window, then its simulations) leaves one file.

#include "doubles/managerdoubles.h"

#include "core/displayfile.h"
#include "frame/viewerdisplayfile.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
QStringList ViewerDisplayFilesIn(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.disp")}, QDir::Files, QDir::Name);
}

QJsonObject ViewerDisplayOf(double value)
{
    return QJsonObject{{QStringLiteral("isoSurfaces"), value}};
}
} // namespace

class TestViewerDisplayFile : public QObject
{
    Q_OBJECT

private slots:
    void unchangedDisplayWritesNoSecondFile();
    void missingOwnFileIsWrittenAgain();
};

void TestViewerDisplayFile::unchangedDisplayWritesNoSecondFile()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CFakeSimulation simulation(QStringLiteral("case"));
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QJsonObject viewer{{QStringLiteral("camera"), 1.0}};

    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, viewer, ViewerDisplayOf(1.0),
                                     QStringLiteral("test")));
    const QStringList first = ViewerDisplayFilesIn(directory.path());
    QCOMPARE(first, QStringList{QStringLiteral("2024-05-06~07-08-09~analyze.disp")});
    QCOMPARE(simulation.GetDisplayFilePath(), directory.filePath(first.first()));

    // The same display in the same second: no "_002" twin.
    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, viewer, ViewerDisplayOf(1.0),
                                     QStringLiteral("test")));
    QCOMPARE(ViewerDisplayFilesIn(directory.path()), first);

    // A changed display is a new file, and the simulation's from then on.
    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, viewer, ViewerDisplayOf(2.0),
                                     QStringLiteral("test")));
    const QStringList second = ViewerDisplayFilesIn(directory.path());
    QCOMPARE(second.size(), 2);
    QCOMPARE(simulation.GetDisplayFilePath(), directory.filePath(QStringLiteral("2024-05-06~07-08-09~analyze_002.disp")));
    // A moved camera counts as a change too.
    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, QJsonObject{{QStringLiteral("camera"), 2.0}},
                                     ViewerDisplayOf(2.0), QStringLiteral("test")));
    QCOMPARE(ViewerDisplayFilesIn(directory.path()).size(), 3);
}

void TestViewerDisplayFile::missingOwnFileIsWrittenAgain()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CFakeSimulation simulation(QStringLiteral("case"));
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, {}, ViewerDisplayOf(1.0),
                                     QStringLiteral("test")));
    QVERIFY(QFile::remove(simulation.GetDisplayFilePath()));
    QVERIFY(DisplayFile::WriteViewer(simulation, directory.path(), when, {}, {}, ViewerDisplayOf(1.0),
                                     QStringLiteral("test")));
    QCOMPARE(ViewerDisplayFilesIn(directory.path()).size(), 1);
}

QTEST_MAIN(TestViewerDisplayFile)
#include "tst_viewerdisplayfile.moc"
