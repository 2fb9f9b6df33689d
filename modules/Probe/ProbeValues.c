/* Value probes: every INativeState accessor and return slot, every IArgument,
   IArray and IDictionary slot, and every IArgumentFactory creation slot. */
#include "Probe.h"

#include <string.h>

/* Exposes script functions that each exercise one group of value slots and answer either with the
   value itself or with a Report of statuses and readings. Several take a numeric kind as argument
   0, read through KindArgument, and switch on it. In returns the kind picks a return slot, in read
   an accessor applied to argument 1, and in factory a creation slot. The other functions work
   through IArgument, IArray and IDictionary directly, build lists and maps from their arguments,
   or make an inline function. g_LastStatus carries the status of returnTwice's second return to a
   later status() call. */
static const float MATRIX[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};

/* Written only by ReturnTwice and read by Status; it keeps its value until the next returnTwice
   call. */
static int32_t g_LastStatus;

/* The integer argument at the index, or -1. */
static int32_t KindArgument(INativeState* state, size_t index)
{
    /* kind starts at -1, which matches no case below, so a kind GetInt32 does not write leads to
       each switch's default branch. */
    int32_t kind = -1;
    CALL(state, GetInt32, index, &kind);
    return kind;
}

/* returns(kind): the result of one return slot. Slots that refuse their input
   return their status instead. */
static bool Returns(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    int32_t status = VORTAN_OK;
    switch (KindArgument(state, 0))
    {
    case 0:
        status = CALL(state, ReturnNull);
        break;
    case 1:
        status = CALL(state, ReturnUndefined);
        break;
    case 2:
        status = CALL(state, ReturnBoolean, true);
        break;
    case 3:
        status = CALL(state, ReturnStringWithLength, "abcdef", 3);
        break;
    case 4:
        status = CALL(state, ReturnString, "text");
        break;
    case 5:
        status = CALL(state, ReturnInt32, -7);
        break;
    case 6:
        status = CALL(state, ReturnUInt32, 0xFFFFFFFFu);
        break;
    case 7:
        status = CALL(state, ReturnInt64, (int64_t)1 << 40);
        break;
    case 8:
        status = CALL(state, ReturnUInt64, 3000000000u);
        break;
    case 9:
        status = CALL(state, ReturnFloat, 1.5f);
        break;
    case 10:
        status = CALL(state, ReturnDouble, 2.25);
        break;
    case 11:
        status = CALL(state, ReturnVector2D, 1.0f, 2.0f);
        break;
    case 12:
        status = CALL(state, ReturnVector3D, 1.0f, 2.0f, 3.0f);
        break;
    case 13:
        status = CALL(state, ReturnVector4D, 1.0f, 2.0f, 3.0f, 4.0f);
        break;
    case 14:
        status = CALL(state, ReturnMatrix4x4, MATRIX);
        break;
    /* Cases 15 to 19 pass null to slots that take a value; when a slot refuses, its status becomes
       the integer result instead. */
    case 15:
        status = CALL(state, Return, NULL);
        break;
    case 16:
        status = CALL(state, ReturnObject, NULL);
        break;
    case 17:
        status = CALL(state, ReturnString, NULL);
        break;
    case 18:
        status = CALL(state, ReturnMatrix4x4, NULL);
        break;
    case 19:
        status = CALL(state, ReturnStream, NULL);
        break;
    default:
        /* KindArgument is called again because the switch kept no copy of the kind for the error
           text. */
        return CALL(state, SetError, "unknown kind %d", KindArgument(state, 0));
    }
    /* A slot that succeeded leaves its own result; only a refused one is replaced by its status.
       For example, kind 17 returns the status that ReturnString gives for null. */
    if (status != VORTAN_OK)
        CALL(state, ReturnInt32, status);
    return true;
}

