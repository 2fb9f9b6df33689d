/*
 * Compiles expressions by recursive descent, one method per precedence level, from ParseExpression
 * down through assignment, ternary, || and &&/in, the binary levels in BINARY_LEVELS, prefix,
 * postfix and primary. Each method returns an SExpr that says where a value lives (a local, a
 * temporary, a global name, a member or indexed slot, an outer variable, a constant or a small
 * integer) without loading it, so the same result can be read or assigned. ToAnyReg, ToNewTemp and
 * ToReg emit the load when a register is needed; LoadPlace and StorePlace read and write places.
 * Registers are used like a stack: methods record Function().Top() as a mark and reset to it, and
 * KeepValue leaves each result at the mark.
 */
#include "Compiler/Parser.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "VM/Limits.h"

#include "Engine/Text.h"

#include <initializer_list>

namespace Tessel3D::Squirrel
{

namespace
{

struct SBinaryOperator
{
    // A token and the opcode it compiles to.
    int32_t m_Token;
    EOpcode m_Op;
};

// From | (lowest) to * / % (highest).
const std::initializer_list<SBinaryOperator> BINARY_LEVELS[] = {
    {{'|', EOpcode::BOr}},
    {{'^', EOpcode::BXor}},
    {{'&', EOpcode::BAnd}},
    {{TK_EQ, EOpcode::Eq}, {TK_NE, EOpcode::Ne}, {TK_3WAYSCMP, EOpcode::Cmp3}},
    {{'<', EOpcode::Lt},
     {TK_LE, EOpcode::Le},
     {'>', EOpcode::Gt},
     {TK_GE, EOpcode::Ge},
     {TK_INSTANCEOF, EOpcode::InstanceOf}},
    {{TK_SHIFTL, EOpcode::Shl}, {TK_SHIFTR, EOpcode::Shr}, {TK_USHIFTR, EOpcode::UShr}},
    {{'+', EOpcode::Add}, {'-', EOpcode::Sub}},
    {{'*', EOpcode::Mul}, {'/', EOpcode::Div}, {'%', EOpcode::Mod}},
};
// ParseBinary treats this level as the end of the table and moves on to prefix operators.
constexpr int BINARY_LEVEL_COUNT = int(std::size(BINARY_LEVELS));

// Only these five tokens start a compound assignment in ParseAssignment.
const SBinaryOperator COMPOUND_ASSIGNMENTS[] = {
    {TK_PLUSEQ, EOpcode::Add}, {TK_MINUSEQ, EOpcode::Sub}, {TK_MULEQ, EOpcode::Mul},
    {TK_DIVEQ, EOpcode::Div},  {TK_MODEQ, EOpcode::Mod},
};

} // namespace

CParser::SNestingGuard::SNestingGuard(CParser& parser) : m_Parser(parser)
{
    // Every nested expression, prefix operator and function increments the depth, bounding the
    // recursion of the parser itself.
    if (++m_Parser.m_Depth > MAX_NESTING)
        m_Parser.m_Tokens.Fail("script nested too deeply");
}

// Returns a register holding the value, emitting a load if needed, and rewrites expr as that Temp
// so a second call emits nothing. Locals and temporaries come back as they are, so a caller must
// not write into the returned register of a local.
uint8_t CParser::ToAnyReg(SExpr& expr)
{
    CFunctionState& function = Function();
    switch (expr.m_Kind)
    {
    case SExpr::EKind::Local:
    case SExpr::EKind::Temp:
        return expr.m_Reg;
    case SExpr::EKind::Name:
    {
        uint8_t reg = function.PushTemp();
        function.Emit(EOpcode::GetName, reg, 0, 0, expr.m_Literal);
        expr = Temp(reg);
        return reg;
    }
    case SExpr::EKind::Indexed:
    {
        // The object and key registers are the top temporaries, or locals.
        uint8_t mark = function.Top();
        // The result reuses the lowest non-local of the two registers: object in temp 4 and key in
        // temp 5 gives mark 4, so Get writes into register 4.
        if (!function.IsLocal(expr.m_Key))
            mark = expr.m_Key;
        if (!function.IsLocal(expr.m_Reg))
            mark = expr.m_Reg;
        function.SetTop(mark);
        uint8_t reg = function.PushTemp();
        function.Emit(EOpcode::Get, reg, expr.m_Reg, expr.m_Key);
        expr = Temp(reg);
        return reg;
    }
    case SExpr::EKind::Member:
    {
        // The object's register is reused when it is a temporary.
        if (!function.IsLocal(expr.m_Reg))
            function.SetTop(expr.m_Reg);
        uint8_t reg = function.PushTemp();
        function.Emit(EOpcode::GetK, reg, expr.m_Reg, 0, expr.m_Literal);
        expr = Temp(reg);
        return reg;
    }
    case SExpr::EKind::Constant:
    {
        uint8_t reg = function.PushTemp();
        function.EmitLoadValue(reg, m_ConstantUses[size_t(expr.m_Literal)].m_Value);
        expr = Temp(reg);
        return reg;
    }
    case SExpr::EKind::Outer:
        expr = Temp(LoadPlace(expr));
        return expr.m_Reg;
    case SExpr::EKind::Integer:
    {
        uint8_t reg = function.PushTemp();
        function.EmitLoadInteger(reg, expr.m_Literal);
        expr = Temp(reg);
        return reg;
    }
    }
    // Reached only for a kind outside the cases above.
    return 0;
}

// Unlike ToAnyReg, a local is copied to a fresh temporary; callers rely on this to build
// consecutive registers, such as call arguments or a slot's value.
uint8_t CParser::ToNewTemp(SExpr& expr)
{
    if (expr.m_Kind != SExpr::EKind::Local)
        return ToAnyReg(expr);
    uint8_t reg = Function().PushTemp();
    Function().Emit(EOpcode::Move, reg, expr.m_Reg);
    expr = Temp(reg);
    return reg;
}

void CParser::ToReg(SExpr& expr, uint8_t target)
{
    // An integer is loaded straight into target, skipping a temporary and a Move.
    if (expr.m_Kind == SExpr::EKind::Integer)
    {
        Function().EmitLoadInteger(target, expr.m_Literal);
        expr = Temp(target);
    }
    uint8_t reg = ToAnyReg(expr);
    if (reg != target)
        Function().Emit(EOpcode::Move, target, reg);
    // Every register above target is released.
    Function().SetTop(uint8_t(target + 1));
}

// Leaves the value in the register at mark and frees everything above it; mark 3 with the value in
// 6 emits Move 3, 6. A local is returned as itself without a copy.
SExpr CParser::KeepValue(uint8_t mark, uint8_t valueReg)
{
    CFunctionState& function = Function();
    function.SetTop(mark);
    if (function.IsLocal(valueReg))
        return {SExpr::EKind::Local, valueReg};
    uint8_t reg = function.PushTemp();
    if (reg != valueReg)
        function.Emit(EOpcode::Move, reg, valueReg);
    return Temp(reg);
}

void CParser::RequirePlace(const SExpr& expr)
{
    if (expr.m_Kind == SExpr::EKind::Constant)
        m_Tokens.Fail("cannot assign to the constant '" + Utf16ToUtf8(m_ConstantUses[size_t(expr.m_Literal)].m_Name) +
                      "'");
    // Local register 0 is this, which cannot be assigned.
    if (expr.m_Kind == SExpr::EKind::Temp || expr.m_Kind == SExpr::EKind::Integer ||
        (expr.m_Kind == SExpr::EKind::Local && expr.m_Reg == 0))
        m_Tokens.Fail("invalid assignment target");
}

// Always copies into a new temporary, even for a local, so the copy can change without changing
// the place; postfix increments return it as the old value.
uint8_t CParser::LoadPlace(const SExpr& place)
{
    CFunctionState& function = Function();
    uint8_t reg = function.PushTemp();
    if (place.m_Kind == SExpr::EKind::Local)
        function.Emit(EOpcode::Move, reg, place.m_Reg);
    else if (place.m_Kind == SExpr::EKind::Outer)
        function.Emit(EOpcode::GetOuter, reg, 0, 0, place.m_Literal);
    else if (place.m_Kind == SExpr::EKind::Name)
        function.Emit(EOpcode::GetName, reg, 0, 0, place.m_Literal);
    else if (place.m_Kind == SExpr::EKind::Member)
        function.Emit(EOpcode::GetK, reg, place.m_Reg, 0, place.m_Literal);
    else
        function.Emit(EOpcode::Get, reg, place.m_Reg, place.m_Key);
    return reg;
}

// Turns a member access into an indexed one by loading its key into a new register, for code that
// needs the key in a register, such as delete.
SExpr CParser::ToIndexed(const SExpr& member)
{
    uint8_t key = Function().PushTemp();
    Function().Emit(EOpcode::LoadK, key, 0, 0, member.m_Literal);
    SExpr indexed{SExpr::EKind::Indexed, member.m_Reg, key};
    indexed.m_bBase = member.m_bBase;
    return indexed;
}

void CParser::StorePlace(const SExpr& place, uint8_t valueReg, bool bNewSlot)
{
    CFunctionState& function = Function();
    switch (place.m_Kind)
    {
    case SExpr::EKind::Local:
        if (place.m_Reg != valueReg)
            function.Emit(EOpcode::Move, place.m_Reg, valueReg);
        return;
    // A Name plain assignment goes through SetName; the <- form creates a slot instead.
    case SExpr::EKind::Name:
        if (!bNewSlot)
        {
            function.Emit(EOpcode::SetName, valueReg, 0, 0, place.m_Literal);
            return;
        }
        {
            // name <- value makes a slot of this.
            uint8_t key = function.PushTemp();
            function.Emit(EOpcode::LoadK, key, 0, 0, place.m_Literal);
            function.Emit(EOpcode::NewSlot, 0, key, valueReg);
            function.SetTop(key);
        }
        return;
    case SExpr::EKind::Indexed:
        function.Emit(bNewSlot ? EOpcode::NewSlot : EOpcode::Set, place.m_Reg, place.m_Key, valueReg);
        return;
    case SExpr::EKind::Member:
        if (!bNewSlot)
        {
            function.Emit(EOpcode::SetK, place.m_Reg, 0, valueReg, place.m_Literal);
            return;
        }
        {
            uint8_t key = function.PushTemp();
            function.Emit(EOpcode::LoadK, key, 0, 0, place.m_Literal);
            function.Emit(EOpcode::NewSlot, place.m_Reg, key, valueReg);
            function.SetTop(key);
        }
        return;
    case SExpr::EKind::Outer:
        function.Emit(EOpcode::SetOuter, valueReg, 0, 0, place.m_Literal);
        return;
    // These kinds are rejected by RequirePlace before a store is reached.
    case SExpr::EKind::Temp:
    case SExpr::EKind::Constant:
    case SExpr::EKind::Integer:
        return;
    }
}

// The comma operator: each earlier expression is still evaluated for its effects, then its
// registers are freed and only the last value is kept.
SExpr CParser::ParseExpression()
{
    uint8_t mark = Function().Top();
    SExpr expr = ParseAssignment();
    while (m_Tokens.Is(','))
    {
        m_Tokens.Next();
        ToAnyReg(expr);
        Function().SetTop(mark);
        expr = ParseAssignment();
    }
    return expr;
}

// Right-associative by recursing on the value: a = b = c stores into b first. For x.y = 5 the 5 is
// loaded into a temporary, stored with SetK and moved to mark as the expression's value.
SExpr CParser::ParseAssignment()
{
    SNestingGuard guard(*this);
    uint8_t mark = Function().Top();
    SExpr place = ParseTernary();
    int32_t token = m_Tokens.Token();
    if (token == '=' || token == TK_NEWSLOT)
    {
        RequirePlace(place);
        m_Tokens.Next();
        SExpr value = ParseAssignment();
        uint8_t valueReg = ToAnyReg(value);
        SetLine();
        StorePlace(place, valueReg, token == TK_NEWSLOT);
        // Assigning a local yields the local itself, with no copy.
        if (place.m_Kind == SExpr::EKind::Local)
            return KeepValue(mark, place.m_Reg);
        return KeepValue(mark, valueReg);
    }
    for (const SBinaryOperator& compound : COMPOUND_ASSIGNMENTS)
    {
        if (token == compound.m_Token)
        {
            RequirePlace(place);
            m_Tokens.Next();
            return ParseCompoundAssignment(place, mark, compound.m_Op);
        }
    }
    return place;
}

SExpr CParser::ParseCompoundAssignment(SExpr place, uint8_t mark, EOpcode op)
{
    CFunctionState& function = Function();
    // The value side may itself be an assignment, as in a += b = 2.
    SExpr value = ParseAssignment();
    int32_t constant = 0;
    // A small integer is folded into the instruction: t.n += 2 loads t.n, emits Add r, r,
    // NO_REGISTER, 2 and stores r back.
    uint8_t valueReg = RightOperand(value, constant);
    SetLine();
    if (place.m_Kind == SExpr::EKind::Local)
    {
        function.Emit(op, place.m_Reg, place.m_Reg, valueReg, constant);
        return KeepValue(mark, place.m_Reg);
    }
    uint8_t reg = LoadPlace(place);
    function.Emit(op, reg, reg, valueReg, constant);
    StorePlace(place, reg, false);
    return KeepValue(mark, reg);
}

// For x++ on a local, the old value is copied, x + 1 is computed into a second temporary and
// stored, and the copy is the result; only a prefix increment of a local is done in place.
SExpr CParser::ParseIncrement(SExpr place, uint8_t mark, int32_t delta, bool bPostfix)
{
    RequirePlace(place);
    CFunctionState& function = Function();
    SetLine();
    if (place.m_Kind == SExpr::EKind::Local && !bPostfix)
    {
        function.Emit(EOpcode::Add, place.m_Reg, place.m_Reg, NO_REGISTER, delta);
        return KeepValue(mark, place.m_Reg);
    }
    uint8_t old = LoadPlace(place);
    if (!bPostfix)
    {
        function.Emit(EOpcode::Add, old, old, NO_REGISTER, delta);
        StorePlace(place, old, false);
        return KeepValue(mark, old);
    }
    uint8_t updated = function.PushTemp();
    function.Emit(EOpcode::Add, updated, old, NO_REGISTER, delta);
    StorePlace(place, updated, false);
    return KeepValue(mark, old);
}

// Both branches are written to the same target register; JFalse skips to the second branch and Jmp
// skips over it.
SExpr CParser::ParseTernary()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    SExpr condition = ParseOr();
    if (!m_Tokens.Is('?'))
        return condition;
    m_Tokens.Next();
    uint8_t conditionReg = ToAnyReg(condition);
    size_t falseJump = function.EmitJump(EOpcode::JFalse, conditionReg);
    // Reset after the jump is emitted, so target may reuse the condition's register.
    function.SetTop(mark);
    uint8_t target = function.PushTemp();
    SExpr first = ParseAssignment();
    ToReg(first, target);
    size_t endJump = function.EmitJump(EOpcode::Jmp);
    m_Tokens.Expect(':');
    function.PatchJumpHere(falseJump);
    SExpr second = ParseAssignment();
    ToReg(second, target);
    function.PatchJumpHere(endJump);
    return Temp(target);
}

