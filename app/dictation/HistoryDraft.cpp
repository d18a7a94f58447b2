/*
 * Builds the history record of one processing run from its job, its start time and its result. For
 * a re-run, the stored record's date and earlier states are carried forward as versions.
 */
#include "app/dictation/HistoryDraft.h"

namespace orvane {

std::string HistoryDraft::audioFileName() const
{
    return job_.audioID.string() + ".wav";
}

HistoryRecord HistoryDraft::onStored(HistoryRecord next, const std::optional<HistoryRecord>& stored)
{
    // The stored state becomes a version only when a record is stored and the new state has a
    // revision time; otherwise next comes back unchanged.
    if (stored && next.revisedAt)
        next.keepVersions(*stored, *next.revisedAt);
    return next;
}

HistoryRecord HistoryDraft::record(const Result& result, Date now) const
{
    const std::optional<HistoryRecord>& existing = job_.existing;
    HistoryRecord r;
    r.id = job_.recordID;
    r.date = now;
    r.rawText = result.raw;
    r.finalText = result.final;
    r.engineID = result.engineID;
    r.modeName = job_.mode.name;
    r.modeID = job_.mode.id;
    // The focus context's app name wins. Without one, a re-run keeps the stored name and a new
    // dictation keeps the record's default; the bundle id follows the same rule.
    if (job_.context && job_.context->appName)
        r.appName = job_.context->appName;
    else if (existing)
        r.appName = existing->appName;
    if (job_.context && job_.context->bundleID)
        r.bundleID = job_.context->bundleID;
    else if (existing)
        r.bundleID = existing->bundleID;
    r.audioDuration = job_.clip.duration();
    // Time from the draft's creation to the save: started at 10.0 s and saved at 12.5 s gives 2.5
    // s.
    r.processingTime = now - started_;
    if (result.keepAudio)
        r.audioFile = audioFileName();
    r.inserted = result.inserted;
    r.warning = result.warning;
    // A re-run replaces the date set above with the original date, and pushes the stored state as
    // a version dated now.
    if (existing) {
        r.date = existing->date;
        r.keepVersions(*existing, now);
    }
    return r;
}

} // namespace orvane
