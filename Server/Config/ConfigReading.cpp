/*
 * The first attribute is checked before the second, so an element missing both logs only the
 * first; when only the second is missing, the first's value names the element, e.g. "Rule Mode in
 * config without value attribute!".
 */
#include "Config/ConfigReading.h"

#include "Engine/Log.h"

using namespace Tessel3D;

std::optional<std::pair<std::string, std::string>> ReadAttributePair(const CElementChunk& element, const char* kind,
                                                                     const char* first, const char* second)
{
    const std::string* pFirst = element.GetAttribute(first);
    if (!pFirst)
    {
        LogError("%s in config without %s attribute!", kind, first);
        return std::nullopt;
    }
    const std::string* pSecond = element.GetAttribute(second);
    if (!pSecond)
    {
        LogError("%s %s in config without %s attribute!", kind, pFirst->c_str(), second);
        return std::nullopt;
    }
    return std::make_pair(*pFirst, *pSecond);
}
