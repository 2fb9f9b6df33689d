/*
 * Writes console output and reads console input on a POSIX system. Every write passes through one
 * mutex, so text sent by different threads through these functions does not interleave. Coloured
 * lines get ANSI escape sequences only when standard output is a terminal. Line reads keep bytes
 * that arrive after a line feed in a static buffer for the next call. ReadKey switches the
 * terminal to unbuffered, no-echo input for a single byte, then puts the old settings back.
 */
#include "Platform/Console.h"

#include "Platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Platform
{

namespace
{

std::mutex s_OutputLock;

// ANSI colour index (red 1, green 2, blue 4) of a console attribute nibble.
int AnsiColour(unsigned nibble)
{
    // Console nibbles hold blue in bit 0 and red in bit 2, while ANSI uses the opposite order, so
    // the outer bits swap: nibble 1 (blue) gives 4, nibble 4 (red) gives 1.
    return ((nibble & 4) ? 1 : 0) | ((nibble & 2) ? 2 : 0) | ((nibble & 1) ? 4 : 0);
}

std::string ColourSequence(uint16_t attribute)
{
    unsigned text = attribute & 0xF;
    unsigned background = (attribute >> 4) & 0xF;
    // The low nibble is the text colour and the high nibble the background; bit 8 picks the bright
    // range. Example: attribute 0x1C gives text 90+1 and background 40+4, so the sequence is
    // "\x1b[91;44m".
    std::string sequence = "\x1b[" + std::to_string(((text & 8) ? 90 : 30) + AnsiColour(text));
    // A zero background adds no code, so the terminal keeps its default background.
    if (background != 0)
        sequence += ";" + std::to_string(((background & 8) ? 100 : 40) + AnsiColour(background));
    return sequence + "m";
}

void WriteLocked(int fd, std::string_view text)
{
    std::lock_guard lock(s_OutputLock);
    WriteFile(fd, text.data(), text.size());
}

// Whether standard output is a terminal (checked once).
bool IsStdoutTerminal()
{
    // A function-local static is initialised once, even when several threads call this at the same
    // time.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal;
}

} // namespace

void WriteConsoleLine(std::string_view text, uint16_t attribute)
{
    bool bColour = IsStdoutTerminal();
    // Redirected output gets plain text. On a terminal, the reset code comes before the newline so
    // the colour stops with the line.
    std::string line = bColour ? ColourSequence(attribute) : std::string();
    line += text;
    line += bColour ? "\x1b[0m\n" : "\n";
    WriteLocked(STDOUT_FILENO, line);
}

void WriteStdout(std::string_view text)
{
    WriteLocked(STDOUT_FILENO, text);
}

void WriteStderr(std::string_view text)
{
    WriteLocked(STDERR_FILENO, text);
}

EConsoleRead ReadConsoleLine(std::string& line, size_t maxBytes, int timeoutMs)
{
    // Bytes read past the end of the last returned line.
    static std::string s_Pending;
    for (;;)
    {
        // A returned line includes its line feed. Without one, pending text is still cut once it
        // reaches maxBytes: with maxBytes 4 and pending "abcdef", the call returns "abcd" and
        // keeps "ef".
        size_t lineFeed = s_Pending.find('\n');
        size_t length = lineFeed == std::string::npos ? s_Pending.size() : lineFeed + 1;
        if (lineFeed != std::string::npos || length >= maxBytes)
        {
            length = std::min(length, maxBytes);
            line.assign(s_Pending, 0, length);
            s_Pending.erase(0, length);
            return EConsoleRead::Line;
        }

        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&input, 1, timeoutMs);
        // An interrupted poll counts as a timeout, so the caller gets control back.
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return EConsoleRead::Timeout;
        if (ready < 0 || (input.revents & POLLNVAL))
            return EConsoleRead::Closed;

        char buffer[4096];
        ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        // Interrupted or would-block reads are retried.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
        {
            // At end of input, an unterminated last line is returned first. Closed comes only on
            // the next call, once the buffer is empty.
            if (s_Pending.empty())
                return EConsoleRead::Closed;
            line = std::move(s_Pending);
            s_Pending.clear();
            return EConsoleRead::Line;
        }
        s_Pending.append(buffer, static_cast<size_t>(got));
    }
}

int ReadKey()
{
    termios saved;
    if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &saved) != 0)
        return -1;
    termios raw = saved;
    // Clearing ISIG lets Ctrl+C arrive as a byte instead of a signal. VMIN 1 with VTIME 0 makes
    // read wait for exactly one byte.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    unsigned char key;
    ssize_t got;
    do
        got = ::read(STDIN_FILENO, &key, 1);
    while (got < 0 && errno == EINTR);

    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Returns -1 when standard input is not a terminal or the read fails.
    return got == 1 ? key : -1;
}

} // namespace Platform
