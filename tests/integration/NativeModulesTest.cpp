// Native modules in the real binary: the loader's log lines for modules that load,
// refuse to register, lack the entry point or are missing; every slot of the
// binary interface driven by the probe module through the plain C tables; the
// example module from Lua and JavaScript; and objects, destruction callbacks and
// unregistration up to a clean exit under the sanitizers.

#include "ScriptCases.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// A preprocessor macro not defined in this file. Every module path below, the loader lines the
// tests expect and the /proc maps checks are all built on it.
const std::string MODULE_DIR = VORTAN_MODULE_DIR;

// The "modules" element: the probe, the example, and four that fail to load.
std::string ModulesElement()
{
    // Six entries in a fixed order. probe and example register; refusing returns an error with its
    // own reason; noentry has no RegisterModule; nothing/missing is a relative path to a file that
    // is not there; the last has no src at all. Each of the six is counted, which gives 2/6 with 4
    // failed.
    return "<modules>"
           "<module src=\"" +
           MODULE_DIR +
           "/probe\"/>"
           "<module src=\"" +
           MODULE_DIR +
           "/example\"/>"
           "<module src=\"" +
           MODULE_DIR +
           "/refusing\"/>"
           "<module src=\"" +
           MODULE_DIR +
           "/noentry\"/>"
           "<module src=\"nothing/missing\"/>"
           "<module/>"
           "</modules>";
}

