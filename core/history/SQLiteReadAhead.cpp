#include "core/history/SQLiteReadAhead.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <sqlite3.h>

namespace orvane::SQLiteReadAhead {

namespace {

// The file control that turns read-ahead on (an int other than 0) or off;
// far from SQLite's own codes.
constexpr int readAheadControl = 0x4F524156;
constexpr sqlite3_int64 blockSize = 256 * 1024;

class Buffer {
public:
    int read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
    {
        const sqlite3_int64 size = amount;
        if (offset >= start_ && offset + size <= end_) {
            std::memcpy(out, bytes_.get() + (offset - start_), static_cast<std::size_t>(amount));
            served_ += size;
            return SQLITE_OK;
        }
        // A read that goes on from where the last one from the file ended
        // (a few pages may lie between) fills the buffer, unless filling has
        // stopped paying: bytes filled far beyond those served mean pages
        // are read out of order.
        const bool onward = offset >= lastEnd_ && offset < lastEnd_ + blockSize;
        const bool paying = filled_ <= 4 * (served_ + blockSize);
        sqlite3_int64 fileSize = 0;
        if (onward && paying && size <= blockSize && file->pMethods->xFileSize(file, &fileSize) == SQLITE_OK
            && offset + size <= fileSize) {
            const sqlite3_int64 length = std::min(blockSize, fileSize - offset);
            if (file->pMethods->xRead(file, bytes_.get(), static_cast<int>(length), offset) == SQLITE_OK) {
                start_ = offset;
                end_ = lastEnd_ = offset + length;
                filled_ += length;
                std::memcpy(out, bytes_.get(), static_cast<std::size_t>(amount));
                served_ += size;
                return SQLITE_OK;
            }
            drop(); // what the failed read left in it is unknown
        }
        lastEnd_ = offset + size;
        return file->pMethods->xRead(file, out, amount, offset);
    }

