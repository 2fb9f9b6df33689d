#pragma once
// The server's command-line options. Every argument, argument 0 included, is
// compared with the option names ignoring case; unknown arguments are ignored.
// An option that takes a value consumes the next argument whatever it is, and
// does nothing when it is the last argument.

#include <cstdint>
#include <optional>
#include <string>

struct SCommandLine
{
    std::string configPath = "server.xml"; // -config <path>
    bool dumpDocumentation = false;        // -dumpdoc
    bool noInput = false;                  // -noinput: no console input thread
    bool allowAdmin = false;               // -allowadmin: skip the root check
    // Overrides of the configuration, present when given.
    std::optional<bool> multithreaded; // -multithreaded (true), -disablemultithreaded (false)
    std::optional<uint16_t> port;      // -port <number>
    std::optional<uint16_t> httpPort;  // -httpport <number>
    std::optional<uint16_t> rconPort;  // -rconport <number>
    std::optional<int32_t> maxPlayers; // -maxplayers <number>, any value
    std::optional<std::string> bindIP; // -bindip <address>, cut to 64 UTF-16 units
    // -pulsestats <file>: the main loop times every pulse and writes the
    // histogram to the file at shutdown (for benchmarks; off by default).
    std::optional<std::string> pulseStatsPath;

    bool operator==(const SCommandLine&) const = default;
};

SCommandLine ParseCommandLine(int argc, const char* const* argv);