/* returnTwice(): the first result stays; status() tells what the second got. */
static bool ReturnTwice(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    CALL(state, ReturnString, "first");
    /* Its status is stored rather than checked, since this call already has a result; a later
       status() call returns it. */
    g_LastStatus = CALL(state, ReturnInt32, 2);
    return true;
}

static bool Status(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    return CALL(state, ReturnInt32, g_LastStatus) == VORTAN_OK;
}

/* read(kind, value): argument 1 through one checked accessor of the state. */
static bool Read(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    Report report;
    ReportStart(&report);
    bool flag = false;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0, x = 0, y = 0, z = 0, w = 0;
    double d = 0;
    float matrix[16];
    size_t length = 0;
    const char* text = NULL;
    /* reserved starts non-null, so case 14 can show whether GetReserved clears it. */
    void* reserved = &report;
    IBaseObject* object = NULL;
    IFunction* function = NULL;
    /* Each case reads argument 1 with one accessor, and a refused read ends the call with false.
       Cases 10, 14 and 15 report the outcome instead of failing. */
    switch (KindArgument(state, 0))
    {
    case 0:
        if (!CALL(state, GetBoolean, 1, &flag))
            return false;
        ReportAdd(&report, "boolean", "%s", flag ? "true" : "false");
        break;
    case 1:
        if (!CALL(state, GetInt32, 1, &i32))
            return false;
        ReportAdd(&report, "int32", "%d", i32);
        break;
    case 2:
        if (!CALL(state, GetUInt32, 1, &u32))
            return false;
        ReportAdd(&report, "uint32", "%u", u32);
        break;
    case 3:
        if (!CALL(state, GetInt64, 1, &i64))
            return false;
        ReportAdd(&report, "int64", "%lld", (long long)i64);
        break;
    case 4:
        if (!CALL(state, GetUInt64, 1, &u64))
            return false;
        ReportAdd(&report, "uint64", "%llu", (unsigned long long)u64);
        break;
    case 5:
        if (!CALL(state, GetFloat, 1, &f))
            return false;
        ReportAdd(&report, "float", "%.2f", f);
        break;
    case 6:
        if (!CALL(state, GetDouble, 1, &d))
            return false;
        ReportAdd(&report, "double", "%.2f", d);
        break;
    case 7:
        if (!(text = CALL(state, GetString, 1, &length)))
            return false;
        ReportAdd(&report, "string", "%s/%zu", text, length);
        break;
    case 8:
        if (!CALL(state, GetVector2D, 1, &x, &y))
            return false;
        ReportAdd(&report, "vector2", "%.1f,%.1f", x, y);
        break;
    case 9:
        if (!CALL(state, GetVector3D, 1, &x, &y, &z))
            return false;
        ReportAdd(&report, "vector3", "%.1f,%.1f,%.1f", x, y, z);
        break;
    case 10:
        ReportAdd(&report, "vector4", "%s", CALL(state, GetVector4D, 1, &x, &y, &z, &w) ? "true" : "false");
        break;
    case 11:
        if (!CALL(state, GetMatrix4x4, 1, matrix))
            return false;
        /* Only elements 12, 13 and 14 are reported; in MATRIX these hold 5, 6 and 7. */
        ReportAdd(&report, "matrix", "%.1f,%.1f,%.1f", matrix[12], matrix[13], matrix[14]);
        break;
    case 12:
        if (!CALL(state, GetInstance, 1, &object))
            return false;
        ReportAdd(&report, "instance", "%s", object ? "object" : "null");
        if (object)
            CALL(object, Release);
        break;
    case 13:
        if (!CALL(state, GetFunction, 1, &function))
            return false;
        ReportAdd(&report, "call", "%d", CALL(function, Call, NULL, NULL));
        CALL(function, Release);
        break;
    case 14:
        flag = CALL(state, GetReserved, 1, &reserved);
        ReportAdd(&report, "reserved", "%s/%s", flag ? "true" : "false", reserved ? "set" : "null");
        break;
    case 15:
        /* Index 64 is read whatever argumentCount is; the report shows whether GetString answers
           null there. */
        text = CALL(state, GetString, 64, &length);
        ReportAdd(&report, "string64", "%s", text ? text : "null");
        break;
    case 16:
        /* Unlike Move, this passes true as GetObject's flag and then allows for a null object. */
        if (!CALL(state, GetObject, g_ProbeClass, 1, true, &object))
            return false;
        ReportAdd(&report, "probeObject", "%s", object ? "object" : "null");
        if (object)
            CALL(object, Release);
        break;
    default:
        return CALL(state, SetError, "unknown kind %d", KindArgument(state, 0));
    }
    return ReportReturn(&report, state);
}

