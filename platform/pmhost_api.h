// What libpmhost offers the programs, the class library and the tests that link it. The library
// is built with hidden symbols: only what a header between PMHOST_API_BEGIN and PMHOST_API_END
// declares is exported, the platform's calls and the few internals that tests drive directly.
// Everything else binds inside the library, so its symbol tables and relocations, and the pages
// they take in every process, stay small.
#pragma once

#define PMHOST_API_BEGIN _Pragma("GCC visibility push(default)")
#define PMHOST_API_END _Pragma("GCC visibility pop")
