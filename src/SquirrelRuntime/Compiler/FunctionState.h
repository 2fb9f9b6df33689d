#pragma once
// One function being compiled: its registers (locals below, temporaries above,
// both allocated like a stack), its scopes and loops, and the code, literals and
// line of each instruction it has emitted so far.

#include "Objects/Value.h"
#include "VM/Opcodes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessel3D::Squirrel
{

class CMachine;
class CPrototype;
class CTokenStream;

struct SLoop
{
    std::vector<size_t> m_Breaks;    // jumps to the loop's end
    std::vector<size_t> m_Continues; // jumps to its next iteration
    uint32_t m_TrapDepth;            // traps open where the loop starts
    size_t m_LocalCount;             // locals declared where its body starts
    bool m_bSwitch = false;          // a switch: break ends it, continue passes through
};

class CFunctionState
{
public:
    // The prototype is created at once; a failure is raised through tokens. The
    // parent is the function whose code encloses this one (null for a chunk's main).
    CFunctionState(CMachine& machine, const CTokenStream& tokens, std::u16string name, std::u16string sourceName,
                   CFunctionState* pParent = nullptr);
    ~CFunctionState();
    CFunctionState(const CFunctionState&) = delete;
    CFunctionState& operator=(const CFunctionState&) = delete;

    // Registers.
    uint8_t PushTemp();
    uint8_t Top() const { return m_Top; }
    void SetTop(uint8_t top) { m_Top = top; }
    bool IsLocal(uint8_t reg) const { return reg < m_Locals.size(); }
    // Makes the register at the top of the locals a local named name (empty: hidden).
    void DeclareLocal(std::u16string name);
    // The register of the innermost local of that name, or -1.
    int FindLocal(std::u16string_view name) const;
    // The free variable of that name: a local or free variable of an enclosing
    // function, which becomes one of this function's on first use; or -1.
    int FindOuter(std::u16string_view name);
    size_t LocalCount() const { return m_Locals.size(); }
    // Whether a function nested in this one uses a local declared after count.
    bool IsCapturedFrom(size_t count) const;
    // Forgets the locals declared after count, and the temporaries.
    void CloseScope(size_t count);

    // Code.
    size_t Emit(EOpcode op, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0, int32_t d = 0);
    size_t Pc() const { return m_Code.size(); }
    // A jump whose offset is patched later.
    size_t EmitJump(EOpcode op, uint8_t a = 0) { return Emit(op, a); }
    void PatchJump(size_t jump, size_t target);
    void PatchJumpHere(size_t jump) { PatchJump(jump, Pc()); }
    void EmitJumpTo(EOpcode op, uint8_t a, size_t target);
    void SetOperandD(size_t at, int32_t d) { m_Code[at].m_D = d; }
    // Turns the call just emitted, at firstPc or later, whose result lands in reg,
    // into a tail call; false when the last instruction is not such a call.
    bool MakeLastCallTail(uint8_t reg, size_t firstPc);
    // Cuts the code from first on, to be put back by Paste elsewhere.
    struct SCut
    {
        std::vector<SInstruction> m_Code;
        std::vector<int32_t> m_Lines;
    };
    SCut Cut(size_t first);
    // The code from first up to end, left in place.
    SCut Copy(size_t first, size_t end) const;
    void Paste(const SCut& cut);
    const SInstruction& At(size_t pc) const { return m_Code[pc]; }
    void SetLine(int32_t line) { m_Line = line; }

    // Literals: loads a value into a register the cheapest way.
    void EmitLoadInteger(uint8_t reg, int64_t value);
    void EmitLoadString(uint8_t reg, std::u16string_view text);
    // Any value: scalars inline or as deduplicated literals, objects as new literals.
    void EmitLoadValue(uint8_t reg, const SValue& value);
    int32_t StringLiteral(std::u16string_view text);
    int32_t AddFunction(CPrototype* pPrototype);

    std::vector<SLoop> m_Loops;
    uint32_t m_TrapDepth = 0;
    CPrototype& Prototype() { return *m_pPrototype; }

    // Moves the code into the prototype and hands it over with its reference.
    CPrototype* Finish();

private:
    CMachine& m_Machine;
    struct SLocal
    {
        std::u16string m_Name;
        uint32_t m_FirstPc;
        bool m_bCaptured = false;
    };

    const CTokenStream& m_Tokens;
    CPrototype* m_pPrototype;
    CFunctionState* m_pParent;
    std::vector<SLocal> m_Locals; // by register
    uint8_t m_Top = 0;
    uint8_t m_MaxTop = 0;
    std::vector<SInstruction> m_Code;
    std::vector<int32_t> m_CodeLines;
    int32_t m_Line = 1;
    std::unordered_map<std::u16string, int32_t> m_StringLiterals;
    std::unordered_map<int64_t, int32_t> m_IntegerLiterals;
};

} // namespace Tessel3D::Squirrel
