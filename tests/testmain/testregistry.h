#ifndef VORNA_TESTS_TESTREGISTRY_H
#define VORNA_TESTS_TESTREGISTRY_H

// Each tests/<area> folder builds one executable that holds all of its test
// classes, and CTest runs one class per process ("tst_<area> <name>"), so a
// failure still names its class. Qt's QTEST_*MAIN macros therefore register
// the class's entry under its file's name instead of defining main. The build
// includes this header in every test source, after QtTest.

#include <QtTest/QtTest>

namespace VornaTest {

using EntryFunction = int (*)(int argc, char **argv);

// Registers the entry of the test class in sourceFile ("…/tst_<name>.cpp")
// under <name>. Returns true, so that it can initialise a static.
bool RegisterEntry(const char *sourceFile, EntryFunction entry);

} // namespace VornaTest

// For a test source with a main of its own: the function takes its place.
#define VORNA_TEST_ENTRY(function)                                                                                     \
    [[maybe_unused]] static const bool vornaTestEntryRegistered = ::VornaTest::RegisterEntry(__FILE__, function)

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                                         \
    static int vornaTestEntry(int argc, char *argv[])                                                                  \
    {                                                                                                                  \
        QTEST_MAIN_IMPL(TestObject)                                                                                    \
    }                                                                                                                  \
    VORNA_TEST_ENTRY(vornaTestEntry);

#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject)                                                                                 \
    static int vornaTestEntry(int argc, char *argv[])                                                                  \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        QCoreApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    VORNA_TEST_ENTRY(vornaTestEntry);

#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject)                                                                                 \
    static int vornaTestEntry(int argc, char *argv[])                                                                  \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(TestObject)                                                                         \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    VORNA_TEST_ENTRY(vornaTestEntry);

#endif // VORNA_TESTS_TESTREGISTRY_H
