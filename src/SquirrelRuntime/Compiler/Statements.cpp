/*
 * Parses statements and emits their code directly into the current CFunctionState. Each statement
 * saves the register top or local count before it and restores it afterwards, so temporaries
 * vanish at statement end and locals at scope end; EndScope emits Close only when a nested
 * function captured one of them. Loops and switches push an SLoop whose break and continue jump
 * lists are patched once the body is parsed. while and for repeat their test at the bottom, copied
 * from the top, so an iteration takes one jump. m_TrapDepth tracks open try blocks for break,
 * continue and return. const and enum fill the parser's constant table and emit no code.
 */
#include "Compiler/Parser.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/String.h"
#include "Objects/Table.h"

namespace Tessel3D::Squirrel
{

void CParser::ParseStatementSequence(int32_t end, bool bCaseBody)
{
    // Inside a case body, the next case or default label also ends the sequence.
    auto atEnd = [&] { return m_Tokens.Is(end) || (bCaseBody && (m_Tokens.Is(TK_CASE) || m_Tokens.Is(TK_DEFAULT))); };
    while (!atEnd())
    {
        // Reaching the end of input first makes Expect report the missing closing token.
        if (m_Tokens.Is(TK_EOF))
            m_Tokens.Expect(end);
        ParseStatement();
        // Statements end at ";", at a line feed, or before the end of the sequence.
        int32_t last = m_Tokens.PreviousToken();
        // A trailing '}' ends a statement, so "if (a) {} b" is accepted on one line.
        bool bEnded = last == ';' || last == '}' || atEnd() || m_Tokens.Is(TK_EOF) || m_Tokens.NewlineBefore();
        if (!bEnded)
            m_Tokens.Fail("expected end of statement");
    }
}

void CParser::ParseStatement()
{
    // Counts statement nesting so deep input fails instead of recursing without limit.
    SNestingGuard guard(*this);
    CFunctionState& function = Function();
    function.SetLine(m_Tokens.Line());
    switch (m_Tokens.Token())
    {
    case ';':
        m_Tokens.Next();
        return;
    case '{':
        ParseBlock();
        break;
    case TK_LOCAL:
        ParseLocal();
        break;
    case TK_FUNCTION:
        ParseFunctionStatement();
        break;
    case TK_IF:
        ParseIf();
        // Statements that end in a nested statement return here, since that statement has already
        // taken its optional ';'.
        return;
    case TK_WHILE:
        ParseWhile();
        return;
    case TK_DO:
        ParseDoWhile();
        break;
    case TK_FOR:
        ParseFor();
        return;
    case TK_FOREACH:
        ParseForeach();
        return;
    case TK_SWITCH:
        ParseSwitch();
        break;
    case TK_CLASS:
        ParseClassStatement();
        break;
    case TK_CONST:
        ParseConst();
        break;
    case TK_ENUM:
        ParseEnum();
        break;
    case TK_BREAK:
    case TK_CONTINUE:
        ParseBreakOrContinue();
        break;
    case TK_RETURN:
    case TK_YIELD:
        ParseReturn();
        break;
    case TK_TRY:
        ParseTry();
        return;
    case TK_THROW:
    {
        m_Tokens.Next();
        uint8_t mark = function.Top();
        SExpr value = ParseExpression();
        function.Emit(EOpcode::Throw, ToAnyReg(value));
        function.SetTop(mark);
        break;
    }
    default:
    {
        uint8_t mark = function.Top();
        SExpr expr = ParseExpression();
        // The value is forced into a register so the loads and calls it stands for are emitted;
        // then its temporaries are dropped.
        ToAnyReg(expr);
        function.SetTop(mark);
        break;
    }
    }
    if (m_Tokens.Is(';'))
        m_Tokens.Next();
}

void CParser::ParseScopedStatement()
{
    // Locals declared by a lone statement, as in "if (a) local b = 1", end with it.
    size_t locals = Function().LocalCount();
    ParseStatement();
    EndScope(locals);
}

void CParser::ParseBlock()
{
    m_Tokens.Expect('{');
    size_t locals = Function().LocalCount();
    ParseStatementSequence('}');
    m_Tokens.Next();
    EndScope(locals);
}

void CParser::EndScope(size_t count)
{
    CFunctionState& function = Function();
    if (function.IsCapturedFrom(count))
        function.Emit(EOpcode::Close, uint8_t(count));
    function.CloseScope(count);
}

void CParser::ParseLocal()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    if (m_Tokens.Is(TK_FUNCTION))
    {
        // Declared before its body, so the body can call itself.
        m_Tokens.Next();
        std::u16string name = m_Tokens.ExpectIdentifier();
        // The local's register is declared before the body is parsed, so the closure lands in the
        // next register and is moved down; SetTop then drops that temporary.
        function.PushTemp();
        function.DeclareLocal(name);
        uint8_t closure = PushFunctionClosure(name);
        function.Emit(EOpcode::Move, closure - 1, closure);
        function.SetTop(closure);
        return;
    }
    do
    {
        if (m_Tokens.Is(','))
            m_Tokens.Next();
        // Without an initialiser, the local starts as null.
        std::u16string name = m_Tokens.ExpectIdentifier();
        // The initialiser sees the names outside, so "local x = x" reads the outer x.
        if (m_Tokens.Is('='))
        {
            m_Tokens.Next();
            SExpr value = ParseAssignment();
            // The value lands in the next register, which DeclareLocal then names, so locals keep
            // consecutive registers.
            ToNewTemp(value);
        }
        else
            function.Emit(EOpcode::LoadNull, function.PushTemp());
        function.DeclareLocal(name);
    } while (m_Tokens.Is(','));
}

