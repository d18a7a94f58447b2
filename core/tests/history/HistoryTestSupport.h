#pragma once

// Builders and file helpers shared by the history store's tests.

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/engine/WAVEncoder.h"
#include "core/history/HistoryRecord.h"
#include "core/history/Processors.h"
#include "core/history/SQLiteDatabase.h"

namespace orvane::test {

// 2025-02-25 plus whole seconds: dates survive the JSON round trip unchanged.
inline constexpr Date baseDate = 762000000;

inline HistoryRecord makeRecord(Date date, std::string finalText, std::string rawText = {})
{
    Uuid id = Uuid::random();
    return HistoryRecord{
        .id = id,
        .date = date,
        .rawText = rawText.empty() ? finalText : std::move(rawText),
        .finalText = std::move(finalText),
        .engineID = "local.parakeet.v3",
        .modeName = "Обычный",
        .audioDuration = 3,
        .processingTime = 0.5,
        .inserted = true,
    };
}

// A machine in the state it is given, counting how often it is asked.
class FakeProcessors final : public Processors {
public:
    explicit FakeProcessors(ProcessorState state)
        : state_(state)
    {
    }
    ProcessorState now() const override
    {
        ++asked;
        return state_;
    }
    mutable int asked = 0;

private:
    ProcessorState state_;
};

// Every processor idle but the asking thread's.
inline constexpr ProcessorState idleMachine{.usable = 64, .runnable = 1};

// The records' final texts, in their order.
inline std::vector<std::string> finalTexts(const std::vector<HistoryRecord>& records)
{
    std::vector<std::string> texts;
    for (const auto& r : records)
        texts.push_back(r.finalText);
    return texts;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A valid 16-bit WAV file of `samples` samples at 16 kHz (44 + 2 × samples bytes).
inline std::vector<std::uint8_t> wavBytes(std::size_t samples)
{
    AudioClip clip;
    clip.samples.assign(samples, 0.25f);
    return WAVEncoder::encode(clip);
}

inline void setModified(const std::filesystem::path& path, Date date)
{
    double unix = Dates::toUnix(date);
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(unix));
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((unix - std::floor(unix)) * 1e9);
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline std::vector<std::string> tableIDs(const std::filesystem::path& folder)
{
    SQLiteDatabase db(folder / "history.sqlite");
    std::vector<std::string> ids;
    for (const auto& row : db.query("SELECT id FROM records ORDER BY id"))
        ids.push_back(std::get<std::string>(row[0]));
    return ids;
}

} // namespace orvane::test
