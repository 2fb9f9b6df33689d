#pragma once
// Checks connect passwords against the server's password record on a worker
// thread ("PasswordCheck"): a bcrypt check takes tens of milliseconds, which the
// main loop must not spend. Requests carry a ticket; their verdicts come back in
// the order they finish and are collected by the main thread.

#include "Engine/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CPasswordVerifier : private Tessel3D::Thread
{
public:
    struct SVerdict
    {
        uint64_t m_Ticket;
        bool m_bMatches;
    };

    CPasswordVerifier() : Thread("PasswordCheck") {}
    // Abandons the requests not yet started and waits for the one in progress.
    ~CPasswordVerifier() override;

    // Queues a check; the worker starts with the first one. False when the worker
    // cannot be started (the caller then has no verdict to wait for).
    bool Submit(uint64_t ticket, std::string password, std::string record);
    // Drops a check that has not started; false when it has started (or finished),
    // in which case its verdict still comes.
    bool Cancel(uint64_t ticket);
    // The verdicts that arrived since the last call.
    std::vector<SVerdict> TakeVerdicts();

private:
    struct SRequest
    {
        uint64_t m_Ticket;
        std::string m_Password;
        std::string m_Record;
    };

    uint32_t Run() override;

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<SRequest> m_Requests;
    std::vector<SVerdict> m_Verdicts;
    bool m_bStarted = false;
    bool m_bStopping = false;
};
