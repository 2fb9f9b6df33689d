// Until the runtime has classes, a regexp object is an empty table: its delegate
// (one per object) keeps the pattern under a key scripts cannot write, and that
// delegate's delegate is the table of methods every regexp shares. The pattern is
// compiled again by each call, which is linear in its length.

#include "Library/StringLibrary.h"

#include "Library/LibrarySupport.h"
#include "Library/NativeHelpers.h"
#include "Library/RegexpMatcher.h"
#include "Library/Registration.h"
#include "Objects/Array.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Its address is the key of the pattern: a user pointer, which scripts cannot make.
const char PATTERN_KEY = 0;

SValue PatternKey()
{
    return SValue::FromUserPointer(const_cast<char*>(&PATTERN_KEY));
}

bool Compile(CThread& thread, std::u16string_view pattern, SRegexpProgram& program)
{
    std::u16string reason;
    if (CompileRegexp(pattern, program, reason))
        return true;
    return thread.ThrowText(u"invalid regular expression: " + reason);
}

// The program of the regexp this is; false with the error raised otherwise.
bool ProgramOfThis(CNativeCall& call, SRegexpProgram& program)
{
    const SValue& self = call.GetArgument(1);
    const CTable* pState = self.m_Tag == ETag::Table ? static_cast<CTable*>(self.m_pObject)->Delegate() : nullptr;
    const SValue* pPattern = pState ? pState->Get(PatternKey()) : nullptr;
    if (!pPattern || pPattern->m_Tag != ETag::String)
        return call.GetThread().ThrowText(u"the object is not a regexp");
    return Compile(call.GetThread(), static_cast<const CString*>(pPattern->m_pObject)->Units(), program);
}

// Raises the error of a matcher that gave up; true when it did.
bool GaveUp(CThread& thread, ERegexpResult result)
{
    if (result == ERegexpResult::TooComplex)
        return !thread.ThrowText(u"regular expression too complex");
    if (result == ERegexpResult::OutOfMemory)
        return !thread.ThrowText(u"out of memory");
    return false;
}

// Runs a search from the optional start argument (3); false with the error raised.
bool SearchArguments(CNativeCall& call, CRegexpMatcher& matcher, ERegexpResult& result)
{
    std::u16string_view text = StringArgument(call, 2).Units();
    int64_t start = HasArgument(call, 3) ? IntegerArgument(call, 3) : 0;
    if (start < 0 || uint64_t(start) > text.size())
        return call.GetThread().ThrowText(u"invalid start index");
    result = matcher.Search(text, size_t(start));
    return !GaveUp(call.GetThread(), result);
}

bool AddSlot(CMachine& machine, CTable& table, std::u16string_view name, const SValue& value)
{
    CString* pName = CString::New(machine, name);
    if (!pName)
        return false;
    bool bAdded = table.NewSlot(machine, MakeValue(pName), value) == ESlotResult::Done;
    machine.Release(pName);
    return bAdded;
}

// {begin, end} of a group; -1 for both when it took no part. Null over the limit.
CTable* Span(CMachine& machine, const CRegexpMatcher& matcher, uint32_t group)
{
    CTable* pSpan = CTable::New(machine, 2);
    if (!pSpan)
        return nullptr;
    bool bTookPart = matcher.Begin(group) != CRegexpMatcher::NO_POSITION;
    int64_t begin = bTookPart ? int64_t(matcher.Begin(group)) : -1;
    int64_t end = bTookPart ? int64_t(matcher.End(group)) : -1;
    if (AddSlot(machine, *pSpan, u"begin", SValue::FromInteger(begin)) &&
        AddSlot(machine, *pSpan, u"end", SValue::FromInteger(end)))
        return pSpan;
    machine.Release(pSpan);
    return nullptr;
}

ENativeResult Match(CNativeCall& call)
{
    SRegexpProgram program;
    if (!ProgramOfThis(call, program))
        return ENativeResult::Error;
    CRegexpMatcher matcher(program, call.GetThread().Machine().Memory());
    ERegexpResult result = matcher.MatchWhole(StringArgument(call, 2).Units());
    if (GaveUp(call.GetThread(), result))
        return ENativeResult::Error;
    return call.Return(SValue::FromBool(result == ERegexpResult::Match));
}

