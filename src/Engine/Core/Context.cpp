/*
 * Holds the process-wide engine context: the logger, a file system mounted at the working
 * directory, and the user-agent string. Initialise publishes the instance as the global returned
 * by GetContext and builds the file system. OpenLogFile returns false until Initialise has created
 * that file system. The destructor clears the global only while it still points to this instance.
 */
#include "Engine/Context.h"

#include "Engine/Exception.h"
#include "Engine/FileSystem.h"
#include "Engine/Text.h"
#include "Engine/Thread.h"
#include "Platform/Console.h"
#include "Platform/Files.h"
#include "Platform/LocalTime.h"
#include "Platform/SystemInfo.h"
#include "Version/EngineVersion.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace Tessel3D
{

namespace
{
std::atomic<Context*> s_pContext{nullptr};
}

Context* GetContext()
{
    // Acquire pairs with the release store in Initialise.
    return s_pContext.load(std::memory_order_acquire);
}

Context::Context(std::string_view timestampFormat)
{
    m_Logger.SetTimestampFormat(timestampFormat);
}

Context::~Context()
{
    m_pFileSystem.reset();
    m_Logger.Close();
    Context* pThis = this;
    // compare_exchange leaves the global alone when another context has replaced this one.
    s_pContext.compare_exchange_strong(pThis, nullptr);
}

void Context::Initialise()
{
    GetTimeMs();
    s_pContext.store(this, std::memory_order_release);
    // Seeds rand from the wall clock, so values differ from run to run.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    m_pFileSystem = std::make_unique<CFileSystem>();
    std::string workingDirectory = Platform::GetCurrentDirectory();
    if (workingDirectory.empty())
    {
        // An empty directory is taken as failure, and errno is read at once, before later calls
        // can overwrite it.
        int error = errno;
        throw XErrnoException(error, Platform::GetErrorText(error), __FILE__, __PRETTY_FUNCTION__, __LINE__);
    }
    m_pFileSystem->AddDirectoryMount(std::move(workingDirectory));

    Platform::SSystemDescription system = Platform::GetSystemDescription();
    // Cleared so that a repeated Initialise does not stack user-agent tokens.
    m_UserAgent.clear();
    AppendUserAgent(std::string("Tessel3D/") + ENGINE_VERSION);
    // The comment starts with a space of its own, so two spaces separate it from
    // the engine token, as clients and listing services have always seen it.
    AppendUserAgent(" (" + system.name + " " + system.release + "; " + system.machine + ")");
}

bool Context::OpenLogFile(std::string_view logPath)
{
    if (logPath.empty() || !m_pFileSystem)
        return false;
    // FormatLocalTime expands the given path with the current local time before the file is
    // opened.
    std::string path = Platform::FormatLocalTime(std::string(logPath));
    // An existing file is opened first, and a new one is created only if that fails; seeking to
    // the end makes new lines append.
    TRef<Stream> pFile = m_pFileSystem->Open(path, true);
    if (!pFile)
        pFile = m_pFileSystem->Create(path);
    if (!pFile || !pFile->Seek(0, SEEK_ORIGIN_END))
        return false;
    m_Logger.SetLogFile(std::move(pFile));
    return true;
}

void Context::Log(int level, std::string_view line)
{
    m_Logger.Write(level, line);
    // The console gets the escaped line in the level's colour, while the log file gets its own
    // layout from Logger.
    Platform::WriteConsoleLine(EscapeControlCharacters(line), Logger::GetLevelColour(level));
}

void Context::AppendUserAgent(std::string_view text)
{
    if (!m_UserAgent.empty())
        m_UserAgent += ' ';
    m_UserAgent += text;
}

const std::string& GetOperatingSystemName()
{
    // Computed once, on the first call.
    static const std::string name = Platform::GetSystemDescription().name;
    return name;
}

} // namespace Tessel3D
