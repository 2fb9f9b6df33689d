/*
 * Writes log lines to a file under a mutex. Each line gets an optional timestamp and a level tag,
 * and control characters in it are escaped. SetLogFile writes a start banner with the engine
 * version and system description, and Close writes an end banner and drops the file. Every public
 * method locks m_Lock and then calls WriteLocked, which does nothing while no file is set.
 */
#include "Engine/Context.h"
#include "Engine/Text.h"
#include "Platform/LocalTime.h"
#include "Platform/SystemInfo.h"
#include "Version/EngineVersion.h"

namespace Tessel3D
{

namespace
{

// tag begins each file line; colour is passed to the console.
struct LevelStyle
{
    const char* tag;
    uint16_t colour;
};

// Indexed by level; level 0 lines carry no tag.
constexpr LevelStyle LEVEL_STYLES[] = {
    {"", 0x0A},           {"[VERBOSE] ", 0x0A}, {"[DEBUG]   ", 0x0A}, {"[INFO]    ", 0x0A},
    {"[WARN]    ", 0x0E}, {"[ERROR]   ", 0x0C}, {"[CRITICAL]", 0xCF},
};

const LevelStyle& GetLevelStyle(int level)
{
    constexpr int LEVEL_COUNT = sizeof(LEVEL_STYLES) / sizeof(LEVEL_STYLES[0]);
    // A level out of range falls back to entry 0, so level 9 is written with no tag.
    return LEVEL_STYLES[level >= 0 && level < LEVEL_COUNT ? level : 0];
}

const std::string BANNER_RULE(60, '-');

} // namespace

uint16_t Logger::GetLevelColour(int level)
{
    return GetLevelStyle(level).colour;
}

void Logger::SetTimestampFormat(std::string_view format)
{
    std::lock_guard lock(m_Lock);
    // The format is capped at MAX_TIMESTAMP_FORMAT UTF-16 units.
    m_TimestampFormat = TruncateUtf16(format, MAX_TIMESTAMP_FORMAT);
}

void Logger::SetLogFile(TRef<Stream> pFile)
{
    std::lock_guard lock(m_Lock);
    m_pFile = std::move(pFile);
    if (!m_pFile)
        return;
    Platform::SSystemDescription system = Platform::GetSystemDescription();
    // Banner lines are written at level 0, so they carry no tag.
    WriteLocked(0, BANNER_RULE);
    WriteLocked(0, "--------------------- Logging Started ----------------------");
    WriteLocked(0, BANNER_RULE);
    WriteLocked(0, FormatString("Tessel %d.%d.%d", ENGINE_VERSION_MAJOR, ENGINE_VERSION_MINOR, ENGINE_VERSION_PATCH));
    WriteLocked(0, "Platform: " + system.name);
    WriteLocked(0, system.name + " " + system.release + " " + system.machine);
    if (std::string processor = Platform::GetProcessorBrand(); !processor.empty())
        WriteLocked(0, processor);
    WriteLocked(0, BANNER_RULE);
}

void Logger::Write(int level, std::string_view message)
{
    std::lock_guard lock(m_Lock);
    WriteLocked(level, message);
}

void Logger::Close()
{
    std::lock_guard lock(m_Lock);
    if (!m_pFile)
        return;
    WriteLocked(0, BANNER_RULE);
    WriteLocked(0, "---------------------- Logging Ended -----------------------");
    WriteLocked(0, BANNER_RULE);
    m_pFile.Reset();
}

// Callers must already hold m_Lock.
void Logger::WriteLocked(int level, std::string_view message)
{
    if (!m_pFile)
        return;
    std::string line;
    if (!m_TimestampFormat.empty())
        line = "<" + TruncateUtf16(Platform::FormatLocalTime(m_TimestampFormat), MAX_TIMESTAMP) + "> ";
    line += GetLevelStyle(level).tag;
    line += EscapeControlCharacters(message);
    // Each line ends with CRLF.
    line += "\r\n";
    m_pFile->Write(line.data(), line.size());
}

} // namespace Tessel3D
