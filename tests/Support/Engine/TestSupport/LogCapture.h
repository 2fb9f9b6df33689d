#pragma once
// Collects the lines logged while it exists (one capture at a time).

#include "Engine/Log.h"

#include <string>
#include <vector>

class CLogCapture
{
public:
    CLogCapture()
    {
        Tessel3D::SetLogObserver(
            [](void* pUser, int level, std::string_view line)
            {
                static_cast<CLogCapture*>(pUser)->m_Lines.emplace_back(line);
                static_cast<CLogCapture*>(pUser)->m_Levels.push_back(level);
            },
            this);
    }
    ~CLogCapture() { Tessel3D::SetLogObserver(nullptr, nullptr); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_Lines; }
    // The level of each line, in the same order.
    const std::vector<int>& Levels() const { return m_Levels; }

private:
    std::vector<std::string> m_Lines;
    std::vector<int> m_Levels;
};
