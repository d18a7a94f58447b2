/*
 * Turns a captured exception into the text a tool prints.
 */
#include "app/tools/ToolContext.h"

#include <exception>

#include "core/common/OrvaneError.h"
#include "core/queries/CoreTexts.h"

namespace orvane::CLITools {

std::string describeError(const std::exception_ptr& error)
{
    try {
        // A null pointer skips the rethrow and, like an exception of an unlisted type, ends at the
        // fixed fallback text below.
        if (error)
            std::rethrow_exception(error);
    } catch (const OrvaneError& own) {
        return CoreTexts::errorDescription(own);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "неизвестная ошибка";
}

} // namespace orvane::CLITools
