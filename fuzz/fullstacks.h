#pragma once
// For targets that reach code whose leaks the suppressions name by a Qt
// function (its JSON parser, widgets): Qt keeps no frame pointers, so only a
// fully unwound allocation stack holds that name. Every other target unwinds
// fast, which costs far less per allocation. The environment still overrides.

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
