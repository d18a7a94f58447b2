/*
 * Both role sets are built once, on first call, as function-local statics; input copies the field
 * roles and adds the web document role.
 */
#include "platform/input/TextRoles.h"

namespace orvane::TextRoles {

const std::set<std::string>& fields()
{
    static const std::set<std::string> roles{"text", "entry", password, "combo box", terminal};
    return roles;
}

const std::set<std::string>& input()
{
    static const std::set<std::string> roles = [] {
        std::set<std::string> all = fields();
        all.insert(webDocument);
        return all;
    }();
    return roles;
}

} // namespace orvane::TextRoles
