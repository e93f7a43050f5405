// Reading the parameter catalogue of an unstructured solver's help text
// into per-section lists: how headers map to the caller's sections, that
// the lists are only added to, and that bytes that are no help text give
// what they give without failing.

#include "modules/solverfiles/model/sectionedhelpfile.h"

#include <QBuffer>
#include <QtTest>

// Feeds short help texts held in memory to AppendSectionedHelp and compares the lists it leaves.
// Headers come mostly from TwoSections, ReadText runs the parser on its own copy of the lists, and
// Entries flattens the outcome to one string per entry, so a single comparison covers section,
// kind, name and description. Well-formed texts and damaged bytes are table-driven, while the two
// tests on lists that already hold something build them by hand. The tests share no state and can
// run in any order.
class TestSectionedHelpFile : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void addsToWhatTheListsHold();
    void listsGrowToTheSections();
    void malformedBytes_data();
    void malformedBytes();
};

namespace
{

QStringList HelpWords(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

// Two sections; the header "shared" is listed for both.
QVector<QStringList> TwoSections()
{
    return {HelpWords({"first", "shared"}), HelpWords({"second", "shared"})};
}

// Taking lists by value leaves the caller's own untouched, so a test can read into an earlier
// result and still compare with it.
QVector<SSectionHelpLists> ReadText(const QByteArray &text, const QVector<QStringList> &headers,
                                    QVector<SSectionHelpLists> lists = {})
{
    // QBuffer wants a pointer to a non-const array, hence the copy, which has to outlive the
    // buffer.
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    AppendSectionedHelp(buffer, headers, &lists);
    return lists;
}

// Every entry as "section kind name=description".
QStringList Entries(const QVector<SSectionHelpLists> &lists)
{
    // Within a section the log entries come before the plot entries whatever the file order, so
    // expected lists must be written that way: logs a and c around a plot b come out as a, c, b.
    QStringList entries;
    for (int section = 0; section < lists.size(); ++section) {
        const SSectionHelpLists &one = lists.at(section);
        // value(i) gives an empty string when the descriptions are fewer than the names, so a
        // missing one shows as text ending in "=" and not as an access out of range.
        for (int i = 0; i < one.logNames.size(); ++i)
            entries.append(QStringLiteral("%1 log %2=%3").arg(section).arg(one.logNames.at(i),
                                                                           one.logDescriptions.value(i)));
        for (int i = 0; i < one.plotNames.size(); ++i)
            entries.append(QStringLiteral("%1 plot %2=%3").arg(section).arg(one.plotNames.at(i),
                                                                            one.plotDescriptions.value(i)));
    }
    return entries;
}

} // namespace

void TestSectionedHelpFile::catalogue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("each section its own lists")
        << QByteArray("[first]\n{-log}\n<a> log a\n{-plot}\n<b> plot b\n[second]\n{-log}\n<c> log c\n")
        << HelpWords({"0 log a=log a", "0 plot b=plot b", "1 log c=log c"});
    QTest::newRow("a header listed for two sections belongs to the first")
        << QByteArray("[shared]\n{-plot}\n<s> shared\n") << HelpWords({"0 plot s=shared"});
    QTest::newRow("a group header keeps the section")
        << QByteArray("[second]\n{-log}\n<a> one\n{-plot}\n<b> two\n{-log}\n<c> three\n")
        << HelpWords({"1 log a=one", "1 log c=three", "1 plot b=two"});
    // <b> follows a new section with no group marker yet, so the log group of [first] must not
    // carry over. [nowhere] matches no section but still closes [second]; otherwise <c> would turn
    // up as "1 log c".
    QTest::newRow("a section header ends the group")
        << QByteArray("[first]\n{-log}\n<a> one\n[second]\n<b> no group\n[nowhere]\n{-log}\n<c> no section\n")
        << HelpWords({"0 log a=one"});
    // For <a> the text between the first and the second '>' is taken and then trimmed, giving
    // "text". <b> shows that an empty description still makes an entry.
    QTest::newRow("description runs to a second closing bracket")
        << QByteArray("[first]\n{-log}\n<a>  text  > ignored > too\n<b>\n<c> \t tabbed \t\n")
        << HelpWords({"0 log a=text", "0 log b=", "0 log c=tabbed"});
    // An extra opening bracket is dropped from the name, but blanks stay: "< spaced >" gives "
    // spaced ", hence the two spaces after "log" in the expected string.
    QTest::newRow("name keeps what stands between the brackets")
        << QByteArray("[first]\n{-log}\n<max(mt)> largest\n<<a.b> doubled\n< spaced > kept\n")
        << HelpWords({"0 log max(mt)=largest", "0 log a.b=doubled", "0 log  spaced =kept"});
    QTest::newRow("Windows line ends") << QByteArray("[first]\r\n{-plot}\r\n<p> pressure\r\n")
                                       << HelpWords({"0 plot p=pressure"});
    QTest::newRow("no line end after the last line") << QByteArray("[first]\n{-plot}\n<p> pressure")
                                                     << HelpWords({"0 plot p=pressure"});
    QTest::newRow("empty text") << QByteArray() << QStringList();
}

