#pragma once
// A scripting host with a small reflected model and one script engine; scripts run
// in environments created per test. The model is the same for every language:
// record(...) hands values to the test, given() hands the test's value to the
// script, setTimeout(f, ms, ...) queues a timer the test fires, fail() fails with
// a last-error text, destroyEnvironment() gives up the calling environment; the
// root properties "platform" and "weather" (both "root property"), the namespace
// zoo (alias park) with the properties visitors and legs, the classes zoo.Animal,
// Dog and Sheep (which can be cloned), and the defines SIGNED_DEFINE and
// UNSIGNED_DEFINE.

#include "Engine/NativeState.h"
#include "Engine/ObjectValue.h"
#include "Engine/ScriptingHost.h"
#include "Engine/ScriptingVM.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A named animal; counts the live instances so tests can watch their lifetime.
class CAnimal : public Tessel3D::CBaseObject
{
public:
    CAnimal(Tessel3D::ReflectedClass* pClass, std::string name) : CBaseObject(pClass), m_Name(std::move(name))
    {
        ++s_LiveCount;
    }
    ~CAnimal() override { --s_LiveCount; }

    std::string m_Name;
    static inline int s_LiveCount = 0;
};

// A timer set by a script's setTimeout, fired by the test.
struct STimer
{
    Tessel3D::TRef<Tessel3D::CFunction> m_pFunction;
    int32_t m_Milliseconds;
    Tessel3D::TRef<Tessel3D::CArgumentArray> m_pArguments = Tessel3D::MakeRef<Tessel3D::CArgumentArray>();
};

// An expression and the description of the value it gives (see Describe).
struct SExpectation
{
    const char* m_pExpression;
    const char* m_pExpected;
};

class ScriptEngineFixture : public testing::Test
{
protected:
    // scriptName is the name every test script is loaded under.
    explicit ScriptEngineFixture(std::string scriptName);
    ~ScriptEngineFixture() override;

    // Enters the engine in the host and defines the model's classes in it.
    void AddEngine(std::unique_ptr<Tessel3D::CScriptingVM> pEngine);

    // A new environment, destroyed with the fixture.
    Tessel3D::CScriptEnvironment* NewEnvironment();
    // Destroys an environment before the fixture ends.
    void DestroyEnvironment(Tessel3D::CScriptEnvironment* pEnvironment);
    // The first environment, created on first use.
    Tessel3D::CScriptEnvironment* Environment();
    // Loads the text as the test script.
    bool Run(std::string_view script, Tessel3D::CScriptEnvironment* pEnvironment = nullptr);
    // The values of one record(...) call the script made.
    Tessel3D::CArgumentArray& Recorded(size_t call = 0);
    // Runs record(expression) and describes the first recorded value.
    std::string Evaluate(std::string_view expression);
    void ExpectEvaluations(std::initializer_list<SExpectation> expectations);
    // Fires every pending timer once, in order.
    void FireTimers();
    bool Logged(std::string_view line) const;

    Tessel3D::CScriptingHost m_Host;
    Tessel3D::CScriptingVM* m_pEngine = nullptr;
    Tessel3D::ReflectedClass* m_pAnimalClass = nullptr;
    Tessel3D::ReflectedClass* m_pDogClass = nullptr;
    Tessel3D::ReflectedClass* m_pSheepClass = nullptr;
    std::vector<Tessel3D::TRef<Tessel3D::CArgumentArray>> m_Records;
    Tessel3D::TRef<Tessel3D::CArgument> m_pGiven;
    std::vector<STimer> m_Timers;
    int32_t m_NamespaceValue = 7;
    CLogCapture m_Log;

private:
    // The test's native functions; their user data is the fixture.
    static bool Record(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool Given(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool SetTimeout(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool Fail(Tessel3D::CNativeState& state, int, void*);
    static bool DestroyCaller(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool GetVisitors(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool SetVisitors(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool GetPlatformProperty(Tessel3D::CNativeState& state, int, void*);
    static bool GetLegs(Tessel3D::CNativeState& state, int, void*);
    template <Tessel3D::ReflectedClass* ScriptEngineFixture::*CLASS>
    static bool ConstructAnimal(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool CloneSheep(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool GetAnimal(Tessel3D::CNativeState& state, void* pUserData, CAnimal*& pAnimal);
    // Methods and accessors answering the animal's name followed by SUFFIX.
    template <const char* SUFFIX> static bool NameWith(Tessel3D::CNativeState& state, int, void* pUserData);
    static bool SetName(Tessel3D::CNativeState& state, int, void* pUserData);

    void RegisterTestFunctions();
    void RegisterTestClasses();

    std::string m_ScriptName;
    std::vector<Tessel3D::CScriptEnvironment*> m_Environments;
};

// A compact description of a value: "integer 5", "long 2147483647", "double 2.5",
// "float 0.100000001", "string x", "array[integer 1, integer 2]", "map{x=integer 1}", ...
std::string Describe(const Tessel3D::CArgument* pValue);
