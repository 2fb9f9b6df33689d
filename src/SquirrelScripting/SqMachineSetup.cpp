// The machine's root table and the entries every environment copies from it.
// The standard libraries register into the main thread's root table; print and
// error come from the base library. Until a library is part of the runtime its
// names are simply absent from the machine's root, and environments copy what
// is there, in the listed order.

#include "Engine/Log.h"
#include "SqScripting.h"
#include "SquirrelRuntime/SqStdlib.h"

#include <array>

namespace Tessel3D
{

namespace
{

// The names an environment's root table copies, in order.
constexpr std::array<const char16_t*, 66> COPIED_NAMES = {
    // base library
    u"seterrorhandler", u"setdebughook", u"enabledebuginfo", u"getstackinfos", u"getroottable", u"setroottable",
    u"getconsttable", u"setconsttable", u"assert", u"print", u"error", u"compilestring", u"newthread", u"suspend",
    u"array", u"type", u"callee", u"dummy", u"collectgarbage", u"resurrectunreachable", u"_versionnumber_",
    u"_version_", u"_charsize_", u"_intsize_", u"_floatsize_",
    // blob library
    u"blob", u"casti2f", u"castf2i", u"swap2", u"swap4", u"swapfloat",
    // math library
    u"sqrt", u"sin", u"cos", u"asin", u"acos", u"log", u"log10", u"tan", u"atan", u"atan2", u"pow", u"floor", u"ceil",
    u"exp", u"srand", u"rand", u"fabs", u"abs", u"RAND_MAX", u"PI",
    // system library (getenv is not copied)
    u"clock", u"time", u"date",
    // string library
    u"regexp", u"format", u"strip", u"lstrip", u"rstrip", u"split", u"escape", u"startswith", u"endswith",
    // the standard streams of the input/output library
    u"stdout", u"stdin", u"stderr"};

// Writes the text of its argument through the machine's print or error handler:
// the base library's print and error, for as long as the runtime has none.
template <int LEVEL> Squirrel::ENativeResult Output(Squirrel::CNativeCall& call)
{
    // Checked here rather than by a parameter check, so stack dumps show the function.
    if (Sq::GetArgumentCount(call) != 2)
        return Sq::ThrowError(call, u"wrong number of parameters");
    LogScriptOutput(LEVEL, Sq::ToText(Sq::GetArgument(call, 2)));
    return Sq::ReturnNull(call);
}

void AddOutputFunction(const Sq::CHandle& root, std::u16string_view name, Squirrel::NativeFunction pFunction)
{
    const Sq::MachineLink& pLink = root.GetLink();
    bool bFound = false;
    Sq::RawGet(root, Sq::MakeString(pLink, name), &bFound);
    if (bFound)
        return;
    Sq::NewSlot(root, name, Sq::NewNativeClosure(pLink, pFunction, name));
}

} // namespace

void CSqScripting::SetUpMachine()
{
    Squirrel::CThread& main = Sq::GetMainThread(m_pLink);
    Sq::CHandle root = Sq::GetRootTable(main);
    Sq::RegisterBaseLibrary(main, root);
    Sq::RegisterBlobLibrary(main, root);
    Sq::RegisterIoLibrary(main, root);
    Sq::RegisterStringLibrary(main, root);
    AddOutputFunction(root, u"print", Output<LOG_INFO>);
    AddOutputFunction(root, u"error", Output<LOG_ERROR>);
    for (const char16_t* pName : COPIED_NAMES)
    {
        bool bFound = false;
        Sq::CHandle value = Sq::RawGet(root, Sq::MakeString(m_pLink, std::u16string_view(pName)), &bFound);
        if (bFound)
            m_CopiedEntries.push_back({pName, std::move(value)});
    }
}

} // namespace Tessel3D
