#pragma once
// The compiler's entry point: Squirrel source text to the prototype of its main
// function, or the first error with its position. There is no recovery: the
// first error ends the compilation. Constants and enumerations are read from and
// declared into the compiling thread's constant table, so they outlive the
// compilation and later compilations on that thread see them.

#include <string>
#include <string_view>

namespace Tessel3D::Squirrel
{

class CPrototype;
class CThread;

struct SCompileError
{
    std::string m_Message; // UTF-8
    int m_Line = 0;
    int m_Column = 0;
};

// The main function takes any arguments (in vargv) and is named "main". The caller
// owns one reference to the result; null on failure, with error filled in.
CPrototype* Compile(CThread& thread, std::u16string text, std::u16string_view sourceName, SCompileError& error);

} // namespace Tessel3D::Squirrel
