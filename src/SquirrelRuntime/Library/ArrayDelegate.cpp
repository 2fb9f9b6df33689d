// The default delegate of arrays: growing and shrinking, slicing, searching, and
// the functional helpers that call a script function per element.

#include "Library/ArraySort.h"
#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/Array.h"
#include "Objects/Closure.h"
#include "Objects/Prototype.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

#include <algorithm>

namespace Tessel3D::Squirrel
{

namespace
{

// The element count of this, argument 1, as a script integer.
ENativeResult Len(CNativeCall& call)
{
    return call.Return(SValue::FromInteger(int64_t(ArrayArgument(call, 1).Size())));
}

ENativeResult Append(CNativeCall& call)
{
    // Returns this so calls can chain; push maps to this same native.
    if (!ArrayArgument(call, 1).Append(call.GetThread().Machine(), call.GetArgument(2)))
        return ReturnOutOfMemory(call);
    return ReturnThis(call);
}

ENativeResult Extend(CNativeCall& call)
{
    CArray& array = ArrayArgument(call, 1);
    const CArray& other = ArrayArgument(call, 2);
    // The count first: extending an array by itself doubles it once.
    size_t count = other.Size();
    for (size_t index = 0; index < count; ++index)
        if (!array.Append(call.GetThread().Machine(), other.At(index)))
            return ReturnOutOfMemory(call);
    return ReturnThis(call);
}

ENativeResult Top(CNativeCall& call)
{
    const CArray& array = ArrayArgument(call, 1);
    if (array.Size() == 0)
        return call.ThrowError(u"the array is empty");
    // Reads the last element without removing it, unlike pop.
    return call.Return(array.At(array.Size() - 1));
}

// Removes the element at index, moving the later ones down, and returns it.
ENativeResult RemoveAt(CNativeCall& call, size_t index)
{
    CArray& array = ArrayArgument(call, 1);
    CMachine& machine = call.GetThread().Machine();
    // Held before shifting, since overwriting index drops the array's own reference to it.
    // Removing index 0 from [a, b, c] shifts to [b, c, c], trims to [b, c] and returns a.
    CHeldValue removed(machine, array.At(index));
    for (size_t at = index; at + 1 < array.Size(); ++at)
        array.Set(machine, at, array.At(at + 1));
    array.Resize(machine, array.Size() - 1, SValue());
    return call.Return(*removed);
}

ENativeResult Pop(CNativeCall& call)
{
    const CArray& array = ArrayArgument(call, 1);
    if (array.Size() == 0)
        return call.ThrowError(u"the array is empty");
    // pop is RemoveAt on the last index, so no shifting happens.
    return RemoveAt(call, array.Size() - 1);
}

ENativeResult Remove(CNativeCall& call)
{
    int64_t index = IntegerArgument(call, 2);
    // Valid indexes run from 0 to size - 1; the sign check comes before the unsigned cast so
    // negatives cannot wrap into range.
    if (index < 0 || uint64_t(index) >= ArrayArgument(call, 1).Size())
        return call.ThrowError(u"index out of range");
    return RemoveAt(call, size_t(index));
}

ENativeResult Insert(CNativeCall& call)
{
    CArray& array = ArrayArgument(call, 1);
    CMachine& machine = call.GetThread().Machine();
    int64_t index = IntegerArgument(call, 2);
    size_t size = array.Size();
    // Unlike remove, index may equal size, which inserts at the end.
    if (index < 0 || uint64_t(index) > size)
        return call.ThrowError(u"index out of range");
    // Grows the array by one copy of the last element so every Set in the shift stays in range.
    // For insert(0, x) on [a, b], the append gives [a, b, b], the loop makes [a, a, b], and the
    // final Set gives [x, a, b]; an empty array grows by a null.
    if (!array.Append(machine, size == 0 ? SValue() : array.At(size - 1)))
        return ReturnOutOfMemory(call);
    for (size_t at = size; at > size_t(index); --at)
        array.Set(machine, at, array.At(at - 1));
    array.Set(machine, size_t(index), call.GetArgument(3));
    return ReturnThis(call);
}

ENativeResult Resize(CNativeCall& call)
{
    int64_t size = IntegerArgument(call, 2);
    if (size < 0)
        return call.ThrowError(u"the size cannot be negative");
    // New slots get the optional third argument, or null when it is absent.
    SValue fill = HasArgument(call, 3) ? call.GetArgument(3) : SValue();
    if (!ArrayArgument(call, 1).Resize(call.GetThread().Machine(), size_t(size), fill))
        return ReturnOutOfMemory(call);
    return ReturnThis(call);
}

ENativeResult Clear(CNativeCall& call)
{
    // Resizing to zero drops every element.
    ArrayArgument(call, 1).Resize(call.GetThread().Machine(), 0, SValue());
    return ReturnThis(call);
}

ENativeResult Reverse(CNativeCall& call)
{
    CArray& array = ArrayArgument(call, 1);
    CMachine& machine = call.GetThread().Machine();
    for (size_t low = 0, high = array.Size(); low + 1 < high; ++low, --high)
    {
        // The low element is held because the first Set replaces it; the loop stops when the
        // indexes meet, so the middle of an odd-length array stays put.
        CHeldValue first(machine, array.At(low));
        array.Set(machine, low, array.At(high - 1));
        array.Set(machine, high - 1, *first);
    }
    return ReturnThis(call);
}

ENativeResult Slice(CNativeCall& call)
{
    const CArray& array = ArrayArgument(call, 1);
    size_t start;
    size_t end;
    // SliceBounds turns the arguments from index 2 on into a [start, end) range within the array's
    // size.
    if (!SliceBounds(call, 2, array.Size(), start, end))
        return call.ThrowError(u"slice out of range");
    CMachine& machine = call.GetThread().Machine();
    // Created at its final length; each slot is then overwritten in order.
    CArray* pSlice = CArray::New(machine, end - start);
    if (!pSlice)
        return ReturnOutOfMemory(call);
    for (size_t index = start; index < end; ++index)
        pSlice->Set(machine, index - start, array.At(index));
    return ReturnOwned(call, MakeValue(pSlice));
}

ENativeResult Find(CNativeCall& call)
{
    const CArray& array = ArrayArgument(call, 1);
    for (size_t index = 0; index < array.Size(); ++index)
        if (AreEqual(array.At(index), call.GetArgument(2)))
            return call.Return(SValue::FromInteger(int64_t(index)));
    return call.ReturnNull();
}

// How many of (value, index, array) a callback takes: what its parameters ask
// for, at least the value and at most all three.
size_t CallbackArgumentCount(const SValue& function)
{
    // A closure with two declared parameters gets (value, index); a varargs closure gets all
    // three; a native whose policy is 2 gets only value; a policy of zero or below keeps 3; a
    // closure with no parameters is still given value.
    int64_t count = 3;
    if (function.m_Tag == ETag::Closure)
    {
        const CPrototype& prototype = static_cast<const CClosure*>(function.m_pObject)->Prototype();
        if (!prototype.m_bVarargs)
            count = prototype.m_ParameterCount;
    }
    else if (int32_t policy = static_cast<const CNativeClosure*>(function.m_pObject)->ParamsCount(); policy > 0)
        count = policy - 1; // the policy counts this
    return size_t(std::clamp<int64_t>(count, 1, 3));
}

// Calls f(value[, index[, array]]) for each element; with bWriteBack the results
// replace the elements, otherwise they fill a new array.
template <bool bWriteBack> ENativeResult MapElements(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    CArray& array = ArrayArgument(call, 1);
    SValue function = call.GetArgument(2);
    size_t argumentCount = CallbackArgumentCount(function);
    // apply writes into the array itself, while map fills a fresh array of the array's starting
    // size.
    CArray* pTarget = bWriteBack ? &array : CArray::New(machine, array.Size());
    if (!pTarget)
        return ReturnOutOfMemory(call);
    // The held value keeps the target alive across callbacks. For map it then owns the new array,
    // so the creation reference is released.
    CHeldValue target(machine, MakeValue(pTarget));
    if constexpr (!bWriteBack)
        machine.Release(pTarget);
    // The function may shrink the array; elements past its end are not visited.
    for (size_t index = 0; index < array.Size(); ++index)
    {
        CHeldValue value(machine, array.At(index));
        // Argument 1 is the array itself; the span passes only the first argumentCount of these.
        const SValue arguments[] = {*value, SValue::FromInteger(int64_t(index)), call.GetArgument(1)};
        CHeldValue mapped(machine, SValue());
        if (!CallCallback(thread, function, {arguments, argumentCount}, mapped))
            return ENativeResult::Error;
        // Skips the write when apply's callback shrank the array, or when the array grew past
        // map's fixed-size result.
        if (index < pTarget->Size())
            pTarget->Set(machine, index, *mapped);
    }
    return call.Return(*target);
}

ENativeResult Reduce(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    const CArray& array = ArrayArgument(call, 1);
    SValue function = call.GetArgument(2);
    size_t index = 0;
    // Without an initial value the first element starts the accumulator and calls begin at the
    // second. For [1, 2, 3] this calls f(1, 2), then f(that result, 3); an empty array then gives
    // null.
    CHeldValue accumulated(machine, HasArgument(call, 3) ? call.GetArgument(3) : SValue());
    if (!HasArgument(call, 3))
    {
        if (array.Size() == 0)
            return call.ReturnNull();
        accumulated.Set(array.At(index++));
    }
    for (; index < array.Size(); ++index)
    {
        CHeldValue value(machine, array.At(index));
        const SValue arguments[] = {*accumulated, *value};
        // The callback's result replaces the accumulator through the same held slot.
        if (!CallCallback(thread, function, arguments, accumulated))
            return ENativeResult::Error;
    }
    return call.Return(*accumulated);
}

// A new array of the elements for which f(index, value) is true.
ENativeResult Filter(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    const CArray& array = ArrayArgument(call, 1);
    SValue function = call.GetArgument(2);
    CArray* pResult = CArray::New(machine, 0);
    if (!pResult)
        return ReturnOutOfMemory(call);
    CHeldValue result(machine, MakeValue(pResult));
    // result now keeps the new array alive, so the creation reference is dropped.
    machine.Release(pResult);
    for (size_t index = 0; index < array.Size(); ++index)
    {
        CHeldValue value(machine, array.At(index));
        // The callback receives (index, value), the reverse of map's order.
        const SValue arguments[] = {SValue::FromInteger(int64_t(index)), *value};
        bool bKeep = false;
        if (!CallPredicate(thread, function, arguments, bKeep))
            return ENativeResult::Error;
        // An element is appended only when the predicate held; the append can run out of memory.
        if (bKeep && !pResult->Append(machine, *value))
            return ReturnOutOfMemory(call);
    }
    return call.Return(*result);
}

// Names scripts call on arrays, each with a parameter count that includes the array as this and a
// type mask for its arguments.
const SNativeEntry ARRAY_DELEGATE[] = {
    {"len", &Len, 1, "a"},
    {"append", &Append, 2, "a."},
    {"push", &Append, 2, "a."},
    {"extend", &Extend, 2, "aa"},
    {"pop", &Pop, 1, "a"},
    {"top", &Top, 1, "a"},
    {"insert", &Insert, 3, "an."},
    {"remove", &Remove, 2, "an"},
    {"resize", &Resize, -2, "an."},
    {"sort", &SortArray, -1, "ac"},
    {"reverse", &Reverse, 1, "a"},
    {"slice", &Slice, -2, "ann"},
    {"tostring", &ReturnThisAsText, 1, "a"},
    {"clear", &Clear, 1, "a"},
    {"map", &MapElements<false>, 2, "ac"},
    {"apply", &MapElements<true>, 2, "ac"},
    {"reduce", &Reduce, -2, "ac."},
    {"filter", &Filter, 2, "ac"},
    {"find", &Find, 2, "a."},
};

} // namespace

std::span<const SNativeEntry> ArrayDelegateEntries()
{
    // A namespace-scope array, so the span stays valid for the whole program.
    return ARRAY_DELEGATE;
}

} // namespace Tessel3D::Squirrel
