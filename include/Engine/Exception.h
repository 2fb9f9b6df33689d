#pragma once
// Engine exceptions are reserved for fatal initialisation problems; they end in the
// unhandled-exception report of the entry point. Everything else fails by result.

#include <cstdint>
#include <exception>
#include <string>

namespace Tessel3D
{

class XException : public std::exception
{
public:
    XException(std::string message, const char* file = nullptr, const char* function = nullptr, int line = 0)
        : m_Message(std::move(message)), m_pFile(file), m_pFunction(function), m_Line(line)
    {
    }

    const char* what() const noexcept override { return m_Message.c_str(); }
    // Type name shown by the unhandled-exception report.
    virtual const char* GetTypeName() const { return "Tessel3D::XException"; }
    virtual bool HasCode() const { return false; }
    virtual uint32_t GetCode() const { return 0; }

    const std::string& GetMessage() const { return m_Message; }
    const char* GetFile() const { return m_pFile; }
    const char* GetFunction() const { return m_pFunction; }
    int GetLine() const { return m_Line; }

private:
    std::string m_Message;
    const char* m_pFile;
    const char* m_pFunction;
    int m_Line;
};

// An operating-system failure carrying errno; its message is the system's error text.
class XErrnoException : public XException
{
public:
    XErrnoException(int error, std::string message, const char* file = nullptr, const char* function = nullptr,
                    int line = 0)
        : XException(std::move(message), file, function, line), m_Error(error)
    {
    }

    const char* GetTypeName() const override { return "Tessel3D::XErrnoException"; }
    bool HasCode() const override { return true; }
    uint32_t GetCode() const override { return static_cast<uint32_t>(m_Error); }

private:
    int m_Error;
};

} // namespace Tessel3D
