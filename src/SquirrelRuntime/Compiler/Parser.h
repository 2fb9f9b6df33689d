#pragma once
// The single-pass parser: it reads statements and expressions and emits the code
// of each function directly, with no tree in between.

#include "Compiler/FunctionState.h"
#include "Compiler/TokenStream.h"

#include <memory>

namespace Tessel3D::Squirrel
{

// Where an expression's value is, before it is needed in a register.
struct SExpr
{
    enum class EKind : uint8_t
    {
        Local,   // in the local register m_Reg
        Temp,    // in the temporary m_Reg, the top one
        Name,    // a dynamic name, literal m_Literal
        Indexed, // the slot m_Key of the object m_Reg, both in registers
    };
    EKind m_Kind;
    uint8_t m_Reg = 0;
    uint8_t m_Key = 0;
    int32_t m_Literal = 0;
};

class CParser
{
public:
    CParser(CMachine& machine, std::u16string text, std::u16string_view sourceName);

    CPrototype* ParseMain();

private:
    // Statements.
    void ParseStatementSequence(int32_t end);
    void ParseStatement();
    void ParseScopedStatement();
    void ParseBlock();
    void ParseLocal();
    void ParseFunctionStatement();
    void ParseIf();
    void ParseWhile();
    void ParseDoWhile();
    void ParseFor();
    void ParseForeach();
    void ParseLoopBody(size_t continueTarget);
    // Sends the loop's breaks here and forgets it.
    void EndLoop();
    void ParseBreakOrContinue();
    void ParseReturn();
    void ParseTry();
    void ParseCondition(size_t& falseJump);

    // Expressions, by precedence, lowest first.
    SExpr ParseExpression();
    SExpr ParseAssignment();
    SExpr ParseTernary();
    SExpr ParseOr();
    SExpr ParseAnd();
    SExpr ParseBinary(int level);
    SExpr ParsePrefix();
    SExpr ParsePostfix();
    SExpr ParsePrimary();
    SExpr ParseIdentifier(std::u16string_view name);
    SExpr ParseCall(SExpr callee, uint8_t mark);
    SExpr ParseTable();
    SExpr ParseArray();
    // A function literal from its parameter list on; the closure lands in a temp.
    SExpr ParseFunction(std::u16string name);
    uint8_t PushFunctionClosure(std::u16string name);

    // Places and registers.
    uint8_t ToAnyReg(SExpr& expr);
    uint8_t ToNewTemp(SExpr& expr);
    void ToReg(SExpr& expr, uint8_t target);
    // Drops every temp above mark, keeping the value of valueReg.
    SExpr KeepValue(uint8_t mark, uint8_t valueReg);
    SExpr Temp(uint8_t reg) { return {SExpr::EKind::Temp, reg}; }
    void RequirePlace(const SExpr& expr);
    // Reads the place into a new temp, and writes a register back to it.
    uint8_t LoadPlace(const SExpr& place);
    void StorePlace(const SExpr& place, uint8_t valueReg, bool bNewSlot);
    SExpr ParseCompoundAssignment(SExpr place, uint8_t mark, EOpcode op);
    SExpr ParseIncrement(SExpr place, uint8_t mark, int32_t delta, bool bPostfix);

    CFunctionState& Function() { return *m_pFunction; }
    void SetLine() { m_pFunction->SetLine(m_Tokens.PreviousLine()); }

    // Counts nesting; deeper than the limit fails.
    struct SNestingGuard
    {
        explicit SNestingGuard(CParser& parser);
        ~SNestingGuard() { --m_Parser.m_Depth; }
        CParser& m_Parser;
    };

    CMachine& m_Machine;
    CTokenStream m_Tokens;
    std::u16string m_SourceName;
    CFunctionState* m_pFunction = nullptr;
    size_t m_Depth = 0;
};

} // namespace Tessel3D::Squirrel
