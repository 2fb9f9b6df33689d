#pragma once
// Helpers of the configuration loaders over the element tree of the document.

#include "Engine/Chunk.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Calls visit for every child of parent with this name (ignoring case), in file order.
template <class Visit> void ForEachChild(const Tessel3D::CElementChunk& parent, std::string_view name, Visit visit)
{
    for (Tessel3D::CElementChunk* pChild = parent.FindChild(name); pChild;
         pChild = parent.FindChild(name, pChild->GetIndex() + 1))
        visit(*pChild);
}

// The two attributes an element of some kind needs (a cvar's "name" and "value").
// When one is missing it logs "<kind> in config without <first> attribute!" or
// "<kind> <first value> in config without <second> attribute!" and gives nullopt.
std::optional<std::pair<std::string, std::string>>
ReadAttributePair(const Tessel3D::CElementChunk& element, const char* kind, const char* first, const char* second);
