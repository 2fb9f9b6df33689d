/*
 * Parses the process arguments by matching each one against a table of option names. Each entry
 * says whether the option takes a value and applies it to SCommandLine through a function. A
 * repeated option overwrites the earlier one: "-port 1 -port 2" gives 2, and "-multithreaded
 * -disablemultithreaded" leaves it false.
 */
#include "Host/CommandLine.h"
#include "Config/SettingLimits.h"

#include "Engine/Text.h"

#include <string_view>

using namespace Tessel3D;

namespace
{

struct SOption
{
    const char* name;
    bool takesValue;
    // A plain function pointer, so the table's lambdas must capture nothing.
    void (*apply)(SCommandLine& options, std::string_view value);
};

const SOption OPTIONS[] = {
    {"-dumpdoc", false, [](SCommandLine& options, std::string_view) { options.dumpDocumentation = true; }},
    {"-config", true, [](SCommandLine& options, std::string_view value) { options.configPath = value; }},
    {"-noinput", false, [](SCommandLine& options, std::string_view) { options.noInput = true; }},
    {"-allowadmin", false, [](SCommandLine& options, std::string_view) { options.allowAdmin = true; }},
    {"-multithreaded", false, [](SCommandLine& options, std::string_view) { options.multithreaded = true; }},
    {"-disablemultithreaded", false, [](SCommandLine& options, std::string_view) { options.multithreaded = false; }},
    {"-port", true, [](SCommandLine& options, std::string_view value) { options.port = ParseUInt16(value); }},
    {"-httpport", true, [](SCommandLine& options, std::string_view value) { options.httpPort = ParseUInt16(value); }},
    {"-rconport", true, [](SCommandLine& options, std::string_view value) { options.rconPort = ParseUInt16(value); }},
    {"-maxplayers", true,
     [](SCommandLine& options, std::string_view value) { options.maxPlayers = ParseInt32(value); }},
    {"-bindip", true,
     [](SCommandLine& options, std::string_view value) { options.bindIP = TruncateUtf16(value, MAX_SETTING_TEXT); }},
    {"-pulsestats", true,
     [](SCommandLine& options, std::string_view value) { options.pulseStatsPath = std::string(value); }},
};

} // namespace

SCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    SCommandLine options;
    for (int i = 0; i < argc; ++i)
    {
        for (const SOption& option : OPTIONS)
        {
            // Names are matched whole, so a prefix such as "-conf" matches nothing.
            if (!EqualsIgnoreCase(argv[i], option.name))
                continue;
            if (!option.takesValue)
                option.apply(options, {});
            else if (i + 1 < argc)
                option.apply(options, argv[++i]);
            // At most one option applies per argument.
            break;
        }
    }
    return options;
}