void CParser::ParseFunctionStatement()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    m_Tokens.Next();
    std::u16string name = m_Tokens.ExpectIdentifier();
    // function a::b::c() {} puts the function into a.b; a plain name goes into this.
    SExpr place = ParseIdentifier(name);
    bool bPath = false;
    while (m_Tokens.Is(TK_DOUBLE_COLON))
    {
        m_Tokens.Next();
        uint8_t object = ToAnyReg(place);
        uint8_t key = function.PushTemp();
        name = m_Tokens.ExpectIdentifier();
        function.EmitLoadString(key, name);
        place = {SExpr::EKind::Indexed, object, key};
        bPath = true;
    }
    if (!bPath)
        place = {SExpr::EKind::Name, 0, 0, function.StringLiteral(name)};
    uint8_t closure = PushFunctionClosure(name);
    // bNewSlot is true, so the store creates the slot rather than requiring it to exist.
    StorePlace(place, closure, true);
    function.SetTop(mark);
}

void CParser::ParseCondition(size_t& falseJump)
{
    CFunctionState& function = Function();
    m_Tokens.Expect('(');
    uint8_t mark = function.Top();
    SExpr condition = ParseExpression();
    m_Tokens.Expect(')');
    // The offset is left for the caller to patch; temporaries used by the test are dropped.
    falseJump = function.EmitJump(EOpcode::JFalse, ToAnyReg(condition));
    function.SetTop(mark);
}

void CParser::ParseIf()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    size_t falseJump;
    ParseCondition(falseJump);
    ParseScopedStatement();
    // Without else the false jump lands right after the body; with else the layout is test, JFalse
    // to else, body, Jmp to end, else, end.
    if (!m_Tokens.Is(TK_ELSE))
    {
        function.PatchJumpHere(falseJump);
        return;
    }
    size_t endJump = function.EmitJump(EOpcode::Jmp);
    function.PatchJumpHere(falseJump);
    m_Tokens.Next();
    ParseScopedStatement();
    function.PatchJumpHere(endJump);
}

void CParser::ParseLoopBody(size_t continueTarget)
{
    CFunctionState& function = Function();
    // The loop records the trap depth and local count at its start, so break and continue know
    // what to pop and close.
    function.m_Loops.push_back({{}, {}, function.m_TrapDepth, function.LocalCount()});
    ParseScopedStatement();
    // SIZE_MAX sends continues to the code right after the body: the repeated test, the increment,
    // or the jump back.
    for (size_t jump : function.m_Loops.back().m_Continues)
        function.PatchJump(jump, continueTarget == SIZE_MAX ? function.Pc() : continueTarget);
}

