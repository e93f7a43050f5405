// The typed reads and writes of a property sheet's values: what a write
// stores, when it tells the sheet's owner, and what a read gives for values
// that are missing or of another type.

#include "core/dataproperty.h"

#include <QtTest>

#include <functional>

namespace
{
using SheetEdit = std::function<void(CDataPropertyPack &)>;

// A sheet of one property per kind of value; it records each notification
// with the value the property holds by then.
class CRecordingSheet : public CDataPropertyPack
{
public:
    // Each test starts with the same eight properties. Adding them leaves heard empty, so the
    // lists in the tests hold just what the tested edit caused.
    CRecordingSheet()
    {
        // The name serves as the key under which the property is found and notified.
        const auto add = [this](const QString &name, int kind, const QString &value) {
            SetProperty(CDataProperty(QStringLiteral("Test"), name, name, kind, value));
        };
        add(QStringLiteral("Text"), DataPropertyLineEdit, QStringLiteral("a"));
        add(QStringLiteral("Count"), DataPropertyLineEdit, QStringLiteral("5"));
        add(QStringLiteral("Scale"), DataPropertyLineEdit, QStringLiteral("0.25"));
        add(QStringLiteral("Flag"), DataPropertyCheckBox, QStringLiteral("1"));
        add(QStringLiteral("Color"), DataPropertyColor, QStringLiteral("#00aaff"));
        add(QStringLiteral("Point"), DataPropertyLineEdit, QStringLiteral("1 2 3"));
        add(QStringLiteral("Pair"), DataPropertyMinMax, QStringLiteral("1,2"));
        add(QStringLiteral("Choice"), DataPropertyComboBox, QStringLiteral("0"));
    }
    void OnPropertyParameterChanged(const QString &key, const QString &parameter) override
    {
        heard << key + QLatin1Char(' ') + parameter + QLatin1Char(' ')
                     + GetPropertyConst(key).GetString(parameter, QStringLiteral("<none>"));
    }
    // One entry per notification in the order they came, as "key parameter value", for example
    // "Count Value -42".
    QStringList heard;
};
} // namespace

// QTest columns hold their values in a QVariant, which needs std::function declared as a metatype.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SheetEdit)

class TestPropertyAccessors : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void reads();
    void unknownNames();
};

void TestPropertyAccessors::writes_data()
{
    QTest::addColumn<SheetEdit>("edit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("heard");

    // The typed parameters turn the string literals and braced lists into the exact column types,
    // which the stream operator of a test row insists on.
    const auto row = [](const char *tag, SheetEdit edit, const QString &name, const QString &key,
                        const QString &stored, const QStringList &heard) {
        QTest::newRow(tag) << edit << name << key << stored << heard;
    };
    const QString value = QStringLiteral("Value");
    row("text changed", [](CDataPropertyPack &s) { s.SetPropertyValue(QStringLiteral("Text"), QStringLiteral("b")); },
        QStringLiteral("Text"), value, QStringLiteral("b"), {"Text Value b"});
    // Writing the value already held tells the owner nothing, so no needless update follows.
    row("text unchanged", [](CDataPropertyPack &s) { s.SetPropertyValue(QStringLiteral("Text"), QStringLiteral("a")); },
        QStringLiteral("Text"), value, QStringLiteral("a"), {});
    // An empty text removes the stored value instead of keeping an empty one, and the owner is
    // told because a value went away.
    row("text emptied", [](CDataPropertyPack &s) { s.SetPropertyValue(QStringLiteral("Text"), QString()); },
        QStringLiteral("Text"), value, QStringLiteral("<none>"), {"Text Value <none>"});
    row("integer", [](CDataPropertyPack &s) { s.SetPropertyInt(QStringLiteral("Count"), -42); },
        QStringLiteral("Count"), value, QStringLiteral("-42"), {"Count Value -42"});
    // 999999 stands for an integer that is not set. The number itself is not stored; the value is
    // removed, and a later read gives the caller's default.
    row("integer not set", [](CDataPropertyPack &s) { s.SetPropertyInt(QStringLiteral("Count"), 999999); },
        QStringLiteral("Count"), value, QStringLiteral("<none>"), {"Count Value <none>"});
    row("integer unchanged", [](CDataPropertyPack &s) { s.SetPropertyInt(QStringLiteral("Count"), 5); },
        QStringLiteral("Count"), value, QStringLiteral("5"), {});
    row("double", [](CDataPropertyPack &s) { s.SetPropertyDouble(QStringLiteral("Scale"), 2.5); },
        QStringLiteral("Scale"), value, QStringLiteral("2.5"), {"Scale Value 2.5"});
    // Unlike the integer above, a double that is not set leaves the word Default as the stored
    // text.
    row("double not set", [](CDataPropertyPack &s) { s.SetPropertyDouble(QStringLiteral("Scale"), 999999.0); },
        QStringLiteral("Scale"), value, QStringLiteral("Default"), {"Scale Value Default"});
    row("colour", [](CDataPropertyPack &s) { s.SetPropertyColor(QStringLiteral("Color"), QColor(1, 2, 3)); },
        QStringLiteral("Color"), value, QStringLiteral("#010203"), {"Color Value #010203"});
    // Black is treated as the value that needs no storing, so the key is removed. Compare the row
    // above, where each channel becomes two hex digits.
    row("colour black", [](CDataPropertyPack &s) { s.SetPropertyColor(QStringLiteral("Color"), Qt::black); },
        QStringLiteral("Color"), value, QStringLiteral("<none>"), {"Color Value <none>"});
    // Vectors are written with commas, although the sheet started with "1 2 3". Both forms occur
    // as stored text, so a read has to accept both.
    row("vector", [](CDataPropertyPack &s) { s.SetPropertyDVector3D(QStringLiteral("Point"), DVector3D(1.5, 0, -3)); },
        QStringLiteral("Point"), value, QStringLiteral("1.5,0,-3"), {"Point Value 1.5,0,-3"});
    row("pair", [](CDataPropertyPack &s) { s.SetPropertyPointF(QStringLiteral("Pair"), QPointF(0.5, 2.0)); },
        QStringLiteral("Pair"), value, QStringLiteral("0.5,2"), {"Pair Value 0.5,2"});
    row("hidden", [](CDataPropertyPack &s) { s.SetPropertyVisible(QStringLiteral("Text"), false); },
        QStringLiteral("Text"), QStringLiteral("IsVisible"), QStringLiteral("0"), {"Text IsVisible 0"});
    // Visible is the state of a property without the key, so setting it again changes nothing and
    // nobody is told.
    row("visible already", [](CDataPropertyPack &s) { s.SetPropertyVisible(QStringLiteral("Text"), true); },
        QStringLiteral("Text"), QStringLiteral("IsVisible"), QStringLiteral("<none>"), {});
    // Hiding stores "0" and showing removes the key again instead of storing "1". Both are
    // changes, so the owner hears two notifications.
    row("shown again",
        [](CDataPropertyPack &s) {
            s.SetPropertyVisible(QStringLiteral("Text"), false);
            s.SetPropertyVisible(QStringLiteral("Text"), true);
        },
        QStringLiteral("Text"), QStringLiteral("IsVisible"), QStringLiteral("<none>"),
        {"Text IsVisible 0", "Text IsVisible <none>"});
    // The choices are joined with commas under PossibleValues. Setting them is not a change of the
    // value, so there is no notification.
    row("choices",
        [](CDataPropertyPack &s) { s.SetChoiceValues(QStringLiteral("Choice"), {QStringLiteral("x"), QStringLiteral("y")}); },
        QStringLiteral("Choice"), QStringLiteral("PossibleValues"), QStringLiteral("x,y"), {});
}

void TestPropertyAccessors::writes()
{
    QFETCH(SheetEdit, edit);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QStringList, heard);

    CRecordingSheet sheet;
    edit(sheet);
    QCOMPARE(sheet.GetPropertyConst(name).GetString(key, QStringLiteral("<none>")), stored);
    QCOMPARE(sheet.heard, heard);
}

