// vortan-rcon: runs console lines on a server through its remote console.
//
//   vortan-rcon HOST:PORT
//
// The password comes from the environment variable VORTAN_RCON_PASSWORD or, when
// that is not set, from the first line of standard input. Every further line is
// sent as a console line ("/stop chat" runs a command); the output of each is
// printed, warnings and errors on standard error. Ends after the last line's
// output, or with code 1 when the login is refused or the connection fails.

#include "RemoteConsole/RConClient.h"

#include "Engine/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace
{

// A reply counts as complete once the server has been quiet this long.
constexpr uint64_t QUIET_MS = 500;

// Lines of standard input, read on their own thread so the connection keeps being polled.
class CInputLines
{
public:
    CInputLines()
        : m_Reader(
              [this]
              {
                  for (std::string line; std::getline(std::cin, line);)
                  {
                      std::lock_guard lock(m_Lock);
                      m_Lines.push_back(line);
                  }
                  std::lock_guard lock(m_Lock);
                  m_bEnded = true;
              })
    {
        m_Reader.detach();
    }

    // The next line, if one is waiting; bEnded tells whether more can come.
    bool Take(std::string& line, bool& bEnded)
    {
        std::lock_guard lock(m_Lock);
        bEnded = m_bEnded && m_Lines.empty();
        if (m_Lines.empty())
            return false;
        line = std::move(m_Lines.front());
        m_Lines.pop_front();
        return true;
    }

private:
    std::mutex m_Lock;
    std::deque<std::string> m_Lines;
    bool m_bEnded = false;
    std::thread m_Reader;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vortan-rcon HOST:PORT (password in VORTAN_RCON_PASSWORD or on the first line)\n");
        return 2;
    }
    CInputLines input;
    std::string password;
    bool bEnded = false;
    if (const char* pPassword = std::getenv("VORTAN_RCON_PASSWORD"))
        password = pPassword;
    else
        while (!input.Take(password, bEnded) && !bEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

    CRConClient client;
    if (!client.Open(argv[1], password))
    {
        std::fprintf(stderr, "Not an address: %s\n", argv[1]);
        return 2;
    }
    uint64_t lastActivityMs = Tessel3D::GetTimeMs();
    uint64_t seenLines = 0;
    for (;;)
    {
        client.Poll();
        CRConClient::EState state = client.GetState();
        if (state == CRConClient::EState::Refused || state == CRConClient::EState::Closed)
        {
            std::fprintf(stderr, state == CRConClient::EState::Refused ? "Login refused\n" : "Connection closed\n");
            return 1;
        }
        uint64_t nowMs = Tessel3D::GetTimeMs();
        if (client.GetReceivedLines() != seenLines)
        {
            seenLines = client.GetReceivedLines();
            lastActivityMs = nowMs;
        }
        std::string line;
        if (state == CRConClient::EState::Ready && input.Take(line, bEnded))
        {
            client.SendLine(line);
            lastActivityMs = nowMs;
        }
        else if (state == CRConClient::EState::Ready && bEnded && nowMs - lastActivityMs > QUIET_MS)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
