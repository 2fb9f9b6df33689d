#pragma once
// The engine's general lexer: turns source text into tokens (identifiers, keywords,
// integers, floats, string and character literals, operators), skipping whitespace
// and comments ("#" and "//" to the end of the line, "/* ... */") and counting lines.
// It reads two dialects: the C-like enum headers of the define parser, and
// Squirrel source (64-bit integers, verbatim strings, Unicode escapes, columns).

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessel3D
{

// A one-character token is its character's code point; every other token lies
// above the code point range, in the order its names are listed.
enum ETokenType : int32_t
{
    TK_ERROR = -2, // malformed input; the lexer's GetError() says why
    TK_EOF = -1,
    TK_IDENTIFIER = 0x110000,
    TK_STRING_LITERAL,
    TK_INTEGER, // also a character literal, with its code point as value
    TK_FLOAT,
    TK_BASE,
    TK_DELETE,
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_SWITCH,
    TK_ARROW,
    TK_AND,
    TK_OR,
    TK_IF,
    TK_ELSE,
    TK_WHILE,
    TK_BREAK,
    TK_FOR,
    TK_DO,
    TK_NULL,
    TK_FOREACH,
    TK_IN,
    TK_NEWSLOT,
    TK_MODULO, // for parsers; the lexer gives '%'
    TK_LET,
    TK_CLONE,
    TK_FUNCTION,
    TK_RETURN,
    TK_TYPEOF,
    TK_UMINUS, // for parsers; the lexer gives '-'
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_CONTINUE,
    TK_YIELD,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_RESUME,
    TK_DOUBLE_COLON,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_3WAYSCMP,
    TK_USHIFTR,
    TK_CLASS,
    TK_EXTENDS,
    TK_UNNAMED, // a slot without a name that the lexer never produces
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_VARPARAMS,
    TK___LINE__,
    TK___FILE__,
    TK_TRUE,
    TK_FALSE,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST,
    TK_RAWCALL,
    TK_END,
    TK_LOCAL, // Squirrel's "local"; enum headers spell it "let"
};

enum class ELexerDialect
{
    EnumHeader,
    Squirrel,
};

// How messages name a token: a one-character token by its character (control
// characters as "\xHH"), the others by their name ("identifier", "float", "TK_EQ"...);
// the end of the text is "end of file".
std::string GetTokenName(int32_t token);

class CLexer
{
public:
    // Longest identifier or keyword, in characters; a longer one is an error.
    static constexpr size_t MAX_IDENTIFIER_LENGTH = 255;

    // Copies the UTF-8 text (invalid sequences read as U+FFFD).
    explicit CLexer(std::string_view text, ELexerDialect dialect = ELexerDialect::EnumHeader);
    CLexer(std::u16string text, ELexerDialect dialect);

    // Reads the next token and returns its type: TK_EOF at the end of the text, and
    // TK_ERROR for malformed input, after which every call returns TK_ERROR again.
    int32_t Lex();

    int32_t GetToken() const { return m_Token; }
    // An identifier's or keyword's spelling, a string literal's contents with escapes
    // resolved, an operator's or character's text.
    const std::string& GetText() const { return m_TokenText; }
    // The same in UTF-16, exactly as read (a lone surrogate from an escape survives).
    const std::u16string& GetText16() const { return m_TokenText16; }
    // Value of TK_INTEGER: its low 32 bits, and all 64 (numbers wrap at 64 bits).
    uint32_t GetInteger() const { return static_cast<uint32_t>(m_Integer); }
    int64_t GetInteger64() const { return static_cast<int64_t>(m_Integer); }
    double GetFloat() const { return m_Float; }
    // Current line, counted from 1 by line feeds.
    int GetLine() const { return m_Line; }
    // Where the current token starts: its line, and its column counted in UTF-16
    // units from 1 (a tab is one column).
    int GetTokenLine() const { return m_TokenLine; }
    int GetTokenColumn() const { return m_TokenColumn; }
    // Why the last call returned TK_ERROR.
    const std::string& GetError() const { return m_Error; }

private:
    bool IsSquirrel() const { return m_Dialect == ELexerDialect::Squirrel; }
    int32_t LexIdentifier();
    int32_t LexNumber();
    // Squirrel: a "." continues a number only before a digit or an exponent.
    bool IsFractionAt(size_t offset) const;
    int32_t LexHexNumber();
    int32_t LexOctalNumber();
    int32_t LexString(char16_t delimiter);
    int32_t LexVerbatimString();
    int32_t FinishString(char16_t delimiter, std::u16string value);
    int32_t LexOperatorOrCharacter();
    // False with the message set for a malformed escape.
    bool ReadEscape(std::u16string& value, const char*& failure);
    bool ReadCodeUnitEscape(std::u16string& value, size_t maxDigits);
    bool ReadCodePointEscape(std::u16string& value);
    bool SkipBlockComment();
    void SkipLine();
    // Steps over one unit, counting a line feed.
    void Advance();

    // The unit at an offset from the cursor, or -1 past the end.
    int32_t Peek(size_t offset = 0) const;
    int32_t Accept(int32_t token, size_t length);
    int32_t Fail(const char* message);

    std::u16string m_Text;
    ELexerDialect m_Dialect;
    size_t m_Position = 0;
    int m_Line = 1;
    size_t m_LineStart = 0; // position of the current line's first unit
    int m_TokenLine = 1;
    int m_TokenColumn = 1;
    int32_t m_Token = TK_EOF;
    std::string m_TokenText;
    std::u16string m_TokenText16;
    uint64_t m_Integer = 0;
    double m_Float = 0;
    std::string m_Error;
};

} // namespace Tessel3D
