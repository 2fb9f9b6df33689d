#pragma once

class CBaseServer;

namespace Tessel3D
{
class CPulseHistogram;
}

// Pulses the server, runs the console lines queued meanwhile and sleeps (5 ms
// while players are connected, 100 ms otherwise) until a pulse reports a stop.
// With a histogram, the duration of every pulse is recorded in it.
void RunMainLoop(CBaseServer& server, Tessel3D::CPulseHistogram* pPulseTimes = nullptr);
