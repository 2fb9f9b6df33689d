#pragma once
// The instruction format: op:8 | A:8 | B:8 | C:8 | D:32 (signed). Registers fit in
// 8 bits; literal, prototype and jump operands (relative to the next instruction)
// use D. The list is the core set; later kinds of code add opcodes at the end.
// Arithmetic and comparisons whose C is NO_REGISTER take the integer D as their
// right operand instead of R[C].

#include <cstdint>

namespace Tessel3D::Squirrel
{

enum class EOpcode : uint8_t
{
    LoadNull,     // R[A] = null
    LoadBool,     // R[A] = (B != 0)
    LoadInt,      // R[A] = D
    LoadFloat,    // R[A] = the float whose bits are D
    LoadK,        // R[A] = K[D]
    Move,         // R[A] = R[B]
    LoadRoot,     // R[A] = the root table
    GetName,      // R[A] = dynamic name K[D] read (this, then the root table)
    SetName,      // dynamic name K[D] = R[A] (this when it has the slot, else the root table)
    Get,          // R[A] = R[B][R[C]]
    Set,          // R[A][R[B]] = R[C]
    NewSlot,      // R[A][R[B]] <- R[C]
    Delete,       // R[A] = delete R[B][R[C]]
    Add,          // R[A] = R[B] + R[C]
    Sub,          // R[A] = R[B] - R[C]
    Mul,          // R[A] = R[B] * R[C]
    Div,          // R[A] = R[B] / R[C]
    Mod,          // R[A] = R[B] % R[C]
    Unm,          // R[A] = -R[B]
    Not,          // R[A] = !R[B]
    BNot,         // R[A] = ~R[B]
    BAnd,         // R[A] = R[B] & R[C]
    BOr,          // R[A] = R[B] | R[C]
    BXor,         // R[A] = R[B] ^ R[C]
    Shl,          // R[A] = R[B] << R[C]
    Shr,          // R[A] = R[B] >> R[C]
    UShr,         // R[A] = R[B] >>> R[C]
    Eq,           // R[A] = R[B] == R[C]
    Ne,           // R[A] = R[B] != R[C]
    Lt,           // R[A] = R[B] < R[C]
    Le,           // R[A] = R[B] <= R[C]
    Gt,           // R[A] = R[B] > R[C]
    Ge,           // R[A] = R[B] >= R[C]
    Cmp3,         // R[A] = R[B] <=> R[C]
    In,           // R[A] = R[B] in R[C]
    TypeOf,       // R[A] = typeof R[B]
    Jmp,          // pc += D
    JTrue,        // pc += D when R[A] is truthy
    JFalse,       // pc += D when R[A] is falsy
    PrepCall,     // R[A] = R[B][R[C]]; R[A+1] = R[B] (a method call)
    PrepCallName, // R[A] = dynamic name K[D]; R[A+1] = this
    Call,         // call R[A] with this and arguments R[A+1..A+B]; the result goes to R[C] (255: dropped);
                  // D = 1: this is R[0], copied into R[A+1] first
    Return,       // return R[A] (B = 1) or null (B = 0)
    Closure,      // R[A] = closure of the nested prototype D; B = 1: environment R[A+1]; defaults follow
    NewTable,     // R[A] = {} sized for D slots
    NewArray,     // R[A] = [] with capacity D
    Append,       // R[A].append(R[B]) (array constructors)
    PushTrap,     // a catch handler at pc + D; the error goes to R[A]
    PopTrap,      // remove B traps
    Throw,        // throw R[A]
    Foreach,      // container R[A], state R[A+1]; next key to R[B], value to R[B+1]; at the end pc += D
    Clone,        // R[A] = clone R[B]: tables and arrays copied shallowly, other values as they are
    GetOuter,     // R[A] = free variable D
    SetOuter,     // free variable D = R[A]
    Close,        // close the open free variables at or above register A
    TailCall,     // as Call, replacing the running frame when the callee is a script function
    Yield,        // suspend the generator, giving R[A] (B = 1) or null (B = 0) to its resumer
    Resume,       // R[A] = resume the generator R[B]
    NewClass,     // R[A] = class with base R[B] and attributes R[C] (255: none)
    NewMember,    // class R[A]: member key R[B], value R[C], attributes R[C+1]; D = 1 for a static
    InstanceOf,   // R[A] = R[B] instanceof R[C]
    LoadBase,     // R[A] = the base of the class the running method belongs to, or null
    GetK,         // R[A] = R[B][K[D]]
    SetK,         // R[A][K[D]] = R[C]
    PrepCallK,    // R[A] = R[B][K[D]]; R[A+1] = R[B] (a method call by name)
};

constexpr uint8_t NO_REGISTER = 255;

struct SInstruction
{
    EOpcode m_Op;
    uint8_t m_A = 0;
    uint8_t m_B = 0;
    uint8_t m_C = 0;
    int32_t m_D = 0;
};

static_assert(sizeof(SInstruction) == 8);

} // namespace Tessel3D::Squirrel
