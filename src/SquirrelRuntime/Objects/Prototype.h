#pragma once
// A compiled function: its code, literals, nested functions and what calls need
// to know (parameters, registers), with the line of every instruction for error
// positions. The compiler builds it once; it never changes afterwards.

#include "Objects/Collectable.h"
#include "VM/Opcodes.h"

#include <string>
#include <vector>

namespace Tessel3D::Squirrel
{

class CString;

class CPrototype : public SCollectable
{
public:
    // Where a free variable comes from when a closure is made: a register of the
    // enclosing function, or one of its own free variables.
    struct SOuterSource
    {
        std::u16string m_Name;
        uint32_t m_Index;
        bool m_bFromOuter;
    };

    // A named local and the instructions during which it lives, for stack infos.
    struct SLocalRange
    {
        std::u16string m_Name;
        uint32_t m_Register;
        uint32_t m_FirstPc;
        uint32_t m_EndPc; // the first instruction where it is gone
    };

    struct SLineRun
    {
        uint32_t m_FirstPc; // the run's line holds from this instruction on
        int32_t m_Line;
    };

    // An empty prototype; the caller owns one reference. Null when the memory limit
    // refuses it.
    static CPrototype* New(CMachine& machine);
    static void Free(CMachine& machine, CPrototype* pPrototype);

    // Takes the accounted size of the contents once they are complete; false over
    // the memory limit.
    bool Seal(CMachine& machine);

    int32_t LineAt(uint32_t pc) const;

    // Drops the literals and nested functions; the collector breaks cycles among
    // garbage with it (a literal from the constant table may be any object).
    void ReleaseReferences(CMachine& machine);

    std::vector<SInstruction> m_Code;
    std::vector<SValue> m_Literals;       // each holds a reference
    std::vector<CPrototype*> m_Functions; // nested functions, each holding a reference
    std::vector<SLineRun> m_Lines;        // by increasing pc
    std::vector<SOuterSource> m_Outers;
    std::vector<SLocalRange> m_LocalRanges;
    std::u16string m_Name; // "main" for a chunk's main function
    std::u16string m_SourceName;
    uint32_t m_ParameterCount = 0; // without this
    uint32_t m_RegisterCount = 1;  // this included
    uint32_t m_DefaultCount = 0;   // the last parameters that have default values
    bool m_bVarargs = false;
    bool m_bGenerator = false; // the body yields: a call makes a generator

private:
    explicit CPrototype(CMachine& machine) : SCollectable(machine, ETag::Prototype) {}
    size_t ContentBytes() const;

    size_t m_SealedBytes = 0;
};

} // namespace Tessel3D::Squirrel