void CParser::EndLoop()
{
    CFunctionState& function = Function();
    // Breaks land at the current pc, which each caller places after its loop's exit.
    for (size_t jump : function.m_Loops.back().m_Breaks)
        function.PatchJumpHere(jump);
    function.m_Loops.pop_back();
}

void CParser::ParseWhile()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    // Taken before the body, which moves the current line on.
    int32_t headerLine = m_Tokens.Line();
    size_t testStart = function.Pc();
    size_t falseJump;
    ParseCondition(falseJump);
    size_t bodyStart = function.Pc();
    ParseLoopBody(SIZE_MAX);
    // The repeated test belongs to the header's line, as in ParseFor.
    function.SetLine(headerLine);
    RepeatLoopTest(testStart, falseJump, bodyStart);
    // Layout: test, JFalse to exit, body, copy of test, JTrue to body, exit; a failing first test
    // skips everything.
    function.PatchJumpHere(falseJump);
    EndLoop();
}

void CParser::RepeatLoopTest(size_t testStart, size_t falseJump, size_t bodyStart)
{
    CFunctionState& function = Function();
    // The copy leaves out the JFalse; the new JTrue tests the same register that JFalse tested.
    function.Paste(function.Copy(testStart, falseJump));
    function.EmitJumpTo(EOpcode::JTrue, function.At(falseJump).m_A, bodyStart);
}

void CParser::ParseDoWhile()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    size_t start = function.Pc();
    ParseLoopBody(SIZE_MAX);
    m_Tokens.Expect(TK_WHILE);
    m_Tokens.Expect('(');
    uint8_t mark = function.Top();
    SExpr condition = ParseExpression();
    m_Tokens.Expect(')');
    // Continues already point to the start of this condition, the pc right after the body.
    function.EmitJumpTo(EOpcode::JTrue, ToAnyReg(condition), start);
    function.SetTop(mark);
    EndLoop();
}

void CParser::ParseFor()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    int32_t headerLine = m_Tokens.Line();
    m_Tokens.Expect('(');
    // The locals of the initialiser exist once, for the whole loop.
    size_t locals = function.LocalCount();
    // Recorded before the initialiser, so its locals are closed by EndScope after the loop.
    if (m_Tokens.Is(TK_LOCAL))
        ParseLocal();
    else if (!m_Tokens.Is(';'))
    {
        SExpr init = ParseExpression();
        ToAnyReg(init);
        function.SetTop(uint8_t(function.LocalCount()));
    }
    m_Tokens.Expect(';');
    // The test starts here, and the jump back targets it when there is no test.
    size_t start = function.Pc();
    size_t falseJump = SIZE_MAX;
    if (!m_Tokens.Is(';'))
    {
        SExpr condition = ParseExpression();
        // falseJump stays SIZE_MAX when the test is empty, which gives a loop left only by break.
        falseJump = function.EmitJump(EOpcode::JFalse, ToAnyReg(condition));
        function.SetTop(uint8_t(function.LocalCount()));
    }
    m_Tokens.Expect(';');
    // The increment is parsed here and moved after the body.
    size_t incrementStart = function.Pc();
    // The increment is emitted in header order but cut out below, so continues after the body
    // reach it.
    if (!m_Tokens.Is(')'))
    {
        SExpr increment = ParseExpression();
        ToAnyReg(increment);
        function.SetTop(uint8_t(function.LocalCount()));
    }
    m_Tokens.Expect(')');
    // Layout: init, test, JFalse to exit, body, increment, copy of test, JTrue to body, exit.
    CFunctionState::SCut increment = function.Cut(incrementStart);
    ParseLoopBody(SIZE_MAX);
    function.Paste(increment);
    // The jump back belongs to the header's line, with the increment and the
    // test it runs (what the debug hook tells and an interrupt reports).
    function.SetLine(headerLine);
    if (falseJump == SIZE_MAX)
        function.EmitJumpTo(EOpcode::Jmp, 0, start);
    else
    {
        // The body starts right after the JFalse because the increment's code was cut from between
        // them.
        RepeatLoopTest(start, falseJump, falseJump + 1);
        function.PatchJumpHere(falseJump);
    }
    EndLoop();
    // Comes after EndLoop, so the initialiser's locals outlive the loop's own scopes.
    EndScope(locals);
}