/* The numeric conversions of a value. */
static void ReportNumbers(Report* report, IArgument* value)
{
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    /* Every conversion is tried whatever the value's type, and its status is ignored. The numbers
       entry shows only the outputs, which start at 0. */
    CALL(value, GetInt32, &i32);
    CALL(value, GetUInt32, &u32);
    CALL(value, GetInt64, &i64);
    CALL(value, GetUInt64, &u64);
    CALL(value, GetFloat, &f);
    CALL(value, GetDouble, &d);
    ReportAdd(report, "numbers", "%d,%u,%lld,%llu,%.2f,%.2f", i32, u32, (long long)i64, (unsigned long long)u64, f, d);
    ReportAdd(report, "numberNull", "%d", CALL(value, GetInt32, NULL));
}

/* argument(value): argument 0 through IArgument. */
static bool Argument(INativeState* state, int argumentCount, void* userData)
{
    (void)userData;
    Report report;
    ReportStart(&report);
    IArgument* value = NULL;
    void* untouched = &report;
    /* argumentCount is one past the last index, so outOfRange records the status for the first
       index beyond the end. */
    ReportAdd(&report, "outOfRange", "%d", CALL(state, GetArgument, (size_t)argumentCount, (IArgument**)&untouched));
    ReportAdd(&report, "getNull", "%d", CALL(state, GetArgument, 0, NULL));
    if (CALL(state, GetArgument, 0, &value) != VORTAN_OK)
        return CALL(state, SetError, "no argument");

    ReportAdd(&report, "type", "%s", CALL(value, GetTypeName));
    /* The twelve flags form one digit string in this order: null, boolean, string, object,
       vector2, vector3, vector4, matrix, number, array, dictionary, function. */
    ReportAdd(&report, "is", "%d%d%d%d%d%d%d%d%d%d%d%d", CALL(value, IsNull), CALL(value, IsBoolean),
              CALL(value, IsString), CALL(value, IsObject), CALL(value, IsVector2D), CALL(value, IsVector3D),
              CALL(value, IsVector4D), CALL(value, IsMatrix4x4), CALL(value, IsNumber), CALL(value, IsArray),
              CALL(value, IsDictionary), CALL(value, IsFunction));

    IArgument* again = NULL;
    CALL(state, GetArgument, 0, &again);
    /* cached shows whether two GetArgument calls for index 0 give the same IArgument pointer. */
    ReportAdd(&report, "cached", "%s", again == value ? "yes" : "no");
    CALL(again, Release);
    IArgument* copy = NULL;
    ReportAdd(&report, "clone", "%d", CALL(value, Clone, &copy));
    if (copy)
    {
        /* cloneType compares the type codes of the copy and the original. */
        ReportAdd(&report, "cloneType", "%s", CALL(copy, GetType) == CALL(value, GetType) ? "same" : "other");
        CALL(copy, Release);
    }

    float x = 0, y = 0, z = 0, w = 0;
    float matrix[16];
    const char* text = NULL;
    size_t length = 0;
    IBaseObject* object = NULL;
    IStream* stream = NULL;
    IFunction* function = NULL;
    if (CALL(value, IsBoolean))
        ReportAdd(&report, "boolean", "%d", CALL(value, GetBoolean));
    if (CALL(value, IsString))
    {
        CALL(value, GetString, &text, &length);
        ReportAdd(&report, "string", "%s/%zu", text, length);
        ReportAdd(&report, "stringNull", "%d", CALL(value, GetString, NULL, &length));
    }
    if (CALL(value, IsNumber))
        ReportNumbers(&report, value);
    if (CALL(value, IsVector2D) && CALL(value, GetVector2D, &x, &y) == VORTAN_OK)
        ReportAdd(&report, "vector2", "%.1f,%.1f", x, y);
    if (CALL(value, IsVector3D) && CALL(value, GetVector3D, &x, &y, &z) == VORTAN_OK)
        ReportAdd(&report, "vector3", "%.1f,%.1f,%.1f", x, y, z);
    /* GetVector4D is called whatever the type, so the vector4 entry holds only its status;
       matrixNull below does the same for a null matrix. */
    ReportAdd(&report, "vector4", "%d", CALL(value, GetVector4D, &x, &y, &z, &w));
    if (CALL(value, IsMatrix4x4) && CALL(value, GetMatrix4x4, matrix) == VORTAN_OK)
        ReportAdd(&report, "matrix", "%.1f,%.1f,%.1f", matrix[12], matrix[13], matrix[14]);
    ReportAdd(&report, "matrixNull", "%d", CALL(value, GetMatrix4x4, NULL));
    if (CALL(value, IsObject))
    {
        /* object records GetObject's status without a class, and probeObject its status with
           g_ProbeClass. stream records the status of GetStream on the same object value. */
        ReportAdd(&report, "object", "%d", CALL(value, GetObject, &object, NULL));
        CALL(object, Release);
        object = NULL;
        ReportAdd(&report, "probeObject", "%d", CALL(value, GetObject, &object, g_ProbeClass));
        if (object)
            CALL(object, Release);
        ReportAdd(&report, "stream", "%d", CALL(value, GetStream, &stream));
        if (stream)
            CALL(stream, Release);
    }
    if (CALL(value, IsFunction))
    {
        ReportAdd(&report, "function", "%d", CALL(value, GetFunction, &function));
        IBaseObject* base = NULL;
        /* functionObject records whether a function value also answers as IBaseObject. */
        ReportAdd(&report, "functionObject", "%d", CALL(function, QueryInterface, &IID_IBaseObject, (void**)&base));
        if (base)
            CALL(base, Release);
        CALL(function, Release);
    }
    IArray* array = NULL;
    /* asArray and asDictionary record whether the value answers those interfaces; only an array's
       size is reported. */
    ReportAdd(&report, "asArray", "%d", CALL(value, QueryInterface, &IID_IArray, (void**)&array));
    if (array)
    {
        ReportAdd(&report, "size", "%zu", CALL(array, GetSize));
        CALL(array, Release);
    }
    IDictionary* dictionary = NULL;
    ReportAdd(&report, "asDictionary", "%d", CALL(value, QueryInterface, &IID_IDictionary, (void**)&dictionary));
    if (dictionary)
        CALL(dictionary, Release);
    CALL(value, Release);
    return ReportReturn(&report, state);
}

