// array.sort([compare]) sorts a snapshot of the elements with a bottom-up merge
// sort and writes it back. The comparator is a script: it may answer
// inconsistently or change the array while the sort runs. On the snapshot neither
// can break memory; a changed length is reported, and inconsistent answers only
// give some order.

#include "Library/ArraySort.h"

#include "Library/NativeHelpers.h"
#include "Objects/Array.h"
#include "Objects/ThreadState.h"
#include "VM/Operations.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessel3D::Squirrel
{

namespace
{

class CSorter
{
public:
    CSorter(CThread& thread, const SValue* pCompare) : m_Thread(thread), m_pCompare(pCompare) {}

    // Sorts values stably; false with the error raised when a comparison failed.
    // Either way values holds every value it held before, each once.
    bool Sort(std::vector<SValue>& values)
    {
        std::vector<SValue> merged(values.size());
        for (size_t width = 1; width < values.size(); width *= 2)
        {
            for (size_t low = 0; low < values.size(); low += 2 * width)
            {
                size_t middle = std::min(low + width, values.size());
                size_t high = std::min(low + 2 * width, values.size());
                if (!Merge(values, low, middle, high, merged))
                    return false;
            }
            values.swap(merged);
        }
        return true;
    }

private:
    // Merges the sorted runs [low, middle) and [middle, high) of from into to;
    // from stays whole, so a failure loses nothing.
    bool Merge(const std::vector<SValue>& from, size_t low, size_t middle, size_t high, std::vector<SValue>& to)
    {
        size_t left = low;
        size_t right = middle;
        size_t out = low;
        while (left < middle && right < high)
        {
            int64_t order = 0;
            if (!Compare(from[right], from[left], order))
                return false;
            // Only a strictly smaller right element goes first, which keeps the sort stable.
            to[out++] = order < 0 ? from[right++] : from[left++];
        }
        std::copy(from.begin() + ptrdiff_t(left), from.begin() + ptrdiff_t(middle), to.begin() + ptrdiff_t(out));
        out += middle - left;
        std::copy(from.begin() + ptrdiff_t(right), from.begin() + ptrdiff_t(high), to.begin() + ptrdiff_t(out));
        return true;
    }

    bool Compare(const SValue& a, const SValue& b, int64_t& order)
    {
        if (!m_pCompare)
        {
            SValue result;
            if (!ThreeWay(m_Thread, a, b, result))
                return false;
            order = result.m_Integer;
            return true;
        }
        const SValue arguments[] = {a, b};
        CHeldValue held(m_Thread.Machine(), SValue());
        if (!CallCallback(m_Thread, *m_pCompare, arguments, held))
            return false;
        const SValue& result = *held;
        if (result.m_Tag == ETag::Integer)
            order = result.m_Integer;
        else if (result.m_Tag == ETag::Float)
            order = result.m_Float < 0 ? -1 : result.m_Float > 0 ? 1 : 0;
        else
            return m_Thread.ThrowText(u"the comparison function must return an integer");
        return true;
    }

    CThread& m_Thread;
    const SValue* m_pCompare;
};

} // namespace

ENativeResult SortArray(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    CArray& array = ArrayArgument(call, 1);
    SValue compare = HasArgument(call, 2) ? call.GetArgument(2) : SValue();
    size_t size = array.Size();
    // The snapshot and the merge buffer.
    if (!machine.Memory().Take(size, 2 * sizeof(SValue)))
        return ReturnOutOfMemory(call);
    std::vector<SValue> values;
    values.reserve(size);
    for (size_t index = 0; index < size; ++index)
    {
        values.push_back(array.At(index));
        AddRef(values.back());
    }
    CSorter sorter(thread, compare.IsNull() ? nullptr : &compare);
    bool bSorted = sorter.Sort(values);
    bool bSameSize = array.Size() == size;
    if (bSorted && bSameSize)
        for (size_t index = 0; index < size; ++index)
            array.Set(machine, index, values[index]);
    for (const SValue& value : values)
        machine.Release(value);
    machine.Memory().Give(size * 2 * sizeof(SValue));
    if (!bSorted)
        return ENativeResult::Error;
    if (!bSameSize)
        return call.ThrowError(u"the array was modified during sorting");
    return ReturnThis(call);
}

} // namespace Tessel3D::Squirrel