    void drop() { start_ = end_ = 0; }

private:
    std::unique_ptr<unsigned char[]> bytes_ = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    // The file's bytes from start_ to end_ are in the buffer.
    sqlite3_int64 start_ = 0;
    sqlite3_int64 end_ = 0;
    // Where the last read from the file ended; before the first, as if at
    // the start of the file (where a scan begins).
    sqlite3_int64 lastEnd_ = 0;
    sqlite3_int64 filled_ = 0;
    sqlite3_int64 served_ = 0;
};

// The file SQLite sees, followed in the same allocation by the default
// VFS's file it passes every call on to.
struct File {
    sqlite3_file base; // first, so that a pointer to it points to the File
    // Owned: made by adopting it into a unique_ptr when read-ahead is turned
    // off or the file closes (SQLite allocates and frees File itself).
    Buffer* buffer;
};

constexpr std::size_t innerOffset = (sizeof(File) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

File& outer(sqlite3_file* file)
{
    return *reinterpret_cast<File*>(file);
}

sqlite3_file* inner(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + innerOffset);
}

void dropBuffer(File& file)
{
    std::unique_ptr<Buffer>(std::exchange(file.buffer, nullptr));
}

int closeFile(sqlite3_file* file)
{
    dropBuffer(outer(file));
    return inner(file)->pMethods->xClose(inner(file));
}

int readFile(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    if (Buffer* buffer = outer(file).buffer)
        return buffer->read(inner(file), out, amount, offset);
    return inner(file)->pMethods->xRead(inner(file), out, amount, offset);
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    if (Buffer* buffer = outer(file).buffer)
        buffer->drop();
    return inner(file)->pMethods->xWrite(inner(file), data, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    if (Buffer* buffer = outer(file).buffer)
        buffer->drop();
    return inner(file)->pMethods->xTruncate(inner(file), size);
}

int fileControl(sqlite3_file* file, int operation, void* argument)
{
    if (operation != readAheadControl)
        return inner(file)->pMethods->xFileControl(inner(file), operation, argument);
    dropBuffer(outer(file));
    if (*static_cast<const int*>(argument) != 0) {
        try {
            outer(file).buffer = std::make_unique<Buffer>().release();
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
    }
    return SQLITE_OK;
}

// Every other call is passed on as it is.
template <auto member, typename... Arguments>
auto pass(sqlite3_file* file, Arguments... arguments)
{
    return (inner(file)->pMethods->*member)(inner(file), arguments...);
}

// One table of methods for each version the inner file may have: SQLite
// calls the methods of later versions (shared memory for WAL, memory
// mapping) only when the version says the file has them.
constexpr sqlite3_io_methods methodsOfVersion(int version)
{
    return {
        version,
        &closeFile,
        &readFile,
        &writeFile,
        &truncateFile,
        &pass<&sqlite3_io_methods::xSync, int>,
        &pass<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
        &pass<&sqlite3_io_methods::xLock, int>,
        &pass<&sqlite3_io_methods::xUnlock, int>,
        &pass<&sqlite3_io_methods::xCheckReservedLock, int*>,
        &fileControl,
        &pass<&sqlite3_io_methods::xSectorSize>,
        &pass<&sqlite3_io_methods::xDeviceCharacteristics>,
        &pass<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
        &pass<&sqlite3_io_methods::xShmLock, int, int, int>,
        &pass<&sqlite3_io_methods::xShmBarrier>,
        &pass<&sqlite3_io_methods::xShmUnmap, int>,
        &pass<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>,
        &pass<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>,
    };
}

constexpr std::array<sqlite3_io_methods, 3> methods = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

sqlite3_vfs* baseOf(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File& wrapper = outer(file);
    wrapper.base.pMethods = nullptr;
    wrapper.buffer = nullptr;
    sqlite3_vfs* base = baseOf(vfs);
    const int result = base->xOpen(base, name, inner(file), flags, outFlags);
    // Without methods the inner file is not open and SQLite closes nothing.
    if (const sqlite3_io_methods* innerMethods = inner(file)->pMethods)
        wrapper.base.pMethods = &methods[static_cast<std::size_t>(std::clamp(innerMethods->iVersion, 1, 3) - 1)];
    return result;
}

sqlite3_vfs* registered()
{
    static sqlite3_vfs* const vfs = []() -> sqlite3_vfs* {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base)
            return nullptr;
        static sqlite3_vfs wrapper{};
        wrapper.iVersion = std::min(base->iVersion, 2);
        wrapper.szOsFile = static_cast<int>(innerOffset) + base->szOsFile;
        wrapper.mxPathname = base->mxPathname;
        wrapper.zName = "orvane-read-ahead";
        wrapper.pAppData = base;
        wrapper.xOpen = &openFile;
        wrapper.xDelete = [](sqlite3_vfs* v, const char* name, int syncDirectory) {
            return baseOf(v)->xDelete(baseOf(v), name, syncDirectory);
        };
        wrapper.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* result) {
            return baseOf(v)->xAccess(baseOf(v), name, flags, result);
        };
        wrapper.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
            return baseOf(v)->xFullPathname(baseOf(v), name, size, out);
        };
        wrapper.xDlOpen = [](sqlite3_vfs* v, const char* name) { return baseOf(v)->xDlOpen(baseOf(v), name); };
        wrapper.xDlError = [](sqlite3_vfs* v, int size, char* out) { baseOf(v)->xDlError(baseOf(v), size, out); };
        wrapper.xDlSym = [](sqlite3_vfs* v, void* library, const char* symbol) {
            return baseOf(v)->xDlSym(baseOf(v), library, symbol);
        };
        wrapper.xDlClose = [](sqlite3_vfs* v, void* library) { baseOf(v)->xDlClose(baseOf(v), library); };
        wrapper.xRandomness
            = [](sqlite3_vfs* v, int size, char* out) { return baseOf(v)->xRandomness(baseOf(v), size, out); };
        wrapper.xSleep = [](sqlite3_vfs* v, int microseconds) { return baseOf(v)->xSleep(baseOf(v), microseconds); };
        wrapper.xCurrentTime = [](sqlite3_vfs* v, double* now) { return baseOf(v)->xCurrentTime(baseOf(v), now); };
        wrapper.xGetLastError
            = [](sqlite3_vfs* v, int size, char* out) { return baseOf(v)->xGetLastError(baseOf(v), size, out); };
        if (base->iVersion >= 2)
            wrapper.xCurrentTimeInt64
                = [](sqlite3_vfs* v, sqlite3_int64* now) { return baseOf(v)->xCurrentTimeInt64(baseOf(v), now); };
        return sqlite3_vfs_register(&wrapper, 0) == SQLITE_OK ? &wrapper : nullptr;
    }();
    return vfs;
}

} // namespace

const char* vfsName()
{
    sqlite3_vfs* vfs = registered();
    return vfs ? vfs->zName : nullptr;
}

bool set(sqlite3* db, bool on)
{
    int value = on ? 1 : 0;
    return sqlite3_file_control(db, "main", readAheadControl, &value) == SQLITE_OK;
}

} // namespace orvane::SQLiteReadAhead