/* factory(kind): a value made by one creation slot, returned as a copy. */
static bool Factory(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    IArgumentFactory* factory = NewFactory();
    IArgument* value = NULL;
    IBaseObject* object = NULL;
    int32_t status = VORTAN_OK;
    /* Kinds 18 to 20 pass a null output, a null matrix or null callbacks to see how the slots
       answer. Any kind outside 0 to 20 is answered with the VORTAN_OUT_OF_RANGE status instead of
       an error. */
    switch (KindArgument(state, 0))
    {
    case 0:
        status = CALL(factory, CreateNull, &value);
        break;
    case 1:
        status = CALL(factory, CreateBoolean, &value, false);
        break;
    case 2:
        status = CALL(factory, CreateStringWithLength, &value, "abcdef", 3);
        break;
    case 3:
        status = CALL(factory, CreateString, &value, "made");
        break;
    case 4:
        /* This ProbeObject gets no user data and no destruction handler, unlike those made by
           ReturnNewObject. */
        CALL(g_Module, Create, &IID_IBaseObject, (void**)&object);
        CALL(object, SetClass, g_ProbeClass);
        status = CALL(factory, CreateObject, &value, object);
        CALL(object, Release);
        break;
    case 5:
        status = CALL(factory, CreateVector2D, &value, 1.0f, 2.0f);
        break;
    case 6:
        status = CALL(factory, CreateVector3D, &value, 1.0f, 2.0f, 3.0f);
        break;
    case 7:
        /* value starts as the factory pointer, so the string shows whether CreateVector4D writes
           its output. This string is posted before the shared Return or ReturnInt32 below, so kind
           7 returns twice, as returnTwice does. */
        value = (IArgument*)factory;
        status = CALL(factory, CreateVector4D, &value, 1.0f, 2.0f, 3.0f, 4.0f);
        CALL(state, ReturnString, value ? "set" : "null");
        break;
    case 8:
        status = CALL(factory, CreateMatrix4x4, &value, MATRIX);
        break;
    case 9:
        status = CALL(factory, CreateInt32, &value, -9);
        break;
    case 10:
        status = CALL(factory, CreateUInt32, &value, 0x80000000u);
        break;
    case 11:
        status = CALL(factory, CreateInt64, &value, -((int64_t)1 << 40));
        break;
    case 12:
        status = CALL(factory, CreateUInt64, &value, 5u);
        break;
    case 13:
        status = CALL(factory, CreateFloat, &value, 0.5f);
        break;
    case 14:
        status = CALL(factory, CreateDouble, &value, 0.25);
        break;
    case 15:
        status = CALL(factory, CreateArray, &value);
        break;
    case 16:
        status = CALL(factory, CreateDictionary, &value);
        break;
    case 17:
        status = CALL(factory, CreateUndefined, &value);
        break;
    case 18:
        status = CALL(factory, CreateNull, NULL);
        break;
    case 19:
        status = CALL(factory, CreateMatrix4x4, &value, NULL);
        break;
    case 20:
        status = CALL(factory, CreateFunction, &value, NULL, NULL, NULL);
        break;
    default:
        status = VORTAN_OUT_OF_RANGE;
        break;
    }
    if (status == VORTAN_OK)
        CALL(state, Return, value);
    else
        CALL(state, ReturnInt32, status);
    /* Release runs only after success, because a failed slot may leave value holding its start
       value, such as the factory pointer in kind 7. */
    if (value && status == VORTAN_OK)
        CALL(value, Release);
    CALL(factory, Release);
    return true;
}

