#pragma once

// The view-model of one mode card on the modes page: the header (name,
// summary, hotkey), the three stages (source with clean-up, language model,
// result), the footer's actions and the further options. It keeps nothing of
// the mode: every property is read from the settings store and the window
// state when asked, and every intent writes the mode back through its binding
// at once. `changed` tells the view to read everything again. QtCore only.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <map>
#include <string>

#include "app/settings/modes/ModesServices.h"
#include "app/settings/modes/PromptSheetModel.h"
#include "app/settings/modes/logic/ModeBinding.h"
#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::modes {

class ModeCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString modeId READ modeId CONSTANT)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    Q_PROPERTY(QString hotkeyId READ hotkeyId NOTIFY changed)
    Q_PROPERTY(QString hotkeyHint READ hotkeyHint NOTIFY changed)
    // Stage 1.
    Q_PROPERTY(bool selectionInput READ selectionInput NOTIFY changed)
    Q_PROPERTY(QVariantList engineOptions READ engineOptions NOTIFY changed)
    Q_PROPERTY(int engineIndex READ engineIndex NOTIFY changed)
    Q_PROPERTY(bool showModelPicker READ showModelPicker NOTIFY changed)
    Q_PROPERTY(QString cloudEngineId READ cloudEngineId NOTIFY changed)
    Q_PROPERTY(QString cloudModel READ cloudModel NOTIFY changed)
    Q_PROPERTY(QObject* modelPicker READ modelPicker NOTIFY changed)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed)
    Q_PROPERTY(QVariantList languageItems READ languageItems NOTIFY changed)
    Q_PROPERTY(bool languageSeveral READ languageSeveral NOTIFY changed)
    Q_PROPERTY(QString notReadyHint READ notReadyHint NOTIFY changed)
    Q_PROPERTY(QString languageNote READ languageNote NOTIFY changed)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
    // Stage 2.
    Q_PROPERTY(bool aiOn READ aiOn NOTIFY changed)
    Q_PROPERTY(QString aiMenuId READ aiMenuId CONSTANT)
    // The view-models of the language-model menu, the key field and the
    // hotkey field; null where the host gives none.
    Q_PROPERTY(QObject* aiMenu READ aiMenu CONSTANT)
    Q_PROPERTY(QObject* keyField READ keyField NOTIFY changed)
    Q_PROPERTY(QObject* hotkeyField READ hotkeyField NOTIFY changed)
    Q_PROPERTY(QString aiProviderId READ aiProviderId NOTIFY changed)
    Q_PROPERTY(QString aiModel READ aiModel NOTIFY changed)
    Q_PROPERTY(QString instructionButtonText READ instructionButtonText NOTIFY changed)
    Q_PROPERTY(QString aiHint READ aiHint NOTIFY changed)
    Q_PROPERTY(QString keyProviderId READ keyProviderId NOTIFY changed)
    Q_PROPERTY(QString keyURL READ keyURL NOTIFY changed)
    Q_PROPERTY(bool promptSheetOpen READ promptSheetOpen NOTIFY changed)
    Q_PROPERTY(orvane::modes::PromptSheetModel* sheet READ sheet CONSTANT)
    // Stage 3.
    Q_PROPERTY(QVariantList outputOptions READ outputOptions NOTIFY changed)
    Q_PROPERTY(int outputIndex READ outputIndex NOTIFY changed)
    // Footer.
    Q_PROPERTY(bool moreOpen READ moreOpen NOTIFY changed)
    Q_PROPERTY(bool canRestoreBuiltin READ canRestoreBuiltin NOTIFY changed)
    Q_PROPERTY(QString makeDefaultTooltip READ makeDefaultTooltip NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)
    Q_PROPERTY(QString deleteDetails READ deleteDetails NOTIFY changed)
    // Further options.
    Q_PROPERTY(QVariantList inputOptions READ inputOptions CONSTANT)
    Q_PROPERTY(int inputIndex READ inputIndex NOTIFY changed)
    Q_PROPERTY(QVariantList playbackOptions READ playbackOptions NOTIFY changed)
    Q_PROPERTY(int playbackIndex READ playbackIndex NOTIFY changed)
    Q_PROPERTY(bool showVAD READ showVAD NOTIFY changed)
    Q_PROPERTY(QVariantList vadOptions READ vadOptions NOTIFY changed)
    Q_PROPERTY(int vadIndex READ vadIndex NOTIFY changed)

