#pragma once
// The default delegates: per kind of value, a table of native methods that a get
// falls back to when the value itself has no such key ("abc".len, [].push). The
// machine keeps one table per kind, made on first use; scripts never see the
// tables, only the methods.

#include "Library/Registration.h"

#include <span>

namespace Tessel3D::Squirrel
{

enum class ELookUp : uint8_t
{
    Found,
    Missing,
    Failed, // the error is raised
};

// The method under key in the default delegate of value's kind, with a reference
// the caller owns.
ELookUp LookUpDefaultDelegate(CThread& thread, const SValue& value, const SValue& key, SValue& result);

// The methods of each kind; every entry's mask checks this, since a method can be
// called with any this through call().
std::span<const SNativeEntry> NumberDelegateEntries(ETag tag);
std::span<const SNativeEntry> StringDelegateEntries();
std::span<const SNativeEntry> TableDelegateEntries();
std::span<const SNativeEntry> ArrayDelegateEntries();
std::span<const SNativeEntry> FunctionDelegateEntries();
// setdelegate, getdelegate and weakref of tables.
std::span<const SNativeEntry> TableObjectMethods();
// weakref() of the other objects.
std::span<const SNativeEntry> WeakRefMethod();
std::span<const SNativeEntry> ClassDelegateEntries();
std::span<const SNativeEntry> InstanceDelegateEntries();
std::span<const SNativeEntry> WeakRefDelegateEntries();

} // namespace Tessel3D::Squirrel
