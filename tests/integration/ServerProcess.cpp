/*
 * Runs one child program in a fresh temporary directory, with standard input fed through a pipe or
 * a pseudo-terminal and standard output and error read by a background thread. The collector
 * appends to m_Output and m_Errors under m_Lock and notifies m_OutputChanged, which the
 * WaitForOutput calls block on. Start can succeed only once per object, and only if the
 * constructor created the directory. The first waitpid that reaps the child caches its status in
 * m_ExitCode. Teardown kills and reaps the child, closes input, joins the collector and then
 * deletes the directory.
 */
#include "ServerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::filesystem::path GetBinary(const std::string& program)
{
    const char* binaryDir = std::getenv("VORTAN_BINARY_DIR");
    // Absolute, because the child changes directory before it runs the binary.
    return std::filesystem::absolute(std::filesystem::path(binaryDir ? binaryDir : "build/dev") / program);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Opens a pseudo-terminal; returns the controller side and sets the device path.
int OpenTerminal(std::string& devicePath)
{
    int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0)
        return -1;
    if (::grantpt(controller) != 0 || ::unlockpt(controller) != 0)
    {
        ::close(controller);
        return -1;
    }
    devicePath = ::ptsname(controller);
    return controller;
}

} // namespace

ServerProcess::ServerProcess()
{
    // Writing to a server that has exited must fail the write, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    // mkdtemp replaces the XXXXXX in place; if it fails, m_Directory stays empty and Start refuses
    // to run.
    std::string pattern = (std::filesystem::temp_directory_path() / "vortan-server-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_Directory = pattern;
}

ServerProcess::~ServerProcess()
{
    if (IsRunning())
    {
        ::kill(m_Pid, SIGKILL);
        WaitForExit();
    }
    CloseFd(m_InputFd);
    // The collector only ends once both output pipes reach end-of-file, so the join comes after
    // the child has been killed and reaped.
    if (m_Collector.joinable())
        m_Collector.join();
    if (!m_Directory.empty())
        std::filesystem::remove_all(m_Directory);
}

void ServerProcess::WriteFile(const std::string& relativePath, std::string_view content) const
{
    std::filesystem::path path = m_Directory / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::optional<std::string> ServerProcess::ReadFile(const std::string& relativePath) const
{
    std::ifstream file(m_Directory / relativePath, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

bool ServerProcess::Start(const std::vector<std::string>& arguments, ServerProcessOptions options)
{
    if (m_Pid >= 0 || m_Directory.empty())
        return false;
    std::string binary = GetBinary(options.program).string();
    // A missing or non-executable binary is reported here as false, instead of as a child that
    // exits with 127.
    if (::access(binary.c_str(), X_OK) != 0)
        return false;
    std::vector<std::string> argumentStrings{binary};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int inputPipe[2], outputPipe[2], errorPipe[2];
    std::string terminalPath;
    // With a terminal, the controller side acts as the write end. The child opens the device by
    // path, and inputPipe[0] is set to -1 so that CloseFd skips it.
    if (options.terminalInput)
    {
        inputPipe[1] = OpenTerminal(terminalPath);
        inputPipe[0] = -1;
        if (inputPipe[1] < 0)
            return false;
    }
    else if (::pipe2(inputPipe, O_CLOEXEC) != 0)
        return false;
    // O_CLOEXEC drops the unused pipe ends at exec. The dup2 copies onto 0, 1 and 2 do not carry
    // the flag, so only those ends survive.
    if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0)
        return false;

    std::string directory = m_Directory.string();
    m_Pid = ::fork();
    if (m_Pid == 0)
    {
        // Only async-signal-safe calls until exec.
        ::setpgid(0, 0);
        int input = options.terminalInput ? ::open(terminalPath.c_str(), O_RDWR | O_NOCTTY) : inputPipe[0];
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(outputPipe[1], STDOUT_FILENO) < 0 ||
            ::dup2(errorPipe[1], STDERR_FILENO) < 0 || ::chdir(directory.c_str()) != 0)
            ::_exit(127);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    // The parent closes the child's pipe ends. If it kept them, the reads in CollectOutput would
    // never see end-of-file after the child exits.
    CloseFd(inputPipe[0]);
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    // When fork fails, m_Pid is left at -1, every descriptor is closed, and the object can still
    // be started.
    if (m_Pid < 0)
    {
        CloseFd(inputPipe[1]);
        ::close(outputPipe[0]);
        ::close(errorPipe[0]);
        return false;
    }
    m_InputFd = inputPipe[1];
    // The collector thread takes ownership of both read ends and closes them itself.
    m_Collector = std::thread(&ServerProcess::CollectOutput, this, outputPipe[0], errorPipe[0]);
    return true;
}

void ServerProcess::CollectOutput(int outputFd, int errorFd)
{
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string* targets[2] = {&m_Output, &m_Errors};
    int open = 2;
    while (open > 0)
    {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 means end-of-file, which poll reports through a non-zero revents such as
            // POLLHUP. That stream is then closed and drops out of polling because its fd becomes
            // -1.
            if (got <= 0)
            {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            std::lock_guard lock(m_Lock);
            targets[i]->append(buffer, static_cast<size_t>(got));
            m_OutputChanged.notify_all();
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
}

bool ServerProcess::WaitForOutput(std::string_view text, Milliseconds timeout)
{
    return WaitForOutputAfter(0, text, timeout);
}

bool ServerProcess::WaitForOutputAfter(size_t offset, std::string_view text, Milliseconds timeout)
{
    std::unique_lock lock(m_Lock);
    // The offset counts from the start of the whole output, so passing the position of an earlier
    // match finds only text printed after it. On timeout, wait_for returns the predicate's final
    // value.
    return m_OutputChanged.wait_for(lock, timeout, [&] { return m_Output.find(text, offset) != std::string::npos; });
}

bool ServerProcess::WaitForFileText(const std::string& relativePath, std::string_view text, Milliseconds timeout) const
{
    // A file that does not exist yet counts as not matching; it is read again every 20 ms until
    // the deadline.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        std::optional<std::string> content = ReadFile(relativePath);
        if (content && content->find(text) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(Milliseconds(20));
    }
}

std::string ServerProcess::GetOutput()
{
    std::lock_guard lock(m_Lock);
    return m_Output;
}

std::string ServerProcess::GetErrors()
{
    std::lock_guard lock(m_Lock);
    return m_Errors;
}

void ServerProcess::WriteInput(std::string_view text)
{
    while (!text.empty() && m_InputFd >= 0)
    {
        // A write may be partial, so the loop continues with the rest. Because SIGPIPE is ignored,
        // writing to an exited child fails here and the function simply returns.
        ssize_t put = ::write(m_InputFd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(put));
    }
}

void ServerProcess::CloseInput()
{
    CloseFd(m_InputFd);
}

void ServerProcess::SendSignal(int signal)
{
    if (IsRunning())
        ::kill(m_Pid, signal);
}

bool ServerProcess::IsRunning()
{
    // A zero-timeout wait reaps the child if it has already exited; m_Pid > 0 excludes the -1 used
    // before the start.
    return m_Pid > 0 && !WaitForExit(Milliseconds(0));
}

std::optional<int> ServerProcess::WaitForExit(Milliseconds timeout)
{
    // Once the child is reaped its pid may not be waited for again, so the cached code is returned
    // instead.
    if (m_ExitCode || m_Pid <= 0)
        return m_ExitCode;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        int status = 0;
        pid_t done = ::waitpid(m_Pid, &status, WNOHANG);
        if (done == m_Pid)
        {
            // A child ended by SIGKILL (signal 9), for example, reports 137.
            m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_ExitCode;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(Milliseconds(10));
    }
}

std::vector<std::string> LinesContaining(std::string_view text, std::string_view needle)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();)
    {
        // When the last line has no newline, find returns npos and min clamps the end to the text
        // size.
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.find(needle) != std::string_view::npos)
            lines.emplace_back(line);
        // A trailing newline sets start equal to the size, so no empty final line is produced.
        start = end + 1;
    }
    return lines;
}
