#pragma once

// The view-model of the instruction sheet of one mode: the title, the preset
// chips and "Своё", the instruction text and the examples. It keeps no copy of
// the mode: every intent writes the whole mode back through its binding at
// once, and "Готово" only closes the sheet. QtCore only.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

#include "app/settings/modes/ExampleListModel.h"
#include "app/settings/modes/logic/ModeBinding.h"
#include "app/uistate/SettingsUIState.h"

namespace orvane::modes {

class PromptSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // {label, on} per preset, in preset order.
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(bool ownOn READ ownOn NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* examples READ examples CONSTANT)
    Q_PROPERTY(bool hasExamples READ hasExamples NOTIFY changed)

public:
    PromptSheetModel(SettingsStore& store, ui::SettingsUIState& ui, Uuid modeID, QObject* parent = nullptr);

    QString title() const;
    QVariantList presets() const;
    bool ownOn() const;
    QString instruction() const;
    QAbstractListModel* examples() { return &examples_; }
    bool hasExamples() const;

    Q_INVOKABLE void pickPreset(int index);
    Q_INVOKABLE void pickOwn();
    Q_INVOKABLE void setInstruction(const QString& text);
    Q_INVOKABLE void addExample();
    Q_INVOKABLE void setSaid(const QString& exampleID, const QString& text);
    Q_INVOKABLE void setWritten(const QString& exampleID, const QString& text);
    Q_INVOKABLE void removeExample(const QString& exampleID);
    Q_INVOKABLE void openExample(const QString& exampleID);
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void hoverEnter(const QString& exampleID);
    Q_INVOKABLE void hoverLeave(const QString& exampleID);
    Q_INVOKABLE void done();
    // The sheet went off screen: every row is closed the next time.
    Q_INVOKABLE void disappeared();

    void refresh();

signals:
    void changed();

private:
    enum class Field { said, written };
    void setField(const QString& exampleID, Field field, const QString& text);
    // Changes the mode's examples where the example with the id stands, and
    // writes the mode; false (and no write) when there is no such example.
    bool editExample(const QString& exampleID,
        const std::function<void(std::vector<ModeExample>&, std::vector<ModeExample>::iterator)>& change);

    ui::SettingsUIState& ui_;
    ModeBinding binding_;
    ExampleListModel examples_;
};

} // namespace orvane::modes
