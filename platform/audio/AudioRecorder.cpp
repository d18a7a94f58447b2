/*
 * Records one take of microphone audio at a time. Capture callbacks convert each buffer to the
 * target format, append it to the take under its lock, update peak and trailing silence, then pass
 * the chunk to the level and sample handlers. Start, stop, pause, resume, cancel and device
 * changes run on queue_, so engine and timer changes never overlap. Backup writes run on a
 * separate serial flush queue: a self-rearming timer posts a flush every backupInterval, and stop
 * posts a last one with a copy of the take. The Take is shared by pointer with the engine callback
 * and timer closures.
 */
#include "platform/audio/AudioRecorder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/diagnostics/Log.h"
#include "core/engine/AudioDSP.h"
#include "platform/AudioDevices.h"
#include "platform/audio/BackupFile.h"
#include "platform/audio/BufferConverter.h"

namespace orvane {

namespace fs = std::filesystem;

struct AudioRecorder::Take {
    // Set once by the owner before the first take; read without locking.
    LevelHandler onLevel;
    SamplesHandler onSamples;
    DeviceChangeHandler onDeviceChange;

    // Guards every field below except flushedCount.
    mutable std::mutex lock;
    std::vector<float> samples;
    float peak = 0;
    // Samples since the last chunk at or above the silence level; any louder chunk and resume set
    // it back to 0.
    std::size_t trailingSilentSamples = 0;
    bool recording = false;
    // Where the backup is written; with none, no timer is armed and stop posts no last flush.
    std::optional<fs::path> backupURL;
    // Compared with the first buffer's host time; the difference times 1000 is logged as
    // milliseconds.
    double pressedAt = 0;
    bool firstAudioLogged = false;

