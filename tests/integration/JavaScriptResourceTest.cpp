// JavaScript resources in the real binary: the engine's globals, the console,
// defines, promise jobs, error reports, and a resource mixing both languages.

#include "LuaResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(JavaScriptResourceTest, ScriptsRunWithTheEngineGlobals)
{
    ServerProcess server;
    // Contents follow the file list in the same order; the three leading bytes are the UTF-8
    // byte-order mark.
    WriteScriptResource(server, "js", {{"server.js", "javascript"}},
                        {"\xEF\xBB\xBF" // a byte-order mark is honoured
                         "console.log('globals ' + (global === this) + ' ' + typeof Reflect.parse + ' ' +"
                         " typeof collectGarbage + ' ' + typeof thread.create + ' ' + thread.wait(25));\n"
                         "console.info([1, 2, 3].map(x => x * 2).join(','));\n"
                         "console.warn('careful');\n"
                         "console.error('bad');\n"
                         "console.assert(1 + 1 === 3, 'arithmetic');\n"
                         "console.assert(true, 'never shown');\n"
                         "collectGarbage();\n"
                         // Promise jobs run once the script returns to the server.
                         "let order = [];\n"
                         "Promise.resolve().then(() => { order.push('job'); console.log('order ' + order); });\n"
                         "order.push('after');\n"
                         "(async () => { await null; console.log('resumed after await'); })();\n"
                         "Promise.reject(new Error('handled later')).catch(() => console.log('caught later'));\n"
                         "try { KEYSTATE_DOWN = 7; } catch (e) {}\n"
                         "console.log('define ' + KEYSTATE_DOWN + ' ' + COLOUR_WHITE + ' ' + "
                         "Object.getOwnPropertyDescriptor(global, 'KEYSTATE_DOWN').writable);\n"});
    StartServer(server, ResourcesToStart({"js"}));
    // Lines are awaited one by one; "order after,job" shows the promise job ran after the
    // synchronous push, and "define 1" shows the assignment left the define unchanged and not
    // writable.
    for (const char* line : {"globals true function function function 25", "2,4,6", "careful", "bad", "arithmetic",
                             "define 1 4294967295 false", "order after,job", "resumed after await", "caught later",
                             "1/1 Resources loaded, 0 failed"})
        EXPECT_TRUE(server.WaitForOutput(line)) << line << "\n" << server.GetOutput();
    // Checked only after every awaited line appeared: a passing assertion prints nothing, and a
    // rejection with a handler attached is never reported.
    EXPECT_EQ(server.GetOutput().find("never shown"), std::string::npos);
    EXPECT_EQ(server.GetOutput().find("handled later"), std::string::npos);
}

TEST(JavaScriptResourceTest, ErrorsAreReportedWithTheirPlace)
{
    ServerProcess server;
    WriteScriptResource(server, "broken", {{"server.js", "javascript"}}, {"let x = 1;\nlet y = ;\n"});
    WriteScriptResource(server, "throws", {{"server.js", "javascript"}}, {"\n\nthrow new Error('boom');\n"});
    WriteScriptResource(server, "rejects", {{"server.js", "javascript"}},
                        {"Promise.reject(new TypeError('nobody listens'));\nconsole.log('rejects ran');\n"
                         "(async () => { await null; throw new RangeError('async failure'); })();\n"});
    StartServer(server, ResourcesToStart({"broken", "throws", "rejects"}));
    std::string output = server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("SyntaxError: expected expression, got ';'\n")) << output;
    EXPECT_TRUE(server.WaitForOutput("File: /resources/broken/server.js Line: 2 Column: 8")) << output;
    EXPECT_TRUE(server.WaitForOutput("Error: boom\n")) << output;
    EXPECT_TRUE(server.WaitForOutput("File: /resources/throws/server.js Line: 3 Column: 7")) << output;
    EXPECT_TRUE(
        server.WaitForOutput("TypeError: nobody listens\nFile: /resources/rejects/server.js Line: 1 Column: 16"))
        << output;
    // The script goes on past its unhandled rejection, and the async rejection is reported with
    // its own line.
    EXPECT_TRUE(server.WaitForOutput("rejects ran")) << output;
    EXPECT_TRUE(server.WaitForOutput("RangeError: async failure\nFile: /resources/rejects/server.js Line: 3"))
        << output;
    // Of the three resources only one counts as loaded.
    EXPECT_TRUE(server.WaitForOutput("1/3 Resources loaded, 2 failed")) << server.GetOutput();
}

TEST(JavaScriptResourceTest, AResourceMixingLanguagesHasAnEnvironmentForEach)
{
    ServerProcess server;
    WriteScriptResource(
        server, "mixed", {{"first.lua", "lua"}, {"second.js", "javascript"}},
        {"shared = 'lua'\nprint('lua sees ' .. tostring(shared))\n", "console.log('js sees ' + typeof shared);\n"});
    StartServer(server, ResourcesToStart({"mixed"}));
    EXPECT_TRUE(server.WaitForOutput("lua sees lua")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("js sees undefined")) << server.GetOutput();
    // Restarting drops both environments and makes new ones.
    EXPECT_TRUE(Type(server, "restart mixed", "js sees undefined"));
}

} // namespace
