/* Object probes: the ProbeObject class (constructor, methods, a property, a text
   form and a destruction handler), IBaseObject, IStream and IFunction. */
#include "Probe.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Provides the native side of the ProbeObject class and checks how objects, streams and functions
   behave through the module interface. Each ProbeObject made by ReturnNewObject owns a calloc'd
   ProbeData, holding a name and a label, as its user data. OnDestroyed logs a line, frees that
   data and counts the destruction in g_Destroyed, which destroyed() reports. Methods reach the
   data through ThisData, which checks `this` against g_ProbeClass. RegisterObjectProbes attaches
   the constructor, clone, move, text form, methods and label property to g_ProbeClass, so
   g_ProbeClass must exist before it runs. */
typedef struct ProbeData
{
    /* Both fields are 32 bytes; snprintf cuts longer names and labels to 31 characters. */
    char name[32];
    char label[32];
} ProbeData;

/* Counts every OnDestroyed run for the life of the module and is never reset. */
static int g_Destroyed;

static void OnDestroyed(IBaseObject* object, void* userData)
{
    ProbeData* data = (ProbeData*)CALL(object, GetUserData);
    char text[96];
    /* userData is the text given to SetDestructionHandler, which is "handler" for each object made
       by ReturnNewObject. */
    snprintf(text, sizeof(text), "probe: %s destroyed (%s)", data ? data->name : "?", (const char*)userData);
    CALL(g_Module, Log, VORTAN_LOG_INFO, text);
    free(data);
    ++g_Destroyed;
}

/* Makes a ProbeObject named name and returns it as the call's result. */
static void ReturnNewObject(INativeState* state, const char* name)
{
    IBaseObject* object = NULL;
    CALL(g_Module, Create, &IID_IBaseObject, (void**)&object);
    CALL(object, SetClass, g_ProbeClass);
    ProbeData* data = calloc(1, sizeof(ProbeData));
    snprintf(data->name, sizeof(data->name), "%s", name);
    CALL(object, SetUserData, data);
    CALL(object, SetDestructionHandler, OnDestroyed, "handler");
    /* Only the first handler counts. */
    if (CALL(object, SetDestructionHandler, OnDestroyed, "second") != VORTAN_NOT_SUPPORTED ||
        CALL(object, SetDestructionHandler, NULL, NULL) != VORTAN_NULL_ARGUMENT)
        CALL(g_Module, Log, VORTAN_LOG_ERROR, "probe: destruction handler slots misbehave");
    /* The creation reference is released only after ReturnObject, which keeps the object alive
       while the state takes it. */
    CALL(state, ReturnObject, object);
    CALL(object, Release);
}

static bool Construct(INativeState* state, int argumentCount, void* userData)
{
    (void)userData;
    /* With no argument the object is named "unnamed"; a null from GetString fails the call. */
    const char* name = argumentCount > 0 ? CALL(state, GetString, 0, NULL) : "unnamed";
    if (!name)
        return false;
    ReturnNewObject(state, name);
    return true;
}

/* The data behind `this`, or null after the state's error. */
static ProbeData* ThisData(INativeState* state)
{
    IBaseObject* object = NULL;
    if (!CALL(state, GetThis, &object, g_ProbeClass))
        return NULL;
    ProbeData* data = (ProbeData*)CALL(object, GetUserData);
    /* Only the user data pointer is kept; the reference from GetThis is released before returning. */
    CALL(object, Release);
    if (!data)
        CALL(state, SetError, "no probe data");
    return data;
}

static bool Name(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    ProbeData* data = ThisData(state);
    return data && CALL(state, ReturnString, data->name) == VORTAN_OK;
}

static bool ToText(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    ProbeData* data = ThisData(state);
    if (!data)
        return false;
    char text[64];
    snprintf(text, sizeof(text), "ProbeObject(%s)", data->name);
    return CALL(state, ReturnString, text) == VORTAN_OK;
}

/* clone: a new object named after this one with "+" appended. */
static bool Clone(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    ProbeData* data = ThisData(state);
    if (!data)
        return false;
    char name[40];
    /* Names grow by one "+" per clone, so "a" becomes "a+" and then "a++", until ReturnNewObject
       cuts them to 31 characters. */
    snprintf(name, sizeof(name), "%s+", data->name);
    ReturnNewObject(state, name);
    return true;
}

