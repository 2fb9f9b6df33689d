// The default delegate of script and native functions: calls with an explicit
// this, from arguments or from an array.

#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/Array.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Calls this function with the given this and arguments.
ENativeResult CallWith(CNativeCall& call, const SValue& thisValue, std::span<const SValue> arguments)
{
    SValue result;
    if (!call.GetThread().Call(call.GetArgument(1), thisValue, arguments, result))
        return ENativeResult::Error;
    return ReturnOwned(call, result);
}

// f.call(this, arguments...): the arguments are passed on from this call's own.
ENativeResult CallArguments(CNativeCall& call)
{
    return CallWith(call, call.GetArgument(2), {&call.GetArgument(2) + 1, call.GetArgumentCount() - 2});
}

// f.acall([this, arguments...])
ENativeResult CallArray(CNativeCall& call)
{
    const CArray& array = ArrayArgument(call, 2);
    if (array.Size() == 0)
        return call.ThrowError(u"wrong number of parameters");
    // The array stays as it is until the call has copied its elements.
    return CallWith(call, array.At(0), {&array.At(0) + 1, array.Size() - 1});
}

// The protected forms run the same calls, but errors raised below them are not
// reported to the error handler; they still reach the caller.
ENativeResult Unreported(CNativeCall& call, ENativeResult (*pCall)(CNativeCall&))
{
    CThread& thread = call.GetThread();
    ++thread.m_UnreportedCalls;
    ENativeResult result = pCall(call);
    --thread.m_UnreportedCalls;
    return result;
}

ENativeResult ProtectedCallArguments(CNativeCall& call)
{
    return Unreported(call, &CallArguments);
}

ENativeResult ProtectedCallArray(CNativeCall& call)
{
    return Unreported(call, &CallArray);
}

const SNativeEntry FUNCTION_DELEGATE[] = {
    {"call", &CallArguments, -2, "c"},       {"pcall", &ProtectedCallArguments, -2, "c"},
    {"acall", &CallArray, 2, "ca"},          {"pacall", &ProtectedCallArray, 2, "ca"},
    {"tostring", &ReturnThisAsText, 1, "c"},
};

} // namespace

std::span<const SNativeEntry> FunctionDelegateEntries()
{
    return FUNCTION_DELEGATE;
}

} // namespace Tessel3D::Squirrel
