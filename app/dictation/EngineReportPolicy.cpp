/*
 * Decides how often a failed speech engine's error is reported, and lists the on-device model
 * folders that go into the report context. The exception_ptr overload rethrows the error and
 * passes the caught std::exception to the reference overload, so both overloads give the same
 * answer. The modelFiles overload without arguments resolves the support folder and calls the path
 * overload.
 */
#include "app/dictation/EngineReportPolicy.h"

#include "core/common/OrvaneError.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/FileInventory.h"

namespace orvane::ErrorReporter {

namespace {

// The count limit handed to FileInventory::list for each of the two model folders.
constexpr std::size_t listingLimit = 120;

} // namespace

ReportPolicy policy(const std::exception& error, bool engineIsLocal)
{
    // An exception that is not an OrvaneError has no case to judge, so it is always reported.
    const auto* own = dynamic_cast<const OrvaneError*>(&error);
    if (!own)
        return ReportPolicy::always;
    using Case = OrvaneError::Case;
    switch (own->kind()) {
    case Case::noAPIKey:
    case Case::invalidAPIKey:
    case Case::outOfCredits:
    case Case::rateLimited:
    case Case::network:
    case Case::serviceNotRunning:
    case Case::permissionDenied: return ReportPolicy::oncePerLaunch;
    case Case::timeout: return engineIsLocal ? ReportPolicy::always : ReportPolicy::oncePerLaunch;
    case Case::emptyTranscript:
    case Case::cancelled: return ReportPolicy::never;
    case Case::server:
    case Case::badResponse:
    case Case::modelNotInstalled:
    case Case::engineUnavailable:
    case Case::storage: return ReportPolicy::always;
    }
    // Every enumerator returns inside the switch, so only a kind value outside them reaches this
    // fallback.
    return ReportPolicy::always;
}

ReportPolicy policy(const std::exception_ptr& error, bool engineIsLocal)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return policy(e, engineIsLocal);
    } catch (...) {
    }
    // Reached for a null pointer, or for a thrown object not derived from std::exception; both are
    // always reported.
    return ReportPolicy::always;
}

std::map<std::string, std::string> modelFiles(const std::filesystem::path& supportFolder)
{
    const auto models = supportFolder / "Models";
    return {
        {"whisper", FileInventory::list(models / "whisper" / "models", listingLimit)},
        {"sherpa-onnx", FileInventory::list(models / "parakeet" / "models", listingLimit)},
    };
}

std::map<std::string, std::string> modelFiles()
{
    return modelFiles(XdgPaths::supportFolder());
}

} // namespace orvane::ErrorReporter
