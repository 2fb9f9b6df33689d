#pragma once

class CBaseServer;

// Pulses the server, runs the console lines queued meanwhile and sleeps (5 ms
// while players are connected, 100 ms otherwise) until a pulse reports a stop.
void RunMainLoop(CBaseServer& server);
