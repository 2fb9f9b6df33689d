// An example native module. Scripts in every language see, under module.example:
//   add(a, b)              the sum of two integers
//   greet(name)            "Hello, <name>!"
//   apply(f, value)        calls the script function f with value, returns its result
//   Counter([start])       a class: value (read and write), step (read only),
//                          increment([by]) and a text form; its native state is
//                          freed by the object's destruction callback
//   EXAMPLE_ANSWER         a define (42)
// Build it against sdk/VortanModule.h and list it in server.xml:
//   <modules><module src="modules/example"/></modules>

#include "VortanModule.h"

#include <cstdio>
#include <string>

using namespace Interfaces;

// Publishes three free functions, a Counter class and a define into the module's namespace when
// the server calls the register entry point, and keeps an extra reference to the module interface
// in g_pModule until the unregister entry point releases it. Each callback gets the script call's
// INativeState and reads its arguments by index. It then either posts a result and returns true,
// or returns false, in some cases after setting an error. Each script Counter owns a heap Counter
// through the object's user data. The destruction handler deletes that Counter and keeps
// g_LiveCounters in step. The callbacks use g_pModule and g_pCounterClass, which are set when
// registration runs.
VORTAN_MODULE_NAME("example");

namespace
{

IModuleInterface* g_pModule = nullptr;
IReflectedClass* g_pCounterClass = nullptr;
// Counters built and not yet destroyed: ConstructCounter adds one and ReleaseCounter takes one
// away.
int g_LiveCounters = 0;

// Native state behind each script Counter; step is set to 1 at construction and has no setter, so
// it never changes.
struct Counter
{
    int value = 0;
    int step = 1;
};

bool Add(INativeState* state, int, void*)
{
    int32_t a = 0;
    int32_t b = 0;
    // If either argument does not read as a 32-bit integer, the call ends with false and posts no
    // result.
    if (!state->GetInt32(0, &a) || !state->GetInt32(1, &b))
        return false;
    state->ReturnInt32(a + b);
    return true;
}

bool Greet(INativeState* state, int, void*)
{
    size_t length = 0;
    const char* name = state->GetString(0, &length);
    if (!name)
        return false;
    // A string that is present but empty is refused with an error; a null from GetString has
    // already ended the call above.
    if (length == 0)
        return state->SetError("greet needs a name");
    // The length from GetString bounds the copy, so greet("Ann") returns "Hello, Ann!".
    state->ReturnString(("Hello, " + std::string(name, length) + "!").c_str());
    return true;
}

bool Apply(INativeState* state, int, void*)
{
    Ref<IFunction> function;
    Ref<IArgument> value;
    // The value is taken as a generic IArgument, so a value of any script type is passed on to the
    // function unchanged.
    if (!state->GetFunction(0, function.Out()) || state->GetArgument(1, value.Out()) != VORTAN_OK)
        return state->SetError("apply needs a function and a value");

    Ref<IArgumentFactory> factory;
    Ref<IArgument> arguments;
    Ref<IArgument> results;
    // The argument list and the result list come from one factory. The function fills the result
    // list, and only its first entry becomes this call's result.
    g_pModule->Create(&IID_IArgumentFactory, reinterpret_cast<void**>(factory.Out()));
    factory->CreateArray(arguments.Out());
    factory->CreateArray(results.Out());
    Ref<IArray> argumentList = arguments.Query<IArray>();
    Ref<IArray> resultList = results.Query<IArray>();
    argumentList->Append(value.Get());
    if (function->Call(argumentList.Get(), resultList.Get()) != VORTAN_OK)
        return state->SetError("the function failed");

    Ref<IArgument> first;
    // If the function leaves no entry at index 0, the script sees undefined rather than an error.
    if (resultList->Get(0, first.Out()) == VORTAN_OK)
        state->Return(first.Get());
    else
        state->ReturnUndefined();
    return true;
}

void ReleaseCounter(IBaseObject* object, void*)
{
    delete static_cast<Counter*>(object->GetUserData());
    --g_LiveCounters;
    // Scripts may hold counters until the server has unregistered the module.
    if (!g_pModule)
        return;
    char text[64];
    std::snprintf(text, sizeof(text), "example: counter released, %d left", g_LiveCounters);
    g_pModule->Log(VORTAN_LOG_INFO, text);
}

bool ConstructCounter(INativeState* state, int argumentCount, void*)
{
    int32_t start = 0;
    // The start argument is optional. With no arguments the counter starts at 0, and a given
    // argument that is not an integer fails the call.
    if (argumentCount > 0 && !state->GetInt32(0, &start))
        return false;
    Ref<IBaseObject> object;
    g_pModule->Create(&IID_IBaseObject, reinterpret_cast<void**>(object.Out()));
    object->SetClass(g_pCounterClass);
    object->SetUserData(new Counter{start, 1});
    // This handler is the only place where the Counter stored as user data is deleted; it runs
    // when the script object is destroyed.
    object->SetDestructionHandler(ReleaseCounter, nullptr);
    ++g_LiveCounters;
    state->ReturnObject(object.Get());
    return true;
}

// The counter behind `this`, or null after setting the error.
Counter* ThisCounter(INativeState* state)
{
    Ref<IBaseObject> object;
    // GetThis checks `this` against g_pCounterClass, so a counter method called on another kind of
    // object stops here instead of misreading that object's user data.
    if (!state->GetThis(object.Out(), g_pCounterClass))
        return nullptr;
    return static_cast<Counter*>(object->GetUserData());
}

bool GetValue(INativeState* state, int, void*)
{
    Counter* counter = ThisCounter(state);
    return counter && state->ReturnInt32(counter->value) == VORTAN_OK;
}

bool SetValue(INativeState* state, int, void*)
{
    Counter* counter = ThisCounter(state);
    return counter && state->GetInt32(0, &counter->value);
}

bool GetStep(INativeState* state, int, void*)
{
    Counter* counter = ThisCounter(state);
    return counter && state->ReturnInt32(counter->step) == VORTAN_OK;
}

bool Increment(INativeState* state, int argumentCount, void*)
{
    Counter* counter = ThisCounter(state);
    if (!counter)
        return false;
    // With no argument the counter moves by its step. For example, Counter(5) incremented twice
    // gives 6 and then 7, and increment(10) after that gives 17.
    int32_t by = counter->step;
    if (argumentCount > 0 && !state->GetInt32(0, &by))
        return false;
    counter->value += by;
    state->ReturnInt32(counter->value);
    return true;
}

bool CounterText(INativeState* state, int, void*)
{
    Counter* counter = ThisCounter(state);
    if (!counter)
        return false;
    state->ReturnString(("Counter(" + std::to_string(counter->value) + ")").c_str());
    return true;
}

} // namespace

