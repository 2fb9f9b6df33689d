/*
 * Supplies the engine-independent test fixture. The constructor registers defines, native
 * functions, properties and the Animal, Dog and Sheep classes on the host's reflected root. A
 * derived fixture's constructor then calls AddEngine, which runs DefineClasses once all of them
 * exist. Every native gets the fixture back through the user-data pointer `this` given at
 * registration. Tests run scripts with Run in environments made on demand, read the values passed
 * to record() with Recorded, and compare the text that Describe makes. Environments still listed
 * are destroyed with the fixture.
 */
#include "TestSupport/ScriptEngineFixture.h"

#include "Engine/Function.h"

#include <algorithm>
#include <cstdio>

using namespace Tessel3D;

namespace
{

// The user data is the `this` pointer passed when each native was registered.
ScriptEngineFixture& FixtureOf(void* pUserData)
{
    return *static_cast<ScriptEngineFixture*>(pUserData);
}

} // namespace

bool ScriptEngineFixture::Record(CNativeState& state, int, void* pUserData)
{
    // Each record() call stores one array of all its arguments, so Recorded(n) holds the arguments
    // of the nth call since the last clear.
    auto pValues = MakeRef<CArgumentArray>();
    for (size_t i = 0; i < state.GetArgumentCount(); ++i)
        pValues->Append(TRef<CArgument>(state.GetArgument(i)));
    FixtureOf(pUserData).m_Records.push_back(pValues);
    return true;
}

bool ScriptEngineFixture::Given(CNativeState& state, int, void* pUserData)
{
    // With no m_pGiven set, nothing is appended to the return value.
    if (CArgument* pGiven = FixtureOf(pUserData).m_pGiven.Get())
        state.m_RVal.Append(TRef<CArgument>(pGiven));
    return true;
}

bool ScriptEngineFixture::SetTimeout(CNativeState& state, int, void* pUserData)
{
    STimer timer;
    CFunction* pFunction;
    // Argument 0 must be a function and argument 1 an integer; otherwise the call fails. Any
    // further arguments are stored to pass to the function later.
    if (!state.GetFunction(0, pFunction) || !state.GetInteger(1, timer.m_Milliseconds))
        return false;
    timer.m_pFunction = TRef<CFunction>(pFunction);
    for (size_t i = 2; i < state.GetArgumentCount(); ++i)
        timer.m_pArguments->Append(TRef<CArgument>(state.GetArgument(i)));
    // Timers are only queued here; FireTimers is what runs them.
    FixtureOf(pUserData).m_Timers.push_back(std::move(timer));
    return true;
}

bool ScriptEngineFixture::Fail(CNativeState& state, int, void*)
{
    // The formatted text becomes the script error "native failure 42".
    return state.SetError("native failure %d", 42);
}

bool ScriptEngineFixture::DestroyCaller(CNativeState& state, int, void* pUserData)
{
    // This destroys the environment of the script that made the call; a test shows that code still
    // runs until it returns.
    FixtureOf(pUserData).DestroyEnvironment(state.m_pEnvironment);
    return true;
}

bool ScriptEngineFixture::GetVisitors(CNativeState& state, int, void* pUserData)
{
    state.m_RVal.AppendInteger(FixtureOf(pUserData).m_NamespaceValue);
    return true;
}

bool ScriptEngineFixture::SetVisitors(CNativeState& state, int, void* pUserData)
{
    // Writes straight into m_NamespaceValue, and fails if argument 0 is not an integer.
    return state.GetInteger(0, FixtureOf(pUserData).m_NamespaceValue);
}

// Both "platform" and "weather" use this getter.
bool ScriptEngineFixture::GetPlatformProperty(CNativeState& state, int, void*)
{
    state.m_RVal.AppendString("root property");
    return true;
}

bool ScriptEngineFixture::GetLegs(CNativeState& state, int, void*)
{
    state.m_RVal.AppendInteger(4);
    return true;
}

