#pragma once
// A command handler: built-in handlers (privileged-only, no resource) written in
// native code, and script handlers added by resources.

#include "Engine/BaseObject.h"
#include "Engine/Function.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tessel3D
{

class CCommandRegistry;
class CResource;

class CCommandHandler
{
public:
    explicit CCommandHandler(bool bPrivilegedOnly = true) : m_bPrivilegedOnly(bPrivilegedOnly) {}
    CCommandHandler(const CCommandHandler&) = delete;
    CCommandHandler& operator=(const CCommandHandler&) = delete;
    virtual ~CCommandHandler() = default;

    // name is the command as typed; parameters are none only for the unhandled-
    // command handler when the line had none. pClient is the issuing client, null
    // for the console.
    virtual void Handle(std::string_view name, std::optional<std::string_view> parameters, CBaseObject* pClient) = 0;

    bool IsPrivilegedOnly() const { return m_bPrivilegedOnly; }
    CResource* GetResource() const { return m_pResource; }
    const std::string& GetName() const { return m_Name; }
    uint32_t GetKey() const { return m_Key; }
    CCommandRegistry* GetRegistry() const { return m_pRegistry; }

private:
    friend class CCommandRegistry;

    CCommandRegistry* m_pRegistry = nullptr; // set when added
    CResource* m_pResource = nullptr;        // null for built-ins
    uint32_t m_Key = 0;
    std::string m_Name;
    bool m_bPrivilegedOnly;
};

// Calls a script function with the command name, the parameters and, when the
// registry passes the client, the issuing client (null for the console).
class CScriptCommandHandler : public CCommandHandler
{
public:
    explicit CScriptCommandHandler(CFunction* pFunction) : CCommandHandler(false), m_pFunction(pFunction) {}

    void Handle(std::string_view name, std::optional<std::string_view> parameters, CBaseObject* pClient) override;

private:
    TRef<CFunction> m_pFunction;
};

} // namespace Tessel3D
