#pragma once
// One handler of a named network event. Script handlers remember the environment
// that added them (removal by name is per environment) and that environment's
// resource (a stopping resource drops its handlers).

#include "Engine/Arguments.h"
#include "Engine/Function.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <string_view>

namespace Tessel3D
{

class CNetMachine;
class CNetworkHandlers;
class CResource;
class CScriptEnvironment;

class CNetworkHandler
{
public:
    CNetworkHandler() = default;
    CNetworkHandler(const CNetworkHandler&) = delete;
    CNetworkHandler& operator=(const CNetworkHandler&) = delete;
    virtual ~CNetworkHandler() = default;

    // Runs the handler for an event a client sent (pClient is null when none did).
    virtual void Call(CNetMachine* pClient, std::string_view name, const CArgumentArray& arguments) = 0;

    // The environment and resource that added the handler; null for native ones.
    virtual CScriptEnvironment* GetEnvironment() const { return nullptr; }
    virtual CResource* GetResource() const { return nullptr; }

    CNetworkHandlers* GetRegistry() const { return m_pRegistry; }
    // Set when removed during a dispatch; the handler is deleted when it ends.
    bool IsRemoved() const { return m_bRemoved; }

private:
    friend class CNetworkHandlers;

    CNetworkHandlers* m_pRegistry = nullptr;
    uint32_t m_NameHash = 0;
    bool m_bRemoved = false;
};

// Calls a script function with the sending client first (when the registry passes
// it) and then the event's arguments in the order they were sent.
class CScriptNetworkHandler final : public CNetworkHandler
{
public:
    // pEnvironment may be null; the handler keeps the function alive.
    CScriptNetworkHandler(CScriptEnvironment* pEnvironment, CFunction* pFunction);

    void Call(CNetMachine* pClient, std::string_view name, const CArgumentArray& arguments) override;

    CScriptEnvironment* GetEnvironment() const override { return m_pEnvironment; }
    CResource* GetResource() const override { return m_pResource; }

private:
    // Compared only, never dereferenced after construction: the environment may be
    // destroyed while the handler waits for a deferred deletion.
    CScriptEnvironment* m_pEnvironment;
    CResource* m_pResource;
    TRef<CFunction> m_pFunction;
};

} // namespace Tessel3D
