#include "app/tools/ToolContext.h"

#include <exception>

namespace orvane::CLITools {

std::string describeError(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "неизвестная ошибка";
}

} // namespace orvane::CLITools
