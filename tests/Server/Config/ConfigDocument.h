#pragma once
// Configuration documents for the loader tests, built from XML text the way the
// server reads server.xml.

#include "Engine/Chunk.h"
#include "Engine/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The document of "<server>" + body + "</server>".
inline std::unique_ptr<Tessel3D::CElementChunk> ParseConfig(std::string_view body)
{
    std::string xml = "<server>" + std::string(body) + "</server>";
    auto pStream = Tessel3D::MakeRef<Tessel3D::CMemoryStream>(xml.data(), xml.size());
    std::unique_ptr<Tessel3D::CElementChunk> pRoot = Tessel3D::LoadDocument(pStream.Get());
    EXPECT_TRUE(pRoot) << xml;
    return pRoot;
}

// Loads the configuration of that body into the server; the loader's result.
template <class Server> bool LoadConfig(Server& server, std::string_view body)
{
    std::unique_ptr<Tessel3D::CElementChunk> pRoot = ParseConfig(body);
    return pRoot && server.Configure(*pRoot);
}

// The lines of a load without those of the resource scan that every accepted
// configuration runs (the loader tests have no resources).
inline std::vector<std::string> WithoutResourceScan(std::vector<std::string> lines)
{
    std::erase_if(lines,
                  [](const std::string& line)
                  {
                      return line == "Scanning resources..." || line == "Loading resources..." ||
                             line == "0 resources in the resource cache";
                  });
    return lines;
}