SExpr CParser::ParseOr()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    SExpr left = ParseAnd();
    while (m_Tokens.Is(TK_OR))
    {
        m_Tokens.Next();
        // The result is the first truthy operand, or the last one.
        SExpr kept = KeepValue(mark, ToNewTemp(left));
        uint8_t target = kept.m_Reg;
        size_t jump = function.EmitJump(EOpcode::JTrue, target);
        SExpr right = ParseAnd();
        ToReg(right, target);
        function.PatchJumpHere(jump);
        left = Temp(target);
    }
    return left;
}

SExpr CParser::ParseAnd()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    // && and in share one level and group to the left.
    SExpr left = ParseBinary(0);
    for (;;)
    {
        if (m_Tokens.Is(TK_AND))
        {
            m_Tokens.Next();
            SExpr kept = KeepValue(mark, ToNewTemp(left));
            uint8_t target = kept.m_Reg;
            size_t jump = function.EmitJump(EOpcode::JFalse, target);
            SExpr right = ParseBinary(0);
            ToReg(right, target);
            function.PatchJumpHere(jump);
            left = Temp(target);
        }
        else if (m_Tokens.Is(TK_IN))
        {
            m_Tokens.Next();
            uint8_t key = ToAnyReg(left);
            SExpr container = ParseBinary(0);
            uint8_t containerReg = ToAnyReg(container);
            SetLine();
            // Key and container temporaries are freed before the result is pushed, so it lands at
            // mark.
            function.SetTop(mark);
            uint8_t target = function.PushTemp();
            function.Emit(EOpcode::In, target, key, containerReg);
            left = Temp(target);
        }
        else
            return left;
    }
}

