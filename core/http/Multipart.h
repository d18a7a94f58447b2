#pragma once

// Builds one multipart/form-data body. Parts stand in the order appended;
// names, file names and values are written as given (UTF-8, unescaped).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Multipart {
public:
    // An empty body with a fresh boundary, "OrvaneBoundary-" and a new UUID.
    Multipart();

    const std::string& boundary() const { return boundary_; }

    void field(std::string_view name, std::string_view value);
    void file(
        std::string_view name, std::string_view filename, std::string_view mime, std::span<const std::uint8_t> data);

    // "multipart/form-data; boundary=" and the boundary.
    std::string contentType() const;
    // The parts followed by the closing delimiter; the builder is unchanged.
    std::vector<std::uint8_t> finalized() const;

private:
    void append(std::string_view text);

    std::string boundary_;
    std::vector<std::uint8_t> body_;
};

} // namespace orvane
