#pragma once
// The process-wide list of live tasks.

class CTaskManager
{
public:
    static CTaskManager *Instance();

    CTaskManager(const CTaskManager &) = delete;
    CTaskManager &operator=(const CTaskManager &) = delete;

private:
    CTaskManager() = default;
    ~CTaskManager() = default;
};
