#pragma once
// "InputThread": reads lines typed at the console (standard input) and queues
// them for the main loop.

#include "ConsoleQueue.h"

#include "Engine/Thread.h"

class CInputThread : public Tessel3D::Thread
{
public:
    explicit CInputThread(CConsoleQueue& queue) : Thread("InputThread"), m_Queue(queue) {}
    // Stops and joins the thread.
    ~CInputThread() override;

    // Asks the thread to end; it notices within a tenth of a second.
    void Stop() { m_Stop.Set(); }

protected:
    uint32_t Run() override;

private:
    CConsoleQueue& m_Queue;
    Tessel3D::CEvent m_Stop;
};