/* collections(): the array and dictionary slots; returns a report. */
static bool Collections(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    Report report;
    ReportStart(&report);
    IArgumentFactory* factory = NewFactory();
    IArgument* listValue = NULL;
    IArgument* otherValue = NULL;
    IArgument* mapValue = NULL;
    IArgument* element = NULL;
    IArray* list = NULL;
    IArray* other = NULL;
    IDictionary* map = NULL;
    CALL(factory, CreateArray, &listValue);
    CALL(factory, CreateArray, &otherValue);
    CALL(factory, CreateDictionary, &mapValue);
    CALL(listValue, QueryInterface, &IID_IArray, (void**)&list);
    CALL(otherValue, QueryInterface, &IID_IArray, (void**)&other);
    CALL(mapValue, QueryInterface, &IID_IDictionary, (void**)&map);

    IArgument* back = NULL;
    CALL(list, QueryInterface, &IID_IArgument, (void**)&back);
    /* arrayBack shows whether the IArray queried back to IArgument is the value it came from. */
    ReportAdd(&report, "arrayBack", "%s", back == listValue ? "same" : "other");
    CALL(back, Release);
    ReportAdd(&report, "reserve", "%d", CALL(list, ClearAndReserve, 4));
    CALL(factory, CreateInt32, &element, 1);
    /* The same element is appended twice, so getOut asks for index 2, one past the two appended
       entries. */
    CALL(list, Append, element);
    CALL(list, Append, element);
    CALL(element, Release);
    ReportAdd(&report, "appendNull", "%d", CALL(list, Append, NULL));
    ReportAdd(&report, "size", "%zu", CALL(list, GetSize));
    ReportAdd(&report, "getOut", "%d", CALL(list, Get, 2, &element));
    ReportAdd(&report, "getNull", "%d", CALL(list, Get, 0, NULL));
    /* MoveTo moves list into other, and moved records both sizes afterwards. moveSelf and keptSelf
       show what a move onto itself does to the contents. */
    ReportAdd(&report, "moveTo", "%d", CALL(list, MoveTo, other));
    ReportAdd(&report, "moved", "%zu/%zu", CALL(list, GetSize), CALL(other, GetSize));
    ReportAdd(&report, "moveSelf", "%d", CALL(other, MoveTo, other));
    ReportAdd(&report, "keptSelf", "%zu", CALL(other, GetSize));
    ReportAdd(&report, "moveNull", "%d", CALL(other, MoveTo, NULL));
    ReportAdd(&report, "clear", "%d", CALL(other, Clear));
    ReportAdd(&report, "cleared", "%zu", CALL(other, GetSize));
    /* Half of the largest size_t asks for a reservation that cannot be met, and the answer is
       recorded. */
    ReportAdd(&report, "reserveHuge", "%d", CALL(list, ClearAndReserve, (size_t)-1 / 2));

    CALL(factory, CreateString, &element, "v");
    ReportAdd(&report, "set", "%d", CALL(map, Set, "k", element));
    ReportAdd(&report, "setNull", "%d", CALL(map, Set, NULL, element));
    IArgument* read = NULL;
    ReportAdd(&report, "get", "%d", CALL(map, Get, "k", &read));
    /* shared shows whether Get returns the same IArgument that Set stored. */
    ReportAdd(&report, "shared", "%s", read == element ? "yes" : "no");
    CALL(read, Release);
    CALL(element, Release);
    ReportAdd(&report, "getMissing", "%d", CALL(map, Get, "nothing", &read));
    ReportAdd(&report, "remove", "%d", CALL(map, Remove, "k"));
    /* Removing "k" a second time records the status for a key that is already gone. */
    ReportAdd(&report, "removeMissing", "%d", CALL(map, Remove, "k"));
    ReportAdd(&report, "mapReserve", "%d", CALL(map, ClearAndReserve, 8));
    ReportAdd(&report, "mapClear", "%d", CALL(map, Clear));
    /* mapAsArray records whether a dictionary also answers as IArray. */
    ReportAdd(&report, "mapAsArray", "%d", CALL(mapValue, QueryInterface, &IID_IArray, (void**)&other));

    CALL(map, Release);
    CALL(other, Release);
    CALL(list, Release);
    CALL(listValue, Release);
    CALL(otherValue, Release);
    CALL(mapValue, Release);
    CALL(factory, Release);
    return ReportReturn(&report, state);
}