// level indexes BINARY_LEVELS; operators on the same level group to the left, as in a - b - c. A
// small integer right operand is folded: a + 1 emits Add target, a, NO_REGISTER, 1.
SExpr CParser::ParseBinary(int level)
{
    if (level == BINARY_LEVEL_COUNT)
        return ParsePrefix();
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    SExpr left = ParseBinary(level + 1);
    for (;;)
    {
        const SBinaryOperator* pOperator = nullptr;
        for (const SBinaryOperator& candidate : BINARY_LEVELS[level])
            if (m_Tokens.Is(candidate.m_Token))
                pOperator = &candidate;
        if (!pOperator)
            return left;
        m_Tokens.Next();
        uint8_t leftReg = ToAnyReg(left);
        SExpr right = ParseBinary(level + 1);
        int32_t constant = 0;
        // instanceof always takes its right operand from a register.
        uint8_t rightReg = pOperator->m_Op == EOpcode::InstanceOf ? ToAnyReg(right) : RightOperand(right, constant);
        SetLine();
        function.SetTop(mark);
        uint8_t target = function.PushTemp();
        function.Emit(pOperator->m_Op, target, leftReg, rightReg, constant);
        left = Temp(target);
    }
}

// An integer literal, or a constant whose integer value fits in 32 bits; a constant of 5000000000
// gives nullopt and is loaded into a register.
std::optional<int32_t> CParser::SmallInteger(const SExpr& expr) const
{
    if (expr.m_Kind == SExpr::EKind::Integer)
        return expr.m_Literal;
    if (expr.m_Kind != SExpr::EKind::Constant)
        return std::nullopt;
    const SValue& value = m_ConstantUses[size_t(expr.m_Literal)].m_Value;
    if (value.m_Tag != ETag::Integer || value.m_Integer != int32_t(value.m_Integer))
        return std::nullopt;
    return int32_t(value.m_Integer);
}

