// The reflected API as JavaScript resources see it, in the real binary: classes
// and their wrappers, value conversions both ways, the same native functions
// giving the same results and error texts in Lua and in JavaScript, exports
// across the languages, and native objects held by scripts across restarts,
// refreshes and collections until a clean shutdown.

#include "ScriptCases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace
{

// The same native functions called from the three languages.
const SCrossCase CROSS_CASES[] = {
    {"toColour(255, 128, 0)", "toColour(255, 128, 0)", "toColour(255, 128, 0)", "-32768.0000"},
    {"toColour(255, 128)", "toColour(255, 128)", "toColour(255, 128)", "error: Expected integer for argument 3"},
    {"toColour('red', 1, 2)", "toColour('red', 1, 2)", "toColour(\"red\", 1, 2)",
     "error: Expected integer for argument 1"},
    {"Vec3(1, 2, 3):dotProduct(Vec3(4, 5, 6))", "new Vec3(1, 2, 3).dotProduct(new Vec3(4, 5, 6))",
     "Vec3(1, 2, 3).dotProduct(Vec3(4, 5, 6))", "32.0000"},
    {"Vec3(1, 2, 3):dotProduct({4, 5, 6})", "new Vec3(1, 2, 3).dotProduct([4, 5, 6])",
     "Vec3(1, 2, 3).dotProduct([4, 5, 6])", "32.0000"},
    {"Vec3(1, 0, 0):crossProduct(Vec3(0, 1, 0))", "new Vec3(1, 0, 0).crossProduct(new Vec3(0, 1, 0))",
     "Vec3(1, 0, 0).crossProduct(Vec3(0, 1, 0))", "Vec3(0.0000,0.0000,1.0000)"},
    {"Vec3(1, 2, 3):distance('far')", "new Vec3(1, 2, 3).distance('far')", "Vec3(1, 2, 3).distance(\"far\")",
     "error: Expected Vector3D for argument 1"},
    {"Vec3(1, 2, 3):distance()", "new Vec3(1, 2, 3).distance()", "Vec3(1, 2, 3).distance()",
     "error: Expected Vector3D for argument 1"},
    {"(function() local v = Vec3(1, 2, 3) v.z = 9 return v end)()",
     "(() => { let v = new Vec3(1, 2, 3); v.z = 9; return v; })()",
     "(function() { local v = Vec3(1, 2, 3); v.z = 9; return v })()", "Vec3(1.0000,2.0000,9.0000)"},
    {"(function() local m = Matrix4x4() m:setTranslate({1, 2, 3}) return m:transformCoordinate({1, 1, 1}) end)()",
     "(() => { let m = new Matrix4x4(); m.setTranslate([1, 2, 3]); return m.transformCoordinate([1, 1, 1]); })()",
     "(function() { local m = Matrix4x4(); m.setTranslate([1, 2, 3]); return m.transformCoordinate([1, 1, 1]) })()",
     "Vec3(2.0000,3.0000,4.0000)"},
    {"inPoly({0.5, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0, 1})", "inPoly([0.5, 0.5], [0, 0], [1, 0], [1, 1], [0, 1])",
     "inPoly([0.5, 0.5], [0, 0], [1, 0], [1, 1], [0, 1])", "true"},
    {"inPoly({2, 2}, {0, 0}, {1, 0}, {1, 1})", "inPoly([2, 2], [0, 0], [1, 0], [1, 1])",
     "inPoly([2, 2], [0, 0], [1, 0], [1, 1])", "false"},
    {"triggerEvent('NoSuchEvent')", "triggerEvent('NoSuchEvent')", "triggerEvent(\"NoSuchEvent\")",
     "error: Event 'NoSuchEvent' doesn't exist"},
    {"findResourceByName('cross_js').name", "findResourceByName('cross_js').name",
     "findResourceByName(\"cross_js\").name", "cross_js"},
    {"findResourceByName('nothing here')", "findResourceByName('nothing here')", "findResourceByName(\"nothing here\")",
     "none"},
    {"#getResources()", "getResources().length", "getResources().len()", "3.0000"},
    {"reflection.tostring(Vec2(1, 2))", "reflection.tostring(new Vec2(1, 2))", "reflection.tostring(Vec2(1, 2))",
     "error: Expected Object for argument 1"},
};

// The three resources run the same cases and each prints a done line; ExpectCrossResults then
// holds every case to one expected text, so results and error messages must agree word for word
// across the languages. #getResources() gives 3 because exactly these three resources run.
TEST(JavaScriptBindingTest, NativeFunctionsGiveTheSameResultsInLuaJavaScriptAndSquirrel)
{
    const SCrossScripts scripts = MakeCrossScripts(CROSS_CASES);
    ServerProcess server;
    WriteLuaResource(server, "cross_lua", scripts.m_Lua);
    WriteJSResource(server, "cross_js", scripts.m_JavaScript);
    WriteSqResource(server, "cross_sq", scripts.m_Squirrel);
    StartServer(server, ResourcesToStart({"cross_js", "cross_lua", "cross_sq"}));
    // Output is read only after all three done lines appear, so no language's results are still
    // missing when compared.
    ASSERT_TRUE(server.WaitForOutput("lua done")) << server.GetOutput();
    ASSERT_TRUE(server.WaitForOutput("js done")) << server.GetOutput();
    ASSERT_TRUE(server.WaitForOutput("sq done")) << server.GetOutput();
    ExpectCrossResults(server.GetOutput(), CROSS_CASES);
}

// A JavaScript snippet and the text its result prints as: numbers with four decimals, thrown
// errors as "error: " and the message.
struct SScriptCase
{
    const char* m_pSnippet;
    const char* m_pResult;
};

// Run in order in one resource; "vehicle" is an element made before the first case.
const SScriptCase CLASS_CASES[] = {
    // Index aliases on the vector classes.
    {"(() => { let v = new Vec3(1, 2, 3); return [v[2] === v.z, v[2]]; })()", "[true,3.0000]"},
    {"(() => { let v = new Vec3(1, 2, 3); v[0] = 7; return v.x; })()", "7.0000"},
    {"(() => { let v = new Vec2(5, 6); return [v[0], v[1], v[2]]; })()", "[5.0000,6.0000,none]"},
    // Constructors.
    {"Vec3(1, 2, 3)", "error: Constructor Vec3 requires 'new'"},
    {"new Element()", "error: Illegal constructor."},
    {"Vec3.length", "0.0000"},
    // Methods and accessors check `this`.
    {"Vec3.prototype.dotProduct.call({}, [1, 2, 3])",
     "error: 'dotProduct' called on an object that does not implement interface Vec3."},
    {"Object.getOwnPropertyDescriptor(Vec3.prototype, 'x').get.call(vehicle)",
     "error: 'get x' called on an object that does not implement interface Vec3."},
    {"Object.getOwnPropertyDescriptor(Vec3.prototype, 'x').set.name", "set x"},
    {"Vec3.prototype.dotProduct.length", "1.0000"},
    // Wrappers and prototypes are sealed; script subclasses are not.
    {"(() => { vehicle.nickname = 'car'; })()", "error: can't define property \"nickname\": Object is not extensible"},
    {"(() => { vehicle[5] = 1; })()", "error: can't define property \"5\": Object is not extensible"},
    {"(() => { Vec3.prototype.extra = 1; })()", "error: can't define property \"extra\": Object is not extensible"},
    {"(() => { class Tagged extends Vec3 { sum() { return this.x + this.y + this.z; } }"
     " let t = new Tagged(1, 2, 3); t.tag = 'mine'; return [t.sum(), t.tag, t instanceof Vec3]; })()",
     "[6.0000,mine,true]"},
    {"(() => { let created = Object.create(Vec3.prototype); return created.x; })()", "error: 'this' is null"},
    // One wrapper per native object.
    {"getElementFromId(vehicle.id) === vehicle && findResourceByName('classes') === thisResource", "true"},
    {"getVehicles()[0] === vehicle", "true"},
    // A plain object given to native code comes back as the same object.
    {"(() => { let mine = {a: 1}, seen; addEventHandler('OnEcho', (event, value) => { seen = value; });"
     " triggerEvent('OnEcho', null, mine); return seen === mine; })()",
     "true"},
    // Values native functions return.
    {"(() => { let s = openFile('data.bin'); s.readInt64(); return [s.readInt64(), s.length, typeof s.length]; })()",
     "[-2.0000,16.0000,number]"},
    {"getResources().map(r => r.name).sort()", "[classes]"},
    {"(() => { let m = new Matrix4x4(); m.setRotateZ(0); return m.getVector3(0); })()", "Vec3(1.0000,0.0000,0.0000)"},
    {"typeof toColour(1, 2, 3)", "number"},
    // Functions handed over and back.
    {"reflection.call(reflection.createFunction((a, b) => a * b), 6, 7)", "42.0000"},
    {"new Uint8Array(new Uint8Array([1, 2, 3]).buffer).length", "3.0000"},
};

TEST(JavaScriptBindingTest, ClassesWrappersAndConversionsBehaveAsScriptsExpect)
{
    // The runner prefix comes first; OnEcho is declared for the echo case, and vehicle exists
    // before any case runs.
    std::string script = JS_RUNNER + "addEvent('OnEcho');\nlet vehicle = game.createVehicle(400, [1, 2, 3]);\n";
    size_t index = 0;
    for (const SScriptCase& check : CLASS_CASES)
        script += "run('case', " + std::to_string(index++) + ", () => " + check.m_pSnippet + ");\n";
    ServerProcess server;
    WriteJSResource(server, "classes", script + "console.log('cases done');\n");
    // Two 64-bit integers: 1, then -2.
    server.WriteFile("resources/classes/data.bin",
                     std::string("\x01\0\0\0\0\0\0\0\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16));
    StartServer(server, "<game>rivo:one</game>" + ResourcesToStart({"classes"}));
    ASSERT_TRUE(server.WaitForOutput("cases done")) << server.GetOutput();
    const std::string output = server.GetOutput();
    // The index restarts so each expected result is matched with its case in the same order.
    index = 0;
    for (const SScriptCase& check : CLASS_CASES)
        EXPECT_EQ(CaseResult(output, "case", index++), check.m_pResult) << check.m_pSnippet;
}

// jsside starts first, so Lua can fetch twice at its top level, while JavaScript looks up half
// only inside its OnServerStart handler. half(42) gives 21, half("x") gives "not a number", and
// twice(21) gives 42.
TEST(JavaScriptBindingTest, ExportsCrossBetweenLuaAndJavaScript)
{
    ServerProcess server;
    WriteJSResource(server, "jsside", R"(
exportFunction("twice", (n) => n * 2);
addEventHandler("OnServerStart", () => {
    let half = findResourceByName("luaside").getExport("half");
    console.log("js calls lua: " + half(42) + " " + half("x"));
});
)");
    WriteLuaResource(server, "luaside", R"(
exportFunction("half", function(n) return type(n) == "number" and n // 2 or "not a number" end)
local twice = findResourceByName("jsside"):getExport("twice")
print("lua calls js: " .. twice(21))
)");
    StartServer(server, ResourcesToStart({"jsside", "luaside"}));
    EXPECT_TRUE(server.WaitForOutput("lua calls js: 42")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("js calls lua: 21 not a number")) << server.GetOutput();
}

// holder makes 20 vehicles, stores a table that refers back to the vehicle array in the first
// vehicle's data, and collects; again[3] === vehicles[3] checks that each vehicle keeps its single
// wrapper across the collection.
TEST(JavaScriptBindingTest, HeldNativeObjectsSurviveRestartsRefreshesAndCollections)
{
    ServerProcess server;
    WriteJSResource(server, "holder", R"(
let vehicles = [];
for (let i = 0; i < 20; ++i) vehicles.push(game.createVehicle(400, [i, 0, 0]));
let vectors = vehicles.map(v => new Vec3(v.id, 0, 0));
vehicles[0].setData("owner", { name: "holder", vehicles });
collectGarbage();
let again = getVehicles();
console.log("held " + again.length + " " + (again[3] === vehicles[3]) + " " + vectors[19].x);
addCommandHandler("churn", () => {
    for (let i = 0; i < 2000; ++i) new Vec3(i, i, i);
    collectGarbage();
    console.log("churned " + getVehicles().length);
});
)");
    WriteLuaResource(server, "keeper", R"(
addCommandHandler("peek", function()
    local list = getVehicles()
    local owner = #list > 0 and list[1]:getData("owner")
    print("peek " .. #list .. " " .. type(owner))
end)
)");
    StartServer(server, "<game>rivo:one</game>" + ResourcesToStart({"holder", "keeper"}));
    ASSERT_TRUE(server.WaitForOutput("held 20 true")) << server.GetOutput();
    // churn makes 2000 short-lived vectors and collects, yet all 20 vehicles must still be listed.
    EXPECT_TRUE(Type(server, "churn", "churned 20"));
    // keeper reads from Lua the vehicles and data that JavaScript created.
    EXPECT_TRUE(Type(server, "peek", "peek 20 "));
    // The restarted script again sees exactly 20, so the previous instance's 20 are gone.
    EXPECT_TRUE(Type(server, "restart holder", "held 20 true"));
    EXPECT_TRUE(Type(server, "refresh", "resources in the resource cache"));
    EXPECT_TRUE(Type(server, "churn", "churned 20"));
    EXPECT_TRUE(Type(server, "stop holder", "stopped"));
    // After stop, Lua sees none of the holder's vehicles.
    EXPECT_TRUE(Type(server, "peek", "peek 0 "));
    EXPECT_TRUE(Type(server, "start holder", "held 20 true"));
    // Shutdown while scripts hold native objects must end with code 0 and no sanitizer report.
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetErrors();
    EXPECT_EQ(server.GetErrors().find("Sanitizer"), std::string::npos) << server.GetErrors();
}

TEST(JavaScriptBindingTest, RunawayScriptsGetErrorsNotACrash)
{
    ServerProcess server;
    WriteJSResource(server, "hog", R"(
addCommandHandler("hog", () => {
    try {
        let hoard = [];
        for (;;) hoard.push({ a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9, j: 10, k: 11, l: 12 });
    } catch (e) {
        console.log("hog caught " + e);
    }
});
addCommandHandler("deep", () => {
    const recurse = (n) => recurse(n + 1) + 1;
    recurse(0);
});
addCommandHandler("throw", () => { throw new RangeError("thrown on purpose"); });
)");
    StartServer(server, ResourcesToStart({"hog"}));
    // Unbounded recursion comes out as the engine's InternalError, and the server keeps running.
    EXPECT_TRUE(Type(server, "deep", "InternalError: too much recursion"));
    EXPECT_TRUE(Type(server, "throw", "RangeError: thrown on purpose\nFile: /resources/hog/server.js Line: 14"));
    // Filling the heap takes a while under the sanitizers. The second time, the
    // first hoard is collected on the way.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The mark taken before writing makes the wait match only this attempt's line, not the
        // first attempt's.
        size_t mark = server.GetOutput().size();
        server.WriteInput("hog\n");
        EXPECT_TRUE(server.WaitForOutputAfter(mark, "hog caught out of memory", std::chrono::minutes(2)));
    }
    // After two out-of-memory errors the server still shuts down with code 0.
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetErrors();
}

} // namespace
