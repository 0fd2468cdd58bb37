#pragma once
// <regex> for tests, without a false warning that -Werror would turn into a
// broken build.
//
// GCC 12 with the sanitizers reports -Wmaybe-uninitialized inside libstdc++'s
// regex compiler: a state's matcher (a std::function in a union) is moved only
// when the state is a match state, which is never true for the word-boundary and
// look-ahead states it warns about, but the sanitizers' extra code hides that
// from GCC's flow analysis. GCC applies a pragma to every location of an inlined
// call chain, so silencing the warning around the include covers the header's
// own code and nothing of ours.

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
