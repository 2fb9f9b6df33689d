#pragma once
// libcurl's process-wide set-up: the host holds one for the whole run, before any
// request is made and until every request is gone.

class CHTTPClientLibrary
{
public:
    // A failure is logged; requests then fail as they start.
    CHTTPClientLibrary();
    CHTTPClientLibrary(const CHTTPClientLibrary&) = delete;
    CHTTPClientLibrary& operator=(const CHTTPClientLibrary&) = delete;
    ~CHTTPClientLibrary();

private:
    bool m_bInitialised;
};
