#include "core/history/HistoryStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <system_error>

#include "core/common/CoreLog.h"
#include "core/common/Json.h"
#include "core/common/TextServices.h"
#include "core/history/RecordText.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SessionFiles.h"

namespace orvane {

namespace {

constexpr std::string_view createTable = "CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)";
constexpr std::string_view selectRecords = "SELECT json FROM records";
constexpr std::string_view largestRowid = "SELECT max(rowid) FROM records";
constexpr std::string_view insertRecord = "INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)";
constexpr std::string_view deleteRecordRow = "DELETE FROM records WHERE id = ?";

std::vector<SQLiteDatabase::Value> rowValues(const HistoryRecord& record)
{
    std::string text = json::dump(record.toJson());
    return {record.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())};
}

// Never part of valid UTF-8.
constexpr char separator = '\xFF';

std::string_view textOf(const SQLiteDatabase::ColumnView& value)
{
    if (const auto* blob = std::get_if<SQLiteDatabase::BlobView>(&value))
        return {reinterpret_cast<const char*>(blob->data()), blob->size()};
    if (const auto* text = std::get_if<std::string_view>(&value))
        return *text;
    return {};
}

} // namespace

HistoryStore::HistoryStore(std::filesystem::path directory)
    : directory_(std::move(directory))
    , audioDirectory_(directory_ / "Sessions")
{
    std::error_code error;
    std::filesystem::create_directories(audioDirectory_, error);
    if (error)
        CoreLog::warn("История: папка записей не создана · " + error.message());
}

HistoryStore::~HistoryStore()
{
    // A write that failed earlier gets a last chance before memory goes.
    if (db_ && !unsaved_.empty())
        retryUnsaved();
    if (!unsaved_.empty())
        CoreLog::error("История: не сохранено записей · " + std::to_string(unsaved_.size()));
}

std::optional<OrvaneError> HistoryStore::storageError() const
{
    std::lock_guard lock(mutex_);
    return storageError_;
}

void HistoryStore::setStorageError(const OrvaneError& error)
{
    storageError_ = error;
    CoreLog::error("История: " + error.logText());
}

void HistoryStore::setStorageError(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const OrvaneError*>(&error))
        setStorageError(*known);
    else
        setStorageError(OrvaneError::storage(error.what()));
}

// MARK: - Loading

std::size_t HistoryStore::expectedRecords(SQLiteDatabase& db) const
{
    // The largest rowid bounds the number of rows (each has its own, from 1
    // up, and a new row gets the next one) and takes a few page reads, where
    // counting reads every page of the index of ids (tens of milliseconds for
    // 50,000 records). Rows removed or written again make it larger than the
    // count: it is taken up to the rows the files could hold (a stored record
    // takes more than 128 bytes).
    std::int64_t largest = 0;
    for (const auto& row : db.query(largestRowid))
        if (const auto* value = row.empty() ? nullptr : std::get_if<std::int64_t>(&row[0]))
            largest = *value;
    std::uintmax_t bytes = 0;
    for (const auto& file : {databasePath(), directory_ / "history.sqlite-wal"}) {
        std::error_code error;
        if (const auto size = std::filesystem::file_size(file, error); !error)
            bytes += size;
    }
    return static_cast<std::size_t>(std::min<std::uintmax_t>(largest > 0 ? largest : 0, bytes / 128));
}