ENativeResult Search(CNativeCall& call)
{
    SRegexpProgram program;
    if (!ProgramOfThis(call, program))
        return ENativeResult::Error;
    CRegexpMatcher matcher(program, call.GetThread().Machine().Memory());
    ERegexpResult result;
    if (!SearchArguments(call, matcher, result))
        return ENativeResult::Error;
    if (result == ERegexpResult::NoMatch)
        return call.ReturnNull();
    return ReturnNew(call, Span(call.GetThread().Machine(), matcher, 0));
}

ENativeResult Capture(CNativeCall& call)
{
    SRegexpProgram program;
    if (!ProgramOfThis(call, program))
        return ENativeResult::Error;
    CMachine& machine = call.GetThread().Machine();
    CRegexpMatcher matcher(program, machine.Memory());
    ERegexpResult result;
    if (!SearchArguments(call, matcher, result))
        return ENativeResult::Error;
    if (result == ERegexpResult::NoMatch)
        return call.ReturnNull();
    CArray* pGroups = CArray::New(machine, 0);
    if (!pGroups)
        return ReturnOutOfMemory(call);
    SValue groups = MakeValue(pGroups);
    for (uint32_t group = 0; group <= program.m_GroupCount; ++group)
    {
        if (!AppendNew(machine, *pGroups, Span(machine, matcher, group)))
        {
            machine.Release(groups);
            return ReturnOutOfMemory(call);
        }
    }
    return ReturnOwned(call, groups);
}

ENativeResult SubexpCount(CNativeCall& call)
{
    SRegexpProgram program;
    if (!ProgramOfThis(call, program))
        return ENativeResult::Error;
    return call.Return(SValue::FromInteger(int64_t(program.m_GroupCount) + 1));
}

const SNativeEntry REGEXP_METHODS[] = {
    {"match", &Match, 2, "ts"},
    {"search", &Search, -2, "tsn"},
    {"capture", &Capture, -2, "tsn"},
    {"subexpcount", &SubexpCount, 1, "t"},
};

// regexp(pattern): free variable 0 is the shared table of methods.
ENativeResult NewRegexp(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    const SValue& pattern = call.GetArgument(2);
    SRegexpProgram program;
    if (!Compile(thread, static_cast<const CString*>(pattern.m_pObject)->Units(), program))
        return ENativeResult::Error;
    CTable* pObject = CTable::New(machine);
    CTable* pState = CTable::New(machine, 1);
    bool bMade = pObject && pState && pState->NewSlot(machine, PatternKey(), pattern) == ESlotResult::Done;
    if (bMade)
    {
        pState->SetDelegate(machine, static_cast<CTable*>(call.GetFreeVariable(0).m_pObject));
        pObject->SetDelegate(machine, pState);
    }
    if (pState)
        machine.Release(pState);
    if (!bMade && pObject)
        machine.Release(pObject);
    return ReturnNew(call, bMade ? pObject : nullptr);
}

} // namespace

bool RegisterRegexp(CThread& thread, CTable& table)
{
    CMachine& machine = thread.Machine();
    CTable* pMethods = CTable::New(machine);
    if (!pMethods)
        return false;
    SValue methods = MakeValue(pMethods);
    bool bDone = RegisterFunctions(thread, *pMethods, REGEXP_METHODS);
    CNativeClosure* pConstructor = bDone ? CNativeClosure::New(machine, &NewRegexp, u"regexp", {&methods, 1}) : nullptr;
    machine.Release(methods);
    if (!pConstructor)
        return false;
    pConstructor->SetParamsCheck(2, ".s");
    bDone = RegisterValue(thread, table, "regexp", MakeValue(pConstructor));
    machine.Release(pConstructor);
    return bDone;
}

} // namespace Tessel3D::Squirrel
