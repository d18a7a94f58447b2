// Crash recovery and retention of the history store.

#include <algorithm>

#include "core/engine/WAVEncoder.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionFiles.h"

namespace orvane {

namespace {

constexpr double secondsPerDay = 86400;
// Grace period of unsaved audio and age limit of recoverable recordings.
constexpr double threeDays = 259200;
// Files of this size or smaller hold no recording worth recovering.
constexpr std::uint64_t smallestRecording = 8000;

} // namespace

int HistoryStore::recoverOrphans(Date now)
{
    std::lock_guard lock(mutex_);
    load();
    // Without a loaded table this run cannot know which recordings the stored
    // records name: it would make second records of them.
    if (!db_)
        return 0;
    auto names = SessionFiles::list(audioDirectory_);
    if (!names)
        return 0;
    int recovered = 0;
    for (const auto& name : *names) {
        if (!name.ends_with(".wav") || isNamed(name) || !SessionFiles::isSafeName(name))
            continue;
        const auto path = audioDirectory_ / name;
        auto entry = SessionFiles::inspect(path);
        if (!entry || !entry->isRegularFile || entry->size <= smallestRecording || !(now - entry->modified < threeDays))
            continue;
        auto bytes = SessionFiles::read(path);
        if (!bytes)
            continue;
        auto clip = WAVEncoder::decode(*bytes);
        if (!clip)
            continue;
        persist(HistoryRecord{
            .id = Uuid::random(),
            .date = entry->modified,
            .audioDuration = clip->sampleRate > 0 ? static_cast<double>(clip->samples.size()) / clip->sampleRate : 0,
            .processingTime = 0,
            .audioFile = name,
            .inserted = false,
            .recovered = true,
        });
        ++recovered;
    }
    return recovered;
}

void HistoryStore::purge(int textDays, int audioDays, Date now)
{
    std::lock_guard lock(mutex_);
    load();
    const Date textLimit = now - std::max(1, textDays) * secondsPerDay;
    const Date audioLimit = now - audioDays * secondsPerDay;

    // Audio of old records. A record whose text did not reach a field keeps
    // its audio for three days whatever the setting; recovered records keep theirs.
    std::vector<Uuid> losingAudio;
    for (const auto& entry : records_.newestFirst()) {
        const RecordSummary& summary = entry.record;
        if (!summary.audioFile || summary.recovered)
            continue;
        if (audioDays != 0 && !(summary.date < audioLimit))
            continue;
        if (!summary.inserted && summary.date > now - threeDays)
            continue;
        losingAudio.push_back(summary.id);
    }
    for (const Uuid& id : losingAudio) {
        std::optional<HistoryRecord> record = read(*find(id));
        if (!record || !record->audioFile)
            continue;
        std::string name = *record->audioFile;
        record->audioFile.reset();
        persist(*record);
        removeAudioIfUnnamed(name);
    }

    // Old records; their audio goes in the file pass below.
    std::vector<Uuid> old;
    for (const auto& entry : records_.newestFirst())
        if (entry.record.date < textLimit)
            old.push_back(entry.record.id);
    remove(old);

    // Entries of any name or kind that no record names, once they are three
    // days old. A file whose date cannot be read is never taken for old. A
    // folder goes with its content once nothing inside it has changed for
    // three days (a recording still being written inside it keeps it); a
    // symbolic link goes itself, never what it points to. Without a loaded
    // table this run cannot know which files the stored records name: it
    // removes none.
    if (!db_)
        return;
    auto names = SessionFiles::list(audioDirectory_);
    if (!names)
        return;
    for (const auto& name : *names) {
        if (isNamed(name))
            continue;
        const auto path = audioDirectory_ / name;
        auto entry = SessionFiles::inspect(path);
        if (!entry)
            continue;
        if (entry->isFolder) {
            auto newest = SessionFiles::newestModification(path);
            if (newest && *newest < now - threeDays)
                SessionFiles::removeTree(path);
        } else if (entry->modified < now - threeDays) {
            SessionFiles::remove(path);
        }
    }
}

} // namespace orvane
