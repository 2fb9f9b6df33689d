// The machine's root table and the entries every environment copies from it:
// the standard libraries register into the main thread's root table (print and
// error are the base library's, writing through the machine's output functions);
// what would reach the file system, the environment or the command interpreter
// is never registered. Environments copy the listed names, in order.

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

} // namespace

void CSqScripting::SetUpMachine()
{
    Squirrel::CThread& main = Sq::GetMainThread(m_pLink);
    Sq::CHandle root = Sq::GetRootTable(main);
    Sq::RegisterBaseLibrary(main, root);
    Sq::RegisterMathLibrary(main, root);
    Sq::RegisterSystemLibrary(main, root);
    Sq::RegisterBlobLibrary(main, root);
    Sq::RegisterIoLibrary(main, root);
    Sq::RegisterStringLibrary(main, root);
    for (const char16_t* pName : COPIED_NAMES)
    {
        bool bFound = false;
        Sq::CHandle value = Sq::RawGet(root, Sq::MakeString(m_pLink, std::u16string_view(pName)), &bFound);
        if (bFound)
            m_CopiedEntries.push_back({pName, std::move(value)});
    }
}

} // namespace Tessel3D