/* makeList(values...): an array of copies of the arguments, built through IArray. */
static bool MakeList(INativeState* state, int argumentCount, void* userData)
{
    (void)userData;
    IArgumentFactory* factory = NewFactory();
    IArgument* listValue = NULL;
    IArray* list = NULL;
    CALL(factory, CreateArray, &listValue);
    CALL(listValue, QueryInterface, &IID_IArray, (void**)&list);
    /* Arguments are appended in order from index 0; with no arguments the result is an empty
       array. */
    for (int i = 0; i < argumentCount; ++i)
    {
        IArgument* element = NULL;
        CALL(state, GetArgument, (size_t)i, &element);
        CALL(list, Append, element);
        CALL(element, Release);
    }
    CALL(state, Return, listValue);
    CALL(list, Release);
    CALL(listValue, Release);
    CALL(factory, Release);
    return true;
}

/* makeMap(key, value): a dictionary holding one entry. */
static bool MakeMap(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    const char* key = CALL(state, GetString, 0, NULL);
    IArgument* value = NULL;
    /* A missing key or value sets the error and ends the call before any factory is made. */
    if (!key || CALL(state, GetArgument, 1, &value) != VORTAN_OK)
        return CALL(state, SetError, "makeMap needs a key and a value");
    IArgumentFactory* factory = NewFactory();
    IArgument* mapValue = NULL;
    IDictionary* map = NULL;
    CALL(factory, CreateDictionary, &mapValue);
    CALL(mapValue, QueryInterface, &IID_IDictionary, (void**)&map);
    CALL(map, Set, key, value);
    CALL(state, Return, mapValue);
    CALL(value, Release);
    CALL(map, Release);
    CALL(mapValue, Release);
    CALL(factory, Release);
    return true;
}

