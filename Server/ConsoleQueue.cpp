/*
 * Lines pass from the input thread to the main loop under m_Lock, and m_Queued lets TakeAll return
 * without locking while nothing is queued.
 */
#include "ConsoleQueue.h"

void CConsoleQueue::Push(std::string line)
{
    std::lock_guard lock(m_Lock);
    m_Lines.push_back(std::move(line));
    m_Queued.Set();
}

bool CConsoleQueue::TakeAll(std::vector<std::string>& lines)
{
    if (!m_Queued.IsSet())
        return false;
    std::lock_guard lock(m_Lock);
    bool any = !m_Lines.empty();
    for (std::string& line : m_Lines)
        lines.push_back(std::move(line));
    m_Lines.clear();
    m_Queued.Reset();
    return any;
}
