// Opt-in diagnostics on standard error, so that a call on a bad handle or a template that fails
// to load can be seen instead of failing silently. PMSHELL_TRACE names the areas to trace,
// separated by commas ("pm,gpi", or "all"); it is read once, at the first question.
#pragma once

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

// Whether `area` ("pm", "gpi", "kernel", "controls", ...) is traced.
bool TraceOn(const char* area);

// Writes one line "pmshell[area]: message" when the area is traced; nothing otherwise.
void Trace(const char* area, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pmhost

PMHOST_API_END
