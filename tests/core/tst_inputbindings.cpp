/*
 * Checks the default input bindings against a hand-written table of 30 interactions by 5 presets,
 * and checks the texts by which bindings are shown. For every cell, defaults_data parses the
 * binding words into an expected SInputBinding and computes its index as row times 5 plus preset;
 * defaults then reads that index from InputBindings::Defaults and compares fields and text. The
 * rows of Table must therefore stand in the order of the default table. The text test covers
 * bindings built by hand that the table lacks.
 */
#include "core/services/inputbindings.h"

#include <QKeySequence>
#include <QtTest>

namespace
{
// One interaction: its name and, per preset, a binding written as words
// (left, middle, right, drag, dragup, dragdown, key names, "also:" before an
// optional key) and the text the user sees.
struct SRow
{
    // Used for the row names only; the position of the row, not this name, picks the default
    // binding.
    const char *interaction;
    // Entry i here and entry i of texts belong to the same preset. A row with fewer than five
    // entries still compiles, with null pointers in the rest.
    const char *bindings[5];
    const char *texts[5];
};

// The native text of this key is known only at run time, so the rows carry a placeholder that
// defaults_data replaces.
const char *const ResetText = "@reset@ + R"; // @reset@: native text of key 0x10000E1

// The order is part of the data: a row put in or taken out shifts the index of every row after it
// by 5. "Zoom In" is row 1, so its presets stand for indexes 5 to 9.
const SRow Table[] = {
    {"Toggle Hover", {"Space", "Space", "Space", "Space", "Space"}, {"Space", "Space", "Space", "Space", "Space"}},
    {"Zoom In", {"+", "+", "+", "+", "middle dragup"}, {"+", "+", "+", "+", "Middle Mouse Button + Drag Up"}},
    {"Zoom Out", {"-", "-", "-", "-", "middle dragdown"}, {"-", "-", "-", "-", "Middle Mouse Button + Drag Down"}},
    {"Panning",
     {"Shift right drag", "left drag", "left drag", "right drag", "right drag"},
     {"Shift+ Right Mouse Button + Drag", "Left Mouse Button + Drag", "Left Mouse Button + Drag",
      "Right Mouse Button + Drag", "Right Mouse Button + Drag"}},
    {"Rotate",
     {"Ctrl right drag", "middle drag", "Ctrl left drag", "left drag", "left drag"},
     {"Ctrl+ Right Mouse Button + Drag", "Middle Mouse Button + Drag", "Ctrl+ Left Mouse Button + Drag",
      "Left Mouse Button + Drag", "Left Mouse Button + Drag"}},
    {"Change Axis",
     {"Ctrl Shift right", "Ctrl Shift right", "Ctrl left", "Ctrl left", "O"},
     {"Ctrl+ Shift+ Right Mouse Button", "Ctrl+ Shift+ Right Mouse Button", "Ctrl+ Left Mouse Button",
      "Ctrl+ Left Mouse Button", "O"}},
    {"Select On Box",
     {"left drag also:Ctrl", "Alt left drag also:Ctrl", "right drag also:Ctrl", "Alt right drag also:Ctrl",
      "left drag also:Ctrl"},
     {"Left Mouse Button + Drag", "Alt+ Left Mouse Button + Drag", "Right Mouse Button + Drag",
      "Alt+ Right Mouse Button + Drag", "Left Mouse Button + Drag"}},
    {"Select In Box",
     {"Shift left drag also:Ctrl", "Alt Shift left drag also:Ctrl", "Shift right drag also:Ctrl",
      "Alt Shift right drag also:Ctrl", "Shift left drag also:Ctrl"},
     {"Shift+ Left Mouse Button + Drag", "Alt+ Shift+ Left Mouse Button + Drag", "Shift+ Right Mouse Button + Drag",
      "Alt+ Shift+ Right Mouse Button + Drag", "Shift+ Left Mouse Button + Drag"}},
    {"Zoom Box (1)",
     {"Shift middle drag", "Shift right drag", "Shift middle drag", "Shift middle drag", "Shift middle drag"},
     {"Shift+ Middle Mouse Button + Drag", "Shift+ Right Mouse Button + Drag", "Shift+ Middle Mouse Button + Drag",
      "Shift+ Middle Mouse Button + Drag", "Shift+ Middle Mouse Button + Drag"}},
    {"Zoom Box (2)",
     {"Ctrl Alt left drag", "Ctrl Alt left drag", "Ctrl Alt left drag", "Ctrl Alt left drag", "Ctrl Alt left drag"},
     {"Ctrl+ Alt+ Left Mouse Button + Drag", "Ctrl+ Alt+ Left Mouse Button + Drag",
      "Ctrl+ Alt+ Left Mouse Button + Drag", "Ctrl+ Alt+ Left Mouse Button + Drag",
      "Ctrl+ Alt+ Left Mouse Button + Drag"}},
    {"Select",
     {"left also:Ctrl", "left also:Ctrl", "right also:Ctrl", "left also:Ctrl", "left also:Ctrl"},
     {"Left Mouse Button", "Left Mouse Button", "Right Mouse Button", "Left Mouse Button", "Left Mouse Button"}},
    {"Popup Menu",
     {"right", "right", "Alt right", "right", "right"},
     {"Right Mouse Button", "Right Mouse Button", "Alt+ Right Mouse Button", "Right Mouse Button",
      "Right Mouse Button"}},
    {"Zoom To Fit",
     {"middle", "middle", "middle", "middle", "Ctrl F"},
     {"Middle Mouse Button", "Middle Mouse Button", "Middle Mouse Button", "Middle Mouse Button", "Ctrl+ F"}},
    {"Zoom To Selection",
     {"Shift F2", "Shift F2", "Shift F2", "Shift F2", "Shift F2"},
     {"Shift+ F2", "Shift+ F2", "Shift+ F2", "Shift+ F2", "Shift+ F2"}},
    {"Reset View",
     {"0x10000E1 R", "0x10000E1 R", "0x10000E1 R", "0x10000E1 R", "0x10000E1 R"},
     {ResetText, ResetText, ResetText, ResetText, ResetText}},
    {"Point Information", {"Alt", "Alt", "Alt", "Alt", "Alt"}, {"Alt", "Alt", "Alt", "Alt", "Alt"}},
    {"Rotate Around Screen",
     {"Ctrl middle drag", "Ctrl middle drag", "Ctrl middle drag", "Ctrl left", "Ctrl middle drag"},
     {"Ctrl+ Middle Mouse Button + Drag", "Ctrl+ Middle Mouse Button + Drag", "Ctrl+ Middle Mouse Button + Drag",
      "Ctrl+ Left Mouse Button", "Ctrl+ Middle Mouse Button + Drag"}},
    {"Rotate Screen X",
     {"7 also:PgUp also:Ctrl also:PgDown", "7 also:PgUp also:Ctrl also:PgDown", "7 also:PgUp also:Ctrl also:PgDown",
      "7 also:PgUp also:Ctrl also:PgDown", "7 also:PgUp also:Ctrl also:PgDown"},
     {"7", "7", "7", "7", "7"}},
    {"Rotate Screen Y",
     {"8 also:PgUp also:Ctrl also:PgDown", "8 also:PgUp also:Ctrl also:PgDown", "8 also:PgUp also:Ctrl also:PgDown",
      "8 also:PgUp also:Ctrl also:PgDown", "8 also:PgUp also:Ctrl also:PgDown"},
     {"8", "8", "8", "8", "8"}},
    {"Rotate Screen Z",
     {"9 also:PgUp also:Ctrl also:PgDown", "9 also:PgUp also:Ctrl also:PgDown", "9 also:PgUp also:Ctrl also:PgDown",
      "9 also:PgUp also:Ctrl also:PgDown", "9 also:PgUp also:Ctrl also:PgDown"},
     {"9", "9", "9", "9", "9"}},
    {"Panning Left", {"Ctrl LeftArrow", "Ctrl LeftArrow", "Ctrl LeftArrow", "Ctrl LeftArrow", "Ctrl LeftArrow"},
     {"Ctrl+ Left", "Ctrl+ Left", "Ctrl+ Left", "Ctrl+ Left", "Ctrl+ Left"}},
    {"Panning Right", {"Ctrl RightArrow", "Ctrl RightArrow", "Ctrl RightArrow", "Ctrl RightArrow", "Ctrl RightArrow"},
     {"Ctrl+ Right", "Ctrl+ Right", "Ctrl+ Right", "Ctrl+ Right", "Ctrl+ Right"}},
    {"Panning Up", {"Ctrl UpArrow", "Ctrl UpArrow", "Ctrl UpArrow", "Ctrl UpArrow", "Ctrl UpArrow"},
     {"Ctrl+ Up", "Ctrl+ Up", "Ctrl+ Up", "Ctrl+ Up", "Ctrl+ Up"}},
    {"Panning Down", {"Ctrl DownArrow", "Ctrl DownArrow", "Ctrl DownArrow", "Ctrl DownArrow", "Ctrl DownArrow"},
     {"Ctrl+ Down", "Ctrl+ Down", "Ctrl+ Down", "Ctrl+ Down", "Ctrl+ Down"}},
    {"Rotate Left",
     {"Ctrl Shift LeftArrow", "Ctrl Shift LeftArrow", "Ctrl Shift LeftArrow", "Ctrl Shift LeftArrow",
      "Ctrl Shift LeftArrow"},
     {"Ctrl+ Shift+ Left", "Ctrl+ Shift+ Left", "Ctrl+ Shift+ Left", "Ctrl+ Shift+ Left", "Ctrl+ Shift+ Left"}},
    {"Rotate Right",
     {"Ctrl Shift RightArrow", "Ctrl Shift RightArrow", "Ctrl Shift RightArrow", "Ctrl Shift RightArrow",
      "Ctrl Shift RightArrow"},
     {"Ctrl+ Shift+ Right", "Ctrl+ Shift+ Right", "Ctrl+ Shift+ Right", "Ctrl+ Shift+ Right", "Ctrl+ Shift+ Right"}},
    {"Rotate Up",
     {"Ctrl Shift UpArrow", "Ctrl Shift UpArrow", "Ctrl Shift UpArrow", "Ctrl Shift UpArrow", "Ctrl Shift UpArrow"},
     {"Ctrl+ Shift+ Up", "Ctrl+ Shift+ Up", "Ctrl+ Shift+ Up", "Ctrl+ Shift+ Up", "Ctrl+ Shift+ Up"}},
    {"Rotate Down",
     {"Ctrl Shift DownArrow", "Ctrl Shift DownArrow", "Ctrl Shift DownArrow", "Ctrl Shift DownArrow",
      "Ctrl Shift DownArrow"},
     {"Ctrl+ Shift+ Down", "Ctrl+ Shift+ Down", "Ctrl+ Shift+ Down", "Ctrl+ Shift+ Down", "Ctrl+ Shift+ Down"}},
    {"Measure Distance", {"Alt left", "Alt left", "Alt left", "Alt left", "Alt left"},
     {"Alt+ Left Mouse Button", "Alt+ Left Mouse Button", "Alt+ Left Mouse Button", "Alt+ Left Mouse Button",
      "Alt+ Left Mouse Button"}},
    {"Focus Rotation", {"F", "F", "F", "F", "F"}, {"F", "F", "F", "F", "F"}},
};

// Turns a key word into the code stored in a binding. An unknown word gives -1 instead of stopping
// the test, so a misspelt key shows up later as a mismatch in keys or optionalKeys.
int KeyCode(const QString &name)
{
    // Built once, on the first call, and shared by later ones. The arrow keys have words of their
    // own, such as LeftArrow, apart from the mouse words left and right.
    static const QHash<QString, int> codes = {
        {"Space", 32}, {"+", 43}, {"-", 45}, {"7", 55}, {"8", 56}, {"9", 57}, {"F", 70}, {"O", 79}, {"R", 82},
        {"Shift", 0x1000020}, {"Ctrl", 0x1000021}, {"Alt", 0x1000023}, {"F2", 0x1000031},
        {"LeftArrow", 0x1000012}, {"UpArrow", 0x1000013}, {"RightArrow", 0x1000014}, {"DownArrow", 0x1000015},
        {"PgUp", 0x1000016}, {"PgDown", 0x1000017}, {"0x10000E1", 0x10000E1},
    };
    return codes.value(name, -1);
}

// Builds the expected binding from blank-separated words. "Ctrl Shift right" gives right = true
// and keys 0x1000021, 0x1000020, with motion left at its default. Keys are compared in order, so
// "Shift Ctrl right" would be a different expectation.
SInputBinding InputBindingsParse(const QString &words)
{
    SInputBinding b;
    for (const QString &word : words.split(' ', Qt::SkipEmptyParts)) {
        // The fixed words are tried first; whatever matches none of them counts as a key.
        // "also:PgUp" loses its five-character prefix and becomes the optional key 0x1000016.
        if (word == "left")
            b.left = true;
        else if (word == "middle")
            b.middle = true;
        else if (word == "right")
            b.right = true;
        else if (word == "drag")
            b.motion = 1;
        else if (word == "dragup")
            b.motion = 2;
        else if (word == "dragdown")
            b.motion = 3;
        else if (word.startsWith("also:"))
            b.optionalKeys.append(KeyCode(word.mid(5)));
        else
            b.keys.append(KeyCode(word));
    }
    return b;
}
} // namespace

