// Class declarations: class Name [extends Base] [</ attributes />] { members }.

#include "Compiler/Parser.h"

namespace Tessel3D::Squirrel
{

void CParser::ParseClassStatement()
{
    CFunctionState& function = Function();
    uint8_t mark = function.Top();
    m_Tokens.Next();
    // class a.b.C {} puts the class into a.b; a plain name becomes a slot of this.
    std::u16string name = m_Tokens.ExpectIdentifier();
    // The place starts as a plain name, kept as an index into the function's string literals.
    SExpr place = {SExpr::EKind::Name, 0, 0, function.StringLiteral(name)};
    while (m_Tokens.Is('.'))
    {
        m_Tokens.Next();
        // The first dot turns the name into an expression; each further dot indexes the previous
        // place. For class a.b.C: a, then a["b"], then a.b["C"].
        if (place.m_Kind == SExpr::EKind::Name)
            place = ParseIdentifier(name);
        uint8_t object = ToAnyReg(place);
        uint8_t key = function.PushTemp();
        name = m_Tokens.ExpectIdentifier();
        function.EmitLoadString(key, name);
        place = {SExpr::EKind::Indexed, object, key};
    }
    uint8_t cls = ParseClassRest();
    SetLine();
    StorePlace(place, cls, true);
    // Frees every register used for the place and the class.
    function.SetTop(mark);
}

uint8_t CParser::ParseClassRest()
{
    CFunctionState& function = Function();
    // The class register is taken first so it stays below the temps that follow; NO_REGISTER marks
    // a missing base or attribute table.
    uint8_t cls = function.PushTemp();
    uint8_t base = NO_REGISTER;
    uint8_t attributes = NO_REGISTER;
    if (m_Tokens.Is(TK_EXTENDS))
    {
        m_Tokens.Next();
        SExpr baseExpr = ParsePostfix();
        base = ToNewTemp(baseExpr);
    }
    if (m_Tokens.Is(TK_ATTR_OPEN))
    {
        attributes = function.PushTemp();
        ParseAttributes(attributes);
    }
    SetLine();
    function.Emit(EOpcode::NewClass, cls, base, attributes);
    // Frees the base and attribute temps, leaving only the class register in use while members are
    // parsed.
    function.SetTop(uint8_t(cls + 1));
    m_Tokens.Expect('{');
    while (!m_Tokens.Is('}'))
    {
        // Reaching the end of input inside the body reports the missing '}' through Expect.
        if (m_Tokens.Is(TK_EOF))
            m_Tokens.Expect('}');
        ParseClassMember(cls);
        // Members may be separated by ';' or ',', or by nothing at all.
        if (m_Tokens.Is(';') || m_Tokens.Is(','))
            m_Tokens.Next();
    }
    m_Tokens.Next();
    return cls;
}

void CParser::ParseClassMember(uint8_t cls)
{
    CFunctionState& function = Function();
    // NewMember reads the key, the value and the attributes from three registers in a row.
    uint8_t key = function.PushTemp();
    uint8_t value = function.PushTemp();
    uint8_t attributes = function.PushTemp();
    if (m_Tokens.Is(TK_ATTR_OPEN))
        ParseAttributes(attributes);
    else
        function.Emit(EOpcode::LoadNull, attributes);
    // Attributes must come before static, and static before the member itself.
    bool bStatic = m_Tokens.Is(TK_STATIC);
    if (bStatic)
        m_Tokens.Next();
    if (m_Tokens.Is(TK_FUNCTION) || m_Tokens.Is(TK_CONSTRUCTOR))
    {
        bool bConstructor = m_Tokens.Is(TK_CONSTRUCTOR);
        m_Tokens.Next();
        // A constructor is stored under the key "constructor".
        std::u16string name = bConstructor ? u"constructor" : m_Tokens.ExpectIdentifier();
        function.EmitLoadString(key, name);
        function.Emit(EOpcode::Move, value, PushFunctionClosure(std::move(name)));
    }
    else
    {
        if (m_Tokens.Is('['))
        {
            m_Tokens.Next();
            SExpr keyExpr = ParseExpression();
            // A bracketed key [expr] is computed and then moved into the key register.
            function.Emit(EOpcode::Move, key, ToAnyReg(keyExpr));
            m_Tokens.Expect(']');
        }
        else
            function.EmitLoadString(key, m_Tokens.ExpectIdentifier());
        m_Tokens.Expect('=');
        SExpr valueExpr = ParseAssignment();
        function.Emit(EOpcode::Move, value, ToAnyReg(valueExpr));
    }
    SetLine();
    // The last operand is 1 for a static member and 0 otherwise.
    function.Emit(EOpcode::NewMember, cls, key, value, bStatic ? 1 : 0);
    // Resetting the top to key frees all three temps, so each member reuses the same registers.
    function.SetTop(key);
}

void CParser::ParseAttributes(uint8_t reg)
{
    m_Tokens.Next();
    // NewTable is emitted first, and its D operand is filled in with what ParseTableSlots returns
    // once the slots up to the closing attribute token are parsed.
    size_t newTable = Function().Emit(EOpcode::NewTable, reg);
    Function().SetOperandD(newTable, ParseTableSlots(reg, TK_ATTR_CLOSE));
}

} // namespace Tessel3D::Squirrel
