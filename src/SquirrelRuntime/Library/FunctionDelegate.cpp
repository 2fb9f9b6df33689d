// The default delegate of script and native functions: calls with an explicit
// this, from arguments or from an array.

#include "Library/FunctionDelegate.h"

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

// The protected forms run the same code; the error-handler decision tells them
// apart by their function (SuppressesErrorHandler).
ENativeResult ProtectedCallArguments(CNativeCall& call)
{
    return CallArguments(call);
}

ENativeResult ProtectedCallArray(CNativeCall& call)
{
    return CallArray(call);
}

const SNativeEntry FUNCTION_DELEGATE[] = {
    {"call", &CallArguments, -2, "c"},       {"pcall", &ProtectedCallArguments, -2, "c"},
    {"acall", &CallArray, 2, "ca"},          {"pacall", &ProtectedCallArray, 2, "ca"},
    {"tostring", &ReturnThisAsText, 1, "c"},
};

} // namespace

bool SuppressesErrorHandler(const CNativeClosure& closure)
{
    return closure.Function() == &ProtectedCallArguments || closure.Function() == &ProtectedCallArray;
}

std::span<const SNativeEntry> FunctionDelegateEntries()
{
    return FUNCTION_DELEGATE;
}

} // namespace Tessel3D::Squirrel
