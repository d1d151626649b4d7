// CLI11, the command-line parser, for every file of the tree that uses it (include this, never
// <CLI/CLI.hpp>; the layer check says so).
//
// CLI11's header defines eight ready-made validators (ExistingFile, Number, PositiveNumber...)
// as const objects, so each file that includes it builds its own copies before main, strings,
// std::functions and two stringstreams each, and destroys them at exit: with some thirty such
// files that was a sixth of a short run's page faults. Nothing here uses them. The macros below
// turn those eight definitions into declarations of functions that are never defined: nothing
// is built, and a use of one of them fails to link rather than running. They are undone after
// the header, so no other code sees them.
#pragma once

#ifdef CLI11_VERSION_MAJOR
#error "CLI/CLI.hpp was included before platform/cli11.h"
#endif

#define ExistingFile BankwrightUnusedExistingFile()
#define ExistingDirectory BankwrightUnusedExistingDirectory()
#define ExistingPath BankwrightUnusedExistingPath()
#define NonexistentPath BankwrightUnusedNonexistentPath()
#define ValidIPV4 BankwrightUnusedValidIPV4()
#define Number(...) BankwrightUnusedNumber()
#define NonNegativeNumber(...) BankwrightUnusedNonNegativeNumber()
#define PositiveNumber(...) BankwrightUnusedPositiveNumber()

#include <CLI/CLI.hpp>

#undef ExistingFile
#undef ExistingDirectory
#undef ExistingPath
#undef NonexistentPath
#undef ValidIPV4
#undef Number
#undef NonNegativeNumber
#undef PositiveNumber
