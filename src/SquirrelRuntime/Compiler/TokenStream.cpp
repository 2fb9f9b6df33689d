/*
 * Wraps the lexer's Squirrel dialect for the parser. The constructor reads the first token. Each
 * Next records the token and line being left, scans one more, and notes whether the new token
 * starts on a later line. Lexer errors and parser checks both leave by throwing CCompileFailure
 * with the current token's line and column, and TokenSpelling gives the token names those messages
 * use.
 */
#include "Compiler/TokenStream.h"

#include <utility>

namespace Tessel3D::Squirrel
{

namespace
{

// Spellings for tokens whose numeric code would mean nothing in a message; lookup is a linear scan
// over this table.
const std::pair<int32_t, const char*> SPELLINGS[] = {
    {TK_IDENTIFIER, "identifier"},
    {TK_STRING_LITERAL, "string"},
    {TK_INTEGER, "integer"},
    {TK_FLOAT, "float"},
    {TK_EQ, "=="},
    {TK_NE, "!="},
    {TK_LE, "<="},
    {TK_GE, ">="},
    {TK_ARROW, "->"},
    {TK_AND, "&&"},
    {TK_OR, "||"},
    {TK_NEWSLOT, "<-"},
    {TK_PLUSEQ, "+="},
    {TK_MINUSEQ, "-="},
    {TK_MULEQ, "*="},
    {TK_DIVEQ, "/="},
    {TK_MODEQ, "%="},
    {TK_SHIFTL, "<<"},
    {TK_SHIFTR, ">>"},
    {TK_USHIFTR, ">>>"},
    {TK_DOUBLE_COLON, "::"},
    {TK_PLUSPLUS, "++"},
    {TK_MINUSMINUS, "--"},
    {TK_3WAYSCMP, "<=>"},
    {TK_VARPARAMS, "..."},
    {TK_ATTR_OPEN, "</"},
    {TK_ATTR_CLOSE, "/>"},
    {TK_BASE, "base"},
    {TK_DELETE, "delete"},
    {TK_SWITCH, "switch"},
    {TK_IF, "if"},
    {TK_ELSE, "else"},
    {TK_WHILE, "while"},
    {TK_BREAK, "break"},
    {TK_FOR, "for"},
    {TK_DO, "do"},
    {TK_NULL, "null"},
    {TK_FOREACH, "foreach"},
    {TK_IN, "in"},
    {TK_CLONE, "clone"},
    {TK_FUNCTION, "function"},
    {TK_RETURN, "return"},
    {TK_TYPEOF, "typeof"},
    {TK_CONTINUE, "continue"},
    {TK_YIELD, "yield"},
    {TK_TRY, "try"},
    {TK_CATCH, "catch"},
    {TK_THROW, "throw"},
    {TK_RESUME, "resume"},
    {TK_CASE, "case"},
    {TK_DEFAULT, "default"},
    {TK_THIS, "this"},
    {TK_CLASS, "class"},
    {TK_EXTENDS, "extends"},
    {TK_CONSTRUCTOR, "constructor"},
    {TK_INSTANCEOF, "instanceof"},
    {TK___LINE__, "__LINE__"},
    {TK___FILE__, "__FILE__"},
    {TK_TRUE, "true"},
    {TK_FALSE, "false"},
    {TK_STATIC, "static"},
    {TK_ENUM, "enum"},
    {TK_CONST, "const"},
    {TK_RAWCALL, "rawcall"},
    {TK_LOCAL, "local"},
};

} // namespace

std::string TokenSpelling(int32_t token)
{
    for (const auto& [known, spelling] : SPELLINGS)
        if (known == token)
            return spelling;
    // A token absent from the table falls back to the lexer's own name for it.
    return GetTokenName(token);
}

CTokenStream::CTokenStream(std::u16string text) : m_Lexer(std::move(text), ELexerDialect::Squirrel)
{
    // Reading the first token here means Token() is valid as soon as the stream exists.
    Next();
}

void CTokenStream::Next()
{
    m_PreviousToken = Token();
    m_PreviousLine = m_Lexer.GetTokenLine();
    int endLine = m_Lexer.GetLine();
    if (m_Lexer.Lex() == TK_ERROR)
        throw CCompileFailure{m_Lexer.GetError(), m_Lexer.GetTokenLine(), m_Lexer.GetTokenColumn()};
    m_bNewlineBefore = m_Lexer.GetTokenLine() > endLine;
}

void CTokenStream::Expect(int32_t token)
{
    if (!Is(token))
    {
        // Fail never returns, so at the end of input only this message is thrown.
        if (Is(TK_EOF))
            Fail("unexpected end of script");
        Fail("expected '" + TokenSpelling(token) + "'");
    }
    Next();
}

std::u16string CTokenStream::ExpectIdentifier()
{
    // Expect here can only fail, giving the "expected 'identifier'" or end-of-script message
    // through the same path.
    if (!Is(TK_IDENTIFIER))
        Expect(TK_IDENTIFIER);
    std::u16string name = Text();
    Next();
    return name;
}

void CTokenStream::Fail(std::string message) const
{
    throw CCompileFailure{std::move(message), m_Lexer.GetTokenLine(), m_Lexer.GetTokenColumn()};
}

} // namespace Tessel3D::Squirrel