void HistoryStore::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    try {
        auto db = std::make_unique<SQLiteDatabase>(databasePath());
        if (db->userVersion() < 1) {
            db->execute(createTable);
            db->setUserVersion(1);
        }
        records_.reserve(expectedRecords(*db));
        int unreadable = 0;
        auto readRow = [&](std::span<const SQLiteDatabase::ColumnView> row) {
            const auto* blob = row.empty() ? nullptr : std::get_if<SQLiteDatabase::BlobView>(&row[0]);
            const std::string_view text = row.empty() ? std::string_view() : textOf(row[0]);
            // The quick reading takes the form this store writes; anything
            // else gets the full one, which decides.
            std::optional<HistoryRecord> record = blob ? RecordText::read(text) : std::nullopt;
            if (!record && blob) {
                try {
                    record = HistoryRecord::fromJson(json::parse(text));
                } catch (const std::exception&) {
                }
            }
            if (record) {
                put(std::move(*record));
                return;
            }
            ++unreadable;
            // The row stays in the table; its recording stays with it.
            if (auto document = json::tryParse(text); document && document->is_object()) {
                auto audio = document->find("audioFile");
                if (audio != document->end() && audio->is_string())
                    unloadedAudio_.insert(audio->get<std::string>());
            }
        };
        // The table is read whole: in large blocks rather than page by page.
        db->forEachRow(selectRecords, {}, readRow, SQLiteDatabase::Reading::inBlocks);
        if (unreadable > 0)
            CoreLog::warn("История: не прочитано записей · " + std::to_string(unreadable));
        db_ = std::move(db);
    } catch (const std::exception& error) {
        setStorageError(error);
        CoreLog::error("История не сохраняется: новые записи будут потеряны при выходе");
        return;
    }
    try {
        importLegacyJSON();
    } catch (const std::exception& error) {
        setStorageError(error);
    }
}

void HistoryStore::importLegacyJSON()
{
    const auto legacy = directory_ / "history.json";
    const auto imported = directory_ / "history.json.imported";
    std::error_code error;
    if (!std::filesystem::exists(legacy, error))
        return;

    // Every record that reads is imported, also when others in the file do not.
    std::vector<HistoryRecord> kept;
    int unreadable = 0;
    if (auto bytes = SessionFiles::read(legacy)) {
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto document = json::tryParse(text); document && document->is_array()) {
            for (const auto& element : *document) {
                try {
                    HistoryRecord record = HistoryRecord::fromJson(element);
                    if (!find(record.id))
                        kept.push_back(std::move(record));
                } catch (const std::exception&) {
                    ++unreadable;
                }
            }
        } else {
            CoreLog::warn("История: history.json не прочитан");
        }
    } else {
        CoreLog::warn("История: history.json не прочитан");
    }
    if (unreadable > 0)
        CoreLog::warn("История: не прочитано записей в history.json · " + std::to_string(unreadable));

    if (!kept.empty()) {
        bool begun = false;
        try {
            db_->execute("BEGIN");
            begun = true;
            for (const auto& record : kept)
                db_->execute(insertRecord, rowValues(record));
            db_->execute("COMMIT");
        } catch (...) {
            if (begun) {
                try {
                    db_->execute("ROLLBACK");
                } catch (const OrvaneError&) {
                }
            }
            // The file stays for the next start; so does the audio it names.
            for (const auto& record : kept)
                if (record.audioFile)
                    unloadedAudio_.insert(*record.audioFile);
            throw;
        }
        for (auto& record : kept)
            put(std::move(record));
        CoreLog::info("История: импортировано записей · " + std::to_string(kept.size()));
    }

    std::filesystem::remove(imported, error);
    std::filesystem::rename(legacy, imported, error);
    if (error)
        throw OrvaneError::storage("rename: " + error.message());
}

// MARK: - Writing

bool HistoryStore::write(const HistoryRecord& record)
{
    try {
        db_->execute(insertRecord, rowValues(record));
        return true;
    } catch (const std::exception& error) {
        setStorageError(error);
        return false;
    }
}

void HistoryStore::retryUnsaved()
{
    while (!unsaved_.empty()) {
        Uuid id = *unsaved_.begin();
        if (const HistoryRecord* record = find(id)) {
            if (!write(*record))
                return;
        }
        unsaved_.erase(id);
    }
}

void HistoryStore::persist(const HistoryRecord& record)
{
    put(HistoryRecord(record));
    if (!db_)
        return;
    if (write(record)) {
        unsaved_.erase(record.id);
        retryUnsaved();
    } else {
        unsaved_.insert(record.id);
    }
}