// On a fold, constant is set and NO_REGISTER marks the operand as absent.
uint8_t CParser::RightOperand(SExpr& expr, int32_t& constant)
{
    std::optional<int32_t> value = SmallInteger(expr);
    if (!value)
        return ToAnyReg(expr);
    constant = *value;
    return NO_REGISTER;
}

SExpr CParser::ParsePrefix()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    int32_t token = m_Tokens.Token();
    EOpcode op;
    switch (token)
    {
    case '-':
        op = EOpcode::Unm;
        break;
    case '!':
        op = EOpcode::Not;
        break;
    case '~':
        op = EOpcode::BNot;
        break;
    case TK_TYPEOF:
        op = EOpcode::TypeOf;
        break;
    case TK_CLONE:
        op = EOpcode::Clone;
        break;
    case TK_RESUME:
        op = EOpcode::Resume;
        break;
    case TK_PLUSPLUS:
    case TK_MINUSMINUS:
    {
        m_Tokens.Next();
        SNestingGuard guard(*this);
        return ParseIncrement(ParsePrefix(), mark, token == TK_PLUSPLUS ? 1 : -1, false);
    }
    case TK_DELETE:
    {
        m_Tokens.Next();
        SExpr place = ParsePrefix();
        // Local and outer variables cannot be deleted; only member and indexed places reach
        // Delete.
        if (place.m_Kind == SExpr::EKind::Local || place.m_Kind == SExpr::EKind::Outer)
            m_Tokens.Fail("cannot delete a local variable");
        if (place.m_Kind == SExpr::EKind::Member)
            place = ToIndexed(place);
        if (place.m_Kind != SExpr::EKind::Indexed)
            m_Tokens.Fail("invalid assignment target");
        SetLine();
        function.SetTop(mark);
        uint8_t target = function.PushTemp();
        function.Emit(EOpcode::Delete, target, place.m_Reg, place.m_Key);
        return Temp(target);
    }
    default:
        return ParsePostfix();
    }
    m_Tokens.Next();
    SNestingGuard guard(*this);
    SExpr operand = ParsePrefix();
    // A negative literal stays a literal, so it can fold into an instruction too.
    if (op == EOpcode::Unm && operand.m_Kind == SExpr::EKind::Integer && operand.m_Literal != INT32_MIN)
        return {SExpr::EKind::Integer, 0, 0, -operand.m_Literal};
    uint8_t operandReg = ToAnyReg(operand);
    SetLine();
    function.SetTop(mark);
    uint8_t target = function.PushTemp();
    function.Emit(op, target, operandReg);
    return Temp(target);
}

