#pragma once

// One tool run from its choice to its last line, on the calling thread (the
// main thread), with the services of a context.

#include "app/tools/ReportTools.h"
#include "app/tools/ToolArguments.h"
#include "app/tools/ToolContext.h"

namespace orvane::CLITools {

// Turns reporting on for "--report", starts the status refresh the tool
// needs, and runs the tool (the engine list, a download, the test report, the
// streaming, rewrite or transcription test). Help and the crash test are the
// launcher's. Never throws: an unexpected failure is written as a "❌ " line.
void runTool(const ToolChoice& choice, const Arguments& arguments, ToolContext& context, ReportAccess& reports);

} // namespace orvane::CLITools
