#pragma once
// Compiles and runs Squirrel source in one machine, as the host will: a root table
// with the standard libraries, print and error output through the machine's print
// functions, uncaught errors and compile errors reported with the host's texts.
// Every line printed or reported is collected.

#include "Compiler/Compiler.h"
#include "Library/BlobLibrary.h"
#include "Library/IoLibrary.h"
#include "Library/Registration.h"
#include "Library/StandardLibraries.h"
#include "Library/StringLibrary.h"
#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/NativeCall.h"
#include "VM/Values.h"

#include "Engine/Text.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Tessel3D::Squirrel
{

class CScriptRunner
{
public:
    static constexpr size_t MEMORY_LIMIT = size_t(64) << 20;

    explicit CScriptRunner(size_t memoryLimit = MEMORY_LIMIT) : m_Machine(memoryLimit)
    {
        // The machine's print and error functions, as the host's: one line each,
        // errors marked.
        m_Machine.SetPrintFunctions([](std::u16string_view text) { AddLine(std::u16string(text)); },
                                    [](std::u16string_view text) { AddLine(u"[error] " + std::u16string(text)); });
        NewThread();
    }

    // A fresh thread with a fresh root table, so nothing of earlier scripts is seen.
    void NewThread()
    {
        m_pThread.reset();
        m_pThread = std::make_unique<CThread>(m_Machine);
        if (!m_pThread->IsUsable())
            throw std::runtime_error("the machine refused the thread's stack");
        CTable* pRoot = CTable::New(m_Machine);
        m_pThread->SetRootTable(pRoot);
        m_Machine.Release(pRoot);
        if (!RegisterBaseLibrary(*m_pThread, *pRoot) || !RegisterMathLibrary(*m_pThread, *pRoot) ||
            !RegisterSystemLibrary(*m_pThread, *pRoot) || !RegisterStringLibrary(*m_pThread, *pRoot) ||
            !RegisterBlobLibrary(*m_pThread, *pRoot) || !RegisterIoLibrary(*m_pThread, *pRoot))
            throw std::runtime_error("the machine refused the libraries");
        // The host's error handler, which scripts may replace.
        CNativeClosure* pHandler = CNativeClosure::New(m_Machine, &ReportError, u"");
        if (!pHandler)
            throw std::runtime_error("the machine refused the error handler");
        m_pThread->SetErrorHandler(MakeValue(pHandler));
        m_Machine.Release(pHandler);
    }

    // Runs the source with the root table as this; false when it failed to compile
    // (which is reported) or ended with an uncaught error (which the thread's error
    // handler reported).
    bool Run(const std::string& source, const std::string& sourceName)
    {
        SCompileError error;
        CPrototype* pMain = Compile(*m_pThread, Utf8ToUtf16(source), Utf8ToUtf16(sourceName), error);
        if (!pMain)
        {
            m_Output.push_back("sqvm: '" + sourceName + "' (Ln:" + std::to_string(error.m_Line) +
                               " Col:" + std::to_string(error.m_Column) + ") : " + error.m_Message + ".");
            return false;
        }
        CClosure* pClosure = CClosure::New(m_Machine, pMain);
        m_Machine.Release(pMain);
        SValue result;
        s_pOutput = &m_Output;
        bool bDone = m_pThread->Call(MakeValue(pClosure), MakeValue(m_pThread->RootTable()), {}, result);
        m_Machine.Release(pClosure);
        m_Machine.Release(result);
        // As after every call into the machine, the release hooks of the objects that died run.
        m_Machine.RunReleaseHooks();
        s_pOutput = nullptr;
        return bDone;
    }

    CThread& Thread() { return *m_pThread; }

    std::vector<std::string> TakeOutput() { return std::exchange(m_Output, {}); }

    CMachine& Machine() { return m_Machine; }
    // Adds native functions to the thread's root table.
    void Register(std::span<const SNativeEntry> entries)
    {
        if (!RegisterFunctions(*m_pThread, *m_pThread->RootTable(), entries))
            throw std::runtime_error("the machine refused the functions");
    }

    // Drops the thread and what the machine holds; the bytes still accounted
    // afterwards were leaked. What dying objects print (a standard stream passes what
    // it buffered) is collected too.
    size_t ReleaseAll()
    {
        s_pOutput = &m_Output;
        m_pThread.reset();
        m_Machine.Close();
        s_pOutput = nullptr;
        return m_Machine.Memory().Used();
    }

private:
    // The host prints each message as one line, without one trailing line feed.
    static void AddLine(std::u16string text)
    {
        if (text.ends_with(u"\r\n"))
            text.resize(text.size() - 2);
        else if (text.ends_with(u'\n'))
            text.pop_back();
        if (s_pOutput)
            s_pOutput->push_back(Utf16ToUtf8(text));
    }

    // The host's error handler: the error as tostring() gives it (as stored when
    // its _tostring fails), then the stack levels from the failing one (level 1) out.
    static ENativeResult ReportError(CNativeCall& call)
    {
        CThread& thread = call.GetThread();
        std::u16string text;
        if (!AppendTextOf(thread, text, call.GetArgument(2)))
        {
            text.clear();
            AppendText(text, call.GetArgument(2));
        }
        if (!s_pOutput)
            return call.ReturnNull();
        s_pOutput->push_back("sqvm: " + Utf16ToUtf8(text) + ".");
        s_pOutput->push_back("Stack Dump:");
        for (size_t level = 1; level < thread.m_Frames.size(); ++level)
        {
            SStackLevel frame = DescribeFrame(thread.m_Frames[thread.m_Frames.size() - 1 - level]);
            std::string function = frame.m_Function.empty() ? "unknown_function" : Utf16ToUtf8(frame.m_Function);
            std::string source = frame.m_Source.empty() ? "unknown_source_file" : Utf16ToUtf8(frame.m_Source);
            s_pOutput->push_back("[" + std::to_string(level) + "]: function [" + function + "()] " + source +
                                 " line [" + std::to_string(frame.m_Line) + "]");
        }
        return call.ReturnNull();
    }

    static inline std::vector<std::string>* s_pOutput = nullptr;

    CMachine m_Machine;
    std::unique_ptr<CThread> m_pThread;
    std::vector<std::string> m_Output;
};

} // namespace Tessel3D::Squirrel
