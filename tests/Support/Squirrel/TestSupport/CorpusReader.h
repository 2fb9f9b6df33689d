#pragma once
// The corpus of Squirrel programs (tests/data/squirrel/corpus/<group>.nut), read
// into cases. A case:
//   //@ case: what it shows
//   program lines
//   //@ output:
//   //| one line per message
// "//@ fails" after the output marks a case that ends with an uncaught error or a
// compile error; "//@ runtime only" one that uses what the server's environments
// do not copy (printf). "$SOURCE" in the output stands for the case's source name.
// "[error] " starts a line of error output (error(), stderr); the server, which
// logs it at the error level, shows the text alone.

#include <sstream>
#include <string>
#include <vector>

namespace Tessel3D::Squirrel
{

// The groups both runners run, in this order.
inline constexpr const char* CORPUS_GROUPS[] = {
    "lexical",  "datatypes",        "expressions", "statements",   "functions", "tables",     "constants",
    "safety",   "generators",       "threads",     "string",       "format",    "regexp",     "blob",
    "io",       "defaultdelegates", "baselib",     "math",         "system",    "delegation", "metamethods",
    "weakrefs", "collector",        "classes",     "errorhandler", "fastpaths", "debughook"};

struct SCorpusCase
{
    std::string m_Title;
    std::string m_Program;
    std::vector<std::string> m_Output;
    bool m_bFails = false;
    bool m_bRuntimeOnly = false;

    // The expected lines with the source name put in.
    std::vector<std::string> ExpectedOutput(const std::string& sourceName) const
    {
        std::vector<std::string> lines;
        for (std::string line : m_Output)
        {
            for (size_t at = 0; (at = line.find("$SOURCE", at)) != std::string::npos; at += sourceName.size())
                line.replace(at, 7, sourceName);
            lines.push_back(std::move(line));
        }
        return lines;
    }
};

inline std::vector<SCorpusCase> ReadCorpus(const std::string& text)
{
    std::vector<SCorpusCase> cases;
    std::istringstream lines(text);
    bool bInOutput = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with("//@ case:"))
        {
            cases.push_back({line.substr(9), {}, {}, false, false});
            bInOutput = false;
        }
        else if (cases.empty())
            continue;
        else if (line == "//@ output:")
            bInOutput = true;
        else if (line == "//@ fails")
            cases.back().m_bFails = true;
        else if (line == "//@ runtime only")
            cases.back().m_bRuntimeOnly = true;
        else if (bInOutput && line.starts_with("//|"))
            cases.back().m_Output.push_back(line.substr(line.starts_with("//| ") ? 4 : 3));
        else if (!bInOutput)
            cases.back().m_Program += line + "\n";
    }
    return cases;
}

} // namespace Tessel3D::Squirrel
