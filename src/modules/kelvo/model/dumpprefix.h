#pragma once
// The word the Kelvo solver puts before the names of its emergency dump
// files and of the variables they hold. Header-only so that the solver
// stand-ins of the tests can write the same names.

inline constexpr char kKelvoDumpPrefix[] = "RESCUED-";
