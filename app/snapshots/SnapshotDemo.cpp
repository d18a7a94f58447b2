/*
 * Supplies fixed demo content: settings with a filled dictionary, two microphones and email
 * examples, a four-record history, and a named list of overlay states. Each PillState pairs a name
 * with a function that puts an OverlayModel into one look; several start from recording(), which
 * sets the phase, levels, elapsed time and mode name. Some states clear fields that an earlier
 * state in the list sets (pausedAt, pending text, learn words). This keeps one state's values from
 * carrying into the next when a single model is taken through the list in order.
 */
#include "app/snapshots/SnapshotDemo.h"

#include "core/common/Dates.h"
#include "core/engine/EngineID.h"
#include "core/text/LearnedWord.h"

namespace orvane::SnapshotDemo {

namespace {

using overlay::OverlayModel;

const std::vector<float>& demoLevels()
{
    // Built once on the first call; twelve fixed levels between 0.25 and 0.95.
    static const std::vector<float> levels{0.25f, 0.5f, 0.78f, 0.45f, 0.9f, 0.6f, 0.3f, 0.72f, 0.95f, 0.5f, 0.25f, 0.66f};
    return levels;
}

// A recording twelve seconds in, in the clean mode.
void recording(OverlayModel& model)
{
    model.setPhase(OverlayModel::Phase::recording);
    model.setLevels(demoLevels());
    model.setElapsed(12);
    model.setModeName("Чистый текст");
}

const Mode& modeOr(const Uuid& id)
{
    // Searches the built-in modes by id and falls back to the clean mode when none matches.
    for (const Mode& mode : Mode::builtins())
        if (mode.id == id)
            return mode;
    return Mode::clean();
}

HistoryRecord record(double date, std::string raw, std::string final, const Mode& mode, std::string app,
    double seconds, bool inserted)
{
    HistoryRecord r;
    // Each record gets a fresh random id, so the ids differ from one call to the next. The engine
    // is always parakeetV3, and the processing time is 1.
    r.id = Uuid::random();
    r.date = date;
    r.rawText = std::move(raw);
    r.finalText = std::move(final);
    r.engineID = std::string(EngineID::parakeetV3);
    r.modeName = mode.name;
    r.modeID = mode.id;
    r.appName = std::move(app);
    r.audioDuration = seconds;
    r.processingTime = 1;
    r.inserted = inserted;
    return r;
}

} // namespace

AppSettings settings()
{
    AppSettings s;
    // With onboarding marked completed, AppModel's decideFirstScreen skips onboarding as long as
    // both permissions are granted.
    s.general.onboardingCompleted = true;

    UserDictionary& dictionary = s.text.dictionary;
    dictionary.addTerm("Orvane");
    dictionary.addTerm("SwiftUI");
    dictionary.addPhrase("эс кью эль", "SQL");
    // The group ids are random; entries are tied to a group through that id.
    const DictionaryGroup spain{Uuid::random(), "Испания"};
    const DictionaryGroup services{Uuid::random(), "Сервисы"};
    dictionary.groups = {spain, services};
    // Each entry takes variant spellings, an optional replacement and an optional group: the
    // Valencia entry passes no replacement, and the Nomad entry passes no group.
    dictionary.add({"куэнта пропиа", "куэнты пропии"}, std::string("Cuenta Propia"), spain.id);
    dictionary.add({"Валенсия", "Валенсии", "Валенсией"}, std::nullopt, spain.id);
    dictionary.add({"номад", "номадом", "номада"}, std::string("Nomad"), std::nullopt);

    // Both microphones get the same timestamp; they differ only in id, name and the boolean flag.
    const Date now = Dates::now();
    s.audio.micPriority = {KnownMic{"demo-builtin", "Встроенный микрофон", false, now},
        KnownMic{"demo-airpods", "Беспроводные наушники", true, now}};

    // Only the mode with emailID in the default list gets examples; if no mode has that id, none
    // get any.
    for (Mode& mode : s.modes.list) {
        if (mode.id != Mode::emailID())
            continue;
        mode.examples = std::vector<ModeExample>{
            {Uuid::random(), "Добрый вечер. Не переживайте, всё в порядке.",
                "Добрый вечер!\nНе переживайте, все в порядке )"},
            {Uuid::random(),
                "Анна, добрый день. По сумме получилось так. Первое: 1170 евро. Второе: 471,90 евро с НДС. "
                "Реквизиты взял из брифа, посмотрите на всякий случай.",
                "Анна, добрый день!\nПо сумме получилось так:\n1. 1170 €\n2. 471,90 € (с НДС)\nРеквизиты взял из "
                "брифа, посмотрите на всякий случай"},
        };
    }
    return s;
}

std::vector<HistoryRecord> history(double now)
{
    // If no built-in mode has the email id, modeOr falls back to clean.
    const Mode& email = modeOr(Mode::emailID());
    const Mode& clean = Mode::clean();
    const std::string callRaw = "коллеги напоминаю созвон по запуску переносится на четверг в одиннадцать повестка "
                                "прежняя сроки и бюджет";
    // Dates count back from now in seconds: 3 minutes (180), 25 minutes (1500), 70 minutes (4200)
    // and 26 hours (93600).
    std::vector<HistoryRecord> records{
        record(now - 180, "Давай созвонимся после обеда и обсудим макет экрана истории.",
            "Давай созвонимся после обеда и обсудим макет экрана истории.", clean, "Telegram", 5, true),
        record(now - 1500, callRaw,
            "Коллеги, напоминаю: созвон по запуску переносится на четверг, 11:00. Повестка прежняя — сроки и бюджет.",
            email, "Mail", 14, true),
        record(now - 4200, "Купить молоко, хлеб и батарейки для мышки.", "Купить молоко, хлеб и батарейки для мышки.",
            clean, "Заметки", 4, false),
        record(now - 93600,
            "Отправь договор на подпись до пятницы, пожалуйста, и продублируй ссылку в чат проекта.",
            "Отправь договор на подпись до пятницы, пожалуйста, и продублируй ссылку в чат проекта.", clean, "Slack",
            7, true),
    };
    // The second record gets one earlier version. It has the same date and raw text, but a
    // different final text and the clean mode; records[1] depends on the order of the list above.
    HistoryVersion earlier;
    earlier.date = records[1].date;
    earlier.rawText = callRaw;
    earlier.finalText
        = "Коллеги, напоминаю, созвон по запуску переносится на четверг в 11. Повестка прежняя: сроки и бюджет.";
    earlier.modeName = clean.name;
    earlier.modeID = clean.id;
    earlier.engineID = std::string(EngineID::parakeetV3);
    records[1].versions = std::vector<HistoryVersion>{earlier};
    return records;
}

const std::vector<PillState>& pillStates()
{
    // Built once on the first call. The mode-choice ids are random, and the current choice is
    // always the first one.
    static const std::vector<PillState> states{
        {"recording",
            [](OverlayModel& m) {
                recording(m);
                const std::vector<OverlayModel::ModeChoice> choices{
                    {Uuid::random(), "Перевод на английский язык"}, {Uuid::random(), "Письмо"}};
                m.setModeChoices(choices);
                m.setCurrentModeID(choices.front().id);
            }},
        {"recording-paused",
            [](OverlayModel& m) {
                recording(m);
                m.pause();
            }},
        {"recording-text",
            [](OverlayModel& m) {
                // Clears the pause that recording-paused set before recording again.
                m.setPausedAt(std::nullopt);
                recording(m);
                m.setPreviewLines(2);
                m.setLiveFinal("Давай продумаем архитектуру в целом на будущее, изучи эти два примера");
                m.setLiveVolatile("и давай сразу подумаем");
            }},
        {"recording-focus",
            [](OverlayModel& m) {
                recording(m);
                m.setFocusWarning(std::string("Курсор ушёл из поля — текст не вставится"));
            }},
        {"transcribing",
            [](OverlayModel& m) {
                m.setPhase(OverlayModel::Phase::transcribing);
                m.setEngineName("Parakeet v3");
                m.setIsCloud(false);
            }},
        {"processing",
            [](OverlayModel& m) {
                m.setPhase(OverlayModel::Phase::processing);
                m.setModeName("Письмо");
            }},
        {"done",
            [](OverlayModel& m) {
                m.setPhase(OverlayModel::Phase::done);
                m.setMessage("Возвращён исходный текст");
            }},
        {"learn",
            [](OverlayModel& m) {
                m.setPhase(OverlayModel::Phase::notice);
                // This state clears any pending text and offers neither insert nor retry; pending
                // later turns these back on.
                m.setPendingText(std::nullopt);
                m.setCanInsert(false);
                m.setCanRetry(false);
                m.setLearnWords({LearnedWord{"супабейс", "Supabase", true}});
                m.setMessage("Запомнить в словаре: Supabase (вместо «супабейс»)?");
            }},
        {"error",
            [](OverlayModel& m) {
                m.setPhase(OverlayModel::Phase::error);
                m.setMessage("Не удалось распознать: модель не загрузилась");
                m.setCanRetry(true);
            }},
        {"pending",
            [](OverlayModel& m) {
                // Empties the learn words left by the learn state.
                m.setLearnWords({});
                m.setPhase(OverlayModel::Phase::notice);
                m.setMessage("Ты переключился в другое приложение — текст не вставлен");
                m.setPendingText(std::string("Отправь договор на подпись до пятницы"));
                m.setCanRetry(false);
                m.setCanInsert(true);
            }},
    };
    return states;
}

} // namespace orvane::SnapshotDemo
