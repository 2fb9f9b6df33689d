#include "Engine/ScriptingHost.h"
#include "Engine/Stream.h"
#include "LuaScripting/LuaScripting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace Tessel3D;

// Finalisers of script objects may still call native functions while the host is
// torn down; the reflected model they reach must still exist then.
TEST(LuaTeardown, FinalisersCallingNativeFunctionsRunBeforeTheModelIsFreed)
{
    auto pHost = std::make_unique<CScriptingHost>();
    auto pOwnedLua = std::make_unique<CLuaScripting>(pHost.get());
    CLuaScripting* pLua = pOwnedLua.get();
    pHost->AddVM(std::move(pOwnedLua));
    ASSERT_TRUE(pLua->DefineClasses());

    CScriptEnvironment* pEnvironment = pLua->CreateEnvironment("teardown");
    ASSERT_NE(pEnvironment, nullptr);
    constexpr std::string_view script = "keep = setmetatable({}, { __gc = function() toColour(1, 2, 3) end })";
    CMemoryStream stream(script.data(), script.size());
    ASSERT_TRUE(pEnvironment->LoadScript(&stream, "teardown.lua"));
    pEnvironment->Destroy();

    // Under AddressSanitizer a finaliser reaching freed functions fails here.
    pHost.reset();
}
