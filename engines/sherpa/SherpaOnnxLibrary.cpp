/*
 * Opens the sherpa-onnx C library on first use and resolves each function named in
 * ORVANE_SHERPA_ONNX_FUNCTIONS into one shared table of pointers.
 */
#include "engines/sherpa/SherpaOnnxLibrary.h"

#include "core/common/OrvaneError.h"
#include "core/common/SharedLibrary.h"

#include <string>

namespace orvane::sherpa {

const SherpaOnnxFunctions& sherpaOnnx()
{
    static SharedLibrary library("libsherpa-onnx-c-api.so");
    static const SherpaOnnxFunctions functions = [] {
        SherpaOnnxFunctions found;
#define ORVANE_SHERPA_ONNX_LOOKUP(name) found.name = library.function<decltype(SherpaOnnx##name)>("SherpaOnnx" #name);
        ORVANE_SHERPA_ONNX_FUNCTIONS(ORVANE_SHERPA_ONNX_LOOKUP)
#undef ORVANE_SHERPA_ONNX_LOOKUP
        return found;
    }();
    // Checked on every call, not only the first, so each caller throws for as long as the library
    // failed to open or lacks a function.
    if (const std::string problem = library.problem(); !problem.empty())
        throw OrvaneError::engineUnavailable("sherpa-onnx: " + problem);
    return functions;
}

} // namespace orvane::sherpa