/* fail(): an error formatted like printf. */
static bool Fail(INativeState* state, int argumentCount, void* userData)
{
    (void)userData;
    /* With two arguments the message reads "probe failed: 2 arguments". */
    return CALL(state, SetError, "probe failed: %d %s", argumentCount, "arguments");
}

/* An inline function's callback: the sum of its integer arguments. */
static bool Sum(INativeState* state, int argumentCount, void* userData)
{
    /* The start value comes through userData, so Adder's START of 100 plus arguments 1, 2 and 3
       gives 106. Any argument that is not an integer fails the call. */
    int32_t total = *(const int32_t*)userData;
    for (int i = 0; i < argumentCount; ++i)
    {
        int32_t value = 0;
        if (!CALL(state, GetInt32, (size_t)i, &value))
            return false;
        total += value;
    }
    return CALL(state, ReturnInt32, total) == VORTAN_OK;
}

/* adder(): an inline function made by the factory (starting from 100). */
static bool Adder(INativeState* state, int argumentCount, void* userData)
{
    (void)argumentCount;
    (void)userData;
    /* START is static, so the pointer given to CreateFunction stays valid after Adder returns, for
       as long as the inline function can be called. */
    static const int32_t START = 100;
    IArgumentFactory* factory = NewFactory();
    IArgument* function = NULL;
    int32_t status = CALL(factory, CreateFunction, &function, g_Module, Sum, (void*)&START);
    if (status == VORTAN_OK)
    {
        CALL(state, Return, function);
        CALL(function, Release);
    }
    CALL(factory, Release);
    return status == VORTAN_OK;
}

void RegisterValueProbes(IReflectedNamespace* space)
{
    CALL(space, AddFunction, "returns", "i", Returns, NULL);
    CALL(space, AddFunction, "returnTwice", "", ReturnTwice, NULL);
    CALL(space, AddFunction, "status", "", Status, NULL);
    /* Each signature goes with how its callback reads arguments: read takes an integer kind and
       then any value, and makeMap takes a string key and then a value. */
    CALL(space, AddFunction, "read", "i.", Read, NULL);
    CALL(space, AddFunction, "argument", ".", Argument, NULL);
    CALL(space, AddFunction, "factory", "i", Factory, NULL);
    CALL(space, AddFunction, "collections", "", Collections, NULL);
    CALL(space, AddFunction, "makeList", "|.*", MakeList, NULL);
    CALL(space, AddFunction, "makeMap", "s.", MakeMap, NULL);
    CALL(space, AddFunction, "fail", "", Fail, NULL);
    CALL(space, AddFunction, "adder", "", Adder, NULL);
}