void CParser::ParseForeach()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    m_Tokens.Expect('(');
    size_t locals = function.LocalCount();
    std::u16string keyName;
    std::u16string valueName = m_Tokens.ExpectIdentifier();
    if (m_Tokens.Is(','))
    {
        m_Tokens.Next();
        keyName = std::move(valueName);
        valueName = m_Tokens.ExpectIdentifier();
    }
    m_Tokens.Expect(TK_IN);
    SExpr container = ParseExpression();
    m_Tokens.Expect(')');
    // Hidden locals: the container and the iteration state, then the key and value.
    uint8_t containerReg = ToNewTemp(container);
    // The four registers in order are the container, a null iteration state, the key and the
    // value; with one name the key is hidden.
    function.DeclareLocal(u"");
    function.Emit(EOpcode::LoadNull, function.PushTemp());
    function.DeclareLocal(u"");
    uint8_t keyReg = function.PushTemp();
    function.DeclareLocal(keyName);
    function.PushTemp();
    function.DeclareLocal(valueName);
    size_t start = function.Pc();
    // Runs at the top of each iteration; its offset is patched to the loop's exit.
    size_t endJump = function.Emit(EOpcode::Foreach, containerReg, keyReg);
    // The body's locals are forgotten when it ends, so the capture check below covers only the key
    // and value.
    ParseLoopBody(SIZE_MAX);
    // The key and value are fresh in each iteration.
    if (function.IsCapturedFrom(keyReg))
        function.Emit(EOpcode::Close, keyReg);
    // Continues reach the Close or this jump, and both return to the Foreach.
    function.EmitJumpTo(EOpcode::Jmp, 0, start);
    function.PatchJumpHere(endJump);
    EndLoop();
    EndScope(locals);
}

void CParser::ParseSwitch()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    m_Tokens.Expect('(');
    // The value is a hidden local, so the locals of the case bodies come after it.
    size_t locals = function.LocalCount();
    // The subject takes the register after the current locals, which assumes no temporaries are
    // live here.
    uint8_t subject = uint8_t(locals);
    SExpr value = ParseExpression();
    ToReg(value, subject);
    function.DeclareLocal(u"");
    m_Tokens.Expect(')');
    m_Tokens.Expect('{');
    // Marked as a switch, so break ends it and continue passes through it.
    function.m_Loops.push_back({{}, {}, function.m_TrapDepth, function.LocalCount(), true});
    size_t failedTest = SIZE_MAX;  // taken when the last label did not match
    size_t fallThrough = SIZE_MAX; // from the end of a body over the next test
    bool bDefault = false;
    while (!m_Tokens.Is('}'))
    {
        if (bDefault)
            m_Tokens.Fail("'default' must be the last label of a switch");
        // A label that did not match moves on to the next test, or to default's body.
        if (failedTest != SIZE_MAX)
            function.PatchJumpHere(failedTest);
        failedTest = SIZE_MAX;
        if (m_Tokens.Is(TK_DEFAULT))
        {
            m_Tokens.Next();
            bDefault = true;
        }
        else
        {
            m_Tokens.Expect(TK_CASE);
            SExpr label = ParseAssignment();
            uint8_t labelReg = ToAnyReg(label);
            uint8_t test = function.PushTemp();
            SetLine();
            function.Emit(EOpcode::Eq, test, subject, labelReg);
            failedTest = function.EmitJump(EOpcode::JFalse, test);
            // Drops the label and test registers, keeping the subject.
            function.SetTop(uint8_t(subject + 1));
        }
        m_Tokens.Expect(':');
        // A body's end jumps over the next test into the next body: "case 1: A case 2: B" gives
        // Eq, JFalse to T2, A, Jmp to B2, T2: Eq, JFalse to end, B2: B, Jmp to end.
        if (fallThrough != SIZE_MAX)
            function.PatchJumpHere(fallThrough);
        size_t bodyLocals = function.LocalCount();
        ParseStatementSequence('}', true);
        EndScope(bodyLocals);
        // Every body ends with this jump, so control falls through unless break leaves.
        fallThrough = function.EmitJump(EOpcode::Jmp);
    }
    m_Tokens.Next();
    // The last label's failed test and the last body's jump both go past the switch.
    for (size_t jump : {failedTest, fallThrough})
        if (jump != SIZE_MAX)
            function.PatchJumpHere(jump);
    EndLoop();
    EndScope(locals);
}

