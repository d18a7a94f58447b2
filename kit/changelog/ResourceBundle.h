#pragma once

// The application's bundle: resources compiled in as Qt resources under
// ":/changelog/", Russian as its one localization (the interface speaks
// Russian whatever the system language), and the information dictionary the
// application was built with.

#include "core/changelog/Bundle.h"
#include "kit/changelog/BuildInfo.h"

namespace orvane {

class ResourceBundle : public Bundle {
public:
    explicit ResourceBundle(nlohmann::json info = buildInfo());

    std::vector<std::string> preferredLocalizations() const override;
    std::optional<std::string> resource(std::string_view name, std::string_view extension) const override;
    nlohmann::json info() const override { return info_; }

private:
    nlohmann::json info_;
};

} // namespace orvane
