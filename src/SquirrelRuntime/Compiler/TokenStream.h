#pragma once
// The lexer's Squirrel dialect seen by the parser: the current token, whether a
// line feed came before it, and the last token consumed. Errors leave as
// CCompileFailure, which the compiler's entry point turns into its result.

#include "Engine/Lexer.h"

#include <string>

namespace Tessel3D::Squirrel
{

struct CCompileFailure
{
    std::string m_Message;
    int m_Line;
    int m_Column;
};

class CTokenStream
{
public:
    explicit CTokenStream(std::u16string text);

    int32_t Token() const { return m_Lexer.GetToken(); }
    bool Is(int32_t token) const { return Token() == token; }
    bool NewlineBefore() const { return m_bNewlineBefore; }
    int32_t PreviousToken() const { return m_PreviousToken; }
    int PreviousLine() const { return m_PreviousLine; }
    int Line() const { return m_Lexer.GetTokenLine(); }
    const std::u16string& Text() const { return m_Lexer.GetText16(); }
    int64_t Integer() const { return m_Lexer.GetInteger64(); }
    double Float() const { return m_Lexer.GetFloat(); }

    void Next();
    // Consumes the token, or fails with "expected 'x'".
    void Expect(int32_t token);
    // The identifier's text, consumed.
    std::u16string ExpectIdentifier();

    // Fails at the current token.
    [[noreturn]] void Fail(std::string message) const;

private:
    CLexer m_Lexer;
    bool m_bNewlineBefore = false;
    int32_t m_PreviousToken = TK_EOF;
    int m_PreviousLine = 1;
};

// How messages spell a token: its characters, or "identifier", "string", ...
std::string TokenSpelling(int32_t token);

} // namespace Tessel3D::Squirrel
