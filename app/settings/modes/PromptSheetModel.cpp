/*
 * Edits one mode's instruction and examples through a ModeBinding, which rereads the mode from the
 * store on each use, so every getter reflects the stored document. Each edit writes the whole mode
 * in one change, and unchanged text or unknown ids write nothing. Which example row is open or
 * hovered lives in the shared settings window state rather than here. refresh hands both of those,
 * along with the stored examples, to the example list.
 */
#include "app/settings/modes/PromptSheetModel.h"

#include <QVariantMap>

#include <algorithm>

namespace orvane::modes {

namespace {

// Text that is not a UUID gives no value, and the id-taking intents below then do nothing.
std::optional<Uuid> parsed(const QString& text)
{
    return Uuid::parse(text.toStdString());
}

} // namespace

PromptSheetModel::PromptSheetModel(SettingsStore& store, ui::SettingsUIState& ui, Uuid modeID, QObject* parent)
    : QObject(parent)
    , ui_(ui)
    , binding_(store, modeID)
{
    refresh();
}

void PromptSheetModel::refresh()
{
    // A mode without an examples list shows as an empty list.
    examples_.sync(binding_.read().examples.value_or(std::vector<ModeExample>{}), ui_.openExampleID(),
        ui_.hoveredExampleID());
    emit changed();
}

QString PromptSheetModel::title() const
{
    return QString::fromStdString("Инструкция режима «" + binding_.read().name + "»");
}

QVariantList PromptSheetModel::presets() const
{
    // With no matching preset every chip is off, which is exactly when ownOn is true.
    const Mode* match = binding_.read().instructionPreset();
    QVariantList list;
    for (const Mode& preset : Mode::instructionPresets())
        list.push_back(QVariantMap{
            {"label", QString::fromStdString(preset.name)}, {"on", match && match->id == preset.id}});
    return list;
}

bool PromptSheetModel::ownOn() const
{
    return binding_.read().instructionPreset() == nullptr;
}

QString PromptSheetModel::instruction() const
{
    return QString::fromStdString(binding_.read().instruction);
}

bool PromptSheetModel::hasExamples() const
{
    const Mode mode = binding_.read();
    return mode.examples && !mode.examples->empty();
}

void PromptSheetModel::pickPreset(int index)
{
    const auto& presets = Mode::instructionPresets();
    // Indices outside the preset list are ignored.
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return;
    const std::string text = presets[static_cast<std::size_t>(index)].instruction;
    binding_.edit([&](Mode& m) { m.setInstruction(text); });
}

void PromptSheetModel::pickOwn()
{
    // When the instruction is already its own, it is kept and nothing is written. When a preset is
    // on, picking own clears the text.
    if (ownOn())
        return;
    binding_.edit([](Mode& m) { m.setInstruction({}); });
}

void PromptSheetModel::setInstruction(const QString& text)
{
    const std::string next = text.toStdString();
    // Unchanged text skips the write, so retyping the same value raises no store change.
    if (next == binding_.read().instruction)
        return;
    binding_.edit([&](Mode& m) { m.setInstruction(next); });
}

void PromptSheetModel::addExample()
{
    const ModeExample example{Uuid::random(), {}, {}};
    binding_.edit([&](Mode& m) {
        auto list = m.examples.value_or(std::vector<ModeExample>{});
        // New examples go first, and a mode with no list gets a one-element list.
        list.insert(list.begin(), example);
        m.examples = std::move(list);
    });
    // The example is opened after the write, so the open id names a stored example.
    ui_.openExampleID.set(example.id);
}

bool PromptSheetModel::editExample(const QString& exampleID, const std::function<void(std::vector<ModeExample>&,
                                                                  std::vector<ModeExample>::iterator)>& change)
{
    const auto id = parsed(exampleID);
    const Mode mode = binding_.read();
    if (!id || !mode.examples)
        return false;
    // The change works on a copy, and the whole edited list is then written in one mode write.
    auto list = *mode.examples;
    auto found = std::find_if(list.begin(), list.end(), [&](const ModeExample& e) { return e.id == *id; });
    if (found == list.end())
        return false;
    change(list, found);
    binding_.edit([&](Mode& m) { m.examples = list; });
    return true;
}

void PromptSheetModel::setField(const QString& exampleID, Field field, const QString& text)
{
    editExample(exampleID, [&](std::vector<ModeExample>&, std::vector<ModeExample>::iterator example) {
        (field == Field::said ? example->said : example->written) = text.toStdString();
    });
}

void PromptSheetModel::setSaid(const QString& exampleID, const QString& text)
{
    setField(exampleID, Field::said, text);
}

void PromptSheetModel::setWritten(const QString& exampleID, const QString& text)
{
    setField(exampleID, Field::written, text);
}

void PromptSheetModel::removeExample(const QString& exampleID)
{
    const bool removed = editExample(exampleID,
        [](std::vector<ModeExample>& list, std::vector<ModeExample>::iterator example) { list.erase(example); });
    // The open row closes only when the removed example was the open one.
    if (removed && ui_.openExampleID() == parsed(exampleID))
        ui_.openExampleID.set(std::nullopt);
}

void PromptSheetModel::openExample(const QString& exampleID)
{
    if (const auto id = parsed(exampleID))
        ui_.openExampleID.set(*id);
}

void PromptSheetModel::collapse()
{
    ui_.openExampleID.set(std::nullopt);
}

void PromptSheetModel::hoverEnter(const QString& exampleID)
{
    if (const auto id = parsed(exampleID))
        ui_.hoveredExampleID.set(*id);
}

void PromptSheetModel::hoverLeave(const QString& exampleID)
{
    const auto id = parsed(exampleID);
    // The hover is cleared only if it is still on this row, so a leave arriving after the next
    // row's enter does not wipe the new hover.
    if (id && ui_.hoveredExampleID() == *id)
        ui_.hoveredExampleID.set(std::nullopt);
}

void PromptSheetModel::done()
{
    // Closing only clears the sheet's mode id in the window state; every edit was already written
    // as it happened.
    ui_.promptSheetModeID.set(std::nullopt);
}

void PromptSheetModel::disappeared()
{
    ui_.openExampleID.set(std::nullopt);
}

} // namespace orvane::modes