void TestPropertyAccessors::reads()
{
    // The sheet is const, so the typed reads have to work without changing it or adding missing
    // properties.
    const CRecordingSheet sheet;
    QCOMPARE(sheet.GetPropertyString(QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("a"));
    QCOMPARE(sheet.GetPropertyString(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(sheet.GetPropertyInt(QStringLiteral("Count"), -1), qint64(5));
    // The text a is no number, so the read gives the caller's default instead of 0.
    QCOMPARE(sheet.GetPropertyInt(QStringLiteral("Text"), -1), qint64(-1));
    // 0.25 is a number but not an integer. It is not rounded to 0; the caller gets the default.
    QCOMPARE(sheet.GetPropertyInt(QStringLiteral("Scale"), -1), qint64(-1));
    QCOMPARE(sheet.GetPropertyBool(QStringLiteral("Flag"), false), true);
    QCOMPARE(sheet.GetPropertyBool(QStringLiteral("Text"), false), false);
    QCOMPARE(sheet.GetPropertyDouble(QStringLiteral("Scale"), 9.0), 0.25);
    QCOMPARE(sheet.GetPropertyDouble(QStringLiteral("Missing"), 9.0), 9.0);
    // The hex pairs 00, aa and ff are 0, 170 and 255.
    QCOMPARE(sheet.GetPropertyColor(QStringLiteral("Color"), Qt::black), QColor(0, 170, 255));
    QCOMPARE(sheet.GetPropertyDVector3D(QStringLiteral("Point"), DVector3D()), DVector3D(1, 2, 3));
    // A vector needs three numbers and the pair holds two. The default comes back whole, not a
    // vector filled up with zeros.
    QCOMPARE(sheet.GetPropertyDVector3D(QStringLiteral("Pair"), DVector3D(7, 7, 7)), DVector3D(7, 7, 7));
    QCOMPARE(sheet.GetPropertyPointF(QStringLiteral("Pair"), QPointF()), QPointF(1.0, 2.0));
    QCOMPARE(sheet.GetPropertyPointF(QStringLiteral("Text"), QPointF(4, 4)), QPointF(4, 4));
}

void TestPropertyAccessors::unknownNames()
{
    CRecordingSheet sheet;
    // The saved bytes cover the whole sheet. Comparing them afterwards shows that a write to an
    // unknown name neither adds a property nor touches another one.
    const QByteArray before = sheet.Save();
    sheet.SetPropertyValue(QStringLiteral("Missing"), QStringLiteral("b"));
    sheet.SetPropertyInt(QStringLiteral("Missing"), 3);
    sheet.SetPropertyVisible(QStringLiteral("Missing"), false);
    sheet.SetChoiceValues(QStringLiteral("Missing"), {QStringLiteral("x")});
    QVERIFY(sheet.heard.isEmpty());
    QCOMPARE(sheet.Save(), before);
    // The writes above must not have created the property under the new name.
    QCOMPARE(sheet.IndexOfProperty(QStringLiteral("Missing")), -1);
}

QTEST_GUILESS_MAIN(TestPropertyAccessors)
#include "tst_propertyaccessors.moc"
