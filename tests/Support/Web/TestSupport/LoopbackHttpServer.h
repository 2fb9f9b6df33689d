#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for tests of HTTP clients, run by
// its own thread. Every connection carries one request and gets one answer:
//   /hello            200 "hello world"
//   /echo             200 "<method> <body>"
//   /agent            200 with the request's User-Agent field as the body
//   /redirect?<to>    302 with the location <to>
//   /loop             302 to itself, for ever
//   /held             200 "released", but only once Release() was called
//   anything else     404 "not found"
// The TLS form presents a fresh self-signed certificate for 127.0.0.1 that no
// client trusts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CLoopbackHttpServer
{
public:
    enum class EScheme
    {
        Http,
        Https,
    };

    explicit CLoopbackHttpServer(EScheme scheme = EScheme::Http);
    // Closes every connection, answered or not.
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    uint16_t GetPort() const;
    // "http://127.0.0.1:<port>" (or "https://...") followed by the path.
    std::string Url(std::string_view path) const;
    // Answers the held requests, and those still to come.
    void Release();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