// Applies member access, indexing, calls and postfix ++ or -- to the primary in a loop, left to
// right, as in a.b[c](d).
SExpr CParser::ParsePostfix()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    SExpr expr = ParsePrimary();
    for (;;)
    {
        switch (m_Tokens.Token())
        {
        case '.':
        {
            m_Tokens.Next();
            // The constructor is a member like any other: base.constructor(...).
            bool bConstructor = m_Tokens.Is(TK_CONSTRUCTOR);
            if (bConstructor)
                m_Tokens.Next();
            std::u16string member = bConstructor ? u"constructor" : m_Tokens.ExpectIdentifier();
            // A member of a table constant is resolved at compile time; a missing key falls back
            // to an ordinary run-time member access.
            if (FoldConstantMember(expr, member))
                break;
            // The base flag survives only on the register LoadBase just filled, so base.m() is
            // marked but base.x.m() is not.
            bool bBase = expr.m_bBase && expr.m_Kind == SExpr::EKind::Temp;
            uint8_t object = ToAnyReg(expr);
            expr = {SExpr::EKind::Member, object, 0, function.StringLiteral(member)};
            expr.m_bBase = bBase;
            break;
        }
        case '[':
        {
            m_Tokens.Next();
            bool bBase = expr.m_bBase && expr.m_Kind == SExpr::EKind::Temp;
            uint8_t object = ToAnyReg(expr);
            SExpr keyExpr = ParseExpression();
            uint8_t key = ToAnyReg(keyExpr);
            m_Tokens.Expect(']');
            expr = {SExpr::EKind::Indexed, object, key};
            expr.m_bBase = bBase;
            break;
        }
        case '(':
            m_Tokens.Next();
            expr = ParseCall(expr, mark);
            break;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
            // A ++ on the next line starts a new statement rather than incrementing this
            // expression.
            if (m_Tokens.NewlineBefore())
                return expr;
            m_Tokens.Next();
            // Next has already moved past the operator, so the token is read back with
            // PreviousToken.
            return ParseIncrement(expr, mark, m_Tokens.PreviousToken() == TK_PLUSPLUS ? 1 : -1, true);
        default:
            return expr;
        }
    }
}

