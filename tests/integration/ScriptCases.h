#pragma once
// Tables of script snippets run through the real server: each snippet's result
// is printed as "<prefix> <index>: <result>" in a form Lua, JavaScript and
// Squirrel produce alike, so one expected text serves the three languages.

#include "LuaResources.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

// A resource whose server.js holds the script.
inline void WriteJSResource(const ServerProcess& server, const std::string& name, const std::string& script)
{
    WriteScriptResource(server, name, {{"server.js", "javascript"}}, {script});
}

// Defines run(prefix, index, f), which prints f's result: numbers with four
// decimals, arrays in brackets, vectors with their components, null and
// undefined as "none", other objects as "object", errors as "error: <message>".
inline const std::string JS_RUNNER = R"(
function show(v) {
    if (v === null || v === undefined) return 'none';
    if (typeof v === 'number') return v.toFixed(4);
    if (Array.isArray(v)) return '[' + v.map(show).join(',') + ']';
    if (v instanceof Vec3) return 'Vec3(' + [v.x, v.y, v.z].map(show).join(',') + ')';
    return typeof v === 'object' ? 'object' : String(v);
}
function run(prefix, index, f) {
    let result;
    try { result = show(f()); } catch (e) { result = 'error: ' + e.message; }
    console.log(prefix + ' ' + index + ': ' + result);
}
)";

// The same runner in Lua; an error loses its "file:line: " prefix.
inline const std::string LUA_RUNNER = R"lua(
local function show(v)
    local kind = type(v)
    if v == nil then return "none" end
    if kind == "number" then return string.format("%.4f", v) end
    if kind == "table" then
        local parts = {}
        for i, e in ipairs(v) do parts[i] = show(e) end
        return "[" .. table.concat(parts, ",") .. "]"
    end
    if kind == "userdata" and v:is_a(Vec3) then return "Vec3(" .. show(v.x) .. "," .. show(v.y) .. "," .. show(v.z) .. ")" end
    return kind == "userdata" and "object" or tostring(v)
end
function run(prefix, index, f)
    local ok, value = pcall(f)
    local result = ok and show(value) or "error: " .. tostring(value):gsub("^[^:]*:%d+: ", "")
    print(prefix .. " " .. index .. ": " .. result)
end
)lua";

// The same runner in Squirrel; typeof gives a reflected instance its class name.
inline const std::string SQ_RUNNER = R"sq(
function show(v) {
    if (v == null) return "none";
    local kind = typeof v;
    if (kind == "integer" || kind == "float") return format("%.4f", v);
    if (kind == "array") {
        local text = "";
        foreach (i, e in v) text += (i > 0 ? "," : "") + show(e);
        return "[" + text + "]";
    }
    if (kind == "Vec3") return "Vec3(" + show(v.x) + "," + show(v.y) + "," + show(v.z) + ")";
    return kind == "string" || kind == "bool" ? "" + v : "object";
}
function run(prefix, index, f) {
    local result;
    try { result = show(f()); } catch (e) { result = "error: " + e; }
    print(prefix + " " + index + ": " + result);
}
)sq";

// One snippet in each language and the result all must give.
struct SCrossCase
{
    const char* m_pLua;
    const char* m_pJavaScript;
    const char* m_pSquirrel;
    const char* m_pResult;
};

struct SCrossScripts
{
    std::string m_Lua;
    std::string m_JavaScript;
    std::string m_Squirrel;
};

// Scripts that run the cases in order ("lua"/"js"/"sq" prefixes) and then print
// "lua done", "js done" and "sq done".
inline SCrossScripts MakeCrossScripts(std::span<const SCrossCase> cases)
{
    SCrossScripts scripts{LUA_RUNNER, JS_RUNNER, SQ_RUNNER};
    size_t index = 0;
    for (const SCrossCase& check : cases)
    {
        const std::string number = std::to_string(index++);
        scripts.m_Lua += std::string("run('lua', ") + number + ", function() return " + check.m_pLua + " end)\n";
        scripts.m_JavaScript += std::string("run('js', ") + number + ", () => " + check.m_pJavaScript + ");\n";
        scripts.m_Squirrel +=
            std::string("run(\"sq\", ") + number + ", function() { return " + check.m_pSquirrel + " });\n";
    }
    scripts.m_Lua += "print('lua done')\n";
    scripts.m_JavaScript += "console.log('js done');\n";
    scripts.m_Squirrel += "print(\"sq done\");\n";
    return scripts;
}

// Each case gave its result in every language.
inline void ExpectCrossResults(const std::string& output, std::span<const SCrossCase> cases)
{
    size_t index = 0;
    for (const SCrossCase& check : cases)
    {
        EXPECT_EQ(CaseResult(output, "lua", index), check.m_pResult) << check.m_pLua;
        EXPECT_EQ(CaseResult(output, "js", index), check.m_pResult) << check.m_pJavaScript;
        EXPECT_EQ(CaseResult(output, "sq", index), check.m_pResult) << check.m_pSquirrel;
        ++index;
    }
}
