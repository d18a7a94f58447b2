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
// Records whose audio goes, written in one transaction.
constexpr std::size_t recordsPerTransaction = 5000;

} // namespace

int HistoryStore::recoverOrphans(Date now)
{
    Change change(*this);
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
    Change change(*this);
    load();
    const Date textLimit = now - std::max(1, textDays) * secondsPerDay;
    const Date audioLimit = now - audioDays * secondsPerDay;

    // Audio of old records. A record whose text did not reach a field keeps
    // its audio for three days whatever the setting; recovered records keep theirs.
    std::vector<Uuid> losingAudio;
    // The audio of records that the record pass removes goes with them:
    // their rows are not written again just before they are deleted.
    std::vector<std::string> audioOfOld;
    for (const auto& entry : records_.newestFirst()) {
        const RecordSummary& summary = entry.record;
        if (!summary.audioFile || summary.recovered)
            continue;
        if (audioDays != 0 && !(summary.date < audioLimit))
            continue;
        if (!summary.inserted && summary.date > now - threeDays)
            continue;
        if (summary.date < textLimit)
            audioOfOld.push_back(*summary.audioFile);
        else
            losingAudio.push_back(summary.id);
    }
    // Written a batch to a transaction: a few commits for a whole history
    // rather than one per record, and a bounded number of records in memory.
    for (std::size_t first = 0; first < losingAudio.size(); first += recordsPerTransaction) {
        const std::size_t end = std::min(losingAudio.size(), first + recordsPerTransaction);
        std::vector<HistoryRecord> batch;
        std::vector<std::string> files;
        batch.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) {
            std::optional<HistoryRecord> record = read(*find(losingAudio[i]));
            if (!record || !record->audioFile)
                continue;
            files.push_back(*record->audioFile);
            record->audioFile.reset();
            batch.push_back(std::move(*record));
        }
        persistAll(batch);
        for (const auto& name : files)
            removeAudioIfUnnamed(name);
    }

    // Old records, then the recordings the audio pass found for them; other
    // files of theirs go in the file pass below once they are three days old.
    std::vector<Uuid> old;
    for (const auto& entry : records_.newestFirst())
        if (entry.record.date < textLimit)
            old.push_back(entry.record.id);
    remove(old);
    for (const auto& name : audioOfOld)
        removeAudioIfUnnamed(name);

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
