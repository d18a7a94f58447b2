/*
 * Builds the model picker of a cloud speech engine and hands it to QML through ModelPickerModel.
 * The free ModelPicker functions hold the rules: title stars a recommended id, and options turns
 * the cache's id list into value and title pairs. The view-model keeps no copy of the choice: each
 * read calls the selection callback and choose writes through select. It emits changed whenever
 * the shared ModelListCache notifies, and the owner calls selectionChanged when the stored choice
 * moves.
 */
#include "app/settings/models/ModelPickerModel.h"

#include <algorithm>

#include <QVariantMap>

#include "engines/services/ModelListCache.h"

namespace orvane {

namespace ModelPicker {

std::string title(const std::vector<std::string>& recommended, const std::string& model)
{
    // Exact string match, so "a" with recommended {"a"} becomes "a ★", while an id differing only
    // in case stays plain.
    const bool starred = std::find(recommended.begin(), recommended.end(), model) != recommended.end();
    return starred ? model + " ★" : model;
}

std::vector<Option> options(const ModelListCache& lists, const std::string& id,
    const std::vector<std::string>& recommended, const std::string& current)
{
    std::vector<Option> result;
    // The cache decides order and de-duplication; this loop only attaches each id's title.
    for (const auto& model : lists.options(id, recommended, current)) {
        result.push_back({model, title(recommended, model)});
    }
    return result;
}

} // namespace ModelPicker

namespace settings {

ModelPickerModel::Source ModelPickerModel::Source::of(const EngineInfo& engine)
{
    return {engine.id, engine.recommendedModels, engine.modelList, engine.access};
}

ModelPickerModel::ModelPickerModel(ModelListCache& lists, Source source, std::function<std::string()> selection,
    std::function<void(const std::string&)> select, QObject* parent)
    : QObject(parent)
    , lists_(lists)
    , source_(std::move(source))
    , selection_(std::move(selection))
    , select_(std::move(select))
{
    // The lambda captures this, so the destructor must remove the observer before the object dies.
    observer_ = lists_.addObserver([this] { emit changed(); });
}

ModelPickerModel::~ModelPickerModel()
{
    lists_.removeObserver(observer_);
}

QVariantList ModelPickerModel::options() const
{
    QVariantList list;
    // The current choice is read fresh here, so a choice that is in no list still shows up as an
    // option.
    for (const auto& option :
        ModelPicker::options(lists_, source_.providerID, source_.recommended, selection_())) {
        list.append(QVariantMap{
            {"value", QString::fromStdString(option.value)}, {"title", QString::fromStdString(option.title)}});
    }
    return list;
}

QString ModelPickerModel::current() const
{
    return QString::fromStdString(selection_());
}

QString ModelPickerModel::title() const
{
    return QString::fromStdString(ModelPicker::title(source_.recommended, selection_()));
}

bool ModelPickerModel::loading() const
{
    return lists_.loading().contains(source_.providerID);
}

QString ModelPickerModel::error() const
{
    const auto found = lists_.errors().find(source_.providerID);
    // An absent entry gives an empty QString, which the view can treat as no error.
    return found == lists_.errors().end() ? QString() : QString::fromStdString(found->second);
}

void ModelPickerModel::choose(const QString& model)
{
    select_(model.toStdString());
}

void ModelPickerModel::refresh()
{
    // Without a list spec there is nothing to fetch, so refresh does nothing; canRefresh reports
    // the same test to the view.
    if (source_.spec) {
        lists_.refresh(source_.providerID, *source_.spec, source_.access);
    }
}

} // namespace settings
} // namespace orvane
