#include "Host/Host.h"

#include "Game/RivoServer.h"
#include "Host/CommandLine.h"
#include "Host/InputThread.h"
#include "Host/MainLoop.h"
#include "Version/ServerVersion.h"

#include "Engine/Assert.h"
#include "Engine/Chunk.h"
#include "Engine/Context.h"
#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Engine/PulseHistogram.h"
#include "Engine/Tar.h"
#include "Engine/UnhandledException.h"
#include "Platform/Console.h"
#include "Platform/EmbeddedArchive.h"
#include "Platform/Files.h"
#include "Platform/Privileges.h"
#include "Platform/Signals.h"
#include "Web/HttpClientLibrary.h"

#include <memory>

using namespace Tessel3D;

namespace
{

constexpr const char* LOG_TIMESTAMP_FORMAT = "%d/%m/%Y - %X";

// Routes the stop signals to the server's stop event for as long as it exists.
class CStopSignalRoute
{
public:
    explicit CStopSignalRoute(CEvent& stopEvent)
    {
        Platform::InstallStopSignals([&stopEvent] { stopEvent.Set(); });
    }
    ~CStopSignalRoute() { Platform::RemoveStopHook(); }
    CStopSignalRoute(const CStopSignalRoute&) = delete;
    CStopSignalRoute& operator=(const CStopSignalRoute&) = delete;
};

// Mounts the data archive linked into the executable after the working directory,
// so a real file shadows the archived file of the same path. An executable without
// the archive, or an archive that does not parse, runs without it.
void MountEmbeddedArchive(CFileSystem& fileSystem)
{
    std::span<const uint8_t> bytes = Platform::GetEmbeddedArchive();
    if (bytes.empty())
        return;
    auto pArchive = std::make_unique<CTARArchive>();
    if (pArchive->Load(MakeRef<CMemoryStream>(bytes.data(), bytes.size()).Get()))
        fileSystem.AddMount(std::move(pArchive));
}

// Asks before running as root; true to go on.
bool ConfirmRunningAsRoot()
{
    if (!Platform::IsRunningAsRoot())
        return true;
    LogWarning("*** The server is running as administrator! ***");
    LogWarning("*** This could allow possible exploits to take over your pc ***");
    LogWarning("*** Start with -allowadmin to ignore this warning ***");
    Platform::WriteStdout("Would you like to continue startup? (Y/[N])");
    int key = Platform::ReadKey();
    Platform::WriteStdout("\n");
    return key == 'Y' || key == 'y';
}

// Reads the configuration file (a plain file, relative to the working directory)
// into the server. False when it is missing, does not parse or is rejected; the
// reason has been logged.
bool LoadConfigurationFile(CBaseServer& server, const std::string& path)
{
    int fd = Platform::OpenFile(path, Platform::EFileMode::Read);
    if (fd < 0)
    {
        LogError("I can't start because server.xml doesn't exist...");
        return false;
    }
    std::unique_ptr<CElementChunk> pRoot = LoadDocument(MakeRef<CFileStream>(fd).Get());
    if (!pRoot)
    {
        LogError("I can't start because server.xml failed to parse...");
        return false;
    }
    return server.Configure(*pRoot);
}

// Runs the lines of "/commandline.txt" (when it exists) as privileged console
// lines, then "/dumpdoc" when -dumpdoc was given.
void RunStartupCommands(CBaseServer& server, CFileSystem& fileSystem)
{
    CCommandRegistry& commands = server.GetResourceMgr().GetCommands();
    if (TRef<Stream> pCommands = fileSystem.Open("/commandline.txt", false))
        commands.ExecuteStream(pCommands.Get());
    if (server.GetConfiguration().GetCommandLine().dumpDocumentation)
        commands.ExecuteLine("/dumpdoc", true);
}

int FailureExit()
{
    Platform::WriteStdout("Press any key to continue ...");
    Platform::ReadKey();
    Platform::WriteStdout("\n");
    return 1;
}

int RunServer(Context& context, int argc, const char* const* argv)
{
    context.Initialise();
    context.AppendUserAgent(SERVER_PRODUCT_TOKEN);

    CFileSystem& fileSystem = *context.GetFileSystem();
    MountEmbeddedArchive(fileSystem);

    const SCommandLine commandLine = ParseCommandLine(argc, argv);
    auto pServer = std::make_unique<CRivoServer>(fileSystem, commandLine, &context);
    CStopSignalRoute stopSignals(pServer->GetStopEvent());

    if (!commandLine.allowAdmin && !ConfirmRunningAsRoot())
        return 1;

    if (!LoadConfigurationFile(*pServer, commandLine.configPath))
        return FailureExit();
    if (!pServer->Start())
        return FailureExit();
    RunStartupCommands(*pServer, fileSystem);

    std::unique_ptr<CInputThread> pInputThread;
    if (!commandLine.noInput)
    {
        pInputThread = std::make_unique<CInputThread>(pServer->GetConsoleQueue());
        pInputThread->Start();
    }

    std::unique_ptr<CPulseHistogram> pPulseTimes;
    if (commandLine.pulseStatsPath)
        pPulseTimes = std::make_unique<CPulseHistogram>();
    RunMainLoop(*pServer, pPulseTimes.get());

    pInputThread.reset();
    if (pPulseTimes && !pPulseTimes->WriteFile(*commandLine.pulseStatsPath))
        LogError("Cannot write the pulse times to %s", commandLine.pulseStatsPath->c_str());
    LogInfo("Server shutting down...");
    pServer->Stop();
    return 0;
}

} // namespace

int RunHost(int argc, const char* const* argv)
{
    SetAssertionReportEnabled(false);
    // Set up before the server exists and cleaned up after it is gone.
    CHTTPClientLibrary httpClientLibrary;
    Context context(LOG_TIMESTAMP_FORMAT);
    try
    {
        return RunServer(context, argc, argv);
    }
    catch (const std::exception& exception)
    {
        ReportUnhandledException(exception);
        return 1;
    }
}
