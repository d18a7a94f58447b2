/*
 * Each Scene pairs a name with a function that writes one state into a model the caller has made,
 * so a caller can build a fresh OverlayModel and view per scene. The recording scenes share
 * recordingBase, which runs first because resetForRecording clears texts, meter and timer. The
 * other scenes set their texts and flags before the phase. sceneMode gives the mode ids that the
 * menu scene and the view tests compare.
 */
#pragma once

// The overlay in each of its phases, filled with Russian texts as a
// dictation would fill it: what the view tests check and picture.

#include "app/overlay/logic/OverlayModel.h"

#include <functional>
#include <vector>

namespace orvane::overlay::testing {

struct Scene {
    // The view tests put this name into the saved picture's file name.
    const char* name;
    std::function<void(OverlayModel&)> fill;
};

// Only the last byte varies, so ids for different n from 0 to 255 differ, and the same n always
// gives an equal id.
inline Uuid sceneMode(int n)
{
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

inline void recordingBase(OverlayModel& m)
{
    m.resetForRecording();
    m.setModeName("Чистый текст");
    // Twelve values fill every slot of the meter, so no flat zeros remain.
    const float levels[] = {0.05f, 0.2f, 0.45f, 0.8f, 0.6f, 0.3f, 0.9f, 1.0f, 0.55f, 0.25f, 0.1f, 0.4f};
    for (float level : levels)
        m.pushLevel(level);
    m.setStartedAt(m.startedAt() - 73.4); // the tick keeps showing 1:13
    m.setElapsed(73.4);
}

inline std::vector<Scene> overlayScenes()
{
    return {
        {"recording", [](OverlayModel& m) { recordingBase(m); }},
        {"recording-live",
            [](OverlayModel& m) {
                recordingBase(m);
                m.setTextAbove(false);
                m.setLiveFinal("Сегодня мы обсудим планы на следующую неделю");
                m.setLiveVolatile("и распределим задачи между командами");
            }},
        {"recording-above",
            [](OverlayModel& m) {
                recordingBase(m);
                m.setTextAbove(true);
                m.setLiveFinal("Привет, это проверка живого просмотра");
                m.setMessage("Говорите — текст появится здесь");
            }},
        {"recording-warnings",
            [](OverlayModel& m) {
                recordingBase(m);
                m.setTextAbove(false);
                m.setFocusWarning(std::string("Ты переключился в другое окно"));
                m.setSilenceWarning(true);
            }},
        {"recording-paused-menu",
            [](OverlayModel& m) {
                recordingBase(m);
                // Two choices make the view show a mode menu instead of a chip; the current id
                // picks the second.
                m.setModeChoices({{sceneMode(1), "Чистый текст"}, {sceneMode(2), "Деловое письмо"}});
                m.setCurrentModeID(sceneMode(2));
                // pause comes after the levels and flattens the meter, as the model tests check.
                m.pause();
            }},
        {"transcribing",
            [](OverlayModel& m) {
                m.setEngineName("Whisper Large v3");
                m.setIsCloud(false);
                m.setPhase(OverlayModel::Phase::transcribing);
            }},
        {"processing",
            [](OverlayModel& m) {
                m.setModeName("Деловое письмо");
                m.setPhase(OverlayModel::Phase::processing);
            }},
        {"done",
            [](OverlayModel& m) {
                m.setMessage("");
                m.setPhase(OverlayModel::Phase::done);
            }},
        {"notice-pending",
            [](OverlayModel& m) {
                m.setMessage("Курсор не в текстовом поле");
                m.setPendingText(std::string("Добрый день! Отправляю отчёт за неделю, посмотрите, пожалуйста."));
                // A pending text with canInsert gives the card its insert and copy buttons.
                m.setCanInsert(true);
                m.setPhase(OverlayModel::Phase::notice);
            }},
        {"notice-learn",
            [](OverlayModel& m) {
                m.setMessage("Запомнить «привет» вместо «превет»?");
                // A word pair to learn gives the card its learn and no buttons.
                m.setLearnWords({{"превет", "привет", true}});
                m.setPhase(OverlayModel::Phase::notice);
            }},
        {"error",
            [](OverlayModel& m) {
                m.setMessage("Не удалось распознать: сервер не ответил за 15 секунд");
                // canRetry adds the retry button.
                m.setCanRetry(true);
                m.setPhase(OverlayModel::Phase::error);
            }},
    };
}

} // namespace orvane::overlay::testing
