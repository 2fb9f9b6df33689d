#pragma once
// A compiled function: its code, literals, nested functions and what calls need
// to know (parameters, registers), with the line of every instruction for error
// positions. The compiler builds it once; it never changes afterwards.

#include "Objects/Object.h"
#include "VM/Opcodes.h"

#include <string>
#include <vector>

namespace Tessel3D::Squirrel
{

class CString;

class CPrototype : public SObject
{
public:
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

    std::vector<SInstruction> m_Code;
    std::vector<SValue> m_Literals;       // each holds a reference
    std::vector<CPrototype*> m_Functions; // nested functions, each holding a reference
    std::vector<SLineRun> m_Lines;        // by increasing pc
    std::u16string m_Name;                // "main" for a chunk's main function
    std::u16string m_SourceName;
    uint32_t m_ParameterCount = 0; // without this
    uint32_t m_RegisterCount = 1;  // this included
    bool m_bVarargs = false;

private:
    CPrototype() : SObject(ETag::Prototype) {}
    size_t ContentBytes() const;

    size_t m_SealedBytes = 0;
};

} // namespace Tessel3D::Squirrel
