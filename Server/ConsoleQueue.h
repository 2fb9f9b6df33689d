#pragma once
// Console lines on their way from the input thread to the main loop. The input
// thread pushes; the main loop takes everything queued in one step between
// pulses, so the reader never waits for a command to run.

#include "Engine/Thread.h"

#include <mutex>
#include <string>
#include <vector>

class CConsoleQueue
{
public:
    void Push(std::string line);
    // Appends every queued line, in order, when any are waiting (checked without
    // blocking). True if lines were appended.
    bool TakeAll(std::vector<std::string>& lines);

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
    Tessel3D::CEvent m_Queued; // set while m_Lines is not empty
};