VORTAN_REGISTER_MODULE(space, module)
{
    // The server lets go of its own reference when this returns.
    g_pModule = module;
    g_pModule->AddRef();
    space->AddFunction("add", "ii", Add, nullptr);
    space->AddFunction("greet", "s", Greet, nullptr);
    // Each signature goes with the reads in its callback: Add reads two integers, Greet a string,
    // and Apply a function and then any value.
    space->AddFunction("apply", "c.", Apply, nullptr);

    space->AddClass(&g_pCounterClass, "Counter", nullptr);
    // The constructor signature marks its integer as optional, which ConstructCounter handles
    // through argumentCount.
    g_pCounterClass->SetConstructor("|i", ConstructCounter, nullptr);
    g_pCounterClass->SetToString(CounterText, nullptr);
    g_pCounterClass->AddMethod("increment", "t|i", Increment, nullptr);
    // value has a getter and a setter, while step has only a getter, so scripts can read step but
    // not assign it.
    g_pCounterClass->AddProperty(nullptr, "value", VORTAN_ARGUMENT_INTEGER, GetValue, SetValue);
    g_pCounterClass->AddProperty(nullptr, "step", VORTAN_ARGUMENT_INTEGER, GetStep, nullptr);

    Ref<IScripting> scripting;
    Ref<IDefineHandlers> defines;
    module->GetScripting(scripting.Out());
    scripting->GetDefineHandlers(defines.Out());
    defines->AddDefine("EXAMPLE_ANSWER", 42);

    module->Log(VORTAN_LOG_INFO, "example: registered");
    // Returning null means no context is passed back to the unregister entry point; the module
    // keeps its state in globals instead.
    return nullptr;
}

VORTAN_UNREGISTER_MODULE(context)
{
    // The class reference that AddClass filled in is dropped here. g_pModule is cleared last, so a
    // counter released after this skips its log line.
    if (g_pCounterClass)
        g_pCounterClass->Release();
    g_pCounterClass = nullptr;
    g_pModule->Log(VORTAN_LOG_INFO, "example: unregistered");
    g_pModule->Release();
    g_pModule = nullptr;
}