// The pointer-to-member parameter lets one constructor serve Animal, Dog and Sheep. Each reads its
// own class pointer from the fixture when it is called.
template <ReflectedClass* ScriptEngineFixture::*CLASS>
bool ScriptEngineFixture::ConstructAnimal(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    auto pAnimal = MakeRef<CAnimal>(FixtureOf(pUserData).*CLASS, std::string(name));
    state.m_RVal.AppendObject(pAnimal.Get());
    return true;
}

bool ScriptEngineFixture::GetAnimal(CNativeState& state, void* pUserData, CAnimal*& pAnimal)
{
    // Dog and Sheep derive from Animal, and tests call Animal's methods on their instances, so
    // checking against the Animal class accepts all three.
    return state.GetThis(FixtureOf(pUserData).m_pAnimalClass, pAnimal);
}

bool ScriptEngineFixture::CloneSheep(CNativeState& state, int, void* pUserData)
{
    CAnimal* pSheep;
    if (!GetAnimal(state, pUserData, pSheep))
        return false;
    // A clone is a new object named "<name> again"; the original keeps its name.
    auto pClone = MakeRef<CAnimal>(FixtureOf(pUserData).m_pSheepClass, pSheep->m_Name + " again");
    state.m_RVal.AppendObject(pClone.Get());
    return true;
}

// The suffix parameter lets one function serve as the name getter, speak, fetch and the text form.
template <const char* SUFFIX> bool ScriptEngineFixture::NameWith(CNativeState& state, int, void* pUserData)
{
    CAnimal* pAnimal;
    if (!GetAnimal(state, pUserData, pAnimal))
        return false;
    state.m_RVal.AppendString(pAnimal->m_Name + SUFFIX);
    return true;
}

bool ScriptEngineFixture::SetName(CNativeState& state, int, void* pUserData)
{
    CAnimal* pAnimal;
    std::string_view name;
    if (!GetAnimal(state, pUserData, pAnimal) || !state.GetString(0, name))
        return false;
    pAnimal->m_Name = name;
    return true;
}

namespace
{

// These arrays are the template arguments for NameWith; the empty one makes it the plain name
// getter.
constexpr char NO_SUFFIX[] = "";
constexpr char SPEAKS[] = " speaks";
constexpr char FETCHES[] = " fetches";
constexpr char ANIMAL_TEXT[] = " the animal";

} // namespace

ScriptEngineFixture::ScriptEngineFixture(std::string scriptName) : m_ScriptName(std::move(scriptName))
{
    // One signed and one unsigned define, so tests can check how each kind converts.
    m_Host.GetDefines().AddDefine("SIGNED_DEFINE", -5);
    m_Host.GetDefines().AddUnsignedDefine("UNSIGNED_DEFINE", 0xFFFF0000u);
    RegisterTestFunctions();
    RegisterTestClasses();
}

void ScriptEngineFixture::AddEngine(std::unique_ptr<CScriptingVM> pEngine)
{
    // The raw pointer is kept before ownership moves to the host, and the engine is used through
    // it afterwards.
    m_pEngine = pEngine.get();
    m_Host.AddVM(std::move(pEngine));
    EXPECT_TRUE(m_pEngine->DefineClasses());
}

ScriptEngineFixture::~ScriptEngineFixture()
{
    // Only environments still listed are destroyed; DestroyEnvironment takes its environment off
    // the list first.
    for (CScriptEnvironment* pEnvironment : m_Environments)
        pEnvironment->Destroy();
}

void ScriptEngineFixture::RegisterTestFunctions()
{
    ReflectedNamespace& root = m_Host.GetRoot();
    // Every native gets `this` as its user data, which FixtureOf casts back.
    root.AddFunction("record", ".*", Record, this);
    root.AddFunction("given", "", Given, this);
    root.AddFunction("setTimeout", "ci|.*", SetTimeout, this);
    root.AddFunction("fail", "", Fail, this);
    root.AddFunction("destroyEnvironment", "", DestroyCaller, this);
    // Neither root property has a setter, so both are read-only.
    root.AddProperty(this, "platform", ARGUMENT_STRING, GetPlatformProperty, nullptr);
    root.AddProperty(this, "weather", ARGUMENT_STRING, GetPlatformProperty, nullptr);

    ReflectedNamespace& zoo = root.AddNamespace("zoo");
    // The alias makes park a second name for the same namespace, so park.visitors reads zoo's
    // property.
    zoo.SetAlias("park");
    zoo.AddProperty(this, "visitors", ARGUMENT_INTEGER, GetVisitors, SetVisitors);
    zoo.AddProperty(this, "legs", ARGUMENT_INTEGER, GetLegs, nullptr);
}

