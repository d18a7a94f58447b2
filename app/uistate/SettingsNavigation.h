#pragma once

// Where the settings window is: the section shown, the sections to go back
// and forward to, and the sidebar's search text. Each of the four is observed
// on its own; assigning an equal value notifies nobody. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "app/uistate/Observed.h"

namespace orvane::ui {

template <typename Section>
class SettingsNavigation {
public:
    enum class Field { current, back, forward, query };

    explicit SettingsNavigation(Section start)
        : current_(observers_, Field::current, start)
    {
    }
    SettingsNavigation(const SettingsNavigation&) = delete;
    SettingsNavigation& operator=(const SettingsNavigation&) = delete;

    const Section& current() const { return current_(); }
    const std::string& query() const { return query_(); }
    void setQuery(std::string query) { query_.set(std::move(query)); }
    // The current section while the search text is empty; nothing while searching.
    std::optional<Section> selection() const
    {
        return query_().empty() ? std::optional<Section>(current_()) : std::nullopt;
    }
    // Nothing does nothing; a section goes there.
    void setSelection(const std::optional<Section>& section)
    {
        if (section)
            go(*section);
    }
    bool canGoBack() const { return !back_().empty(); }
    bool canGoForward() const { return !forward_().empty(); }

    // Clears the search text; a section other than the current one becomes a
    // new step of the history (the forward steps are dropped).
    void go(Section section)
    {
        query_.set("");
        if (section == current_())
            return;
        auto back = back_();
        back.push_back(current_());
        back_.set(std::move(back));
        forward_.set({});
        current_.set(section);
    }
    // Each walks one step when there is one; a step also ends the search.
    void goBack()
    {
        if (back_().empty())
            return;
        query_.set("");
        auto back = back_();
        auto forward = forward_();
        forward.push_back(current_());
        const Section to = back.back();
        back.pop_back();
        back_.set(std::move(back));
        forward_.set(std::move(forward));
        current_.set(to);
    }
    void goForward()
    {
        if (forward_().empty())
            return;
        query_.set("");
        auto back = back_();
        auto forward = forward_();
        back.push_back(current_());
        const Section to = forward.back();
        forward.pop_back();
        back_.set(std::move(back));
        forward_.set(std::move(forward));
        current_.set(to);
    }

    StateObservers<Field>& observers() { return observers_; }

private:
    StateObservers<Field> observers_;
    Observed<Field, Section> current_;
    Observed<Field, std::vector<Section>> back_{observers_, Field::back, {}};
    Observed<Field, std::vector<Section>> forward_{observers_, Field::forward, {}};
    Observed<Field, std::string> query_{observers_, Field::query, {}};
};

} // namespace orvane::ui
