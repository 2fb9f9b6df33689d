#pragma once
// One server process for an integration test: a fresh temporary working
// directory, the binary from VORTAN_BINARY_DIR (the server, or another program
// of the build), standard input written by the
// test and standard output and error collected in the background. The process is
// killed and the directory removed when the object goes.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The lines of the text (output, or a log file with its "\r\n" endings) that contain
// the needle, without their line endings.
std::vector<std::string> LinesContaining(std::string_view text, std::string_view needle);

struct ServerProcessOptions
{
    // Standard input is a pseudo-terminal instead of a pipe (for key prompts).
    bool terminalInput = false;
    // The program to run, relative to the build directory.
    std::string program = "Server/vortan-server";
};

class ServerProcess
{
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds DEFAULT_TIMEOUT{10000};

    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::filesystem::path& GetDirectory() const { return m_Directory; }
    // Writes a file below the working directory (parents are created).
    void WriteFile(const std::string& relativePath, std::string_view content) const;
    // The file's content, or nullopt when it does not exist.
    std::optional<std::string> ReadFile(const std::string& relativePath) const;

    // Starts the server with the arguments (argument 0 is added). False if it
    // could not be started.
    bool Start(const std::vector<std::string>& arguments, ServerProcessOptions options = {});

    // Waits until standard output contains the text.
    bool WaitForOutput(std::string_view text, Milliseconds timeout = DEFAULT_TIMEOUT);
    // Waits until standard output from the byte offset on contains the text.
    bool WaitForOutputAfter(size_t offset, std::string_view text, Milliseconds timeout = DEFAULT_TIMEOUT);
    // Waits until the file below the working directory contains the text.
    bool WaitForFileText(const std::string& relativePath, std::string_view text,
                         Milliseconds timeout = DEFAULT_TIMEOUT) const;
    std::string GetOutput();
    std::string GetErrors();

    // Writes to standard input as it is (add "\n" to end a line).
    void WriteInput(std::string_view text);
    void CloseInput();
    void SendSignal(int signal);

    bool IsRunning();
    // The process id while it runs (-1 before the start).
    int GetPid() const { return m_Pid; }
    // The exit code (128 + signal number when a signal ended it), or nullopt when
    // the process is still running after the timeout.
    std::optional<int> WaitForExit(Milliseconds timeout = DEFAULT_TIMEOUT);

private:
    void CollectOutput(int outputFd, int errorFd);

    std::filesystem::path m_Directory;
    int m_Pid = -1;
    std::optional<int> m_ExitCode;
    int m_InputFd = -1;
    std::thread m_Collector;
    std::mutex m_Lock;
    std::condition_variable m_OutputChanged;
    std::string m_Output;
    std::string m_Errors;
};