void ScriptEngineFixture::RegisterTestClasses()
{
    // Animal lives in a child namespace and Dog, derived from it, in the root, so
    // the root's classes (Dog) are reached before their parent.
    ReflectedNamespace& zoo = *m_Host.GetRoot().FindNamespace("zoo");
    m_pAnimalClass = &zoo.AddClass("Animal");
    m_pAnimalClass->SetConstructor("s", ConstructAnimal<&ScriptEngineFixture::m_pAnimalClass>, this);
    m_pAnimalClass->SetToString(NameWith<ANIMAL_TEXT>, this);
    m_pAnimalClass->AddProperty(this, "name", ARGUMENT_STRING, NameWith<NO_SUFFIX>, SetName);
    m_pAnimalClass->AddProperty(this, "legs", ARGUMENT_INTEGER, GetLegs, nullptr);
    m_pAnimalClass->AddFunction("speak", "t", NameWith<SPEAKS>, this);

    // Dog and Sheep take Animal as their parent, so they get name, legs and speak without
    // registering them again.
    m_pDogClass = &m_Host.GetRoot().AddClass("Dog", m_pAnimalClass);
    m_pDogClass->SetConstructor("s", ConstructAnimal<&ScriptEngineFixture::m_pDogClass>, this);
    m_pDogClass->AddFunction("fetch", "t", NameWith<FETCHES>, this);

    m_pSheepClass = &m_Host.GetRoot().AddClass("Sheep", m_pAnimalClass);
    m_pSheepClass->SetConstructor("s", ConstructAnimal<&ScriptEngineFixture::m_pSheepClass>, this);
    m_pSheepClass->SetClone(CloneSheep, this);
}

CScriptEnvironment* ScriptEngineFixture::NewEnvironment()
{
    CScriptEnvironment* pEnvironment = m_pEngine->CreateEnvironment("test");
    EXPECT_TRUE(pEnvironment);
    // Listing the environment lets the destructor destroy it.
    m_Environments.push_back(pEnvironment);
    return pEnvironment;
}

void ScriptEngineFixture::DestroyEnvironment(CScriptEnvironment* pEnvironment)
{
    // The environment is taken off the list before Destroy, so the destructor will not destroy it
    // a second time.
    std::erase(m_Environments, pEnvironment);
    pEnvironment->Destroy();
}

CScriptEnvironment* ScriptEngineFixture::Environment()
{
    // The first environment is made on first use and reused afterwards; Run uses it when no
    // environment is given.
    return m_Environments.empty() ? NewEnvironment() : m_Environments.front();
}

bool ScriptEngineFixture::Run(std::string_view script, CScriptEnvironment* pEnvironment)
{
    auto pStream = MakeRef<CMemoryStream>(script.data(), script.size());
    // Scripts load under m_ScriptName, which is the name error logs show (test.nut for the
    // Squirrel fixture).
    return (pEnvironment ? pEnvironment : Environment())->LoadScript(pStream.Get(), m_ScriptName);
}

CArgumentArray& ScriptEngineFixture::Recorded(size_t call)
{
    // An out-of-range call reports a failure and returns a shared empty array, so the caller never
    // indexes past m_Records.
    static CArgumentArray empty;
    EXPECT_LT(call, m_Records.size()) << "record() was not called";
    return call < m_Records.size() ? *m_Records[call] : empty;
}

std::string ScriptEngineFixture::Evaluate(std::string_view expression)
{
    // Records are cleared first, so the record read back is the one this expression made.
    m_Records.clear();
    std::string script = "record(" + std::string(expression) + ")";
    EXPECT_TRUE(Run(script)) << script;
    return Describe(Recorded().Get(0));
}

