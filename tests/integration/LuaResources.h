#pragma once
// Script resources for integration tests and a way to type console lines and
// wait for what they print.

#include "ServerConfig.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Writes resources/<name>/meta.xml, listing the file (server side, in the
// language) after the other elements, and the file holding the script.
inline void WriteSingleScriptResource(const ServerProcess& server, const std::string& name, const std::string& file,
                                      const std::string& language, const std::string& script,
                                      const std::string& otherElements)
{
    server.WriteFile("resources/" + name + "/meta.xml", "<meta>" + otherElements + "<script src=\"" + file +
                                                            "\" type=\"server\" language=\"" + language +
                                                            "\"/></meta>");
    server.WriteFile("resources/" + name + "/" + file, script);
}

// A resource whose server.lua holds the script.
inline void WriteLuaResource(const ServerProcess& server, const std::string& name, const std::string& script,
                             const std::string& otherElements = "")
{
    WriteSingleScriptResource(server, name, "server.lua", "lua", script, otherElements);
}

// A resource whose server.nut holds the script.
inline void WriteSqResource(const ServerProcess& server, const std::string& name, const std::string& script,
                            const std::string& otherElements = "")
{
    WriteSingleScriptResource(server, name, "server.nut", "squirrel", script, otherElements);
}

// Writes resources/<name>/meta.xml with the scripts (file name, language) in order.
inline void WriteScriptResource(const ServerProcess& server, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& scripts,
                                const std::vector<std::string>& sources)
{
    std::string meta = "<meta>";
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        meta += "<script src=\"" + scripts[i].first + "\" type=\"server\" language=\"" + scripts[i].second + "\"/>";
        server.WriteFile("resources/" + name + "/" + scripts[i].first, sources[i]);
    }
    server.WriteFile("resources/" + name + "/meta.xml", meta + "</meta>");
}

// The line the script printed for the case, without "<prefix> <index>: ".
inline std::string CaseResult(const std::string& output, const std::string& prefix, size_t index)
{
    std::string marker = prefix + " " + std::to_string(index) + ": ";
    size_t start = output.find(marker);
    if (start == std::string::npos)
        return "<no result>";
    start += marker.size();
    return output.substr(start, output.find('\n', start) - start);
}

// A "resources" element that starts the names in order.
inline std::string ResourcesToStart(const std::vector<std::string>& names)
{
    std::string elements = "<resources>";
    for (const std::string& name : names)
        elements += "<resource src=\"" + name + "\"/>";
    return elements + "</resources>";
}

// Writes server.xml with the elements, starts the server and waits until the
// configured resources have been started.
inline void StartServer(ServerProcess& server, const std::string& elements = "",
                        const std::vector<std::string>& arguments = {"-allowadmin"})
{
    WriteServerConfig(server, elements);
    ASSERT_TRUE(server.Start(arguments));
    ASSERT_TRUE(server.WaitForOutput(" Resources loaded, ")) << server.GetOutput();
}

// Types the line at the console; true once the output that follows contains the text.
inline bool Type(ServerProcess& server, const std::string& line, const std::string& expected)
{
    size_t mark = server.GetOutput().size();
    server.WriteInput(line + "\n");
    return server.WaitForOutputAfter(mark, expected);
}
