#pragma once
// The JavaScript engine, named "SpiderMonkey": one engine context for the process,
// created with the first environment, and one global object (a realm of its own)
// per resource. Promise jobs run as soon as they are queued, and every exception
// no script caught, rejected promises included, is logged by HandleError.

#include "Engine/ScriptingVM.h"

#include <memory>

struct JSContext;

namespace Tessel3D
{

class CJSScripting final : public CScriptingVM
{
public:
    static constexpr uint32_t HEAP_LIMIT = 32 * 1024 * 1024;
    static constexpr uint32_t NURSERY_SIZE = 16 * 1024 * 1024;

    explicit CJSScripting(CScriptingHost* pHost);
    ~CJSScripting() override;

    // Reflected classes reach JavaScript with the class binding; until then there
    // is nothing to define.
    bool DefineClasses() override;
    void CollectGarbage() override;
    // Null when the engine cannot be started (the reason has been logged); the
    // next call tries again.
    CScriptEnvironment* CreateEnvironment(std::string_view name) override;

    // Logs the pending exception (message, then file, line and column when the
    // error names a file) and clears it. The context must be in a realm.
    void HandleError();

    JSContext* GetContext() const { return m_cx; }

private:
    struct Callbacks;
    bool Initialise();

    JSContext* m_cx = nullptr;
    std::unique_ptr<Callbacks> m_pCallbacks;
};

} // namespace Tessel3D