void CParser::ParseBreakOrContinue()
{
    CFunctionState& function = Function();
    bool bBreak = m_Tokens.Is(TK_BREAK);
    // continue passes through the switches around it to their loop.
    auto target = function.m_Loops.rbegin();
    // break takes the innermost loop or switch; continue skips switch entries.
    while (!bBreak && target != function.m_Loops.rend() && target->m_bSwitch)
        ++target;
    if (target == function.m_Loops.rend())
        m_Tokens.Fail(bBreak ? "'break' has to be in a loop or a switch" : "'continue' has to be in a loop");
    m_Tokens.Next();
    SLoop& loop = *target;
    // A break inside two try blocks of a loop begun outside them pops 2 traps.
    uint32_t traps = function.m_TrapDepth - loop.m_TrapDepth;
    if (traps > 0)
        function.Emit(EOpcode::PopTrap, 0, uint8_t(traps));
    // A function made later in the scopes left may still capture their locals.
    if (function.LocalCount() > loop.m_LocalCount)
        function.Emit(EOpcode::Close, uint8_t(loop.m_LocalCount));
    // The jump goes on the loop's break or continue list, patched by EndLoop or ParseLoopBody.
    size_t jump = function.EmitJump(EOpcode::Jmp);
    (bBreak ? loop.m_Breaks : loop.m_Continues).push_back(jump);
}

void CParser::ParseReturn()
{
    CFunctionState& function = Function();
    bool bYield = m_Tokens.Is(TK_YIELD);
    EOpcode op = bYield ? EOpcode::Yield : EOpcode::Return;
    if (bYield)
        function.Prototype().m_bGenerator = true;
    m_Tokens.Next();
    // A value follows unless the next token starts a new line or is ';', '}' or the end of input.
    bool bValue = !m_Tokens.NewlineBefore() && !m_Tokens.Is(';') && !m_Tokens.Is('}') && !m_Tokens.Is(TK_EOF);
    if (!bValue)
    {
        function.Emit(op);
        return;
    }
    uint8_t mark = function.Top();
    size_t firstPc = function.Pc();
    SExpr value = ParseExpression();
    uint8_t reg = ToAnyReg(value);
    // With a value, both instructions take its register in A and 1 in B; without one, every
    // operand is 0.
    if (bYield)
        function.Emit(op, reg, 1);
    else
        EmitReturnValue(reg, firstPc);
    function.SetTop(mark);
}

void CParser::EmitReturnValue(uint8_t reg, size_t firstPc)
{
    CFunctionState& function = Function();
    // Inside a try the frame's trap must stay, so the call keeps its frame.
    if (function.m_TrapDepth == 0)
        function.MakeLastCallTail(reg, firstPc);
    // The tail-call rewrite applies only with no trap open.
    function.Emit(EOpcode::Return, reg, 1);
}

void CParser::ParseTry()
{
    CFunctionState& function = Function();
    m_Tokens.Next();
    // The caught error lands in the register the catch variable will take.
    uint8_t errorReg = uint8_t(function.LocalCount());
    // The catch variable takes the register after the current locals, because the try body's
    // locals are gone when the catch starts.
    size_t trap = function.Emit(EOpcode::PushTrap, errorReg);
    // Raised over the try body so break, continue and return inside it count this trap.
    ++function.m_TrapDepth;
    ParseScopedStatement();
    --function.m_TrapDepth;
    // The normal path pops this trap and jumps over the catch; PushTrap's offset points to the
    // catch.
    function.Emit(EOpcode::PopTrap, 0, 1);
    size_t endJump = function.EmitJump(EOpcode::Jmp);
    function.PatchJumpHere(trap);
    m_Tokens.Expect(TK_CATCH);
    m_Tokens.Expect('(');
    size_t locals = function.LocalCount();
    // The local count is unchanged, so this register is errorReg.
    function.PushTemp();
    function.DeclareLocal(m_Tokens.ExpectIdentifier());
    m_Tokens.Expect(')');
    ParseScopedStatement();
    EndScope(locals);
    function.PatchJumpHere(endJump);
}

