// The script every environment runs right after it is set up: `thread.create`
// runs a function as a Squirrel thread, `thread.wait(ms)` suspends it with the
// duration and a timer wakes it up again. An error inside the thread is caught
// by WakeUp and returned instead of being raised. Carriage return and line feed
// line ends, tab indentation.

#include "SqScripting.h"

namespace Tessel3D
{

// clang-format off
const char16_t SQ_BUILTIN_SCRIPT[] =
    u"local WakeUp;\r\n"
    u"WakeUp = function (Thread, Call = false)\r\n"
    u"{\r\n"
    u"\tlocal durationMilliseconds;\r\n"
    u"\ttry\r\n"
    u"\t{\r\n"
    u"\t\tdurationMilliseconds = Call ? Thread.call() : Thread.wakeup();\r\n"
    u"\t}\r\n"
    u"\tcatch (exception)\r\n"
    u"\t{\r\n"
    u"\t\treturn exception;\r\n"
    u"\t}\r\n"
    u"\tif (Thread.getstatus() == \"suspended\")\r\n"
    u"\t\tsetTimeout(@() WakeUp(Thread), durationMilliseconds);\r\n"
    u"\treturn null;\r\n"
    u"}\r\n"
    u"\r\n"
    u"thread <- {};\r\n"
    u"\r\n"
    u"thread.create <- @(Function) WakeUp(::newthread(Function), true);\r\n"
    u"thread.wait <- ::suspend;\r\n";
// clang-format on

} // namespace Tessel3D
