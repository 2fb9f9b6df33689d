// The default-delegate methods built on the object model of delegation, classes,
// instances and weak references: setdelegate and getdelegate, weakref and ref,
// instance, getclass, getbase, attributes, raw member access and
// newmember and rawnewmember.

#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/Class.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/ObjectModel.h"
#include "VM/Operations.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Gives an owned result when the operation succeeded.
ENativeResult ReturnResult(CNativeCall& call, bool bDone, SValue owned)
{
    // owned is passed to ReturnOwned, and so released, only when the operation succeeded.
    return bDone ? ReturnOwned(call, owned) : ENativeResult::Error;
}

ENativeResult SetDelegate(CNativeCall& call)
{
    // When SetTableDelegate refuses the new delegate, the call ends with an error. On success this
    // is returned, so calls can be chained.
    if (!SetTableDelegate(call.GetThread(), TableArgument(call, 1), call.GetArgument(2)))
        return ENativeResult::Error;
    return ReturnThis(call);
}

ENativeResult GetDelegate(CNativeCall& call)
{
    return call.Return(TableDelegate(TableArgument(call, 1)));
}

ENativeResult WeakRef(CNativeCall& call)
{
    SValue result;
    bool bDone = MakeWeakRef(call.GetThread(), call.GetArgument(1), result);
    return ReturnResult(call, bDone, result);
}

ENativeResult Ref(CNativeCall& call)
{
    // A value that is not a weak reference is returned as itself, so ref also works on plain
    // values.
    if (call.GetArgument(1).m_Tag != ETag::WeakRef)
        return ReturnThis(call);
    return call.Return(WeakRefTarget(call.GetArgument(1)));
}

CClass& ClassArgument(const CNativeCall& call)
{
    // Relies on the "y" mask of the class methods having admitted a class at argument 1.
    return *static_cast<CClass*>(call.GetArgument(1).m_pObject);
}

ENativeResult Instance(CNativeCall& call)
{
    SValue result;
    bool bDone = CreateInstance(call.GetThread(), ClassArgument(call), result);
    return ReturnResult(call, bDone, result);
}

ENativeResult GetBase(CNativeCall& call)
{
    return call.Return(BaseOf(ClassArgument(call)));
}

ENativeResult GetClass(CNativeCall& call)
{
    // Argument 1 is cast to an instance, relying on the "x" mask of getclass.
    return call.Return(ClassOf(*static_cast<CInstance*>(call.GetArgument(1).m_pObject)));
}

ENativeResult GetAttributesOf(CNativeCall& call)
{
    SValue result;
    bool bDone = GetAttributes(call.GetThread(), ClassArgument(call), call.GetArgument(2), result);
    return ReturnResult(call, bDone, result);
}

ENativeResult SetAttributesOf(CNativeCall& call)
{
    SValue previous;
    bool bDone =
        SetAttributes(call.GetThread(), ClassArgument(call), call.GetArgument(2), call.GetArgument(3), previous);
    // setattributes returns the attributes that were there before, as SetAttributes reports them
    // in previous.
    return ReturnResult(call, bDone, previous);
}

ENativeResult RawGet(CNativeCall& call)
{
    SValue result;
    bool bDone = RawGetMember(call.GetThread(), call.GetArgument(1), call.GetArgument(2), result);
    return ReturnResult(call, bDone, result);
}

ENativeResult RawSet(CNativeCall& call)
{
    // Returns this, like setdelegate, once the raw store has succeeded.
    if (!RawSetMember(call.GetThread(), call.GetArgument(1), call.GetArgument(2), call.GetArgument(3)))
        return ENativeResult::Error;
    return ReturnThis(call);
}

// class.newmember(key, value[, attributes[, static]]) and rawnewmember: only
// newmember hands the member to the class's _newmember when it has one.
ENativeResult AddMember(CNativeCall& call, bool bUseMetamethod)
{
    // Attributes default to null, and the member is static only when a fifth argument is present
    // and truthy. For example, newmember("k", 1, null, true) adds a static member k.
    SValue attributes = HasArgument(call, 4) ? call.GetArgument(4) : SValue();
    bool bStatic = HasArgument(call, 5) && IsTruthy(call.GetArgument(5));
    if (!NewMember(call.GetThread(), call.GetArgument(1), call.GetArgument(2), call.GetArgument(3), attributes, bStatic,
                   bUseMetamethod))
        return ENativeResult::Error;
    return call.ReturnNull();
}

ENativeResult NewMemberOf(CNativeCall& call)
{
    return AddMember(call, true);
}

ENativeResult RawNewMemberOf(CNativeCall& call)
{
    return AddMember(call, false);
}

ENativeResult RawIn(CNativeCall& call)
{
    return call.Return(SValue::FromBool(RawHasMember(call.GetArgument(1), call.GetArgument(2))));
}

// The second argument of setdelegate may be of any type; SetTableDelegate decides which values it
// accepts.
const SNativeEntry TABLE_OBJECT_METHODS[] = {
    {"setdelegate", &SetDelegate, 2, "t."},
    {"getdelegate", &GetDelegate, 1, "t"},
    {"weakref", &WeakRef, 1, "t"},
};

// weakref() of strings, arrays, functions, generators and threads.
const SNativeEntry WEAKREF_METHOD[] = {
    {"weakref", &WeakRef, 1, "."},
};

const SNativeEntry CLASS_DELEGATE[] = {
    {"instance", &Instance, 1, "y"},
    {"getbase", &GetBase, 1, "y"},
    {"getattributes", &GetAttributesOf, 2, "y."},
    {"setattributes", &SetAttributesOf, 3, "y.."},
    {"rawget", &RawGet, 2, "y."},
    {"rawset", &RawSet, 3, "y.."},
    {"rawin", &RawIn, 2, "y."},
    {"newmember", &NewMemberOf, -3, "y...."},
    {"rawnewmember", &RawNewMemberOf, -3, "y...."},
    {"weakref", &WeakRef, 1, "y"},
    {"tostring", &ReturnThisAsText, 1, "y"},
};

const SNativeEntry INSTANCE_DELEGATE[] = {
    {"getclass", &GetClass, 1, "x"}, {"rawget", &RawGet, 2, "x."},  {"rawset", &RawSet, 3, "x.."},
    {"rawin", &RawIn, 2, "x."},      {"weakref", &WeakRef, 1, "x"}, {"tostring", &ReturnThisAsText, 1, "x"},
};

// With a null mask these entries put no type check on this.
const SNativeEntry WEAKREF_DELEGATE[] = {
    {"ref", &Ref, 1, nullptr},
    {"weakref", &WeakRef, 1, nullptr},
    {"tostring", &ReturnThisAsText, 1, nullptr},
};

} // namespace

// The tables are handed out as spans, so callers register them without knowing their sizes.
std::span<const SNativeEntry> TableObjectMethods()
{
    return TABLE_OBJECT_METHODS;
}

std::span<const SNativeEntry> WeakRefMethod()
{
    return WEAKREF_METHOD;
}

std::span<const SNativeEntry> ClassDelegateEntries()
{
    return CLASS_DELEGATE;
}

std::span<const SNativeEntry> InstanceDelegateEntries()
{
    return INSTANCE_DELEGATE;
}

std::span<const SNativeEntry> WeakRefDelegateEntries()
{
    return WEAKREF_DELEGATE;
}

} // namespace Tessel3D::Squirrel