/* move: this object's label goes to the destination (argument 1). */
static bool Move(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    ProbeData* data = ThisData(state);
    IBaseObject* destination = NULL;
    if (!data || !CALL(state, GetObject, g_ProbeClass, 0, false, &destination))
        return false;
    ProbeData* target = (ProbeData*)CALL(destination, GetUserData);
    memcpy(target->label, data->label, sizeof(target->label));
    /* After a move the source label is empty, so its label property falls back to the property's
       user data text. */
    data->label[0] = '\0';
    CALL(destination, Release);
    return true;
}

static bool GetAnswer(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    return CALL(state, ReturnString, (const char*)userData) == VORTAN_OK;
}

/* An empty label reads as "no label", the text RegisterObjectProbes gives as the property's user
   data. */
static bool GetLabel(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    ProbeData* data = ThisData(state);
    if (!data)
        return false;
    /* Getter and setter share the property's user data. */
    return CALL(state, ReturnString, data->label[0] ? data->label : (const char*)userData) == VORTAN_OK;
}

static bool SetLabel(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    ProbeData* data = ThisData(state);
    const char* label = data ? CALL(state, GetString, 0, NULL) : NULL;
    if (!label)
        return false;
    /* A label longer than 31 characters is cut to fit the 32-byte field. */
    snprintf(data->label, sizeof(data->label), "%s", label);
    return true;
}

/* check(): `this` must be an OtherObject, which a ProbeObject is not. */
static bool Check(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    IBaseObject* object = NULL;
    /* Only VORTAN_FAILED fails the call; any other status is returned as the call's integer
       result, so scripts can see it. */
    int32_t status = CALL(state, GetThisObject, &object, g_OtherClass);
    if (status == VORTAN_FAILED)
        return false;
    if (object)
        CALL(object, Release);
    return CALL(state, ReturnInt32, status) == VORTAN_OK;
}

/* inspect(): IBaseObject slots on `this`. */
static bool Inspect(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    Report report;
    ReportStart(&report);
    IBaseObject* object = NULL;
    /* A null class asks for `this` without a class check. If that request fails, the report holds
       only the "this" entry. */
    int32_t status = CALL(state, GetThisObject, &object, NULL);
    ReportAdd(&report, "this", "%d", status);
    if (status != VORTAN_OK)
        return ReportReturn(&report, state);
    /* thisNull, the null case of isA and classNull record the statuses the slots give for null
       arguments. */
    ReportAdd(&report, "thisNull", "%d", CALL(state, GetThisObject, NULL, NULL));
    ReportAdd(&report, "isA", "%d,%d,%d", CALL(object, IsA, g_ProbeClass), CALL(object, IsA, g_OtherClass),
              CALL(object, IsA, NULL));
    IReflectedClass* cls = NULL;
    CALL(object, GetClass, &cls);
    ReportAdd(&report, "class", "%s", cls ? CALL(cls, GetName) : "null");
    /* classCached shows whether GetClass returns the same pointer that AddClass stored in
       g_ProbeClass. */
    ReportAdd(&report, "classCached", "%s", cls == g_ProbeClass ? "yes" : "no");
    if (cls)
        CALL(cls, Release);
    ReportAdd(&report, "classNull", "%d", CALL(object, GetClass, NULL));
    ReportAdd(&report, "data", "%s", ((ProbeData*)CALL(object, GetUserData))->name);
    IBaseObject* same = NULL;
    CALL(object, QueryInterface, &IID_IBaseObject, (void**)&same);
    ReportAdd(&report, "cached", "%s", same == object ? "yes" : "no");
    CALL(same, Release);
    /* untouched gives the refused query a non-null out pointer; only the status of that query is
       recorded. */
    void* untouched = &report;
    ReportAdd(&report, "asStream", "%d", CALL(object, QueryInterface, &IID_IStream, &untouched));
    CALL(object, Release);
    return ReportReturn(&report, state);
}

/* plain(): an object made without a class. */
static bool Plain(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    IBaseObject* object = NULL;
    /* cls starts at g_ProbeClass, so the report shows "null" only if GetClass writes null for an
       object made without a class. */
    IReflectedClass* cls = g_ProbeClass;
    CALL(g_Module, Create, &IID_IBaseObject, (void**)&object);
    CALL(object, GetClass, &cls);
    CALL(object, SetUserData, (void*)"kept");
    Report report;
    ReportStart(&report);
    ReportAdd(&report, "class", "%s", cls ? "set" : "null");
    ReportAdd(&report, "data", "%s", (const char*)CALL(object, GetUserData));
    /* The report records the count that Release returns for the reference from Create. */
    ReportAdd(&report, "release", "%u", CALL(object, Release));
    return ReportReturn(&report, state);
}

