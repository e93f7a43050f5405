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

#define VORNA_TEST_CONCAT_(a, b) a##b
#define VORNA_TEST_CONCAT(a, b) VORNA_TEST_CONCAT_(a, b)

// For a test source with a main of its own: the function takes its place.
// The flag is numbered, the entries below are lambdas: test sources compiled
// together in one unit each register their own.
#define VORNA_TEST_ENTRY(...)                                                                                          \
    [[maybe_unused]] static const bool VORNA_TEST_CONCAT(vornaTestEntryRegistered, __COUNTER__) =                       \
        ::VornaTest::RegisterEntry(__FILE__, __VA_ARGS__)

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                                         \
    VORNA_TEST_ENTRY([](int argc, char *argv[]) -> int { QTEST_MAIN_IMPL(TestObject) });

#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject)                                                                                 \
    VORNA_TEST_ENTRY([](int argc, char *argv[]) -> int {                                                              \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        QCoreApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    });

#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject)                                                                                 \
    VORNA_TEST_ENTRY([](int argc, char *argv[]) -> int {                                                              \
        TESTLIB_SELFCOVERAGE_START(TestObject)                                                                         \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    });

#endif // VORNA_TESTS_TESTREGISTRY_H