    // Samples already in the backup file; touched only on the flush queue.
    std::size_t flushedCount = 0;
};

// Shared by the recorder and the timer closures; clearing `active` under the lock keeps a tick
// that already fired from posting a flush or rearming.
struct AudioRecorder::BackupTimer {
    std::mutex lock;
    bool active = true;
    // Id of the latest pending timer, replaced on each rearm, so a cancel reaches the current one.
    Scheduler::TimerId id = 0;
};

static_assert(AudioRecorder::sampleRate == BackupFile::sampleRate);

namespace {

// Frames per capture callback requested from the engine.
constexpr std::size_t tapFrames = 4096;
// Zero samples appended to the take on each pause, a gap between its parts.
constexpr std::size_t pauseSilence = 16000;

// Maps RMS onto 0..1 over 50 dB: −50 dB and below → 0, 0 dB → 1; e.g. rms 0.01 is −40 dB → (−40 +
// 50) / 50 = 0.2. Zero, negative or NaN gives 0.
float meterLevel(float rms)
{
    if (!(rms > 0))
        return 0;
    return std::clamp((20 * std::log10(rms) + 50) / 50, 0.0f, 1.0f);
}

void processBuffer(AudioRecorder::Take& take, BufferConverter& converter, const CaptureBuffer& buffer)
{
    // Only frames × channels samples of the buffer are valid; a conversion that returns nothing
    // drops the buffer.
    auto converted = converter.convert(buffer.samples.first(buffer.frames * converter.inputFormat().channels), true);
    if (!converted)
        return;
    const std::vector<float>& chunk = *converted;
    const float rms = AudioDSP::rms(chunk);
    float chunkPeak = 0;
    for (float s : chunk)
        chunkPeak = std::max(chunkPeak, std::fabs(s));

    std::optional<std::int64_t> latencyMs;
    {
        std::lock_guard lock(take.lock);
        // Latency is measured only for the first buffer of a take, and only when it carries a host
        // time.
        if (!take.firstAudioLogged) {
            take.firstAudioLogged = true;
            if (buffer.hostTime)
                latencyMs = static_cast<std::int64_t>((*buffer.hostTime - take.pressedAt) * 1000);
        }
        take.samples.insert(take.samples.end(), chunk.begin(), chunk.end());
        take.peak = std::max(take.peak, chunkPeak);
        if (rms < AudioDSP::silenceRMS)
            take.trailingSilentSamples += chunk.size();
        else
            take.trailingSilentSamples = 0;
    }
    // Logging and handlers run after the lock is released, so a handler may call sampleCount or
    // currentSamples without blocking on the same mutex.
    if (latencyMs)
        CoreLog::info("Звук пишется с " + std::to_string(*latencyMs) + " мс после нажатия");
    if (take.onLevel)
        take.onLevel(meterLevel(rms));
    if (take.onSamples)
        take.onSamples(chunk);
}

// Backup path and samples copied when the take stopped, so the last flush reads neither from the
// shared take.
struct FinalSnapshot {
    fs::path url;
    std::shared_ptr<const std::vector<float>> samples;
};

// Runs on the flush queue. `final` is the take as it stopped; without it the
// running take is read under its lock.
void flushBackup(AudioRecorder::Take& take, const FinalSnapshot* final)
{
    fs::path url;
    std::size_t total = 0;
    std::vector<float> fresh;
    // flushedCount is read and written only on the flush queue, so it is read here without the
    // lock.
    const std::size_t flushed = take.flushedCount;
    if (final) {
        url = final->url;
        total = final->samples->size();
        if (total > flushed)
            fresh.assign(final->samples->begin() + static_cast<std::ptrdiff_t>(flushed), final->samples->end());
    } else {
        std::lock_guard lock(take.lock);
        if (!take.recording || !take.backupURL)
            return;
        url = *take.backupURL;
        total = take.samples.size();
        if (total > flushed)
            fresh.assign(take.samples.begin() + static_cast<std::ptrdiff_t>(flushed), take.samples.end());
    }
    if (fresh.empty())
        return;

    try {
        // Appends only when earlier flushes exist and the file still holds that many samples.
        if (flushed > 0 && BackupFile::holdsFlushed(url, flushed)) {
            BackupFile::append(url, flushed, fresh, total);
        } else {
            // First flush, or the file vanished or was cut: the whole take again.
            std::vector<float> whole;
            if (final) {
                whole = *final->samples;
            } else {
                std::lock_guard lock(take.lock);
                // The lock was released while the file was checked; if the take stopped, changed
                // file, or was cleared and holds fewer samples than counted, this flush writes
                // nothing.
                if (!take.recording || take.backupURL != url || take.samples.size() < total)
                    return; // the take ended meanwhile; its last flush writes it
                whole.assign(take.samples.begin(), take.samples.begin() + static_cast<std::ptrdiff_t>(total));
            }
            BackupFile::writeWhole(url, whole);
        }
        // Advanced only after a successful write; after a failure the next flush tries the same
        // samples again.
        take.flushedCount = total;
    } catch (const std::exception& error) {
        CoreLog::warn("Резервная копия записи не сохранена: " + Log::describe(error));
    }
}

// Arms one timer for backupInterval; each firing posts a flush and arms the next, until `active`
// is cleared. The flush queue is held weakly, so once it is gone a tick posts nothing.
void scheduleTick(std::shared_ptr<AudioRecorder::BackupTimer> timer, Scheduler& timers,
    std::weak_ptr<SerialQueue> flushQueue, std::shared_ptr<AudioRecorder::Take> take)
{
    // The id is assigned under the lock, so a cancel in stopBackupFlush sees the current id.
    std::lock_guard lock(timer->lock);
    if (!timer->active)
        return;
    timer->id = timers.after(AudioRecorder::backupInterval, [timer, &timers, flushQueue, take] {
        {
            std::lock_guard lock(timer->lock);
            if (!timer->active)
                return;
        }
        if (auto queue = flushQueue.lock())
            queue->post([take] { flushBackup(*take, nullptr); });
        scheduleTick(timer, timers, flushQueue, take);
    });
}

} // namespace

AudioRecorder::AudioRecorder(AudioCapture& capture, AudioDevices& devices, Scheduler& timers)
    : capture_(capture)
    , devices_(devices)
    , timers_(timers)
    , take_(std::make_shared<Take>())
    , flushQueue_(std::make_shared<SerialQueue>("orvane.recorder.flush"))
{
}

AudioRecorder::~AudioRecorder()
{
    // Ends any take on the control queue, stopping engine and timer while members still exist.
    queue_.sync([this] { endTake(); });
}

void AudioRecorder::setOnLevel(LevelHandler handler)
{
    take_->onLevel = std::move(handler);
}

void AudioRecorder::setOnSamples(SamplesHandler handler)
{
    take_->onSamples = std::move(handler);
}

void AudioRecorder::setOnDeviceChange(DeviceChangeHandler handler)
{
    take_->onDeviceChange = std::move(handler);
}

std::size_t AudioRecorder::sampleCount() const
{
    std::lock_guard lock(take_->lock);
    return take_->samples.size();
}

std::vector<float> AudioRecorder::currentSamples() const
{
    std::lock_guard lock(take_->lock);
    return take_->samples;
}

AudioCapturing::PeakAndSilence AudioRecorder::peakAndSilence() const
{
    std::lock_guard lock(take_->lock);
    return {take_->peak, static_cast<double>(take_->trailingSilentSamples) / sampleRate};
}

void AudioRecorder::start(const std::optional<std::string>& deviceUID,
    const std::optional<std::filesystem::path>& backupFile, double pressedAt)
{
    queue_.sync([&] {
        // An earlier take's timer and engine stop first, so start also works during a take.
        stopBackupFlush();
        stopEngine();
        {
            std::lock_guard lock(take_->lock);
            take_->samples.clear(); // keeps its capacity for the next take
            take_->peak = 0;
            take_->trailingSilentSamples = 0;
            take_->backupURL = backupFile;
            take_->pressedAt = pressedAt;
            take_->firstAudioLogged = false;
        }
        // flushedCount belongs to the flush queue, so it is reset there, after flushes already
        // queued for the earlier take.
        flushQueue_->sync([this] { take_->flushedCount = 0; });
        deviceUID_ = deviceUID;
        restartsThisSession_ = 0;
        paused_ = false;
        // If startEngine throws, the lines below do not run: recording stays false and no timer is
        // armed.
        startEngine();
        {
            std::lock_guard lock(take_->lock);
            take_->recording = true;
        }
        startBackupFlush();
    });
}

AudioClip AudioRecorder::stop()
{
    AudioClip clip;
    clip.sampleRate = sampleRate;
    queue_.sync([&] {
        // The engine and timer stop before the samples are copied.
        endTake();
        // A shared copy, so the flush closure keeps its own snapshot of the take.
        auto samples = std::make_shared<std::vector<float>>();
        std::optional<fs::path> url;
        {
            std::lock_guard lock(take_->lock);
            *samples = take_->samples;
            url = take_->backupURL;
        }
        clip.samples = *samples;
        // A last write, so that the backup holds the whole take while it is
        // being transcribed, short takes included.
        if (url)
            flushQueue_->post(
                [take = take_, final = FinalSnapshot{*url, std::move(samples)}] { flushBackup(*take, &final); });
    });
    return clip;
}

void AudioRecorder::cancel()
{
    std::optional<fs::path> url;
    queue_.sync([&] {
        endTake();
        std::lock_guard lock(take_->lock);
        url = take_->backupURL;
    });
    // Waits for queued flushes, the last one from stop included, before the backup file is
    // removed.
    flushQueue_->sync([] {});
    if (url) {
        std::error_code ignored;
        fs::remove(*url, ignored);
    }
}

void AudioRecorder::pause()
{
    bool paused = false;
    queue_.sync([&] {
        {
            std::lock_guard lock(take_->lock);
            // A no-op outside a take or while already paused.
            if (!take_->recording || paused_)
                return;
        }
        paused_ = true;
        stopEngine();
        std::lock_guard lock(take_->lock);
        take_->samples.insert(take_->samples.end(), pauseSilence, 0.0f);
        paused = true;
    });
    // The handler runs after the queue call returns, outside the control queue and the take lock.
    if (paused && take_->onSamples)
        take_->onSamples(std::vector<float>(pauseSilence, 0.0f));
}

void AudioRecorder::resume()
{
    queue_.sync([&] {
        {
            std::lock_guard lock(take_->lock);
            if (!take_->recording || !paused_)
                return;
        }
        startEngine();
        // Cleared only after startEngine returns; if it throws, the take stays paused.
        paused_ = false;
        std::lock_guard lock(take_->lock);
        // Silence counted before the pause starts over.
        take_->trailingSilentSamples = 0;
    });
}

void AudioRecorder::waitUntilIdle()
{
    queue_.sync([] {});
    flushQueue_->sync([] {});
}

void AudioRecorder::startEngine()
{
    auto engine = capture_.makeEngine();
    if (deviceUID_) {
        if (auto device = devices_.device(*deviceUID_)) {
            auto defaultInput = devices_.defaultInput();
            // The device is set only when it differs from the default input, or when the default
            // can't be read or is 0; a failure is logged and capture goes on.
            if (!defaultInput || *defaultInput == 0 || *defaultInput != device->id) {
                if (int status = engine->setDevice(device->uid); status != 0)
                    CoreLog::warn("Не удалось выбрать микрофон " + device->name + ": " + std::to_string(status));
            }
        }
    }
    const AudioFormat format = engine->inputFormat();
    // A zero or NaN rate, or no channels, counts as no microphone.
    if (!(format.sampleRate > 0) || format.channels == 0)
        throw OrvaneError::engineUnavailable("Микрофон недоступен (формат " + format.description() + ").");
    std::shared_ptr<BufferConverter> converter = BufferConverter::make(format, targetFormat(), true);
    if (!converter)
        throw OrvaneError::engineUnavailable("Не удалось настроить преобразование звука.");
    // Buffers go to processBuffer directly, off the control queue; a device change is posted onto
    // queue_ and handled there.
    engine->start(
        tapFrames, [take = take_, converter](const CaptureBuffer& buffer) { processBuffer(*take, *converter, buffer); },
        [this] { queue_.post([this] { deviceChanged(); }); });
    engine_ = std::move(engine);
}

void AudioRecorder::stopEngine()
{
    if (!engine_)
        return;
    engine_->stop();
    engine_.reset();
}

void AudioRecorder::deviceChanged()
{
    {
        std::lock_guard lock(take_->lock);
        if (!take_->recording)
            return;
    }
    // Only a stopped engine during an unpaused take is restarted.
    if (paused_ || (engine_ && engine_->isRunning()))
        return;
    auto report = [this](bool restarted) {
        if (take_->onDeviceChange)
            take_->onDeviceChange(restarted);
    };
    // At most three restarts per take; after that each change is reported as a failed restart.
    if (restartsThisSession_ > 2) {
        CoreLog::error("Аудиоустройство меняется слишком часто — перезапуски остановлены");
        report(false);
        return;
    }
    ++restartsThisSession_;
    CoreLog::info(
        "Аудиоустройство изменилось во время записи — перезапуск (" + std::to_string(restartsThisSession_) + ")");
    stopEngine();
    try {
        startEngine();
    } catch (const std::exception& error) {
        CoreLog::error("Не удалось перезапустить запись: " + Log::describe(error));
        report(false);
        return;
    }
    report(true);
}

void AudioRecorder::endTake()
{
    {
        std::lock_guard lock(take_->lock);
        // Cleared first, so any flush that runs meanwhile returns without writing.
        take_->recording = false;
    }
    stopBackupFlush();
    stopEngine();
}

void AudioRecorder::startBackupFlush()
{
    {
        std::lock_guard lock(take_->lock);
        if (!take_->backupURL)
            return;
    }
    timer_ = std::make_shared<BackupTimer>();
    scheduleTick(timer_, timers_, flushQueue_, take_);
}

void AudioRecorder::stopBackupFlush()
{
    if (!timer_)
        return;
    {
        std::lock_guard lock(timer_->lock);
        timer_->active = false;
        // Cancelled under the timer lock after `active` is off, so a tick firing now finds the
        // timer inactive.
        timers_.cancel(timer_->id);
    }
    timer_.reset();
}

} // namespace orvane