static bool Destroyed(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    return CALL(state, ReturnInt32, g_Destroyed) == VORTAN_OK;
}

/* call(f, arguments...): f's first result, or "no result". */
static bool Call(INativeState* state, int argumentCount, void* userData)
{
    (void)userData;
    IFunction* function = NULL;
    if (!CALL(state, GetFunction, 0, &function))
        return false;
    IArgumentFactory* factory = NewFactory();
    IArgument* argumentsValue = NULL;
    IArgument* resultsValue = NULL;
    IArray* arguments = NULL;
    IArray* results = NULL;
    CALL(factory, CreateArray, &argumentsValue);
    CALL(factory, CreateArray, &resultsValue);
    CALL(argumentsValue, QueryInterface, &IID_IArray, (void**)&arguments);
    CALL(resultsValue, QueryInterface, &IID_IArray, (void**)&results);
    /* Index 0 holds the function, so arguments 1 and up are passed on in order; call(f) alone
       passes an empty list. */
    for (int i = 1; i < argumentCount; ++i)
    {
        IArgument* value = NULL;
        CALL(state, GetArgument, (size_t)i, &value);
        CALL(arguments, Append, value);
        CALL(value, Release);
    }
    bool succeeded = CALL(function, Call, arguments, results) == VORTAN_OK;
    IArgument* first = NULL;
    if (!succeeded)
    {
        /* On failure the module's last error text goes into the call's error, and the call returns
           false. */
        const char* error = CALL(g_Module, GetError);
        CALL(state, SetError, "call failed: %s", error);
    }
    else if (CALL(results, Get, 0, &first) == VORTAN_OK)
    {
        CALL(state, Return, first);
        CALL(first, Release);
    }
    else
        CALL(state, ReturnString, "no result");
    CALL(results, Release);
    CALL(arguments, Release);
    CALL(resultsValue, Release);
    CALL(argumentsValue, Release);
    CALL(factory, Release);
    CALL(function, Release);
    return succeeded;
}

/* stream(s): a new stream object over the stream of s. */
static bool Stream(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    IArgument* value = NULL;
    IStream* stream = NULL;
    if (CALL(state, GetArgument, 0, &value) != VORTAN_OK)
        return CALL(state, SetError, "stream needs a stream");
    int32_t status = CALL(value, GetStream, &stream);
    CALL(value, Release);
    if (status != VORTAN_OK)
        return CALL(state, SetError, "not a stream: %d", status);
    IBaseObject* holder = NULL;
    IStream* back = NULL;
    CALL(stream, QueryInterface, &IID_IBaseObject, (void**)&holder);
    CALL(holder, QueryInterface, &IID_IStream, (void**)&back);
    /* A query from the stream to its base object and back should land on the same IStream pointer.
       On a mismatch, the stream has already been posted when the error is set. */
    bool same = back == stream;
    CALL(back, Release);
    CALL(holder, Release);
    CALL(state, ReturnStream, stream);
    CALL(stream, Release);
    return same || CALL(state, SetError, "stream wrappers differ");
}

void RegisterObjectProbes(IReflectedNamespace* space)
{
    CALL(g_ProbeClass, SetConstructor, "|s", Construct, NULL);
    CALL(g_ProbeClass, SetToString, ToText, NULL);
    CALL(g_ProbeClass, SetClone, Clone, NULL);
    CALL(g_ProbeClass, SetMove, Move, NULL);
    CALL(g_ProbeClass, AddMethod, "name", "t", Name, NULL);
    CALL(g_ProbeClass, AddMethod, "check", "t", Check, NULL);
    CALL(g_ProbeClass, AddMethod, "inspect", "t", Inspect, NULL);
    /* The text "no label" is passed as the property's user data, and GetLabel shows it for an
       empty label. */
    CALL(g_ProbeClass, AddProperty, (void*)"no label", "label", VORTAN_ARGUMENT_STRING, GetLabel, SetLabel);
    CALL(space, AddFunction, "plain", "", Plain, NULL);
    CALL(space, AddFunction, "destroyed", "", Destroyed, NULL);
    /* call takes a function followed by any number of values, which Call passes on. */
    CALL(space, AddFunction, "call", "c|.*", Call, NULL);
    CALL(space, AddFunction, "stream", "x", Stream, NULL);
    /* answer is a read-only namespace property whose getter returns its user data text, "42". */
    CALL(space, AddProperty, (void*)"42", "answer", VORTAN_ARGUMENT_STRING, GetAnswer, NULL);
}
