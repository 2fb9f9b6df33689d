// Runs the input as a command file and as one console line through a command
// registry with a built-in handler, a script-free unhandled handler and the
// resource commands of an empty resource manager.

#include "Engine/Assert.h"
#include "Engine/FileSystem.h"
#include "Scripting/Commands/ResourceCommands.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Tessel3D;

namespace
{

// Checks what a handler may rely on: the parameters fit and carry no line ends.
class CCheckingHandler : public CCommandHandler
{
public:
    void Handle(std::string_view, std::optional<std::string_view> parameters, CBaseObject*) override
    {
        std::string_view text = parameters.value_or("");
        if (text.size() >= 4 * CCommandRegistry::MAX_LINE_UNITS ||
            (!text.empty() && (text.back() == '\r' || text.back() == '\n')))
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    static CFileSystem fileSystem;
    static CResourceMgr manager(&fileSystem, false);
    CCommandRegistry& commands = manager.GetCommands();
    if (!commands.FindHandler("say"))
    {
        commands.AddCommandHandler(std::make_unique<CCheckingHandler>(), "say");
        commands.SetUnhandledHandler(std::make_unique<CCheckingHandler>());
        AddResourceCommands(manager);
    }

    auto pStream = MakeRef<CMemoryStream>(pData, size);
    commands.ExecuteStream(pStream.Get());
    std::string_view line(reinterpret_cast<const char*>(pData), size);
    commands.ExecuteLine(line, size % 2 == 0);
    commands.ExecuteCommand(line, nullptr, true);
    return 0;
}
