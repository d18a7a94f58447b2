#pragma once

// Tidying on a given vector path, so that the paths can be compared.

#include <string>

#include <unicode/unistr.h>

#include "core/text/VectorPath.h"

namespace orvane::Tidying {

icu::UnicodeString tidied(const icu::UnicodeString& text, VectorPath path);
std::string tidiedUtf8(const icu::UnicodeString& text, VectorPath path);

} // namespace orvane::Tidying
