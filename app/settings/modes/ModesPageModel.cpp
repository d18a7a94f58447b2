/*
 * Builds the modes page from the settings store. Each refresh rebuilds the card list from the
 * stored mode ids, lets every card and the rules card reread, then signals the view. It runs on
 * construction, on any store change, after a window-state field changes, and on each engine
 * readiness change when the host can report those. Adding or restoring writes an edited copy of
 * the whole document back.
 */
#include "app/settings/modes/ModesPageModel.h"

#include "core/queries/SettingsQueries.h"

namespace orvane::modes {

ModesPageModel::ModesPageModel(SettingsStore& store, ui::SettingsUIState& ui, ModesServices services, QObject* parent)
    : QObject(parent)
    , store_(store)
    , ui_(ui)
    , services_(std::move(services))
    , modes_([this](const Uuid& id, QObject* owner) { return new ModeCardModel(store_, ui_, services_, id, owner); },
          this)
    , rules_(store, ui, services_, this)
{
    // Every subscription captures this and is undone in the destructor, so none outlives the
    // object.
    storeObserver_ = store_.addObserver([this] { refresh(); });
    uiObserver_ = ui_.observers().add([this](ui::SettingsUIState::Field, ui::Change change) {
        // Only the after-change notice triggers a refresh; other Change values are ignored.
        if (change == ui::Change::didChange)
            refresh();
    });
    if (services_.watchEngines)
        stopWatchingEngines_ = services_.watchEngines([this] { refresh(); });
    refresh();
}

ModesPageModel::~ModesPageModel()
{
    // This is set only when the host supplied watchEngines.
    if (stopWatchingEngines_)
        stopWatchingEngines_();
    store_.removeObserver(storeObserver_);
    ui_.observers().remove(uiObserver_);
}

void ModesPageModel::refresh()
{
    std::vector<Uuid> ids;
    for (const Mode& mode : store_.settings().modes.list)
        ids.push_back(mode.id);
    // The cards are matched to the stored ids before any card rereads, so refreshCards works on
    // the current set.
    modes_.sync(ids);
    modes_.refreshCards();
    rules_.refresh();
    emit changed();
}

bool ModesPageModel::canRestore() const
{
    return !store_.settings().modes.deletedBuiltins.empty();
}

void ModesPageModel::addMode()
{
    Mode mode(Uuid::random(), "Новый режим", Mode::Kind::raw, "", false);
    mode.steps = Mode::orderedRecipe(
        {Mode::Step::fillers, Mode::Step::replacements, Mode::Step::termSpelling, Mode::Step::tidy});
    AppSettings settings = store_.settings();
    settings.modes.list.push_back(mode);
    store_.set(std::move(settings));
    // The selection is set after the store write, so it names a mode already in the list.
    ui_.selectedModeID.set(mode.id);
}

void ModesPageModel::restoreBuiltins()
{
    AppSettings settings = store_.settings();
    SettingsQueries::restoreBuiltinModes(settings);
    store_.set(std::move(settings));
}

} // namespace orvane::modes