void HistoryStore::remove(const std::vector<Uuid>& ids)
{
    if (!ids.empty())
        searchIndexValid_ = false;
    for (const HistoryRecord& removed : records_.erase(ids))
        countAudioName(removed.audioFile, -1);
    for (const auto& id : ids)
        unsaved_.erase(id);
    if (!db_ || ids.empty())
        return;
    try {
        db_->execute("BEGIN");
    } catch (const std::exception& error) {
        setStorageError(error);
        return;
    }
    try {
        for (const auto& id : ids)
            db_->execute(deleteRecordRow, {id.string()});
        db_->execute("COMMIT");
    } catch (const std::exception& error) {
        try {
            db_->execute("ROLLBACK");
        } catch (const OrvaneError&) {
        }
        setStorageError(error);
    }
}

// MARK: - Memory

const HistoryRecord* HistoryStore::find(const Uuid& id) const
{
    return records_.find(id);
}

void HistoryStore::put(HistoryRecord&& record)
{
    searchIndexValid_ = false;
    if (!audioNamesCounted_) {
        records_.put(std::move(record));
        return;
    }
    const Uuid id = record.id;
    if (auto previous = records_.put(std::move(record)))
        countAudioName(previous->audioFile, -1);
    countAudioName(records_.find(id)->audioFile, +1);
}

void HistoryStore::buildSearchIndex() const
{
    if (searchIndexValid_)
        return;
    std::size_t size = 0;
    for (const auto& entry : records_.newestFirst()) {
        if (!entry.searchKey) {
            std::string searchKey = TextServices::caseFolded(entry.record.finalText);
            std::string rawKey = TextServices::caseFolded(entry.record.rawText);
            if (rawKey != searchKey)
                searchKey.append(1, separator).append(rawKey);
            entry.searchKey = std::move(searchKey);
        }
        size += entry.searchKey->size() + 1;
    }
    searchText_.clear();
    searchText_.reserve(size);
    searchIndex_.clear();
    searchIndex_.reserve(records_.size());
    for (const auto& entry : records_.newestFirst()) {
        searchText_.append(*entry.searchKey).append(1, separator);
        searchIndex_.emplace_back(searchText_.size(), &entry);
    }
    searchIndexValid_ = true;
}

std::vector<HistoryRecord> HistoryStore::ordered() const
{
    std::vector<HistoryRecord> list;
    list.reserve(records_.size());
    for (const auto& entry : records_.newestFirst())
        list.push_back(entry.record);
    return list;
}

// MARK: - Audio files

bool HistoryStore::isNamed(const std::string& fileName) const
{
    countAudioNames();
    return audioNames_.contains(fileName) || unloadedAudio_.contains(fileName);
}

void HistoryStore::countAudioNames() const
{
    if (audioNamesCounted_)
        return;
    audioNames_.clear();
    audioNames_.reserve(records_.size());
    for (const auto& entry : records_.newestFirst())
        if (const auto& name = entry.record.audioFile)
            ++audioNames_[*name];
    audioNamesCounted_ = true;
}

void HistoryStore::countAudioName(const std::optional<std::string>& fileName, int change) const
{
    if (!audioNamesCounted_ || !fileName)
        return;
    if (auto slot = audioNames_.try_emplace(*fileName, 0).first; (slot->second += change) <= 0)
        audioNames_.erase(slot);
}

void HistoryStore::removeAudioIfUnnamed(const std::string& fileName)
{
    if (!SessionFiles::isSafeName(fileName)) {
        CoreLog::warn("История: недопустимое имя аудиофайла не тронуто · «" + fileName + "»");
        return;
    }
    if (!isNamed(fileName))
        SessionFiles::remove(audioDirectory_ / fileName);
}