// Needed for SInputBinding to be a test column. It stands outside the anonymous namespace because
// the macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(SInputBinding)

class TestInputBindings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before defaults and then calls defaults once for each row added here.
    void defaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<SInputBinding>("expected");
        QTest::addColumn<QString>("text");
        // Taken from Qt at run time, since the native text can differ between platforms.
        const QString resetKey = QKeySequence(0x10000E1).toString(QKeySequence::NativeText);
        int interaction = 0;
        for (const SRow &row : Table) {
            for (int preset = 0; preset < 5; ++preset) {
                QString text = QString::fromLatin1(row.texts[preset]);
                // Texts without the placeholder pass unchanged.
                text.replace("@reset@", resetKey);
                // Zoom In with preset 4 is interaction 1, so its index is 1 * 5 + 4 = 9 and its
                // row name "Zoom In/4".
                QTest::addRow("%s/%d", row.interaction, preset)
                    << interaction * 5 + preset << InputBindingsParse(QString::fromLatin1(row.bindings[preset])) << text;
            }
            ++interaction;
        }
    }

    void defaults()
    {
        QFETCH(int, index);
        QFETCH(SInputBinding, expected);
        QFETCH(QString, text);
        const QVector<SInputBinding> table = InputBindings::Defaults();
        // Checked before at(index), since a failed QCOMPARE returns from the function and at()
        // must not be given an index out of range. 150 is 30 rows times 5 presets.
        QCOMPARE(table.size(), 150);
        const SInputBinding &b = table.at(index);
        // Compared field by field, so a failure names the field that differs.
        QCOMPARE(b.left, expected.left);
        QCOMPARE(b.middle, expected.middle);
        QCOMPARE(b.right, expected.right);
        QCOMPARE(b.motion, expected.motion);
        QCOMPARE(b.keys, expected.keys);
        QCOMPARE(b.optionalKeys, expected.optionalKeys);
        // The text comes from the table's own binding. Optional keys are not expected in it: "left
        // drag also:Ctrl" reads "Left Mouse Button + Drag".
        QCOMPARE(InputBindings::Text(b), text);
    }

    // Texts of bindings that are not in the table: motion without buttons,
    // a modifier given as a modifier flag, plain keys joined with " + ".
    void text_data()
    {
        QTest::addColumn<SInputBinding>("binding");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << SInputBinding() << QString();
        // Without a button the direction is not shown: motion 2 reads "Drag" here but "Drag Up"
        // after the middle button in the table.
        QTest::newRow("drag up alone") << SInputBinding(false, false, false, 2) << "Drag";
        QTest::newRow("drag down alone") << SInputBinding(false, false, false, 3) << "Drag";
        QTest::newRow("two plain keys") << SInputBinding(false, false, false, 0, 70, 79) << "F + O";
        QTest::newRow("plain key then button") << SInputBinding(true, false, false, 0, 70) << "F + Left Mouse Button";
        // The flag Qt::ControlModifier is another number than the Ctrl key code 0x1000021, yet it
        // must read as the same "Ctrl+ " prefix.
        QTest::newRow("modifier flag") << SInputBinding(false, false, false, 0, int(Qt::ControlModifier), 70)
                                       << "Ctrl+ F";
        QTest::newRow("all buttons") << SInputBinding(true, true, true, 1)
                                     << "Left Mouse Button + Middle Mouse Button + Right Mouse Button + Drag";
        // After a modifier, and with no drag, the two buttons are expected with only a blank
        // between them, unlike the " + " of the row above.
        QTest::newRow("modifier then buttons") << SInputBinding(true, false, true, 0, 0x1000020)
                                               << "Shift+ Left Mouse Button Right Mouse Button";
    }

    void text()
    {
        QFETCH(SInputBinding, binding);
        QFETCH(QString, text);
        QCOMPARE(InputBindings::Text(binding), text);
    }
};

QTEST_GUILESS_MAIN(TestInputBindings)
#include "tst_inputbindings.moc"