public:
    ModeCardModel(SettingsStore& store, ui::SettingsUIState& ui, const ModesServices& services, Uuid modeID,
        QObject* parent = nullptr);

    const Uuid& id() const { return binding_.modeID(); }
    QString modeId() const;
    bool open() const;
    QString name() const;
    QString summary() const;
    bool isDefault() const;
    QString hotkeyId() const;
    QString hotkeyIdOfMode() const;
    // The AI model menu of this card is named like the mode's own hotkey slot.
    QString aiMenuId() const { return hotkeyIdOfMode(); }
    QString hotkeyHint() const;

    bool selectionInput() const;
    QVariantList engineOptions() const;
    int engineIndex() const;
    bool showModelPicker() const;
    QString cloudEngineId() const;
    QString cloudModel() const;
    // The model picker of the effective engine when it is a cloud engine
    // (one per engine, kept while the card lives); null otherwise.
    QObject* modelPicker();
    QString languageLabel() const;
    QVariantList languageItems() const;
    bool languageSeveral() const;
    QString notReadyHint() const;
    QString languageNote() const;
    QVariantList badges() const;

    bool aiOn() const;
    QString aiProviderId() const;
    QString aiModel() const;
    QString instructionButtonText() const;
    QString aiHint() const;
    QString keyProviderId() const;
    QString keyURL() const;
    bool promptSheetOpen() const;
    QObject* aiMenu() const { return aiMenu_; }
    QObject* keyField();
    QObject* hotkeyField();
    PromptSheetModel* sheet() { return &sheet_; }

    QVariantList outputOptions() const;
    int outputIndex() const;

    bool moreOpen() const;
    bool canRestoreBuiltin() const;
    QString makeDefaultTooltip() const;
    bool confirmingDelete() const;
    QString deleteQuestion() const;
    QString deleteDetails() const;

    QVariantList inputOptions() const;
    int inputIndex() const;
    QVariantList playbackOptions() const;
    int playbackIndex() const;
    bool showVAD() const;
    QVariantList vadOptions() const;
    int vadIndex() const;

    Q_INVOKABLE void toggleOpen();
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void pickEngine(const QString& engineID);
    Q_INVOKABLE void pickCloudModel(const QString& model);
    Q_INVOKABLE void pickLanguage(const QString& code);
    Q_INVOKABLE void toggleBadge(int index);
    Q_INVOKABLE void setAIOn(bool on);
    Q_INVOKABLE void pickAIModel(const QString& providerID, const QString& model);
    Q_INVOKABLE void openPromptSheet();
    // The sheet went away without "Готово" (closed by the window or Escape).
    Q_INVOKABLE void promptSheetDismissed();
    Q_INVOKABLE void pickOutput(int index);
    Q_INVOKABLE void toggleMore();
    Q_INVOKABLE void restoreBuiltin();
    Q_INVOKABLE void makeDefault();
    // Deleting asks first: the question names what goes with the mode.
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void pickInput(int index);
    Q_INVOKABLE void pickPlayback(int index);
    Q_INVOKABLE void pickVAD(int index);
    // The hotkey field's report: the main hotkey on the default card (none is
    // ignored there), the mode's own elsewhere (none removes it).
    void setHotkey(const std::optional<HotkeySpec>& spec);

    // Reads the document and the window state again.
    void refresh();

signals:
    void changed();

private:
    Mode mode() const;
    AppSettings effective() const;
    std::string effectiveEngine() const;
    LanguageSupport effectiveSupport() const;
    std::string providerID() const;

    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    const ModesServices& services_;
    ModeBinding binding_;
    PromptSheetModel sheet_;
    QObject* aiMenu_ = nullptr;
    std::map<std::string, QObject*> keyFields_;
    std::map<std::string, QObject*> modelPickers_;
    // The default card's field edits the main hotkey, the others the mode's own.
    std::map<bool, QObject*> hotkeyFields_;
};

} // namespace orvane::modes
