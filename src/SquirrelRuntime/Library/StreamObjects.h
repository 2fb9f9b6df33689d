#pragma once
// What the blob and io libraries share: classes of native stream objects, the
// stream behind this, and the methods every stream has.

#include "Library/Registration.h"

#include <cstdint>
#include <span>

namespace Tessel3D::Squirrel
{

class CClass;
class CInstance;
class CNativeCall;
class CStream;

// A class whose instances keep a stream behind their user pointer: the type tag,
// the release hook that deletes the stream, _typeof giving typeName, the methods
// every stream has and the class's own. Null when the memory limit refused it.
CClass* NewStreamClass(CThread& thread, const char& typeTag, const char* pTypeName,
                       std::span<const SNativeEntry> ownMethods);

// Gives an instance of a stream class its stream; the instance owns it from now on.
void AttachStream(CInstance& instance, CStream* pStream);

// The stream of this when it is an open blob or file (of a class with typeTag, or
// of either when typeTag is null); null with the error raised otherwise.
CStream* StreamOfThis(CNativeCall& call, const char* pTypeTag = nullptr);

} // namespace Tessel3D::Squirrel
