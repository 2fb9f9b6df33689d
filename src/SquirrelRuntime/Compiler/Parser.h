#pragma once
// The single-pass parser: it reads statements and expressions and emits the code
// of each function directly, with no tree in between.

#include "Compiler/FunctionState.h"
#include "Compiler/TokenStream.h"

#include <memory>
#include <optional>
#include <vector>

namespace Tessel3D::Squirrel
{

class CTable;
class CThread;

// Where an expression's value is, before it is needed in a register.
struct SExpr
{
    enum class EKind : uint8_t
    {
        Local,    // in the local register m_Reg
        Temp,     // in the temporary m_Reg, the top one
        Name,     // a dynamic name, literal m_Literal
        Indexed,  // the slot m_Key of the object m_Reg, both in registers
        Member,   // the slot named by string literal m_Literal of the object in m_Reg
        Constant, // the value of the parser's constant use m_Literal, not loaded yet
        Outer,    // the free variable m_Literal
        Integer,  // the integer literal m_Literal, not loaded yet
    };
    EKind m_Kind;
    uint8_t m_Reg = 0;
    uint8_t m_Key = 0;
    int32_t m_Literal = 0;
    bool m_bBase = false; // base itself (Temp), or a member of base (Indexed): called with this
};

class CParser
{
public:
    CParser(CThread& thread, std::u16string text, std::u16string_view sourceName);
    ~CParser();
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    CPrototype* ParseMain();

private:
    // Statements.
    // Statements up to end, or with bCaseBody up to the next label of a switch too.
    void ParseStatementSequence(int32_t end, bool bCaseBody = false);
    void ParseStatement();
    void ParseScopedStatement();
    void ParseBlock();
    void ParseLocal();
    void ParseFunctionStatement();
    void ParseIf();
    void ParseWhile();
    // The end of a loop whose test is the code from testStart up to its exit jump at
    // falseJump: the test runs again and jumps back to bodyStart while it holds, so an
    // iteration takes one jump instead of two.
    void RepeatLoopTest(size_t testStart, size_t falseJump, size_t bodyStart);
    void ParseDoWhile();
    void ParseFor();
    void ParseForeach();
    void ParseLoopBody(size_t continueTarget);
    // Sends the loop's breaks here and forgets it.
    void EndLoop();
    void ParseSwitch();
    void ParseBreakOrContinue();
    // return and yield, with or without a value.
    void ParseReturn();
    // Returns the value of reg, computed by the code from firstPc on; a call made
    // last into reg becomes a tail call where allowed.
    void EmitReturnValue(uint8_t reg, size_t firstPc);
    // Ends a scope: closes the free variables of its locals, then forgets them.
    void EndScope(size_t count);
    void ParseTry();
    void ParseCondition(size_t& falseJump);
    void ParseConst();
    void ParseEnum();
    // An integer, float or string literal, numbers optionally negated.
    SValue ParseConstantLiteral();
    // Puts a slot into a table the compiler fills, taking ownership of value.
    void PutConstant(CTable& table, std::u16string_view name, SValue value);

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
    SExpr UseConstant(std::u16string name, const SValue& value);
    // The slot of table under a string key, or null.
    const SValue* FindString(const CTable& table, std::u16string_view key);
    // For E.m with E a constant table holding m: the member as a constant.
    bool FoldConstantMember(SExpr& expr, std::u16string_view member);
    SExpr ParseCall(SExpr callee, uint8_t mark);
    // The arguments after the count already in place above base, up to ')', and the
    // call; with bOwnThis the call passes the running function's this.
    SExpr ParseArguments(uint8_t base, size_t count, bool bOwnThis = false);
    SExpr ParseRawCall();
    SExpr ParseTable();
    // The slots of a table constructor, of attributes or of a post-call initialiser,
    // up to end, stored into the object in objectReg with op (NewSlot or Set).
    int32_t ParseTableSlots(uint8_t objectReg, int32_t end, EOpcode op = EOpcode::NewSlot);
    SExpr ParseArray();
    // A function literal from its optional [environment] and parameter list on, or
    // a lambda's body expression; the closure lands in a new temp.
    uint8_t PushFunctionClosure(std::u16string name, bool bLambda = false);
    // One parameter: its name, and its default value computed into the enclosing
    // function's next register.
    void ParseParameter(CFunctionState& function, CFunctionState& parent);

    // Classes.
    void ParseClassStatement();
    // From after "class" on: base, attributes and body; the class lands in a temp.
    uint8_t ParseClassRest();
    void ParseClassMember(uint8_t classReg);
    // </ ... /> into a new table in reg.
    void ParseAttributes(uint8_t reg);

    // Places and registers.
    uint8_t ToAnyReg(SExpr& expr);
    uint8_t ToNewTemp(SExpr& expr);
    void ToReg(SExpr& expr, uint8_t target);
    // Drops every temp above mark, keeping the value of valueReg.
    SExpr KeepValue(uint8_t mark, uint8_t valueReg);
    SExpr Temp(uint8_t reg) { return {SExpr::EKind::Temp, reg}; }
    // The value of a literal or constant integer that fits an instruction's D operand.
    std::optional<int32_t> SmallInteger(const SExpr& expr) const;
    // The register of an arithmetic or comparison's right operand, or NO_REGISTER
    // with constant set when it is a small integer the instruction carries in D.
    uint8_t RightOperand(SExpr& expr, int32_t& constant);
    void RequirePlace(const SExpr& expr);
    // A member place as an indexed one, its name loaded into a new temp.
    SExpr ToIndexed(const SExpr& member);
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

    // A constant an expression refers to, with a reference to its value.
    struct SConstantUse
    {
        std::u16string m_Name;
        SValue m_Value;
    };

    CMachine& m_Machine;
    CTable& m_ConstTable;
    std::vector<SConstantUse> m_ConstantUses;
    CTokenStream m_Tokens;
    std::u16string m_SourceName;
    CFunctionState* m_pFunction = nullptr;
    size_t m_Depth = 0;
};

} // namespace Tessel3D::Squirrel
