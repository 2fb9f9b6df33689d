/*
 * Calls a script function for a command with the command name, the parameters or an empty string,
 * and, when the registry passes clients, the client object, which is null for console lines.
 */
#include "Engine/Arguments.h"
#include "Scripting/Commands/CommandHandler.h"
#include "Scripting/Commands/CommandRegistry.h"

namespace Tessel3D
{

void CScriptCommandHandler::Handle(std::string_view name, std::optional<std::string_view> parameters,
                                   CBaseObject* pClient)
{
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendString(name);
    pArguments->AppendString(parameters.value_or(""));
    if (GetRegistry()->IsPassingClient())
        pArguments->AppendObject(pClient);
    m_pFunction->Call(pArguments.Get(), nullptr);
}

} // namespace Tessel3D
