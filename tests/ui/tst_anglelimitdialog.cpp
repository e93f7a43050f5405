// The angle-limit dialog: degrees on screen, radians in the preferences.

#include "core/services/preferences.h"
#include "ui/dialogs/anglelimitdialog.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/runner/dialogfactories.h"
#include "ui/uiresources.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
const QString kAngleKey = QStringLiteral("Data.AngleLimit");
// Pi / 6 radians is 30 degrees. The tests pass this same value as the default to SetDouble and
// GetDouble, so storing 30 degrees leaves no key behind.
constexpr double kSixthOfPi = 0.5235987755982988;

QPushButton *AngleButton(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Looks for the key itself, because GetDouble answers with its fallback for a missing key and
// cannot tell that from a stored value.
bool AngleKeyStored()
{
    return CPreferences::Instance()->GetDoubleKeys(QStringLiteral("Data")).contains(QStringLiteral("AngleLimit"));
}
} // namespace

class TestAngleLimitDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void shown_data();
    void shown();
    void stored_data();
    void stored();
    void wraps_data();
    void wraps();
    void cancelStoresNothing();
    void madeByName();

private:
    QTemporaryDir m_settingsDir;
};

void TestAngleLimitDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Both formats are pointed at the temporary directory before a test touches the preferences,
    // since setPath has no effect on QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestAngleLimitDialog::init()
{
    // The preferences are one instance for the whole process, so a value stored by one data row
    // would otherwise still be there for the next.
    CPreferences::Instance()->RemoveSubPack(QStringLiteral("Data"));
}

void TestAngleLimitDialog::shown_data()
{
    QTest::addColumn<double>("radians"); // negative: nothing stored
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing stored") << -1.0 << "30.00";
    QTest::newRow("quarter turn") << M_PI / 2 << "90.00";
    // 1 radian is 57.2958 degrees, which the box rounds to two decimals.
    QTest::newRow("one radian") << 1.0 << "57.30";
}

void TestAngleLimitDialog::shown()
{
    QFETCH(double, radians);
    QFETCH(QString, text);

    // The row with -1.0 skips the store, so the dialog has to fall back to its own default of 30
    // degrees.
    if (radians >= 0)
        CPreferences::Instance()->SetDouble(kAngleKey, radians, kSixthOfPi);
    CAngleLimitDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Angle Limit"));
    QCOMPARE(dialog.AngleBox()->text(), text);
}

void TestAngleLimitDialog::stored_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("radians");
    QTest::addColumn<bool>("keyStored");

    QTest::newRow("30 is the default") << 30.0 << kSixthOfPi << false;
    QTest::newRow("0") << 0.0 << 0.0 << true;
    QTest::newRow("360") << 360.0 << 2 * M_PI << true;
    QTest::newRow("45") << 45.0 << M_PI / 4 << true;
}

void TestAngleLimitDialog::stored()
{
    QFETCH(double, degrees);
    QFETCH(double, radians);
    QFETCH(bool, keyStored);

    // Start from another stored value, so that 30 has something to remove.
    CPreferences::Instance()->SetDouble(kAngleKey, 1.0, kSixthOfPi);
    // The file is removed after the store above, so that the last check can notice a file written
    // by Apply.
    QFile::remove(m_settingsDir.path() + QStringLiteral("/QUELTA/VORNA.conf"));
    CAngleLimitDialog dialog;
    dialog.AngleBox()->setValue(degrees);
    AngleButton(dialog, "m_pApplyB")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Two fallbacks tell two things apart. For 30 degrees the key is gone, so this read gives -1.0
    // while the next gives pi / 6; for 45 both give pi / 4.
    QCOMPARE(CPreferences::Instance()->GetDouble(kAngleKey, -1.0), keyStored ? radians : -1.0);
    QCOMPARE(CPreferences::Instance()->GetDouble(kAngleKey, kSixthOfPi), radians);
    QCOMPARE(AngleKeyStored(), keyStored);
    // In force at once, saved only with the next save of the record.
    QVERIFY(!QFile::exists(m_settingsDir.path() + QStringLiteral("/QUELTA/VORNA.conf")));
}

void TestAngleLimitDialog::wraps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("end");

    // 0 and 360 are separate values of the box: one step up from 360 lands on 0, not on 1, and one
    // step down from 0 lands on 360.
    QTest::newRow("past 360") << 360.0 << 1 << 0.0;
    QTest::newRow("below 0") << 0.0 << -1 << 360.0;
    QTest::newRow("inside") << 30.0 << 2 << 32.0;
}

void TestAngleLimitDialog::wraps()
{
    QFETCH(double, start);
    QFETCH(int, steps);
    QFETCH(double, end);

    CAngleLimitDialog dialog;
    dialog.AngleBox()->setValue(start);
    dialog.AngleBox()->stepBy(steps);
    QCOMPARE(dialog.AngleBox()->value(), end);
}

void TestAngleLimitDialog::cancelStoresNothing()
{
    CPreferences::Instance()->SetDouble(kAngleKey, 1.0, kSixthOfPi);
    CAngleLimitDialog dialog;
    // 80 degrees differs from the stored 1 radian (57.30), so a Cancel that stored the box would
    // change the value read below.
    dialog.AngleBox()->setValue(80.0);
    AngleButton(dialog, "m_pCancelB")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(CPreferences::Instance()->GetDouble(kAngleKey, kSixthOfPi), 1.0);
}

void TestAngleLimitDialog::madeByName()
{
    UiDialogRegistration::RegisterDialogs();
    // The dialogs have to be registered before one can be created by name. The dialog gets no
    // parent, so the unique_ptr alone owns it.
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CAngleLimitDialog"), nullptr);
    QVERIFY(dynamic_cast<CAngleLimitDialog *>(dialog.get()));
    QVERIFY(AngleButton(*dialog, "m_pApplyB")->isDefault());
}

QTEST_MAIN(TestAngleLimitDialog)
#include "tst_anglelimitdialog.moc"
