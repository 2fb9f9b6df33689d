// The standard streams never touch the process's own streams. What is written to
// stdout and stderr collects in a line buffer that goes, decoded as UTF-8, to the
// machine's print or error function at each line feed, at flush, at 4096 bytes
// and when the stream goes. stdin is always at its end, so reading it never
// blocks the host.

#include "Library/IoLibrary.h"

#include "Library/NativeHelpers.h"
#include "Library/Stream.h"
#include "Library/StreamObjects.h"
#include "Objects/Class.h"
#include "Objects/ThreadState.h"

#include "Engine/Text.h"

#include <string>
#include <string_view>

namespace Tessel3D::Squirrel
{

namespace
{

constexpr size_t LINE_BUFFER_LIMIT = 4096;

enum class EStandardStream : uint8_t
{
    Input,
    Output,
    Error,
};

class CStandardStream final : public CStream
{
public:
    CStandardStream(CMachine& machine, EStandardStream kind) : m_Machine(machine), m_Kind(kind) {}
    ~CStandardStream() override { Flush(); }

    size_t Length() const override { return 0; }
    size_t Position() const override { return 0; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return m_Kind != EStandardStream::Input; }
    bool CanSeek() const override { return false; }
    bool Read(uint8_t*, size_t) override { return false; }
    void Seek(size_t) override {}
    bool Resize(size_t) override { return false; }

    bool Write(const uint8_t* pBytes, size_t count) override
    {
        for (size_t at = 0; at < count; ++at)
        {
            if (pBytes[at] == '\n')
            {
                PassLine();
                continue;
            }
            m_Line += char(pBytes[at]);
            if (m_Line.size() >= LINE_BUFFER_LIMIT)
                PassLine(CompleteLength(m_Line));
        }
        return true;
    }

    void Flush() override
    {
        if (!m_Line.empty())
            PassLine();
    }

private:
    // The length of text without a UTF-8 sequence that its end cuts short, so a
    // character split by the buffer limit is passed whole with the next piece.
    static size_t CompleteLength(const std::string& text)
    {
        for (size_t back = 1; back <= 3 && back <= text.size(); ++back)
        {
            auto unit = uint8_t(text[text.size() - back]);
            if ((unit & 0xC0) == 0x80)
                continue;
            size_t length = unit >= 0xF0 ? 4 : unit >= 0xE0 ? 3 : unit >= 0xC0 ? 2 : 1;
            return length > back ? text.size() - back : text.size();
        }
        return text.size();
    }

    // Passes the first count bytes of the line; the rest stays buffered.
    void PassLine(size_t count = std::string::npos)
    {
        std::u16string text = Utf8ToUtf16(std::string_view(m_Line).substr(0, count));
        m_Line.erase(0, count);
        if (m_Kind == EStandardStream::Error)
            m_Machine.PrintError(text);
        else
            m_Machine.Print(text);
    }

    CMachine& m_Machine;
    EStandardStream m_Kind;
    std::string m_Line;
};

ENativeResult Close(CNativeCall& call)
{
    CStream* pStream = StreamOfThis(call, &FILE_TYPE_TAG);
    if (!pStream)
        return ENativeResult::Error;
    pStream->Close();
    return call.ReturnNull();
}

const SNativeEntry FILE_METHODS[] = {
    {"close", &Close, 1, "x"},
};

bool AddStandardStream(CThread& thread, CTable& table, CClass& fileClass, const char* pName, EStandardStream kind)
{
    CMachine& machine = thread.Machine();
    CInstance* pInstance = CInstance::New(machine, fileClass);
    if (!pInstance)
        return false;
    AttachStream(*pInstance, new CStandardStream(machine, kind));
    bool bDone = RegisterValue(thread, table, pName, MakeValue(pInstance));
    machine.Release(pInstance);
    return bDone;
}

} // namespace

bool RegisterIoLibrary(CThread& thread, CTable& table)
{
    CClass* pClass = NewStreamClass(thread, FILE_TYPE_TAG, "file", FILE_METHODS);
    if (!pClass)
        return false;
    bool bDone = AddStandardStream(thread, table, *pClass, "stdout", EStandardStream::Output) &&
                 AddStandardStream(thread, table, *pClass, "stderr", EStandardStream::Error) &&
                 AddStandardStream(thread, table, *pClass, "stdin", EStandardStream::Input);
    thread.Machine().Release(pClass);
    return bDone;
}

} // namespace Tessel3D::Squirrel
