/*
 * Every reader goes through member, which yields nullptr for a non-object or a missing key. Each
 * public reader then checks the type it needs, so a wrong type and absence look alike to callers.
 */
#include "core/http/ReplyJSON.h"

namespace orvane::ReplyJSON {

namespace {

const json::Value* member(const json::Value& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

const json::Value* objectArray(const json::Value& object, std::string_view key)
{
    const json::Value* value = member(object, key);
    if (!value || !value->is_array())
        return nullptr;
    // One non-object element rejects the whole array, while an empty array passes and is returned.
    for (const json::Value& element : *value) {
        if (!element.is_object())
            return nullptr;
    }
    return value;
}

const json::Value* objectMember(const json::Value& object, std::string_view key)
{
    const json::Value* value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

const std::string* stringMember(const json::Value& object, std::string_view key)
{
    const json::Value* value = member(object, key);
    // The pointer refers into `object` and stays valid only while that object is unchanged.
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::string> string(const json::Value& object, std::string_view key)
{
    if (const std::string* value = stringMember(object, key))
        return *value;
    return std::nullopt;
}

bool stringEquals(const json::Value& object, std::string_view key, std::string_view expected)
{
    const std::string* value = stringMember(object, key);
    // A missing or non-string member is never equal, not even when `expected` is empty.
    return value && *value == expected;
}

} // namespace orvane::ReplyJSON