void ScriptEngineFixture::ExpectEvaluations(std::initializer_list<SExpectation> expectations)
{
    for (const SExpectation& expectation : expectations)
        EXPECT_EQ(Evaluate(expectation.m_pExpression), expectation.m_pExpected) << expectation.m_pExpression;
}

void ScriptEngineFixture::FireTimers()
{
    // The queue is moved out before any callback runs, so timers added by a callback wait for the
    // next FireTimers. clear() makes the moved-from vector empty for certain.
    std::vector<STimer> timers = std::move(m_Timers);
    m_Timers.clear();
    for (STimer& timer : timers)
        timer.m_pFunction->Call(timer.m_pArguments.Get(), nullptr);
}

bool ScriptEngineFixture::Logged(std::string_view line) const
{
    // This searches the whole log, including lines already returned by TakeLog.
    return std::find(m_Log.Lines().begin(), m_Log.Lines().end(), line) != m_Log.Lines().end();
}

std::string Describe(const CArgument* pValue)
{
    if (!pValue)
        return "none";
    std::string_view text;
    char number[64];
    switch (pValue->GetType())
    {
    case ARGUMENT_NIL:
        return "nil";
    case ARGUMENT_UNDEFINED:
        return "undefined";
    case ARGUMENT_BOOLEAN:
        return pValue->ToBoolean() ? "true" : "false";
    case ARGUMENT_STRING:
        pValue->ToString(text);
        return "string " + std::string(text);
    case ARGUMENT_INTEGER:
        return "integer " + std::to_string(static_cast<const CArgumentInteger*>(pValue)->GetValue());
    case ARGUMENT_LONGINTEGER:
        return "long " + std::to_string(static_cast<const CArgumentLongInteger*>(pValue)->GetValue());
    case ARGUMENT_DOUBLE:
        std::snprintf(number, sizeof(number), "double %g", static_cast<const CArgumentDouble*>(pValue)->GetValue());
        return number;
    case ARGUMENT_FLOAT:
        // Floats print with 9 significant digits, enough to show single-precision rounding, so 0.1
        // reads 0.100000001. Doubles use %g's 6 digits.
        std::snprintf(number, sizeof(number), "float %.9g", static_cast<const CArgumentFloat*>(pValue)->GetValue());
        return number;
    case ARGUMENT_FUNCTION:
        return "function";
    case ARGUMENT_BYTES:
    {
        std::string described = "bytes";
        for (uint8_t byte : static_cast<const CArgumentBytes*>(pValue)->GetBytes())
        {
            std::snprintf(number, sizeof(number), " %02x", byte);
            described += number;
        }
        return described;
    }
    case ARGUMENT_VECTOR3D:
    {
        Vector3D vector;
        pValue->ToVector3D(vector);
        std::snprintf(number, sizeof(number), "vector3 (%g, %g, %g)", vector.x, vector.y, vector.z);
        return number;
    }
    case ARGUMENT_OBJECT:
    {
        // Only CAnimal objects show their class and name; any other object is just "object".
        auto* pAnimal = dynamic_cast<CAnimal*>(pValue->ToObject());
        return pAnimal ? "object " + pAnimal->GetClass()->GetName() + " " + pAnimal->m_Name : "object";
    }
    case ARGUMENT_ARRAY:
    {
        std::string described = "array[";
        for (const auto& pElement : static_cast<const CArgumentArray*>(pValue)->GetElements())
            described += (described.back() == '[' ? "" : ", ") + Describe(pElement.Get());
        return described + "]";
    }
    case ARGUMENT_MAP:
    {
        std::vector<std::string> entries;
        for (const auto& [key, pEntry] : static_cast<const CArgumentMap*>(pValue)->GetEntries())
            entries.push_back(key + "=" + Describe(pEntry.Get()));
        // Entries are sorted so the text does not depend on the map's own order.
        std::sort(entries.begin(), entries.end());
        std::string described = "map{";
        for (const std::string& entry : entries)
            described += (described.back() == '{' ? "" : ", ") + entry;
        return described + "}";
    }
    default:
        // Any other type falls back to its type name.
        return GetArgumentTypeName(pValue->GetType());
    }
}
