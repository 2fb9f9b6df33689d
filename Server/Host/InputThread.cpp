#include "Host/InputThread.h"

#include "Platform/Console.h"

namespace
{

// Longest piece of a line queued at once; longer lines arrive in pieces.
constexpr size_t MAX_LINE_BYTES = 4095;
// How often a wait for input looks at the stop request.
constexpr int INPUT_POLL_MS = 100;
constexpr uint32_t PAUSE_AFTER_LINE_MS = 100;
// Input that has ended (or cannot be read) is retried this often.
constexpr uint32_t RETRY_CLOSED_INPUT_MS = 1000;

} // namespace

CInputThread::~CInputThread()
{
    Stop();
    Join();
}

uint32_t CInputThread::Run()
{
    std::string line;
    while (!m_Stop.IsSet())
    {
        switch (Platform::ReadConsoleLine(line, MAX_LINE_BYTES, INPUT_POLL_MS))
        {
        case Platform::EConsoleRead::Line:
            m_Queue.Push(std::move(line));
            m_Stop.Wait(PAUSE_AFTER_LINE_MS);
            break;
        case Platform::EConsoleRead::Closed:
            m_Stop.Wait(RETRY_CLOSED_INPUT_MS);
            break;
        case Platform::EConsoleRead::Timeout:
            break;
        }
    }
    return 0;
}
