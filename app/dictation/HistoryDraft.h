#pragma once

// The history record of one run of the processing road: what it is about
// (the job) and when processing began, completed at the save with the texts
// and the result. A re-run keeps the stored record's id and date and pushes
// its former state as a version.

#include <optional>
#include <string>

#include "app/dictation/Job.h"
#include "core/common/Dates.h"
#include "core/history/HistoryRecord.h"

namespace orvane {

class HistoryDraft {
public:
    struct Result {
        std::string raw;
        std::string final;
        std::string engineID;
        bool inserted = false;
        std::optional<std::string> warning;
        // False: the audio file is deleted and the record names none.
        bool keepAudio = true;

        friend bool operator==(const Result&, const Result&) = default;
    };

    HistoryDraft(Job job, Date started)
        : job_(std::move(job))
        , started_(started)
    {
    }

    const Job& job() const { return job_; }
    Date started() const { return started_; }

    // The record of a save at `now`.
    HistoryRecord record(const Result& result, Date now) const;
    // A re-run's new state carried onto the record as the store holds it
    // when the write comes up: a change stored meanwhile (an edited text)
    // becomes the version the new state replaces, instead of being lost.
    static HistoryRecord onStored(HistoryRecord next, const std::optional<HistoryRecord>& stored);
    // The audio file's name: the audio id's text followed by ".wav".
    std::string audioFileName() const;

private:
    Job job_;
    Date started_;
};

} // namespace orvane
