#pragma once

// How the dictation road reports its failures: the report policy of a failed
// speech engine, and the listing of the on-device model folders that travels
// with every error report as the context "model_files".

#include <exception>
#include <filesystem>
#include <map>
#include <string>

#include "core/diagnostics/ReportPolicy.h"

namespace orvane::ErrorReporter {

// always for an error that is not ours; oncePerLaunch for the account, network
// and service problems; never for an empty transcript and a cancel; a time-out
// is always reported for a local engine and once per launch for a cloud one;
// every other case always.
ReportPolicy policy(const std::exception& error, bool engineIsLocal);
ReportPolicy policy(const std::exception_ptr& error, bool engineIsLocal);

// {"whisper": listing of the whisper models folder, "sherpa-onnx": listing of
// the transducer models folder}, at most 120 files each; a missing folder
// gives the listing's missing-folder text. Never fails.
std::map<std::string, std::string> modelFiles();
// The same for the model folders under another support folder.
std::map<std::string, std::string> modelFiles(const std::filesystem::path& supportFolder);

// The name of the extra report context that carries `modelFiles()`.
inline constexpr const char* modelFilesContext = "model_files";

} // namespace orvane::ErrorReporter