// Reserves two registers, base and the one above it, before the arguments; count starts at 1 to
// cover the second.
SExpr CParser::ParseCall(SExpr callee, uint8_t mark)
{
    CFunctionState& function = Function();
    uint8_t base;
    // The call copies the running function's this when the callee is no member.
    bool bOwnThis = false;
    switch (callee.m_Kind)
    {
    case SExpr::EKind::Name:
        base = function.PushTemp();
        function.PushTemp();
        function.Emit(EOpcode::PrepCallName, base, 0, 0, callee.m_Literal);
        break;
    case SExpr::EKind::Indexed:
    case SExpr::EKind::Member:
        // A method call: the object is this.
        function.SetTop(mark);
        base = function.PushTemp();
        function.PushTemp();
        if (callee.m_Kind == SExpr::EKind::Member)
            function.Emit(EOpcode::PrepCallK, base, callee.m_Reg, 0, callee.m_Literal);
        else
            function.Emit(EOpcode::PrepCall, base, callee.m_Reg, callee.m_Key);
        // base.m() runs the base class's method on this object.
        bOwnThis = callee.m_bBase;
        break;
    default:
        base = ToNewTemp(callee);
        function.PushTemp();
        bOwnThis = true;
        break;
    }
    return ParseArguments(base, 1, bOwnThis);
}

