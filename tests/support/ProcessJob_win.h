// A job for a program that a test or a soak starts: it holds the program and whatever the
// program starts (Darvex's sweeper, a helper process), and ends those still running when it is
// closed. Under Wine a helper whose program is killed while starting it never gets past its
// own start-up, and it keeps the test command's output open until it ends.
#pragma once

#include <windows.h>

// A job that ends its processes when its last handle closes; null where the system refuses.
inline HANDLE NewProcessJob() {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job &&
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// CreateProcessA, with the process put into `job` (where not null) before it runs.
inline bool CreateProcessInJob(HANDLE job, const char* program, char* command, bool inherit,
                               DWORD flags, const char* folder, STARTUPINFOA* startup,
                               PROCESS_INFORMATION* process) {
    if (!CreateProcessA(program, command, nullptr, nullptr, inherit ? TRUE : FALSE,
                        flags | CREATE_SUSPENDED, nullptr, folder, startup, process))
        return false;
    if (job) AssignProcessToJobObject(job, process->hProcess);
    ResumeThread(process->hThread);
    return true;
}

// Waits up to `timeoutMs` for every process of `job` to end; true when they have.
inline bool WaitForJob(HANDLE job, DWORD timeoutMs) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    for (DWORD waited = 0;; waited += 10) {
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                       nullptr) ||
            info.ActiveProcesses == 0)
            return true;
        if (waited >= timeoutMs) return false;
        Sleep(10);
    }
}
