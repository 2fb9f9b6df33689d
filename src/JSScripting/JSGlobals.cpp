/*
 * Builds what each environment's global has before the reflected API, and holds the built-in
 * thread script. The console functions log one argument as text at a fixed level, collectGarbage
 * forces a collection, and each define becomes a frozen number on the global. Setup stops at the
 * first step that fails and leaves that step's exception pending.
 */
#include "JSGlobals.h"
#include "JSText.h"

#include "Engine/Defines.h"
#include "Engine/Log.h"

#include <js/Conversions.h>
#include <jsapi.h>
#include <jsfriendapi.h>

namespace Tessel3D
{

// Runs a generator as a cooperative thread. Each yielded value is a delay in milliseconds: Next
// hands it to setTimeout with the generator as the extra argument, so the generator resumes in
// Next later. thread.wait only returns its argument, so `yield thread.wait(100)` reads as a pause.
// For example, a generator that yields 100 and then 50 resumes after 100 ms, then 50 ms after
// that, and then finishes. The block keeps Next off the global.
const char* const THREAD_SCRIPT = "\"use strict\";\r\n"
                                  "\r\n"
                                  "{\r\n"
                                  "\tfunction Next(Generator)\r\n"
                                  "\t{\r\n"
                                  "\t\tlet Result = Generator.next();\r\n"
                                  "\t\tif (!Result.done)\r\n"
                                  "\t\t\tsetTimeout(Next, Result.value, Generator);\r\n"
                                  "\t}\r\n"
                                  "\r\n"
                                  "\tglobal.thread = {};\r\n"
                                  "\r\n"
                                  "\tthread.create = (GeneratorFunction) => Next(GeneratorFunction());\r\n"
                                  "\tthread.wait = (durationMilliseconds) => durationMilliseconds;\r\n"
                                  "}\r\n";

namespace
{

// Logs the value as text at the level; false (exception pending) when it has none.
bool LogValue(JSContext* cx, int level, JS::HandleValue value)
{
    // A value that cannot be turned into text leaves its exception pending, and false passes that
    // exception on.
    JS::UniqueChars utf8 = ToUTF8Text(cx, value);
    if (!utf8)
        return false;
    Log(level, "%s", utf8.get());
    return true;
}

// console.log, info, warn and error: the first argument as text.
template <int LEVEL> bool ConsoleWrite(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    return LogValue(cx, LEVEL, args.get(0));
}

// console.assert(condition, message): the message at the error level when the
// condition is false.
bool ConsoleAssert(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    // A truthy condition logs nothing and succeeds. The message is converted only when the
    // assertion fails, so a message that throws on conversion matters only then.
    return JS::ToBoolean(args.get(0)) || LogValue(cx, LOG_ERROR, args.get(1));
}

bool CollectGarbage(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS_GC(cx);
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// log and info both log at the info level. The numbers are only each function's length property.
const JSFunctionSpec CONSOLE_FUNCTIONS[] = {
    JS_FN("assert", ConsoleAssert, 2, 0),          JS_FN("log", ConsoleWrite<LOG_INFO>, 1, 0),
    JS_FN("info", ConsoleWrite<LOG_INFO>, 1, 0),   JS_FN("warn", ConsoleWrite<LOG_WARN>, 1, 0),
    JS_FN("error", ConsoleWrite<LOG_ERROR>, 1, 0), JS_FS_END,
};

} // namespace

bool DefineStandardGlobals(JSContext* cx, JS::HandleObject global, const CDefineTable& defines)
{
    // "global" names the global object itself. The thread script depends on it to create
    // global.thread.
    if (!JS_DefineProperty(cx, global, "global", global, JSPROP_ENUMERATE) || !JS::InitRealmStandardClasses(cx) ||
        !JS_InitReflectParse(cx, global) || !JS_DefineFunction(cx, global, "collectGarbage", CollectGarbage, 0, 0))
        return false;
    JS::RootedObject console(cx, JS_NewPlainObject(cx));
    if (!console || !JS_DefineFunctions(cx, console, CONSOLE_FUNCTIONS) ||
        !JS_DefineProperty(cx, global, "console", console, JSPROP_ENUMERATE))
        return false;
    for (const SDefine& define : defines)
    {
        // Each define is read-only and permanent, so scripts can neither reassign it nor delete
        // it.
        JS::RootedValue value(cx, JS::NumberValue(static_cast<double>(define.GetValue())));
        if (!JS_DefineProperty(cx, global, define.m_Name.c_str(), value,
                               JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            return false;
    }
    return true;
}

} // namespace Tessel3D