// Each argument goes into its own consecutive temporary after base. The limit is checked before
// each argument, so at most MAX_PARAMETERS arguments beyond the first slot are read.
SExpr CParser::ParseArguments(uint8_t base, size_t count, bool bOwnThis)
{
    CFunctionState& function = Function();
    while (!m_Tokens.Is(')'))
    {
        if (count > MAX_PARAMETERS)
            m_Tokens.Fail("too many parameters");
        SExpr argument = ParseAssignment();
        ToNewTemp(argument);
        ++count;
        if (!m_Tokens.Is(','))
            break;
        m_Tokens.Next();
    }
    m_Tokens.Expect(')');
    SetLine();
    // The result is written back into base, and every register above it is freed.
    function.Emit(EOpcode::Call, base, uint8_t(count), base, bOwnThis ? 1 : 0);
    function.SetTop(uint8_t(base + 1));
    // f() { x = 1 }: a post-call initialiser, when the brace is on the line of the ")".
    if (m_Tokens.Is('{') && !m_Tokens.NewlineBefore())
    {
        m_Tokens.Next();
        ParseTableSlots(base, '}', EOpcode::Set);
    }
    return Temp(base);
}

SExpr CParser::ParseRawCall()
{
    // rawcall(f, this, arguments...) calls f with the this given.
    m_Tokens.Expect('(');
    // The callee is forced into base and the this value into the register above it, matching the
    // layout that ParseArguments expects.
    uint8_t base = Function().PushTemp();
    SExpr callee = ParseAssignment();
    ToReg(callee, base);
    m_Tokens.Expect(',');
    SExpr thisValue = ParseAssignment();
    ToNewTemp(thisValue);
    if (m_Tokens.Is(','))
        m_Tokens.Next();
    return ParseArguments(base, 1);
}

