/*
 * Turns a stored exception into the text shown to the user by rethrowing it and catching the most
 * specific type first.
 */
#include "app/dictation/UserErrorText.h"

#include "core/common/OrvaneError.h"
#include "core/queries/CoreTexts.h"

namespace orvane {

std::string userErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneError& e) {
        return CoreTexts::errorDescription(e);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Anything thrown that is not a std::exception still gets a non-empty reply.
        return "?";
    }
}

} // namespace orvane
