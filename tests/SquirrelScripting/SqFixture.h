#pragma once
// A scripting host with a few test functions, a namespace with properties, two
// defines and the Squirrel engine; scripts run in environments created per test.
// Scripts hand values to the test through `record(...)`, and the test hands a
// value to scripts through `given()`.

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "SqScriptEnvironment.h"
#include "SqScripting.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A Squirrel expression and the description of the value it gives (see Describe).
struct SExpectation
{
    const char* m_pExpression;
    const char* m_pExpected;
};

class SqFixture : public testing::Test
{
protected:
    SqFixture();
    ~SqFixture() override;

    // A new environment, destroyed with the fixture.
    Tessel3D::CSqScriptEnvironment* NewEnvironment();
    // Destroys an environment before the fixture ends.
    void DestroyEnvironment(Tessel3D::CScriptEnvironment* pEnvironment);
    // The first environment, created on first use.
    Tessel3D::CSqScriptEnvironment* Environment();
    // Loads the text as the script "test.nut".
    bool Run(std::string_view script, Tessel3D::CScriptEnvironment* pEnvironment = nullptr);
    // The values of one `record(...)` call the script made.
    Tessel3D::CArgumentArray& Recorded(size_t call = 0);
    // Runs record(expression) and describes the recorded value.
    std::string Evaluate(std::string_view expression);
    void ExpectEvaluations(std::initializer_list<SExpectation> expectations);
    // The lines logged since the last call.
    std::vector<std::string> TakeLog();

    Tessel3D::CScriptingHost m_Host;
    Tessel3D::CSqScripting* m_pEngine = nullptr;
    std::vector<Tessel3D::TRef<Tessel3D::CArgumentArray>> m_Records;
    Tessel3D::TRef<Tessel3D::CArgument> m_pGiven;
    int32_t m_Visitors = 7;
    CLogCapture m_Log;

private:
    static bool Record(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool Given(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool Fail(Tessel3D::CNativeState& state, int, void*);
    static bool GetVisitors(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool SetVisitors(Tessel3D::CNativeState& state, int, void* pUserData);

    std::vector<Tessel3D::CScriptEnvironment*> m_Environments;
    size_t m_LogRead = 0;
};

// A compact description of a value: "integer 5", "long 2147483647", "float 0.1",
// "string x", "array[integer 1, null]", "map{x=integer 1}", "sqref table", ...
std::string Describe(const Tessel3D::CArgument* pValue);
