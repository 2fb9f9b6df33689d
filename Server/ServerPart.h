#pragma once
// One piece of the server with a life cycle of its own. The server owns its parts
// in a fixed order and drives them through four phases:
//   configure - in order, with the configuration document;
//   start     - in order, once every part is configured;
//   pulse     - in order, every main-loop pulse (Service always, Pulse while the
//               server runs);
//   stop      - in reverse order, once, before any part is destroyed.
// A part receives what it needs (other parts, settings, the file system) when it is
// built, so the order of construction shows what depends on what.

namespace Tessel3D
{
class CElementChunk;
}

class CServerPart
{
public:
    virtual ~CServerPart() = default;

    // Reads the part's keys of the configuration document; false means the server
    // must not start (the reason has been logged).
    virtual bool Configure(const Tessel3D::CElementChunk& root) { return true; }
    // False means the server must not run (the reason has been logged).
    virtual bool Start() { return true; }
    // Work of every pulse, the one that notices a stop request included.
    virtual void Service(double frameDelta) {}
    // Work of a pulse while no stop was requested.
    virtual void Pulse(double frameDelta) {}
    // Ends the part's work; later parts in the order have stopped already.
    virtual void Stop() {}
};
