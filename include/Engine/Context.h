#pragma once
// The process context: the one engine object every subsystem reaches through
// GetContext(). It owns the logger, the virtual file system and the HTTP
// user-agent text, and echoes every log line to the console in its level's colour. It lives on the entry point's
// stack: created first, destroyed last (which writes the log's closing banner).

#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Tessel3D
{

class CFileSystem;

// Writes log lines to the log file: "<time> " when a timestamp format is set, the
// level's ten-character tag for levels above 0, the message and "\r\n". The
// message's control characters are escaped (EscapeControlCharacters), so text from
// outside can neither break a line nor forge one. One write per line under a lock,
// so lines from several threads never interleave.
class Logger
{
public:
    // Longest timestamp format kept, in UTF-16 code units.
    static constexpr size_t MAX_TIMESTAMP_FORMAT = 64;
    // Longest formatted time written, in UTF-16 code units.
    static constexpr size_t MAX_TIMESTAMP = 512;

    // An empty format writes no timestamp.
    void SetTimestampFormat(std::string_view format);

    // Takes the stream as the log file and writes the opening banner.
    void SetLogFile(TRef<Stream> pFile);
    // Writes one line to the log file only (nothing happens without one).
    void Write(int level, std::string_view message);
    // Writes the closing banner and releases the log file.
    void Close();

    // Console colour of a level, as a console text attribute.
    static uint16_t GetLevelColour(int level);

private:
    void WriteLocked(int level, std::string_view message);

    std::mutex m_Lock;
    std::string m_TimestampFormat;
    TRef<Stream> m_pFile;
};

class Context
{
public:
    explicit Context(std::string_view timestampFormat = {});
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // Writes the closing banner; clears the process context if it is this one.
    ~Context();

    // Starts the engine clock, makes this the process context, seeds rand, creates
    // the file system with the working directory as its first mount and builds
    // the user agent. Throws XErrnoException when the working directory cannot be
    // read.
    void Initialise();

    Logger& GetLogger() { return m_Logger; }
    // Null before Initialise.
    CFileSystem* GetFileSystem() const { return m_pFileSystem.get(); }
    // Opens the log file through the file system: the path is expanded once with
    // strftime conversions against the local time ("logs/%Y.log"), an existing
    // file is appended to and a missing one created with its directories. False, and no log file, when the path is
    // empty or the file cannot be opened.
    bool OpenLogFile(std::string_view logPath);
    // Writes a formatted line to the log file and to the console, each with its
    // control characters escaped.
    void Log(int level, std::string_view line);

    // "Tessel3D/1.2.0  (Linux <release>; <machine>)" after Initialise, plus what
    // the host appends.
    const std::string& GetUserAgent() const { return m_UserAgent; }
    // Appends one space (unless the user agent is empty) and the text.
    void AppendUserAgent(std::string_view text);

private:
    Logger m_Logger;
    std::unique_ptr<CFileSystem> m_pFileSystem;
    std::string m_UserAgent;
};

// The process context, or nullptr before one is initialised.
Context* GetContext();

// The operating system's name ("Linux"), as scripts read it.
const std::string& GetOperatingSystemName();

} // namespace Tessel3D
