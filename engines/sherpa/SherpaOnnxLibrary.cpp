#include "engines/sherpa/SherpaOnnxLibrary.h"

#include "core/common/OrvaneError.h"
#include "core/common/SharedLibrary.h"

#include <string>

namespace orvane::sherpa {

const SherpaOnnxFunctions& sherpaOnnx()
{
    static SharedLibrary library("libsherpa-onnx-c-api.so");
    static std::string missing;
    static const SherpaOnnxFunctions functions = [] {
        SherpaOnnxFunctions found;
#define ORVANE_SHERPA_ONNX_LOOKUP(name)                                                                      \
    found.name = library.function<decltype(SherpaOnnx##name)>("SherpaOnnx" #name);                          \
    if (!found.name && missing.empty())                                                                      \
        missing = "SherpaOnnx" #name;
        ORVANE_SHERPA_ONNX_FUNCTIONS(ORVANE_SHERPA_ONNX_LOOKUP)
#undef ORVANE_SHERPA_ONNX_LOOKUP
        return found;
    }();
    if (!library.open())
        throw OrvaneError::engineUnavailable("sherpa-onnx: " + library.failure());
    if (!missing.empty())
        throw OrvaneError::engineUnavailable("sherpa-onnx: " + library.name() + " lacks " + missing);
    return functions;
}

} // namespace orvane::sherpa
