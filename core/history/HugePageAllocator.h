#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace orvane {

// An allocator for the few arrays of many megabytes that hold a large
// history in memory. A block of 2 MB or more gets a mapping of its own that
// the kernel is asked to back with huge pages: its first use then costs a
// handful of page faults instead of one per 4 KB page (tens of microseconds
// each on some virtual machines), and freeing it returns it to the system
// whole. Smaller blocks come from operator new.
template <typename T>
class HugePageAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;

    static constexpr std::size_t mappedFrom = 2 * 1024 * 1024;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            return static_cast<T*>(::operator new(bytes));
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        // Only advice: without huge pages the block works the same.
        ::madvise(block, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            ::operator delete(block);
        else
            ::munmap(block, bytes);
    }

    template <typename U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace orvane
