// The mode card's footer (further options, restore, default, delete) and its
// further options (input, playback, voice detection).

#include <QVariantMap>

#include "app/settings/modes/MenuOptions.h"
#include "app/settings/modes/ModeCardModel.h"
#include "app/settings/modes/logic/ModeTexts.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"

namespace orvane::modes {

namespace {

// Looks up a builtin mode by id in Mode::builtins(); returns null when no builtin has that id.
const Mode* builtin(const Uuid& id)
{
    for (const Mode& m : Mode::builtins())
        if (m.id == id)
            return &m;
    return nullptr;
}

// The input picker's positions: 0 is voice and 1 is selection, an order that inputIndex and
// pickInput rely on.
constexpr std::array<Mode::Input, 2> inputs{Mode::Input::voice, Mode::Input::selection};

} // namespace

bool ModeCardModel::moreOpen() const
{
    return ui_.moreOpenModeID() == id();
}

void ModeCardModel::toggleMore()
{
    // The state holds one id, so at most one card's further options are open; tapping the open one
    // closes it.
    ui_.moreOpenModeID.set(moreOpen() ? std::nullopt : std::optional<Uuid>(id()));
}

bool ModeCardModel::canRestoreBuiltin() const
{
    const Mode m = mode();
    const Mode* original = m.isBuiltin ? builtin(m.id) : nullptr;
    // Restore is offered only for builtin modes whose name or instruction differs from the builtin
    // with the same id.
    return original && (original->name != m.name || original->instruction != m.instruction);
}

void ModeCardModel::restoreBuiltin()
{
    // Rechecking here guarantees that original below is not null.
    if (!canRestoreBuiltin())
        return;
    const Mode* original = builtin(id());
    binding_.edit([&](Mode& m) { m.name = original->name; });
    binding_.edit([&](Mode& m) { m.setInstruction(original->instruction); });
}

QString ModeCardModel::makeDefaultTooltip() const
{
    return qtText(modes::makeDefaultTooltip(mode()));
}

void ModeCardModel::makeDefault()
{
    AppSettings settings = store_.settings();
    SettingsQueries::makeDefaultMode(settings, id());
    store_.set(std::move(settings));
}

bool ModeCardModel::confirmingDelete() const
{
    // A pending confirmation counts only while the mode still exists and is not the default, so a
    // stale id in the window state shows nothing.
    return ui_.confirmDeleteModeID() == id() && binding_.exists() && !isDefault();
}

QString ModeCardModel::deleteQuestion() const
{
    return qtText(modes::deleteQuestion(mode()));
}

QString ModeCardModel::deleteDetails() const
{
    return qtText(modes::deleteDetails(store_.settings(), mode()));
}

void ModeCardModel::requestDelete()
{
    // The default mode and a mode that no longer exists cannot be put up for deletion.
    if (isDefault() || !binding_.exists())
        return;
    ui_.confirmDeleteModeID.set(id());
}

void ModeCardModel::cancelDelete()
{
    if (ui_.confirmDeleteModeID() == id())
        ui_.confirmDeleteModeID.set(std::nullopt);
}

void ModeCardModel::confirmDelete()
{
    if (!confirmingDelete())
        return;
    // Both the confirmation and the selection are cleared, whatever mode the selection held,
    // before the mode is deleted.
    ui_.confirmDeleteModeID.set(std::nullopt);
    ui_.selectedModeID.set(std::nullopt);
    AppSettings settings = store_.settings();
    SettingsQueries::deleteMode(settings, id());
    store_.set(std::move(settings));
}

QVariantList ModeCardModel::inputOptions() const
{
    QVariantList options;
    for (Mode::Input input : inputs)
        options.push_back(menuOption(static_cast<int>(options.size()), inputLabel(input)));
    return options;
}

int ModeCardModel::inputIndex() const
{
    // Any input kind other than selection shows as voice.
    return mode().inputKind() == Mode::Input::selection ? 1 : 0;
}

void ModeCardModel::pickInput(int index)
{
    if (index < 0 || index >= static_cast<int>(inputs.size()))
        return;
    const Mode::Input input = inputs[static_cast<std::size_t>(index)];
    // Choosing selection forces replace-selection output. Switching to voice turns a replacing
    // output back into insert, and any other output stays.
    binding_.edit([&](Mode& m) {
        const bool wasReplacing = m.outputKind() == Mode::Output::replaceSelection;
        m.input = input;
        if (input == Mode::Input::selection)
            m.output = Mode::Output::replaceSelection;
        else if (wasReplacing)
            m.output = Mode::Output::insert;
    });
}

QVariantList ModeCardModel::playbackOptions() const
{
    // Position 0 inherits the global playback setting and is labelled with its current value;
    // positions 1 to n follow the CaseNames table order.
    QVariantList options{menuOption(0, playbackInheritedLabel(store_.settings().audio.playback))};
    for (const auto& [action, name] : CaseNames<PlaybackAction>::table)
        options.push_back(menuOption(static_cast<int>(options.size()), CoreTexts::title(action)));
    return options;
}

int ModeCardModel::playbackIndex() const
{
    const auto playback = mode().playback;
    if (!playback)
        return 0;
    const auto& table = CaseNames<PlaybackAction>::table;
    // A stored action maps to its table position plus one; an action missing from the table shows
    // as inherited.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].first == *playback)
            return static_cast<int>(i) + 1;
    return 0;
}

void ModeCardModel::pickPlayback(int index)
{
    const auto& table = CaseNames<PlaybackAction>::table;
    // index may equal table.size() because position 0 is the inherited entry, which shifts every
    // action up by one.
    if (index < 0 || index > static_cast<int>(table.size()))
        return;
    const std::optional<PlaybackAction> playback
        = index == 0 ? std::nullopt : std::optional(table[static_cast<std::size_t>(index - 1)].first);
    binding_.edit([&](Mode& m) { m.playback = playback; });
}

bool ModeCardModel::showVAD() const
{
    const EngineInfo* row = services_.info(effectiveEngine());
    // The voice-detection option shows only when the effective engine has the
    // hallucinatesOnSilence capability; an engine with no info hides it.
    return row && row->has(EngineCapabilities::hallucinatesOnSilence);
}

QVariantList ModeCardModel::vadOptions() const
{
    // Position 0 inherits the global useVAD setting, 1 forces it on and 2 forces it off.
    return {menuOption(0, vadInheritedLabel(store_.settings().recognition.useVAD)), menuOption(1, vadLabel(true)),
        menuOption(2, vadLabel(false))};
}

int ModeCardModel::vadIndex() const
{
    const auto useVAD = mode().useVAD;
    // An unset override maps to 0; for example, a mode with useVAD set to false shows position 2.
    return !useVAD ? 0 : (*useVAD ? 1 : 2);
}

void ModeCardModel::pickVAD(int index)
{
    if (index < 0 || index > 2)
        return;
    // Index 0 clears the override, so the global setting applies again.
    const std::optional<bool> useVAD = index == 0 ? std::nullopt : std::optional(index == 1);
    binding_.edit([&](Mode& m) { m.useVAD = useVAD; });
}

} // namespace orvane::modes
