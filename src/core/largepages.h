#pragma once
// AdviseLargePages: asks the system to back a large buffer that is about to
// be written with large pages, so that first writes fault once per large
// page rather than once per small one. TLargePageAllocator gives vectors
// such buffers and leaves new elements uninitialised, so that the threads
// that fill them are the first to touch them.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A hint only: does nothing where the system has no such advice.
void AdviseLargePages(void *data, std::size_t bytes);

template <typename T>
class TLargePageAllocator : public std::allocator<T>
{
public:
    template <typename U>
    struct rebind
    {
        using other = TLargePageAllocator<U>;
    };

    TLargePageAllocator() = default;
    template <typename U>
    TLargePageAllocator(const TLargePageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count)
    {
        T *data = std::allocator<T>::allocate(count);
        // Small buffers would only cost a system call.
        if (count * sizeof(T) >= (std::size_t(4) << 20))
            AdviseLargePages(data, count * sizeof(T));
        return data;
    }

    // resize() default-initialises: plain data is left for its writer.
    template <typename U>
    void construct(U *place) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void *>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U *place, Args &&...args)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using TLargeVector = std::vector<T, TLargePageAllocator<T>>;
