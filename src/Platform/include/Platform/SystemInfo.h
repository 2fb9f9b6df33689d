#pragma once
// A description of the machine for the log banner and the HTTP user agent.

#include <string>

namespace Platform
{

struct SSystemDescription
{
    std::string name;    // "Linux"
    std::string release; // kernel release, e.g. "6.1.0-18-amd64"
    std::string machine; // e.g. "x86_64"
};
SSystemDescription GetSystemDescription();

// The processor's brand string ("model name"), or empty when the processor does
// not report one.
std::string GetProcessorBrand();

} // namespace Platform