// Starts a server with modules and no resources. The output is read once as soon as StartServer
// returns, so the module lines must already be printed by the time the resource count line
// appears.
TEST(NativeModulesTest, LoadingReportsEachModuleAndSkipsTheOnesThatFail)
{
    ServerProcess server;
    StartServer(server, ModulesElement());
    const std::string output = server.GetOutput();
    // Each line is searched separately, so their relative order is not checked. A failed module is
    // named by its full path on its Error line, but by its bare file name on the failure line, as
    // with missing.
    for (const std::string& line : std::vector<std::string>{
             "Loading modules...\n",
             "probe: registering\n",
             "Loaded module " + MODULE_DIR + "/probe\n",
             "example: registered\n",
             "Loaded module " + MODULE_DIR + "/example\n",
             "Module refusing failed to register: refusing on purpose\n",
             "Error loading module " + MODULE_DIR + "/refusing!\n",
             "'RegisterModule' undefined in module noentry!\n",
             "Error loading module " + MODULE_DIR + "/noentry!\n",
             "Module missing failed to load!\n",
             "Error loading module nothing/missing!\n",
             "Error loading module: attribute src not defined!\n",
             "2/6 Modules loaded, 4 failed\n",
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    // The libraries that failed are unloaded; the ones that registered stay.
    std::ifstream mapsFile("/proc/" + std::to_string(server.GetPid()) + "/maps");
    // Reads the whole memory map of the server process through Linux's /proc, so this part of the
    // test depends on that platform.
    const std::string maps((std::istreambuf_iterator<char>(mapsFile)), std::istreambuf_iterator<char>());
    // The config names modules without the .so suffix, which is added here; a mapped file path
    // means the library is still loaded.
    EXPECT_NE(maps.find(MODULE_DIR + "/probe.so"), std::string::npos);
    EXPECT_NE(maps.find(MODULE_DIR + "/example.so"), std::string::npos);
    // A library that refused to register or lacked its entry point no longer appears, so the
    // loader unloads it instead of keeping it mapped.
    EXPECT_EQ(maps.find(MODULE_DIR + "/refusing.so"), std::string::npos);
    EXPECT_EQ(maps.find(MODULE_DIR + "/noentry.so"), std::string::npos);
    // SIGTERM asks for an orderly shutdown, which is where modules unregister. Exit code 0 is
    // expected, and stderr is shown if not.
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetErrors();
    // Looked for after the process has exited, so the output is complete when it is searched.
    EXPECT_TRUE(server.WaitForOutput("probe: unregistered")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForOutput("example: unregistered")) << server.GetOutput();
}

// What the probe's registration recorded: the module interface, the scripting
// host, the defines, namespaces and classes, with their null, unknown and refused cases.
const char* const REGISTRATION_REPORT =
    "version=1.1/1 versionNull=-6 queryUnknown=-5/untouched queryNull=-6 querySelf=0/same addRef=3 release=2 "
    "createUnknown=-5 createNull=-6 logLevel=-4 logNull=-6 log=0 setErrorNull=-6 getScriptingNull=-6 "
    "namespaceEarly=-1/Module not registered registerNull=-6 register=0 registerAgain=-1/Module already registered "
    "namespace=0/probe scriptingCached=yes scriptingQuery=-5 root=global found=same findMissing=-5 definesNull=-6 "
    "define=0 defineUnsigned=0 defineNull=-6 collect=0 addNamespace=0 namespaceCached=yes addNamespaceNull=-6 "
    "functionNullName=-6 functionNullCallback=-6 functionEmpty=-3 propertyNullGetter=-6 propertyKind=-3 classNull=-6 "
    "classEmpty=-3 addClass=0 className=ProbeObject isASelf=0 isADerived=0 isABase=1 isANull=-6 constructorNull=-6 "
    "cloneNull=-6 moveNull=-6 toStringNull=-6 methodNull=-6 methodEmpty=-3 classPropertyKind=-3 classClear=0";

// The same calls from Lua and JavaScript; "P" is the probe's namespace.
const SCrossCase MODULE_CASES[] = {
    {"P.registration()", "P.registration()", "P.registration()", REGISTRATION_REPORT},
    // Every return slot; slots refusing their input return their status.
    {"P.returns(0)", "P.returns(0)", "P.returns(0)", "none"},
    {"P.returns(1)", "P.returns(1)", "P.returns(1)", "none"},
    {"P.returns(2)", "P.returns(2)", "P.returns(2)", "true"},
    {"P.returns(3)", "P.returns(3)", "P.returns(3)", "abc"},
    {"P.returns(4)", "P.returns(4)", "P.returns(4)", "text"},
    {"P.returns(5)", "P.returns(5)", "P.returns(5)", "-7.0000"},
    {"P.returns(6)", "P.returns(6)", "P.returns(6)", "-1.0000"},
    {"P.returns(7)", "P.returns(7)", "P.returns(7)", "1099511627776.0000"},
    {"P.returns(8)", "P.returns(8)", "P.returns(8)", "3000000000.0000"},
    {"P.returns(9)", "P.returns(9)", "P.returns(9)", "1.5000"},
    {"P.returns(10)", "P.returns(10)", "P.returns(10)", "2.2500"},
    {"P.returns(11).y", "P.returns(11).y", "P.returns(11).y", "2.0000"},
    {"P.returns(12)", "P.returns(12)", "P.returns(12)", "Vec3(1.0000,2.0000,3.0000)"},
    {"P.returns(13)", "P.returns(13)", "P.returns(13)", "-2.0000"},
    {"P.returns(14):transformCoordinate({0, 0, 0})", "P.returns(14).transformCoordinate([0, 0, 0])",
     "P.returns(14).transformCoordinate([0, 0, 0])", "Vec3(5.0000,6.0000,7.0000)"},
    {"P.returns(15)", "P.returns(15)", "P.returns(15)", "-6.0000"},
    {"P.returns(16)", "P.returns(16)", "P.returns(16)", "-6.0000"},
    {"P.returns(17)", "P.returns(17)", "P.returns(17)", "-6.0000"},
    {"P.returns(18)", "P.returns(18)", "P.returns(18)", "-6.0000"},
    {"P.returns(19)", "P.returns(19)", "P.returns(19)", "-6.0000"},
    {"P.returns(99)", "P.returns(99)", "P.returns(99)", "error: unknown kind 99"},
    // A second result is refused and the first stays.
    {"P.returnTwice()", "P.returnTwice()", "P.returnTwice()", "first"},
    {"P.status()", "P.status()", "P.status()", "-7.0000"},
    // The state's checked accessors, with the type errors of failed checks.
    {"P.read(0, true)", "P.read(0, true)", "P.read(0, true)", "boolean=true"},
    {"P.read(0, 1)", "P.read(0, 1)", "P.read(0, 1)", "error: Expected boolean for argument 2"},
    {"P.read(1, 42)", "P.read(1, 42)", "P.read(1, 42)", "int32=42"},
    {"P.read(1, 'x')", "P.read(1, 'x')", "P.read(1, \"x\")", "error: Expected integer for argument 2"},
    {"P.read(2, -1)", "P.read(2, -1)", "P.read(2, -1)", "uint32=4294967295"},
    {"P.read(3, 1099511627776)", "P.read(3, 1099511627776)", "P.read(3, 1099511627776)", "int64=1099511627776"},
    {"P.read(4, 5)", "P.read(4, 5)", "P.read(4, 5)", "uint64=5"},
    {"P.read(5, 0.25)", "P.read(5, 0.25)", "P.read(5, 0.25)", "float=0.25"},
    {"P.read(6, 1.5)", "P.read(6, 1.5)", "P.read(6, 1.5)", "double=1.50"},
    {"P.read(7, 'hello')", "P.read(7, 'hello')", "P.read(7, \"hello\")", "string=hello/5"},
    {"P.read(7, 5)", "P.read(7, 5)", "P.read(7, 5)", "error: Expected string for argument 2"},
    {"P.read(8, {1, 2})", "P.read(8, [1, 2])", "P.read(8, [1, 2])", "vector2=1.0,2.0"},
    {"P.read(9, Vec3(1, 2, 3))", "P.read(9, new Vec3(1, 2, 3))", "P.read(9, Vec3(1, 2, 3))", "vector3=1.0,2.0,3.0"},
    {"P.read(10, Vec3(1, 2, 3))", "P.read(10, new Vec3(1, 2, 3))", "P.read(10, Vec3(1, 2, 3))", "vector4=false"},
    {"(function() local m = Matrix4x4() m:setTranslate({1, 2, 3}) return P.read(11, m) end)()",
     "(() => { let m = new Matrix4x4(); m.setTranslate([1, 2, 3]); return P.read(11, m); })()",
     "(function() { local m = Matrix4x4(); m.setTranslate([1, 2, 3]); return P.read(11, m); })()",
     "matrix=1.0,2.0,3.0"},
    {"P.read(12, P.ProbeObject('i'))", "P.read(12, new P.ProbeObject('i'))", "P.read(12, P.ProbeObject(\"i\"))",
     "instance=object"},
    {"P.read(13, function() return 1 end)", "P.read(13, () => 1)", "P.read(13, function() { return 1 })", "call=0"},
    {"P.read(14, 0)", "P.read(14, 0)", "P.read(14, 0)", "reserved=false/null"},
    {"P.read(15, 0)", "P.read(15, 0)", "P.read(15, 0)", "string64=null"},
    {"P.read(16, nil)", "P.read(16, null)", "P.read(16, null)", "probeObject=null"},
    {"P.read(16, P.ProbeObject('o'))", "P.read(16, new P.ProbeObject('o'))", "P.read(16, P.ProbeObject(\"o\"))",
     "probeObject=object"},
    {"P.read(16, Vec3(1, 2, 3))", "P.read(16, new Vec3(1, 2, 3))", "P.read(16, Vec3(1, 2, 3))",
     "error: Expected ProbeObject for argument 2"},
    // IArgument over each kind of value.
    {"P.argument('hi')", "P.argument('hi')", "P.argument(\"hi\")",
     "outOfRange=-4 getNull=-6 type=string is=001000000000 cached=yes clone=0 cloneType=same string=hi/2 stringNull=-6 "
     "vector4=-2 matrixNull=-6 asArray=-5 asDictionary=-5"},
    {"P.argument(false)", "P.argument(false)", "P.argument(false)",
     "outOfRange=-4 getNull=-6 type=boolean is=010000000000 cached=yes clone=0 cloneType=same boolean=1 vector4=-2 "
     "matrixNull=-6 asArray=-5 asDictionary=-5"},
    {"P.argument(7.5)", "P.argument(7.5)", "P.argument(7.5)",
     "outOfRange=-4 getNull=-6 type=number is=000000001000 cached=yes clone=0 cloneType=same numbers=7,7,7,7,7.50,7.50 "
     "numberNull=-6 vector4=-2 matrixNull=-6 asArray=-5 asDictionary=-5"},
    {"P.argument({1, 2, 3})", "P.argument([1, 2, 3])", "P.argument([1, 2, 3])",
     "outOfRange=-4 getNull=-6 type=array is=000000000100 cached=yes clone=0 cloneType=same vector4=-2 matrixNull=-6 "
     "asArray=0 size=3 asDictionary=-5"},
    {"P.argument(Vec2(1, 2))", "P.argument(new Vec2(1, 2))", "P.argument(Vec2(1, 2))",
     "outOfRange=-4 getNull=-6 type=Vector2D is=000010000000 cached=yes clone=0 cloneType=same vector2=1.0,2.0 "
     "vector4=-2 matrixNull=-6 asArray=-5 asDictionary=-5"},
    {"P.argument(P.ProbeObject('a'))", "P.argument(new P.ProbeObject('a'))", "P.argument(P.ProbeObject(\"a\"))",
     "outOfRange=-4 getNull=-6 type=instance is=000100000000 cached=yes clone=0 cloneType=same vector4=-2 "
     "matrixNull=-6 object=0 probeObject=0 stream=-7 asArray=-5 asDictionary=-5"},
    {"P.argument(Vec3(1, 2, 3))", "P.argument(new Vec3(1, 2, 3))", "P.argument(Vec3(1, 2, 3))",
     "outOfRange=-4 getNull=-6 type=Vector3D is=000001000000 cached=yes clone=0 cloneType=same vector3=1.0,2.0,3.0 "
     "vector4=-2 matrixNull=-6 asArray=-5 asDictionary=-5"},
    {"P.argument(function() end)", "P.argument(() => {})", "P.argument(function() {})",
     "outOfRange=-4 getNull=-6 type=function is=000000000001 cached=yes clone=0 cloneType=same vector4=-2 "
     "matrixNull=-6 function=0 functionObject=0 asArray=-5 asDictionary=-5"},
    // Every creation slot of the factory.
    {"P.factory(0)", "P.factory(0)", "P.factory(0)", "none"},
    {"P.factory(1)", "P.factory(1)", "P.factory(1)", "false"},
    {"P.factory(2)", "P.factory(2)", "P.factory(2)", "abc"},
    {"P.factory(3)", "P.factory(3)", "P.factory(3)", "made"},
    {"P.read(16, P.factory(4))", "P.read(16, P.factory(4))", "P.read(16, P.factory(4))", "probeObject=object"},
    {"P.factory(5).x", "P.factory(5).x", "P.factory(5).x", "1.0000"},
    {"P.factory(6)", "P.factory(6)", "P.factory(6)", "Vec3(1.0000,2.0000,3.0000)"},
    {"P.factory(7)", "P.factory(7)", "P.factory(7)", "null"},
    {"P.factory(8):transformCoordinate({0, 0, 0})", "P.factory(8).transformCoordinate([0, 0, 0])",
     "P.factory(8).transformCoordinate([0, 0, 0])", "Vec3(5.0000,6.0000,7.0000)"},
    {"P.factory(9)", "P.factory(9)", "P.factory(9)", "-9.0000"},
    {"P.factory(10)", "P.factory(10)", "P.factory(10)", "-2147483648.0000"},
    {"P.factory(11)", "P.factory(11)", "P.factory(11)", "-1099511627776.0000"},
    {"P.factory(12)", "P.factory(12)", "P.factory(12)", "5.0000"},
    {"P.factory(13)", "P.factory(13)", "P.factory(13)", "0.5000"},
    {"P.factory(14)", "P.factory(14)", "P.factory(14)", "0.2500"},
    {"P.factory(15)", "P.factory(15)", "P.factory(15)", "[]"},
    {"next(P.factory(16)) == nil", "Object.keys(P.factory(16)).length === 0", "P.factory(16).len() == 0", "true"},
    {"P.factory(17)", "P.factory(17)", "P.factory(17)", "none"},
    {"P.factory(18)", "P.factory(18)", "P.factory(18)", "-6.0000"},
    {"P.factory(19)", "P.factory(19)", "P.factory(19)", "-6.0000"},
    {"P.factory(20)", "P.factory(20)", "P.factory(20)", "-6.0000"},
    // Arrays and dictionaries.
    {"P.collections()", "P.collections()", "P.collections()",
     "arrayBack=same reserve=0 appendNull=-6 size=2 getOut=-4 getNull=-6 moveTo=0 moved=0/2 moveSelf=0 keptSelf=2 "
     "moveNull=-6 clear=0 cleared=0 reserveHuge=-7 set=0 setNull=-6 get=0 shared=yes getMissing=-5 remove=0 "
     "removeMissing=-5 mapReserve=0 mapClear=0 mapAsArray=-5"},
    {"P.makeList(1, 'a', true)", "P.makeList(1, 'a', true)", "P.makeList(1, \"a\", true)", "[1.0000,a,true]"},
    {"P.makeMap('k', 5).k", "P.makeMap('k', 5).k", "P.makeMap(\"k\", 5).k", "5.0000"},
    // Errors, inline functions and script callbacks.
    {"P.fail()", "P.fail()", "P.fail()", "error: probe failed: 0 arguments"},
    {"P.adder()(1, 2)", "P.adder()(1, 2)", "P.adder()(1, 2)", "103.0000"},
    {"P.adder()('x')", "P.adder()('x')", "P.adder()(\"x\")", "error: Function call failed"},
    {"P.call(function(a, b) return a * b end, 6, 7)", "P.call((a, b) => a * b, 6, 7)",
     "P.call(function(a, b) { return a * b }, 6, 7)", "42.0000"},
    {"P.call(function() end)", "P.call(() => {})", "P.call(function() {})", "none"},
    {"P.call(P.adder(), 1)", "P.call(P.adder(), 1)", "P.call(P.adder(), 1)", "101.0000"},
    // The module's class: constructor, methods, property, text form, clone and move.
    {"P.ProbeObject('a'):name()", "new P.ProbeObject('a').name()", "P.ProbeObject(\"a\").name()", "a"},
    {"P.ProbeObject():name()", "new P.ProbeObject().name()", "P.ProbeObject().name()", "unnamed"},
    {"reflection.tostring(P.ProbeObject('b'))", "reflection.tostring(new P.ProbeObject('b'))",
     "reflection.tostring(P.ProbeObject(\"b\"))", "ProbeObject(b)"},
    {"P.ProbeObject('c').label", "new P.ProbeObject('c').label", "P.ProbeObject(\"c\").label", "no label"},
    {"(function() local o = P.ProbeObject('c') o.label = 'L' return o.label end)()",
     "(() => { let o = new P.ProbeObject('c'); o.label = 'L'; return o.label; })()",
     "(function() { local o = P.ProbeObject(\"c\"); o.label = \"L\"; return o.label; })()", "L"},
    {"P.ProbeObject('d'):check()", "new P.ProbeObject('d').check()", "P.ProbeObject(\"d\").check()",
     "error: OtherObject expected for 'this'"},
    {"P.ProbeObject('d'):inspect()", "new P.ProbeObject('d').inspect()", "P.ProbeObject(\"d\").inspect()",
     "this=0 thisNull=-6 isA=0,1,-6 class=ProbeObject classCached=yes classNull=-6 data=d cached=yes asStream=-5"},
    {"reflection.clone(P.ProbeObject('e')):name()", "reflection.clone(new P.ProbeObject('e')).name()",
     "reflection[\"clone\"](P.ProbeObject(\"e\")).name()", "e+"},
    {"(function() local a, b = P.ProbeObject('f'), P.ProbeObject('g') a.label = 'moved' reflection.move(a, b) return "
     "b.label end)()",
     "(() => { let a = new P.ProbeObject('f'), b = new P.ProbeObject('g'); a.label = 'moved'; reflection.move(a, b); "
     "return b.label; })()",
     "(function() { local a = P.ProbeObject(\"f\"), b = P.ProbeObject(\"g\"); a.label = \"moved\"; reflection.move(a, "
     "b); return b.label; })()",
     "moved"},
    {"P.plain()", "P.plain()", "P.plain()", "class=null data=kept release=0"},
    {"P.stream(openFile('line.txt')):readLine()", "P.stream(openFile('line.txt')).readLine()",
     "P.stream(openFile(\"line.txt\")).readLine()", "a line"},
    {"P.stream(Vec3(1, 2, 3))", "P.stream(new Vec3(1, 2, 3))", "P.stream(Vec3(1, 2, 3))", "error: not a stream: -7"},
    {"P.answer", "P.answer", "P.answer", "42"},
    // Defines, and the example module.
    {"PROBE_SIGNED", "PROBE_SIGNED", "PROBE_SIGNED", "-5.0000"},
    {"PROBE_UNSIGNED", "PROBE_UNSIGNED", "PROBE_UNSIGNED", "4000000000.0000"},
    {"EXAMPLE_ANSWER", "EXAMPLE_ANSWER", "EXAMPLE_ANSWER", "42.0000"},
    {"module.example.add(2, 3)", "module.example.add(2, 3)", "module.example.add(2, 3)", "5.0000"},
    {"module.example.add('a', 1)", "module.example.add('a', 1)", "module.example.add(\"a\", 1)",
     "error: Expected integer for argument 1"},
    {"module.example.greet('Ann')", "module.example.greet('Ann')", "module.example.greet(\"Ann\")", "Hello, Ann!"},
    {"module.example.greet('')", "module.example.greet('')", "module.example.greet(\"\")", "error: greet needs a name"},
    {"module.example.apply(function(v) return v * 2 end, 21)", "module.example.apply(v => v * 2, 21)",
     "module.example.apply(function(v) { return v * 2 }, 21)", "42.0000"},
    {"(function() local c = module.example.Counter(5) c:increment() c:increment(10) return c.value end)()",
     "(() => { let c = new module.example.Counter(5); c.increment(); c.increment(10); return c.value; })()",
     "(function() { local c = module.example.Counter(5); c.increment(); c.increment(10); return c.value; })()",
     "16.0000"},
    {"reflection.tostring(module.example.Counter(3))", "reflection.tostring(new module.example.Counter(3))",
     "reflection.tostring(module.example.Counter(3))", "Counter(3)"},
    // What a module that failed to register left behind cannot run.
    {"module.refusing.leftover()", "module.refusing.leftover()", "module.refusing.leftover()",
     "error: Cannot call leftover"},
};

// Runs every case in MODULE_CASES from three resources, one per language. Each case carries one
// expected text shared by Lua, JavaScript and Squirrel, so all three hosts must produce the same
// result for every slot.
TEST(NativeModulesTest, EverySlotAnswersAlikeFromLuaJavaScriptAndSquirrel)
{
    // One generated script per language is built from the case table. The prefix added below binds
    // P before any case refers to it.
    const SCrossScripts scripts = MakeCrossScripts(MODULE_CASES);
    ServerProcess server;
    // P is bound to module.probe: a local in Lua, a const in JavaScript and a new slot made with
    // <- in Squirrel. Each prefix ends with a newline or semicolon so it stays apart from the
    // generated cases.
    WriteLuaResource(server, "modules_lua", "local P = module.probe\n" + scripts.m_Lua);
    WriteJSResource(server, "modules_js", "const P = module.probe;\n" + scripts.m_JavaScript);
    WriteSqResource(server, "modules_sq", "P <- module.probe;\n" + scripts.m_Squirrel);
    // The stream cases open line.txt by a relative name, so each resource gets its own copy
    // holding the line that readLine is expected to return.
    for (const char* pResource : {"modules_lua", "modules_js", "modules_sq"})
        server.WriteFile(std::string("resources/") + pResource + "/line.txt", "a line\n");
    // Modules and resources share one server.xml. The scripts use module.probe as soon as they
    // load, so both modules must have registered by then.
    StartServer(server, ModulesElement() + ResourcesToStart({"modules_lua", "modules_js", "modules_sq"}));
    // All three markers are waited for before the output is read and compared, so the case lines
    // each script printed are checked against one complete capture.
    ASSERT_TRUE(server.WaitForOutput("lua done")) << server.GetOutput();
    ASSERT_TRUE(server.WaitForOutput("js done")) << server.GetOutput();
    ASSERT_TRUE(server.WaitForOutput("sq done")) << server.GetOutput();
    // Matches each case's printed result against its expected string in every language.
    ExpectCrossResults(server.GetOutput(), MODULE_CASES);
    // The scripts created, cloned and moved probe objects and wrapped streams, and after that the
    // server must still exit with code 0.
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetErrors();
    // Only the word Sanitizer is searched for, so any report on stderr that contains it fails the
    // test.
    EXPECT_EQ(server.GetErrors().find("Sanitizer"), std::string::npos) << server.GetErrors();
}

// Holds script objects from Lua and JavaScript, drops some through commands, then stops the
// resources and shuts down. Each release message is checked, and so is the order in which the
// modules unregister.
TEST(NativeModulesTest, ObjectsRunTheirDestructionCallbacksAndModulesUnregisterLast)
{
    ServerProcess server;
    // kept is a global, so its Counter(1) outlives the drop command. The counter made inside drop
    // loses its only reference, and collectgarbage is called so its release is expected while the
    // command runs.
    WriteLuaResource(server, "holder", R"(
kept = module.example.Counter(1)
addCommandHandler("drop", function()
    local c = module.example.Counter(2)
    c = nil
    collectgarbage()
    print("dropped")
end)
)");
    // held stays referenced for the life of the resource. The temporary object is never stored, so
    // the forced collection can destroy it, and the handler then prints the probe's destroyed
    // count.
    WriteJSResource(server, "jsholder", R"(
let held = new module.probe.ProbeObject('held');
addCommandHandler("forget", () => {
    new module.probe.ProbeObject('temporary');
    collectGarbage();
    console.log("forgot, destroyed " + module.probe.destroyed());
});
)");
    StartServer(server, ModulesElement() + ResourcesToStart({"holder", "jsholder"}));
    // "1 left" is the kept counter: Counter(2) has been released and Counter(1) is still held.
    EXPECT_TRUE(Type(server, "drop", "example: counter released, 1 left"));
    // The destroyed line comes from the probe's destruction callback for the unreferenced
    // temporary.
    EXPECT_TRUE(Type(server, "forget", "probe: temporary destroyed (handler)"));
    // Stopping the resources lets go of what their scripts held.
    EXPECT_TRUE(Type(server, "stop holder", "example: counter released, 0 left"));
    // Stopping jsholder releases held, and its callback prints the same form as it did for the
    // temporary.
    EXPECT_TRUE(Type(server, "stop jsholder", "probe: held destroyed (handler)"));
    server.SendSignal(SIGTERM);
    // GetErrors is printed on failure, so a crash or sanitizer abort during stop or shutdown shows
    // its report.
    EXPECT_EQ(server.WaitForExit(), 0) << server.GetErrors();
    const std::string output = server.GetOutput();
    // Both lines are present because the process has exited. probe, listed first in the modules
    // element, is expected to unregister before example.
    EXPECT_LT(output.find("probe: unregistered"), output.find("example: unregistered")) << output;
    // Destruction callbacks run during collection, stop and shutdown, and none of them may leave a
    // sanitizer report.
    EXPECT_EQ(server.GetErrors().find("Sanitizer"), std::string::npos) << server.GetErrors();
}

} // namespace