std::optional<std::filesystem::path> HistoryStore::audioURL(const HistoryRecord& record) const
{
    if (!record.audioFile || !SessionFiles::isSafeName(*record.audioFile))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    auto path = audioDirectory_ / *record.audioFile;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

// MARK: - Public operations

std::vector<HistoryRecord> HistoryStore::all()
{
    std::lock_guard lock(mutex_);
    load();
    return ordered();
}

void HistoryStore::add(HistoryRecord record)
{
    std::lock_guard lock(mutex_);
    load();
    if (auto mark = lateInserted_.find(record.id); mark != lateInserted_.end()) {
        record.inserted = true;
        if (mark->second.first)
            record.appName = mark->second.first;
        if (mark->second.second)
            record.bundleID = mark->second.second;
        lateInserted_.erase(mark);
    }
    persist(record);
}

void HistoryStore::markInserted(const Uuid& id, std::optional<std::string> appName, std::optional<std::string> bundleID)
{
    std::lock_guard lock(mutex_);
    load();
    const HistoryRecord* stored = find(id);
    if (!stored) {
        lateInserted_[id] = {std::move(appName), std::move(bundleID)};
        return;
    }
    HistoryRecord copy = *stored;
    copy.inserted = true;
    if (appName)
        copy.appName = std::move(appName);
    if (bundleID)
        copy.bundleID = std::move(bundleID);
    persist(copy);
}

std::optional<HistoryRecord> HistoryStore::record(const Uuid& id)
{
    std::lock_guard lock(mutex_);
    load();
    if (const HistoryRecord* stored = find(id))
        return *stored;
    return std::nullopt;
}

void HistoryStore::update(const HistoryRecord& record)
{
    std::lock_guard lock(mutex_);
    load();
    if (!find(record.id))
        return;
    persist(record);
}

void HistoryStore::restoreVersion(const Uuid& id, std::ptrdiff_t index)
{
    std::lock_guard lock(mutex_);
    load();
    const HistoryRecord* stored = find(id);
    if (!stored)
        return;
    HistoryRecord copy = *stored;
    copy.restoreVersion(index);
    persist(copy);
}

void HistoryStore::deleteRecord(const Uuid& id)
{
    std::lock_guard lock(mutex_);
    load();
    std::optional<std::string> audio;
    if (const HistoryRecord* stored = find(id))
        audio = stored->audioFile;
    remove({id});
    if (audio)
        removeAudioIfUnnamed(*audio);
}

void HistoryStore::deleteAll()
{
    std::lock_guard lock(mutex_);
    load();
    std::vector<Uuid> ids;
    std::vector<std::string> audio;
    ids.reserve(records_.size());
    for (const auto& entry : records_.newestFirst()) {
        ids.push_back(entry.record.id);
        if (entry.record.audioFile)
            audio.push_back(*entry.record.audioFile);
    }
    remove(ids);
    for (const auto& name : audio)
        removeAudioIfUnnamed(name);
}

std::vector<HistoryRecord> HistoryStore::search(std::string_view query)
{
    std::lock_guard lock(mutex_);
    load();
    std::string trimmed = TextServices::trimmedSpaces(query);
    if (trimmed.empty())
        return ordered();
    // Folded valid UTF-8 never holds the separator, so no match spans two records.
    std::string needle = TextServices::caseFolded(trimmed);
    buildSearchIndex();
    std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    std::vector<HistoryRecord> found;
    for (auto from = searchText_.cbegin();;) {
        auto match = std::search(from, searchText_.cend(), searcher);
        if (match == searchText_.cend())
            break;
        auto position = static_cast<std::size_t>(match - searchText_.cbegin());
        auto owner = std::upper_bound(searchIndex_.begin(), searchIndex_.end(), position,
            [](std::size_t p, const auto& slot) { return p < slot.first; });
        found.push_back(owner->second->record);
        from = searchText_.cbegin() + static_cast<std::ptrdiff_t>(owner->first);
    }
    return found;
}

} // namespace orvane