void CParser::ParseConst()
{
    m_Tokens.Next();
    std::u16string name = m_Tokens.ExpectIdentifier();
    m_Tokens.Expect('=');
    // Stored in the constant table; no code is emitted.
    PutConstant(m_ConstTable, name, ParseConstantLiteral());
}

void CParser::ParseEnum()
{
    m_Tokens.Next();
    std::u16string name = m_Tokens.ExpectIdentifier();
    CTable* pEnum = CTable::New(m_Machine);
    if (!pEnum)
        m_Tokens.Fail("out of memory");
    // The constant table holds the enumeration from here on, also if a member fails.
    PutConstant(m_ConstTable, name, MakeValue(pEnum));
    // Takes the reference to pEnum that PutConstant released for it.
    m_Tokens.Expect('{');
    // Members without a value count on from 0, whatever the others hold.
    int64_t counter = 0;
    // "enum E { A, B = 10, C }" gives A 0, B 10 and C 1.
    while (!m_Tokens.Is('}'))
    {
        std::u16string member = m_Tokens.ExpectIdentifier();
        SValue value = SValue::FromInteger(counter);
        if (m_Tokens.Is('='))
        {
            m_Tokens.Next();
            // An explicit value does not advance the counter.
            value = ParseConstantLiteral();
        }
        else
            ++counter;
        // PutConstant releases value after storing it.
        PutConstant(*pEnum, member, value);
        if (m_Tokens.Is(','))
            m_Tokens.Next();
    }
    m_Tokens.Next();
}

SValue CParser::ParseConstantLiteral()
{
    // A '-' is only accepted before a number.
    bool bNegative = m_Tokens.Is('-');
    if (bNegative)
        m_Tokens.Next();
    SValue value;
    if (m_Tokens.Is(TK_INTEGER))
    {
        // Negated through unsigned arithmetic, so the lowest integer wraps to itself.
        uint64_t bits = uint64_t(m_Tokens.Integer());
        // With bits 2^63, 0 - bits is again 2^63, which converts to the lowest int64 value.
        value = SValue::FromInteger(int64_t(bNegative ? 0 - bits : bits));
    }
    else if (m_Tokens.Is(TK_FLOAT))
        value = SValue::FromFloat(bNegative ? -float(m_Tokens.Float()) : float(m_Tokens.Float()));
    else if (!m_Tokens.Is(TK_STRING_LITERAL) || bNegative)
        m_Tokens.Fail("a constant must be an integer, a float or a string");
    // Read before Next moves past the token.
    std::u16string text = m_Tokens.Text();
    // The next token may fail, so the string is made after it.
    m_Tokens.Next();
    // value is still null only on the string-literal path.
    if (value.IsNull())
    {
        CString* pText = CString::New(m_Machine, text);
        if (!pText)
            m_Tokens.Fail("out of memory");
        value = MakeValue(pText);
    }
    return value;
}

void CParser::PutConstant(CTable& table, std::u16string_view name, SValue value)
{
    CString* pKey = CString::New(m_Machine, name);
    // Failing to make the key counts as out of memory, and value is still released.
    ESlotResult result = pKey ? table.NewSlot(m_Machine, MakeValue(pKey), value) : ESlotResult::OutOfMemory;
    if (pKey)
        m_Machine.Release(pKey);
    // Released whether or not the slot was stored.
    m_Machine.Release(value);
    if (result != ESlotResult::Done)
        m_Tokens.Fail("out of memory");
}

} // namespace Tessel3D::Squirrel
