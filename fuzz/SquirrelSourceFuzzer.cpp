// Runs the input as Squirrel source in a fresh machine with a memory limit, so
// runaway allocation ends as "out of memory", and an interrupt budget, so endless
// loops end as "script interrupted". Lines starting with "//@ case:" split the
// input into programs that run one after another on one thread, as the corpus
// files the seeds come from do. Compile and run-time errors are expected; crashes,
// hangs, sanitizer reports and memory still accounted after the machine's last
// collection are not.

#include "Compiler/Compiler.h"
#include "Library/BlobLibrary.h"
#include "Library/IoLibrary.h"
#include "Library/StandardLibraries.h"
#include "Library/StringLibrary.h"
#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

#include "Engine/Text.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace Tessel3D;
using namespace Tessel3D::Squirrel;

namespace
{

// Small enough that runaway loops and allocations end within a fraction of a second
// in the instrumented build, large enough for every corpus case.
constexpr size_t MEMORY_LIMIT = size_t(16) << 20;
constexpr uint64_t SAFE_POINT_BUDGET = 20'000;
constexpr std::string_view CASE_MARKER = "//@ case:";

void RunProgram(CThread& thread, std::string_view source)
{
    CMachine& machine = thread.Machine();
    SCompileError error;
    CPrototype* pMain = Compile(thread, Utf8ToUtf16(source), u"fuzz.nut", error);
    if (!pMain)
        return;
    CClosure* pClosure = CClosure::New(machine, pMain);
    machine.Release(pMain);
    if (!pClosure)
        return;
    machine.SetInterruptBudget(SAFE_POINT_BUDGET);
    SValue result;
    if (thread.Call(MakeValue(pClosure), MakeValue(thread.RootTable()), {}, result))
        machine.Release(result);
    machine.SetInterruptBudget(0);
    machine.Release(pClosure);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(pData), size);
    CMachine machine(MEMORY_LIMIT);
    {
        auto pThread = std::make_unique<CThread>(machine);
        CTable* pRoot = CTable::New(machine);
        if (!pThread->IsUsable() || !pRoot)
            std::abort();
        pThread->SetRootTable(pRoot);
        machine.Release(pRoot);
        // Every library the server gives scripts; print and error go nowhere.
        if (!RegisterBaseLibrary(*pThread, *pRoot) || !RegisterMathLibrary(*pThread, *pRoot) ||
            !RegisterSystemLibrary(*pThread, *pRoot) || !RegisterStringLibrary(*pThread, *pRoot) ||
            !RegisterBlobLibrary(*pThread, *pRoot) || !RegisterIoLibrary(*pThread, *pRoot))
            std::abort();

        size_t start = 0;
        while (start <= input.size())
        {
            size_t next = input.find(CASE_MARKER, start + 1);
            while (next != std::string_view::npos && input[next - 1] != '\n')
                next = input.find(CASE_MARKER, next + 1);
            size_t end = next == std::string_view::npos ? input.size() : next;
            RunProgram(*pThread, input.substr(start, end - start));
            start = end + (next == std::string_view::npos ? 1 : 0);
        }
    }
    machine.Close(); // collects, and drops what the libraries keep in the machine
    if (machine.Memory().Used() != 0 || !machine.InternSet().Empty())
        std::abort(); // a count left too high, or accounting that does not balance
    return 0;
}
