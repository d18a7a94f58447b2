/*
 * Implements the on-disk checks of a variant folder. expected() merges manifest pins with the
 * record of a checked download; isComplete() compares sizes only, while verify() also compares
 * sha256 digests and remembers matches in a process-wide cache guarded by a mutex. writeRecord and
 * readRecord store that record as JSON with a "files" array. A single helper streams digests
 * through OpenSSL's EVP interface for both sha256 and git blob ids.
 */
#include "engines/models/ModelFolder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <tuple>

#include <openssl/evp.h>

#include "core/common/Json.h"
#include "core/common/OrvaneError.h"
#include "engines/models/ModelPaths.h"

namespace fs = std::filesystem;

namespace orvane::ModelFolder {

namespace {

// Identifies a state of a file: a change in path, size or modification time makes a new key, so an
// edited file misses the cache. operator<=> orders the key for std::map.
struct HashedKey {
    std::string path;
    std::int64_t size;
    fs::file_time_type::rep changed;
    friend auto operator<=>(const HashedKey&, const HashedKey&) = default;
};

// Files whose hash matched, so that a model unloaded when idle is not hashed
// again on its next load.
std::mutex hashedMutex;
// Maps a key to the digest that matched. It is shared by every thread calling verify, hence
// hashedMutex.
std::map<HashedKey, std::string> hashed;

// Errors and non-regular files both give none, and callers treat that as a missing file.
std::optional<std::int64_t> regularFileSize(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

} // namespace

std::vector<ModelFile> expected(const fs::path& variantFolder, const ModelManifest& manifest)
{
    const auto record = readRecord(variantFolder);
    // Manifest pins win. The record only fills what the manifest leaves empty, matched by exact
    // path; record entries for paths not in the manifest are ignored.
    std::vector<ModelFile> files = manifest.files;
    for (auto& file : files) {
        auto it = std::find_if(record.begin(), record.end(), [&](const ModelFile& r) { return r.path == file.path; });
        if (it == record.end())
            continue;
        if (!file.size)
            file.size = it->size;
        if (!file.sha256)
            file.sha256 = it->sha256;
    }
    return files;
}

bool isComplete(const fs::path& variantFolder, const ModelManifest& manifest)
{
    if (!manifest.isSafe())
        return false;
    for (const auto& file : expected(variantFolder, manifest)) {
        const auto size = regularFileSize(ModelPaths::inside(variantFolder, file.path));
        // A size unknown from both sources fails, so a file never counts as present just because
        // it exists.
        if (!size || !file.size || *size != *file.size)
            return false;
    }
    return true;
}

std::optional<std::string> verify(const fs::path& variantFolder, const ModelManifest& manifest)
{
    if (!manifest.isSafe())
        return "недопустимый список файлов";
    for (const auto& file : expected(variantFolder, manifest)) {
        const fs::path path = ModelPaths::inside(variantFolder, file.path);
        const auto size = regularFileSize(path);
        if (!size)
            return "нет файла " + file.path;
        // Checked before the size comparison, so a file with nothing to check against is reported
        // as such.
        if (!file.size || !file.sha256)
            return "нечем проверить файл " + file.path;
        if (*size != *file.size)
            return "файл " + file.path + " неполный или лишний: " + std::to_string(*size) + " байт вместо "
                + std::to_string(*file.size);
        std::error_code error;
        const auto changed = fs::last_write_time(path, error);
        // A change time that cannot be read is stored as 0.
        const HashedKey key{path.string(), *size, error ? 0 : changed.time_since_epoch().count()};
        {
            std::lock_guard lock(hashedMutex);
            auto it = hashed.find(key);
            // A hit counts only if the cached digest equals the sha256 expected now, so a manifest
            // with another hash still forces hashing.
            if (it != hashed.end() && it->second == *file.sha256)
                continue;
        }
        std::string digest;
        try {
            // Hashing runs outside the lock, so other verifications are not held up by a large
            // file.
            digest = sha256(path);
        } catch (const OrvaneError&) {
            return "не читается файл " + file.path;
        }
        if (digest != *file.sha256)
            return "файл " + file.path + " повреждён (контрольная сумма не совпадает)";
        std::lock_guard lock(hashedMutex);
        // Only matching digests reach the cache.
        hashed[key] = digest;
    }
    return std::nullopt;
}

void writeRecord(const fs::path& variantFolder, const std::vector<ModelFile>& files)
{
    json::Value list = json::Value::array();
    for (const auto& file : files) {
        json::Value entry = json::Value::object();
        entry["path"] = file.path;
        json::setOptional(entry, "size", file.size);
        json::setOptional(entry, "sha256", file.sha256);
        list.push_back(std::move(entry));
    }
    const std::string text = json::dump(json::Value{{"files", std::move(list)}});
    const fs::path target = variantFolder / recordName;
    // The record is written to a sibling temporary and then renamed, so a reader sees either the
    // old record or the whole new one.
    const fs::path temporary = variantFolder / (std::string(recordName) + ".tmp");
    std::error_code error;
    fs::create_directories(variantFolder, error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // Flushing before the check makes a write error show in the stream state.
        if (!out)
            throw OrvaneError::storage("не записывается " + temporary.string());
    }
    fs::rename(temporary, target, error);
    if (error)
        throw OrvaneError::storage("не записывается " + target.string() + ": " + error.message());
}

std::vector<ModelFile> readRecord(const fs::path& variantFolder)
{
    std::ifstream in(variantFolder / recordName, std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ModelFile> files;
    try {
        const auto value = json::parse(text);
        for (const auto& entry : json::require(value, "files")) {
            ModelFile file{json::requireString(entry, "path"), json::optionalInt(entry, "size"),
                json::optionalString(entry, "sha256")};
            // One unsafe path or malformed hash discards the whole record, as does any parse error
            // below; expected() then relies on the manifest alone.
            if (!ModelPaths::isSafeRelativePath(file.path) || (file.sha256 && !ModelPaths::isSHA256(*file.sha256)))
                return {};
            files.push_back(std::move(file));
        }
    } catch (const std::exception&) {
        return {};
    }
    return files;
}

namespace {

std::string hexDigest(const fs::path& file, const EVP_MD* kind, std::string_view prefix)
{
    // The unique_ptr with fclose closes the file on every exit path, including the throws.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        throw OrvaneError::storage("не открывается " + file.string() + ": " + std::strerror(errno));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1)
        throw OrvaneError::storage("контрольная сумма недоступна");
    // The prefix is hashed before the contents; for sha256 it is empty.
    EVP_DigestUpdate(context.get(), prefix.data(), prefix.size());
    // Reading in 1 MiB chunks keeps memory flat for files of any size.
    std::vector<unsigned char> buffer(1 << 20);
    while (true) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0)
            EVP_DigestUpdate(context.get(), buffer.data(), n);
        // A short read means end of file or an error, and ferror tells which.
        if (n < buffer.size()) {
            if (std::ferror(in.get()))
                throw OrvaneError::storage("не читается " + file.string());
            break;
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two lower-case digits, high nibble first: 0x3c gives "3c". A sha256
        // yields 64 characters, a SHA-1 40.
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

} // namespace

std::string sha256(const fs::path& file)
{
    return hexDigest(file, EVP_sha256(), {});
}

std::string gitBlobID(const fs::path& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        throw OrvaneError::storage("не читается " + file.string() + ": " + error.message());
    // E.g. a file of 5 bytes gives the prefix "blob 5" plus a NUL, 7 bytes hashed before the
    // contents.
    std::string prefix = "blob " + std::to_string(size);
    prefix.push_back('\0');
    return hexDigest(file, EVP_sha1(), prefix);
}

std::int64_t bytesBelow(const fs::path& folder)
{
    std::int64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error), end;
    // An iterator error ends the walk, and the sum so far is returned; a file whose size cannot be
    // read is skipped.
    for (; !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError)
                total += static_cast<std::int64_t>(size);
        }
    }
    return total;
}

void removeVariant(const fs::path& parent, std::string_view variant)
{
    // An empty or unsafe name could make folder equal to parent or reach outside it.
    if (!ModelPaths::isSafeName(variant))
        throw OrvaneError::storage("нет папки модели для удаления");
    const fs::path folder = parent / fs::path(variant);
    std::error_code error;
    // symlink_status does not follow a link, so a symbolic link named like the variant counts as
    // existing, and remove_all removes the link itself.
    const auto status = fs::symlink_status(folder, error);
    if (error || !fs::exists(status))
        throw OrvaneError::storage(
            folder.string() + ": " + std::make_error_code(std::errc::no_such_file_or_directory).message());
    fs::remove_all(folder, error);
    if (error)
        throw OrvaneError::storage(folder.string() + ": " + error.message());
}

} // namespace orvane::ModelFolder
