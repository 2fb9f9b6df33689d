/*
 * Describes the machine with the uname fields and a processor brand string. The brand comes from
 * CPUID on x86, or from the first "model name" line of /proc/cpuinfo when CPUID is unavailable or
 * gives nothing. Both brand sources pass through Trim, which strips spaces and tabs at either end.
 */
#include "Platform/SystemInfo.h"

#include <cstring>
#include <fstream>
#include <sys/utsname.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Platform
{

namespace
{

std::string Trim(std::string text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string ReadCpuidBrand()
{
#if defined(__x86_64__) || defined(__i386__)
    // Leaf 0x80000000 reports the highest extended leaf, and the brand string needs leaves up to
    // 0x80000004.
    if (static_cast<unsigned int>(__get_cpuid_max(0x80000000, nullptr)) < 0x80000004)
        return {};
    unsigned int words[12] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
    {
        unsigned int* out = words + leaf * 4;
        __get_cpuid(0x80000002 + leaf, &out[0], &out[1], &out[2], &out[3]);
    }
    // Three leaves of four registers give 48 bytes; the extra zero byte ends the string even when
    // all 48 are used.
    char brand[sizeof(words) + 1] = {};
    std::memcpy(brand, words, sizeof(words));
    return Trim(brand);
#else
    return {};
#endif
}

std::string ReadCpuinfoModelName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
    {
        if (line.rfind("model name", 0) != 0)
            continue;
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            return Trim(line.substr(colon + 1));
    }
    return {};
}

} // namespace

SSystemDescription GetSystemDescription()
{
    utsname names;
    if (::uname(&names) != 0)
        return {"Linux", "", ""};
    return {names.sysname, names.release, names.machine};
}

std::string GetProcessorBrand()
{
    std::string brand = ReadCpuidBrand();
    return brand.empty() ? ReadCpuinfoModelName() : brand;
}

} // namespace Platform
