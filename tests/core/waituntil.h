#pragma once
// Waits until done says so, up to a few seconds, yielding the core; false
// when it never did. For tests of threads that must all get somewhere.

#include <chrono>
#include <thread>

template <typename Done>
bool WaitUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}
