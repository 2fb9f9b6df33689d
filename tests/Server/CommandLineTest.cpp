/*
 * Checks ParseCommandLine against a table. Each case gives an argv array and a lambda that applies
 * the expected changes to a default SCommandLine. The parsed result must then compare equal to
 * that expectation, and the case's text names it in the failure message.
 */
#include "Host/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

struct Case
{
    const char* what;
    std::vector<const char*> arguments;
    // Turns the defaults into the expected result.
    std::function<void(SCommandLine&)> expect;
};

} // namespace

TEST(CommandLineTest, OptionsFollowTheTable)
{
    // The cases set the parser's rules. Option names match without case, and a value option takes
    // the next argument whatever it looks like, or is ignored when it is last. Numbers stop at the
    // first non-digit, and ports keep their low 16 bits (70000 - 65536 = 4464). argv[0] is scanned
    // like any other argument, the last multithreading flag wins, and the bind address is cut to
    // its first 64 characters.
    const Case cases[] = {
        {"no options", {"vortan-server"}, [](SCommandLine&) {}},
        {"unknown arguments are ignored", {"vortan-server", "-unknown", "22010", "port"}, [](SCommandLine&) {}},
        {"value option as the last argument", {"vortan-server", "-port"}, [](SCommandLine&) {}},
        {"upper-case option", {"vortan-server", "-PORT", "22010"}, [](SCommandLine& o) { o.port = 22010; }},
        {"the value is taken whatever it looks like",
         {"vortan-server", "-port", "-noinput"},
         [](SCommandLine& o) { o.port = 0; }},
        {"numbers stop at the first non-digit",
         {"vortan-server", "-httpport", "80abc"},
         [](SCommandLine& o) { o.httpPort = 80; }},
        {"ports keep their low 16 bits",
         {"vortan-server", "-rconport", "70000"},
         [](SCommandLine& o) { o.rconPort = 4464; }},
        {"zero max players is accepted",
         {"vortan-server", "-maxplayers", "0"},
         [](SCommandLine& o) { o.maxPlayers = 0; }},
        {"negative max players is accepted",
         {"vortan-server", "-MaxPlayers", "-5"},
         [](SCommandLine& o) { o.maxPlayers = -5; }},
        {"argument 0 counts as an option", {"-allowadmin"}, [](SCommandLine& o) { o.allowAdmin = true; }},
        {"the last multithreading option wins",
         {"vortan-server", "-multithreaded", "-disablemultithreaded"},
         [](SCommandLine& o) { o.multithreaded = false; }},
        {"flags and paths",
         {"vortan-server", "-config", "other.xml", "-dumpdoc", "-noinput", "-bindip", "127.0.0.1", "-pulsestats",
          "pulses.txt"},
         [](SCommandLine& o)
         {
             o.configPath = "other.xml";
             o.dumpDocumentation = true;
             o.noInput = true;
             o.bindIP = "127.0.0.1";
             o.pulseStatsPath = "pulses.txt";
         }},
        {"bind address cut to 64 units",
         {"vortan-server", "-bindip", "0123456789012345678901234567890123456789012345678901234567890123456789"},
         [](SCommandLine& o) { o.bindIP = "0123456789012345678901234567890123456789012345678901234567890123"; }},
    };
    for (const Case& c : cases)
    {
        SCommandLine expected;
        c.expect(expected);
        // The vector's data() serves as argv, and its size, cast from size_t, serves as argc.
        SCommandLine parsed = ParseCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_TRUE(parsed == expected) << c.what;
    }
}