void TestSectionedHelpFile::catalogue()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    const QVector<SSectionHelpLists> lists = ReadText(text, TwoSections());
    // Starting from no lists, the reader makes one per section, even for the empty text.
    QCOMPARE(lists.size(), 2);
    QCOMPARE(Entries(lists), entries);
}

void TestSectionedHelpFile::addsToWhatTheListsHold()
{
    const QByteArray text("[first]\n{-log}\n<old> new words\n<new> fresh\n");
    QVector<SSectionHelpLists> held(2);
    held[0].logNames = HelpWords({"old"});
    held[0].logDescriptions = HelpWords({"old words"});
    const QVector<SSectionHelpLists> once = ReadText(text, TwoSections(), held);
    // "old" is already held, so its new description is discarded; "new" is appended behind it.
    QCOMPARE(Entries(once), HelpWords({"0 log old=old words", "0 log new=fresh"}));
    // Reading the text again adds nothing.
    QCOMPARE(Entries(ReadText(text, TwoSections(), once)), Entries(once));
}

void TestSectionedHelpFile::listsGrowToTheSections()
{
    QVector<SSectionHelpLists> held(1);
    held[0].plotNames = HelpWords({"kept"});
    held[0].plotDescriptions = HelpWords({"kept too"});
    // The first two sections have no headers, so [third] has index 2, and the single held list
    // must grow to three without disturbing index 0.
    const QVector<SSectionHelpLists> lists =
        ReadText("[third]\n{-plot}\n<t> third\n", {{}, {}, HelpWords({"third"})}, held);
    QCOMPARE(lists.size(), 3);
    QCOMPARE(Entries(lists), HelpWords({"0 plot kept=kept too", "2 plot t=third"}));
    // Lists longer than the sections keep their extra entries.
    QCOMPARE(ReadText(QByteArray(), TwoSections(), QVector<SSectionHelpLists>(4)).size(), 4);
}

void TestSectionedHelpFile::malformedBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    // False turns off the comparison of names; the checks on the shape of the lists still run.
    QTest::addColumn<bool>("namesKnown");
    QTest::addColumn<QStringList>("logNames"); // of the first section

    QByteArray binary;
    // 37 is odd, so 256 steps yield every byte value once, line ends and brackets included; i = 0,
    // 1, 2 give 11, 48, 85.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("binary bytes") << binary << true << QStringList();
    QTest::newRow("binary bytes inside a section") << QByteArray("[first]\n{-log}\n") + binary << false
                                                   << QStringList();
    QTest::newRow("invalid UTF-8 in a description")
        << QByteArray("[first]\n{-log}\n<a> \xff\xfe\n<b> ok\n") << true << HelpWords({"a", "b"});
    QTest::newRow("brackets only") << QByteArray("[\n]\n{\n}\n<\n>\n") << true << QStringList();
    // All 1,048,576 brackets are taken as opening ones and nothing is left for a name, which still
    // makes one entry, with an empty name.
    QTest::newRow("one long line") << QByteArray("[first]\n{-log}\n") + QByteArray(1 << 20, '<') << true
                                   << QStringList{QString()};
}

void TestSectionedHelpFile::malformedBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, namesKnown);
    QFETCH(QStringList, logNames);
    const QVector<SSectionHelpLists> lists = ReadText(text, TwoSections());
    QCOMPARE(lists.size(), 2);
    if (namesKnown)
        QCOMPARE(lists.at(0).logNames, logNames);
    // Whatever was read keeps the lists parallel and free of repeats.
    for (const SSectionHelpLists &one : lists) {
        QCOMPARE(one.logDescriptions.size(), one.logNames.size());
        QCOMPARE(one.plotDescriptions.size(), one.plotNames.size());
        // removeDuplicates edits the list in place and returns how many strings it took out, so it
        // runs on a copy, and 0 means that all names differ.
        QCOMPARE(QStringList(one.logNames).removeDuplicates(), 0);
        QCOMPARE(QStringList(one.plotNames).removeDuplicates(), 0);
    }
}

QTEST_GUILESS_MAIN(TestSectionedHelpFile)
#include "tst_sectionedhelpfile.moc"