// Integers that fit in 32 bits come back as literals with no code emitted; every other primary is
// either a place or is loaded into a new temporary. An integer literal that does not fit is loaded
// as its full value.
SExpr CParser::ParsePrimary()
{
    CFunctionState& function = Function();
    int32_t token = m_Tokens.Token();
    switch (token)
    {
    case TK_IDENTIFIER:
    {
        std::u16string name = m_Tokens.Text();
        m_Tokens.Next();
        return ParseIdentifier(name);
    }
    case TK_THIS:
        m_Tokens.Next();
        return {SExpr::EKind::Local, 0};
    case '(':
    {
        m_Tokens.Next();
        SExpr inner = ParseExpression();
        m_Tokens.Expect(')');
        return inner;
    }
    case '{':
        m_Tokens.Next();
        return ParseTable();
    case '[':
        m_Tokens.Next();
        return ParseArray();
    case TK_FUNCTION:
        m_Tokens.Next();
        return Temp(PushFunctionClosure(u""));
    case '@':
        m_Tokens.Next();
        return Temp(PushFunctionClosure(u"", true));
    case TK_RAWCALL:
        m_Tokens.Next();
        return ParseRawCall();
    case TK_CLASS:
        m_Tokens.Next();
        return Temp(ParseClassRest());
    case TK_BASE:
    {
        m_Tokens.Next();
        SExpr base = Temp(function.PushTemp());
        // base is marked so a call on its members runs with the running function's this.
        function.Emit(EOpcode::LoadBase, base.m_Reg);
        base.m_bBase = true;
        return base;
    }
    case TK_DOUBLE_COLON:
    {
        m_Tokens.Next();
        uint8_t root = function.PushTemp();
        function.Emit(EOpcode::LoadRoot, root);
        uint8_t key = function.PushTemp();
        function.EmitLoadString(key, m_Tokens.ExpectIdentifier());
        // ::name is an indexed access on the root table, so it can be read and assigned.
        return {SExpr::EKind::Indexed, root, key};
    }
    case TK_INTEGER:
        if (m_Tokens.Integer() == int32_t(m_Tokens.Integer()))
        {
            SExpr literal{SExpr::EKind::Integer, 0, 0, int32_t(m_Tokens.Integer())};
            m_Tokens.Next();
            return literal;
        }
        break;
    default:
        break;
    }
    uint8_t reg = function.PushTemp();
    SetLine();
    switch (token)
    {
    case TK_INTEGER:
        function.EmitLoadInteger(reg, m_Tokens.Integer());
        break;
    case TK_FLOAT:
        // The literal is narrowed to float before being stored.
        function.EmitLoadValue(reg, SValue::FromFloat(float(m_Tokens.Float())));
        break;
    case TK_STRING_LITERAL:
        function.EmitLoadString(reg, m_Tokens.Text());
        break;
    case TK_NULL:
        function.Emit(EOpcode::LoadNull, reg);
        break;
    case TK_TRUE:
    case TK_FALSE:
        function.Emit(EOpcode::LoadBool, reg, token == TK_TRUE ? 1 : 0);
        break;
    case TK___LINE__:
        function.EmitLoadInteger(reg, m_Tokens.Line());
        break;
    case TK___FILE__:
        function.EmitLoadString(reg, m_SourceName);
        break;
    default:
        m_Tokens.Fail("expression expected");
    }
    m_Tokens.Next();
    return Temp(reg);
}

// Looked up in order: locals, outer variables, the constant table, then a global name read at run
// time, so a local hides a constant of the same name.
SExpr CParser::ParseIdentifier(std::u16string_view name)
{
    int local = Function().FindLocal(name);
    if (local >= 0)
        return {SExpr::EKind::Local, uint8_t(local)};
    if (int outer = Function().FindOuter(name); outer >= 0)
        return {SExpr::EKind::Outer, 0, 0, outer};
    if (const SValue* pConstant = FindString(m_ConstTable, name))
        return UseConstant(std::u16string(name), *pConstant);
    return {SExpr::EKind::Name, 0, 0, Function().StringLiteral(name)};
}

// Takes a reference that the destructor releases; each use gets its own entry, and its index is
// stored in m_Literal.
SExpr CParser::UseConstant(std::u16string name, const SValue& value)
{
    AddRef(value);
    m_ConstantUses.push_back({std::move(name), value});
    return {SExpr::EKind::Constant, 0, 0, int32_t(m_ConstantUses.size() - 1)};
}

// For a constant table Color with key red, Color.red becomes a new constant use named Color.red;
// chains such as A.b.c fold one member at a time.
bool CParser::FoldConstantMember(SExpr& expr, std::u16string_view member)
{
    if (expr.m_Kind != SExpr::EKind::Constant)
        return false;
    const SConstantUse& use = m_ConstantUses[size_t(expr.m_Literal)];
    if (use.m_Value.m_Tag != ETag::Table)
        return false;
    const SValue* pMember = FindString(*static_cast<const CTable*>(use.m_Value.m_pObject), member);
    if (!pMember)
        return false;
    std::u16string name = use.m_Name + u"." + std::u16string(member);
    expr = UseConstant(std::move(name), *pMember);
    return true;
}

const SValue* CParser::FindString(const CTable& table, std::u16string_view key)
{
    // A temporary string is created only for the lookup and released right after; if it cannot be
    // allocated, compilation fails.
    CString* pKey = CString::New(m_Machine, key);
    if (!pKey)
        m_Tokens.Fail("out of memory");
    const SValue* pValue = table.Get(MakeValue(pKey));
    m_Machine.Release(pKey);
    return pValue;
}

} // namespace Tessel3D::Squirrel
