/*
 * For its lifetime, it installs a log observer that copies each logged line into m_Lines, and
 * removes the observer on destruction. Copying is deleted because the observer holds this object's
 * address.
 */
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
        Tessel3D::SetLogObserver([](void* pUser, int, std::string_view line)
                                 { static_cast<CLogCapture*>(pUser)->m_Lines.emplace_back(line); },
                                 this);
    }
    ~CLogCapture() { Tessel3D::SetLogObserver(nullptr, nullptr); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::vector<std::string> m_Lines;
};
