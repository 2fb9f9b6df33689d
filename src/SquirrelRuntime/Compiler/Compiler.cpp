/*
 * Compiles one script into a function prototype by recursive descent. Compile runs a CParser and
 * turns the CCompileFailure that any parse error throws into an SCompileError. ParseMain and
 * PushFunctionClosure each build a CFunctionState and point m_pFunction at it while that body is
 * parsed, so emitted code goes to the innermost function; a nested function is finished before its
 * parent emits the Closure that refers to it. Table and array literals reserve their register
 * first, then emit one instruction per element. Constant values borrowed while parsing are kept
 * alive until the parser is destroyed.
 */
#include "Compiler/Compiler.h"

#include "Compiler/Parser.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/ThreadState.h"
#include "VM/Limits.h"

#include "Engine/Text.h"

namespace Tessel3D::Squirrel
{

// Parse errors unwind out of ParseMain as exceptions, so the parser, scoped to the try block, is
// destroyed on both paths and drops its constant references either way.
CPrototype* Compile(CThread& thread, std::u16string text, std::u16string_view sourceName, SCompileError& error)
{
    try
    {
        CParser parser(thread, std::move(text), sourceName);
        return parser.ParseMain();
    }
    catch (const CCompileFailure& failure)
    {
        // error is written only on failure; on success it keeps whatever the caller passed in.
        error = {failure.m_Message, failure.m_Line, failure.m_Column};
        return nullptr;
    }
}

// The machine and the thread's constant table are held by reference, so the thread must outlive
// the parser; the token stream takes ownership of the text.
CParser::CParser(CThread& thread, std::u16string text, std::u16string_view sourceName)
    : m_Machine(thread.Machine()), m_ConstTable(*thread.ConstTable()), m_Tokens(std::move(text)),
      m_SourceName(sourceName)
{
}

CParser::~CParser()
{
    // UseConstant takes one reference per use, so a constant used twice is released twice here.
    for (const SConstantUse& use : m_ConstantUses)
        m_Machine.Release(use.m_Value);
}

CPrototype* CParser::ParseMain()
{
    // main lives on this stack frame, so m_pFunction is only valid for the duration of this call.
    CFunctionState main(m_Machine, m_Tokens, u"main", m_SourceName);
    main.Prototype().m_bVarargs = true;
    main.PushTemp();
    main.DeclareLocal(u"vargv");
    m_pFunction = &main;
    // Statements are read until end of input; a stray '}' at top level is left to
    // ParseStatementSequence to report.
    ParseStatementSequence(TK_EOF);
    // Gives main a final Return so running off the end of the script returns.
    main.Emit(EOpcode::Return);
    return main.Finish();
}

uint8_t CParser::PushFunctionClosure(std::u16string name, bool bLambda)
{
    SNestingGuard guard(*this);
    CFunctionState& parent = *m_pFunction;
    // The closure's register, then its environment and default values above it.
    uint8_t reg = parent.PushTemp();
    // Only the function form accepts an environment in brackets; a lambda never checks for '['.
    bool bBound = !bLambda && m_Tokens.Is('[');
    if (bBound)
    {
        m_Tokens.Next();
        uint8_t environment = parent.PushTemp();
        SExpr value = ParseExpression();
        ToReg(value, environment);
        m_Tokens.Expect(']');
    }
    // The child is created only after the environment is compiled, but m_pFunction still points at
    // the parent, so default values read below compile into the parent.
    CFunctionState function(m_Machine, m_Tokens, std::move(name), m_SourceName, &parent);
    CPrototype& prototype = function.Prototype();
    m_Tokens.Expect('(');
    while (!m_Tokens.Is(')'))
    {
        if (m_Tokens.Is(TK_VARPARAMS))
        {
            m_Tokens.Next();
            if (!m_Tokens.Is(')'))
                m_Tokens.Fail("'...' must be the last parameter");
            prototype.m_bVarargs = true;
            break;
        }
        ParseParameter(function, parent);
        if (!m_Tokens.Is(','))
            break;
        m_Tokens.Next();
    }
    m_Tokens.Expect(')');
    // vargv is declared after every named parameter, so its register follows theirs.
    if (prototype.m_bVarargs)
    {
        function.PushTemp();
        function.DeclareLocal(u"vargv");
    }
    // Switched only now: everything up to ')' belonged to the parent.
    m_pFunction = &function;
    function.SetLine(m_Tokens.Line());
    if (bLambda)
    {
        size_t firstPc = function.Pc();
        SExpr body = ParseAssignment();
        // A lambda's body is one expression whose value is returned, as in @(x) x + 1.
        EmitReturnValue(ToAnyReg(body), firstPc);
    }
    else
    {
        m_Tokens.Expect('{');
        ParseStatementSequence('}');
        // The implicit Return is attributed to the line of the closing brace.
        function.SetLine(m_Tokens.Line());
        function.Emit(EOpcode::Return);
        // ParseStatementSequence stops on '}' without consuming it.
        m_Tokens.Next();
    }
    CPrototype* pPrototype = function.Finish();
    m_pFunction = &parent;
    int32_t index = parent.AddFunction(pPrototype);
    parent.Emit(EOpcode::Closure, reg, bBound ? 1 : 0, 0, index);
    // Drops the environment and default-value temporaries; only the closure register stays
    // reserved.
    parent.SetTop(uint8_t(reg + 1));
    return reg;
}

void CParser::ParseParameter(CFunctionState& function, CFunctionState& parent)
{
    CPrototype& prototype = function.Prototype();
    // Checked before reading the name, so the count never goes above MAX_PARAMETERS.
    if (prototype.m_ParameterCount == MAX_PARAMETERS)
        m_Tokens.Fail("too many parameters");
    std::u16string name = m_Tokens.ExpectIdentifier();
    if (m_Tokens.Is('='))
    {
        m_Tokens.Next();
        // Defaults are computed where the function is made, in the enclosing scope,
        // which is still the one being compiled while the parameters are read.
        uint8_t target = parent.PushTemp();
        SExpr value = ParseAssignment();
        ToReg(value, target);
        ++prototype.m_DefaultCount;
    }
    else if (prototype.m_DefaultCount > 0)
        m_Tokens.Fail("parameter '" + Utf16ToUtf8(name) + "' needs a default value");
    // Each parameter takes the child's next register, in declaration order.
    function.PushTemp();
    function.DeclareLocal(std::move(name));
    ++prototype.m_ParameterCount;
}

SExpr CParser::ParseTable()
{
    CFunctionState& function = Function();
    uint8_t table = function.PushTemp();
    size_t newTable = function.Emit(EOpcode::NewTable, table);
    // NewTable is emitted before its slots, so its operand D is patched afterwards with the number
    // of slots read.
    function.SetOperandD(newTable, ParseTableSlots(table, '}'));
    return Temp(table);
}

// Each slot puts its key in register key and its value in key + 1, emits op with the table, then
// resets the top to key, so every slot reuses the same two registers. Commas between slots are
// optional. Also used for post-call initialisers, with Set.
int32_t CParser::ParseTableSlots(uint8_t table, int32_t end, EOpcode op)
{
    CFunctionState& function = Function();
    int32_t count = 0;
    while (!m_Tokens.Is(end))
    {
        if (m_Tokens.Is(TK_EOF))
            m_Tokens.Expect(end);
        uint8_t key = function.PushTemp();
        if (m_Tokens.Is(TK_FUNCTION))
        {
            m_Tokens.Next();
            std::u16string name = m_Tokens.ExpectIdentifier();
            function.EmitLoadString(key, name);
            // The closure is pushed into the register right above the key, where the emitted op
            // reads the value.
            PushFunctionClosure(std::move(name));
        }
        else
        {
            if (m_Tokens.Is('['))
            {
                m_Tokens.Next();
                // Releases the reserved register so the key expression's value lands in key
                // itself.
                function.SetTop(key);
                SExpr keyExpr = ParseExpression();
                ToNewTemp(keyExpr);
                m_Tokens.Expect(']');
                m_Tokens.Expect('=');
            }
            else if (m_Tokens.Is(TK_STRING_LITERAL))
            {
                // The JSON form, "key": value.
                function.EmitLoadString(key, m_Tokens.Text());
                m_Tokens.Next();
                m_Tokens.Expect(':');
            }
            else
            {
                function.EmitLoadString(key, m_Tokens.ExpectIdentifier());
                m_Tokens.Expect('=');
            }
            SExpr value = ParseAssignment();
            // A local value is copied, since the op reads the value from key + 1 and not from the
            // local's register.
            ToNewTemp(value);
        }
        SetLine();
        function.Emit(op, table, key, uint8_t(key + 1));
        function.SetTop(key);
        ++count;
        if (m_Tokens.Is(','))
            m_Tokens.Next();
    }
    // Consumes the closing token.
    m_Tokens.Next();
    return count;
}

SExpr CParser::ParseArray()
{
    CFunctionState& function = Function();
    uint8_t array = function.PushTemp();
    function.Emit(EOpcode::NewArray, array);
    while (!m_Tokens.Is(']'))
    {
        if (m_Tokens.Is(TK_EOF))
            m_Tokens.Expect(']');
        SExpr value = ParseAssignment();
        SetLine();
        function.Emit(EOpcode::Append, array, ToNewTemp(value));
        // Frees the element's temporary, so each element reuses the register right above the
        // array.
        function.SetTop(uint8_t(array + 1));
        if (m_Tokens.Is(','))
            m_Tokens.Next();
    }
    m_Tokens.Next();
    return Temp(array);
}

} // namespace Tessel3D::Squirrel
