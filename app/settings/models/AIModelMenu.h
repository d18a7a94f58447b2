#pragma once

// The rules of the language-model menu: what its face and items are called,
// and which models each provider's section offers. Plain C++, no toolkit.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ModelListCache;

namespace AIModelMenu {

struct Item {
    std::string model;
    std::string title;
    bool on = false; // the chosen model, marked

    friend bool operator==(const Item&, const Item&) = default;
};

// One provider of the catalog, in catalog order.
struct Section {
    std::string providerID;
    std::string name;
    // The recommended models and the chosen one.
    std::vector<Item> main;
    // The other models the provider listed: the "Другие модели" submenu.
    std::vector<Item> others;
    // Whether "Другая модель…" is offered (not for the system's on-device model).
    bool allowsCustom = false;

    friend bool operator==(const Section&, const Section&) = default;
};

inline constexpr std::string_view otherModelsTitle = "Другие модели";
inline constexpr std::string_view customItemTitle = "Другая модель…";
inline constexpr std::string_view customPlaceholder = "id модели, например claude-sonnet-5-5";
inline constexpr std::string_view customMessage = "Точное название модели у сервиса — если её нет в списке.";

// The name shown for a model of a provider: the face and every item.
std::string title(std::string_view providerID, std::string_view model);

// The sections of the menu whose chosen provider and model are given.
std::vector<Section> sections(std::string_view providerID, const std::string& model, const ModelListCache& lists);

// The alert's title for the provider a model id is typed for.
std::string customTitle(std::string_view providerID);

} // namespace AIModelMenu
} // namespace orvane
