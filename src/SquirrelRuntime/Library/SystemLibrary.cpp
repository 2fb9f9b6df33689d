/*
 * Builds the script system library: a clock in seconds, the current epoch time, and date, which
 * breaks a time into calendar fields through the platform layer. date checks its format code,
 * converts the time to local or UTC fields, and returns them in a new table with one integer slot
 * per field. Registration adds the three functions as globals.
 */
#include "Library/StandardLibraries.h"

#include "Library/NativeHelpers.h"
#include "Library/Registration.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

#include "Engine/Thread.h"
#include "Platform/LocalTime.h"

#include <ctime>

namespace Tessel3D::Squirrel
{

namespace
{

// Seconds since the engine's clock started, which is close to the process start.
ENativeResult Clock(CNativeCall& call)
{
    // The milliseconds are divided in float, so the result is seconds with fractional part.
    return call.Return(SValue::FromFloat(float(GetTimeMs()) / 1000.0f));
}

ENativeResult Time(CNativeCall& call)
{
    return call.Return(SValue::FromInteger(int64_t(std::time(nullptr))));
}

// date([time[, format]]): the calendar fields of time (now when omitted) in local
// time ('l', the default) or UTC ('u').
ENativeResult Date(CNativeCall& call)
{
    int64_t seconds = HasArgument(call, 2) ? IntegerArgument(call, 2) : int64_t(std::time(nullptr));
    int64_t format = HasArgument(call, 3) ? call.GetArgument(3).m_Integer : 'l';
    // Any other code is refused before the time is converted.
    if (format != 'l' && format != 'u')
        return call.ThrowError(u"the date format must be 'l' or 'u'");
    Platform::SBrokenDownTime fields;
    // A time the platform cannot convert is reported as out of range rather than returning partial
    // fields.
    if (!Platform::BreakDownTime(seconds, format == 'l', fields))
        return call.ThrowError(u"the time is out of range");
    CThread& thread = call.GetThread();
    // Sized for the eight fields stored below.
    CTable* pDate = CTable::New(thread.Machine(), 8);
    if (!pDate)
        return ReturnOutOfMemory(call);
    CHeldValue date(thread.Machine(), MakeValue(pDate));
    // The held value keeps the table alive from here, so the creation reference is dropped and
    // early returns need no release of their own.
    thread.Machine().Release(pDate);
    const std::pair<const char*, int64_t> slots[] = {
        {"sec", fields.m_Second},  {"min", fields.m_Minute}, {"hour", fields.m_Hour},    {"day", fields.m_Day},
        {"month", fields.m_Month}, {"year", fields.m_Year},  {"wday", fields.m_WeekDay}, {"yday", fields.m_YearDay},
    };
    for (const auto& [pName, value] : slots)
        if (!RegisterValue(thread, *pDate, pName, SValue::FromInteger(value)))
            return ReturnOutOfMemory(call);
    return call.Return(*date);
}

const SNativeEntry SYSTEM_LIBRARY[] = {
    {"clock", &Clock, 1, nullptr},
    {"time", &Time, 1, nullptr},
    {"date", &Date, -1, ".ni"},
};

} // namespace

bool RegisterSystemLibrary(CThread& thread, CTable& table)
{
    return RegisterFunctions(thread, table, SYSTEM_LIBRARY);
}

} // namespace Tessel3D::Squirrel
